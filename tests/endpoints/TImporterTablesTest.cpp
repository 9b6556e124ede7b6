// The endpoint's name lists: folders, SQLite, the remote server and Firebase kinds; checking
// a stored table and a lookup table; extra masks; finding the file of a file table.

#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace timportertablestest {

namespace {

// The parent folders are made first because QFile doesn't create them. A failed ASSERT leaves this
// function but not the calling test, which goes on without the file.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x\n");
}

// Installs a scripted Ui for one test and puts the previous one back.
class ScriptedUiScope {
public:
    // Ownership of the scripted Ui passes to plat::Ui, so a plain pointer is kept for queuing
    // answers and reading questions. The Ui that was installed before is held here until the
    // destructor hands it back.
    ScriptedUiScope()
    {
        auto ui = std::make_unique<plat::ScriptedUi>();
        m_ui = ui.get();
        m_previous = plat::Ui::install(std::move(ui));
    }
    ~ScriptedUiScope() { plat::Ui::install(std::move(m_previous)); }
    plat::ScriptedUi& operator*() const { return *m_ui; }
    plat::ScriptedUi* operator->() const { return m_ui; }

private:
    plat::ScriptedUi* m_ui = nullptr;
    std::unique_ptr<plat::Ui> m_previous;
};

// The result of pressing OK with the given entry selected; -1 stands for OK with no selection.
// Cancel is played by a default DialogResult instead.
plat::Ui::DialogResult chose(int index)
{
    plat::Ui::DialogResult r;
    r.accepted = true;
    r.outputs.insert(QStringLiteral("ItemIndex"), index);
    return r;
}

// ---- Folder kinds ----

struct FolderCase {
    const char* tipoFile;
    // Extra masks separated by semicolons, which add to the extensions of the kind itself: CSV
    // with "*.run" lists d.run as well as the .csv files.
    const char* textFilter;
    QStringList files; // relative to the folder; "sub/..." are in a subfolder
    QStringList expectedTables; // ListTable, sorted
    QStringList expectedShown; // ListFileDB, as on disk
};

class FolderListing : public ::testing::TestWithParam<FolderCase> { };

// The listing stays at the top level: "sub/e.csv" is not found, and the folder "sub.csv.d" is not
// taken for a table. Both outputs hold the same files, ListTable in upper case and ListFileDB as
// spelled on disk.
TEST_P(FolderListing, ListsTheFilesOfTheKindUpperCased)
{
    const FolderCase& c = GetParam();
    QTemporaryDir dir;
    for (const QString& f : c.files)
        touch(dir.filePath(f));

    TImporter imp;
    ChoiceListModel shown;
    // The stale entries, here and in the two lists below, make sure that GetTableNames replaces
    // old content and doesn't add to it. They also show that a folder kind leaves ListView empty.
    shown.addItem(QStringLiteral("stale"));
    imp.ListFileDB = &shown;
    imp.ListTable->Add(QStringLiteral("STALE"));
    imp.ListView->Add(QStringLiteral("STALE"));
    imp.TipoFile = QString::fromLatin1(c.tipoFile);
    imp.TextFilter = QString::fromLatin1(c.textFilter);
    imp.PathDatabase = dir.path();

    EXPECT_TRUE(imp.GetTableNames());
    EXPECT_EQ(imp.ListTable->Strings(), c.expectedTables);
    EXPECT_EQ(imp.ListView->Count(), 0);
    EXPECT_EQ(imp.ListSysTable->Count(), 0);
    EXPECT_EQ(shown.items(), c.expectedShown);
}

// The last row covers an empty folder: it gives empty lists but still counts as success, unlike a
// folder that doesn't exist, which throws.
INSTANTIATE_TEST_SUITE_P(Kinds, FolderListing,
    ::testing::Values(
        FolderCase { "CSV", "*.run",
            { "a.csv", "B.CSV", "c.txt", "d.run", "noext", "sub/e.csv", "sub.csv.d/f.txt" },
            { "A.CSV", "B.CSV", "D.RUN" }, { "a.csv", "B.CSV", "d.run" } },
        // A "TXT with track" folder: the .TXT files are the tables, never the layouts.
        FolderCase {
            "TRC", "", { "x.txt", "y.trc", "Z.TXT" }, { "X.TXT", "Z.TXT" }, { "x.txt", "Z.TXT" } },
        FolderCase {
            "CDC", "", { "p.cdc", "q.cds", "r.bin" }, { "P.CDC", "Q.CDS" }, { "p.cdc", "q.cds" } },
        FolderCase {
            "CDS", "", { "p.cdc", "q.cds", "r.bin" }, { "P.CDC", "Q.CDS" }, { "p.cdc", "q.cds" } },
        // Masks in any case match, since the extension is compared upper-cased.
        FolderCase { "XML", "*.Xsd;.dat", { "k.xml", "l.xsd", "m.DAT", "n.json" },
            { "K.XML", "L.XSD", "M.DAT" }, { "k.xml", "l.xsd", "m.DAT" } },
        FolderCase { "BIN", "", {}, {}, {} }));

// The lists are emptied before the folder is checked, so a caller that catches the error isn't
// left with the tables of the previous folder.
TEST(FolderListingErrors, MissingFolderThrowsAfterEmptyingTheLists)
{
    QTemporaryDir dir;
    TImporter imp;
    imp.TipoFile = QStringLiteral("CSV");
    imp.ListTable->Add(QStringLiteral("OLD.CSV"));
    // An empty path has to throw like a missing folder. Qt takes an empty directory path as the
    // current directory, so without a check of its own the program's working folder could be
    // listed.
    for (const QString& folder : { dir.filePath(QStringLiteral("gone")), QString() }) {
        imp.PathDatabase = folder;
        EXPECT_THROW(imp.GetTableNames(), plat::FileError) << folder.toStdString();
        EXPECT_EQ(imp.ListTable->Count(), 0);
    }
    // A file is no folder.
    touch(dir.filePath(QStringLiteral("plain.csv")));
    imp.PathDatabase = dir.filePath(QStringLiteral("plain.csv"));
    EXPECT_THROW(imp.GetTableNames(), plat::FileError);
}

// A JSON endpoint succeeds with an empty list even though its folder doesn't exist, so the folder
// check must not apply to it. For FBC the single entry is TableName itself, kept in its own case
// and not upper-cased like file names.
TEST(OtherKindLists, JsonListsNothingAndFirebaseListsItsNode)
{
    TImporter imp;
    ChoiceListModel shown;
    shown.addItem(QStringLiteral("stale"));
    imp.ListFileDB = &shown;
    imp.ListTable->Add(QStringLiteral("OLD"));
    imp.TipoFile = QStringLiteral("JSON");
    imp.PathDatabase = QStringLiteral("/no/such/folder");
    EXPECT_TRUE(imp.GetTableNames());
    EXPECT_EQ(imp.ListTable->Count(), 0);
    EXPECT_EQ(shown.count(), 0);

    imp.TipoFile = QStringLiteral("FBC");
    imp.TableName = QStringLiteral("clienti/attivi");
    EXPECT_TRUE(imp.GetTableNames());
    EXPECT_EQ(imp.ListTable->Strings(), QStringList { QStringLiteral("clienti/attivi") });
    EXPECT_EQ(shown.items(), QStringList { QStringLiteral("clienti/attivi") });
}

// ---- FileTableName ----

TEST(FileTableName, FindsTheFileWhateverTheCaseOnDisk)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("Clienti.Csv")));
    TImporter imp;
    imp.TipoFile = QStringLiteral("CSV");
    imp.PathDatabase = dir.path();
    // ListTable holds the upper-cased name, which on a case-sensitive file system is not the name
    // of the file. FileTableName has to search the folder ignoring case to get back to
    // "Clienti.Csv".
    ASSERT_TRUE(imp.GetTableNames());
    ASSERT_EQ(imp.ListTable->Strings(), QStringList { QStringLiteral("CLIENTI.CSV") });

    const QString onDisk = dir.filePath(QStringLiteral("Clienti.Csv"));
    struct {
        const char* tableName;
        QString expected;
    } cases[] = {
        { "CLIENTI.CSV", onDisk }, // as listed
        { "clienti", onDisk }, // the kind's extension is added
        { "Clienti.Csv", onDisk },
        { "fornitori", QString() },
    };
    for (const auto& c : cases) {
        imp.TableName = QString::fromLatin1(c.tableName);
        // For "clienti" the kind's extension is added first, giving "clienti.CSV", and that is
        // then matched with the file on disk. The result is the spelling on disk, and an empty
        // string when no file matches.
        EXPECT_EQ(imp.FileTableName(), c.expected) << c.tableName;
    }
    // A missing file still leaves the built name in FileTable.
    EXPECT_EQ(imp.FileTable, dir.path() + QStringLiteral("/fornitori.CSV"));
}

TEST(FileTableName, ExtensionDependsOnTheTableNameOnly)
{
    QTemporaryDir dir;
    // The dot in the folder name is the point of the test. Looking for an extension in the full
    // path would find ".data/clienti" and leave ".CSV" off.
    const QString folder = dir.filePath(QStringLiteral("my.data"));
    touch(folder + QStringLiteral("/clienti.CSV"));
    touch(folder + QStringLiteral("/clienti.txt"));
    TImporter imp;
    imp.TipoFile = QStringLiteral("CSV");
    // A Windows-style folder with its trailing separator, as a project keeps it.
    imp.PathDatabase = QDir::toNativeSeparators(folder).replace(QLatin1Char('/'), QLatin1Char('\\'))
        + QLatin1Char('\\');

    imp.TableName = QStringLiteral("clienti");
    EXPECT_EQ(imp.FileTableName(), folder + QStringLiteral("/clienti.CSV"));
    // A name that brings its own extension keeps it, even one foreign to the kind. Both files
    // share a stem, so a wrong choice of extension would return the other file instead of failing.
    imp.TableName = QStringLiteral("clienti.txt");
    EXPECT_EQ(imp.FileTableName(), folder + QStringLiteral("/clienti.txt"));
}

TEST(FileTableName, RefusesTableNamesLeadingOutsideTheFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    touch(dir.filePath(QStringLiteral("secret.csv")));
    touch(folder + QStringLiteral("/sub/inner.csv"));
    touch(folder + QStringLiteral("/ok.csv"));
    // The link lies inside the folder but leads to a file outside it. It is asserted because
    // without the link the LINK.CSV case below would have nothing to test.
    ASSERT_TRUE(QFile::link(
        dir.filePath(QStringLiteral("secret.csv")), folder + QStringLiteral("/link.csv")));

    TImporter imp;
    imp.TipoFile = QStringLiteral("CSV");
    imp.PathDatabase = folder;
    // The third name starts inside the folder and then climbs two levels, so checking how a name
    // begins isn't enough. LINK.CSV contains no dots that climb, which means the target of a link
    // counts as well. An escape throws, while a file that is merely missing gives an empty string.
    for (const char* escaping :
        { "..\\secret.csv", "../secret", "sub\\..\\..\\secret.csv", "LINK.CSV" }) {
        imp.TableName = QString::fromLatin1(escaping);
        EXPECT_THROW(imp.FileTableName(), plat::FileError) << escaping;
    }
    // Names that stay inside are fine, a subfolder included.
    imp.TableName = QStringLiteral("sub\\..\\OK.CSV");
    // This name does contain "..", yet it ends up in the folder again: the place the path resolves
    // to decides, not the characters in it.
    EXPECT_EQ(imp.FileTableName(), folder + QStringLiteral("/ok.csv"));
    imp.TableName = QStringLiteral("sub\\inner");
    EXPECT_EQ(imp.FileTableName(), folder + QStringLiteral("/sub/inner.csv"));
}

// ---- InFiltroTxt ----

TEST(InFiltroTxt, MasksAreWholeTextsNotWildcards)
{
    // The extension is compared as "*" plus its text with each mask in upper case. So "*.run"
    // accepts ".RUN", but "run" turns into "*RUN", which never equals "*.RUN". The caller must
    // pass the extension upper-cased and with its dot.
    struct {
        const char* textFilter;
        const char* ext;
        bool accepted;
    } cases[] = {
        { "*.run", ".RUN", true },
        { ".run", ".RUN", true }, // "*" is put in front
        { "run", ".RUN", false }, // becomes "*RUN"
        { "", ".RUN", false },
        { "*.R*", ".RUN", false }, // no wildcard matching
        { "*.x;*.run", ".RUN", true },
        { "*.x;;*.y", ".RUN", false },
        { "*.run", "", false },
        { "*.run", ".run", false }, // masks are upper-cased, the extension is not
        { "*.run", ".RUNX", false },
    };
    TImporter imp;
    // One importer serves all the rows, so the masks must follow each new TextFilter and not be
    // kept from the first call.
    for (const auto& c : cases) {
        imp.TextFilter = QString::fromLatin1(c.textFilter);
        EXPECT_EQ(imp.InFiltroTxt(QString::fromLatin1(c.ext)), c.accepted)
            << "filter '" << c.textFilter << "' ext '" << c.ext << "'";
    }
}

// ---- SQLite ----

class SqliteTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_conn.setDriverName(QStringLiteral("SQLite"));
        m_conn.setParams({ QStringLiteral("Database=") + m_dir.filePath(QStringLiteral("t.db")) });
        m_conn.Open();
        // AUTOINCREMENT is needed here: it makes SQLite create its own sqlite_sequence table,
        // which the listing test expects among the system tables and not among the user's.
        m_conn.ExecSQL(QStringLiteral(
            "CREATE TABLE Clienti (id INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT)"));
        m_conn.ExecSQL(QStringLiteral("INSERT INTO Clienti (nome) VALUES ('a')"));
        m_conn.ExecSQL(QStringLiteral("CREATE TABLE ordini (n INTEGER)"));
        m_conn.ExecSQL(QStringLiteral("CREATE VIEW VistaClienti AS SELECT nome FROM Clienti"));
        // The connection belongs to the fixture. TipoFile "*" marks a database kind, and
        // MappingName then picks how the names are read, which the ODBC test uses by changing that
        // field alone.
        m_imp.Connection = &m_conn;
        m_imp.TipoFile = QStringLiteral("*");
        m_imp.MappingName = QStringLiteral("SQLLite");
        m_imp.ListFileDB = &m_shown;
    }
    void TearDown() override { m_imp.Connection = nullptr; }

    // Members are destroyed in reverse order, so the folder declared first goes last, after the
    // connection that has the database file open in it.
    QTemporaryDir m_dir;
    plat::Connection m_conn;
    TImporter m_imp;
    ChoiceListModel m_shown;
};

TEST_F(SqliteTables, ListsTablesViewsAndSystemTables)
{
    ASSERT_TRUE(m_imp.GetTableNames());
    // Views are listed among the tables too, with their stored case. The order ignores case: by
    // character codes "VistaClienti" would come before "ordini".
    const QStringList tables
        = { QStringLiteral("Clienti"), QStringLiteral("ordini"), QStringLiteral("VistaClienti") };
    EXPECT_EQ(m_imp.ListTable->Strings(), tables);
    EXPECT_EQ(m_imp.ListView->Strings(), QStringList { QStringLiteral("VistaClienti") });
    EXPECT_TRUE(m_imp.ListSysTable->Contains(QStringLiteral("sqlite_sequence")));
    EXPECT_TRUE(m_imp.ListSysTable->Contains(QStringLiteral("sqlite_master")));
    EXPECT_FALSE(m_imp.ListSysTable->Contains(QStringLiteral("Clienti")));
    EXPECT_FALSE(m_imp.ListTable->Contains(QStringLiteral("sqlite_sequence")));
    EXPECT_EQ(m_shown.items(), tables);
    // A stored name in any case is valid without asking.
    EXPECT_TRUE(m_imp.CheckTableValid(QString(), QStringLiteral("clienti")));
}

// The connection is still SQLite, yet the mapping name alone changes the outcome: views appear in
// ListTable, and the view and system lists remain empty. Code that needs to tell a view from a
// table can't rely on ListView for this family.
TEST_F(SqliteTables, OdbcFamilyFillsOnlyTheTableList)
{
    m_imp.MappingName = QStringLiteral("ODBC");
    ASSERT_TRUE(m_imp.GetTableNames());
    EXPECT_TRUE(m_imp.ListTable->Contains(QStringLiteral("Clienti")));
    EXPECT_TRUE(m_imp.ListTable->Contains(QStringLiteral("VistaClienti")));
    EXPECT_EQ(m_imp.ListView->Count(), 0);
    EXPECT_EQ(m_imp.ListSysTable->Count(), 0);
}

TEST_F(SqliteTables, ClosedOrMissingConnectionLeavesEmptyLists)
{
    // The lists are filled once first, so that finding them empty after Close proves they were
    // cleared. A closed or absent connection still returns true, unlike the remote server, where
    // getting no names counts as failure.
    ASSERT_TRUE(m_imp.GetTableNames());
    m_conn.Close();
    EXPECT_TRUE(m_imp.GetTableNames());
    EXPECT_EQ(m_imp.ListTable->Count(), 0);
    EXPECT_EQ(m_imp.ListView->Count(), 0);
    EXPECT_EQ(m_imp.ListSysTable->Count(), 0);
    EXPECT_EQ(m_shown.count(), 0);
    m_imp.Connection = nullptr;
    EXPECT_TRUE(m_imp.GetTableNames());
    EXPECT_EQ(m_imp.ListTable->Count(), 0);
}

// The same lists from the test servers.
struct ServerCase {
    // Selects the settings and also becomes the suffix of the test name, while driverName is used
    // both for the connection and for MappingName. They may differ: MARIADB runs with the MySQL
    // driver.
    const char* kind; // test server kind
    const char* driverName;
};

class ServerTables : public ::testing::TestWithParam<ServerCase> { };

TEST_P(ServerTables, ListsTablesViewsAndSystemTables)
{
    const ServerCase& c = GetParam();
    const auto settings = testsupport::serverSettings(QString::fromLatin1(c.kind));
    // Must stay ahead of the lines below, which read the settings through the pointer without
    // another check.
    SKIP_OR_FAIL_WITHOUT(settings, c.kind);
    plat::Connection conn;
    conn.setDriverName(QString::fromLatin1(c.driverName));
    conn.setParamValue(QStringLiteral("Server"), settings->host);
    conn.setParamValue(QStringLiteral("Port"), QString::number(settings->port));
    conn.setParamValue(QStringLiteral("Database"), settings->database);
    conn.setParamValue(QStringLiteral("User_Name"), settings->user);
    conn.setParamValue(QStringLiteral("Password"), settings->password);
    conn.Open();
    // The view goes first because it depends on the table, and PostgreSQL and Firebird refuse to
    // drop a table that a view still uses. Each statement has its own try, so a missing view
    // doesn't keep the table from being dropped.
    const auto dropBoth = [&] {
        for (const char* drop : { "DROP VIEW etab_list_v", "DROP TABLE etab_list_t" }) {
            try {
                conn.ExecSQL(QString::fromLatin1(drop));
            } catch (const plat::DatabaseError&) {
                // Not there: nothing to drop.
            }
        }
    };
    // Clears what an interrupted run may have left on the server; otherwise the CREATE statements
    // would fail on names already taken.
    dropBoth();
    // The names are unquoted, so PostgreSQL stores them in lower case and Firebird in upper case.
    // The checks below use one spelling for all servers, which works only while the list lookup
    // doesn't depend on case.
    conn.ExecSQL(QStringLiteral("CREATE TABLE etab_list_t (n INTEGER)"));
    conn.ExecSQL(QStringLiteral("CREATE VIEW etab_list_v AS SELECT n FROM etab_list_t"));

    TImporter imp;
    imp.Connection = &conn;
    imp.MappingName = QString::fromLatin1(c.driverName);
    EXPECT_TRUE(imp.GetTableNames());
    EXPECT_TRUE(imp.ListTable->Contains(QStringLiteral("ETAB_LIST_T")));
    EXPECT_TRUE(imp.ListTable->Contains(QStringLiteral("ETAB_LIST_V")));
    EXPECT_TRUE(imp.ListView->Contains(QStringLiteral("ETAB_LIST_V")));
    EXPECT_FALSE(imp.ListView->Contains(QStringLiteral("ETAB_LIST_T")));
    EXPECT_FALSE(imp.ListSysTable->Contains(QStringLiteral("ETAB_LIST_T")));
    // System tables differ from server to server, so a count above zero is all that can be asked
    // in common.
    EXPECT_GT(imp.ListSysTable->Count(), 0);
    imp.Connection = nullptr;
    dropBoth();
}

// The lambda supplies the name suffix. gtest accepts letters, digits and underscores there and
// needs the names to be unique, so a new kind has to respect both.
INSTANTIATE_TEST_SUITE_P(Servers, ServerTables,
    ::testing::Values(
        ServerCase { "PG", "PG" }, ServerCase { "MARIADB", "MySQL" }, ServerCase { "FB", "FB" }),
    [](const ::testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.kind); });

// ---- The remote table server ----

TEST(RemoteTables, EmptyListOrFailureIsNoSuccess)
{
    ScriptedUiScope ui;
    TImporter imp;
    ChoiceListModel shown;
    imp.ListFileDB = &shown;
    imp.TipoFile = QStringLiteral("QVREST");
    int profileAsked = 0;
    // Counts the requests for a profile. The importer asks on every attempt, including those that
    // then fail, which makes two after the first two calls.
    imp.OnGetProfileRest = [&](QObject*) { ++profileAsked; };

    // No client bound, or a server listing nothing: told and false.
    EXPECT_FALSE(imp.GetTableNames());
    imp.RestTableNames = [] { return QStringList(); };
    EXPECT_FALSE(imp.GetTableNames());
    EXPECT_EQ(profileAsked, 2);
    // Asserted and not just expected, because the next lines index into the list.
    ASSERT_EQ(ui->questions().size(), 2u);
    EXPECT_EQ(ui->questions()[0].kind, plat::ScriptedUi::Kind::Warn);
    EXPECT_EQ(ui->questions()[0].text, QStringLiteral("Connessione fallita"));

    // A failing request without a handler: the user hears of it, with the reason.
    imp.RestTableNames = []() -> QStringList { throw plat::Error(QStringLiteral("HTTP 503")); };
    // The error is caught inside GetTableNames: the caller sees false, and the message shown to
    // the user carries the text of the exception.
    EXPECT_FALSE(imp.GetTableNames());
    ASSERT_EQ(ui->questions().size(), 3u);
    EXPECT_TRUE(ui->questions()[2].text.contains(QStringLiteral("HTTP 503")));

    // With a handler: the handler hears of it (1 for a destination) and the names survive
    // whatever it does to them.
    imp.SetTipoLista(tlDestinazione);
    imp.TableName = QStringLiteral("ordini");
    imp.QueryName = QStringLiteral("q1");
    // Starts at a value that the handler is not expected to receive, so a handler that was never
    // called can't pass for one called with 1.
    int side = -1;
    // The handler changes both names on purpose. GetTableNames has to keep copies before calling
    // it and write them back afterwards, or the endpoint would lose its table and query through a
    // failed request.
    imp.OnRestError = [&](QObject*, int iTipoOrgDest) {
        side = iTipoOrgDest;
        imp.TableName = QStringLiteral("changed");
        imp.QueryName.clear();
    };
    EXPECT_FALSE(imp.GetTableNames());
    EXPECT_EQ(side, 1);
    EXPECT_EQ(imp.TableName, QStringLiteral("ordini"));
    EXPECT_EQ(imp.QueryName, QStringLiteral("q1"));
    // Still three questions: a bound handler takes the place of the message box and doesn't come
    // on top of it.
    EXPECT_EQ(ui->questions().size(), 3u);
    EXPECT_EQ(imp.ListTable->Count(), 0);

    // The server's names are sorted but not upper-cased, and the same list is shown to the user.
    imp.RestTableNames = [] { return QStringList { QStringLiteral("b"), QStringLiteral("a") }; };
    EXPECT_TRUE(imp.GetTableNames());
    EXPECT_EQ(imp.ListTable->Strings(), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_EQ(shown.items(), imp.ListTable->Strings());
    EXPECT_TRUE(ui->failures().isEmpty());
}

// ---- CheckTableValid ----

TEST(CheckTableValid, QueryMaskListedAndReselected)
{
    ScriptedUiScope ui;
    TImporter imp;
    // Added out of order, but the list keeps itself sorted: A.CSV is entry 0 and B.CSV entry 1.
    // The indexes passed to chose() below rely on this.
    imp.ListTable->AddStrings({ QStringLiteral("B.CSV"), QStringLiteral("A.CSV") });

    imp.TableName = QStringLiteral("unchanged");
    // With a saved query the table name doesn't matter, so "missing" is accepted without a lookup
    // or a dialog.
    EXPECT_TRUE(imp.CheckTableValid(QStringLiteral("saved query"), QStringLiteral("missing")));
    // A mask is not matched against the names: it takes the first listed table and stores it in
    // TableName.
    EXPECT_TRUE(imp.CheckTableValid(QString(), QStringLiteral("*.csv")));
    EXPECT_EQ(imp.TableName, QStringLiteral("A.CSV"));
    EXPECT_TRUE(imp.CheckTableValid(QString(), QStringLiteral("b.csv")));
    EXPECT_TRUE(ui->questions().empty());

    // Missing: the user picks the second entry.
    ui->answerDialog(QStringLiteral("TReselecTable"), chose(1));
    EXPECT_TRUE(imp.CheckTableValid(QString(), QStringLiteral("gone.csv")));
    EXPECT_EQ(imp.TableName, QStringLiteral("B.CSV"));
    ASSERT_EQ(ui->questions().size(), 1u);
    const QVariantMap& in = ui->questions()[0].inputs;
    // The dialog is tied to these input names: Ltable carries the name that was not found,
    // ListBox1 the sorted choices and importer the endpoint itself. Renaming one here or in
    // CheckTableValid alone breaks the exchange.
    EXPECT_EQ(in.value(QStringLiteral("Ltable")).toString(), QStringLiteral("gone.csv"));
    EXPECT_EQ(in.value(QStringLiteral("ListBox1")).toStringList(), imp.ListTable->Strings());
    EXPECT_EQ(in.value(QStringLiteral("importer")).value<QObject*>(), &imp);

    // OK with nothing selected takes the first; cancel keeps the name and is false.
    ui->answerDialog(QStringLiteral("TReselecTable"), chose(-1));
    // An index of -1 with OK falls back to entry 0, so it must not be used directly as an index
    // into the list.
    EXPECT_TRUE(imp.CheckTableValid(QString(), QStringLiteral("gone.csv")));
    EXPECT_EQ(imp.TableName, QStringLiteral("A.CSV"));
    ui->answerDialog(QStringLiteral("TReselecTable"), plat::Ui::DialogResult {});
    EXPECT_FALSE(imp.CheckTableValid(QString(), QStringLiteral("gone.csv")));
    EXPECT_EQ(imp.TableName, QStringLiteral("A.CSV"));

    // A mask on an empty folder asks; with nothing to choose, OK cannot make it valid.
    imp.ListTable->Clear();
    ui->answerDialog(QStringLiteral("TReselecTable"), chose(0));
    // The accepted index 0 has no entry behind it in the empty list, so the size must be checked
    // before the index is used, and the answer is false despite OK.
    EXPECT_FALSE(imp.CheckTableValid(QString(), QStringLiteral("*.csv")));
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty());
}

// ---- CheckTableValidLookup ----

TEST(CheckTableValidLookup, AsksOncePerMissingTable)
{
    ScriptedUiScope ui;
    TImporter imp;
    imp.ListTable->AddStrings({ QStringLiteral("PROVINCE"), QStringLiteral("COMUNI") });
    // The settings block's "no query" mark is no saved query.
    imp.QueryName = QString(QChar(0x0008));

    // The name goes in and out by reference: CheckTableValidLookup writes the replacement into it
    // and sets the flag. Here "province" is found ignoring case, so neither is touched.
    QString table = QStringLiteral("province");
    bool changed = false;
    EXPECT_TRUE(imp.CheckTableValidLookup(table, changed));
    EXPECT_FALSE(changed);

    // One answer is queued for three rounds. The first round asks and gets entry 0, COMUNI; the
    // next two must reuse that choice for the same missing name, or they would open a dialog with
    // no answer waiting.
    ui->answerDialog(QStringLiteral("TReselecTable"), chose(0));
    for (int rule = 0; rule < 3; ++rule) {
        table = QStringLiteral("regioni");
        changed = false;
        // False even though a replacement was chosen, so the caller has to read the flag to tell
        // this from a cancel. CheckTableValid differs: there a successful choice returns true.
        EXPECT_FALSE(imp.CheckTableValidLookup(table, changed)) << rule;
        EXPECT_TRUE(changed) << rule;
        EXPECT_EQ(table, QStringLiteral("COMUNI")) << rule;
    }
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions()[0].inputs.value(QStringLiteral("Caption")).toString(),
        QStringLiteral("Tabella lookup non trovata"));
    EXPECT_EQ(ui->questions()[0].inputs.value(QStringLiteral("Ltable")).toString(),
        QStringLiteral("regioni"));

    // Cancel: false, and the name and flag as they were.
    ui->answerDialog(QStringLiteral("TReselecTable"), plat::Ui::DialogResult {});
    table = QStringLiteral("stati");
    changed = false;
    // "stati" is a new missing name, so the choice remembered for "regioni" doesn't apply and the
    // dialog opens again.
    EXPECT_FALSE(imp.CheckTableValidLookup(table, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(table, QStringLiteral("stati"));

    // A real saved query needs no lookup table.
    imp.QueryName = QStringLiteral("q");
    // The table is still "stati", which is not listed, so true can come just from the query name
    // being set.
    EXPECT_TRUE(imp.CheckTableValidLookup(table, changed));
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty());
}

} // namespace

} // namespace timportertablestest
