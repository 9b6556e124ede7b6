// The script runner on SQLite and on each test server: one transaction, committed only when
// every statement ran; the separators; the variables; the self-committing DDL of MariaDB.

#include "dbobjects/core/ScriptRunner.h"

#include "ServerEndpoint.h"
#include "platform/db/SqlScript.h"

namespace scriptrunnertest {
namespace {

// Checks placeholder substitution and script splitting on plain text, then runs whole scripts
// against SQLite and the test servers. For the database tests the fixture creates a table named
// after the running test. Its run() puts the real names into the script, hands it to a new
// ScriptRunner and collects the log and the last progress report. log, ddl and progress live in
// the fixture: a second run() empties the log and replaces ddl, on which named() depends. The
// outcome is then compared with what the same connection reads back from the table.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

int errorLines(const QStringList& log)
{
    int n = 0;
    for (const QString& l : log)
        n += l.startsWith(q("Error:")) ? 1 : 0;
    return n;
}

TEST(ScriptVariables, ReplaceEveryPlaceholderOfEachKeyInOrder)
{
    struct Case {
        const char* text;
        std::vector<dbobjects::ScriptVariable> vars;
        const char* expected;
    };
    // The last row has an empty key, which must leave the text as it was.
    const Case cases[] = {
        { "SELECT * FROM <TAB> JOIN <TAB>_R", { { q("TAB"), q("CLIENTI") } },
            "SELECT * FROM CLIENTI JOIN CLIENTI_R" },
        // A key typed with its brackets matches only a doubled pair.
        { "<TAB> <<TAB>>", { { q("<TAB>"), q("X") } }, "<TAB> X" },
        // Case matters.
        { "<tab> <TAB>", { { q("TAB"), q("X") } }, "<tab> X" },
        // A value holding its own placeholder goes in once.
        { "<A>", { { q("A"), q("<A><A>") } }, "<A><A>" },
        // Rows apply in order: a later key finds what an earlier value put in.
        { "<A>", { { q("A"), q("<B>") }, { q("B"), q("2") } }, "2" },
        { "<A>", { { QString(), q("x") } }, "<A>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbobjects::applyVariables(q(c.text), c.vars), q(c.expected)) << c.text;
}

TEST(ScriptSeparator, GoBlocksKeepTheirSemicolonsAndOtherTerminatorsSplit)
{
    struct Case {
        const char* separator;
        const char* text;
        std::vector<const char*> statements;
    };
    // The separator is matched without regard to case or outer blanks, so "go " still splits at a
    // GO line. A block holding nothing but ";" gives no statement. With ";" as separator a GO line
    // splits as well, and an empty separator works like ";".
    const Case cases[] = {
        { "GO", "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)\nGO\nSELECT 'GO'\n  go\n",
            { "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)", "SELECT 'GO'" } },
        // One ";" that ends a block is left out; "GO" inside a line does not split.
        { "GO", "CREATE TRIGGER g BEGIN x = 1; END;\nGO\nSELECT 1 AS GO;",
            { "CREATE TRIGGER g BEGIN x = 1; END", "SELECT 1 AS GO" } },
        { "go ", "a\nGO\n;\nGO\nb", { "a", "b" } },
        { ";", "a; b\nGO\nc", { "a", "b", "c" } },
        { "^", "a; b^c^", { "a; b", "c" } },
        { "", "a;b", { "a", "b" } },
    };
    for (const Case& c : cases) {
        const auto got = plat::Script::split(
            q(c.text), plat::sqlSyntaxOf(plat::DriverKind::PostgreSQL), q(c.separator));
        // This stops the test on a count mismatch, because the loop below indexes the expected
        // list by the size of the actual one.
        ASSERT_EQ(got.size(), c.statements.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].text, q(c.statements[i])) << c.text;
    }
}

TEST(ScriptSeparator, TerminatorCommandsAreReportedAndNotSent)
{
    QStringList commands;
    // After the first SET TERM the "^" ends a statement, and the second one brings ";" back. Four
    // pieces of text therefore give two statements and two commands, the commands listed without
    // the terminator that closed them.
    const auto got = plat::Script::split(q("SET TERM ^ ;\nSELECT 1^\nSET TERM ; ^\nSELECT 2;"),
        plat::sqlSyntaxOf(plat::DriverKind::Firebird), q(";"), &commands);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(commands, (QStringList { q("SET TERM ^"), q("SET TERM ;") }));
}

class ScriptRunner : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        // A skip or fatal failure returns only from the base SetUp, so it has to be checked here
        // before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        table = uniqueName("scr63_r");
        // Registered before the CREATE, so the table is dropped at the end even if a later step
        // fails.
        fresh(q("DROP TABLE ") + table);
        conn().ExecSQL(
            q("CREATE TABLE ") + table + q(" (ID INTEGER NOT NULL PRIMARY KEY, T VARCHAR(20))"));
    }
    dbobjects::ScriptRunOutcome run(
        const QString& text, const QString& separator, const QString& ddl = {})
    {
        // Set before named() is called below, which reads it. Leaving the argument out resets the
        // name from an earlier run.
        this->ddl = ddl;
        log.clear();
        dbobjects::ScriptRunner runner(conn());
        runner.Separator = separator;
        runner.OnLog = [this](const QString& l) { log << l; };
        // Keeps just the latest report, so after a run it holds the final pair.
        runner.OnProgress = [this](int done, int total) { progress = { done, total }; };
        return runner.Run(named(text));
    }
    int rows() { return conn().ExecSQLScalar(q("SELECT COUNT(*) FROM ") + table).toInt(); }
    QString value(int id)
    {
        return conn()
            .ExecSQLScalar(q("SELECT T FROM ") + table + q(" WHERE ID = ?"), { id })
            .toString();
    }
    void expectInLog(const QString& line)
    {
        // Looks for a complete log entry, not a part of one, after putting in the real table name.
        EXPECT_TRUE(log.contains(QString(line).replace(q("scr63_run"), table)))
            << log.join(u'\n').toStdString();
    }

    QString named(const QString& text) const
    {
        // Works on a copy because replace() changes the string in place. scr63_missing is left
        // alone, so it names a table the fixture does not create.
        QString t = QString(text).replace(q("scr63_run"), table);
        return ddl.isEmpty() ? t : t.replace(q("scr63_ddl"), ddl);
    }
    QString table;
    QString ddl;
    QStringList log;
    std::pair<int, int> progress;
};

TEST_P(ScriptRunner, ASecondFailingStatementRollsBackAllAndTheThirdStillRuns)
{
    const auto out = run(q("INSERT INTO scr63_run (ID, T) VALUES (1, 'a')\nGO\n"
                           "INSERT INTO scr63_missing (ID) VALUES (2)\nGO\n"
                           "INSERT INTO scr63_run (ID, T) VALUES (3, 'c;d')\nGO\n"),
        q("GO"));
    EXPECT_FALSE(out.ok());
    // Counts the statements of the script, including those rolled back later.
    EXPECT_EQ(out.statements, 3);
    // Only the missing table fails: on PostgreSQL the third statement runs after the
    // failure in a transaction that is still usable.
    EXPECT_EQ(out.errors, 1) << log.join(u'\n').toStdString();
    EXPECT_EQ(errorLines(log), 1) << log.join(u'\n').toStdString();
    expectInLog(q("INSERT INTO scr63_run (ID, T) VALUES (3, 'c;d')"));
    EXPECT_EQ(progress, std::make_pair(3, 3));
    EXPECT_FALSE(conn().InTransaction());
    // The first and third INSERT succeeded, yet the one failure undoes both.
    EXPECT_EQ(rows(), 0);
}

TEST_P(ScriptRunner, SemicolonSeparatorRunsAndCommitsEveryStatement)
{
    // Neither the semicolon in the literal 'x;y' nor the one in the comment line splits, so the
    // text holds three statements.
    const auto out = run(q("INSERT INTO scr63_run (ID, T) VALUES (1, 'x;y');\n"
                           "-- a note; with a semicolon\n"
                           "INSERT INTO scr63_run (ID, T) VALUES (2, 'GO');\n"
                           "UPDATE scr63_run SET T = 'z' WHERE ID = 2;"),
        q(";"));
    EXPECT_TRUE(out.ok()) << log.join(u'\n').toStdString();
    EXPECT_EQ(out.statements, 3);
    EXPECT_FALSE(conn().InTransaction());
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(value(1), q("x;y"));
    EXPECT_EQ(value(2), q("z"));
}

TEST_P(ScriptRunner, VariablesAppliedBeforeTheRun)
{
    // Two substitutions follow each other: applyVariables gives "INSERT INTO scr63_run (ID, T)
    // VALUES (7, '7')", then run() turns scr63_run into the real table name.
    const QString text
        = dbobjects::applyVariables(q("INSERT INTO <TAB> (ID, T) VALUES (<N>, '<N>')"),
            { { q("TAB"), q("scr63_run") }, { q("N"), q("7") } });
    EXPECT_TRUE(run(text, q("GO")).ok()) << log.join(u'\n').toStdString();
    EXPECT_EQ(value(7), q("7"));
}

TEST_P(ScriptRunner, AnExceptionRollsBackAndIsPassedOn)
{
    // A transaction of the caller's is already open: the run refuses to start, and the
    // caller's rows stay as they were.
    conn().StartTransaction();
    conn().ExecSQL(q("INSERT INTO ") + table + q(" (ID) VALUES (9)"));
    EXPECT_THROW(run(q("INSERT INTO scr63_run (ID) VALUES (1)"), q("GO")), plat::Error);
    // The caller's transaction must still be open here, or the Commit below would prove nothing
    // about row 9.
    ASSERT_TRUE(conn().InTransaction());
    conn().Commit();
    // The one row is the caller's ID 9; the script's ID 1 was not inserted.
    EXPECT_EQ(rows(), 1);
}

TEST_P(ScriptRunner, DdlTheServerCommitsByItselfIsNamedInTheLog)
{
    const QString ddl = uniqueName("scr63_d");
    fresh(q("DROP TABLE ") + ddl);
    const auto out = run(q("INSERT INTO scr63_run (ID) VALUES (1);\n"
                           "CREATE TABLE scr63_ddl (A INTEGER);\n"
                           "INSERT INTO scr63_run (ID) VALUES (2);\n"
                           "INSERT INTO scr63_missing (ID) VALUES (3);"),
        q(";"), ddl);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.errors, 1);
    if (is("MariaDB")) {
        // What ran up to the CREATE TABLE stays; what came after it is undone.
        EXPECT_EQ(out.notUndone,
            (QStringList { named(q("INSERT INTO scr63_run (ID) VALUES (1)")),
                named(q("CREATE TABLE scr63_ddl (A INTEGER)")) }));
        // Row 1 was committed along with the CREATE TABLE, while row 2 came after it and was
        // rolled back.
        EXPECT_EQ(rows(), 1);
        EXPECT_TRUE(log.last().contains(named(q("CREATE TABLE scr63_ddl"))))
            << log.last().toStdString();
    } else {
        EXPECT_TRUE(out.notUndone.isEmpty());
        EXPECT_EQ(rows(), 0);
        // Compared without case because the script writes the name unquoted and Firebird stores
        // such names in upper case.
        EXPECT_FALSE(conn()
                         .GetTableNames(QString(), QString(), QString())
                         .contains(ddl, Qt::CaseInsensitive));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ScriptRunner, ::testing::ValuesIn(kDbServers), serverName);

} // namespace
} // namespace scriptrunnertest
