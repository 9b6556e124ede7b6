// The cores behind the main window's handlers and utility commands, on real files and tables:
// the key check, the download share, the record layout, the UTF-8 conversion over the fixture
// table, the protected copy of a destination file, the grid's dots and demo mask, the import
// of private SQL examples and the phases made for created tables over SQLite.
#include "app/core/FileProtection.h"
#include "app/core/GridTextDisplay.h"
#include "app/core/PrivateLibraryImport.h"
#include "app/core/RecordLayout.h"
#include "app/core/TablePhases.h"
#include "app/core/Utf8Conversion.h"
#include "app/core/WindowEvents.h"
#include "common/ListedHost.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace windowutilitiestest {

using testsupport::readBytes;
using testsupport::writeFile;

namespace {

} // namespace

TEST(WindowEvents, KeyCheckCoversEveryFieldOfTheList)
{
    const QStringList keys = { "ANNO", "CODICE", "RIGA" };
    const struct {
        const char* text;
        bool index;
    } cases[] = {
        { "CODICE", true },
        { "codice", false }, // exact names
        { "CODICE;", true },
        { "ANNO;CODICE", true },
        { "ANNO;;CODICE", true }, // two separators count as one
        { "ANNO;CODICE;RIGA", true },
        { "ANNO;CODICE;NOME", false }, // the third field is looked at too
        { "NOME;ANNO", false },
        { ";", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowEvents::keyFieldsAreKeys(keys, QString::fromLatin1(c.text)), c.index)
            << c.text;
}

TEST(WindowEvents, DownloadShareIsTruncatedAndUnknownLengthsLeaveTheBar)
{
    EXPECT_EQ(WindowEvents::downloadPercent(200, 1), 0);
    EXPECT_EQ(WindowEvents::downloadPercent(3, 2), 66);
    EXPECT_EQ(WindowEvents::downloadPercent(1000, 1000), 100);
    EXPECT_EQ(WindowEvents::downloadPercent(0, 50), -1);
    EXPECT_EQ(WindowEvents::downloadPercent(-1, 50), -1);
    EXPECT_TRUE(WindowEvents::downloadOnGridPage(1));
    EXPECT_TRUE(WindowEvents::downloadOnGridPage(2));
    EXPECT_FALSE(WindowEvents::downloadOnGridPage(0));
    EXPECT_FALSE(WindowEvents::downloadOnGridPage(3));
}

TEST(RecordLayout, BlocksPerTableSavedAsTheFixtureText)
{
    RecordLayout layout;
    layout.addTable("CLIENTI", { "ID\tInteger \t", "NOME\tString \t40" });
    // A table without fields keeps its frame.
    layout.addTable("VUOTA", {});
    EXPECT_EQ(layout.lines().size(), 10);
    EXPECT_EQ(layout.lines().at(0), QString(64, '-'));
    EXPECT_EQ(layout.lines().at(1), "Tabella:CLIENTI");
    EXPECT_EQ(layout.lines().at(7), "Tabella:VUOTA");
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.txt");
    layout.save(file);
    EXPECT_EQ(readBytes(file), readBytes(testsupport::fixturePath("app", "layout.txt")));
    layout.clear();
    EXPECT_TRUE(layout.isEmpty());
    EXPECT_THROW(layout.save(dir.filePath("no/such/folder/x.txt")), plat::FileError);
}

TEST(Utf8Conversion, FixtureTableComesOutAsUtf8WithBomAndCrLf)
{
    QTemporaryDir dir;
    for (const char* name : { "cp1252", "utf8", "utf8bom", "utf8bom_lf", "utf16le", "notutf8" }) {
        const QString n = QString::fromLatin1(name);
        const QString file = dir.filePath(n + ".txt");
        QFile::copy(testsupport::fixturePath("app", "utf8/" + n + ".txt"), file);
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Utf8Conversion::convertFile(file);
        EXPECT_EQ(
            readBytes(file), readBytes(testsupport::fixturePath("app", "utf8/" + n + ".expected")))
            << name;
        // Converting again changes nothing.
        Utf8Conversion::convertFile(file);
        EXPECT_EQ(
            readBytes(file), readBytes(testsupport::fixturePath("app", "utf8/" + n + ".expected")))
            << name;
    }
}

TEST(Utf8Conversion, AFailureStopsTheListAndLeavesTheRestAsTheyWere)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("a.txt");
    const QString last = dir.filePath("c.txt");
    writeFile(first, "x\n");
    writeFile(last, "y\n");
    EXPECT_THROW(Utf8Conversion::convertFiles({ first, dir.filePath("missing.txt"), last }),
        plat::FileError);
    EXPECT_EQ(readBytes(first), QByteArray("\xef\xbb\xbfx\r\n"));
    EXPECT_EQ(readBytes(last), QByteArray("y\n"));
}

TEST(FileProtection, CopyOpensOnlyWithItsKeyAndUnchanged)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("dest.bin");
    const QString out = dir.filePath("dest.enc");
    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data.append(char(i * 7));
    writeFile(in, data);
    FileProtection::encryptFile("chiave segreta", in, out, 1000);
    const QByteArray sealed = readBytes(out);
    EXPECT_TRUE(sealed.startsWith(FileProtection::magic()));
    EXPECT_EQ(sealed.indexOf(data.left(64)), -1);
    EXPECT_EQ(FileProtection::decryptFile("chiave segreta", out), data);
    EXPECT_THROW(FileProtection::decryptFile("chiave sbagliata", out), plat::Error);
    QByteArray changed = sealed;
    changed[changed.size() - 40] = char(changed.at(changed.size() - 40) ^ 1);
    writeFile(out, changed);
    EXPECT_THROW(FileProtection::decryptFile("chiave segreta", out), plat::Error);
    // A key of blanks is no key: nothing is written under it.
    const QString none = dir.filePath("none.enc");
    EXPECT_THROW(FileProtection::encryptFile("   ", in, none, 1000), plat::Error);
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_THROW(FileProtection::decryptFile("k", in), plat::FileError);
}

TEST(GridTextDisplay, DotsAndMaskChangeWhatIsShownNeverTheValues)
{
    EXPECT_EQ(GridTextDisplay::dotted("a b  c"), "a.b..c");
    EXPECT_EQ(GridTextDisplay::masked("abcdefg"), "ab*de*g");
    EXPECT_EQ(GridTextDisplay::masked("ab"), "ab");
    EXPECT_EQ(GridTextDisplay::masked(""), "");

    plat::MemTable t;
    t.FieldDefs().Add("NOME", plat::FieldType::ftString, 40);
    t.FieldDefs().Add("NUM", plat::FieldType::ftInteger);
    t.FieldDefs().Add("PREZZO", plat::FieldType::ftFloat);
    t.FieldDefs().Add("GIORNO", plat::FieldType::ftDate);
    t.CreateDataSet();
    t.Append();
    t.FieldByName("NOME")->setAsString("Anna Maria Rossi");
    t.FieldByName("NUM")->setAsInteger(1234567);
    t.FieldByName("PREZZO")->setAsFloat(12.5);
    t.FieldByName("GIORNO")->setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime()));
    t.Post();
    QMap<QString, QString> stored;
    for (plat::Field* f : t.Fields())
        stored.insert(f->FieldName(), f->DisplayText());

    GridTextDisplay display;
    display.setShowSpaces(t, true);
    EXPECT_EQ(t.FieldByName("NOME")->DisplayText(), "Anna.Maria.Rossi");
    EXPECT_EQ(t.FieldByName("NUM")->DisplayText(), stored["NUM"]);
    // Every type can be masked: the shown text, within its own length.
    for (const char* name : { "NOME", "NUM", "PREZZO", "GIORNO" })
        display.mask(t, name);
    EXPECT_EQ(t.FieldByName("NOME")->DisplayText(),
        GridTextDisplay::masked(GridTextDisplay::dotted("Anna Maria Rossi")));
    for (const char* name : { "NUM", "PREZZO", "GIORNO" }) {
        EXPECT_EQ(t.FieldByName(name)->DisplayText(), GridTextDisplay::masked(stored[name]))
            << name;
        EXPECT_NE(t.FieldByName(name)->DisplayText(), stored[name]) << name;
    }
    // The values, and the texts an editor starts from, are the stored ones.
    EXPECT_EQ(t.FieldByName("NOME")->AsString(), "Anna Maria Rossi");
    EXPECT_EQ(t.FieldByName("NOME")->Text(), "Anna Maria Rossi");
    EXPECT_EQ(t.FieldByName("NUM")->AsInteger(), 1234567);
    display.setShowSpaces(t, false);
    EXPECT_EQ(t.FieldByName("NOME")->DisplayText(), GridTextDisplay::masked("Anna Maria Rossi"));
    // A reset forgets the state; the next table starts plain.
    display.reset();
    EXPECT_FALSE(display.showSpaces());
    EXPECT_FALSE(display.isMasked("NOME"));
}

namespace {

// A private library of SQL examples: ID (the library's own counter), TESTO, DESCRIZIONE.
void makeLibrary(const QString& path, const QStringList& texts, bool withId = true)
{
    plat::MemTable t;
    if (withId)
        t.FieldDefs().Add("ID", plat::FieldType::ftAutoInc);
    t.FieldDefs().Add("TESTO", plat::FieldType::ftMemo);
    t.FieldDefs().Add("DESCRIZIONE", plat::FieldType::ftString, 100);
    t.CreateDataSet();
    for (const QString& text : texts) {
        t.Append();
        t.FieldByName("TESTO")->setAsString(text);
        t.FieldByName("DESCRIZIONE")->setAsString("d " + text);
        t.Post();
    }
    t.SaveToFile(path);
}

QStringList texts(const QString& path)
{
    plat::MemTable t;
    t.LoadFromFile(path);
    QStringList out;
    for (t.First(); !t.Eof(); t.Next())
        out << t.FieldByName("TESTO")->AsString() + "|" + t.FieldByName("DESCRIZIONE")->AsString()
                + "|" + t.FieldByName("ID")->AsString();
    return out;
}

} // namespace

TEST(PrivateLibraryImport, KeepAddsCleanReplacesAndIdentifiersAreTheLibrarys)
{
    QTemporaryDir dir;
    const QString library = dir.filePath("BRENVALE/REDIDEZE/PRIVATE/PRIVATE.BIN");
    plat::ScopedScriptedUi ui;
    // Without a library nothing is asked and nothing made.
    EXPECT_EQ(PrivateLibraryImport::run(library, false), PrivateLibraryImport::Result::NoLibrary);
    EXPECT_TRUE(ui->questions().empty());
    EXPECT_TRUE(QDir(dir.filePath("BRENVALE/REDIDEZE")).exists());

    QDir().mkpath(QFileInfo(library).path());
    makeLibrary(library, { "SELECT 1", "SELECT 2" });
    const QString file = dir.filePath("esempi.bin");
    {
        // The imported rows carry identifiers of their own file, and one a null description.
        plat::MemTable t;
        t.FieldDefs().Add("ID", plat::FieldType::ftInteger);
        t.FieldDefs().Add("TESTO", plat::FieldType::ftMemo);
        t.FieldDefs().Add("DESCRIZIONE", plat::FieldType::ftString, 100);
        t.CreateDataSet();
        t.Append();
        t.FieldByName("ID")->setAsInteger(1);
        t.FieldByName("TESTO")->setAsString("SELECT 3");
        t.FieldByName("DESCRIZIONE")->setAsString("tre");
        t.Post();
        t.Append();
        t.FieldByName("ID")->setAsInteger(2);
        t.FieldByName("TESTO")->setAsString("SELECT 4");
        t.Post();
        t.SaveToFile(file);
    }
    ui->answerFile(file);
    int rows = 0;
    EXPECT_EQ(
        PrivateLibraryImport::run(library, false, &rows), PrivateLibraryImport::Result::Imported);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(texts(library),
        QStringList(
            { "SELECT 1|d SELECT 1|1", "SELECT 2|d SELECT 2|2", "SELECT 3|tre|3", "SELECT 4||4" }));

    // "Pulisci" and a cancelled file choice: the library stays, its backup is written.
    const QString backup = dir.filePath("BRENVALE/REDIDEZE/PRIVATE/PRIVATE.BAK");
    const QByteArray before = readBytes(library);
    ui->answerFile(QString());
    EXPECT_EQ(PrivateLibraryImport::run(library, true), PrivateLibraryImport::Result::Cancelled);
    EXPECT_EQ(readBytes(library), before);
    ASSERT_TRUE(QFile::exists(backup));
    EXPECT_EQ(texts(backup).size(), 4);

    // "Pulisci" with a file: only the file's rows remain.
    ui->answerFile(file);
    EXPECT_EQ(PrivateLibraryImport::run(library, true), PrivateLibraryImport::Result::Imported);
    EXPECT_EQ(texts(library).size(), 2);
    EXPECT_TRUE(texts(library).first().startsWith("SELECT 3|tre|"));

    // A field the library lacks fails the import before anything is written.
    const QString odd = dir.filePath("odd.bin");
    {
        plat::MemTable t;
        t.FieldDefs().Add("TESTO", plat::FieldType::ftMemo);
        t.FieldDefs().Add("AUTORE", plat::FieldType::ftString, 20);
        t.CreateDataSet();
        t.Append();
        t.FieldByName("TESTO")->setAsString("SELECT 5");
        t.Post();
        t.SaveToFile(odd);
    }
    const QByteArray kept = readBytes(library);
    ui->answerFile(odd);
    EXPECT_THROW(PrivateLibraryImport::run(library, false), plat::Error);
    EXPECT_EQ(readBytes(library), kept);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

namespace {

// Origin and destination SQLite databases: the origin with the tables ALFA, BETA and GAMMA,
// the destination with the tables a schema script made from some of them.
struct TwoDatabases {
    QTemporaryDir dir;
    QString org = dir.filePath("org.sqlite");
    QString dest = dir.filePath("dest.sqlite");

    TwoDatabases(const QStringList& created)
    {
        make(org, { "ALFA", "BETA", "GAMMA" });
        make(dest, created);
    }
    static void make(const QString& db, const QStringList& tables)
    {
        plat::Connection c;
        c.setDriverName("SQLite");
        c.setParamValue("Database", db);
        c.Open();
        for (const QString& t : tables)
            c.ExecSQL("CREATE TABLE \"" + t + "\" (ID INTEGER, " + t + "_NOME VARCHAR(20))");
        if (c.InTransaction())
            c.Commit();
    }
};

void connect(ImportHost& host, TImporter& side, const QString& db)
{
    side.SetActive(true);
    ASSERT_TRUE(host.chooseKind(side, "SQLLite Native"));
    side.PathDatabase = db;
    side.PathDatabaseOld.clear();
    side.Connection->setParamValue("Database", db);
    side.Connection->Open();
    side.GetTableNames();
}

} // namespace

TEST(TablePhases, OnePhasePerCreatedTablePairedByName)
{
    // Created in an order of their own and spelt as the destination spells them: the pairing
    // goes by name, so GAMMA's table is not paired with ALFA because it comes first.
    TwoDatabases dbs({ "gamma", "alfa" });
    plat::ScopedScriptedUi ui;
    testsupport::ListedHost host;
    TImportManager& pm = host.manager();
    ASSERT_TRUE(pm.NewImport("Prima"));
    connect(host, host.origin(), dbs.org);
    connect(host, host.destination(), dbs.dest);
    ASSERT_EQ(host.origin().GetListTable()->Count(), 3);

    int calls = 0;
    const TablePhases::Outcome out
        = TablePhases::make(pm, { "gamma", "alfa", "delta" }, nullptr, [&calls] { ++calls; });
    EXPECT_EQ(out.made, 2);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(out.skipped.size(), 1);
    EXPECT_TRUE(out.skipped.first().startsWith("delta")) << out.skipped.first().toStdString();
    EXPECT_EQ(pm.PhaseNames(), QStringList({ "Prima", "GAMMA", "ALFA" }));

    // Each phase kept its own pair of tables.
    pm.AttivaSubProject("GAMMA");
    EXPECT_EQ(host.origin().GetTableName(), "GAMMA");
    EXPECT_EQ(host.destination().GetTableName(), "gamma");
    pm.AttivaSubProject("ALFA");
    EXPECT_EQ(host.origin().GetTableName(), "ALFA");
    EXPECT_EQ(host.destination().GetTableName(), "alfa");

    // No created table: no phase, the current one still stored.
    const TablePhases::Outcome none = TablePhases::make(pm, {}, nullptr);
    EXPECT_EQ(none.made, 0);
    EXPECT_EQ(pm.PhaseNames().size(), 3);
}

TEST(TablePhases, BareNamesIgnoreSchemaQuotesAndCase)
{
    EXPECT_EQ(TablePhases::bareName("main.\"Clienti\""), "CLIENTI");
    EXPECT_EQ(TablePhases::bareName("[dbo].[Ordini]"), "ORDINI");
    EXPECT_EQ(TablePhases::bareName("`a.b`"), "A.B");
    EXPECT_EQ(TablePhases::bareName("righe"), "RIGHE");
    QStringList unmatched;
    const auto pairs = TablePhases::pair({ "ALFA", "BETA" }, { "beta", "x" }, &unmatched);
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs.first().origin, "BETA");
    EXPECT_EQ(pairs.first().created, "beta");
    EXPECT_EQ(unmatched, QStringList { "x" });
}

} // namespace windowutilitiestest
