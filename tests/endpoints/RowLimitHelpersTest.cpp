// The helpers that rewrite a saved query to return only its fields or its first rows: a table
// of statements with the text each helper makes of them, and every text made run on each
// database kind against a small table whose names are quoted in mixed case, its rows read
// back.

#include "EndpointFixture.h"
#include "common/TestSupport.h"

#include "endpoints/core/ProjectLink.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace rowlimithelperstest {

using testsupport::q;

namespace {

// {T} stands for the table; names are written between double quotes and become the kind's
// own quotes. The limit is two rows: "LIMIT 2" (position 3) or "FIRST 2" (position 1).
struct Case {
    // Shown through SCOPED_TRACE, so a failed check inside the loop tells which statement it
    // belongs to.
    const char* name;
    // Must return more than two rows from the six-row test table; the test asserts it, since a
    // limit of two proves nothing on a shorter result.
    const char* sql;
    // A false condition goes into every outermost SELECT. The old condition is put in brackets
    // because AND binds tighter than OR: without them, (1 = -1) AND "Gruppo" = 'A' or "Id" = 2
    // would still return row 2.
    const char* openOnly; // ChangeQueryToOpenOnlyField
    // The clause goes after the last part of the statement but before a closing semicolon or a
    // trailing line comment; behind "-- the first ones" it would be part of the comment and limit
    // nothing.
    const char* limit; // LimitRecord with "LIMIT 2", position 3
    // A UNION is wrapped as a derived table named LIMITED_ROWS, since FIRST 2 in its first SELECT
    // would limit that branch alone. FIRST stands before DISTINCT, unlike TOP in the text test
    // below.
    const char* first; // LimitRecord with "FIRST 2", position 1
    // False for "Plain" alone: it has no ORDER BY, so a server may return whichever two rows it
    // likes.
    bool ordered; // the limited rows are the first two of the full result
};

// Every ordered case has a predictable head. "Union" gives 1, 2, 3, 5 and is cut to 1, 2;
// "Distinct" gives C, B, A and is cut to C, B. In "UnionAllWithoutWhere" the first rows are ties,
// but they are equal texts ('A', 'A'), so the comparison still holds.
const Case kCases[] = {
    { "Plain", "SELECT \"Id\", \"Nome\" FROM {T}",
        "SELECT \"Id\", \"Nome\" FROM {T} WHERE (1 = -1)",
        "SELECT \"Id\", \"Nome\" FROM {T} LIMIT 2", "SELECT FIRST 2 \"Id\", \"Nome\" FROM {T}",
        false },
    { "LowerCaseKeywordsAndOr",
        "select \"Id\" from {T} where \"Gruppo\" = 'A' or \"Id\" = 2 order by \"Id\"",
        "select \"Id\" from {T} where (1 = -1) AND (\"Gruppo\" = 'A' or \"Id\" = 2) order by "
        "\"Id\"",
        "select \"Id\" from {T} where \"Gruppo\" = 'A' or \"Id\" = 2 order by \"Id\" LIMIT 2",
        "select FIRST 2 \"Id\" from {T} where \"Gruppo\" = 'A' or \"Id\" = 2 order by \"Id\"",
        true },
    { "WhereInALiteralAndAComment",
        "SELECT \"Id\" /* no WHERE */ FROM {T} WHERE \"Nome\" <> 'where ORDER BY x' ORDER BY "
        "\"Id\" DESC",
        "SELECT \"Id\" /* no WHERE */ FROM {T} WHERE (1 = -1) AND (\"Nome\" <> 'where ORDER BY "
        "x') ORDER BY \"Id\" DESC",
        "SELECT \"Id\" /* no WHERE */ FROM {T} WHERE \"Nome\" <> 'where ORDER BY x' ORDER BY "
        "\"Id\" DESC LIMIT 2",
        "SELECT FIRST 2 \"Id\" /* no WHERE */ FROM {T} WHERE \"Nome\" <> 'where ORDER BY x' "
        "ORDER BY \"Id\" DESC",
        true },
    { "WhereOnlyInASubquery",
        "SELECT \"Id\" FROM (SELECT \"Id\", \"Gruppo\" FROM {T} WHERE \"Gruppo\" = 'A') s ORDER "
        "BY \"Id\"",
        "SELECT \"Id\" FROM (SELECT \"Id\", \"Gruppo\" FROM {T} WHERE \"Gruppo\" = 'A') s WHERE "
        "(1 = -1) ORDER BY \"Id\"",
        "SELECT \"Id\" FROM (SELECT \"Id\", \"Gruppo\" FROM {T} WHERE \"Gruppo\" = 'A') s ORDER "
        "BY \"Id\" LIMIT 2",
        "SELECT FIRST 2 \"Id\" FROM (SELECT \"Id\", \"Gruppo\" FROM {T} WHERE \"Gruppo\" = 'A') "
        "s ORDER BY \"Id\"",
        true },
    { "WhereAfterASubqueryInTheFieldList",
        "SELECT \"Id\", (SELECT COUNT(*) FROM {T} WHERE \"Gruppo\" = 'B') AS \"Bi\" FROM {T} "
        "WHERE \"Id\" > 1 ORDER BY \"Id\"",
        "SELECT \"Id\", (SELECT COUNT(*) FROM {T} WHERE \"Gruppo\" = 'B') AS \"Bi\" FROM {T} "
        "WHERE (1 = -1) AND (\"Id\" > 1) ORDER BY \"Id\"",
        "SELECT \"Id\", (SELECT COUNT(*) FROM {T} WHERE \"Gruppo\" = 'B') AS \"Bi\" FROM {T} "
        "WHERE \"Id\" > 1 ORDER BY \"Id\" LIMIT 2",
        "SELECT FIRST 2 \"Id\", (SELECT COUNT(*) FROM {T} WHERE \"Gruppo\" = 'B') AS \"Bi\" FROM "
        "{T} WHERE \"Id\" > 1 ORDER BY \"Id\"",
        true },
    { "GroupByWithoutWhere",
        "SELECT \"Gruppo\", COUNT(*) AS \"Quanti\" FROM {T} GROUP BY \"Gruppo\" HAVING COUNT(*) "
        "> 0 ORDER BY \"Gruppo\"",
        "SELECT \"Gruppo\", COUNT(*) AS \"Quanti\" FROM {T} WHERE (1 = -1) GROUP BY \"Gruppo\" "
        "HAVING COUNT(*) > 0 ORDER BY \"Gruppo\"",
        "SELECT \"Gruppo\", COUNT(*) AS \"Quanti\" FROM {T} GROUP BY \"Gruppo\" HAVING COUNT(*) "
        "> 0 ORDER BY \"Gruppo\" LIMIT 2",
        "SELECT FIRST 2 \"Gruppo\", COUNT(*) AS \"Quanti\" FROM {T} GROUP BY \"Gruppo\" HAVING "
        "COUNT(*) > 0 ORDER BY \"Gruppo\"",
        true },
    { "GroupByAfterWhere",
        "SELECT \"Gruppo\" FROM {T} WHERE \"Id\" < 4 OR \"Id\" = 6 GROUP BY \"Gruppo\" ORDER BY "
        "\"Gruppo\"",
        "SELECT \"Gruppo\" FROM {T} WHERE (1 = -1) AND (\"Id\" < 4 OR \"Id\" = 6) GROUP BY "
        "\"Gruppo\" ORDER BY \"Gruppo\"",
        "SELECT \"Gruppo\" FROM {T} WHERE \"Id\" < 4 OR \"Id\" = 6 GROUP BY \"Gruppo\" ORDER BY "
        "\"Gruppo\" LIMIT 2",
        "SELECT FIRST 2 \"Gruppo\" FROM {T} WHERE \"Id\" < 4 OR \"Id\" = 6 GROUP BY \"Gruppo\" "
        "ORDER BY \"Gruppo\"",
        true },
    { "Distinct", "SELECT DISTINCT \"Gruppo\" FROM {T} ORDER BY \"Gruppo\" DESC",
        "SELECT DISTINCT \"Gruppo\" FROM {T} WHERE (1 = -1) ORDER BY \"Gruppo\" DESC",
        "SELECT DISTINCT \"Gruppo\" FROM {T} ORDER BY \"Gruppo\" DESC LIMIT 2",
        "SELECT FIRST 2 DISTINCT \"Gruppo\" FROM {T} ORDER BY \"Gruppo\" DESC", true },
    { "Union",
        "SELECT \"Id\" FROM {T} WHERE \"Gruppo\" = 'A' UNION SELECT \"Id\" FROM {T} WHERE \"Id\" "
        "= 2 ORDER BY 1",
        "SELECT \"Id\" FROM {T} WHERE (1 = -1) AND (\"Gruppo\" = 'A') UNION SELECT \"Id\" FROM "
        "{T} WHERE (1 = -1) AND (\"Id\" = 2) ORDER BY 1",
        "SELECT \"Id\" FROM {T} WHERE \"Gruppo\" = 'A' UNION SELECT \"Id\" FROM {T} WHERE \"Id\" "
        "= 2 ORDER BY 1 LIMIT 2",
        "SELECT FIRST 2 * FROM (SELECT \"Id\" FROM {T} WHERE \"Gruppo\" = 'A' UNION SELECT \"Id\" "
        "FROM {T} WHERE \"Id\" = 2 ORDER BY 1) LIMITED_ROWS",
        true },
    { "UnionAllWithoutWhere",
        "SELECT \"Nome\" FROM {T} UNION ALL SELECT \"Gruppo\" FROM {T} ORDER BY 1;\n",
        "SELECT \"Nome\" FROM {T} WHERE (1 = -1) UNION ALL SELECT \"Gruppo\" FROM {T} WHERE (1 = "
        "-1) ORDER BY 1;\n",
        "SELECT \"Nome\" FROM {T} UNION ALL SELECT \"Gruppo\" FROM {T} ORDER BY 1 LIMIT 2;\n",
        "SELECT FIRST 2 * FROM (SELECT \"Nome\" FROM {T} UNION ALL SELECT \"Gruppo\" FROM {T} "
        "ORDER BY 1) LIMITED_ROWS;\n",
        true },
    { "TrailingLineComment", "SELECT \"Id\" FROM {T} ORDER BY \"Id\" -- the first ones\n",
        "SELECT \"Id\" FROM {T} WHERE (1 = -1) ORDER BY \"Id\" -- the first ones\n",
        "SELECT \"Id\" FROM {T} ORDER BY \"Id\" LIMIT 2 -- the first ones\n",
        "SELECT FIRST 2 \"Id\" FROM {T} ORDER BY \"Id\" -- the first ones\n", true },
};

// One database kind the parameterized test runs on. It joins two views of the same kind: the
// endpoint's caption, which yields the limit clause, and the driver of the connection that runs
// the rewritten text.
struct Kind {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* caption; // the endpoint kind whose AsLimit gives the clause
    const char* server; // null: SQLite
    // Also decides which expected column is compared: "FB" takes Case::first, the others take
    // Case::limit.
    const char* driver;
};

// SQLite alone needs no server settings, so the whole table of statements is run at least there.
const Kind kKinds[] = {
    { "SQLite", "SQLLite Native", nullptr, "SQLite" },
    { "PostgreSQL", "PostgreSQL Native", "PG", "PG" },
    { "MariaDB", "MYSQL Native", "MARIADB", "MySQL" },
    { "Firebird", "Firebird Native", "FB", "FB" },
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Kind; otherwise the struct is shown as raw bytes.
void PrintTo(const Kind& k, std::ostream* os)
{
    *os << k.name;
}

// The text of a case for a kind: the table in, the names between the kind's quotes.
QString forKind(const char* text, const plat::SqlSyntax& syntax, const QString& table)
{
    QString out = q(text);
    out.replace(u'"', syntax.quoteOpen == u'"' ? QString(u'"') : QString(syntax.quoteOpen));
    if (syntax.quoteOpen == u'[')
        out.replace(u'"', syntax.quoteClose);
    // Comes after the quotes are replaced: the table name already carries the kind's own quotes
    // and must not go through that replacement.
    out.replace(q("{T}"), table);
    return out;
}

// Runs a statement and gives each row as one string, so whole results can be compared as lists.
// When columns is given, the statement is opened a second time to count its fields, because an
// empty result has no row to count them from.
QStringList rowsOf(plat::Connection& c, const QString& sql, int* columns = nullptr)
{
    QStringList out;
    const QList<QVariantList> rows = c.queryRows(sql);
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << v.toString();
        // Row 1 of "Plain" becomes "1|Anna".
        out << cells.join(u'|');
    }
    if (columns) {
        plat::Query query(&c);
        query.Open(sql);
        *columns = query.FieldCount();
        // Closed before the commit below, so no result is still open when the transaction ends.
        query.Close();
    }
    // Reading may have started a transaction; ending it here lets the next statement start outside
    // one.
    if (c.InTransaction())
        c.Commit();
    return out;
}

// Holds nothing of its own; it exists to hand each Kind to the test.
class RowLimitHelpers : public ::testing::TestWithParam<Kind> { };

// For one kind: opens a connection, creates and fills a table, asks the endpoint for its limit
// clause, then for each case compares both rewritten texts with the expected ones and runs them.
// The text check shows the exact rewriting, the run shows that the server accepts it and that it
// means the same.
TEST_P(RowLimitHelpers, EachTextIsTheExpectedOneAndRunsOnTheServer)
{
    const Kind& k = GetParam();
    // Stays empty for SQLite, and that is what selects the file database below.
    std::optional<testsupport::ServerSettings> s;
    if (k.server) {
        s = testsupport::serverSettings(q(k.server));
        SKIP_OR_FAIL_WITHOUT(s, k.server);
    }
    // Declared before the connection, so it is destroyed after it: the SQLite file is closed by
    // the time its folder is removed.
    QTemporaryDir dir;
    plat::Connection c;
    c.setDriverName(q(k.driver));
    if (s) {
        c.setParamValue(q("Server"), s->host);
        c.setParamValue(q("Port"), QString::number(s->port));
        c.setParamValue(q("Database"), s->database);
        c.setParamValue(q("User_Name"), s->user);
        c.setParamValue(q("Password"), s->password);
    } else {
        c.setParamValue(q("Database"), dir.filePath(q("limit.sqlite")));
    }
    c.Open();
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c.DriverName());
    // Mixed case, so that a text turned into capitals names another table.
    const QString name
        = q("LimRighe_") + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36);
    // The random part is below 2^30 and takes at most six base-36 digits, so the name has at most
    // 15 characters. It keeps runs that share a server from meeting on one table.
    const QString table = plat::quoteIdentifier(syntax, name);
    // Commits each statement on its own. Firebird in particular does not let a new table be used
    // until the transaction that created it is committed.
    const auto exec = [&](const QString& sql) {
        c.ExecSQL(sql);
        if (c.InTransaction())
            c.Commit();
    };
    exec(forKind("CREATE TABLE {T} (\"Id\" INTEGER NOT NULL PRIMARY KEY, \"Nome\" VARCHAR(20), "
                 "\"Gruppo\" VARCHAR(5))",
        syntax, table));
    // Drops the table when the test ends in whatever way, a failed ASSERT included, since that
    // simply returns. It is declared after the connection and so runs while that is still open.
    struct Drop {
        std::function<void()> f;
        ~Drop() { f(); }
    } drop { [&] {
        // Destructors are noexcept by default, so an exception leaving this function would end the
        // whole test program.
        try {
            // A failed statement can leave its transaction open, and PostgreSQL refuses everything
            // else in it until a rollback.
            if (c.InTransaction())
                c.Rollback();
            exec(q("DROP TABLE ") + table);
        } catch (const std::exception&) {
        }
    } };
    // Three rows in group A, two in B and one in C: the three groups are just enough for the
    // grouped and DISTINCT cases to have more than two rows.
    for (const char* row : { "(1, 'Anna', 'A')", "(2, 'Bruno', 'B')", "(3, 'Carla', 'A')",
             "(4, 'Dario', 'B')", "(5, 'Elena', 'A')", "(6, 'Fabio', 'C')" })
        exec(forKind("INSERT INTO {T} (\"Id\", \"Nome\", \"Gruppo\") VALUES ", syntax, table)
            + q(row));

    // The endpoint only supplies the clause and its position; the statements run on the connection
    // opened above.
    EndpointFixture ep;
    ep.chooseKind(k.caption);
    QString clause;
    // Writes the clause into its first argument and returns the place where LimitRecord has to put
    // it.
    const int position = ep.imp.AsLimit(clause, 2);
    const bool firebird = q(k.driver) == q("FB");
    // These two stop the test: with another clause or position, each expected text below would
    // fail for the same single cause.
    ASSERT_EQ(clause, firebird ? q("FIRST 2") : q("LIMIT 2"));
    ASSERT_EQ(position, firebird ? 1 : 3);

    for (const Case& cs : kCases) {
        SCOPED_TRACE(cs.name);
        const QString sql = forKind(cs.sql, syntax, table);
        int columns = 0;
        const QStringList all = rowsOf(c, sql, &columns);
        // Stops at a statement too short to show the effect of the limit.
        ASSERT_GT(all.size(), 2) << sql.toStdString();

        const QString openOnly = ProjectLink::ChangeQueryToOpenOnlyField(sql, syntax);
        EXPECT_EQ(openOnly.toStdString(), forKind(cs.openOnly, syntax, table).toStdString());
        int openColumns = 0;
        // Holds for the COUNT cases too: theirs stands under a GROUP BY or in a subquery. A bare
        // aggregate would still give one row for no input.
        EXPECT_TRUE(rowsOf(c, openOnly, &openColumns).isEmpty()) << openOnly.toStdString();
        // The emptied statement is useful only if it still describes the same fields.
        EXPECT_EQ(openColumns, columns) << openOnly.toStdString();

        const QString limited = ProjectLink::LimitRecord(sql, clause, position, syntax);
        EXPECT_EQ(limited.toStdString(),
            forKind(firebird ? cs.first : cs.limit, syntax, table).toStdString());
        const QStringList some = rowsOf(c, limited);
        if (cs.ordered) {
            EXPECT_EQ(some, all.mid(0, 2)) << limited.toStdString();
        } else {
            // Without an order, only the number of rows and their presence in the full result can
            // be checked.
            EXPECT_EQ(some.size(), 2) << limited.toStdString();
            for (const QString& r : some)
                EXPECT_TRUE(all.contains(r)) << r.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RowLimitHelpers, ::testing::ValuesIn(kKinds),
    [](const auto& info) { return std::string(info.param.name); });

// The other placements, which no test server here reads: the head of the SELECT behind a
// DISTINCT (TOP), and a condition combined with the outermost WHERE (ROWNUM).
TEST(RowLimitHelpersText, TopAndRownumKeepDistinctAndBracketTheCondition)
{
    // Position 1 is the head of the SELECT, 2 a condition for the WHERE, 3 the end of the
    // statement, and -1 leaves the text as it is. In position 2 both the old condition and the new
    // one get brackets, but a statement without WHERE takes the condition bare.
    const struct {
        const char* sql;
        const char* clause;
        int position;
        const char* out;
    } cases[] = {
        { "select distinct [Nome] from [T]", "TOP 5", 1, "select distinct TOP 5 [Nome] from [T]" },
        { "SELECT * FROM \"T\" WHERE \"a\" = 1 OR \"b\" = 2 ORDER BY 1", "ROWNUM <=3", 2,
            "SELECT * FROM \"T\" WHERE (\"a\" = 1 OR \"b\" = 2) AND (ROWNUM <=3) ORDER BY 1" },
        { "SELECT * FROM \"T\" ORDER BY 1", "ROWNUM <=3", 2,
            "SELECT * FROM \"T\" WHERE ROWNUM <=3 ORDER BY 1" },
        { "SELECT a FROM t WHERE x IN (SELECT y FROM u WHERE z = 'WHERE')", "ROWNUM <=3", 2,
            "SELECT a FROM t WHERE (x IN (SELECT y FROM u WHERE z = 'WHERE')) AND (ROWNUM <=3)" },
        // A limit of the statement's own: the new one limits its rows from outside.
        { "SELECT a FROM t ORDER BY a LIMIT 50", "LIMIT 10", 3,
            "SELECT * FROM (SELECT a FROM t ORDER BY a LIMIT 50) LIMITED_ROWS LIMIT 10" },
        { "SELECT a FROM t ORDER BY a OFFSET 5", "LIMIT 10", 3,
            "SELECT a FROM t ORDER BY a LIMIT 10 OFFSET 5" },
        { "SELECT a FROM t FOR UPDATE", "LIMIT 10", 3, "SELECT a FROM t LIMIT 10 FOR UPDATE" },
        // A column called like a clause stays a name.
        { "SELECT rows, \"offset\" FROM t WHERE rows > 1", "LIMIT 10", 3,
            "SELECT rows, \"offset\" FROM t WHERE rows > 1 LIMIT 10" },
        { "WITH x AS (SELECT a FROM t WHERE a > 1) SELECT a FROM x", "FIRST 3", 1,
            "WITH x AS (SELECT a FROM t WHERE a > 1) SELECT FIRST 3 a FROM x" },
        { "SELECT * FROM t", "x", -1, "SELECT * FROM t" },
    };
    // One syntax serves all the rows, whether their names stand in square brackets or in double
    // quotes.
    for (const auto& c : cases)
        EXPECT_EQ(ProjectLink::LimitRecord(
                      q(c.sql), q(c.clause), c.position, plat::sqlSyntaxOf(plat::DriverKind::MSSQL))
                      .toStdString(),
            c.out);
    // Called without a syntax, so on the parameter's default. The WHERE inside the WITH part is
    // left alone; only the main SELECT's is changed.
    EXPECT_EQ(ProjectLink::ChangeQueryToOpenOnlyField(
                  q("WITH x AS (SELECT a FROM t WHERE a > 1) SELECT a FROM x WHERE a < 9"))
                  .toStdString(),
        "WITH x AS (SELECT a FROM t WHERE a > 1) SELECT a FROM x WHERE (1 = -1) AND (a < 9)");
    // With bracketed branches the condition has to go inside each pair of brackets; after the
    // closing one it would not be valid SQL.
    EXPECT_EQ(ProjectLink::ChangeQueryToOpenOnlyField(
                  q("(SELECT a FROM t) UNION (SELECT b FROM u WHERE b = 1)"))
                  .toStdString(),
        "(SELECT a FROM t WHERE (1 = -1)) UNION (SELECT b FROM u WHERE (1 = -1) AND (b = 1))");
}

} // namespace

} // namespace rowlimithelperstest
