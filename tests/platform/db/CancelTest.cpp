// A long statement cancelled while it runs: on each database it ends with the cancelled
// error long before its natural end, and the same connection then runs the next statement.
// Once the statement runs on a thread that owns the connection and is cancelled from another;
// once the connection is lent to a worker (runOnWorker) while this thread's event loop runs
// and cancels it from a timer; and what becomes of a transaction the statement ran in.

#include "DbTestUtil.h"
#include "common/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace canceltest {

namespace {

struct LongCase {
    const char* label;
    const char* driverName;
    const char* server; // nullptr: SQLite
    const char* sql; // runs far longer than the test waits
    // After a cancel inside a transaction: the transaction's earlier change is still there
    // (the transaction goes on), or the transaction is aborted and refuses every statement
    // until it is rolled back (PostgreSQL).
    bool transactionGoesOn;
};

void PrintTo(const LongCase& c, std::ostream* os)
{
    *os << c.label;
}

const LongCase kLong[] = {
    { "SQLite", "SQLite", nullptr,
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
        "SELECT count(*) FROM c",
        true },
    { "PostgreSQL", "PG", "PG", "SELECT pg_sleep(30)", false },
    { "MariaDB", "MySQL", "MARIADB", "SELECT SLEEP(30)", true },
    { "Firebird", "FB", "FB",
        "EXECUTE BLOCK RETURNS (N BIGINT) AS DECLARE I BIGINT = 0; BEGIN "
        "WHILE (I < 1000000000) DO I = I + 1; N = I; SUSPEND; END",
        true },
};

// Far below every statement's natural end (30 s and more), far above a cancel's few
// milliseconds.
constexpr qint64 kWellBeforeTheEndMs = 20000;

class Cancel : public ::testing::TestWithParam<LongCase> {
protected:
    void SetUp() override
    {
        const LongCase& c = GetParam();
        if (c.server) {
            m_settings = testsupport::serverSettings(QString::fromLatin1(c.server));
            SKIP_OR_FAIL_WITHOUT(m_settings, c.server);
        }
    }

    void setUp(plat::Connection& conn)
    {
        conn.setDriverName(QString::fromLatin1(GetParam().driverName));
        if (m_settings)
            dbtest::applyServer(conn, *m_settings);
        else
            conn.setParamValue(QStringLiteral("Database"), m_dir.filePath(QStringLiteral("c.db")));
    }

    // Runs the long statement; the error it ended with (none: it ended by itself).
    static std::optional<QString> runLong(plat::Connection& conn, bool* cancelled)
    {
        try {
            conn.queryRows(QString::fromLatin1(GetParam().sql));
        } catch (const plat::CancelledError& e) {
            *cancelled = true;
            return e.message();
        } catch (const plat::Error& e) {
            return e.message();
        }
        return std::nullopt;
    }

    static QString selectOne()
    {
        return std::string_view(GetParam().driverName) == "FB"
            ? QStringLiteral("SELECT 1 FROM RDB$DATABASE")
            : QStringLiteral("SELECT 1");
    }

    testsupport::ScopedFolders m_folders;
    QTemporaryDir m_dir;
    std::optional<testsupport::ServerSettings> m_settings;
};

TEST_P(Cancel, FromAnotherThreadTheStatementEndsAndTheConnectionRunsOn)
{
    plat::Connection conn;
    setUp(conn);
    conn.Open();
    std::atomic<bool> ended { false };
    // The cancelling thread waits for the statement to be in the driver, gives it a moment
    // to reach the server and asks once.
    std::thread canceller([&] {
        while (!ended.load() && !conn.statementRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!ended.load())
            conn.cancelStatement();
    });
    QElapsedTimer clock;
    clock.start();
    bool cancelled = false;
    const std::optional<QString> error = runLong(conn, &cancelled);
    ended = true;
    canceller.join();
    ASSERT_TRUE(error.has_value()) << "the statement was not cancelled";
    EXPECT_TRUE(cancelled) << error->toStdString();
    EXPECT_TRUE(error->startsWith(QStringLiteral("Istruzione annullata dall'utente")))
        << error->toStdString();
    EXPECT_LT(clock.elapsed(), kWellBeforeTheEndMs);
    EXPECT_FALSE(conn.cancelRequested());
    EXPECT_TRUE(conn.Connected());
    const QString one = selectOne();
    EXPECT_EQ(conn.ExecSQLScalar(one).toInt(), 1);
}

TEST_P(Cancel, OnAWorkerWhileTheEventLoopRunsAStopEndsIt)
{
    plat::Connection conn;
    setUp(conn);
    conn.Open();
    int errorsTold = 0;
    conn.OnError = [&](plat::Connection&, const plat::DatabaseError&) {
        // Told on the connection's own thread, never on the worker.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++errorsTold;
    };
    bool timerFired = false;
    QTimer stop;
    stop.setSingleShot(true);
    stop.setInterval(300);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        timerFired = true;
        // The main thread may not use the connection meanwhile: it is told so.
        EXPECT_TRUE(conn.lentToWorker());
        EXPECT_THROW(conn.ExecSQL(QStringLiteral("SELECT 1")), plat::DatabaseError);
        conn.cancelStatement();
    });
    stop.start();
    QElapsedTimer clock;
    clock.start();
    bool cancelled = false;
    std::optional<QString> error;
    conn.runOnWorker([&] { error = runLong(conn, &cancelled); });
    ASSERT_TRUE(error.has_value()) << "the statement was not cancelled";
    EXPECT_TRUE(timerFired) << "the event loop did not run during the statement";
    EXPECT_TRUE(cancelled) << error->toStdString();
    EXPECT_LT(clock.elapsed(), kWellBeforeTheEndMs);
    EXPECT_FALSE(conn.lentToWorker());
    EXPECT_EQ(errorsTold, 1); // the busy answer to the timer's statement
    const QString one = selectOne();
    EXPECT_EQ(conn.ExecSQLScalar(one).toInt(), 1);
    // An error of the worker's statement passes on to the caller, told on this thread.
    EXPECT_THROW(conn.runOnWorker([&] { conn.ExecSQL(QStringLiteral("SELECT FROM NOWHERE")); }),
        plat::DatabaseError);
    EXPECT_EQ(errorsTold, 2);
}

TEST_P(Cancel, InsideATransactionTheDatabaseDecidesWhatBecomesOfIt)
{
    plat::Connection conn;
    setUp(conn);
    conn.Open();
    const QString table = QStringLiteral("QC_CANCEL_%1").arg(QDateTime::currentMSecsSinceEpoch());
    conn.ExecSQL(QStringLiteral("CREATE TABLE %1 (ID INTEGER)").arg(table));
    conn.StartTransaction();
    conn.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table));
    QTimer stop;
    stop.setInterval(100);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (conn.statementRunning())
            conn.cancelStatement();
    });
    stop.start();
    bool cancelled = false;
    std::optional<QString> error;
    conn.runOnWorker([&] { error = runLong(conn, &cancelled); });
    stop.stop();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(conn.InTransaction());
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
    if (GetParam().transactionGoesOn) {
        EXPECT_EQ(conn.ExecSQLScalar(count).toInt(), 1);
    } else {
        EXPECT_THROW(conn.ExecSQLScalar(count), plat::DatabaseError);
    }
    conn.Rollback();
    EXPECT_EQ(conn.ExecSQLScalar(count).toInt(), 0);
    conn.ExecSQL(QStringLiteral("DROP TABLE %1").arg(table));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Cancel, ::testing::ValuesIn(kLong),
    [](const ::testing::TestParamInfo<LongCase>& info) { return std::string(info.param.label); });

} // namespace

} // namespace canceltest
