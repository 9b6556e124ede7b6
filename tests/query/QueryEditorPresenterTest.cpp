// The query editor's decisions without its window: when the SQL text is written again from
// the diagram, the commands each model state enables, local SQL for file origins, the page
// height, the numbers of the result windows, the diagram of a project query loaded once, and
// a run of texts on SQLite that hands each result on and can be stopped between statements.

#include "query/core/QueryEditorPresenter.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "query/QueryTestSupport.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace queryeditorpresentertest {

namespace {

// Decodes the literals as UTF-8, whatever the locale of the machine running the tests.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// The rows fit one rule: regenerate when disableSchema is off and either the text is empty or the
// schema has changed. Once disableSchema is on, neither reason counts, so even an empty text with
// a changed schema is left alone.
TEST(QueryEditorPresenter, RegeneratesOnlyWhenTheDiagramIsMasterAndTheTextIsStale)
{
    struct Case {
        bool disableSchema, textEmpty, schemaChanged, regenerate;
    };
    const Case cases[] = {
        { false, true, false, true },
        { false, false, true, true },
        { false, false, false, false },
        { true, true, false, false },
        { true, false, true, false },
        { true, true, true, false },
    };
    // The three flags are streamed without separators, so a failure prints its row as digits: 010
    // is an enabled schema with an empty, unchanged text.
    for (const Case& c : cases)
        EXPECT_EQ(
            QueryEditorPresenter::NeedsRegeneration(c.disableSchema, c.textEmpty, c.schemaChanged),
            c.regenerate)
            << c.disableSchema << c.textEmpty << c.schemaChanged;
}

// The table fixes one condition per command. Run needs an active window or a text; Field needs a
// selected field and a window; SaveView follows Run except in local SQL; ConvertLocalSQL is on
// until local SQL is; ClearText needs a text; ProcRules needs both the database and the project.
TEST(QueryEditorPresenter, EnablesCommandsByTheModelState)
{
    struct Case {
        const char* what;
        QueryEditorState state;
        QueryEditorEnabling enabling;
    };
    // The rows fill this struct by position and nearly all its members are bool, so two swapped
    // values still compile. Keep the member order in step with the rows below: window index,
    // field, empty, group by, local, database, project.
    struct In {
        int active;
        bool field, empty, groupBy, local, database, project;
    };
    // Copies by member name, so the rows do not depend on the order in which QueryEditorState
    // declares its members. The index -1 stands for no active window; 0 is already a valid one.
    auto st = [](In in) {
        QueryEditorState s;
        s.ActiveWin = in.active;
        s.FieldSelected = in.field;
        s.TextEmpty = in.empty;
        s.GroupBy = in.groupBy;
        s.LocalSQL = in.local;
        s.ProcedureDatabase = in.database;
        s.Project = in.project;
        return s;
    };
    // Positional like In: run, field, having, view, convert, clear, procedure rules.
    struct Out {
        bool run, field, having, view, convert, clear, procRules;
    };
    auto en = [](Out out) {
        QueryEditorEnabling e;
        e.Run = out.run;
        e.Field = out.field;
        e.Having = out.having;
        e.SaveView = out.view;
        e.ConvertLocalSQL = out.convert;
        e.ClearText = out.clear;
        e.ProcRules = out.procRules;
        return e;
    };
    // "Pulisci testo query" while there is a text; "Regole procedure" on a connected database
    // of a project.
    const Case cases[] = {
        { "nothing", st({ -1, false, true, false, false, false, false }),
            en({ false, false, false, false, true, false, false }) },
        { "a typed text", st({ -1, false, false, false, false, false, false }),
            en({ true, false, false, true, true, true, false }) },
        { "a window", st({ 0, false, true, false, false, false, false }),
            en({ true, false, false, true, true, false, false }) },
        { "a field", st({ 1, true, true, false, false, false, false }),
            en({ true, true, false, true, true, false, false }) },
        { "field without window", st({ -1, true, false, false, false, false, false }),
            en({ true, false, false, true, true, true, false }) },
        { "aggregate", st({ 0, true, false, true, false, false, false }),
            en({ true, true, true, true, true, true, false }) },
        { "local SQL", st({ 0, false, false, false, true, false, false }),
            en({ true, false, false, false, false, true, false }) },
        { "database and project", st({ -1, false, true, false, false, true, true }),
            en({ false, false, false, false, true, false, true }) },
        { "database, no project", st({ -1, false, false, false, false, true, false }),
            en({ true, false, false, true, true, true, false }) },
        { "project, no database", st({ -1, false, false, false, false, false, true }),
            en({ true, false, false, true, true, true, false }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueryEditorPresenter::Enabling(c.state), c.enabling) << c.what;
    // The table never sets TextFile, so it is tried apart: with it on, the text file can be saved
    // and the query file cannot.
    QueryEditorState files;
    files.TextFile = true;
    EXPECT_TRUE(QueryEditorPresenter::Enabling(files).SaveTextFile);
    EXPECT_FALSE(QueryEditorPresenter::Enabling(files).SaveQueryFile);
}

// The importer is changed after Open and State answers differently each time, so the presenter
// must read the importer and its connection live. A copy of their state taken in Open would fail
// here.
TEST(QueryEditorPresenter, TheStateSeesAConnectedDatabaseOfTheEndpoint)
{
    QTemporaryDir dir;
    plat::Connection conn;
    ASSERT_TRUE(querytest::openServer({ "SQLite", nullptr, "SQLite" }, conn, dir.path()));
    TImporter imp;
    imp.Connection = &conn;
    imp.MasterDriver = q("CON");
    TQueryManagerQV model;
    QueryEditorPresenter p(model);
    QueryEditorOpening o;
    o.Importer = &imp;
    p.Open(o);
    // Two things are needed for ProcedureDatabase: the driver "CON" and an open connection. The
    // steps below take away one at a time, putting the driver back before closing the connection
    // so that each is tested alone.
    EXPECT_TRUE(p.State(QString()).ProcedureDatabase);
    EXPECT_FALSE(p.State(QString()).Project);
    imp.MasterDriver = q("CDS"); // a file read into memory: no procedures
    EXPECT_FALSE(p.State(QString()).ProcedureDatabase);
    imp.MasterDriver = q("CON");
    conn.Close();
    EXPECT_FALSE(p.State(QString()).ProcedureDatabase);
    // The connection is a local of this test and the importer holds only its address, so it lets
    // go before both are destroyed.
    imp.Connection = nullptr;
}

TEST(QueryEditorPresenter, ClearingTheTextTellsTheModelAndForgetsTheProcedure)
{
    TQueryManagerQV model;
    QueryEditorPresenter p(model);
    p.StoredProcName = q("P1");
    // Lowered first, so that the check below proves ClearText raised it.
    model.TextChanged = false;
    p.ClearText();
    EXPECT_TRUE(model.TextChanged);
    // Clearing marks the text as changed but not the diagram; the two flags are separate.
    EXPECT_FALSE(model.IsSchemaChange());
    EXPECT_TRUE(p.StoredProcName.isEmpty());
}

// The kind is compared without regard to case ("csv" counts like "CSV"), and a true second
// argument overrules every kind in the list. An empty or unlisted kind stays out of local SQL.
TEST(QueryEditorPresenter, FileOriginsStartInLocalSqlAndThePagesTakeTwoThirds)
{
    for (const char* kind : { "TXT", "CSV", "XML", "TRC", "MEM", "CDC", "csv" }) {
        EXPECT_TRUE(QueryEditorPresenter::StartsInLocalSql(q(kind), false)) << kind;
        EXPECT_FALSE(QueryEditorPresenter::StartsInLocalSql(q(kind), true)) << kind;
    }
    for (const char* kind : { "SQLite", "PG", "JSON", "" })
        EXPECT_FALSE(QueryEditorPresenter::StartsInLocalSql(q(kind), false)) << kind;
    // Two thirds of 600 is 400. For 300 the ratio would give 200, but 290 is expected: a low
    // window does not follow the ratio.
    EXPECT_EQ(QueryEditorPresenter::PageHeight(600), 400);
    EXPECT_EQ(QueryEditorPresenter::PageHeight(300), 290);
}

TEST(QueryEditorPresenter, TheSidePanelsFilesAndRows)
{
    // A double-clicked file is a query file by its upper-cased extension alone.
    const struct {
        const char* path;
        bool query;
    } files[] = { { "/x/a.qrsv", true }, { "/x/a.QRSV", true }, { "/x/a.qrsvold", true },
        { "/x/a.tqt", false }, { "/x/a.sql", false }, { "/x/qrsv", false },
        { "/x/qrsv.dir/a.txt", false } };
    // "qrsvold" passes, so the extension need only begin with the known one. A name without a dot
    // fails, and so does a folder called "qrsv.dir", because only the file's own extension is
    // read.
    for (const auto& f : files)
        EXPECT_EQ(QueryEditorPresenter::IsQueryFile(q(f.path)), f.query) << f.path;

    // After a delete: the same row when above 0 and still inside, else the last; -1 for none.
    const struct {
        // The count is the one left after the delete. Deleting row 1 with 3 left keeps 1; row 3
        // with 3 left is past the end and gives 3 - 1 = 2; row 0 also goes to the last, 2; with
        // none left, 0 - 1 gives -1.
        int deleted, count, selected;
    } rows[] = { { 0, 3, 2 }, { 1, 3, 1 }, { 2, 3, 2 }, { 3, 3, 2 }, { 1, 1, 0 }, { 0, 0, -1 } };
    for (const auto& r : rows)
        EXPECT_EQ(QueryEditorPresenter::RowAfterDelete(r.deleted, r.count), r.selected)
            << r.deleted << " of " << r.count;

    // "Recenti": the platform's folder of recent items, else the newest recent file's folder
    // still there, else home.
    QTemporaryDir dir;
    // Neither file is ever created, and only the folder "here" is: what counts is whether the
    // folder exists, not the file.
    const QString gone = dir.filePath(q("gone/a.qrsv"));
    const QString here = dir.filePath(q("here/b.qrsv"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(q("here")));
    // The list runs from newest to oldest. The first entry's folder is missing, so the search
    // moves on to the second instead of giving up.
    EXPECT_EQ(QueryEditorPresenter::RecentItemsFolder(QString(), { gone, here }),
        dir.filePath(q("here")));
    EXPECT_EQ(QueryEditorPresenter::RecentItemsFolder(QString(), { gone }), QDir::homePath());
    EXPECT_EQ(
        QueryEditorPresenter::RecentItemsFolder(dir.path(), { here }), dir.filePath(q("here")))
        << "no recent-items folder under it";
    // The same call as just above now answers differently, because the disk is looked at on each
    // call.
    ASSERT_TRUE(QDir(dir.path()).mkpath(q("Microsoft/Windows/Recent")));
    EXPECT_EQ(QueryEditorPresenter::RecentItemsFolder(dir.path(), { here }),
        dir.filePath(q("Microsoft/Windows/Recent")));
}

// Numbers are not reused while a window is left: after 0 and 1 are taken and 0 is removed, the
// next is 2. The count starts over only when the last child goes.
TEST(QueryEditorPresenter, ResultWindowsNumberFromZeroAgainWhenAllAreGone)
{
    TQueryManagerQV model;
    QueryEditorPresenter p(model);
    EXPECT_EQ(p.TakeChildNumber(), 0);
    EXPECT_EQ(p.TakeChildNumber(), 1);
    p.RemoveChild(0);
    EXPECT_EQ(p.TakeChildNumber(), 2);
    p.RemoveChild(7); // not there: nothing
    p.RemoveChild(1);
    p.RemoveChild(2);
    EXPECT_TRUE(p.Children().empty());
    EXPECT_EQ(p.TakeChildNumber(), 0);
}

TEST(QueryEditorPresenter, TheBoxIsIgnoredBeforeStartUpAndTypingMakesTheTextMaster)
{
    TQueryManagerQV model;
    QueryEditorPresenter p(model);
    QueryEditorOpening o;
    o.TipoFile = q("CSV");
    p.Open(o);
    // The first argument is the new state of the box, the second whether the user clicked it.
    // Before StartUp the click is dropped whole: no regeneration is asked for and DisableSchema
    // keeps its value.
    EXPECT_FALSE(p.ClickDisableSchema(true, true));
    EXPECT_FALSE(p.DisableSchema);
    p.StartUp(nullptr);
    EXPECT_TRUE(model.UseLocalSQL) << "a file origin without a connection";
    EXPECT_TRUE(p.Ready);
    // Typing also switches off the model's schema check, since a typed text need not match the
    // diagram. Unticking the box below switches it on again.
    p.TextEdited();
    EXPECT_TRUE(p.DisableSchema);
    EXPECT_FALSE(model.CheckValidateSchema);
    // The user unticks it: regenerate; the window unticking it does not ask.
    EXPECT_TRUE(p.ClickDisableSchema(false, true));
    EXPECT_TRUE(model.CheckValidateSchema);
    EXPECT_FALSE(p.ClickDisableSchema(false, false));
    p.DiagramEdited();
    EXPECT_FALSE(p.DisableSchema);
    // The text as typed survives while the text is the master.
    p.TextEdited();
    EXPECT_EQ(p.TextFor(q("SELECT 1")), q("SELECT 1"));
    // An action query's text stays the master.
    TQueryManagerQV m2;
    QueryEditorPresenter action(m2);
    QueryEditorOpening a;
    a.TextOnly = true;
    a.UseLocalSQL = true;
    action.Open(a);
    EXPECT_TRUE(action.DisableSchema);
    EXPECT_FALSE(m2.UseLocalSQL);
    // With TextOnly, Open alone sets DisableSchema, without StartUp, and a diagram edit cannot
    // take it back.
    action.DiagramEdited();
    EXPECT_TRUE(action.DisableSchema);
}

TEST(QueryEditorPresenter, TheInputsOfTheOpenerAreRead)
{
    // The map below has no entry for the driver or the file type: fromInputs must take both from
    // the importer.
    TImporter imp;
    imp.MasterDriver = q("CON");
    imp.TipoFile = q("PG");
    const QVariantMap in = { { q("importer"), QVariant::fromValue<QObject*>(&imp) },
        { q("Tracciato"), q("layout.trc") }, { q("UseLocalSQL"), true },
        { q("SearchOrg"), q("CLI") }, { q("table"), q("CLIENTI") }, { q("textOnly"), false },
        { q("Memo1"), q("SELECT 1") }, { q("SaveToProject"), false } };
    const QueryEditorOpening o = QueryEditorOpening::fromInputs(in);
    EXPECT_EQ(o.Importer, &imp);
    EXPECT_EQ(o.MasterDriver, q("CON"));
    EXPECT_EQ(o.TipoFile, q("PG"));
    EXPECT_EQ(o.Tracciato, q("layout.trc"));
    EXPECT_TRUE(o.UseLocalSQL);
    EXPECT_EQ(o.SearchOrg, q("CLI"));
    EXPECT_EQ(o.TableName, q("CLIENTI"));
    EXPECT_EQ(o.Memo1, q("SELECT 1"));
    EXPECT_FALSE(o.SaveToProject);
}

// Runs a presenter over a real SQLite table of two rows and records what each run hands on: the
// statement and its row count, in the order of the calls.
class PresenterRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const querytest::Server sqlite { "SQLite", nullptr, "SQLite" };
        ASSERT_TRUE(querytest::openServer(sqlite, conn, dir.path()));
        conn.ExecSQL(q("CREATE TABLE Q81_P (ID INTEGER PRIMARY KEY, NOME VARCHAR(20))"));
        conn.ExecSQL(q("INSERT INTO Q81_P VALUES (1, 'uno'), (2, 'due')"));
        imp.Connection = &conn;
        imp.MasterDriver = q("CON");
        imp.GetTableNames();
        model.Importer = &imp;
        model.RootManager = &model;
        model.OrigineConnection = &conn;
        // Only the count is kept, not the reference to the rows, so nothing here relies on the
        // table outliving the call.
        p.OnResult = [this](const QString& s, plat::MemTable& rows) {
            statements << s;
            counts << rows.RecordCount();
        };
    }
    void TearDown() override { imp.Connection = nullptr; }
    // The order of the members matters. The presenter is built on the model, so it comes after it,
    // and destruction runs backwards: the presenter goes before the model, and the connection
    // before the folder it was opened on.
    QTemporaryDir dir;
    plat::Connection conn;
    TImporter imp;
    TQueryManagerQV model;
    QueryEditorPresenter p { model };
    QStringList statements;
    QList<int> counts;
};

TEST_F(PresenterRun, EachSelectIsHandedOnAndAStopEndsTheRun)
{
    // Typed texts: the text is the master, no schema check.
    p.TextEdited();
    // The blanks around the text are cut before it runs, as the recorded statement shows.
    EXPECT_TRUE(p.RunText(q("  SELECT * FROM Q81_P  ")));
    EXPECT_TRUE(p.RunText(q("SELECT NOME FROM Q81_P WHERE ID = 2")));
    EXPECT_EQ(statements,
        QStringList({ q("SELECT * FROM Q81_P"), q("SELECT NOME FROM Q81_P WHERE ID = 2") }));
    EXPECT_EQ(counts, QList<int>({ 2, 1 }));
    // A statement without rows runs and opens nothing.
    EXPECT_TRUE(p.RunText(q("UPDATE Q81_P SET NOME = 'tre' WHERE ID = 2")));
    EXPECT_EQ(statements.size(), 2);
    // The window asks to stop while it paints: nothing more runs.
    p.KeepPainting = [this] { p.RequestStop(); };
    // False means the run was stopped. The result is not handed on either, so the recorded
    // statements stay at two.
    EXPECT_FALSE(p.RunText(q("SELECT * FROM Q81_P")));
    EXPECT_EQ(statements.size(), 2);
    // A stopped run must also clear this flag, or the presenter would still look busy.
    EXPECT_FALSE(p.Running());
    // An empty text runs nothing.
    p.KeepPainting = nullptr;
    EXPECT_TRUE(p.RunText(q("  ")));
}

TEST_F(PresenterRun, ADiagramMasterTextFollowsTheDiagram)
{
    model.AddTable(q("CON"), QString(), q("Q81_P"), 0, false, {}, {}, false);
    // Set by hand, because this fixture calls neither Open nor StartUp.
    p.Ready = true;
    bool changed = false;
    // The empty text is what forces the regeneration; the flag tells the caller that the text it
    // passed was replaced.
    const QString text = p.TextFor(QString(), &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(text.contains(q("Q81_P"))) << text.toStdString();
    EXPECT_TRUE(p.RunText(text));
    ASSERT_EQ(counts, QList<int>({ 2 }));
    // The diagram of a project query loads once.
    QStringList lines;
    model.SaveEditor(lines);
    EXPECT_TRUE(p.LoadDiagramOnce(lines));
    EXPECT_FALSE(p.LoadDiagramOnce(lines));
    // The model already showed this table when its own saved diagram was loaded, so one window
    // means that loading replaced it and did not add a second.
    EXPECT_EQ(model.GetFormTable().size(), 1u);
}

} // namespace queryeditorpresentertest
