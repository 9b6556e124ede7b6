// The SQL text of a visual query per dialect, as one table: each case builds a small model
// (windows, ticks, rules, flags) over a fixture schema made on the server, compares the text
// with the expected one for that dialect and runs it there, reading the rows back. The
// fixture holds upper-case, mixed-case and blank-holding names, a reserved word and, where
// the server has them, a table of a second schema or database.

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "query/QueryTestSupport.h"
#include "query/core/QuerySqlNames.h"
#include "query/core/TGeneric.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace querysqltest {

using querytest::Server;

namespace {

// Builds query models in memory, has TQueryManagerQV::GetSQL turn them into SQL and compares the
// text with what each dialect should get. In the server tests a case from kCases fills a model
// through Ctx, the fixture has already created the tables under names carrying a per-run suffix,
// and the generated text is then executed and its rows compared. The same substitution of # and @
// is applied to the model, the tables and the expected text, so the three must stay in step.
// Further tests run on SQLite or without any connection and cover literals, edge cases of joins
// and rules, aliases, field types and tables of two origins.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

const auto& kServers = querytest::kAllServers;

// What a case builds its model with. Names carry "#" (the run's table suffix, none on SQLite)
// and "@" (the second schema); rule texts, written as a user would type them, carry {name}
// for a name as the dialect must read it.
struct Ctx {
    // Held by reference: the manager belongs to the running test, which calls GetSQL on it after
    // the case has filled it.
    TQueryManagerQV& m;
    QString suffix;
    QString schema;
    plat::SqlSyntax syntax;

    // With suffix _123456 and schema sg_sales, @.ARCHIVE# becomes sg_sales.ARCHIVE_123456. On
    // SQLite both are empty, so ORDERS# is simply ORDERS.
    QString n(const char* name) const
    {
        return q(name).replace(QLatin1Char('#'), suffix).replace(QLatin1Char('@'), schema);
    }
    QString x(const char* text) const
    {
        // The suffix must go in before the names are quoted. A # forces quotes, so ORDERS# would
        // come out in backticks on MariaDB, where the real ORDERS_123456 needs none.
        QString t = n(text);
        static const QRegularExpression marker(QStringLiteral("\\{([^}]*)\\}"));
        QString out;
        qsizetype at = 0;
        // Copies the text between two markers, then the marker's name as the dialect writes it. On
        // PostgreSQL {ORDERS#}.{TOTAL} > 0 turns into "ORDERS_123456"."TOTAL" > 0.
        for (auto it = marker.globalMatch(t); it.hasNext();) {
            const auto mt = it.next();
            out += t.mid(at, mt.capturedStart() - at);
            out += QuerySql::TableName(syntax, mt.captured(1));
            at = mt.capturedEnd();
        }
        // Adds what follows the last marker; a text without markers comes back whole, since at is
        // still 0.
        return out + t.mid(at);
    }
    // Takes the last window as the one just added, so a case must not name a table for which
    // AddTable appends nothing. The window is returned so that a case can go on to set its
    // LocalName.
    TTableFieldsDlgCore& add(const char* table, const QStringList& ticked)
    {
        m.AddTable(q("CON"), QString(), n(table), 0, false, {}, {}, false);
        TTableFieldsDlgCore& w = *m.GetFormTable().back();
        // Sets the tick of each field either way, so the result does not depend on what AddTable
        // ticked. A misspelt name in ticked matches nothing and shows up only as a column missing
        // from the text.
        for (FieldCheck& f : w.CheckListBox1)
            f.Checked = ticked.contains(f.Name);
        return w;
    }
    // Table names go through n() but field names do not, so # and @ work in t1 and t2 alone. The
    // connector op may stay empty: the generator fills it in when several rules make one join, as
    // JoinDeletedAndAddedAgain checks.
    void join(const char* key, TTypeRuleQuery kind, const char* t1, const char* f1, const char* t2,
        const char* f2, const char* op = "")
    {
        tRuleQuery r(kind, n(t1), q(f1), QString(), q(op), QString());
        r.Table2 = n(t2);
        r.Field2 = q(f2);
        m.Rules.Replace(q(key), r);
    }
    // The expression goes through x(), so names in braces are written per dialect while the rest
    // reaches the rule as typed.
    void where(const char* key, const char* expr, const char* op = "")
    {
        m.Rules.Replace(q(key), tRuleQuery(trqWhere, QString(), QString(), x(expr), q(op), {}));
    }
    // The key is built from table and field, so a second call for the same pair replaces the first
    // rule instead of adding one.
    void in(const char* table, const char* field, const char* sub, const char* op)
    {
        m.Rules.Replace(QueryRuleKeys::in(n(table), q(field)),
            tRuleQuery(trqIn, n(table), q(field), x(sub), q(op), {}));
    }
    // table.field as the rule dialogs write it into Expr.
    QString qualified(const char* table, const char* field) const
    {
        return QuerySql::TableName(syntax, n(table)) + QLatin1Char('.')
            + QuerySql::TableName(syntax, q(field));
    }
    // The function name is part of the key, which lets SUM and MAX of one field stand side by
    // side. Expr holds the field already quoted, and the generator wraps the function around it.
    void aggregate(const char* table, const char* field, const char* fn, const char* alias)
    {
        m.Rules.Replace(QueryRuleKeys::aggregate(n(table), q(field), q(fn)),
            tRuleQuery(trqAggregate, n(table), q(field), qualified(table, field), q(fn), q(alias)));
    }
    // The comparison is kept in three pieces: Fn the function, Op the operator and Val the value.
    // SUM, > and 100 end up as SUM(field)> 100, with no blank before the operator.
    void having(
        const char* table, const char* field, const char* fn, const char* op, const char* val)
    {
        tRuleQuery r(trqHaving, n(table), q(field), qualified(table, field), q(op), {});
        r.Fn = q(fn);
        r.Val = q(val);
        m.Rules.Replace(QueryRuleKeys::having(n(table), q(field), q(fn)), r);
    }
};

// One model with its expected text per dialect and its expected rows. PostgreSQL has no fallback
// to the sqlite text, so pg may be null only where the case is skipped there; sqlite may be null
// only for a case limited to schemas.
struct Case {
    const char* name;
    void (*build)(Ctx&);
    const char* sqlite; // also Firebird's and MariaDB's text where those are not given
    const char* pg;
    const char* maria;
    const char* firebird;
    QStringList rows; // sorted
    const char* only = nullptr; // "SQLite", or "schemas" (PostgreSQL and MariaDB)
};

// Order 3 has total 0 and falls to the WHERE. Orders 1 and 2 of customer 10 add up to 50 + 150 =
// 200 and pass the HAVING, while customer 30 stops at 70. One row is left, with the sum twice:
// once from the having rule and once from the aggregate named TOT.
void partsExample(Ctx& c)
{
    c.add("ORDERS#", { q("CUSTID") });
    c.add("CUSTOMERS#", { q("NAME") });
    c.join("J1", trqLeftJoin, "ORDERS#", "CUSTID", "CUSTOMERS#", "ID");
    c.where("W1", "{ORDERS#}.{TOTAL} > 0");
    c.aggregate("ORDERS#", "TOTAL", "SUM", "TOT");
    c.having("ORDERS#", "TOTAL", "SUM", ">", "100");
}

// Two rules link ORDERS to Items, and they must become one join with both conditions in
// parentheses. The second ID column is renamed ID_1 to keep the result's names distinct. Orders 3
// and 4 have no item, so the inner join drops them.
void chain(Ctx& c)
{
    c.m.CampiIncollonati = false;
    c.add("ORDERS#", { q("ID") });
    c.add("CUSTOMERS#", { q("ID"), q("NAME") });
    c.add("Items#", { q("unit price") });
    c.join("J1", trqLeftJoin, "ORDERS#", "CUSTID", "CUSTOMERS#", "ID");
    c.join("J2a", trqInnerJoin, "ORDERS#", "ID", "Items#", "ORDERID");
    c.join("J2b", trqInnerJoin, "ORDERS#", "ORDER", "Items#", "ORDERID");
}

// Shared by ChainWithAMultiConditionJoin and JoinDeletedAndAddedAgain: removing rules and putting
// them back has to end in exactly the text of the untouched model.
const char* const kChainSqlite = "SELECT DISTINCT ORDERS#.ID,CUSTOMERS#.ID AS ID_1,CUSTOMERS#.NAME,"
                                 "\"Items#\".\"unit price\"\n"
                                 "FROM (ORDERS#\n"
                                 "LEFT JOIN CUSTOMERS# ON ORDERS#.CUSTID = CUSTOMERS#.ID)\n"
                                 "INNER JOIN \"Items#\" ON (ORDERS#.ID = \"Items#\".ORDERID AND "
                                 "ORDERS#.\"ORDER\" = \"Items#\".ORDERID)";

// The build functions are stored as plain function pointers, so the lambdas here cannot capture
// anything and reach the model through Ctx. In the expected texts # and @ are replaced just before
// comparing.
const Case kCases[] = {
    { "PartsExample", partsExample,
        "SELECT DISTINCT \n"
        "ORDERS#.CUSTID,\n"
        "CUSTOMERS#.NAME\n"
        ",SUM(ORDERS#.TOTAL)\n"
        ",SUM(ORDERS#.TOTAL) AS TOT\n"
        "FROM ORDERS#\n"
        "LEFT JOIN CUSTOMERS# ON ORDERS#.CUSTID = CUSTOMERS#.ID\n"
        "WHERE ORDERS#.TOTAL > 0\n"
        "GROUP BY ORDERS#.CUSTID,CUSTOMERS#.NAME\n"
        "HAVING SUM(ORDERS#.TOTAL)> 100",
        "SELECT DISTINCT \n"
        "\"ORDERS#\".\"CUSTID\",\n"
        "\"CUSTOMERS#\".\"NAME\"\n"
        ",SUM(\"ORDERS#\".\"TOTAL\")\n"
        ",SUM(\"ORDERS#\".\"TOTAL\") AS TOT\n"
        "FROM \"ORDERS#\"\n"
        "LEFT JOIN \"CUSTOMERS#\" ON \"ORDERS#\".\"CUSTID\" = \"CUSTOMERS#\".\"ID\"\n"
        "WHERE \"ORDERS#\".\"TOTAL\" > 0\n"
        "GROUP BY \"ORDERS#\".\"CUSTID\",\"CUSTOMERS#\".\"NAME\"\n"
        "HAVING SUM(\"ORDERS#\".\"TOTAL\")> 100",
        nullptr, nullptr, { q("10|Anna|200|200") } },
    { "PartsExampleFlatWithAliases",
        [](Ctx& c) {
            // Same rules as before, still written with full table names. The aliases A and B,
            // given in window order, have to replace them in the select list, the conditions,
            // GROUP BY and HAVING, which leaves the rows unchanged.
            partsExample(c);
            c.m.CampiIncollonati = false;
            c.m.UseAliasQuery = true;
        },
        "SELECT DISTINCT A.CUSTID,B.NAME\n"
        ",SUM(A.TOTAL)\n"
        ",SUM(A.TOTAL) AS TOT\n"
        "FROM ORDERS# A\n"
        "LEFT JOIN CUSTOMERS# B ON A.CUSTID = B.ID\n"
        "WHERE A.TOTAL > 0\n"
        "GROUP BY A.CUSTID,B.NAME\n"
        "HAVING SUM(A.TOTAL)> 100",
        "SELECT DISTINCT A.\"CUSTID\",B.\"NAME\"\n"
        ",SUM(A.\"TOTAL\")\n"
        ",SUM(A.\"TOTAL\") AS TOT\n"
        "FROM \"ORDERS#\" A\n"
        "LEFT JOIN \"CUSTOMERS#\" B ON A.\"CUSTID\" = B.\"ID\"\n"
        "WHERE A.\"TOTAL\" > 0\n"
        "GROUP BY A.\"CUSTID\",B.\"NAME\"\n"
        "HAVING SUM(A.\"TOTAL\")> 100",
        nullptr, nullptr, { q("10|Anna|200|200") } },
    { "NamesAliasesAndDuplicates",
        [](Ctx& c) {
            c.m.CampiIncollonati = false;
            c.add("ORDERS#", { q("ID"), q("Descr"), q("ORDER") });
            c.add("Items#", { q("ID"), q("unit price") });
            c.join("J1", trqInnerJoin, "ORDERS#", "ID", "Items#", "ORDERID");
            c.m.AddAs(c.n("ORDERS#"), q("ID"), q("KEYID"), QString());
            // Both ID columns ask for the name KEYID. The first keeps it and the second gets
            // KEYID_1, since two result columns of one name could not be told apart.
            c.m.AddAs(c.n("Items#"), q("ID"), q("KEYID"), QString());
        },
        "SELECT DISTINCT ORDERS#.ID AS KEYID,ORDERS#.\"Descr\",ORDERS#.\"ORDER\","
        "\"Items#\".ID AS KEYID_1,\"Items#\".\"unit price\"\n"
        "FROM ORDERS#\n"
        "INNER JOIN \"Items#\" ON ORDERS#.ID = \"Items#\".ORDERID",
        "SELECT DISTINCT \"ORDERS#\".\"ID\" AS "
        "\"KEYID\",\"ORDERS#\".\"Descr\",\"ORDERS#\".\"ORDER\","
        "\"Items#\".\"ID\" AS \"KEYID_1\",\"Items#\".\"unit price\"\n"
        "FROM \"ORDERS#\"\n"
        "INNER JOIN \"Items#\" ON \"ORDERS#\".\"ID\" = \"Items#\".\"ORDERID\"",
        "SELECT DISTINCT ORDERS#.ID AS KEYID,ORDERS#.`Descr`,ORDERS#.`ORDER`,"
        "`Items#`.ID AS KEYID_1,`Items#`.`unit price`\n"
        "FROM ORDERS#\n"
        "INNER JOIN `Items#` ON ORDERS#.ID = `Items#`.ORDERID",
        nullptr, { q("1|a|1|100|9"), q("2|b|2|101|8") } },
    { "ChainWithAMultiConditionJoin", chain, kChainSqlite,
        "SELECT DISTINCT \"ORDERS#\".\"ID\",\"CUSTOMERS#\".\"ID\" AS "
        "\"ID_1\",\"CUSTOMERS#\".\"NAME\","
        "\"Items#\".\"unit price\"\n"
        "FROM (\"ORDERS#\"\n"
        "LEFT JOIN \"CUSTOMERS#\" ON \"ORDERS#\".\"CUSTID\" = \"CUSTOMERS#\".\"ID\")\n"
        "INNER JOIN \"Items#\" ON (\"ORDERS#\".\"ID\" = \"Items#\".\"ORDERID\" AND "
        "\"ORDERS#\".\"ORDER\" = \"Items#\".\"ORDERID\")",
        "SELECT DISTINCT ORDERS#.ID,CUSTOMERS#.ID AS ID_1,CUSTOMERS#.NAME,`Items#`.`unit price`\n"
        "FROM (ORDERS#\n"
        "LEFT JOIN CUSTOMERS# ON ORDERS#.CUSTID = CUSTOMERS#.ID)\n"
        "INNER JOIN `Items#` ON (ORDERS#.ID = `Items#`.ORDERID AND ORDERS#.`ORDER` = "
        "`Items#`.ORDERID)",
        nullptr, { q("1|10|Anna|9"), q("2|10|Anna|8") } },
    // A join deleted and added again: no stale connector, no missing or doubled line, the
    // parenthesis following the join count; an unlinked window in between says why it
    // gives no text.
    { "JoinDeletedAndAddedAgain",
        [](Ctx& c) {
            chain(c);
            QStringList lines;
            ASSERT_EQ(c.m.GetSQL(lines), TQueryManagerQV::SqlGenResult::Generated);
            // Generating writes the connector back into the rule: J2b is the second condition of
            // its join and now carries AND. That leftover is what the next steps test.
            EXPECT_EQ(c.m.Rules.Find(q("J2b"))->Op, q("AND"));
            // Copied by value, because the rule is removed on the next line and put back at the
            // end.
            const tRuleQuery first = *c.m.Rules.Find(q("J2a"));
            c.m.Rules.Remove(q("J2a"));
            ASSERT_EQ(c.m.GetSQL(lines), TQueryManagerQV::SqlGenResult::Generated);
            // Four lines are the select list, FROM and the two joins. J2b is now the sole
            // condition of its join, so the AND stored in it must not be written.
            EXPECT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
            EXPECT_FALSE(lines.last().contains(q("AND"))) << lines.last().toStdString();
            const tRuleQuery other = *c.m.Rules.Find(q("J1"));
            // Without J1 nothing links CUSTOMERS, which stands between two joined windows. GetSQL
            // must then name the reason and empty the list instead of leaving the previous text in
            // it.
            c.m.Rules.Remove(q("J1"));
            EXPECT_EQ(c.m.GetSQL(lines), TQueryManagerQV::SqlGenResult::UnlinkedWindow);
            EXPECT_TRUE(lines.isEmpty());
            EXPECT_EQ(
                TQueryManagerQV::SqlGenResultText(TQueryManagerQV::SqlGenResult::UnlinkedWindow),
                TQueryManagerQV::SchemaReasonText(0));
            // The rules come back in another order than they were first added, which must not
            // change the text.
            c.m.Rules.Replace(q("J1"), other);
            c.m.Rules.Replace(q("J2a"), first);
        },
        kChainSqlite,
        "SELECT DISTINCT \"ORDERS#\".\"ID\",\"CUSTOMERS#\".\"ID\" AS "
        "\"ID_1\",\"CUSTOMERS#\".\"NAME\","
        "\"Items#\".\"unit price\"\n"
        "FROM (\"ORDERS#\"\n"
        "LEFT JOIN \"CUSTOMERS#\" ON \"ORDERS#\".\"CUSTID\" = \"CUSTOMERS#\".\"ID\")\n"
        "INNER JOIN \"Items#\" ON (\"ORDERS#\".\"ID\" = \"Items#\".\"ORDERID\" AND "
        "\"ORDERS#\".\"ORDER\" = \"Items#\".\"ORDERID\")",
        "SELECT DISTINCT ORDERS#.ID,CUSTOMERS#.ID AS ID_1,CUSTOMERS#.NAME,`Items#`.`unit price`\n"
        "FROM (ORDERS#\n"
        "LEFT JOIN CUSTOMERS# ON ORDERS#.CUSTID = CUSTOMERS#.ID)\n"
        "INNER JOIN `Items#` ON (ORDERS#.ID = `Items#`.ORDERID AND ORDERS#.`ORDER` = "
        "`Items#`.ORDERID)",
        nullptr, { q("1|10|Anna|9"), q("2|10|Anna|8") } },
    // Tables A, B, C added; A linked to C, then C to B.
    { "RelinkedTablesDrawnForward",
        [](Ctx& c) {
            c.m.CampiIncollonati = false;
            c.add("CUSTOMERS#", { q("NAME") });
            c.add("Items#", { q("unit price") });
            c.add("ORDERS#", { q("ID") });
            // Items is reachable only through ORDERS, so its join is written last although its
            // window was added second; the select list keeps the window order. Bruno's order 3 has
            // no item and Carla has no order, and both stay with empty values because the joins
            // are left ones.
            c.join("K1", trqLeftJoin, "CUSTOMERS#", "ID", "ORDERS#", "CUSTID");
            c.join("K2", trqLeftJoin, "ORDERS#", "ID", "Items#", "ORDERID");
        },
        "SELECT DISTINCT CUSTOMERS#.NAME,\"Items#\".\"unit price\",ORDERS#.ID\n"
        "FROM (CUSTOMERS#\n"
        "LEFT JOIN ORDERS# ON CUSTOMERS#.ID = ORDERS#.CUSTID)\n"
        "LEFT JOIN \"Items#\" ON ORDERS#.ID = \"Items#\".ORDERID",
        "SELECT DISTINCT \"CUSTOMERS#\".\"NAME\",\"Items#\".\"unit price\",\"ORDERS#\".\"ID\"\n"
        "FROM (\"CUSTOMERS#\"\n"
        "LEFT JOIN \"ORDERS#\" ON \"CUSTOMERS#\".\"ID\" = \"ORDERS#\".\"CUSTID\")\n"
        "LEFT JOIN \"Items#\" ON \"ORDERS#\".\"ID\" = \"Items#\".\"ORDERID\"",
        "SELECT DISTINCT CUSTOMERS#.NAME,`Items#`.`unit price`,ORDERS#.ID\n"
        "FROM (CUSTOMERS#\n"
        "LEFT JOIN ORDERS# ON CUSTOMERS#.ID = ORDERS#.CUSTID)\n"
        "LEFT JOIN `Items#` ON ORDERS#.ID = `Items#`.ORDERID",
        nullptr, { q("Anna|8|2"), q("Anna|9|1"), q("Bruno||3"), q("Carla||") } },
    { "RelinkedTablesDrawnBackward",
        [](Ctx& c) {
            c.m.CampiIncollonati = false;
            c.add("CUSTOMERS#", { q("NAME") });
            c.add("Items#", { q("unit price") });
            c.add("ORDERS#", { q("ID") });
            // The rules are drawn from the table still to be joined towards the one already in the
            // text. A left join that keeps ORDERS must therefore be written as CUSTOMERS RIGHT
            // JOIN ORDERS. The last join keeps Items, so the two items decide the rows.
            c.join("K1", trqLeftJoin, "ORDERS#", "CUSTID", "CUSTOMERS#", "ID");
            c.join("K2", trqLeftJoin, "Items#", "ORDERID", "ORDERS#", "ID");
        },
        "SELECT DISTINCT CUSTOMERS#.NAME,\"Items#\".\"unit price\",ORDERS#.ID\n"
        "FROM (CUSTOMERS#\n"
        "RIGHT JOIN ORDERS# ON ORDERS#.CUSTID = CUSTOMERS#.ID)\n"
        "RIGHT JOIN \"Items#\" ON \"Items#\".ORDERID = ORDERS#.ID",
        "SELECT DISTINCT \"CUSTOMERS#\".\"NAME\",\"Items#\".\"unit price\",\"ORDERS#\".\"ID\"\n"
        "FROM (\"CUSTOMERS#\"\n"
        "RIGHT JOIN \"ORDERS#\" ON \"ORDERS#\".\"CUSTID\" = \"CUSTOMERS#\".\"ID\")\n"
        "RIGHT JOIN \"Items#\" ON \"Items#\".\"ORDERID\" = \"ORDERS#\".\"ID\"",
        "SELECT DISTINCT CUSTOMERS#.NAME,`Items#`.`unit price`,ORDERS#.ID\n"
        "FROM (CUSTOMERS#\n"
        "RIGHT JOIN ORDERS# ON ORDERS#.CUSTID = CUSTOMERS#.ID)\n"
        "RIGHT JOIN `Items#` ON `Items#`.ORDERID = ORDERS#.ID",
        nullptr, { q("Anna|8|2"), q("Anna|9|1") } },
    { "OneWhereClauseWithOrParenthesisedAndNot",
        [](Ctx& c) {
            c.m.CampiIncollonati = false;
            c.add("ORDERS#", { q("ID") });
            // The OR needs its parentheses, since AND binds tighter. With them order 2 (total 150,
            // customer 10) is ruled out by the NOT and only order 3 remains; without them 150 >
            // 100 alone would let order 2 through.
            c.where("W1", "{ORDERS#}.{TOTAL} > 100 OR {ORDERS#}.{TOTAL} = 0");
            c.where("W2", "{ORDERS#}.{CUSTID} = 10", "NOT");
            c.in("ORDERS#", "CUSTID", "SELECT {ID} FROM {CUSTOMERS#}", "AND");
        },
        "SELECT DISTINCT ORDERS#.ID\n"
        "FROM ORDERS#\n"
        "WHERE (ORDERS#.TOTAL > 100 OR ORDERS#.TOTAL = 0)\n"
        " AND NOT ORDERS#.CUSTID = 10\n"
        " AND  ORDERS#.CUSTID IN (SELECT ID FROM CUSTOMERS#)",
        "SELECT DISTINCT \"ORDERS#\".\"ID\"\n"
        "FROM \"ORDERS#\"\n"
        "WHERE (\"ORDERS#\".\"TOTAL\" > 100 OR \"ORDERS#\".\"TOTAL\" = 0)\n"
        " AND NOT \"ORDERS#\".\"CUSTID\" = 10\n"
        " AND  \"ORDERS#\".\"CUSTID\" IN (SELECT \"ID\" FROM \"CUSTOMERS#\")",
        nullptr, nullptr, { q("3") } },
    { "EveryHavingRuleIsWritten",
        [](Ctx& c) {
            c.m.CampiIncollonati = false;
            c.add("ORDERS#", { q("CUSTID") });
            // SUM is added first, yet COUNT comes first in the text, in the select list and in
            // HAVING alike. Customer 10 has two orders adding up to 200; customers 20 and 30 have
            // one order each and fail the count.
            c.having("ORDERS#", "TOTAL", "SUM", ">", "10");
            c.having("ORDERS#", "ID", "COUNT", ">=", "2");
        },
        "SELECT DISTINCT ORDERS#.CUSTID\n"
        ",COUNT(ORDERS#.ID)\n"
        ",SUM(ORDERS#.TOTAL)\n"
        "FROM ORDERS#\n"
        "GROUP BY ORDERS#.CUSTID\n"
        "HAVING COUNT(ORDERS#.ID)>= 2\n"
        " AND SUM(ORDERS#.TOTAL)> 10",
        "SELECT DISTINCT \"ORDERS#\".\"CUSTID\"\n"
        ",COUNT(\"ORDERS#\".\"ID\")\n"
        ",SUM(\"ORDERS#\".\"TOTAL\")\n"
        "FROM \"ORDERS#\"\n"
        "GROUP BY \"ORDERS#\".\"CUSTID\"\n"
        "HAVING COUNT(\"ORDERS#\".\"ID\")>= 2\n"
        " AND SUM(\"ORDERS#\".\"TOTAL\")> 10",
        nullptr, nullptr, { q("10|2|200") } },
    { "CastAndAliasInTheSelectListAndGroupBy",
        [](Ctx& c) {
            c.m.CampiIncollonati = false;
            c.add("ORDERS#", { q("CUSTID"), q("Descr") });
            // A cast column would lose its name, so it is given back with AS CUSTID. GROUP BY
            // repeats the cast itself and leaves out both aliases. Descr differs in each order, so
            // there are four groups and MAX returns the order's own total.
            c.m.Rules.Replace(QueryRuleKeys::cast(c.n("ORDERS#"), q("CUSTID")),
                tRuleQuery(trqCast, c.n("ORDERS#"), q("CUSTID"),
                    c.x("CAST({ORDERS#}.{CUSTID} AS INTEGER)"), {}, {}));
            c.m.AddAs(c.n("ORDERS#"), q("Descr"), q("TEXT1"), QString());
            c.aggregate("ORDERS#", "TOTAL", "MAX", "TOP");
        },
        "SELECT DISTINCT CAST(ORDERS#.CUSTID AS INTEGER) AS CUSTID,ORDERS#.\"Descr\" AS TEXT1\n"
        ",MAX(ORDERS#.TOTAL) AS TOP\n"
        "FROM ORDERS#\n"
        "GROUP BY CAST(ORDERS#.CUSTID AS INTEGER),ORDERS#.\"Descr\"",
        "SELECT DISTINCT CAST(\"ORDERS#\".\"CUSTID\" AS INTEGER) AS \"CUSTID\","
        "\"ORDERS#\".\"Descr\" AS \"TEXT1\"\n"
        ",MAX(\"ORDERS#\".\"TOTAL\") AS TOP\n"
        "FROM \"ORDERS#\"\n"
        "GROUP BY CAST(\"ORDERS#\".\"CUSTID\" AS INTEGER),\"ORDERS#\".\"Descr\"",
        "SELECT DISTINCT CAST(ORDERS#.CUSTID AS INTEGER) AS CUSTID,ORDERS#.`Descr` AS TEXT1\n"
        ",MAX(ORDERS#.TOTAL) AS TOP\n"
        "FROM ORDERS#\n"
        "GROUP BY CAST(ORDERS#.CUSTID AS INTEGER),ORDERS#.`Descr`",
        nullptr, { q("10|a|50"), q("10|b|150"), q("20|c|0"), q("30|d|70") } },
    { "Union",
        [](Ctx& c) {
            c.m.CampiIncollonati = false;
            c.add("ORDERS#", { q("ID") });
            // The union text is appended behind the finished select. Order ids 1 to 4 and item ids
            // 100 and 101 come back, listed here in text order, where 100 stands before 2.
            c.m.Rules.Replace(q("U1"),
                tRuleQuery(
                    trqUnion, QString(), QString(), c.x("SELECT {ID} FROM {Items#}"), {}, {}));
        },
        "SELECT DISTINCT ORDERS#.ID\n"
        "FROM ORDERS#\n"
        "UNION SELECT ID FROM \"Items#\"",
        "SELECT DISTINCT \"ORDERS#\".\"ID\"\n"
        "FROM \"ORDERS#\"\n"
        "UNION SELECT \"ID\" FROM \"Items#\"",
        "SELECT DISTINCT ORDERS#.ID\n"
        "FROM ORDERS#\n"
        "UNION SELECT ID FROM `Items#`",
        nullptr, { q("1"), q("100"), q("101"), q("2"), q("3"), q("4") } },
    { "TableOfASecondSchemaKeepsItsQualifier",
        [](Ctx& c) {
            c.m.CampiIncollonati = false;
            c.add("ORDERS#", { q("ID") });
            c.add("@.ARCHIVE#", { q("ID") });
            // The archive holds one row, id 7 of customer 10, so it meets orders 1 and 2. The
            // qualifier has to appear in the select list, the join and the WHERE alike.
            c.join("J1", trqInnerJoin, "ORDERS#", "CUSTID", "@.ARCHIVE#", "CUSTID");
            c.where("W1", "{@.ARCHIVE#}.{ID} = 7");
        },
        nullptr,
        "SELECT DISTINCT \"ORDERS#\".\"ID\",\"@\".\"ARCHIVE#\".\"ID\" AS \"ID_1\"\n"
        "FROM \"ORDERS#\"\n"
        "INNER JOIN \"@\".\"ARCHIVE#\" ON \"ORDERS#\".\"CUSTID\" = \"@\".\"ARCHIVE#\".\"CUSTID\"\n"
        "WHERE \"@\".\"ARCHIVE#\".\"ID\" = 7",
        "SELECT DISTINCT ORDERS#.ID,`@`.ARCHIVE#.ID AS ID_1\n"
        "FROM ORDERS#\n"
        "INNER JOIN `@`.ARCHIVE# ON ORDERS#.CUSTID = `@`.ARCHIVE#.CUSTID\n"
        "WHERE `@`.ARCHIVE#.ID = 7",
        nullptr, { q("1|7"), q("2|7") }, "schemas" },
    // Local SQL names replace whole names only: ORDERS never inside ORDERS_OLD.
    { "LocalSqlNames",
        [](Ctx& c) {
            c.m.CampiIncollonati = false;
            c.m.UseLocalSQL = true;
            c.add("ORDERS#", { q("ID") }).LocalName = q("L_ORDERS");
            c.add("CUSTOMERS#", { q("NAME") }).LocalName = q("L_CUSTOMERS");
            c.join("J1", trqLeftJoin, "ORDERS#", "CUSTID", "CUSTOMERS#", "ID");
            // The word ORDERS before a dot becomes L_ORDERS, while ORDERS_OLD and the quoted text
            // 'ORDERS.' stay. The minimum of ORDERS_OLD is 60, so orders 2 (150) and 4 (70) pass;
            // order 4 belongs to customer 30, who is not in the table, and has an empty name.
            c.where("W1", "ORDERS.TOTAL > (SELECT MIN(TOTAL) FROM ORDERS_OLD) AND 'ORDERS.' <> ''");
        },
        "SELECT DISTINCT L_ORDERS.ID,L_CUSTOMERS.NAME\n"
        "FROM L_ORDERS\n"
        "LEFT JOIN L_CUSTOMERS ON L_ORDERS.CUSTID = L_CUSTOMERS.ID\n"
        "WHERE L_ORDERS.TOTAL > (SELECT MIN(TOTAL) FROM ORDERS_OLD) AND 'ORDERS.' <> ''",
        nullptr, nullptr, nullptr, { q("2|Anna"), q("4|") }, "SQLite" },
};

// Points into kCases, which lives as long as the program, so copying a Param is cheap and the
// pointer stays valid.
struct Param {
    Server server;
    const Case* c;
};

// GoogleTest uses this to print the parameter in its messages; without it the raw bytes of the
// struct would appear.
std::ostream& operator<<(std::ostream& os, const Param& p)
{
    return os << p.server.name << "_" << p.c->name;
}

// Pairs each server with each case, also those a server cannot run; the test body skips these, so
// they show up as skipped rather than vanish.
std::vector<Param> params()
{
    std::vector<Param> out;
    for (const Server& s : kServers)
        for (const Case& c : kCases)
            out.push_back({ s, &c });
    return out;
}

// Makes a fresh set of tables for each pair of server and case and drops them afterwards. SetUp
// fills the syntax, suffix and schema first, because make() and name() depend on them.
class SqlOnServer : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam().server;
        if (!querytest::openServer(s, m_conn, m_dir.path()))
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        m_syntax = plat::sqlSyntaxOf(m_conn.DriverName());
        // A random six-digit suffix keeps runs sharing one server apart. SQLite needs none, as its
        // database lies in this test's own temporary directory.
        if (s.server)
            m_suffix
                = q("_") + QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        const QString kind = QLatin1String(s.name);
        if (kind == QLatin1String("PostgreSQL"))
            m_schema = q("sg_sales");
        else if (kind == QLatin1String("MariaDB"))
            m_schema = q("calpurna_test_sg");
        // Order 4 names customer 30, who does not exist, and customer 40 has no order, so inner,
        // left and right joins give different rows. Changing a value here changes the expected
        // rows of several cases.
        make(q("ORDERS#"), q("%1 INTEGER, %2 INTEGER, %3 INTEGER, %4 VARCHAR(20), %5 INTEGER"),
            { q("ID"), q("CUSTID"), q("TOTAL"), q("Descr"), q("ORDER") },
            { q("1, 10, 50, 'a', 1"), q("2, 10, 150, 'b', 2"), q("3, 20, 0, 'c', 3"),
                q("4, 30, 70, 'd', 4") });
        make(q("CUSTOMERS#"), q("%1 INTEGER, %2 VARCHAR(20)"), { q("ID"), q("NAME") },
            { q("10, 'Anna'"), q("20, 'Bruno'"), q("40, 'Carla'") });
        make(q("Items#"), q("%1 INTEGER, %2 INTEGER, %3 INTEGER"),
            { q("ID"), q("ORDERID"), q("unit price") }, { q("100, 1, 9"), q("101, 2, 8") });
        // The schema name is still empty on SQLite and Firebird, so the archive table is left out
        // there and the cases marked schemas skip.
        if (!m_schema.isEmpty()) {
            const QString create = kind == QLatin1String("MariaDB")
                ? q("CREATE DATABASE IF NOT EXISTS ") + m_schema
                : q("CREATE SCHEMA IF NOT EXISTS ") + m_schema;
            try {
                exec(create);
            } catch (const plat::Error&) {
                // Another case of this program, run at the same moment, made it first:
                // PostgreSQL's IF NOT EXISTS does not wait for a creation not yet committed.
                exec(create);
            }
            make(q("@.ARCHIVE#"), q("%1 INTEGER, %2 INTEGER"), { q("ID"), q("CUSTID") },
                { q("7, 10") });
        }
        if (!s.server) {
            // The local tables are copies of the real ones: dropping the first two characters of
            // L_ORDERS gives the source ORDERS. The copies run after the inserts above, or they
            // would be empty.
            for (const char* t : { "L_ORDERS", "L_CUSTOMERS" })
                exec(q("CREATE TABLE %1 AS SELECT * FROM %2").arg(q(t), q(t).mid(2)));
            exec(q("CREATE TABLE ORDERS_OLD (TOTAL INTEGER)"));
            exec(q("INSERT INTO ORDERS_OLD VALUES (60)"));
        }
    }
    // Runs even when SetUp skipped or failed, so the connection may be closed and just some of the
    // tables made. The SQLite file goes away with the temporary directory. The schema itself
    // stays, since other cases may be using it.
    void TearDown() override
    {
        if (!m_conn.Connected() || !GetParam().server.server)
            return;
        for (const QString& t : m_made) {
            // A drop that fails is passed over so that the remaining tables are still tried.
            try {
                m_conn.ExecSQL(q("DROP TABLE ") + plat::quoteQualifiedName(m_syntax, t));
            } catch (const plat::Error&) {
            }
        }
    }
    // Must replace the same marks as Ctx::n, because the expected text goes through here and the
    // model through there. It works on a copy, as replace changes the string in place.
    QString name(const QString& t) const
    {
        return QString(t).replace(QLatin1Char('#'), m_suffix).replace(QLatin1Char('@'), m_schema);
    }
    void exec(const QString& sql) { m_conn.ExecSQL(sql); }
    void make(const QString& table, const QString& columns, const QStringList& names,
        const QStringList& rows)
    {
        const QString t = name(table);
        QString cols = columns;
        // Each call fills the lowest marker still open, so the names must be listed in the order
        // of %1, %2 and so on. They are quoted per dialect, which keeps Descr and unit price
        // spelled as given.
        for (const QString& n : names)
            cols = cols.arg(plat::quoteIdentifier(m_syntax, n));
        const QString quoted = plat::quoteQualifiedName(m_syntax, t);
        exec(q("CREATE TABLE %1 (%2)").arg(quoted, cols));
        // Noted after the table exists and before the inserts, so a failing insert still leaves it
        // on the list for TearDown. The name is kept unquoted, because the drop quotes it.
        m_made << t;
        for (const QString& r : rows)
            exec(q("INSERT INTO %1 VALUES (%2)").arg(quoted, r));
    }

    // Declared before the connection and so destroyed after it: the directory is removed once the
    // connection object is gone.
    QTemporaryDir m_dir;
    plat::Connection m_conn;
    plat::SqlSyntax m_syntax;
    QString m_suffix;
    QString m_schema;
    QStringList m_made;
};

TEST_P(SqlOnServer, TextAsExpectedAndRowsReadBack)
{
    const Server& s = GetParam().server;
    const Case& c = *GetParam().c;
    const QString kind = QLatin1String(s.name);
    if (c.only && QLatin1String(c.only) == QLatin1String("SQLite") && s.server)
        GTEST_SKIP() << "local SQL runs on SQLite";
    if (c.only && QLatin1String(c.only) == QLatin1String("schemas") && m_schema.isEmpty())
        GTEST_SKIP() << s.name << " has no second schema here";
    // Starts from the SQLite text and replaces it where the dialect has its own. PostgreSQL takes
    // its text unconditionally, even a null one, which the assertion below then reports as a gap
    // in the table.
    const char* expected = c.sqlite;
    if (kind == QLatin1String("PostgreSQL"))
        expected = c.pg;
    else if (kind == QLatin1String("MariaDB") && c.maria)
        expected = c.maria;
    else if (kind == QLatin1String("Firebird") && c.firebird)
        expected = c.firebird;
    ASSERT_NE(expected, nullptr);

    TQueryManagerQV m;
    m.OrigineConnection = &m_conn;
    m.RootManager = &m;
    Ctx ctx { m, m_suffix, m_schema, m_syntax };
    c.build(ctx);
    // An ASSERT inside a build function leaves just that function, so the failure has to be looked
    // for here before going on with a half-built model.
    if (::testing::Test::HasFatalFailure())
        return;
    QStringList lines;
    ASSERT_EQ(m.GetSQL(lines), TQueryManagerQV::SqlGenResult::Generated);
    EXPECT_EQ(lines.join(u'\n'), name(q(expected)));

    plat::Query query(&m_conn);
    try {
        // An exact text match does not prove that the server accepts it, so the text is run too. A
        // refusal is reported together with the SQL.
        query.Open(lines.join(u'\n'));
    } catch (const plat::Error& e) {
        FAIL() << "the server refused the text: " << e.message().toStdString() << "\n"
               << lines.join(u'\n').toStdString();
    }
    QStringList rows = querytest::rowsOf(query);
    // The queries carry no ORDER BY, so the server may return rows in any order. Both sides are
    // compared sorted as text, which is why the lists in kCases must be sorted the same way.
    rows.sort();
    EXPECT_EQ(rows, c.rows);
}

// The name built here becomes part of the test's name and must be unique and made of letters,
// digits and underscores, so a case name cannot hold blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Dialects, SqlOnServer, ::testing::ValuesIn(params()), [](const auto& info) {
        return std::string(info.param.server.name) + "_" + info.param.c->name;
    });

// The literals the model writes are read by each server as the values they stand for: the
// row holding the date, the boolean and the text is found by them, and by the false literal
// not.
class LiteralsOnServer : public ::testing::TestWithParam<Server> { };

TEST_P(LiteralsOnServer, DateBooleanAndTextLiteralsFindTheirRow)
{
    const Server& s = GetParam();
    QTemporaryDir dir;
    plat::Connection conn;
    if (!querytest::openServer(s, conn, dir.path()))
        SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
    const plat::SqlSyntax syn = plat::sqlSyntaxOf(conn.DriverName());
    const QString kind = QLatin1String(s.name);
    const QString table = plat::quoteIdentifier(
        syn, q("LIT_") + QString::number(QRandomGenerator::global()->bounded(100000, 999999)));
    const bool maria = kind == QLatin1String("MariaDB");
    const bool sqlite = kind == QLatin1String("SQLite");
    // SQLite has no date or boolean type of its own, so the date is kept as text and the flag as a
    // number. This is why its literals must match the stored form exactly: '2024-03-05' and 1.
    conn.ExecSQL(
        q("CREATE TABLE %1 (D %2, B %3, T VARCHAR(20))")
            .arg(table, sqlite ? q("TEXT") : q("DATE"), sqlite ? q("INTEGER") : q("BOOLEAN")));
    // Written by hand for each server, apart from the literals under test.
    conn.ExecSQL(q("INSERT INTO %1 VALUES (%2, %3, %4)")
                     .arg(table, sqlite || maria ? q("'2024-03-05'") : q("DATE '2024-03-05'"),
                         sqlite || maria ? q("1") : q("TRUE"),
                         maria ? q("'O''Hara\\\\b'") : q("'O''Hara\\b'")));
    TQueryManagerQV m;
    m.OrigineConnection = &conn;
    // Builds a fresh query with the literals under test and counts the matching rows; the flag is
    // the one part that varies between the two calls.
    const auto count = [&](int flag) {
        plat::Query query(&conn);
        // FixValueSQL just escapes the content, so the quotes around %4 are written here, whereas
        // the date and boolean texts bring whatever quotes they need.
        query.Open(q("SELECT COUNT(*) FROM %1 WHERE D = %2 AND B = %3 AND T = '%4'")
                       .arg(table, m.DateToSQL(QDate(2024, 3, 5)), m.BoolToSQL(flag),
                           m.FixValueSQL(q("O'Hara\\b"))));
        return querytest::rowsOf(query);
    };
    EXPECT_EQ(count(1), QStringList { q("1") });
    // Date and text still match, so a count of 0 shows that the false literal alone rules the row
    // out. These are EXPECT checks, so a wrong count does not keep the drop below from running.
    EXPECT_EQ(count(0), QStringList { q("0") });
    conn.ExecSQL(q("DROP TABLE ") + table);
}

INSTANTIATE_TEST_SUITE_P(Servers, LiteralsOnServer, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

// The edge cases of the text, on SQLite: tables M, X and Y with fields ID, A, B and lower-case
// c, each case one model and its expected text.
struct EdgeCase {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture; they get add as an argument
    // instead. Its last parameter marks the window as a support window.
    void (*build)(
        TQueryManagerQV& m, const std::function<void(const char*, QStringList, bool)>& add);
    // An empty string means that no text may be generated at all.
    const char* expected;
};

// Fills the second table and field after construction, as the constructor takes just the first
// pair. Names and expressions are used as given, without the # and brace marks of Ctx.
void rule(TQueryManagerQV& m, const char* key, TTypeRuleQuery kind, const char* t1, const char* f1,
    const char* t2 = "", const char* f2 = "", const char* expr = "", const char* op = "")
{
    tRuleQuery r(kind, q(t1), q(f1), q(expr), q(op), QString());
    r.Table2 = q(t2);
    r.Field2 = q(f2);
    m.Rules.Replace(q(key), r);
}

const EdgeCase kEdges[] = {
    { "OneWindowNoRules",
        [](TQueryManagerQV& m, const auto& add) {
            m.CampiIncollonati = false;
            add("M", { q("A"), q("c") }, false);
        },
        "SELECT DISTINCT M.A,M.\"c\"\nFROM M" },
    // No ticked field and no rule-made item: no text (the Query page says why, IDS_QM06).
    { "NoTickedField", [](TQueryManagerQV&, const auto& add) { add("M", {}, false); }, "" },
    { "NestedInIsAPlainSelect",
        [](TQueryManagerQV& m, const auto& add) {
            // A select nested in an IN loses its DISTINCT. The line break after SELECT comes from
            // CampiIncollonati, left at its default here.
            m.NestedIn = true;
            add("M", { q("ID") }, false);
        },
        "SELECT \nM.ID\nFROM M" },
    { "UnjoinedWindowLastGetsNoLine",
        [](TQueryManagerQV& m, const auto& add) {
            // Y has no join and comes last, so the text is still generated, but Y's ticked field A
            // is left out along with its join line.
            m.CampiIncollonati = false;
            add("M", { q("ID") }, false);
            add("X", { q("A") }, false);
            add("Y", { q("A") }, false);
            rule(m, "J", trqLeftJoin, "M", "ID", "X", "ID");
        },
        "SELECT DISTINCT M.ID,X.A\nFROM M\nLEFT JOIN X ON M.ID = X.ID" },
    { "UnjoinedWindowBeforeAJoinedOneGivesNothing",
        [](TQueryManagerQV& m, const auto& add) {
            // The same windows and rule as in the case before, but with the unjoined Y ahead of X.
            // The position alone decides that nothing is generated.
            add("M", { q("ID") }, false);
            add("Y", { q("A") }, false);
            add("X", { q("A") }, false);
            rule(m, "J", trqLeftJoin, "M", "ID", "X", "ID");
        },
        "" },
    { "SupportWindowIsSkipped",
        [](TQueryManagerQV& m, const auto& add) {
            m.CampiIncollonati = false;
            add("M", { q("ID") }, false);
            // Marked as support, Y counts neither as a missing link nor as a source of columns,
            // although it stands between the joined windows and has a ticked field.
            add("Y", { q("A") }, true);
            add("X", { q("A") }, false);
            rule(m, "J", trqLeftJoin, "M", "ID", "X", "ID");
        },
        "SELECT DISTINCT M.ID,X.A\nFROM M\nLEFT JOIN X ON M.ID = X.ID" },
    { "MultiConditionJoinAndASecondRuleOfTheSamePair",
        [](TQueryManagerQV& m, const auto& add) {
            m.CampiIncollonati = false;
            add("M", { q("ID") }, false);
            add("X", {}, false);
            add("Y", {}, false);
            rule(m, "J1", trqLeftJoin, "M", "A", "X", "A");
            rule(m, "J2", trqLeftJoin, "M", "B", "X", "B");
            // Repeats the condition of J1 under another key; it must be written once, so the join
            // has two conditions and not three.
            rule(m, "J3", trqLeftJoin, "M", "A", "X", "A");
            rule(m, "J4", trqInnerJoin, "X", "ID", "Y", "ID");
        },
        "SELECT DISTINCT M.ID\nFROM (M\nLEFT JOIN X ON (M.A = X.A AND M.B = X.B))\n"
        "INNER JOIN Y ON X.ID = Y.ID" },
    // The Parts' order would put Y's line first: Y is joined only through X.
    { "JoinsFollowTheTablesAsTheyConnect",
        [](TQueryManagerQV& m, const auto& add) {
            m.CampiIncollonati = false;
            add("M", { q("ID") }, false);
            add("X", {}, false);
            add("Y", {}, false);
            // A1 comes first by key, but neither of its tables is in the text yet. X has to enter
            // through A2 before Y can be joined to it. Both rules start at the new table, so their
            // left joins turn into right ones.
            rule(m, "A1", trqLeftJoin, "Y", "ID", "X", "ID");
            rule(m, "A2", trqLeftJoin, "X", "ID", "M", "ID");
        },
        "SELECT DISTINCT M.ID\nFROM (M\nRIGHT JOIN X ON X.ID = M.ID)\nRIGHT JOIN Y ON Y.ID = "
        "X.ID" },
    // A second join between two tables already introduced adds its condition.
    { "SecondJoinBetweenTheSameTablesAddsItsCondition",
        [](TQueryManagerQV& m, const auto& add) {
            m.CampiIncollonati = false;
            add("M", { q("ID") }, false);
            add("X", {}, false);
            rule(m, "J1", trqLeftJoin, "M", "ID", "X", "ID");
            // The join keeps the kind of J1: the inner kind of J2 is lost and its condition is
            // appended with AND. Unlike two rules of the same kind, these get no parentheses.
            rule(m, "J2", trqInnerJoin, "M", "A", "X", "A");
        },
        "SELECT DISTINCT M.ID\nFROM M\nLEFT JOIN X ON M.ID = X.ID AND M.A = X.A" },
    { "RuleItemsWithoutSelectedFields",
        [](TQueryManagerQV& m, const auto& add) {
            add("M", {}, false);
            rule(m, "C1", trqCalcField, "M", "", "", "", "M.A + 1 AS A1");
            // A cast takes effect on a ticked field. B is not ticked, so this rule leaves no
            // trace, while the calculated field and the aggregate make columns of their own.
            m.Rules.Replace(QueryRuleKeys::cast(q("M"), q("B")),
                tRuleQuery(trqCast, q("M"), q("B"), q("CAST(M.B AS TEXT)"), {}, {}));
            tRuleQuery agg(trqAggregate, q("M"), q("B"), q("M.B"), q("COUNT"), QString());
            m.Rules.Replace(QueryRuleKeys::aggregate(q("M"), q("B"), q("COUNT")), agg);
        },
        "SELECT DISTINCT \nM.A + 1 AS A1\n,COUNT(M.B)\nFROM M" },
    { "InFieldExpressionIsNotQuotedAndAConditionLineBreaks",
        [](TQueryManagerQV& m, const auto& add) {
            m.CampiIncollonati = false;
            add("M", { q("ID") }, false);
            rule(m, "W1", trqWhere, "", "", "", "", "M.A > 0\nAND M.B > 0");
            // The parentheses in COUNT(A) would normally force quotes, but an IN rule must leave
            // an expression as it is. The temporary byte array behind constData lives until the
            // end of this statement, long enough for the call.
            rule(m, QueryRuleKeys::in(q("M"), q("COUNT(A)")).toUtf8().constData(), trqIn, "M",
                "COUNT(A)", "", "", "SELECT 1", "OR");
            // NOT moves in front of IN and the rule is linked with AND, whereas the OR of the rule
            // before is used as the link itself.
            rule(m, QueryRuleKeys::in(q("M"), q("c")).toUtf8().constData(), trqIn, "M", "c", "", "",
                "SELECT 2", "NOT");
        },
        "SELECT DISTINCT M.ID\nFROM M\nWHERE M.A > 0\nAND M.B > 0\n OR M.COUNT(A) IN (SELECT 1)\n"
        " AND M.\"c\" NOT IN (SELECT 2)" },
    { "LocalNameEqualToTheTableNameChangesNothing",
        [](TQueryManagerQV& m, const auto& add) {
            m.CampiIncollonati = false;
            m.UseLocalSQL = true;
            add("M", { q("ID") }, false);
        },
        "SELECT DISTINCT M.ID\nFROM M" },
};

TEST(QuerySqlGeneration, EdgeCasesAsATable)
{
    for (const EdgeCase& c : kEdges) {
        // Each case gets its own directory and database, so nothing is carried over. The directory
        // is declared first and therefore outlives the connection.
        QTemporaryDir dir;
        plat::Connection conn;
        conn.setDriverName(q("SQLite"));
        conn.setParamValue(q("Database"), dir.filePath(q("e.db")));
        conn.Open();
        for (const char* t : { "M", "X", "Y" })
            conn.ExecSQL(
                q("CREATE TABLE %1 (ID INTEGER, A INTEGER, B INTEGER, \"c\" INTEGER)").arg(q(t)));
        TQueryManagerQV m;
        m.OrigineConnection = &conn;
        m.RootManager = &m;
        // Gives the cases a short way to add a window and sets all its ticks, so fields outside
        // the list are unticked whatever AddTable chose.
        c.build(m, [&m](const char* table, const QStringList& ticked, bool support) {
            m.AddTable(q("CON"), QString(), q(table), 0, support, {}, {}, false);
            for (FieldCheck& f : m.GetFormTable().back()->CheckListBox1)
                f.Checked = ticked.contains(f.Name);
        });
        QStringList lines;
        // The result code is not looked at, because cases without text are expected here as well.
        // The text is compared but not run, so a case may hold SQL that SQLite would refuse.
        m.GetSQL(lines);
        EXPECT_EQ(lines.join(u'\n'), q(c.expected)) << c.name;
    }
}

// The generation's own answers, without a server.
TEST(QuerySqlGeneration, EmptyGenerationsCarryTheirReason)
{
    TQueryManagerQV m;
    // Starts with an old line to show that a failed generation clears the list, so a caller cannot
    // mistake a previous query for the new one.
    QStringList lines { q("old") };
    EXPECT_EQ(m.GetSQL(lines), TQueryManagerQV::SqlGenResult::NoWindow);
    EXPECT_TRUE(lines.isEmpty());
    for (auto r :
        { TQueryManagerQV::SqlGenResult::NoWindow, TQueryManagerQV::SqlGenResult::UnlinkedWindow,
            TQueryManagerQV::SqlGenResult::NoTable })
        EXPECT_FALSE(TQueryManagerQV::SqlGenResultText(r).isEmpty());
    EXPECT_TRUE(
        TQueryManagerQV::SqlGenResultText(TQueryManagerQV::SqlGenResult::Generated).isEmpty());
}

TEST(QuerySqlGeneration, AliasViewAndEraseReplaceWholeNamesOnly)
{
    TQueryManagerQV m;
    // The alias map is filled by hand, so the replacement is tested without windows, rules or a
    // connection.
    m.TableAlias.emplace(q("ORDERS"), q("A"));
    m.TableAlias.emplace(q("DATA"), q("B"));
    const QStringList lines { q("SELECT DISTINCT ORDERS.ID,ORDERS_OLD.ID,DATA.X AS ORDERS"),
        q("FROM ORDERS"), q("LEFT JOIN DATA ON ORDERS.ID = DATA.ID"),
        q("WHERE 'ORDERS.' <> '' AND XDATA.Y = 1") };
    // A qualifier before a dot is replaced, while a table after FROM or JOIN keeps its name and
    // gets the alias behind it. The column alias ORDERS, the longer names ORDERS_OLD and XDATA and
    // the quoted text stay. Each line ends in a carriage return and line feed, the last one too.
    EXPECT_EQ(m.FormatWithAlish(lines),
        q("SELECT DISTINCT A.ID,ORDERS_OLD.ID,B.X AS ORDERS\r\n"
          "FROM ORDERS A\r\n"
          "LEFT JOIN DATA B ON A.ID = B.ID\r\n"
          "WHERE 'ORDERS.' <> '' AND XDATA.Y = 1\r\n"));
    QStringList erased { q("SELECT A.ID, DATA.X, A.Y FROM T A") };
    // DATA.X also contains the characters A. and would become DATX under a plain text replacement.
    // The table alias in T A has no dot after it and stays.
    m.EraseAlias(erased, q("A"));
    EXPECT_EQ(erased, QStringList { q("SELECT ID, DATA.X, Y FROM T A") });
}

TEST(QuerySqlGeneration, AliasLettersSkipJAndGoOnUniqueAfterTheTwentyFifth)
{
    QTemporaryDir dir;
    plat::Connection conn;
    conn.setDriverName(q("SQLite"));
    conn.setParamValue(q("Database"), dir.filePath(q("a.db")));
    conn.Open();
    TQueryManagerQV m;
    m.OrigineConnection = &conn;
    m.RootManager = &m;
    for (int i = 0; i < 27; ++i) {
        // Two digits with a leading zero make T07 sort before T10, so the names and the rule keys
        // sort in the order in which the tables are added.
        const QString t = q("T%1").arg(i, 2, 10, QLatin1Char('0'));
        conn.ExecSQL(q("CREATE TABLE %1 (ID INTEGER)").arg(t));
        m.AddTable(q("CON"), QString(), t, 0, false, {}, {}, false);
        // Each further table is joined to T00, so no window is left unlinked. T00 itself needs no
        // rule.
        if (i > 0) {
            tRuleQuery r(trqInnerJoin, q("T00"), q("ID"), {}, {}, {});
            r.Table2 = t;
            r.Field2 = q("ID");
            m.Rules.Replace(t, r);
        }
    }
    m.RealisQuery();
    QStringList aliases;
    for (const auto& w : m.GetFormTable())
        aliases << w->AliasName;
    // Single letters serve the first 24 tables, leaving out J and K and placing Z before W. The
    // 25th alias is K0, so the 25 aliases joined here make 26 characters.
    EXPECT_EQ(aliases.mid(0, 25).join(QString()), q("ABCDEFGHILMNOPQRSTUVZWXYK0"));
    EXPECT_EQ(aliases.mid(25), (QStringList { q("K1"), q("K2") }));
}

TEST(QuerySqlGeneration, FieldClassesAndTheTypeOfAParametersField)
{
    plat::MemTable t;
    using plat::FieldType;
    // The order of this table is the order of the class numbers expected below. Several types
    // share a class: integer and single give 1, float and var-bytes give 5, byte and extended give
    // 7.
    const std::pair<const char*, FieldType> types[] = { { "S", FieldType::ftString },
        { "I", FieldType::ftInteger }, { "G", FieldType::ftSingle }, { "D", FieldType::ftDate },
        { "B", FieldType::ftBoolean }, { "F", FieldType::ftFloat }, { "V", FieldType::ftVarBytes },
        { "L", FieldType::ftBlob }, { "Y", FieldType::ftByte }, { "E", FieldType::ftExtended } };
    // The string field gets a length of 10; the other types are added with size 0.
    for (const auto& [name, type] : types)
        t.FieldDefs().Add(q(name), type, type == FieldType::ftString ? 10 : 0);
    t.CreateDataSet();
    QStringList classes;
    for (const auto& [name, type] : types)
        classes << QString::number(TQueryManagerQV::GetTipoCampo(*t.FieldByName(q(name))));
    EXPECT_EQ(classes.join(u','), q("0,1,1,2,3,5,5,6,7,7"));

    QTemporaryDir dir;
    plat::Connection conn;
    conn.setDriverName(q("SQLite"));
    conn.setParamValue(q("Database"), dir.filePath(q("p.db")));
    conn.Open();
    conn.ExecSQL(q("CREATE TABLE M (ID INTEGER, NAME VARCHAR(20))"));
    TQueryManagerQV m;
    m.OrigineConnection = &conn;
    m.RootManager = &m;
    m.AddTable(q("CON"), QString(), q("M"), 0, false, {}, {}, false);
    const FieldType id = m.GetFormTable().front()->DataSet->FieldByName(q("ID"))->DataType();
    const FieldType name = m.GetFormTable().front()->DataSet->FieldByName(q("NAME"))->DataType();
    // The later checks tell the two fields apart by their type alone, so they would prove nothing
    // if both types were equal.
    ASSERT_NE(id, name);
    tRuleQuery w1(trqWhere, q("M"), q("ID"), q("M.ID = :P1"), {}, {});
    // Val names the field and Fn the parameter, without its colon. With several parameters both
    // are lists split by semicolons and matched by position, as in the next rule, where P2 belongs
    // to the second NAME.
    w1.Val = q("ID");
    w1.Fn = q("P1");
    m.Rules.Replace(q("W1"), w1);
    tRuleQuery w2(trqWhere, q("M"), q("NAME"), q("M.NAME = :P1 OR M.NAME = :P2"), {}, {});
    w2.Val = q("NAME;NAME");
    w2.Fn = q("P1;P2");
    m.Rules.Replace(q("W2"), w2);
    EXPECT_EQ(m.GetFieldType(q("P1")), name); // the rule whose key sorts last
    EXPECT_EQ(m.GetFieldType(q("P2")), name);
    EXPECT_EQ(m.GetFieldType(q("P3")), FieldType::ftUnknown);
    // P1 was used by both rules and W2 decided its type. With W2 gone the lookup falls back to W1,
    // so the answer must follow the present rules.
    m.Rules.Remove(q("W2"));
    EXPECT_EQ(m.GetFieldType(q("P1")), id);
}

// Two origins' tables of one name are two tables of the query, with local-SQL names of their
// own.
TEST(QuerySqlGeneration, TwoOriginsTablesOfOneNameGetDistinctLocalNames)
{
    QTemporaryDir dir;
    plat::Connection c1;
    plat::Connection c2;
    TImporter i1;
    TImporter i2;
    int n = 0;
    // Sets up two databases, o1.db and o2.db, each with its own ORDERS table, and ties each
    // importer to one of them. The connections are declared before the importers and the manager,
    // so they are destroyed last.
    for (auto [conn, imp] : { std::pair { &c1, &i1 }, std::pair { &c2, &i2 } }) {
        conn->setDriverName(q("SQLite"));
        conn->setParamValue(q("Database"), dir.filePath(q("o%1.db").arg(++n)));
        conn->Open();
        conn->ExecSQL(q("CREATE TABLE ORDERS (ID INTEGER, TOTAL INTEGER)"));
        imp->Connection = conn;
    }
    TQueryManagerQV m;
    m.RootManager = &m;
    m.UseLocalSQL = true;
    m.CampiIncollonati = false;
    m.AddTableEsternal(q("North"), &i1, q("CON"), QString(), q("ORDERS"), 0, false, {}, {}, true);
    m.AddTableEsternal(q("South"), &i2, q("CON"), QString(), q("ORDERS"), 0, false, {}, {}, true);
    // The same table of the same origin again: it must not open a third window, as the size check
    // below shows.
    m.AddTableEsternal(q("South"), &i2, q("CON"), QString(), q("ORDERS"), 0, false, {}, {}, true);
    ASSERT_EQ(m.GetFormTable().size(), 2u);
    // The name inside the query and the local name both get the suffix, while the entry in the
    // query list keeps ORDERS, the name the table has in its own database.
    EXPECT_EQ(m.GetFormTable()[1]->TableName, q("ORDERS_2"));
    EXPECT_EQ(m.GetFormTable()[1]->LocalName, q("ORDERS_2"));
    EXPECT_EQ(m.GetQueryList()[1]->Name, q("ORDERS"));
    // Rules refer to tables by their name in the query, so the second origin is addressed as
    // ORDERS_2.
    tRuleQuery r(trqInnerJoin, q("ORDERS"), q("ID"), {}, {}, {});
    r.Table2 = q("ORDERS_2");
    r.Field2 = q("ID");
    m.Rules.Replace(q("J"), r);
    // Ticks TOTAL in both windows and clears the rest, so the two columns of one name meet in the
    // select list and the second must become TOTAL_1.
    for (const auto& w : m.GetFormTable())
        for (FieldCheck& f : w->CheckListBox1)
            f.Checked = f.Name == q("TOTAL");
    QStringList lines;
    ASSERT_EQ(m.GetSQL(lines), TQueryManagerQV::SqlGenResult::Generated);
    EXPECT_EQ(lines.join(u'\n'),
        q("SELECT DISTINCT ORDERS.TOTAL,ORDERS_2.TOTAL AS TOTAL_1\nFROM ORDERS\n"
          "INNER JOIN ORDERS_2 ON ORDERS.ID = ORDERS_2.ID"));
}

} // namespace

} // namespace querysqltest
