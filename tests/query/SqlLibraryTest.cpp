// The SQL example library without its windows: the filter over two small library tables,
// the category input as the endpoint's tutor command sends it, the keys proposed for a text,
// the ID of a new example, the export script and the exchange of the tables with another
// folder, and the example set the program ships.
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/SqlLibraryTable.h"
#include "query/core/TAddToTutorDlgCore.h"
#include "query/core/TREDIDEZECore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace sqllibrarytest {

using testsupport::q;

namespace {

// One example in the column order used by the tables below: the Italian description comes before
// the English one.
struct Row {
    qint64 id;
    const char* driver;
    int tipo; // 0: null
    const char* keys;
    const char* it;
    const char* en;
    const char* text;
};

// Builds a library file through the program's own empty layout, so the tests follow the columns
// when these change.
void writeTable(const QString& file, std::initializer_list<Row> rows)
{
    plat::MemTable t;
    SqlLibraryTable::createEmpty(t);
    for (const Row& r : rows) {
        t.Append();
        t.FieldByName(q("ID"))->setAsLargeInt(r.id);
        t.FieldByName(q("DRIVER"))->setAsString(q(r.driver));
        // A 0 leaves the column null instead of storing 0. The filter treats such a row in its own
        // way: it is listed only when there is no condition on the category.
        if (r.tipo > 0)
            t.FieldByName(q("TIPO"))->setAsInteger(r.tipo);
        t.FieldByName(q("CHIAVI"))->setAsString(q(r.keys));
        t.FieldByName(q("DESCRIZIONE"))->setAsString(q(r.it));
        t.FieldByName(q("DESCRIZIONE_EN"))->setAsString(q(r.en));
        t.FieldByName(q("TESTO"))->setAsString(q(r.text));
        t.Post();
    }
    // Saving needs an existing folder, and the library folder has not been made yet when the
    // fixture writes its first file.
    QDir().mkpath(QFileInfo(file).path());
    SqlLibraryTable::save(t, file);
}

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened gives an empty array, just as an empty file does.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows of a library file by ID.
QMap<qint64, QString> textsOf(const QString& file)
{
    plat::MemTable t;
    t.LoadFromFile(file);
    // The map sorts by ID, so the keys come out ascending whatever the order of the rows in the
    // file.
    QMap<qint64, QString> out;
    for (t.First(); !t.Eof(); t.Next())
        out.insert(t.FieldByName(q("ID"))->AsLargeInt(), t.FieldByName(q("TESTO"))->AsString());
    return out;
}

class SqlLibrary : public ::testing::Test {
protected:
    SqlLibrary()
    {
        // The library lives in a subfolder of the temporary folder. It must be set before the file
        // names are asked for, since both are made from it.
        core.Folder = dir.filePath(q("REDIDEZE"));
        // Shared ID 1 and private ID 1 are different examples.
        writeTable(core.sharedFile(),
            { { 1, "FB", 1, "SELECT ", "Clienti dell'anno", "Customers of the year", "T1" },
                { 2, "All", 1, "SELECT JOIN ", "Righe collegate", "Linked rows", "T2" },
                { 3, "PG", 2, "CREATE TRIGGER ", "Trigger d'aggiornamento", "Update trigger",
                    "T3" },
                { 4, "FB", 0, "", "Senza tipo", "No kind", "T4" } });
        // The "50%_x" in the third row is there for the search tests: it contains both characters
        // that a LIKE pattern would treat as wildcards.
        writeTable(core.privateFile(),
            { { 1, "FB", 1, "SELECT ", "L'ordine dell'anno", "The order of the year", "P1" },
                { 2, "SQLite", 6, "INSERT ", "Script di prova", "Test script", "P2" },
                { 3, "FB", 4, "CREATE PROCEDURE ", "Procedura 50%_x", "Procedure", "P3" } });
    }
    // The listed rows as "T1", "P2", ... (source and ID).
    QStringList listed() const
    {
        QStringList out;
        // Walking the result moves its current row to the end, so a test that needs the current
        // row has to read it before calling this.
        plat::MemTable& r = core.FDQuery1();
        for (r.First(); !r.Eof(); r.Next())
            out << r.FieldByName(q("GENERE"))->AsString()
                    + QString::number(r.FieldByName(q("ID"))->AsLargeInt());
        // Sorted by text, which puts the private rows before the shared ones; the expected lists
        // are written in that order and say nothing about the order on screen.
        out.sort();
        return out;
    }

    // The core is declared last and so is destroyed first, while its folder still exists.
    testsupport::ScopedFolders folders;
    QTemporaryDir dir;
    TREDIDEZECore core;
};

} // namespace

TEST_F(SqlLibrary, FilterBySourceCategoryDriverAndLiteralSearchInTheInterfaceLanguage)
{
    // Mode 0 lists both sources, 1 the private rows and 2 the shared ones. Category 7 accepts
    // every row that has a kind, so T4 is missing there; category 0 sets no condition and T4
    // appears. Language 1 is Italian and 2 is English.
    const struct {
        int mode;
        int category;
        const char* driver;
        const char* search;
        int language;
        QStringList rows;
    } cases[] = {
        { 0, 7, "All", "", 1, { q("P1"), q("P2"), q("P3"), q("T1"), q("T2"), q("T3") } },
        // No category condition: the row without a kind too.
        { 0, 0, "All", "", 1, { q("P1"), q("P2"), q("P3"), q("T1"), q("T2"), q("T3"), q("T4") } },
        { 1, 7, "All", "", 1, { q("P1"), q("P2"), q("P3") } },
        { 1, 1, "All", "", 1, { q("P1") } },
        { 2, 7, "All", "", 1, { q("T1"), q("T2"), q("T3") } },
        { 0, 1, "All", "", 1, { q("P1"), q("T1"), q("T2") } },
        // A driver's rows only, not those for "All".
        { 0, 1, "FB", "", 1, { q("P1"), q("T1") } },
        { 0, 7, "All", "dell'anno", 1, { q("P1"), q("T1") } },
        { 0, 1, "FB", "dell'anno", 1, { q("P1"), q("T1") } },
        { 0, 4, "FB", "dell'anno", 1, {} },
        // English descriptions are searched with the English interface.
        { 0, 7, "All", "dell'anno", 2, {} },
        { 0, 7, "All", "OF THE YEAR", 2, { q("P1"), q("T1") } },
        // The keys, letters in either case.
        { 0, 7, "All", "trigger", 2, { q("T3") } },
        // "%" and "_" are characters, not patterns.
        { 0, 7, "All", "50%_", 1, { q("P3") } },
        { 0, 7, "All", "%", 1, { q("P3") } },
        { 0, 7, "All", "0_", 1, {} },
    };
    for (const auto& c : cases) {
        core.Mode = c.mode;
        core.Category = c.category;
        core.DriverFilter = q(c.driver);
        core.SearchText = q(c.search);
        core.DescriptionField = SqlLibraryTable::descriptionColumn(c.language);
        core.LoadTutor();
        const QString what = QString::asprintf("mode %d category %d %s '%s' language %d", c.mode,
            c.category, c.driver, c.search, c.language);
        EXPECT_EQ(listed(), c.rows) << what.toStdString();
        // The search text goes as a parameter, never into the statement.
        if (qstrlen(c.search) > 2) {
            EXPECT_FALSE(core.filterSql().contains(q(c.search))) << what.toStdString();
            // The parameter begins with the wildcard, so the text is found anywhere in a column
            // and not only at its start.
            EXPECT_TRUE(core.filterParams().value(q("search")).toString().startsWith(u'%'))
                << what.toStdString();
        }
    }
    // The description shown is the language's.
    core.Mode = 1;
    core.Category = 1;
    core.DriverFilter = q("All");
    core.SearchText.clear();
    core.DescriptionField = q("DESCRIZIONE_EN");
    // The tables are already loaded, so running the filter again is enough. Mode 1 with category 1
    // leaves only P1, and its English text must be the one shown.
    core.RunFilter();
    EXPECT_EQ(
        core.FDQuery1().FieldByName(q("DESCRIZIONE_CALC"))->AsString(), q("The order of the year"));
}

TEST_F(SqlLibrary, TheCategoryAsTheTutorCommandSendsItShowsAndFiltersTheSameItem)
{
    TImporter imp;
    for (int category = 1; category <= 8; ++category) {
        // Ownership goes to install(), so a reference is taken first to reach the questions
        // afterwards.
        auto scripted = std::make_unique<plat::ScriptedUi>();
        plat::ScriptedUi& ui = *scripted;
        auto previous = plat::Ui::install(std::move(scripted));
        ui.answerDialog(q("TREDIDEZE"), {});
        imp.Tutor(0, category);
        // The inputs are copied before the earlier interface is put back, because the scripted one
        // is no longer held here after that and the reference must not be used.
        const QVariantMap inputs = ui.questions().back().inputs;
        plat::Ui::install(std::move(previous));

        TREDIDEZECore c;
        c.Folder = core.Folder;
        c.presetCategory(inputs.value(q("category")).toInt());
        // Items count from 0 and categories from 1: category 3 is item 2 and must give Category 3
        // again. Category 8 lies past the last item and falls back to the one that shows
        // everything.
        const int item = category <= 7 ? category - 1 : TREDIDEZECore::ShowAllItem;
        EXPECT_EQ(c.categoryItem(), item) << category;
        EXPECT_EQ(c.Category, item + 1) << category;
        c.LoadTutor();
        // The rows listed are those of the item shown.
        plat::MemTable& r = c.FDQuery1();
        int rows = 0;
        for (r.First(); !r.Eof(); r.Next(), ++rows) {
            // With "show all" the kinds are mixed, so only the single categories are compared row
            // by row.
            if (item < TREDIDEZECore::ShowAllItem) {
                EXPECT_EQ(r.FieldByName(q("TIPO"))->AsInteger(), item + 1) << category;
            }
        }
        // Counted over both tables: T1, T2 and P1 for kind 1, T3 for 2, P3 for 4, P2 for 6, and
        // none for 3 and 5. The last two entries show all, which is the seven rows less T4, the
        // one without a kind.
        const int expected[] = { 3, 1, 0, 1, 0, 1, 6, 6 };
        EXPECT_EQ(rows, expected[category - 1]) << category;
    }
    // Outside the items: "Mostra tutto".
    EXPECT_EQ(TREDIDEZECore::categoryItemOfInput(-1), TREDIDEZECore::ShowAllItem);
}

TEST(SqlLibraryKeys, VerbsInTheirOrderAlsoInsideLongerWords)
{
    // The keys follow a fixed order and not that of the text: "into" stands before "select" in the
    // first case, yet SELECT comes first. A match inside a word counts too, so DATA_UPDATE gives
    // UPDATE and ltrim gives TRIM. Each key is followed by a blank, and a text without any gives
    // an empty string.
    const struct {
        const char* sql;
        const char* keys;
    } cases[] = {
        { "insert into t select * from s", "SELECT INTO " },
        { "select * from ORDINI where DATA_UPDATE is null", "SELECT UPDATE " },
        { "select ltrim(name) from t", "SELECT TRIM " },
        { "drop table a; create table a (x int); alter table a add y int", "ALTER CREATE DROP " },
        { "delete from t", "DELETE " },
        { "commit", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAddToTutorDlgCore::deriveKeys(q(c.sql)), q(c.keys)) << c.sql;
}

TEST_F(SqlLibrary, ANewExampleTakesTheLargestIdPlusOneAfterADeleteAndAfterAnImport)
{
    core.Mode = 1;
    core.LoadTutor();
    // The last row deleted: its ID is free again, no other repeats.
    ASSERT_TRUE(core.DeletePrivate(3));
    EXPECT_EQ(textsOf(core.privateFile()).keys(), (QList<qint64> { 1, 2 }));
    TAddToTutorDlgCore add;
    add.File = core.privateFile();
    add.Open(q("select 1"));
    add.Example.description = q("uno");
    // Confirm() stores the example and returns the ID it was given.
    EXPECT_EQ(add.Confirm(), 3);

    // A larger ID earlier in the file counts, not the last row's.
    QTemporaryDir other;
    const QString imported = QDir(other.path()).filePath(q("PRIVATE.BIN"));
    // 41 stands before 7 on purpose. Counting on from the last row would give 8, and a later
    // example would in time collide with 41; the largest ID gives 42.
    writeTable(
        imported, { { 41, "All", 1, "", "a", "a", "A" }, { 7, "All", 1, "", "b", "b", "B" } });
    EXPECT_TRUE(core.ImportTables(other.path()).isEmpty());
    TAddToTutorDlgCore next;
    next.File = core.privateFile();
    next.Open();
    EXPECT_EQ(next.Confirm(), 42);
    // The import replaced the private table, so the earlier rows 1 to 3 are gone and only the
    // imported ones and the new example are left.
    EXPECT_EQ(textsOf(core.privateFile()).keys(), (QList<qint64> { 7, 41, 42 }));
}

TEST_F(SqlLibrary, StoresAndDeletesFindThePrivateRowByIdAndNeverTouchTheSharedFile)
{
    // Taken before any change and compared byte for byte at the end, so that even rewriting the
    // shared file with altered contents would be noticed.
    const QByteArray shared = bytesOf(core.sharedFile());
    core.LoadTutor();
    EXPECT_TRUE(core.StorePrivateText(1, q("SELECT 'nuovo'")));
    // The stored row is the current one afterwards. The source has to be checked with the ID,
    // because the shared table has an example 1 as well.
    EXPECT_EQ(core.currentId(), 1);
    EXPECT_EQ(core.currentGenere(), q("P"));
    // Changes kind, driver and keys of row 2 and leaves its text alone, as the check for "P2"
    // below shows.
    EXPECT_TRUE(core.StorePrivateInfo(2, 3, q("Mio driver"), q("SEQ ")));
    // An unknown ID is refused with false; no row is added for it.
    EXPECT_FALSE(core.StorePrivateText(99, q("x")));
    EXPECT_FALSE(core.DeletePrivate(99));
    plat::MemTable t;
    // Read from the file and not from the core, so the test sees what was really saved.
    t.LoadFromFile(core.privateFile());
    ASSERT_TRUE(SqlLibraryTable::locateId(t, 1));
    EXPECT_EQ(t.FieldByName(q("TESTO"))->AsString(), q("SELECT 'nuovo'"));
    ASSERT_TRUE(SqlLibraryTable::locateId(t, 2));
    EXPECT_EQ(t.FieldByName(q("TIPO"))->AsInteger(), 3);
    EXPECT_EQ(t.FieldByName(q("DRIVER"))->AsString(), q("Mio driver"));
    EXPECT_EQ(t.FieldByName(q("CHIAVI"))->AsString(), q("SEQ "));
    EXPECT_EQ(t.FieldByName(q("TESTO"))->AsString(), q("P2"));
    EXPECT_EQ(bytesOf(core.sharedFile()), shared);
}

TEST_F(SqlLibrary, ExportScriptIsEachExampleFollowedByGo)
{
    const QString file = dir.filePath(q("script.txt"));
    // Starting a script writes the first example without a GO; the separator after it comes when
    // the script is continued.
    core.StartScript(file, q("SELECT 1"));
    EXPECT_EQ(bytesOf(file), QByteArray("SELECT 1\n"));
    core.AddToScript(q("SELECT 2"));
    core.AddToScript(q("CREATE TABLE X (A INT)"));
    // The example that started the script is counted too: 1 + 2.
    EXPECT_EQ(core.ScriptCount, 3);
    EXPECT_EQ(
        bytesOf(file), QByteArray("SELECT 1\nGO\nSELECT 2\nGO\nCREATE TABLE X (A INT)\nGO\n"));
}

TEST_F(SqlLibrary, ExportAndImportThroughAFolderReportEveryFailedCopy)
{
    core.LoadTutor();
    QTemporaryDir out;
    // The result lists the copies that failed, so an empty list is success.
    EXPECT_TRUE(core.ExportTables(out.path()).isEmpty());
    EXPECT_EQ(bytesOf(QDir(out.path()).filePath(q("TUTOR.BIN"))), bytesOf(core.sharedFile()));
    EXPECT_EQ(bytesOf(QDir(out.path()).filePath(q("PRIVATE.BIN"))), bytesOf(core.privateFile()));
    // A target that cannot be written: both copies reported.
    const QString notAFolder = dir.filePath(q("file"));
    QFile(notAFolder).open(QIODevice::WriteOnly);
    // The path names a file, so nothing can be written beneath it. The second copy is still tried
    // after the first has failed, which gives two entries.
    EXPECT_EQ(core.ExportTables(notAFolder).size(), 2);

    // A folder with only PRIVATE.BIN replaces only the private table.
    const QByteArray shared = bytesOf(core.sharedFile());
    QTemporaryDir in;
    writeTable(QDir(in.path()).filePath(q("PRIVATE.BIN")),
        { { 5, "All", 1, "", "importato", "imported", "IMPORTED" } });
    EXPECT_TRUE(core.ImportTables(in.path()).isEmpty());
    EXPECT_EQ(bytesOf(core.sharedFile()), shared);
    EXPECT_EQ(textsOf(core.privateFile()), (QMap<qint64, QString> { { 5, q("IMPORTED") } }));
    // The rows are listed without another LoadTutor(), so the import itself has to refresh the
    // result.
    EXPECT_TRUE(listed().contains(q("P5")));

    // A file that is no library table is refused and reported; the library stays.
    QTemporaryDir bad;
    QFile junk(QDir(bad.path()).filePath(q("TUTOR.BIN")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a table");
    // Closed before the import, so that the bytes are on disk when the file is read.
    junk.close();
    const QStringList failed = core.ImportTables(bad.path());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().contains(q("TUTOR.BIN")));
    // The import has to recognise the bad file before it replaces anything; copying first and
    // checking later would already have lost the shared table.
    EXPECT_EQ(bytesOf(core.sharedFile()), shared);
}

TEST(SqlLibraryFolders, AFreshLibraryIsMadeWithTheShippedExamplesOrEmpty)
{
    testsupport::ScopedFolders folders;
    QTemporaryDir home;
    // The variable belongs to the whole process, so its value is kept for the tests that run after
    // this one.
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // Putting the value back in a destructor covers a test that ends early too. An empty saved
    // value is treated as a variable that was not set.
    struct Restore {
        QByteArray v;
        ~Restore()
        {
            if (v.isEmpty())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", v);
        }
    } restore { savedHome };

    // No shipped examples: both tables empty, with the full layout.
    {
        // No folder is given here, so the library is made in the default place under the data
        // folder set above.
        TREDIDEZECore c;
        c.LoadTutor();
        EXPECT_EQ(c.sharedFile(), QDir(home.path()).filePath(q("calpurna/REDIDEZE/TUTOR.BIN")));
        EXPECT_TRUE(QFileInfo::exists(c.privateFile()));
        EXPECT_FALSE(c.seededShared());
        EXPECT_EQ(c.FDQuery1().RecordCount(), 0);
        EXPECT_EQ(c.FDMemTable1().FieldCount(), SqlLibraryTable::fieldNames().size());
        // The examples are placed only when there is no shared file, and the empty one just made
        // would count as present.
        QFile::remove(c.sharedFile());
    }
    // The program's examples: a few per category, for several drivers, in Italian and
    // English, placed as TUTOR.BIN once.
    // The source tree's data folder, as a build run in place finds it.
    QString source = testsupport::fixturePath(q("query"), QString());
    // The fixture path ends in the part named here; cutting that many characters leaves the root
    // of the source tree.
    source.chop(int(qstrlen("/tests/query/fixtures/")));
    qputenv("CALPURNA_PROGRAM_DIR", (source + q("/data")).toUtf8());
    TREDIDEZECore c;
    c.Mode = 2;
    // Without a condition on the category, an example that lacks a kind would be listed as well
    // and take part in the checks below.
    c.Category = 0;
    c.LoadTutor();
    EXPECT_TRUE(c.seededShared());
    QMap<int, int> perCategory;
    QSet<QString> drivers;
    QSet<qint64> ids;
    plat::MemTable& r = c.FDQuery1();
    for (r.First(); !r.Eof(); r.Next()) {
        ++perCategory[r.FieldByName(q("TIPO"))->AsInteger()];
        drivers.insert(r.FieldByName(q("DRIVER"))->AsString());
        ids.insert(r.FieldByName(q("ID"))->AsLargeInt());
        EXPECT_FALSE(r.FieldByName(q("DESCRIZIONE"))->AsString().isEmpty());
        EXPECT_FALSE(r.FieldByName(q("DESCRIZIONE_EN"))->AsString().isEmpty());
        EXPECT_FALSE(r.FieldByName(q("TESTO"))->AsString().isEmpty());
    }
    // A set drops repeated IDs, so equal sizes mean that no two examples share one.
    EXPECT_EQ(ids.size(), r.RecordCount());
    for (int tipo = 1; tipo <= 6; ++tipo)
        EXPECT_GE(perCategory.value(tipo), 3) << tipo;
    for (const char* d : { "All", "FB", "PG", "SQLite", "MSSQL", "Maria DB", "Ora" })
        EXPECT_TRUE(drivers.contains(q(d))) << d;
    // A second load finds the shared file and must leave it alone; placing the examples again
    // would overwrite changes made to it since.
    const QByteArray placed = bytesOf(c.sharedFile());
    c.LoadTutor();
    EXPECT_FALSE(c.seededShared());
    EXPECT_EQ(bytesOf(c.sharedFile()), placed);
}

} // namespace sqllibrarytest
