// The names and literals of generated SQL per dialect: the identifier rule of the generator
// and the SQL editor's completion (one function), table names part by part, and the
// boolean, date and text literals by the driver's kind.

#include "query/core/QuerySqlNames.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "query/core/TQueryManagerQV.h"

#include <gtest/gtest.h>

#include <QDate>

namespace querysqlnamestest {

namespace {

// Checks how names and values are turned into SQL text for several databases, using tables of
// inputs and expected strings and no server. A driver name becomes a plat::SqlSyntax, which goes
// with the name into QuerySql::CheckValidFieldName or QuerySql::TableName. The literal checks take
// another path: they set a driver name on a plat::Connection that is not opened, hang it on a
// TQueryManagerQV and call its conversion methods. The tests share no state, so a new name or
// driver is one more row in a table.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// A null driver stands for no connection and gives a default-made SqlSyntax. The standard column
// is checked with it: ORDER, quoted in the four named dialects, stays bare there.
plat::SqlSyntax syntax(const char* driver)
{
    return driver ? plat::sqlSyntaxOf(q(driver)) : plat::SqlSyntax {};
}

struct NameCase {
    const char* name;
    const char* standard; // no connection
    const char* sqlite;
    const char* pg;
    const char* maria;
    const char* firebird;
};

// PostgreSQL quotes every row, even CUSTOMER_ID, because it folds a bare name to lower case and
// would then look for customer_id. The other dialects leave plain upper-case names bare unless
// they are on the reserved list.
TEST(QuerySqlNames, IdentifierRulePerDialectAsATable)
{
    const NameCase cases[] = {
        { "CUSTOMER_ID", "CUSTOMER_ID", "CUSTOMER_ID", "\"CUSTOMER_ID\"", "CUSTOMER_ID",
            "CUSTOMER_ID" },
        { "customer_id", "\"customer_id\"", "\"customer_id\"", "\"customer_id\"", "`customer_id`",
            "\"customer_id\"" },
        { "Price", "\"Price\"", "\"Price\"", "\"Price\"", "`Price`", "\"Price\"" },
        { "A_1", "A_1", "A_1", "\"A_1\"", "A_1", "A_1" },
        { "2024", "\"2024\"", "\"2024\"", "\"2024\"", "`2024`", "\"2024\"" },
        { "", "\"\"", "\"\"", "\"\"", "``", "\"\"" },
        { "ORDER DATE", "\"ORDER DATE\"", "\"ORDER DATE\"", "\"ORDER DATE\"", "`ORDER DATE`",
            "\"ORDER DATE\"" },
        { "DATE", "\"DATE\"", "\"DATE\"", "\"DATE\"", "`DATE`", "\"DATE\"" },
        { "Size", "\"Size\"", "\"Size\"", "\"Size\"", "`Size`", "\"Size\"" },
        // Reserved words: each dialect's own list.
        { "ORDER", "ORDER", "\"ORDER\"", "\"ORDER\"", "`ORDER`", "\"ORDER\"" },
        { "USER", "USER", "USER", "\"USER\"", "USER", "\"USER\"" },
        { "KEY", "KEY", "\"KEY\"", "\"KEY\"", "`KEY`", "KEY" },
        { "POSITION", "POSITION", "POSITION", "\"POSITION\"", "`POSITION`", "\"POSITION\"" },
        // A quote inside a name is doubled, never closes the name early.
        { "A\"B", "\"A\"\"B\"", "\"A\"\"B\"", "\"A\"\"B\"", "`A\"B`", "\"A\"\"B\"" },
        { "A`B", "A`B", "A`B", "\"A`B\"", "`A``B`", "A`B" },
        // Letters beyond ASCII do not count.
        { "CITT\u00C0", "CITT\u00C0", "CITT\u00C0", "\"CITT\u00C0\"", "CITT\u00C0", "CITT\u00C0" },
    };
    for (const NameCase& c : cases) {
        const QString name = q(c.name);
        EXPECT_EQ(QuerySql::CheckValidFieldName(syntax(nullptr), name), q(c.standard)) << c.name;
        EXPECT_EQ(QuerySql::CheckValidFieldName(syntax("SQLite"), name), q(c.sqlite)) << c.name;
        EXPECT_EQ(QuerySql::CheckValidFieldName(syntax("PG"), name), q(c.pg)) << c.name;
        EXPECT_EQ(QuerySql::CheckValidFieldName(syntax("MySQL"), name), q(c.maria)) << c.name;
        EXPECT_EQ(QuerySql::CheckValidFieldName(syntax("FB"), name), q(c.firebird)) << c.name;
    }
    // With the third argument true the name comes back as given, although its blank and its lower
    // case would otherwise put it in backticks.
    EXPECT_EQ(QuerySql::CheckValidFieldName(syntax("MySQL"), q("a b"), true), q("a b"));
}

TEST(QuerySqlNames, EachOfTheNineteenCharactersQuotesOnEveryDialect)
{
    const QString chars = q(" #?*%+-$&^!\"\u00A3/()=@.");
    // Guards the input itself: the pound sign takes two bytes in UTF-8 but must decode to one
    // QChar, or the loop would test broken halves of it.
    ASSERT_EQ(chars.size(), 19);
    for (const char* driver : { "SQLite", "PG", "MySQL", "FB" }) {
        const plat::SqlSyntax s = syntax(driver);
        for (const QChar c : chars) {
            const QString name = q("AB") + c + q("C");
            // For # the name is AB#C. Comparing with quoteIdentifier leaves the quote style, and
            // the doubling of a double quote inside the name, to that function.
            EXPECT_EQ(QuerySql::CheckValidFieldName(s, name), plat::quoteIdentifier(s, name))
                << driver << " " << name.toStdString();
        }
    }
}

TEST(QuerySqlNames, TableNamesAreQuotedPartByPart)
{
    EXPECT_EQ(QuerySql::TableName(syntax("PG"), q("sales.orders")), q("\"sales\".\"orders\""));
    EXPECT_EQ(QuerySql::TableName(syntax("MySQL"), q("sales.orders")), q("`sales`.`orders`"));
    EXPECT_EQ(QuerySql::TableName(syntax("FB"), q("ORDERS")), q("ORDERS"));
    // The parts are judged one by one: SALES stays bare while Orders, in mixed case, is quoted.
    EXPECT_EQ(QuerySql::TableName(syntax("SQLite"), q("SALES.Orders")), q("SALES.\"Orders\""));
    // A part quoted already stays as written.
    EXPECT_EQ(QuerySql::TableName(syntax("PG"), q("\"Sales\".orders")), q("\"Sales\".\"orders\""));
}

struct LiteralCase {
    const char* driver; // nullptr: no connection; "local": local SQL on an Oracle connection
    const char* boolTrue;
    const char* boolFalse;
    const char* date;
    const char* ohara;
    const char* backslash;
};

TEST(QuerySqlNames, LiteralsPerDriverKindAsATable)
{
    const LiteralCase cases[] = {
        { nullptr, "'TRUE'", "'FALSE'", "'2024-03-05'", "O''Hara", "a\\b" },
        { "local", "1", "0", "'2024-03-05'", "O''Hara", "a\\b" },
        { "SQLite", "1", "0", "'2024-03-05'", "O''Hara", "a\\b" },
        { "PG", "'TRUE'", "'FALSE'", "'20240305'", "O''Hara", "a\\b" },
        { "MySQL", "1", "0", "'20240305'", "O''Hara", "a\\\\b" },
        { "MYSQLImporterOrg", "1", "0", "'20240305'", "O''Hara", "a\\\\b" },
        { "FB", "TRUE", "FALSE", "'03/05/2024'", "O''Hara", "a\\b" },
        { "FBImporterOrg", "TRUE", "FALSE", "'03/05/2024'", "O''Hara", "a\\b" },
        { "Ora", "1", "0", "to_date('2024-03-05','YYYY-MM-DD')", "O''Hara", "a\\b" },
        { "MSSQL", "1", "0", "'20240305'", "O''Hara", "a\\b" },
        { "MSAcc", "'TRUE'", "'FALSE'", "#03/05/2024#", "O''Hara", "a\\b" },
    };
    for (const LiteralCase& c : cases) {
        plat::Connection conn;
        TQueryManagerQV m;
        if (c.driver) {
            const bool local = QLatin1String(c.driver) == QLatin1String("local");
            // The local row sets the Oracle driver and then UseLocalSQL, so the flag has to win
            // over the driver: its date is the plain '2024-03-05' and not the to_date call of the
            // Ora row.
            conn.setDriverName(local ? q("Ora") : q(c.driver));
            m.OrigineConnection = &conn;
            m.UseLocalSQL = local;
        }
        const char* label = c.driver ? c.driver : "none";
        EXPECT_EQ(m.BoolToSQL(1), q(c.boolTrue)) << label;
        // The flag is not a C-style truth value: 1 gives the true literal, while 2 and 0 both give
        // the false one.
        EXPECT_EQ(m.BoolToSQL(2), q(c.boolFalse)) << label;
        EXPECT_EQ(m.BoolToSQL(0), q(c.boolFalse)) << label;
        EXPECT_EQ(m.DateToSQL(QDate(2024, 3, 5)), q(c.date)) << label;
        EXPECT_EQ(m.FixValueSQL(q("O'Hara")), q(c.ohara)) << label;
        EXPECT_EQ(m.FixValueSQL(q("a\\b")), q(c.backslash)) << label;
        // Forty quotes must become eighty, which fails if the doubling stops after the first match
        // or skips neighbouring quotes.
        EXPECT_EQ(m.FixValueSQL(QString(40, QLatin1Char('\''))), QString(80, QLatin1Char('\'')));
    }
}

} // namespace

} // namespace querysqlnamestest
