// Connection parameters: the driver class by kind, the rebuilt parameter list, connecting
// and the reconnection dialog, path moves and the database text.

#include "EndpointFixture.h"
#include "FakeProject.h"
#include "common/TestSupport.h"
#include "endpoints/core/DriverLink.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedUi.h"
#include "runlog/core/TMemoReport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::ScopedScriptedUi;

namespace timporterparamstest {

using testsupport::q;

namespace {

} // namespace

// Checks how the importer turns a kind, a path and credentials into connection settings, and what
// the caller, the log and the user learn when connecting fails. Most tests activate an endpoint
// and choose its kind, call SetParams or UpdatePathDatabase, and then read back the importer's
// fields and its Connection. The kind leads to a driver class, and that class decides whether the
// connection is touched at all. Where questions may arise, a scripted user interface answers the
// dialogs and records what was asked, so that texts can be checked, also for leaked passwords. The
// last tests cover the displayed database name and the two option dialogs.
TEST(TImporterParams, DriverClassFollowsTheKindCode)
{
    // The class matters to SetParams: in the tests below a MEM kind leaves the connection alone,
    // while a CON kind rebuilds its parameters.
    const std::pair<const char*, const char*> cases[] = { { "CDC", "CDS" }, { "ELX", "CDS" },
        { "CSV", "MEM" }, { "TRC", "MEM" }, { "FBC", "MEM" }, { "XML", "MEM" },
        { "QVREST", "QVREST" }, { "FDB", "CON" }, { "*", "CON" }, { "mdb", "CON" } };
    for (const auto& [code, cls] : cases)
        EXPECT_EQ(TImporter::MasterDriverOf(q(code)), q(cls)) << code;
}

TEST(TImporterParams, FileKindsTouchNoConnection)
{
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("CSV,TXT");
    // A rebuild of the parameters would drop this entry, as happens to Stale in the next test, so
    // its survival shows that the list was not touched.
    ep.imp.Connection->setParamValue(q("Marker"), q("x"));
    // True is the result even though nothing was connected: a file kind has no connection that
    // could fail.
    EXPECT_TRUE(ep.imp.SetParams(QString(), q("u"), q("p"), nullptr, q("CSV,TXT")));
    EXPECT_EQ(ep.imp.MasterDriver, q("MEM"));
    EXPECT_EQ(ep.imp.Connection->paramValue(q("Marker")), q("x"));
    EXPECT_FALSE(ep.imp.Connection->Connected());
}

TEST(TImporterParams, DatabaseKindRebuildsTheParametersInOrder)
{
    FakeProject project;
    project.vars = { { q("%DIR%"), q("/data") } };
    EndpointFixture ep;
    // Project variables such as %DIR% are resolved through this manager, so it has to be set
    // before a path uses one.
    ep.imp.ImportManager = &project;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    ep.imp.Catalogo = q("main");
    // Left over from an earlier setup; it must be gone from the complete list compared below.
    ep.imp.Connection->setParamValue(q("Stale"), q("1"));
    QStringList extra = { q("A=1"), q("B=2"), q("A=1"), q("a=1") };
    // "0" configures the connection without connecting.
    EXPECT_TRUE(ep.imp.SetParams(q("0"), q("sa"), q("pw"), &extra, q("SQLLite Native")));
    // The caller's own list is changed. The second A=1 is dropped as an exact repeat, while a=1
    // stays because the comparison is case-sensitive, and the order of the rest is kept.
    EXPECT_EQ(extra, (QStringList { q("A=1"), q("B=2"), q("a=1") }));
    EXPECT_EQ(ep.imp.Connection->DriverName(), ep.imp.DriverID);
    // Database, user, password and catalogue come first and the extra entries follow in their own
    // order. An exact comparison also catches leftovers and repeats.
    EXPECT_EQ(ep.imp.Connection->Params(),
        (QStringList { q("Database=0"), q("User_Name=sa"), q("Password=pw"),
            q("MetaDefCatalog=main"), q("A=1"), q("B=2"), q("a=1") }));
    EXPECT_FALSE(ep.imp.Connection->Connected());
    EXPECT_EQ(ep.imp.MasterDriver, q("CON"));
    EXPECT_TRUE(ep.imp.NativeDriver);

    ep.imp.SetParams(q("%DIR%/x.db"), q("sa"), q("pw"), nullptr, q("SQLLite Native"));
    // The expanded path is what gets stored, so %DIR%/x.db becomes /data/x.db both here and in the
    // connection.
    EXPECT_EQ(ep.imp.PathDatabase, q("/data/x.db"));
    EXPECT_EQ(ep.imp.Connection->paramValue(q("Database")), q("/data/x.db"));
}

TEST(TImporterParams, SQLiteDatabaseConnects)
{
    ScopedScriptedUi ui;
    QTemporaryDir dir;
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    // a.db does not exist yet; SQLite creates the file when the connection opens.
    EXPECT_TRUE(ep.imp.SetParams(
        dir.filePath(q("a.db")), QString(), QString(), nullptr, q("SQLLite Native")));
    EXPECT_TRUE(ep.imp.Connection->Connected());
    EXPECT_TRUE(ui->questions().empty());
}

// A cloud connector that does not connect (here: not installed) keeps its settings, but the
// connect failed: the caller hears false, the log and the user hear why.
TEST(TImporterParams, CloudConnectorThatDoesNotConnectFails)
{
    // Both sides are run because the failure text names the side, ORIGINE or DESTINAZIONE.
    for (const TTipoLista side : { tlOrigine, tlDestinazione }) {
        ScopedScriptedUi ui;
        TMemoReport log;
        EndpointFixture ep("ImporterOrg", side);
        ep.imp.MemoInfo = &log;
        ep.imp.SetActive(true);
        // The three fields that describe the connector are set by hand here, in place of choosing
        // a kind through the fixture.
        ep.imp.MappingName = q("CDATA");
        ep.imp.DriverID = q("CDataExcel");
        ep.imp.TipoFile = q("CDATA");
        EXPECT_FALSE(
            ep.imp.SetParams(q("/x/book.xlsx"), QString(), q("s3cret"), nullptr, q("Excel")));
        EXPECT_TRUE(ep.imp.ErroreConnessione);
        // The one path is stored under two parameter names, ExcelFile and URI, and both remain
        // after the failure.
        EXPECT_TRUE(ep.imp.Connection->Params().contains(q("ExcelFile=/x/book.xlsx")));
        EXPECT_TRUE(ep.imp.Connection->Params().contains(q("URI=/x/book.xlsx")));
        EXPECT_FALSE(ep.imp.Connection->Connected());
        const QString expected = side == tlOrigine
            ? q("Connessione al server ORIGINE fallita")
            : q("Connessione al server DESTINAZIONE fallita");
        const QString text = log.FullList().join(q("\n"));
        EXPECT_TRUE(text.contains(expected)) << text.toStdString();
        EXPECT_FALSE(text.contains(q("s3cret"))) << text.toStdString();
        // Without at least one question the loop below would pass without checking anything.
        ASSERT_FALSE(ui->questions().empty());
        for (const auto& question : ui->questions())
            EXPECT_FALSE(question.text.contains(q("s3cret")));
        ep.imp.MemoInfo = nullptr;
    }
}

TEST(TImporterParams, FailedConnectionAsksTheReconnectionDialog)
{
    // The user's answer becomes the result: SetParams returns true when the dialog is accepted and
    // false when it is declined, for either side.
    for (const bool accepted : { false, true }) {
        for (const TTipoLista side : { tlOrigine, tlDestinazione }) {
            ScopedScriptedUi ui;
            plat::Ui::DialogResult answer;
            answer.accepted = accepted;
            // The answer has to be in place before SetParams, which opens the dialog during the
            // call.
            ui->answerDialog(q("TReSelectDB_DLG"), answer);
            EndpointFixture ep("ImporterOrg", side);
            ep.imp.SetActive(true);
            ep.chooseKind("PostgreSQL Native");
            QStringList extra = { q("Server=127.0.0.1"), q("Port=1") }; // nothing listens
            EXPECT_EQ(
                ep.imp.SetParams(q("db"), q("u"), q("secret"), &extra, q("PostgreSQL Native")),
                accepted);
            // The exact count must hold before back() is read: the last question is then known to
            // be the dialog, not the warning.
            ASSERT_EQ(ui->questions().size(), 2u); // the connection's warning, then the dialog
            const auto& asked = ui->questions().back();
            EXPECT_EQ(asked.text, q("TReSelectDB_DLG"));
            EXPECT_EQ(asked.inputs.value(q("Caption")).toString(),
                side == tlOrigine ? q("Connessione al server ORIGINE fallita")
                                  : q("Connessione al server DESTINAZIONE fallita"));
            for (const auto& question : ui->questions())
                EXPECT_FALSE(question.text.contains(q("secret")));
        }
    }
}

TEST(TImporterParams, UpdatePathDatabase)
{
    QTemporaryDir dir;
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    ep.imp.PathDatabase = q("old");
    ep.imp.UpdatePathDatabase(q("x"), false, q("T1")); // one character: path kept, table set
    EXPECT_EQ(ep.imp.PathDatabase, q("old"));
    EXPECT_EQ(ep.imp.TableName, q("T1"));
    EXPECT_FALSE(ep.imp.Connection->Connected());

    // A table name of "0" leaves the current one alone, so T1 from the call before is still there
    // afterwards.
    ep.imp.UpdatePathDatabase(dir.filePath(q("n.db")), true, q("0"));
    EXPECT_EQ(ep.imp.PathDatabase, dir.filePath(q("n.db")));
    // The REST address follows the path, even for an SQLite endpoint.
    EXPECT_EQ(ep.imp.ConnessioneRest, ep.imp.PathDatabase);
    EXPECT_EQ(ep.imp.TableName, q("T1"));
    EXPECT_FALSE(ep.imp.Connection->Connected()); // bNoConnect

    // The path is the same as in the call before, yet the endpoint now connects: an unchanged path
    // is no reason to skip it once the flag is false.
    ep.imp.UpdatePathDatabase(dir.filePath(q("n.db")), false, QString());
    EXPECT_TRUE(ep.imp.Connection->Connected());
    EXPECT_EQ(ep.imp.Connection->paramValue(q("Database")), dir.filePath(q("n.db")));

    // A second endpoint of a file kind: its path is a folder, which is stored and never opened as
    // a database.
    EndpointFixture files;
    files.imp.SetActive(true);
    files.chooseKind("CSV,TXT");
    files.imp.UpdatePathDatabase(dir.path(), false, QString());
    EXPECT_EQ(files.imp.PathDatabase, dir.path());
    EXPECT_FALSE(files.imp.Connection->Connected());
}

// The path of an XML, Firebase or remote-table endpoint is a file or an address: changing it
// takes the path and never opens a database connection on it.
TEST(TImporterParams, UpdatePathDatabaseOfKindsWithoutConnectionConnectsNothing)
{
    QTemporaryDir dir;
    for (const char* caption : { "XML Connector", "Firebase Cloud", "REST BRENVALE" }) {
        SCOPED_TRACE(caption);
        // A new endpoint for each caption, so no path, table or connection state carries over.
        EndpointFixture ep;
        ep.imp.SetActive(true);
        ep.chooseKind(caption);
        const QString path = dir.filePath(q("dati.xml"));
        // The flag that prevents connecting is false here, so staying disconnected is due to the
        // kind alone.
        EXPECT_NO_THROW(ep.imp.UpdatePathDatabase(path, false, q("T1")));
        EXPECT_EQ(ep.imp.PathDatabase, path);
        EXPECT_EQ(ep.imp.TableName, q("T1"));
        EXPECT_FALSE(ep.imp.Connection->Connected());
        // Nothing was made on disk by a database driver taking the path for its file.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(TImporterParams, GetDataBaseNameNeverShowsTheKey)
{
    TImporter imp;
    imp.TipoFile = q("QVREST");
    // Address, port and key each end in character 4. The literal is split after every \x04 because
    // a hex escape takes in all hex digits that follow, and the 8080 would become part of it.
    imp.PathDatabase = q("https://srv.example\x04"
                         "8080\x04"
                         "KEY123\x04");
    imp.ProfiloRest = q("P1");
    // With true the address is masked while port and profile stay readable; the key appears in
    // neither form.
    EXPECT_EQ(imp.GetDataBaseName(true), q("http*://**.**.**.**:8080 [P1]"));
    EXPECT_EQ(imp.GetDataBaseName(false), q("https://srv.example:8080 [P1]"));
    imp.PathDatabase = q("https://srv.example\x04");
    // With only an address there is no port to show, and the profile is left out too although
    // ProfiloRest still holds P1.
    EXPECT_EQ(imp.GetDataBaseName(false), q("https://srv.example"));
    imp.PathDatabase.clear();
    EXPECT_EQ(imp.GetDataBaseName(false), QString());
    imp.TipoFile = q("CSV");
    imp.PathDatabase = q("/data");
    // Masking belongs to the QVREST kind: a CSV path comes back in full even with true.
    EXPECT_EQ(imp.GetDataBaseName(true), q("/data"));
}

TEST(TImporterParams, OptionDialogs)
{
    ScopedScriptedUi ui;
    TImporter imp;
    plat::Ui::DialogResult key;
    key.accepted = true;
    key.outputs.insert(q("Edit1"), QString());
    ui->answerDialog(q("TCriptaDlg"), key);
    EXPECT_TRUE(imp.SetChiave());
    // An accepted but empty key is stored as a single blank, not as an empty text.
    EXPECT_EQ(imp.ChiaveCriptaggio, q(" "));
    // A default answer is not accepted, which makes SetChiave return false.
    ui->answerDialog(q("TCriptaDlg"), {});
    EXPECT_FALSE(imp.SetChiave());

    plat::Ui::DialogResult opts;
    opts.accepted = true;
    // The answer holds both the tab option and ";" as typed text; the tab wins, as the separator
    // checked below shows.
    opts.outputs.insert(q("VK_TAB"), true);
    opts.outputs.insert(q("Edit1"), q(";"));
    // This option selects "contains", so accepting it turns the "starts with" filter
    // CSVFiltroInizio off.
    opts.outputs.insert(q("oppure che contengono il testo"), true);
    opts.outputs.insert(q("LS1"), 80);
    ui->answerDialog(q("TParamImp"), opts);
    imp.EditParams();
    EXPECT_EQ(imp.CSVSeparator, q("\t"));
    EXPECT_FALSE(imp.CSVFiltroInizio);
    EXPECT_EQ(imp.CVSFieldSize, 80);
    // Inputs are what the dialog was opened with, so this ";" is the separator a new importer
    // starts from, not the one in the answer.
    EXPECT_TRUE(ui->questions().back().inputs.value(q("Edit1")).toString() == q(";"));
}

} // namespace timporterparamstest
