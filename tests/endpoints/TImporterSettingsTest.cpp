// The settings block: what the writer puts in each line, what the readers take back, the
// protected secrets, and the full restore that reconnects and checks the table.

#include "EndpointFixture.h"
#include "FakeProject.h"
#include "common/TestSupport.h"
#include "endpoints/core/DriverLink.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::ScopedScriptedUi;

namespace timportersettingstest {

using testsupport::q;

namespace {

const QString S4 = QString(QChar(0x0004));
const QString S1 = QString(QChar(0x0001));
const QString BEL = QString(QChar(0x0007));
const QString TAB = QString(QChar(0x0009));
const QString BS = QString(QChar(0x0008));

// A block as an older or hand-made one would hold it.
QStringList block(std::initializer_list<QString> lines)
{
    // Lines count by position: 0 path or address, 1 driver, 2 file kind, 3 caption and master
    // driver, 5 table and text options, and connection parameters from 6 on. Six lines are enough
    // for the full reader.
    return QStringList(lines);
}

// Line 5 from its fields, each followed by U+0001.
QString line5(const QStringList& fields)
{
    // The last field gets its separator too, so the fields T and Q give T, U+0001, Q, U+0001.
    QString out;
    for (const QString& f : fields)
        out += f + S1;
    return out;
}

} // namespace

TEST(TImporterSettings, InactiveEndpointWritesNothingAndShortBlocksDeactivate)
{
    TImporter imp;
    QStringList list = { q("stale") };
    // The old content is removed even though nothing is written, so a caller never takes a stale
    // block for the settings of an inactive endpoint.
    imp.GetParamsSave(list);
    EXPECT_TRUE(list.isEmpty());

    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.imp.TableName = q("T");
    // Five lines are one short, as the table is in the sixth. The endpoint does not keep its
    // former state: it ends inactive and with no table name.
    EXPECT_FALSE(
        ep.imp.SetParamsSave(block({ q("a"), q("b"), q("c"), q("d"), q("e") }), true, false, true));
    EXPECT_FALSE(ep.imp.Active);
    EXPECT_TRUE(ep.imp.TableName.isEmpty());
}

TEST(TImporterSettings, WriterLinesOfAFolderEndpoint)
{
    FakeProject project;
    EndpointFixture ep;
    ep.imp.ImportManager = &project;
    ep.imp.SetActive(true);
    ep.chooseKind("CSV,TXT");
    ep.imp.PathDatabase = q("/data/in");
    ep.imp.ChiaveCriptaggio = q("filekey");
    ep.imp.CSVTextFilter.clear();
    ep.imp.TextFilter.clear();
    // Traced through the writer: b and c join Extra=a to give Extra=abc, d is the third
    // continuation and becomes a line of its own, and the empty item ends the list, so After=x is
    // not written.
    ep.imp.Connection->setParams(
        { q("Password=secret"), q("Extra=a"), q("b"), q("c"), q("d"), QString(), q("After=x") });

    QStringList out;
    ep.imp.GetParamsSave(out);
    ASSERT_GE(out.size(), 6);
    // Catalog and schema are empty and each is written as a blank, so the four fields keep their
    // places.
    EXPECT_EQ(out[0], q("/data/in") + S4 + q(" ") + S4 + q(" ") + S4 + q("0") + S4);
    EXPECT_EQ(out[1], QString()); // file kinds have no driver
    EXPECT_EQ(out[2], q("CSV"));
    EXPECT_TRUE(out[3].startsWith(q("CSV,TXT") + S4 + q("MEM") + S4));
    // The fake project's protection puts a # in front of the text, which makes protected values
    // easy to recognise here; the reader takes it off again.
    EXPECT_TRUE(out[3].contains(q("#filekey"))); // protected
    // All fifteen fields are written, though most are unset. The cleared filters appear as BEL,
    // and 255 is the default field size.
    EXPECT_EQ(out[5],
        line5({ TAB, BS, q(";"), q("\""), q("1"), BEL, q("0"), q("0"), BEL, q("0"), q("0"), q("0"),
            BEL, q("255"), q("0") }));
    EXPECT_EQ(ep.imp.TableName, TAB);
    EXPECT_EQ(ep.imp.QueryName, BS);
    // Parameter lines: at most two continuation items joined, an empty item ends the list,
    // and no secret is in the clear.
    EXPECT_EQ(out.mid(6), (QStringList { q("#Password=secret"), q("#Extra=abc"), q("#d") }));
}

// With no project there is no key to protect with: the secrets are left out of the block
// instead of being written in clear.
TEST(TImporterSettings, WithoutAProjectNoSecretIsWrittenInClear)
{
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    ep.imp.PathDatabase = q("/db/x.db");
    ep.imp.ChiaveCriptaggio = q("filekey");
    // The secrets are recognised whatever their case and also as part of a longer name, as
    // PASSWORD and api_token show. Ordinary parameters are still written, without the # of
    // protection.
    ep.imp.Connection->setParams(
        { q("Database=/db/x.db"), q("PASSWORD=pw"), q("api_token=t0k3n"), q("User_Name=sa") });
    QStringList out;
    ep.imp.GetParamsSave(out);
    ASSERT_GE(out.size(), 6);
    // The block is searched as one text, so a secret is found in whichever line it turns up,
    // including the file key, which is no connection parameter.
    const QString all = out.join(q("\n"));
    for (const char* secret : { "pw", "t0k3n", "filekey" })
        EXPECT_FALSE(all.contains(q(secret))) << secret << "\n" << all.toStdString();
    EXPECT_EQ(out.mid(6), (QStringList { q("Database=/db/x.db"), q("User_Name=sa") }));
}

TEST(TImporterSettings, RoundTripRestoresEveryOption)
{
    FakeProject project;
    project.vars = { { q("%Y%"), q("2024") } };
    EndpointFixture src;
    src.imp.ImportManager = &project;
    src.imp.SetActive(true);
    src.chooseKind("SQLLite Native");
    src.imp.PathDatabase = q("/db/x.db");
    src.imp.Catalogo = q("main");
    src.imp.TableName = q("CLIENTI");
    src.imp.CSVSeparator = q("|");
    // An empty delimiter is a choice of its own and must come back empty, not as the default
    // quote.
    src.imp.CSVTextDelimitaror.clear();
    src.imp.CSVWithFieldNames = false;
    src.imp.TextFilter = q("*.run");
    src.imp.IgnoreTextRowNum = 3;
    src.imp.TagDuplicati = q("ID");
    src.imp.CSVFiltroInizio = false;
    src.imp.CSVTextFilter = q("OK");
    src.imp.CVSFieldSize = 80;
    src.imp.CorreggiFileCSV = true;
    src.imp.FileTracciato = q("/l/a.trc");
    src.imp.ChiaveCriptaggio = q("k;ey");
    src.imp.LinkODBC = new DriverLink(&src.owner, q("ODBC"), src.imp.Name());
    src.imp.LinkODBC->ODBCDriver = q("PostgreSQL Unicode");
    src.imp.Connection->setParams(
        { q("Database=/db/x.db"), q("User_Name=sa"), q("Password=pw"), q("Busy=5") });
    QStringList saved;
    src.imp.GetParamsSave(saved);

    EndpointFixture dst;
    dst.imp.ImportManager = &project;
    // With true as the second argument the block is only read into the fields: the connection
    // stays closed and the project's rules are left alone.
    // FullRestoreConnectsListsAndChecksTheTable passes false.
    ASSERT_TRUE(dst.imp.SetParamsSave(saved, true, false, true));
    const TImporter& d = dst.imp;
    EXPECT_EQ(d.PathDatabase, q("/db/x.db"));
    EXPECT_EQ(d.Catalogo, q("main"));
    EXPECT_EQ(d.Schema, QString());
    EXPECT_EQ(d.DriverID, src.imp.DriverID);
    EXPECT_EQ(d.TipoFile, q("*"));
    EXPECT_EQ(d.FileTracciato, q("/l/a.trc"));
    EXPECT_EQ(d.TipoDriver, q("SQLLite Native"));
    EXPECT_EQ(d.MasterDriver, q("CON"));
    EXPECT_EQ(d.MappingName, src.imp.MappingName);
    EXPECT_EQ(d.ChiaveCriptaggio, q("k;ey"));
    EXPECT_EQ(d.LinkODBC->ODBCDriver, q("PostgreSQL Unicode"));
    EXPECT_EQ(d.LinkODBC->DriverID, q("ODBCImporterOrg"));
    EXPECT_EQ(d.TableName, q("CLIENTI"));
    EXPECT_EQ(d.QueryName, QString());
    EXPECT_EQ(d.CSVSeparator, q("|"));
    EXPECT_EQ(d.CSVTextDelimitaror, QString());
    EXPECT_FALSE(d.CSVWithFieldNames);
    EXPECT_EQ(d.TextFilter, q("*.run"));
    EXPECT_EQ(d.IgnoreTextRowNum, 3);
    EXPECT_EQ(d.TagDuplicati, q("ID"));
    EXPECT_FALSE(d.CSVFiltroInizio);
    EXPECT_EQ(d.CSVTextFilter, q("OK"));
    EXPECT_EQ(d.CVSFieldSize, 80);
    EXPECT_TRUE(d.CorreggiFileCSV);
    // Driver and database come from lines 0 and 1; the other parameters are restored.
    EXPECT_EQ(
        d.Connection->Params(), (QStringList { q("User_Name=sa"), q("Password=pw"), q("Busy=5") }));
    EXPECT_EQ(d.Connection->DriverName(), src.imp.DriverID);
    EXPECT_FALSE(d.Connection->Connected());
    EXPECT_EQ(project.clearRulesCalls, 0); // parameters only
}

TEST(TImporterSettings, ReaderCasesOfOlderAndSpecialBlocks)
{
    FakeProject project;
    EndpointFixture ep;
    ep.imp.ImportManager = &project;

    // Line 0 as a plain path: no catalog or schema.
    ep.imp.Catalogo = q("old");
    ASSERT_TRUE(ep.imp.SetParamsSave(block({ q("/plain/path"), q("FBx"), q("FDB"),
                                         q("Firebird Native"), QString(), line5({ q("T") }) }),
        true, false, true));
    EXPECT_EQ(ep.imp.PathDatabase, q("/plain/path"));
    EXPECT_TRUE(ep.imp.Catalogo.isEmpty());

    // An older line 5 (table and query only) keeps the separators and resets the rest.
    ep.imp.CSVSeparator = q("#");
    // The values set here differ from the defaults, so a reset can be told from a field left
    // untouched: 9 becomes 255 and false becomes true, while the separator # is kept.
    ep.imp.CVSFieldSize = 9;
    ep.imp.CSVFiltroInizio = false;
    ASSERT_TRUE(ep.imp.SetParamsSave(block({ q("/p") + S4, QString(), q("CSV"), q("CSV,TXT"),
                                         QString(), line5({ q("T"), q("Q") }) }),
        true, false, true));
    EXPECT_EQ(ep.imp.CSVSeparator, q("#"));
    EXPECT_EQ(ep.imp.CVSFieldSize, 255);
    EXPECT_TRUE(ep.imp.CSVFiltroInizio);
    EXPECT_EQ(ep.imp.QueryName, q("Q"));

    // The remote form: no driver whatever line 1 says; the key comes back unprotected.
    ASSERT_TRUE(ep.imp.SetParamsSave(
        block({ q("https://h") + S4 + q("8080") + S4 + q("#KEY") + S4 + q("1") + S4 + q("P1") + S4
                + q(" ") + S4 + q("S") + S4 + q("0") + S4 + q("100") + S4 + q("3") + S4,
            q("PGImporterOrg"), q("QVREST"), q("REST BRENVALE"), QString(), line5({ TAB }) }),
        true, false, true));
    EXPECT_TRUE(ep.imp.DriverID.isEmpty());
    EXPECT_EQ(ep.imp.ConnessioneRest, q("https://h") + S4 + q("8080") + S4 + q("KEY"));
    EXPECT_TRUE(ep.imp.GetUseLocalSQL());
    EXPECT_EQ(ep.imp.ProfiloRest, q("P1"));
    EXPECT_TRUE(ep.imp.Catalogo.isEmpty());
    EXPECT_EQ(ep.imp.Schema, q("S"));
    EXPECT_FALSE(ep.imp.CompressRest);
    EXPECT_EQ(ep.imp.PaginazioneRest, 100);
    EXPECT_EQ(ep.imp.ThreadRest, 3);

    // Line 2 forms: the project's layout template wins; "~" means no layout.
    project.layoutTemplate = q("/tmpl/t.trc");
    ASSERT_TRUE(ep.imp.SetParamsSave(
        block({ q("/p"), QString(), q("TRC;/l/mine.trc;"), q("x"), QString(), line5({ q("T") }) }),
        true, false, true));
    EXPECT_EQ(ep.imp.TipoFile, q("TRC"));
    EXPECT_EQ(ep.imp.FileTracciato, q("/tmpl/t.trc"));
    EXPECT_TRUE(ep.imp.ConfigFirebase.isEmpty());
    ASSERT_TRUE(
        ep.imp.SetParamsSave(block({ q("/p"), QString(), q("FBC;~;KEY") + S4 + q("URL") + S4,
                                 q("x"), QString(), line5({ q("T") }) }),
            true, false, true));
    // The project's template is still set, but "~" takes precedence over it. Whatever follows the
    // second semicolon goes to ConfigFirebase whole, separators included.
    EXPECT_TRUE(ep.imp.FileTracciato.isEmpty());
    EXPECT_EQ(ep.imp.ConfigFirebase, q("KEY") + S4 + q("URL") + S4);

    // Parameters: the first of each name (any case), never the driver or the database.
    ASSERT_TRUE(
        ep.imp.SetParamsSave(block({ q("/p"), q("SQLLiteImporterOrg"), q("*"), q("x"), QString(),
                                 line5({ q("T") }), q("Busy=1"), q("#busy=2"), q("#noequals"),
                                 q("#DriverID=PG"), q("#Database=/z"), q("#Other=3") }),
            true, false, true));
    // A leading # is removed before names are compared, so #busy=2 is a repeat of Busy=1 and is
    // dropped. The item without an equals sign is dropped too, and Other=3 is the only other one
    // left.
    EXPECT_EQ(ep.imp.Connection->Params(), (QStringList { q("Busy=1"), q("Other=3") }));
}

TEST(TImporterSettings, EmptyFilterAndSeparatorKeepLaterFieldsInPlace)
{
    EndpointFixture src;
    src.imp.SetActive(true);
    src.chooseKind("CSV,TXT");
    src.imp.PathDatabase = q("/d");
    src.imp.TextFilter.clear();
    src.imp.CSVSeparator.clear();
    src.imp.CSVTextFilter.clear();
    src.imp.CVSFieldSize = 33;
    QStringList saved;
    src.imp.GetParamsSave(saved);

    EndpointFixture dst;
    ASSERT_TRUE(dst.imp.SetParamsSave(saved, true, false, true));
    EXPECT_TRUE(dst.imp.CSVSeparator.isEmpty());
    EXPECT_TRUE(dst.imp.TextFilter.isEmpty());
    EXPECT_EQ(dst.imp.CSVTextFilter, BEL); // the reader of text files takes BEL for "none"
    EXPECT_EQ(dst.imp.CVSFieldSize, 33);
}

TEST(TImporterSettings, FullRestoreConnectsListsAndChecksTheTable)
{
    ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString dbFile = dir.filePath(q("r.db"));
    {
        // The inner block closes this connection before an endpoint opens the same file.
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), dbFile);
        c.Open();
        c.ExecSQL(q("CREATE TABLE ALFA (A INTEGER)"));
        c.ExecSQL(q("CREATE TABLE BETA (B INTEGER)"));
    }
    EndpointFixture src;
    src.imp.SetActive(true);
    src.chooseKind("SQLLite Native");
    src.imp.PathDatabase = dbFile;
    src.imp.TableName = q("BETA");
    src.imp.Connection->setParamValue(q("Database"), dbFile);
    QStringList saved;
    src.imp.GetParamsSave(saved);

    FakeProject project;
    EndpointFixture dst;
    dst.imp.ImportManager = &project;
    // With false as the second argument the restore goes on to connect, list the tables and clear
    // the project's rules once.
    ASSERT_TRUE(dst.imp.SetParamsSave(saved, false, false, true));
    EXPECT_TRUE(dst.imp.Connection->Connected());
    EXPECT_EQ(dst.imp.TableName, q("BETA"));
    EXPECT_TRUE(dst.imp.ListTable->Strings().contains(q("ALFA")));
    EXPECT_EQ(project.clearRulesCalls, 1);

    // The same block again keeps the open connection; a vanished table, with the choice
    // cancelled, keeps its name: no other table is taken in its place.
    saved[5] = line5({ q("GAMMA") });
    // A default result is a dialog that was not accepted, which stands for the user closing the
    // choice of another table.
    plat::Ui::DialogResult cancel;
    ui->answerDialog(q("TReselecTable"), cancel);
    ASSERT_TRUE(dst.imp.SetParamsSave(saved, false, false, true));
    EXPECT_TRUE(dst.imp.Connection->Connected());
    EXPECT_EQ(dst.imp.TableName, q("GAMMA"));
}

TEST(TImporterSettings, MissingFolderAsksForARepair)
{
    QTemporaryDir dir;
    // The file has to exist in the repaired folder, because the restore goes on there and must
    // find the table A.CSV.
    QFile(dir.filePath(q("A.CSV"))).open(QIODevice::WriteOnly);
    const QStringList b = { q("/no/such/folder") + S4, QString(), q("CSV"),
        q("CSV,TXT") + S4 + q("MEM") + S4, QString(), line5({ q("A.CSV") }) };
    for (const bool repaired : { false, true }) {
        FakeProject project;
        project.state = spOpened;
        EndpointFixture ep;
        ep.imp.ImportManager = &project;
        // Without a handler the repair counts as refused: the restore returns false and the
        // project stays spOpened. With it the restore succeeds and the project is marked as
        // modified, since its stored path has changed.
        if (repaired)
            project.onEditPath = [&] {
                // The repair stores the new path into the phase and the endpoint.
                ep.imp.PathDatabase = dir.path();
                return true;
            };
        EXPECT_EQ(ep.imp.SetParamsSave(b, false, false, true), repaired);
        // One question for each restore in both rounds; a refusal does not lead to asking again.
        EXPECT_EQ(project.editPathCalls, 1);
        EXPECT_EQ(project.state, repaired ? spModified : spOpened);
        if (repaired) {
            EXPECT_EQ(ep.imp.TableName, q("A.CSV"));
        }
    }
}

TEST(TImporterSettings, LightReaders)
{
    FakeProject project;
    project.layoutTemplate = q("/tmpl/t.trc");
    const QStringList b = { q("https://h") + S4 + q("8080") + S4 + q("K") + S4,
        q("SQLLiteImporterOrg"), q("TRC;/l/mine.trc;"),
        q("Cap") + S4 + q("MEM") + S4 + q("MEM") + S4 + q(" ") + S4 + q(" ") + S4, q("drv"),
        line5({ q("T"), BS, q(";") }), q("User_Name=u"), q("#Password=pw") };

    EndpointFixture editor;
    editor.imp.ImportManager = &project;
    ASSERT_TRUE(editor.imp.SetParamsSaveEditor(b, false));
    EXPECT_EQ(editor.imp.PathDatabase, b[0]); // the whole line
    EXPECT_EQ(editor.imp.TipoDriver, b[3]);
    EXPECT_EQ(editor.imp.FileTracciato, q("/tmpl/t.trc"));
    EXPECT_FALSE(editor.imp.Connection->Connected());
    // The password stays, so that the editor writes the block back whole.
    EXPECT_EQ(
        editor.imp.Connection->Params(), (QStringList { q("User_Name=u"), q("Password=pw") }));
    EXPECT_EQ(project.clearRulesCalls, 1);

    // A bare endpoint, without the fixture, has no connection, and this reader must manage without
    // one. It leaves the layout already set alone, although both the block and the project name
    // another.
    TImporter printing;
    printing.ImportManager = &project;
    printing.FileTracciato = q("/kept.trc");
    ASSERT_TRUE(printing.SetParamsSaveReadOnly(b));
    EXPECT_FALSE(printing.Active);
    EXPECT_EQ(printing.Connection, nullptr);
    EXPECT_EQ(printing.FileTracciato, q("/kept.trc"));
    EXPECT_EQ(printing.TableName, q("T"));
    EXPECT_EQ(printing.TipoFile, q("TRC"));
    EXPECT_FALSE(printing.SetParamsSaveReadOnly({ q("a") }));
}

} // namespace timportersettingstest
