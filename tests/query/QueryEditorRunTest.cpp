// The query editor's run through its presenter on SQLite: texts of several statements give
// one result per SELECT with the text that ran after substitution (query variables, one
// holding its own marker, and a project variable "12;code of the branch"), script blocks with
// an "exeq_commit" block logged and not run, a stop between pieces, a stop during a long piece
// (which runs off this thread while its event loop goes on), the record-limit runs and the
// variables kept in the project.

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "project/core/TImportManager.h"
#include "query/QueryTestSupport.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/QueryRunPlan.h"
#include "query/core/TQueryManagerQV.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

namespace queryeditorruntest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

class EditorRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const querytest::Server sqlite { "SQLite", nullptr, "SQLite" };
        ASSERT_TRUE(querytest::openServer(sqlite, conn, dir.path()));
        conn.ExecSQL(q("CREATE TABLE R81B_P (ID INTEGER PRIMARY KEY, NOME VARCHAR(20))"));
        conn.ExecSQL(q("INSERT INTO R81B_P VALUES (1, 'uno'), (2, 'due'), (12, 'dodici')"));
        conn.ExecSQL(q("CREATE TABLE R81B_N (X INTEGER)"));
        conn.ExecSQL(q("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x "
                       "< 120) INSERT INTO R81B_N SELECT x FROM c"));
        imp.Connection = &conn;
        imp.MasterDriver = q("CON");
        imp.TipoDriver = q("SQLLite Native");
        imp.GetTableNames();
        model.Importer = &imp;
        model.RootManager = &model;
        model.OrigineConnection = &conn;
        p.DisableSchema = true;
        p.Project = &project;
        p.RecentFile = dir.filePath(q("qlist.ini"));
        p.VariableLines = [this] { return variables; };
        p.OnResult = [this](const QString& s, plat::MemTable& rows) {
            captions << s;
            QStringList values;
            for (rows.First(); !rows.Eof(); rows.Next())
                values << rows.Fields(0)->AsString();
            results << values.join(u',');
            fieldCounts << rows.FieldCount();
        };
        p.OnCloseResults = [this] { ++closed; };
        p.OnTileResults = [this] { ++tiled; };
    }
    void TearDown() override { imp.Connection = nullptr; }
    int count(const QString& sql)
    {
        plat::Query query(&conn);
        query.Open(sql);
        return query.Fields(0)->AsInteger();
    }
    QTemporaryDir dir;
    plat::Connection conn;
    TImporter imp;
    TImportManager project;
    TQueryManagerQV model;
    QueryEditorPresenter p { model };
    QStringList variables;
    QStringList captions, results;
    QList<int> fieldCounts;
    int closed = 0, tiled = 0;
};

} // namespace

TEST_F(EditorRun, EachSelectPieceGivesAResultCaptionedWithTheTextThatRan)
{
    project.AddVarSost(q("[CODE]=12;code of the branch"));
    variables = { q("K=<K>"), q("MAXID=2") };
    const struct {
        const char* what;
        const char* text;
        QStringList captions;
        QStringList results;
        bool multi;
        int tiled;
    } cases[] = {
        { "two SELECTs",
            "SELECT NOME FROM R81B_P WHERE ID = 1;\nSELECT NOME FROM R81B_P ORDER BY ID",
            { q("SELECT NOME FROM R81B_P WHERE ID = 1"), q("SELECT NOME FROM R81B_P ORDER BY ID") },
            { q("uno"), q("uno,due,dodici") }, true, 1 },
        { "a value holding its own marker", "SELECT '<K>' || NOME FROM R81B_P WHERE ID = 1",
            { q("SELECT '<K>' || NOME FROM R81B_P WHERE ID = 1") }, { q("<K>uno") }, false, 0 },
        { "query and project variables",
            "SELECT NOME FROM R81B_P WHERE ID = [CODE]; SELECT NOME FROM R81B_P WHERE ID <= "
            "<MAXID> "
            "ORDER BY ID",
            { q("SELECT NOME FROM R81B_P WHERE ID = 12"),
                q("SELECT NOME FROM R81B_P WHERE ID <= 2 ORDER BY ID") },
            { q("dodici"), q("uno,due") }, true, 1 },
        { "a command and one SELECT",
            "UPDATE R81B_P SET NOME = 'DUE' WHERE ID = 2; SELECT NOME FROM R81B_P WHERE ID = 2",
            { q("SELECT NOME FROM R81B_P WHERE ID = 2") }, { q("DUE") }, true, 0 },
        { "short pieces skipped", ";;; SELECT 7 ;x; ", { q("SELECT 7") }, { q("7") }, true, 0 },
    };
    for (const auto& c : cases) {
        captions.clear();
        results.clear();
        closed = tiled = 0;
        EXPECT_TRUE(p.RunText(q(c.text))) << c.what;
        EXPECT_EQ(captions, c.captions) << c.what;
        EXPECT_EQ(results, c.results) << c.what;
        EXPECT_EQ(p.MultiRun(), c.multi) << c.what;
        EXPECT_EQ(closed, c.multi ? 1 : 0) << c.what;
        EXPECT_EQ(tiled, c.tiled) << c.what;
        // The recent list keeps the text as typed, markers and all.
        EXPECT_EQ(p.RecentRuns().value(0), q(c.text)) << c.what;
    }
    EXPECT_EQ(count(q("SELECT COUNT(*) FROM R81B_P WHERE NOME = 'DUE'")), 1);
}

TEST_F(EditorRun, ScriptBlocksRunInTurnAndACommitBlockIsLoggedNotRun)
{
    const QString script = q("<SCRIPT>\n"
                             "INSERT INTO R81B_P VALUES (5, 'cinque')\n"
                             "</SCRIPT>\n"
                             "\n"
                             "<SCRIPT>\n"
                             "DELETE FROM R81B_P WHERE ID = 5; -- exeq_commit\n"
                             "</SCRIPT>\n"
                             "<SCRIPT>\n"
                             "SELECT NOME FROM R81B_P WHERE ID = 5; SELECT COUNT(*) FROM R81B_P\n"
                             "</SCRIPT>");
    EXPECT_TRUE(p.RunText(script));
    EXPECT_EQ(results, (QStringList { q("cinque"), q("4") }));
    ASSERT_EQ(p.LastLog.size(), 1);
    EXPECT_TRUE(p.LastLog[0].contains(q("exeq_commit"))) << p.LastLog[0].toStdString();
    EXPECT_EQ(count(q("SELECT COUNT(*) FROM R81B_P WHERE ID = 5")), 1) << "the block did not run";
    // A failing block ends the script: the blocks after it do not run.
    results.clear();
    EXPECT_FALSE(p.RunText(q("<SCRIPT>\nSELECT * FROM R81B_MISSING\n</SCRIPT>\n<SCRIPT>\n"
                             "DELETE FROM R81B_P WHERE ID = 5\n</SCRIPT>")));
    EXPECT_EQ(count(q("SELECT COUNT(*) FROM R81B_P WHERE ID = 5")), 1);
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(EditorRun, AStopBetweenPiecesEndsTheRunAndAFailureKeepsWhatRan)
{
    int painted = 0;
    p.KeepPainting = [&] {
        // The user presses Stop while the window paints after the first piece.
        if (++painted == 2)
            p.RequestStop();
    };
    EXPECT_FALSE(p.RunText(q("INSERT INTO R81B_P VALUES (30, 'a'); INSERT INTO R81B_P VALUES "
                             "(31, 'b'); SELECT NOME FROM R81B_P")));
    EXPECT_EQ(count(q("SELECT COUNT(*) FROM R81B_P WHERE ID IN (30, 31)")), 1);
    EXPECT_TRUE(captions.isEmpty());
    ASSERT_EQ(p.LastLog.size(), 1);
    EXPECT_FALSE(p.Running());
    // A piece that fails ends the run; the pieces before it stay executed.
    p.KeepPainting = nullptr;
    const QString failing = q("INSERT INTO R81B_P VALUES (32, 'c'); SELECT * FROM R81B_MISSING; "
                              "INSERT INTO R81B_P VALUES (33, 'd')");
    EXPECT_FALSE(p.RunText(failing));
    EXPECT_EQ(count(q("SELECT COUNT(*) FROM R81B_P WHERE ID IN (32, 33)")), 1);
    EXPECT_FALSE(p.RecentRuns().contains(failing)) << "a failed run is not listed";
}

TEST_F(EditorRun, AStopDuringALongPieceCancelsItAndTheRunEndsAsStopped)
{
    // This thread's timer fires while the long piece runs on its worker and presses Stop.
    bool stopped = false;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (stopped || !conn.statementRunning())
            return;
        stopped = true;
        EXPECT_TRUE(p.Running());
        p.RequestStop();
    });
    tick.start();
    EXPECT_FALSE(p.RunText(q("INSERT INTO R81B_P VALUES (40, 'a');\n"
                             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < 1000000000) SELECT count(*) FROM c;\n"
                             "INSERT INTO R81B_P VALUES (41, 'b')")));
    tick.stop();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(p.Running());
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_EQ(count(q("SELECT COUNT(*) FROM R81B_P WHERE ID = 40")), 1);
    EXPECT_EQ(count(q("SELECT COUNT(*) FROM R81B_P WHERE ID = 41")), 0);
    EXPECT_EQ(p.LastLog, QStringList { q("Esecuzione interrotta dopo 1 istruzioni su 3") });
    // A Stop between runs asks nothing of the connection: the next run goes through whole.
    p.RequestStop();
    EXPECT_TRUE(p.RunText(q("SELECT NOME FROM R81B_P WHERE ID = 40")));
    EXPECT_EQ(results.last(), q("a"));
}

// A local-SQL statement runs on this thread: its engine lets the window paint while it runs,
// and a Stop asked there ends it.
TEST_F(EditorRun, AStopDuringALongLocalSqlPieceEndsItAndTheRunEndsAsStopped)
{
    model.UseLocalSQL = true;
    if (!model.LocalSQL)
        model.LocalSQL = std::make_unique<plat::LocalSql>();
    int painted = 0;
    p.KeepPainting = [&] {
        // The first call comes before the first piece; later ones from inside the statement.
        if (++painted == 3)
            p.RequestStop();
    };
    EXPECT_FALSE(p.RunText(q("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < 1000000000) SELECT count(*) FROM c;\n"
                             "SELECT 2")));
    EXPECT_GE(painted, 3);
    EXPECT_FALSE(p.Running());
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_EQ(p.LastLog, QStringList { q("Esecuzione interrotta dopo 0 istruzioni su 2") });
    // The engine runs the next text to its end.
    p.KeepPainting = {};
    EXPECT_TRUE(p.RunText(q("SELECT 7")));
    EXPECT_EQ(results.last(), q("7"));
}

TEST_F(EditorRun, TheRecordLimitsRunTheTextAsOneStatementPerDriver)
{
    const QString sql = q("SELECT X FROM R81B_N ORDER BY X");
    EXPECT_TRUE(QueryEditorPresenter::LimitMenuOpens(sql));
    EXPECT_FALSE(QueryEditorPresenter::LimitMenuOpens(q("DELETE FROM R81B_N")));
    const struct {
        int tag;
        int rows;
        const char* caption;
    } cases[] = {
        { queryrun::AllRecords, 120, "SELECT X FROM R81B_N ORDER BY X" },
        { queryrun::First20, 20, "SELECT X FROM R81B_N ORDER BY X LIMIT 20" },
        { queryrun::First100, 100, "SELECT X FROM R81B_N ORDER BY X LIMIT 100" },
        { queryrun::FieldsOnly, 0, nullptr },
    };
    EXPECT_TRUE(p.CanLimit());
    for (const auto& c : cases) {
        captions.clear();
        results.clear();
        fieldCounts.clear();
        EXPECT_TRUE(p.RunLimited(sql, c.tag)) << c.tag;
        ASSERT_EQ(captions.size(), 1) << c.tag;
        if (c.caption) {
            EXPECT_EQ(captions[0], q(c.caption));
        }
        EXPECT_EQ(results[0].isEmpty() ? 0 : int(results[0].split(u',').size()), c.rows) << c.tag;
        EXPECT_EQ(fieldCounts, QList<int> { 1 }) << c.tag;
        EXPECT_EQ(p.RecentRuns().value(0), sql) << "the editor's text goes into the list";
    }
    // The limit runs no variable and no split.
    variables = { q("N=5") };
    captions.clear();
    EXPECT_TRUE(
        p.RunLimited(q("SELECT X FROM R81B_N WHERE X < 50 AND '<N>' <> ''"), queryrun::First20));
    EXPECT_EQ(
        captions, QStringList { q("SELECT X FROM R81B_N WHERE X < 50 AND '<N>' <> '' LIMIT 20") });
    // A kind that cannot limit: the items are disabled.
    imp.TipoDriver = q("ODBC");
    EXPECT_FALSE(p.CanLimit());
    model.UseLocalSQL = true;
    EXPECT_TRUE(p.CanLimit()) << "local SQL runs on SQLite, which limits";
}

TEST_F(EditorRun, VariablesAreSavedInTheProjectAndMergedFromTheModel)
{
    project.SetStato(spSaved);
    EXPECT_TRUE(p.SaveVariables({ q("DAL=2024"), q("T=R81B_P") }));
    EXPECT_EQ(project.GetStato(), spModified);
    EXPECT_EQ(p.LoadVariables(), (QStringList { q("DAL=2024"), q("T=R81B_P") }));
    QStringList lines = p.LoadVariables();
    EXPECT_EQ(p.UpdateVar(lines, { q("<DAL>=x"), q("<A>=1") }), 1);
    EXPECT_EQ(p.LoadVariables(), (QStringList { q("DAL=2024"), q("T=R81B_P"), q("A=1") }));
    EXPECT_EQ(p.UpdateVar(lines, { q("<A>=2") }), 0);
    QueryEditorPresenter alone { model };
    EXPECT_FALSE(alone.SaveVariables({ q("A=1") })) << "no project, nothing kept";
}

} // namespace queryeditorruntest
