// Connection against the real databases: embedded SQLite and the test servers of
// scripts/test-servers (PostgreSQL, MariaDB, Firebird), one parameterised suite.

#include "DbTestUtil.h"
#include "common/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

namespace connectiontest {

namespace {

// One row of the driver table. The fixture and the tests read it through GetParam(), so what
// differs between the databases is data here and the test bodies stay the same for each. A null
// server means there is nothing to look up and no login. A null killSql makes
// LostServerSessionRaises skip before it reads sessionIdSql, so the two are set or left out
// together.
struct DriverCase {
    const char* label;
    const char* driverName;
    const char* server; // test server kind, nullptr for the embedded SQLite
    // Firebird needs a FROM clause in a SELECT, so its row reads from RDB$DATABASE, which holds a
    // single record.
    const char* selectOne;
    // The same columns in each dialect: id, name varchar(40) not null, price numeric(15,2),
    // big numeric(18,6), qty bigint, created, flag, note (long text), data (binary).
    const char* typesDdl;
    // MariaDB's datetime reads back as ftDateTime, while the timestamp of the other three reads as
    // ftTimeStamp.
    FieldType createdType;
    // Returns the session id; then, from another session, ends that session.
    const char* sessionIdSql;
    // QString::arg puts the session id in place of %1.
    const char* killSql;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DriverCase. Without it a failing parameter is printed as raw bytes.
void PrintTo(const DriverCase& c, std::ostream* os)
{
    *os << c.label;
}

// The label becomes the test name's suffix, so it has to be unique and made of letters, digits or
// underscores. The driver name and the server kind are separate keys: MariaDB is reached with the
// driver "MySQL" and the settings of "MARIADB".
const DriverCase kDrivers[] = {
    { "SQLite", "SQLite", nullptr, "SELECT 1",
        "CREATE TABLE conn_t_types (id INT NOT NULL PRIMARY KEY, name VARCHAR(40) NOT NULL, "
        "price NUMERIC(15,2), big NUMERIC(18,6), qty BIGINT, created TIMESTAMP, flag BOOLEAN, "
        "note TEXT, data BLOB)",
        FieldType::ftTimeStamp, nullptr, nullptr },
    { "PG", "PG", "PG", "SELECT 1",
        "CREATE TABLE conn_t_types (id integer NOT NULL PRIMARY KEY, name varchar(40) NOT NULL, "
        "price numeric(15,2), big numeric(18,6), qty bigint, created timestamp, flag boolean, "
        "note text, data bytea)",
        FieldType::ftTimeStamp, "SELECT pg_backend_pid()", "SELECT pg_terminate_backend(%1)" },
    { "MariaDB", "MySQL", "MARIADB", "SELECT 1",
        "CREATE TABLE conn_t_types (id int NOT NULL PRIMARY KEY, name varchar(40) NOT NULL, "
        "price decimal(15,2), big decimal(18,6), qty bigint, created datetime, flag boolean, "
        "note text, data blob)",
        FieldType::ftDateTime, "SELECT CONNECTION_ID()", "KILL %1" },
    { "Firebird", "FB", "FB", "SELECT 1 FROM RDB$DATABASE",
        "CREATE TABLE conn_t_types (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40) NOT NULL, "
        "price NUMERIC(15,2), big NUMERIC(18,6), qty BIGINT, created TIMESTAMP, flag BOOLEAN, "
        "note BLOB SUB_TYPE TEXT, data BLOB)",
        FieldType::ftTimeStamp, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE",
        "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1" },
};

// Case is ignored because servers fold unquoted names differently: conn_t_types comes back as
// CONN_T_TYPES from Firebird.
bool containsName(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

// GoogleTest builds a new fixture for each test and driver, so no connection, temporary folder or
// drop list carries over. Tables on a server do outlive the fixture, which is why create() drops
// before it creates and TearDown drops again.
class ConnectionTest : public ::testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override
    {
        const DriverCase& c = GetParam();
        if (c.server) {
            m_settings = testsupport::serverSettings(QString::fromLatin1(c.server));
            SKIP_OR_FAIL_WITHOUT(m_settings, c.server);
        }
        // For SQLite m_settings stays empty, so the password is an empty string, and configure()
        // returns before it would read the settings.
        configure(m_conn, m_settings ? m_settings->password : QString());
        m_conn.Open();
    }

    // GoogleTest runs this even when SetUp skipped or the test failed; after a skip the list is
    // empty and the connection is left alone. Each drop has its own try, so one that fails does
    // not keep the later ones from running.
    void TearDown() override
    {
        for (const QString& t : m_drops) {
            try {
                // The entries carry their kind, so "TABLE conn_t_tx" becomes "DROP TABLE
                // conn_t_tx".
                m_conn.ExecSQL(QStringLiteral("DROP ") + t);
            } catch (const DatabaseError&) {
                // Not created: the test failed before.
            }
        }
    }

    // Fills in the parameters without opening. It takes the connection as an argument so that a
    // test can point a second one at the same database, with another password if it wants. SQLite
    // ignores the password and gets the same t.db each time within one test.
    void configure(Connection& conn, const QString& password) const
    {
        const DriverCase& c = GetParam();
        conn.setDriverName(QString::fromLatin1(c.driverName));
        if (!c.server) {
            conn.setParamValue(QStringLiteral("Database"), m_dir.filePath(QStringLiteral("t.db")));
            return;
        }
        // Needs m_settings to hold a value, which SetUp sees to for the rows that have a server.
        dbtest::applyServer(conn, *m_settings, password);
    }

    // Creates a table (or view) and drops it after the test, also when the test fails.
    void create(const QString& kind, const QString& name, const QString& ddl)
    {
        // A run that was cut short can leave its table on a server, and the CREATE below would
        // then fail. The usual case is that nothing is there, so the error is swallowed here; an
        // OnError handler set before this call could still see it, so set such handlers
        // afterwards.
        try {
            m_conn.ExecSQL(QStringLiteral("DROP ") + kind + u' ' + name);
        } catch (const DatabaseError&) {
            // Left over from no earlier run: nothing to drop.
        }
        m_conn.ExecSQL(ddl);
        // Noted only once the DDL has succeeded, and put in front so that the drops run newest
        // first. A table followed by a view on it gives the view, then the table, and the view is
        // gone before the table it depends on.
        m_drops.prepend(kind + u' ' + name);
    }

    // The name goes into the SQL text as it is, without quoting, so pass only names fixed in the
    // test.
    qlonglong count(const QString& table)
    {
        return m_conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    // Declared before m_conn and so destroyed after it: the connection goes first, and only then
    // is the folder with its SQLite file removed.
    QTemporaryDir m_dir;
    std::optional<testsupport::ServerSettings> m_settings;
    Connection m_conn;
    QStringList m_drops;
};

TEST_P(ConnectionTest, ConnectsAndRefusesABadLoginWithoutShowingThePassword)
{
    const DriverCase& c = GetParam();
    EXPECT_TRUE(m_conn.Connected());
    EXPECT_EQ(m_conn.ExecSQLScalar(QString::fromLatin1(c.selectOne)).toInt(), 1);
    EXPECT_TRUE(m_conn.nativeHandle().isValid());

    // A separate connection, so that the refusal leaves m_conn open and able to do the drops in
    // TearDown.
    Connection bad;
    int errorEvents = 0;
    bad.OnError = [&](Connection&, const DatabaseError&) { ++errorEvents; };
    // Blanks and separators in it: the masking takes the value whole.
    const QString secret = QStringLiteral("Wr0ng; Se,cret&42");
    configure(bad, secret);
    // This replaces the path configure() has just set. The folders under m_dir do not exist, so
    // SQLite cannot create the file.
    if (!c.server) // SQLite has no login: a file that cannot be created is its refusal
        bad.setParamValue(
            QStringLiteral("Database"), m_dir.filePath(QStringLiteral("no/such/folder/t.db")));
    try {
        bad.Open();
        // FAIL records the failure and returns from the test. It throws nothing, so the handler
        // below sees only what Open() raised.
        FAIL() << "the connection opened";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.message().contains(secret)) << e.what();
        EXPECT_TRUE(e.message().contains(bad.driver().caption)) << e.what();
    }
    EXPECT_FALSE(bad.Connected());
    // One failed Open() is reported once, in addition to the exception.
    EXPECT_EQ(errorEvents, 1);
    // A later text that shows the password (a log line, a server's echo) masks it whole.
    if (!c.server)
        return;
    // No "Password=" stands before the value here, so the masking has to know the secret itself
    // from the login attempt above. SQLite has returned by now because configure() never handed it
    // the secret. The full stop survives, which shows that the mask ends where the value ends.
    EXPECT_EQ(plat::maskSecretAssignments(QStringLiteral("login as u with ") + secret + u'.'),
        QStringLiteral("login as u with ***."));
    // A mask that stopped at the first separator would leave " Se,cret&42" readable after the
    // semicolon.
    EXPECT_EQ(plat::maskSecretAssignments(QStringLiteral("Password=") + secret),
        QStringLiteral("Password=***"));
}

TEST_P(ConnectionTest, ListsTablesViewsAndTypedFields)
{
    // The table comes first because the view selects from it.
    create(QStringLiteral("TABLE"), QStringLiteral("conn_t_types"),
        QString::fromLatin1(GetParam().typesDdl));
    create(QStringLiteral("VIEW"), QStringLiteral("conn_t_types_v"),
        QStringLiteral("CREATE VIEW conn_t_types_v AS SELECT id, name FROM conn_t_types"));

    // The pattern also matches conn_t_types_v, so the view's absence from this list is due to the
    // tkTable filter and not to the name.
    const QStringList tables
        = m_conn.GetTableNames({}, {}, QStringLiteral("conn_t_types%"), osMy, tkTable, false);
    EXPECT_TRUE(containsName(tables, QStringLiteral("conn_t_types")))
        << tables.join(u',').toStdString();
    EXPECT_FALSE(containsName(tables, QStringLiteral("conn_t_types_v")));
    const QStringList views
        = m_conn.GetTableNames({}, {}, QStringLiteral("conn_t_types%"), osMy, tkView, false);
    EXPECT_EQ(views.size(), 1);
    EXPECT_TRUE(containsName(views, QStringLiteral("conn_t_types_v")));
    // No name pattern here: the catalog's own tables have to appear, and the test's table must not
    // count as one of them.
    const QStringList system = m_conn.GetTableNames({}, {}, {}, osSystem, tkTable | tkView, false);
    EXPECT_FALSE(system.isEmpty());
    EXPECT_FALSE(containsName(system, QStringLiteral("conn_t_types")));
    // One read of the catalog gives each listing what a read of its own gives. (Only this
    // test's names: the other tests make and drop tables of their own meanwhile.)
    const QString mine = QStringLiteral("conn_t_types%");
    // The result has one list for each scope and kind pair, in the order of the pairs, so the
    // indexes below follow this initialiser.
    const std::vector<QStringList> lists = m_conn.GetTableNameLists({}, {}, mine,
        { { osMy, tkTable }, { osMy, tkView }, { osSystem, tkTable | tkView },
            { osMy | osSystem, tkTable | tkView } },
        false);
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(lists[0], m_conn.GetTableNames({}, {}, mine, osMy, tkTable, false));
    EXPECT_EQ(lists[1], views);
    // The pattern applies to system objects too, and none of them is called conn_t_types.
    EXPECT_TRUE(lists[2].isEmpty());
    // Adding osSystem to the scope changes nothing for this pattern, as the list before has just
    // shown, so the plain osMy listing is the right match.
    EXPECT_EQ(lists[3], m_conn.GetTableNames({}, {}, mine, osMy, tkTable | tkView, false));
    // Table and view are disjoint kinds: asking for both gives the two lists together, with no
    // name lost or doubled.
    EXPECT_EQ(lists[3].size(), lists[0].size() + lists[1].size());
    EXPECT_TRUE(containsName(lists[0], QStringLiteral("conn_t_types")));
    EXPECT_FALSE(containsName(lists[0], QStringLiteral("conn_t_types_v")));

    // A scale of -1 marks a column whose digits are not compared; its precision of 0 is then a
    // filler.
    struct Expected {
        const char* name;
        FieldType type;
        int length, precision, scale;
        bool nullable;
    };
    // The rows follow the column order of typesDdl, since the loop pairs them by index. The digits
    // decide the decimal type: numeric(15,2) is expected as ftBCD and numeric(18,6) as ftFMTBcd.
    const Expected expected[] = {
        { "id", FieldType::ftInteger, 0, 0, -1, false },
        { "name", FieldType::ftWideString, 40, 0, -1, false },
        { "price", FieldType::ftBCD, 0, 15, 2, true },
        { "big", FieldType::ftFMTBcd, 0, 18, 6, true },
        { "qty", FieldType::ftLargeint, 0, 0, -1, true },
        { "created", GetParam().createdType, 0, 0, -1, true },
        { "flag", FieldType::ftBoolean, 0, 0, -1, true },
        { "note", FieldType::ftWideMemo, 0, 0, -1, true },
        { "data", FieldType::ftBlob, 0, 0, -1, true },
    };
    const std::vector<ColumnInfo> cols = m_conn.fields(QStringLiteral("conn_t_types"));
    // This has to stop the test on a mismatch, because the loop indexes expected by the position
    // in cols.
    ASSERT_EQ(cols.size(), std::size(expected));
    for (size_t i = 0; i < cols.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(cols[i].name.toLower(), QString::fromLatin1(e.name));
        EXPECT_EQ(fieldTypeName(cols[i].dataType), fieldTypeName(e.type))
            << cols[i].typeName.toStdString();
        EXPECT_EQ(cols[i].length, e.length);
        // Positions count from 1, so cols[0] has position 1.
        EXPECT_EQ(cols[i].position, int(i) + 1);
        EXPECT_EQ(cols[i].nullable, e.nullable);
        if (e.scale >= 0) {
            EXPECT_EQ(cols[i].precision, e.precision);
            // A missing scale turns into -1, which can never equal the expected value in this
            // branch, so it fails instead of passing as 0.
            EXPECT_EQ(cols[i].scale.value_or(-1), e.scale);
            const FieldDef def = cols[i].fieldDef();
            // For a decimal the field definition carries the scale in size: price has size 2 and
            // precision 15.
            EXPECT_EQ(def.size, e.scale);
            EXPECT_EQ(def.precision, e.precision);
        }
    }
    // Firebird stores these names as NAME and NOTE, so the lower-case pattern has to match without
    // regard to case. The two names are expected in table order.
    const QStringList names
        = m_conn.GetFieldNames({}, {}, QStringLiteral("conn_t_types"), QStringLiteral("n%"));
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0].toLower(), QStringLiteral("name"));
    EXPECT_EQ(names[1].toLower(), QStringLiteral("note"));
}

TEST_P(ConnectionTest, KeyFieldsComeInKeyOrder)
{
    // The key is declared as (b, a) while the columns stand as a, b. A read that returned keys in
    // column order would give a, b and fail here.
    create(QStringLiteral("TABLE"), QStringLiteral("conn_t_keys"),
        QStringLiteral("CREATE TABLE conn_t_keys (a INT NOT NULL, b INT NOT NULL, "
                       "c VARCHAR(10), PRIMARY KEY (b, a))"));
    create(QStringLiteral("TABLE"), QStringLiteral("conn_t_nokey"),
        QStringLiteral("CREATE TABLE conn_t_nokey (a INT)"));
    const QStringList keys = m_conn.GetKeyFieldNames({}, {}, QStringLiteral("conn_t_keys"));
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0].toLower(), QStringLiteral("b"));
    EXPECT_EQ(keys[1].toLower(), QStringLiteral("a"));
    EXPECT_TRUE(m_conn.GetKeyFieldNames({}, {}, QStringLiteral("conn_t_nokey")).isEmpty());
}

// The size check returns from this helper only, which keeps the loop from reading past the end of
// b; the calling test goes on. Names are compared with their case, because both lists come from
// the same connection.
void expectSameColumns(const std::vector<ColumnInfo>& a, const std::vector<ColumnInfo>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].name.toStdString());
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].typeName, b[i].typeName);
        EXPECT_EQ(fieldTypeName(a[i].dataType), fieldTypeName(b[i].dataType));
        EXPECT_EQ(a[i].length, b[i].length);
        EXPECT_EQ(a[i].precision, b[i].precision);
        // A missing scale equals only another missing one, not a scale of 0.
        EXPECT_EQ(a[i].scale, b[i].scale);
        EXPECT_EQ(a[i].nullable, b[i].nullable);
        EXPECT_EQ(a[i].autoIncrement, b[i].autoIncrement);
        EXPECT_EQ(a[i].position, b[i].position);
    }
}

TEST_P(ConnectionTest, ColumnsAndKeysReadTogetherAreThoseReadApart)
{
    create(QStringLiteral("TABLE"), QStringLiteral("conn_t_keys"),
        QStringLiteral("CREATE TABLE conn_t_keys (a INT NOT NULL, b INT NOT NULL, "
                       "c VARCHAR(10), PRIMARY KEY (b, a))"));
    create(QStringLiteral("TABLE"), QStringLiteral("conn_t_nokey"),
        QStringLiteral("CREATE TABLE conn_t_nokey (a INT)"));
    // conn_t_missing is never created. The combined read and the two separate ones have to agree
    // on a table that does not exist as well.
    for (const char* table : { "conn_t_keys", "conn_t_nokey", "conn_t_missing" }) {
        SCOPED_TRACE(table);
        const QString name = QString::fromLatin1(table);
        // The list starts with a stray entry, so a read that appends to it, or leaves it untouched
        // when there is no key, shows up in the comparison.
        QStringList keys { QStringLiteral("left over") };
        const std::vector<ColumnInfo> cols = m_conn.fieldsAndKeys(name, keys);
        expectSameColumns(cols, m_conn.fields(name));
        EXPECT_EQ(keys, m_conn.GetKeyFieldNames({}, {}, name));
    }
}

// PostgreSQL's columns and keys, read from its catalog, are those its information_schema
// gives: types through domains, lengths, digits, identities and sequences, generated
// columns, nullability, views, another schema, a quoted name beside its folded spelling.
TEST_P(ConnectionTest, PostgreSqlColumnsAreThoseOfItsInformationSchema)
{
    // The std::string makes this compare the text; two const char pointers would be compared by
    // address.
    if (GetParam().driverName != std::string("PG"))
        GTEST_SKIP() << "PostgreSQL's catalog only";
    m_conn.ExecSQL(QStringLiteral("DROP SCHEMA IF EXISTS conn_t_s CASCADE"));
    m_conn.ExecSQL(QStringLiteral("CREATE SCHEMA conn_t_s"));
    // Registered right after the schema exists, so a failure in the DDL below is still cleaned up.
    // CASCADE removes the domains, the enum, the table and the view in one drop.
    m_drops.prepend(QStringLiteral("SCHEMA conn_t_s CASCADE"));
    m_conn.ExecSQL(QStringLiteral("CREATE DOMAIN conn_t_s.code AS varchar(12) NOT NULL"));
    m_conn.ExecSQL(QStringLiteral("CREATE DOMAIN conn_t_s.amount AS numeric(9,3)"));
    m_conn.ExecSQL(QStringLiteral("CREATE TYPE conn_t_s.mood AS ENUM ('a', 'b')"));
    // The key (vl, n, k) is again not in column order. Both n and id number themselves, n through
    // a sequence default and id as an identity, while g is computed and must not count as
    // auto-increment. The types of k and m have to be resolved through their domains.
    m_conn.ExecSQL(QStringLiteral(
        "CREATE TABLE conn_t_s.wide (id integer GENERATED ALWAYS AS IDENTITY, "
        "n serial, k conn_t_s.code, m conn_t_s.amount, p numeric(20,4), q numeric, "
        "c char(3), v varchar, vl varchar(7) NOT NULL DEFAULT 'x', b bit(5), vb varbit(9), "
        "f4 real, f8 double precision, i2 smallint, i8 bigint, t timestamptz, "
        "g integer GENERATED ALWAYS AS (i2 * 2) STORED, e conn_t_s.mood, arr int[], "
        "u uuid, j jsonb, nm name, PRIMARY KEY (vl, n, k))"));
    // Dropping a column leaves a hole in PostgreSQL's numbering: q was the sixth, so c keeps
    // position 7 although it is now the sixth column read. Positions must therefore come from the
    // catalog, not from counting rows.
    m_conn.ExecSQL(QStringLiteral("ALTER TABLE conn_t_s.wide DROP COLUMN q"));
    // View columns do not inherit the table's NOT NULL. Here vl is nullable, while k still is not,
    // because its domain forbids null.
    m_conn.ExecSQL(
        QStringLiteral("CREATE VIEW conn_t_s.wide_v AS SELECT k, m, vl FROM conn_t_s.wide"));
    // The quotes keep the capitals, so this table and the next differ only in case and exist side
    // by side.
    create(QStringLiteral("TABLE"), QStringLiteral("\"Conn_T_Case\""),
        QStringLiteral("CREATE TABLE \"Conn_T_Case\" (x int, y text)"));
    create(QStringLiteral("TABLE"), QStringLiteral("conn_t_case"),
        QStringLiteral("CREATE TABLE conn_t_case (z int PRIMARY KEY)"));
    if (m_conn.InTransaction())
        m_conn.Commit();

    struct Case {
        const char* given; // as the caller names the table
        const char* schema; // where information_schema finds it
        const char* table;
        // An unquoted name whose table has no key takes the key of its folded spelling's
        // table, as the key's own read finds it.
        bool keysOfTable;
    };
    // The fourth row is the odd one: the unquoted Conn_T_Case reads columns x and y of the quoted
    // table, yet the key z of conn_t_case.
    const Case cases[] = {
        { "conn_t_s.wide", "conn_t_s", "wide", true },
        { "conn_t_s.wide_v", "conn_t_s", "wide_v", true },
        { "\"Conn_T_Case\"", "public", "Conn_T_Case", true },
        { "Conn_T_Case", "public", "Conn_T_Case", false },
        { "conn_t_case", "public", "conn_t_case", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // Both queries below bind these two in the same order, schema and then table.
        const QVariantList where { QString::fromLatin1(c.schema), QString::fromLatin1(c.table) };
        // The select list fixes the indexes used further down: 0 name, 1 type, 2 length, 3
        // precision, 4 scale, 5 nullable, 6 default, 7 identity, 8 position. For a domain column
        // udt_name gives the underlying type, so k counts as varchar.
        const QList<QVariantList> rows = m_conn.queryRows(
            QStringLiteral("SELECT column_name, udt_name, character_maximum_length, "
                           "numeric_precision, numeric_scale, is_nullable, column_default, "
                           "is_identity, ordinal_position FROM information_schema.columns "
                           "WHERE table_schema = ? AND table_name = ? ORDER BY ordinal_position"),
            where);
        QStringList keys;
        // PostgreSQL lets two tables of one schema share a constraint name, so the join needs the
        // table name as well. Ordering by the key's own ordinal_position gives vl, n, k for the
        // wide table.
        for (const QVariantList& r : m_conn.queryRows(
                 QStringLiteral("SELECT kcu.column_name FROM information_schema.table_constraints "
                                "tc JOIN information_schema.key_column_usage kcu "
                                "ON kcu.constraint_schema = tc.constraint_schema "
                                "AND kcu.constraint_name = tc.constraint_name "
                                "AND kcu.table_name = tc.table_name "
                                "WHERE tc.constraint_type = 'PRIMARY KEY' AND tc.table_schema = ? "
                                "AND tc.table_name = ? ORDER BY kcu.ordinal_position"),
                 where))
            keys << r.value(0).toString();
        QStringList readKeys;
        const std::vector<ColumnInfo> cols
            = m_conn.fieldsAndKeys(QString::fromLatin1(c.given), readKeys);
        EXPECT_EQ(readKeys, m_conn.GetKeyFieldNames({}, {}, QString::fromLatin1(c.given)));
        if (c.keysOfTable)
            EXPECT_EQ(readKeys, keys);
        else
            EXPECT_EQ(readKeys, QStringList { QStringLiteral("z") });
        expectSameColumns(m_conn.fields(QString::fromLatin1(c.given)), cols);
        // Guards the rows[i] access in the loop.
        ASSERT_EQ(cols.size(), size_t(rows.size()));
        for (size_t i = 0; i < cols.size(); ++i) {
            const QVariantList& r = rows[qsizetype(i)];
            SCOPED_TRACE(r.value(0).toString().toStdString());
            EXPECT_EQ(cols[i].name, r.value(0).toString());
            EXPECT_EQ(cols[i].typeName, r.value(1).toString());
            EXPECT_EQ(cols[i].nullable, r.value(5).toString() == QLatin1String("YES"));
            // A serial column shows as a nextval( default, an identity column as is_identity YES.
            // The plain default 'x' of vl is neither, so it stays false.
            EXPECT_EQ(cols[i].autoIncrement,
                r.value(6).toString().startsWith(QLatin1String("nextval("))
                    || r.value(7).toString() == QLatin1String("YES"));
            EXPECT_EQ(cols[i].position, r.value(8).toInt());
            // (A varchar of no length is a long text, of no length either.)
            if (cols[i].typeName == QLatin1String("varchar")
                || cols[i].typeName == QLatin1String("bpchar")) {
                // A null maximum length converts to 0, which is what v, a varchar without a
                // length, has to report. The char(3) column arrives here under its internal name
                // bpchar.
                EXPECT_EQ(cols[i].length, r.value(2).toInt());
            }
            // Column m takes its 9 and 3 from the domain, p has 20 and 4 of its own.
            if (cols[i].typeName == QLatin1String("numeric")) {
                EXPECT_EQ(cols[i].precision, r.value(3).toInt());
                EXPECT_EQ(cols[i].scale.has_value(), !r.value(4).isNull());
                EXPECT_EQ(cols[i].scale.value_or(0), r.value(4).toInt());
            }
        }
    }
    // The columns of a table of no schema the search path holds are none.
    QStringList keys { QStringLiteral("left over") };
    // The table exists, but only in conn_t_s, which is not on the default search path. The stray
    // entry in keys has to be cleared all the same.
    EXPECT_TRUE(m_conn.fieldsAndKeys(QStringLiteral("wide"), keys).empty());
    EXPECT_TRUE(keys.isEmpty());
}

TEST_P(ConnectionTest, BoundValuesStayData)
{
    create(QStringLiteral("TABLE"), QStringLiteral("conn_t_bind"),
        QStringLiteral("CREATE TABLE conn_t_bind (id INT NOT NULL PRIMARY KEY, "
                       "txt VARCHAR(100))"));
    // If the value were pasted into the SQL text, its quote would end the literal and the rest
    // would run as a statement.
    const QString evil = QStringLiteral("O'Neil; DROP TABLE conn_t_bind; --");
    // Holds what a placeholder scanner might react to: a named and a positional marker, each kind
    // of quote and a dollar quote. It has to come back unchanged.
    const QString named = QStringLiteral("a :id \"b\" `c` $$ ?");
    EXPECT_EQ(m_conn.ExecSQL(QStringLiteral("INSERT INTO conn_t_bind (id, txt) VALUES (?, ?)"),
                  QVariantList { 1, evil }),
        1);
    // The map says "ID" and the statement says :id, so the lookup by name has to ignore case.
    EXPECT_EQ(m_conn.ExecSQL(QStringLiteral("INSERT INTO conn_t_bind (id, txt) VALUES (:id, :txt)"),
                  QVariantMap { { QStringLiteral("ID"), 2 }, { QStringLiteral("txt"), named } }),
        1);
    // An invalid QVariant is stored as NULL; the IS NULL count further down finds exactly this
    // row.
    EXPECT_EQ(m_conn.ExecSQL(QStringLiteral("INSERT INTO conn_t_bind (id, txt) VALUES (?, ?)"),
                  QVariantList { 3, QVariant() }),
        1);
    EXPECT_EQ(
        m_conn.ExecSQLScalar(QStringLiteral("SELECT txt FROM conn_t_bind WHERE id = ?"), { 1 })
            .toString(),
        evil);
    // The literal ':id' is text; the placeholder outside it is bound, twice by one name.
    EXPECT_EQ(m_conn
                  .ExecSQLScalar(
                      QStringLiteral("SELECT txt FROM conn_t_bind WHERE txt <> ':id' AND id = :id "
                                     "AND id = :id"),
                      QVariantMap { { QStringLiteral("id"), 2 } })
                  .toString(),
        named);
    EXPECT_EQ(
        m_conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM conn_t_bind WHERE txt IS NULL"))
            .toInt(),
        1);
    // Returns the number of rows changed: ids 1 and 3 match, id 2 does not.
    EXPECT_EQ(m_conn.ExecSQL(QStringLiteral("UPDATE conn_t_bind SET txt = :t WHERE id IN (:a, :b)"),
                  QVariantMap { { QStringLiteral("t"), QStringLiteral("x") },
                      { QStringLiteral("a"), 1 }, { QStringLiteral("b"), 3 } }),
        2);
    // Three rows also show that the table is still there, so the DROP inside the first value was
    // never run.
    EXPECT_EQ(count(QStringLiteral("conn_t_bind")), 3);
}

TEST_P(ConnectionTest, RolledBackTransactionLeavesNothing)
{
    create(QStringLiteral("TABLE"), QStringLiteral("conn_t_tx"),
        QStringLiteral("CREATE TABLE conn_t_tx (id INT NOT NULL PRIMARY KEY)"));
    m_conn.StartTransaction();
    EXPECT_TRUE(m_conn.InTransaction());
    m_conn.ExecSQL(QStringLiteral("INSERT INTO conn_t_tx (id) VALUES (?)"), { 1 });
    m_conn.ExecSQL(QStringLiteral("INSERT INTO conn_t_tx (id) VALUES (?)"), { 2 });
    // A second start is refused but leaves the open transaction alone: the rollback that follows
    // still undoes both inserts.
    EXPECT_THROW(m_conn.StartTransaction(), DatabaseError);
    m_conn.Rollback();
    EXPECT_FALSE(m_conn.InTransaction());
    EXPECT_EQ(count(QStringLiteral("conn_t_tx")), 0);

    // The same connection has to accept a new transaction after a rollback. Only id 3 is
    // committed, so the count is 1.
    m_conn.StartTransaction();
    m_conn.ExecSQL(QStringLiteral("INSERT INTO conn_t_tx (id) VALUES (?)"), { 3 });
    m_conn.Commit();
    EXPECT_EQ(count(QStringLiteral("conn_t_tx")), 1);
}

TEST_P(ConnectionTest, ViolationsAndBadSqlRaiseWithTheStatement)
{
    create(QStringLiteral("TABLE"), QStringLiteral("conn_t_err"),
        QStringLiteral("CREATE TABLE conn_t_err (id INT NOT NULL PRIMARY KEY)"));
    QStringList seen;
    // Set after create(), whose first DROP normally fails and would otherwise be recorded as well.
    m_conn.OnError = [&](Connection&, const DatabaseError& e) { seen << e.statement(); };
    const QString insert = QStringLiteral("INSERT INTO conn_t_err (id) VALUES (?)");
    m_conn.ExecSQL(insert, { 1 });
    try {
        m_conn.ExecSQL(insert, { 1 });
        FAIL() << "duplicate key accepted";
    } catch (const DatabaseError& e) {
        // The error carries the statement as it was given, with its question mark and not the
        // bound value.
        EXPECT_EQ(e.statement(), insert);
        // The caption plus two characters leaves room for little more than a separator. A longer
        // message means that some text about the error itself follows.
        EXPECT_GT(e.message().size(), m_conn.driver().caption.size() + 2) << e.what();
    }
    EXPECT_THROW(m_conn.ExecSQL(QStringLiteral("SELEKT nothing")), DatabaseError);
    // Exactly the two failures, in order; the first insert succeeded and reports nothing.
    EXPECT_EQ(seen, (QStringList { insert, QStringLiteral("SELEKT nothing") }));
    // The connection still works after both errors, and the duplicate was not stored.
    EXPECT_EQ(count(QStringLiteral("conn_t_err")), 1);
}

TEST_P(ConnectionTest, LostServerSessionRaises)
{
    const DriverCase& c = GetParam();
    if (!c.killSql)
        GTEST_SKIP() << "no way to end a session from outside on this driver";
    const qlonglong id = m_conn.ExecSQLScalar(QString::fromLatin1(c.sessionIdSql)).toLongLong();
    ASSERT_GT(id, 0);
    // The session is ended from a second login, so m_conn learns of it only when it next talks to
    // the server. The settings hold a value here, because the one row without a server has no
    // killSql and was skipped above.
    Connection killer;
    configure(killer, m_settings->password);
    killer.Open();
    killer.ExecSQL(QString::fromLatin1(c.killSql).arg(id));
    // The loss has to surface as an exception. An empty result would convert to 0 and look like an
    // answer.
    EXPECT_THROW(m_conn.ExecSQLScalar(QString::fromLatin1(c.selectOne)), DatabaseError);
}

// The label ends up in the test name, as in Drivers/ConnectionTest.BoundValuesStayData/PG, which
// makes it possible to filter by driver.
INSTANTIATE_TEST_SUITE_P(Drivers, ConnectionTest, ::testing::ValuesIn(kDrivers),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DriverTable, EndpointIdentifiersResolveToTheirDriver)
{
    struct Case {
        const char* name;
        const char* id; // nullptr: no driver
    };
    // An endpoint name is a prefix followed by ImporterOrg or ImporterDest. The prefix is not
    // always the driver's id: IF leads to Infx, SYB to ASA and TR to TData. Plain ids work too, in
    // either case, as "pg" shows.
    const Case cases[] = { { "PG", "PG" }, { "pg", "PG" }, { "FBImporterOrg", "FB" },
        { "IBImporterDest", "IB" }, { "SQLLiteImporterOrg", "SQLite" },
        { "MYSQLImporterDest", "MySQL" }, { "MSACCImporterOrg", "MSAcc" },
        { "MSSQLImporterOrg", "MSSQL" }, { "ODBCImporterOrg", "ODBC" }, { "IFImporterOrg", "Infx" },
        { "SYBImporterOrg", "ASA" }, { "TRImporterOrg", "TData" },
        { "CDataExcelOnlineImporterOrg", "CDataExcelOnline" }, { "CDataExcel", "CDataExcel" },
        { "Nonsense", nullptr }, { "", nullptr } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DriverInfo* d = findDriver(QString::fromLatin1(c.name));
        // Handles the unknown names first, since the checks below read through the pointer.
        if (!c.id) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->id, QString::fromLatin1(c.id));
    }
}

TEST(DriverTable, DriversWithoutAClientFailToOpenClearly)
{
    // Known drivers whose Open() is expected to fail. The message has to quote the name exactly as
    // given, so "OraImporterOrg" must appear in full and not as the id behind it.
    const char* const names[] = { "Ora", "OraImporterOrg", "DB2", "Infx", "TData", "ASA", "DS",
        "Mongo", "CDataSalesforce" };
    for (const char* n : names) {
        SCOPED_TRACE(n);
        Connection c;
        c.setDriverName(QString::fromLatin1(n));
        // A marker that the error text must not contain.
        c.setParamValue(QStringLiteral("Password"), QStringLiteral("hidden-pass"));
        try {
            c.Open();
            FAIL() << "opened";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1Char('"') + QString::fromLatin1(n) + u'"'))
                << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String("not installed on this system")))
                << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1String("hidden-pass")));
        }
        EXPECT_FALSE(c.Connected());
    }
    Connection unknown;
    // An unknown name is accepted here and refused only by Open(), which is why the expectation
    // wraps that call alone.
    unknown.setDriverName(QStringLiteral("Nonsense"));
    EXPECT_THROW(unknown.Open(), DatabaseError);
}

TEST(DriverTable, IdentifiersAreQuotedByTheDriversRules)
{
    struct Case {
        const char* driver;
        const char* name;
        const char* quoted;
    };
    // A closing quote inside the name is doubled: a]b becomes [a]]b]. Endpoint names follow the
    // rules of their driver, and an unknown driver falls back to double quotes.
    const Case cases[] = {
        { "PG", "a\"b", "\"a\"\"b\"" },
        { "FBImporterOrg", "x y", "\"x y\"" },
        { "SQLite", "t", "\"t\"" },
        { "ODBC", "t", "\"t\"" },
        { "MySQL", "a`b", "`a``b`" },
        { "MYSQLImporterOrg", "t", "`t`" },
        { "MSSQL", "a]b", "[a]]b]" },
        { "MSAcc", "Order Details", "[Order Details]" },
        { "Nonsense", "t", "\"t\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(quoteIdentifier(QString::fromLatin1(c.driver), QString::fromUtf8(c.name)),
            QString::fromUtf8(c.quoted))
            << c.driver;

    // Whether quotes are needed depends on how the server folds bare names. PostgreSQL folds to
    // lower case, so orders may stay bare and Orders may not; Firebird folds to upper case, so it
    // is the other way round. 1A is quoted because it starts with a digit.
    const SqlSyntax pg = sqlSyntaxOf(QStringLiteral("PG"));
    const SqlSyntax fb = sqlSyntaxOf(QStringLiteral("FB"));
    EXPECT_EQ(quoteIdentifierIfNeeded(pg, QStringLiteral("orders")), QStringLiteral("orders"));
    EXPECT_EQ(quoteIdentifierIfNeeded(pg, QStringLiteral("Orders")), QStringLiteral("\"Orders\""));
    EXPECT_EQ(quoteIdentifierIfNeeded(fb, QStringLiteral("ORDERS")), QStringLiteral("ORDERS"));
    EXPECT_EQ(quoteIdentifierIfNeeded(fb, QStringLiteral("orders")), QStringLiteral("\"orders\""));
    EXPECT_EQ(quoteIdentifierIfNeeded(fb, QStringLiteral("1A")), QStringLiteral("\"1A\""));
    // The dot inside the quotes belongs to the schema name and does not split it. The parts keep
    // their quotes; unquoteIdentifier takes them off and undoes the doubling.
    EXPECT_EQ(splitQualifiedName(pg, QStringLiteral("\"my.schema\".t")),
        (QStringList { QStringLiteral("\"my.schema\""), QStringLiteral("t") }));
    EXPECT_EQ(unquoteIdentifier(pg, QStringLiteral("\"a\"\"b\"")), QStringLiteral("a\"b"));
}

// ODBC through unixODBC, with the drivers this machine has installed.
QString installedOdbcDriver(const QString& prefix)
{
    // Returns the first full name that starts with the prefix, ready to be used as the ODBCDriver
    // parameter, or an empty string when none does, which the callers take as a reason to skip.
    for (const QString& name : Connection::odbcDriverNames())
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return name;
    return {};
}

TEST(OdbcConnection, ReachesSqliteThroughTheSqlite3Driver)
{
    const QString driver = installedOdbcDriver(QStringLiteral("SQLite3"));
    if (driver.isEmpty())
        GTEST_SKIP() << "the unixODBC SQLite3 driver is not installed";
    // Declared before the connection, so the folder is removed after the connection is gone.
    QTemporaryDir dir;
    Connection c;
    c.setDriverName(QStringLiteral("ODBCImporterOrg"));
    c.setParamValue(QStringLiteral("ODBCDriver"), driver);
    c.setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("odbc.db")));
    c.Open();
    c.ExecSQL(QStringLiteral("CREATE TABLE conn_t_odbc (id INTEGER NOT NULL, name VARCHAR(20), "
                             "PRIMARY KEY (id))"));
    EXPECT_EQ(c.ExecSQL(QStringLiteral("INSERT INTO conn_t_odbc VALUES (:id, :name)"),
                  QVariantMap { { QStringLiteral("id"), 7 },
                      { QStringLiteral("name"), QStringLiteral("it's; ok") } }),
        1);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT name FROM conn_t_odbc WHERE id = ?"), { 7 })
                  .toString(),
        QStringLiteral("it's; ok"));
    EXPECT_TRUE(containsName(c.GetTableNames({}, {}, {}), QStringLiteral("conn_t_odbc")));
    EXPECT_EQ(c.GetKeyFieldNames({}, {}, QStringLiteral("conn_t_odbc")),
        QStringList { QStringLiteral("id") });
    const auto cols = c.fields(QStringLiteral("conn_t_odbc"));
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0].dataType, FieldType::ftInteger);
    EXPECT_EQ(cols[1].dataType, FieldType::ftWideString);
    EXPECT_EQ(cols[1].length, 20);
    c.Close();
    // Shows that the Database parameter reached the ODBC driver and the data went to this very
    // file.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("odbc.db"))));
}

TEST(OdbcConnection, ReachesPostgreSqlThroughPsqlOdbc)
{
    const QString driver = installedOdbcDriver(QStringLiteral("PostgreSQL Unicode"));
    if (driver.isEmpty())
        GTEST_SKIP() << "the unixODBC PostgreSQL driver is not installed";
    const auto pg = testsupport::serverSettings(QStringLiteral("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    // Used for both the good and the bad login, so the password is the only difference between
    // them. Both callers come after the check on pg, which is dereferenced here.
    const auto configure = [&](Connection& c, const QString& password) {
        c.setDriverName(QStringLiteral("ODBC"));
        c.setParamValue(QStringLiteral("ODBCDriver"), driver);
        dbtest::applyServer(c, *pg, password);
    };
    Connection c;
    configure(c, pg->password);
    c.Open();
    // The cast gives the parameter a type, which the server could not tell from the bare marker.
    // The value holds a semicolon and a quote and comes back with the x appended.
    EXPECT_EQ(
        c.ExecSQLScalar(QStringLiteral("SELECT CAST(? AS text) || 'x'"), { QStringLiteral("a;'b") })
            .toString(),
        QStringLiteral("a;'bx"));

    Connection bad;
    // The semicolon and the closing brace both have a meaning in an ODBC connection string, so
    // this password also exercises the escaping.
    configure(bad, QStringLiteral("Wr0ng;Secret}"));
    try {
        bad.Open();
        FAIL() << "opened with a wrong password";
    } catch (const DatabaseError& e) {
        // Only the part before the semicolon is looked for, so a password cut off there and shown
        // in the message is still caught.
        EXPECT_FALSE(e.message().contains(QLatin1String("Wr0ng"))) << e.what();
    }
}

TEST(OdbcConnection, AMissingOdbcDriverIsNamed)
{
    Connection c;
    c.setDriverName(QStringLiteral("ODBC"));
    c.setParamValue(QStringLiteral("ODBCDriver"), QStringLiteral("No Such Driver 9"));
    try {
        c.Open();
        FAIL() << "opened";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("\"No Such Driver 9\" is not installed")))
            << e.what();
    }
    // Runs only where neither prefix finds a driver; "ODBC Driver 1" covers names such as ODBC
    // Driver 17 for SQL Server. With one installed, Open() would fail for some other reason and
    // the text checked below would not fit.
    if (installedOdbcDriver(QStringLiteral("FreeTDS")).isEmpty()
        && installedOdbcDriver(QStringLiteral("ODBC Driver 1")).isEmpty()) {
        Connection mssql;
        mssql.setDriverName(QStringLiteral("MSSQLImporterOrg"));
        try {
            mssql.Open();
            FAIL() << "opened MS SQL Server without its ODBC driver";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("not installed on this system")))
                << e.what();
        }
    }
}

} // namespace

} // namespace connectiontest
