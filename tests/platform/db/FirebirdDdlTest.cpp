// Firebird checks much of a DDL statement only when its transaction commits: those
// failures must reach the caller, and the connection must stay usable after them.

#include "DbTestUtil.h"
#include "common/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace plat;

namespace {

// Runs DDL on a live Firebird server and checks that errors raised at commit reach the caller and
// that the work after them still succeeds. SetUp connects m_conn; create() replaces a left-over
// object and records its removal, which TearDown carries out. The last test instead gives each
// thread its own connection and drops its tables itself. Every test goes on to use the tables
// after the DDL, since a statement that merely seemed to succeed would fail there.
class FirebirdDdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings = testsupport::serverSettings(QStringLiteral("FB"));
        // This check has to come before open(), which dereferences m_settings.
        SKIP_OR_FAIL_WITHOUT(m_settings, "FB");
        open(m_conn);
    }

    void TearDown() override
    {
        // The list is newest first, so a trigger is dropped before the table it belongs to. Each
        // drop has its own try, so one failure does not stop the others.
        for (const QString& drop : m_drops) {
            try {
                m_conn.ExecSQL(QStringLiteral("DROP ") + drop);
            } catch (const DatabaseError&) {
                // Not created: the test failed before.
            }
        }
    }

    // Changes only the connection it is given and just reads m_settings, so the session threads
    // can share it.
    void open(Connection& c) const
    {
        c.setDriverName(QStringLiteral("FB"));
        dbtest::applyServer(c, *m_settings);
        c.Open();
    }

    // Brings an object to a known state whatever an earlier run left behind.
    void create(const QString& kind, const QString& name, const QString& ddl)
    {
        try {
            m_conn.ExecSQL(QStringLiteral("DROP ") + kind + u' ' + name);
        } catch (const DatabaseError&) {
            // Left over from no earlier run: nothing to drop.
        }
        m_conn.ExecSQL(ddl);
        // Recorded only once the DDL has succeeded, and at the front: after the table and its
        // trigger the list reads TRIGGER, then TABLE.
        m_drops.prepend(kind + u' ' + name);
    }

    // Lists the columns in table order from the system catalogue. Firebird stores unquoted names
    // in upper case, so the table must be passed that way; TRIM removes the blanks that pad the
    // catalogue's names.
    QStringList columns(Connection& c, const QString& table)
    {
        QStringList names;
        for (const QVariantList& row :
            c.queryRows(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                       "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                { table }))
            names << row.value(0).toString();
        return names;
    }

    std::optional<testsupport::ServerSettings> m_settings;
    Connection m_conn;
    QStringList m_drops;
};

TEST_F(FirebirdDdlTest, DroppingAColumnATriggerUsesFailsAndLeavesTheConnectionUsable)
{
    create(QStringLiteral("TABLE"), QStringLiteral("FBDDL_TRG_T"),
        QStringLiteral("CREATE TABLE FBDDL_TRG_T (ID INTEGER NOT NULL, USED INTEGER, "
                       "SPARE INTEGER)"));
    // Assigning NEW.USED makes the trigger depend on that column, which is what has to block the
    // drop.
    create(QStringLiteral("TRIGGER"), QStringLiteral("FBDDL_TRG_T_BI"),
        QStringLiteral("CREATE TRIGGER FBDDL_TRG_T_BI FOR FBDDL_TRG_T BEFORE INSERT AS "
                       "BEGIN NEW.USED = NEW.ID * 2; END"));
    QStringList seen;
    // Collects what the handler receives, to compare with the exception: the one failure must be
    // both thrown and reported exactly once.
    m_conn.OnError = [&](Connection&, const DatabaseError& e) { seen << e.message(); };
    const QString drop = QStringLiteral("ALTER TABLE FBDDL_TRG_T DROP USED");
    try {
        m_conn.ExecSQL(drop);
        FAIL() << "dropping a column a trigger uses reported success";
    } catch (const DatabaseError& e) {
        // The error must name the ALTER that caused it, even when the server refuses it only at
        // the commit.
        EXPECT_EQ(e.statement(), drop);
        // The server's own words: the column and its dependency.
        EXPECT_TRUE(e.message().contains(QStringLiteral("USED"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("dependenc"), Qt::CaseInsensitive))
            << e.what();
    }
    EXPECT_EQ(seen.size(), 1);
    // The handler refers to the local list, while m_conn lives on into TearDown, whose drops may
    // fail and call it.
    m_conn.OnError = nullptr;
    EXPECT_FALSE(m_conn.InTransaction());

    // The failed transaction is gone: more DDL on the table goes through, on this
    // connection and on another one.
    m_conn.ExecSQL(QStringLiteral("ALTER TABLE FBDDL_TRG_T DROP SPARE"));
    EXPECT_EQ(columns(m_conn, QStringLiteral("FBDDL_TRG_T")),
        (QStringList { QStringLiteral("ID"), QStringLiteral("USED") }));
    // Only ID is given, so USED can come only from the trigger: 4 * 2 = 8. This shows that the
    // refused drop left both column and trigger working.
    m_conn.ExecSQL(QStringLiteral("INSERT INTO FBDDL_TRG_T (ID) VALUES (?)"), { 4 });
    EXPECT_EQ(m_conn.ExecSQLScalar(QStringLiteral("SELECT USED FROM FBDDL_TRG_T")).toInt(), 8);

    Connection other;
    open(other);
    // A second session would run into any hold the failed transaction still had on the table.
    other.ExecSQL(QStringLiteral("ALTER TABLE FBDDL_TRG_T ADD LATER INTEGER"));
    other.Close();
    EXPECT_EQ(columns(m_conn, QStringLiteral("FBDDL_TRG_T")),
        (QStringList { QStringLiteral("ID"), QStringLiteral("USED"), QStringLiteral("LATER") }));
}

TEST_F(FirebirdDdlTest, ATableJustCreatedTakesRowsOnTheSameConnection)
{
    create(QStringLiteral("TABLE"), QStringLiteral("FBDDL_NEW_T"),
        QStringLiteral("CREATE TABLE FBDDL_NEW_T (ID INTEGER NOT NULL PRIMARY KEY, "
                       "NAME VARCHAR(20))"));
    // Firebird lets statements use a new table only after the creating transaction commits, so
    // this insert also proves that the CREATE was committed. The returned value is the number of
    // rows inserted.
    EXPECT_EQ(m_conn.ExecSQL(QStringLiteral("INSERT INTO FBDDL_NEW_T (ID, NAME) VALUES (?, ?)"),
                  { 1, QStringLiteral("one") }),
        1);
    EXPECT_EQ(m_conn.ExecSQLScalar(QStringLiteral("SELECT NAME FROM FBDDL_NEW_T WHERE ID = 1"))
                  .toString(),
        QStringLiteral("one"));
}

// Tables created by several sessions at once: their commits collide on the catalogue's
// records, and each table must still be there for the rows that follow it.
TEST_F(FirebirdDdlTest, TablesCreatedBySessionsAtOnceAllTakeTheirRows)
{
    constexpr int kSessions = 4;
    constexpr int kTables = 5;
    // One list per session, all made before the threads start: each thread writes only to its own,
    // so no lock is needed.
    std::vector<QStringList> failures(kSessions);
    std::vector<std::thread> sessions;
    sessions.reserve(kSessions);
    for (int s = 0; s < kSessions; ++s)
        sessions.emplace_back([this, s, &failures] {
            // Each session needs its own connection, so that the commits really run against each
            // other.
            Connection c;
            QStringList& failed = failures[static_cast<size_t>(s)];
            // An exception leaving a thread's function would end the whole process, so failures
            // are stored as text instead.
            try {
                open(c);
            } catch (const Error& e) {
                failed << e.message();
                return;
            }
            for (int t = 0; t < kTables; ++t) {
                // Session 2 and table 3 give FBDDL_AT_ONCE_2_3. No two sessions share a name, so
                // they can collide only in the catalogue.
                const QString name = QStringLiteral("FBDDL_AT_ONCE_%1_%2").arg(s).arg(t);
                try {
                    c.ExecSQL(QStringLiteral("DROP TABLE ") + name);
                } catch (const DatabaseError&) {
                    // Left over from no earlier run.
                }
                // The three statements depend on each other, so the first failure skips the rest
                // for this table and the loop moves on to the next.
                try {
                    c.ExecSQL(QStringLiteral("CREATE TABLE ") + name
                        + QStringLiteral(" (ID INTEGER NOT NULL PRIMARY KEY)"));
                    c.ExecSQL(QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES (?)"),
                        { t });
                    c.ExecSQL(QStringLiteral("DROP TABLE ") + name);
                } catch (const DatabaseError& e) {
                    // Caught ahead of Error to add the failing statement, which tells whether the
                    // create, the insert or the drop went wrong.
                    failed << e.message() + QStringLiteral(" (") + e.statement() + u')';
                } catch (const Error& e) {
                    failed << e.message();
                }
            }
        });
    // The threads use this function's locals by reference, so all must finish before the lists are
    // read or go out of scope.
    for (std::thread& t : sessions)
        t.join();
    for (const QStringList& failed : failures)
        EXPECT_TRUE(failed.isEmpty()) << failed.join(u'\n').toStdString();
}

} // namespace
