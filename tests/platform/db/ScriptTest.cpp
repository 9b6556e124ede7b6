// Script: how a text splits into statements, and runs of scripts on every driver.

#include "DbTestUtil.h"
#include "common/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlScript.h"
#include "platform/rtl/Error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

namespace scripttest {

namespace {

struct SplitCase {
    const char* label;
    DriverKind kind;
    const char* text;
    std::vector<const char*> statements;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.label;
}

const SplitCase kSplits[] = {
    { "plain", DriverKind::PostgreSQL, "a; b ;\n c", { "a", "b", "c" } },
    { "quotes and comments", DriverKind::Firebird,
        "INSERT INTO t VALUES ('x;y'''); -- c;d\nSELECT \"a;b\" FROM t; /* ; */",
        { "INSERT INTO t VALUES ('x;y''')", "SELECT \"a;b\" FROM t" } },
    { "dollar bodies", DriverKind::PostgreSQL,
        "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END $$ LANGUAGE plpgsql;\n"
        "DO $body$ BEGIN PERFORM 1; END $body$; SELECT $1",
        { "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END $$ LANGUAGE plpgsql",
            "DO $body$ BEGIN PERFORM 1; END $body$", "SELECT $1" } },
    { "GO lines", DriverKind::MSSQL, "SELECT 1\nGO\nSELECT [a;b]\n  go  \n",
        { "SELECT 1", "SELECT [a;b]" } },
    { "SET TERM", DriverKind::Firebird,
        "SET TERM ^ ;\nCREATE PROCEDURE p AS BEGIN x = 1; y = 2; END^\nSET TERM ; ^\nSELECT 1;",
        { "CREATE PROCEDURE p AS BEGIN x = 1; y = 2; END", "SELECT 1" } },
    { "DELIMITER", DriverKind::MySQL,
        "DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; END//\nDELIMITER ;\nCALL p();",
        { "CREATE PROCEDURE p() BEGIN SELECT 1; END", "CALL p()" } },
    { "backslash escapes", DriverKind::MySQL,
        "INSERT INTO t VALUES ('it\\'s; ok'); # x;y\nSELECT 1",
        { "INSERT INTO t VALUES ('it\\'s; ok')", "SELECT 1" } },
    { "trigger body", DriverKind::SQLite,
        "CREATE TRIGGER g AFTER INSERT ON t BEGIN UPDATE t SET b = CASE WHEN 1 THEN 2 END; "
        "DELETE FROM u; END; SELECT 1",
        { "CREATE TRIGGER g AFTER INSERT ON t BEGIN UPDATE t SET b = CASE WHEN 1 THEN 2 END; "
          "DELETE FROM u; END",
            "SELECT 1" } },
    { "comment-only statements", DriverKind::SQLite, "-- only\n;\n/* x */;SELECT 1;;",
        { "SELECT 1" } },
};

class ScriptSplit : public ::testing::TestWithParam<SplitCase> { };

TEST_P(ScriptSplit, SplitsAtTerminatorsOutsideLiteralsAndBodies)
{
    const SplitCase& c = GetParam();
    const auto got = Script::split(QString::fromUtf8(c.text), sqlSyntaxOf(c.kind));
    ASSERT_EQ(got.size(), c.statements.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, QString::fromUtf8(c.statements[i]));
        EXPECT_EQ(got[i].index, int(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptSplit, ::testing::ValuesIn(kSplits), [](const auto& info) {
    std::string s = info.param.label;
    for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return s;
});

TEST(ScriptSplitLines, StatementsKnowTheLineTheyStartOn)
{
    const auto got = Script::split(QStringLiteral("SELECT 1;\n\n  -- note\n  SELECT 2;\nSELECT\n3"),
        sqlSyntaxOf(DriverKind::PostgreSQL));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].line, 1);
    EXPECT_EQ(got[1].line, 4);
    EXPECT_EQ(got[2].line, 5);
}

struct ScriptDriver {
    const char* label;
    const char* driverName;
    const char* server;
    // Creates conn_t_proc (a, b) with a trigger setting b = a * 10 and, where the database
    // has them, a routine conn_t_proc_p(x) returning x * 2 + 1; then inserts a = 4.
    const char* bodyScript;
    const char* routineCall; // nullptr when the script defines no routine
    const char* drops; // ";"-separated, in an order the database accepts
};

void PrintTo(const ScriptDriver& c, std::ostream* os)
{
    *os << c.label;
}

const ScriptDriver kScriptDrivers[] = {
    { "SQLite", "SQLite", nullptr,
        "CREATE TABLE conn_t_proc (a INT, b INT);\n"
        "CREATE TRIGGER conn_t_proc_trg AFTER INSERT ON conn_t_proc\n"
        "BEGIN\n"
        "  UPDATE conn_t_proc SET b = CASE WHEN new.a > 0 THEN new.a * 10 ELSE 0 END\n"
        "  WHERE rowid = new.rowid;\n"
        "END;\n"
        "INSERT INTO conn_t_proc (a) VALUES (4);\n",
        nullptr, "DROP TABLE conn_t_proc" },
    { "PG", "PG", "PG",
        "CREATE TABLE conn_t_proc (a int, b int);\n"
        "CREATE FUNCTION conn_t_proc_p(x int) RETURNS int AS $$\n"
        "DECLARE t int;\n"
        "BEGIN\n"
        "  t := x * 2; -- a comment; with a semicolon\n"
        "  RETURN t + 1;\n"
        "END $$ LANGUAGE plpgsql;\n"
        "CREATE FUNCTION conn_t_proc_tf() RETURNS trigger AS $body$\n"
        "BEGIN NEW.b := NEW.a * 10; RETURN NEW; END $body$ LANGUAGE plpgsql;\n"
        "CREATE TRIGGER conn_t_proc_trg BEFORE INSERT ON conn_t_proc\n"
        "  FOR EACH ROW EXECUTE FUNCTION conn_t_proc_tf();\n"
        "INSERT INTO conn_t_proc (a) VALUES (4);\n",
        "SELECT conn_t_proc_p(5)",
        "DROP TABLE conn_t_proc;DROP FUNCTION conn_t_proc_p(int);DROP FUNCTION conn_t_proc_tf()" },
    { "MariaDB", "MySQL", "MARIADB",
        "CREATE TABLE conn_t_proc (a INT, b INT);\n"
        "DELIMITER //\n"
        "CREATE FUNCTION conn_t_proc_p(x INT) RETURNS INT DETERMINISTIC\n"
        "BEGIN\n"
        "  DECLARE t INT;\n"
        "  SET t = x * 2;\n"
        "  RETURN t + 1;\n"
        "END//\n"
        "CREATE TRIGGER conn_t_proc_trg BEFORE INSERT ON conn_t_proc FOR EACH ROW\n"
        "BEGIN\n"
        "  SET NEW.b = NEW.a * 10;\n"
        "END//\n"
        "DELIMITER ;\n"
        "INSERT INTO conn_t_proc (a) VALUES (4);\n",
        "SELECT conn_t_proc_p(5)", "DROP TABLE conn_t_proc;DROP FUNCTION conn_t_proc_p" },
    { "Firebird", "FB", "FB",
        "CREATE TABLE conn_t_proc (a INTEGER, b INTEGER);\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE conn_t_proc_p (x INTEGER) RETURNS (r INTEGER) AS\n"
        "  DECLARE VARIABLE t INTEGER;\n"
        "BEGIN\n"
        "  t = :x * 2; -- a comment; with a semicolon\n"
        "  r = t + 1;\n"
        "  SUSPEND;\n"
        "END^\n"
        "CREATE TRIGGER conn_t_proc_trg FOR conn_t_proc BEFORE INSERT AS\n"
        "BEGIN\n"
        "  NEW.b = NEW.a * 10;\n"
        "END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO conn_t_proc (a) VALUES (4);\n",
        "SELECT r FROM conn_t_proc_p(5)",
        "DROP TRIGGER conn_t_proc_trg;DROP PROCEDURE conn_t_proc_p;DROP TABLE conn_t_proc" },
};

class ScriptRun : public ::testing::TestWithParam<ScriptDriver> {
protected:
    void SetUp() override
    {
        const ScriptDriver& d = GetParam();
        m_conn.setDriverName(QString::fromLatin1(d.driverName));
        if (d.server) {
            const auto s = testsupport::serverSettings(QString::fromLatin1(d.server));
            SKIP_OR_FAIL_WITHOUT(s, d.server);
            dbtest::applyServer(m_conn, *s);
        } else {
            m_conn.setParamValue(
                QStringLiteral("Database"), m_dir.filePath(QStringLiteral("s.db")));
        }
        m_conn.Open();
    }

    void TearDown() override
    {
        if (!m_conn.Connected())
            return;
        for (const QString& sql : m_cleanup)
            try {
                m_conn.ExecSQL(sql);
            } catch (const DatabaseError&) {
                // Never created.
            }
    }

    void freshTable(const QString& name)
    {
        const QString drop = QStringLiteral("DROP TABLE ") + name;
        try {
            m_conn.ExecSQL(drop);
        } catch (const DatabaseError&) {
            // No table from an earlier run.
        }
        m_cleanup << drop;
        m_conn.ExecSQL(QStringLiteral("CREATE TABLE ") + name
            + QStringLiteral(" (id INT NOT NULL PRIMARY KEY, txt VARCHAR(40))"));
    }

    QTemporaryDir m_dir;
    Connection m_conn;
    QStringList m_cleanup;
};

TEST_P(ScriptRun, StopsOrGoesOnAtAFailingStatementAndReportsIt)
{
    for (const bool goOn : { false, true }) {
        SCOPED_TRACE(goOn ? "continue" : "stop");
        const QString table
            = goOn ? QStringLiteral("conn_t_script_go") : QStringLiteral("conn_t_script_stop");
        freshTable(table);
        Script script(m_conn);
        script.setContinueOnError(goOn);
        std::vector<ScriptFailure> reported;
        script.OnError = [&](const ScriptFailure& f) { reported.push_back(f); };
        script.setSQL(QStringLiteral("INSERT INTO %1 (id, txt) VALUES (1, 'a;b');\n"
                                     "INSERT INTO conn_t_no_such_table VALUES (2);\n"
                                     "INSERT INTO %1 (id) VALUES (3);\n")
                          .arg(table));
        const ScriptResult r = script.ExecuteAll();
        EXPECT_EQ(r.statementCount, 3);
        ASSERT_EQ(r.failures.size(), 1u);
        EXPECT_EQ(r.failures[0].index, 1);
        EXPECT_EQ(r.failures[0].line, 2);
        EXPECT_TRUE(r.failures[0].statement.contains(QLatin1String("conn_t_no_such_table")));
        EXPECT_FALSE(r.failures[0].message.isEmpty());
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].index, 1);
        EXPECT_EQ(r.executed, goOn ? 2 : 1);
        EXPECT_EQ(r.stopped, !goOn);
        EXPECT_EQ(m_conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(),
            goOn ? 2 : 1);
    }
}

TEST_P(ScriptRun, RunsInsideTheConnectionsTransactionWithParameters)
{
    freshTable(QStringLiteral("conn_t_script_tx"));
    Script script(m_conn);
    script.Params().insert(QStringLiteral("v"), QStringLiteral("x'; DROP TABLE conn_t_script_tx"));
    script.setSQL(QStringLiteral("INSERT INTO conn_t_script_tx (id, txt) VALUES (1, :v);\n"
                                 "INSERT INTO conn_t_script_tx (id, txt) VALUES (2, :V)"));
    m_conn.StartTransaction();
    const ScriptResult r = script.ExecuteAll();
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.failures[0].message.toStdString());
    EXPECT_EQ(m_conn.ExecSQLScalar(QStringLiteral("SELECT txt FROM conn_t_script_tx WHERE id = 2"))
                  .toString(),
        script.Params().value(QStringLiteral("v")).toString());
    m_conn.Rollback();
    EXPECT_EQ(
        m_conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM conn_t_script_tx")).toInt(), 0);
}

TEST_P(ScriptRun, RoutineAndTriggerBodiesRunWhole)
{
    const ScriptDriver& d = GetParam();
    for (const QString& drop : QString::fromLatin1(d.drops).split(u';', Qt::SkipEmptyParts))
        m_cleanup << drop;
    for (const QString& sql : m_cleanup) // left over from an interrupted run
        try {
            m_conn.ExecSQL(sql);
        } catch (const DatabaseError&) {
            // Nothing to drop.
        }
    Script script(m_conn);
    script.setSQL(QString::fromLatin1(d.bodyScript));
    const ScriptResult r = script.ExecuteAll();
    ASSERT_TRUE(r.ok()) << r.failures[0].message.toStdString() << "\n"
                        << r.failures[0].statement.toStdString();
    EXPECT_EQ(m_conn.ExecSQLScalar(QStringLiteral("SELECT b FROM conn_t_proc")).toInt(), 40);
    if (d.routineCall) {
        EXPECT_EQ(m_conn.ExecSQLScalar(QString::fromLatin1(d.routineCall)).toInt(), 11);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ScriptRun, ::testing::ValuesIn(kScriptDrivers),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace

} // namespace scripttest
