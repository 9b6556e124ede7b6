// Query rules on worker threads against real databases: a SQLite file that the threads and
// the test reach through connections of their own, and the PostgreSQL test server.
#include "engine/core/TThreadQuery.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/RunRecords.h"
#include "engine/core/RunThreads.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include "EngineFixture.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tthreadquerytest {

using enginetest::linesWith;

namespace {

// Values that would change a statement if they were written into its text.
const QStringList kHostileValues = {
    QStringLiteral("O'Brien"),
    QStringLiteral("x'); DROP TABLE rows; --"),
    QStringLiteral("a;b;\"c\";"),
    QStringLiteral(":v"),
    QStringLiteral("'';DELETE FROM rows;'"),
};

// Ended threads are released through deferred deletion, which needs an event loop to happen.
// Delivering those events by hand frees them while the objects they point to still exist.
void deleteEndedThreads()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The worker threads and the test share one database file, and the test reads the results through
// db only after waitAll. m_dir is declared first so that it is removed last, after db has closed
// the file.
class ThreadQuerySqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        db.setDriverName(QStringLiteral("SQLite"));
        db.setParamValue(QStringLiteral("Database"), m_dir.filePath(QStringLiteral("run.db")));
        db.Open();
        db.ExecSQL(QStringLiteral("CREATE TABLE rows (id INTEGER PRIMARY KEY, v TEXT)"));
        endpoint.Connection = &db;
        endpoint.SetMasterDriver(QStringLiteral("CON"));
        pm.MemoInfo = &log;
        pm.ThreadWaitMs = 30000;
    }
    void TearDown() override
    {
        // The order counts: wait until no thread runs, delete the ended ones, and only then take
        // the connection away from the endpoint they were given.
        EXPECT_TRUE(pm.Threads().waitAll());
        deleteEndedThreads();
        endpoint.Connection = nullptr;
    }

    // Ordering by id makes the result independent of which thread wrote first.
    QStringList values() { return rows(QStringLiteral("SELECT v FROM rows ORDER BY id")); }
    // Returns the first column only, as text. A NULL becomes an empty string.
    QStringList rows(const QString& sql)
    {
        QStringList out;
        for (const QVariantList& row : db.queryRows(sql))
            out << row.value(0).toString();
        return out;
    }

    QTemporaryDir m_dir;
    plat::Connection db;
    TImporter endpoint;
    TMemoReport log;
    TImportManager pm;
};

TEST_F(ThreadQuerySqlite, ValuesWithQuotesAndSemicolonsAreBoundNotSpliced)
{
    pm.MaxThread = 2;
    const QString sql = QStringLiteral("INSERT INTO rows (id, v) VALUES (:id, :v)");
    for (int i = 0; i < kHostileValues.size(); ++i) {
        // The id is set by the test and not by the database, because two threads can finish in
        // either order. Value i is stored under id i + 1, so reading by id gives back the order of
        // kHostileValues.
        auto* thread = new TThreadQuery(&pm, &endpoint, sql,
            { { QStringLiteral("id"), i + 1 }, { QStringLiteral("v"), kHostileValues[i] } });
        ASSERT_TRUE(pm.Threads().start(thread));
        // At most two threads stay counted after this wait, so a third start blocks the loop here
        // until one of the three has ended.
        ASSERT_TRUE(pm.Threads().waitForSlot());
        EXPECT_LE(pm.Threads().count(), pm.MaxThread);
    }
    ASSERT_TRUE(pm.Threads().waitAll());
    EXPECT_EQ(pm.Threads().count(), 0);

    // This one comparison covers both risks: a value that broke its statement would be missing or
    // changed, and one that ran as SQL would have removed the rows or the table.
    EXPECT_EQ(values(), kHostileValues);
    EXPECT_EQ(
        linesWith(log, QStringLiteral("QueryBeforePost:") + sql).size(), kHostileValues.size());
    EXPECT_EQ(linesWith(log, QStringLiteral("finish")).size(), kHostileValues.size());
    EXPECT_TRUE(linesWith(log, QStringLiteral("error")).isEmpty())
        << log.FullList().join('\n').toStdString();
}

TEST_F(ThreadQuerySqlite, FailingStatementIsLoggedWithItsRecordAndTheRunGoesOn)
{
    plat::MemTable origin;
    origin.FieldDefs().Add(QStringLiteral("code"), plat::FieldType::ftInteger);
    origin.CreateDataSet();
    for (int i = 1; i <= 3; ++i)
        origin.AppendRecord({ i });
    // Appending left the position on record 3. It goes back to 2 so that the failing thread
    // belongs to a record other than the last.
    origin.setRecNo(2);
    RunRecords records;
    records.orgDs = &origin;
    records.phase = QStringLiteral("Fase1");

    const QString bad = QStringLiteral("INSERT INTO missing_table (v) VALUES (:v)");
    // The flag after the values selects the label in the log: false gives QueryBeforePost, true
    // gives QueryAfterPost.
    ASSERT_TRUE(pm.Threads().start(
        new TThreadQuery(&pm, &endpoint, bad, { { "v", "x" } }, false, &records)));
    // The run moves to the next record while the first thread may still be working. Its error must
    // name record 2 all the same, so the position has to be noted per thread and not looked up
    // when the failure is logged.
    origin.setRecNo(3);
    ASSERT_TRUE(pm.Threads().start(new TThreadQuery(&pm, &endpoint,
        QStringLiteral("INSERT INTO rows (v) VALUES (:v)"), { { "v", "kept" } }, true, &records)));
    ASSERT_TRUE(pm.Threads().waitAll());

    EXPECT_EQ(values(), QStringList { "kept" });
    EXPECT_EQ(pm.Threads().count(), 0);
    const QStringList errors = linesWith(log, QStringLiteral("error thread:"));
    ASSERT_EQ(errors.size(), 1) << log.FullList().join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("error thread:[E51-2] QueryBeforePost:") + bad))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("missing_table")));
    // The log's go-to command finds the record of the failed statement.
    QString phase;
    int record = 0;
    // The parser returns phase and record through its arguments. Feeding it the real error line
    // ties the format the thread writes to the format the log reads back.
    TMemoReport::ParseRecordRef(errors[0], phase, record);
    EXPECT_EQ(phase, QStringLiteral("Fase1"));
    EXPECT_EQ(record, 2);
    // The failed statement has no success line; both threads were counted out.
    EXPECT_EQ(linesWith(log, QStringLiteral("QueryBeforePost:")).size(), 1);
    EXPECT_EQ(linesWith(log, QStringLiteral("QueryAfterPost:INSERT INTO rows")).size(), 1);
    // The finish line belongs to the end of a thread and not to its success, so the failed one has
    // it too.
    EXPECT_EQ(linesWith(log, QStringLiteral("finish")).size(), 2);
}

TEST_F(ThreadQuerySqlite, EndpointThatIsNoDatabaseRunsNothingAndStillLogs)
{
    db.ExecSQL(QStringLiteral("INSERT INTO rows (v) VALUES ('stays')"));
    TImporter file;
    file.SetMasterDriver(QStringLiteral("MEM"));
    // The DELETE would empty the table if it reached db, so the surviving row shows that the
    // statement was not run. The log still has its usual line and the finish line.
    ASSERT_TRUE(pm.Threads().start(
        new TThreadQuery(&pm, &file, QStringLiteral("DELETE FROM rows"), {}, true)));
    ASSERT_TRUE(pm.Threads().waitAll());

    EXPECT_EQ(values(), QStringList { "stays" });
    EXPECT_EQ(log.FullList(),
        (QStringList { QStringLiteral("thread:1QueryAfterPost:DELETE FROM rows"),
            QStringLiteral("thread:1finish") }));
}

TEST_F(ThreadQuerySqlite, SilentRunLogsNoFinishLines)
{
    // The hidden mode silences the finish lines only; the insert itself must still take place,
    // which the check of the values confirms.
    pm.SetImportazioneHide(true);
    ASSERT_TRUE(pm.Threads().start(new TThreadQuery(
        &pm, &endpoint, QStringLiteral("INSERT INTO rows (v) VALUES (:v)"), { { "v", "a" } })));
    ASSERT_TRUE(pm.Threads().waitAll());
    EXPECT_EQ(values(), QStringList { "a" });
    EXPECT_TRUE(linesWith(log, QStringLiteral("finish")).isEmpty());
}

class ThreadQueryPostgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto pg = testsupport::serverSettings(QStringLiteral("PG"));
        // Without server settings the set-up ends here, with db closed and table empty. TearDown
        // still runs after that and has to cope with both.
        SKIP_OR_FAIL_WITHOUT(pg, "PG");
        db.setDriverName(QStringLiteral("PG"));
        db.setParamValue(QStringLiteral("Server"), pg->host);
        db.setParamValue(QStringLiteral("Port"), QString::number(pg->port));
        db.setParamValue(QStringLiteral("Database"), pg->database);
        db.setParamValue(QStringLiteral("User_Name"), pg->user);
        db.setParamValue(QStringLiteral("Password"), pg->password);
        db.Open();
        // The server can be shared by several test runs, so a random number in the table name
        // keeps them from using each other's rows.
        table = QStringLiteral("thq_%1").arg(QRandomGenerator::global()->generate());
        db.ExecSQL(
            QStringLiteral("CREATE TABLE %1 (id serial PRIMARY KEY, v text, pid int)").arg(table));
        endpoint.Connection = &db;
        endpoint.SetMasterDriver(QStringLiteral("CON"));
        pm.MemoInfo = &log;
        pm.ThreadWaitMs = 30000;
    }
    void TearDown() override
    {
        EXPECT_TRUE(pm.Threads().waitAll());
        deleteEndedThreads();
        // The drop comes after the wait, because a running thread could still be using the table.
        // The condition covers a set-up that ended before the connection or the name existed.
        if (db.Connected() && !table.isEmpty())
            db.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        endpoint.Connection = nullptr;
    }

    plat::Connection db;
    QString table;
    TImporter endpoint;
    TMemoReport log;
    TImportManager pm;
};

TEST_F(ThreadQueryPostgres, EachThreadRunsOnItsOwnConnectionWithBoundValues)
{
    pm.MaxThread = 2;
    // pg_backend_pid() is evaluated in the session that runs the INSERT, so each row records which
    // server connection wrote it.
    const QString sql
        = QStringLiteral("INSERT INTO %1 (v, pid) VALUES (:v, pg_backend_pid())").arg(table);
    for (const QString& value : kHostileValues) {
        ASSERT_TRUE(pm.Threads().start(new TThreadQuery(&pm, &endpoint, sql, { { "v", value } })));
        ASSERT_TRUE(pm.Threads().waitForSlot());
        EXPECT_LE(pm.Threads().count(), 2);
    }
    ASSERT_TRUE(pm.Threads().waitAll());

    QStringList stored;
    const int mainPid = db.ExecSQLScalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    for (const QVariantList& row :
        db.queryRows(QStringLiteral("SELECT v, pid FROM %1 ORDER BY v").arg(table))) {
        stored << row.value(0).toString();
        // A row carrying the test's own process id would mean that a worker had used db directly
        // instead of a connection of its own.
        EXPECT_NE(row.value(1).toInt(), mainPid);
    }
    // Both lists are sorted by Qt because the ORDER BY follows the collation of the server, which
    // can place quotes and punctuation differently.
    QStringList expected = kHostileValues;
    expected.sort();
    stored.sort();
    EXPECT_EQ(stored, expected);
    EXPECT_TRUE(linesWith(log, QStringLiteral("error")).isEmpty())
        << log.FullList().join('\n').toStdString();
}

TEST_F(ThreadQueryPostgres, FailingStatementIsLoggedAndCountedOut)
{
    const QString bad = QStringLiteral("INSERT INTO %1 (no_such_column) VALUES (:v)").arg(table);
    ASSERT_TRUE(pm.Threads().start(new TThreadQuery(&pm, &endpoint, bad, { { "v", "a'b" } })));
    ASSERT_TRUE(pm.Threads().waitAll());
    EXPECT_EQ(pm.Threads().count(), 0);
    // No run records are passed to this thread, so the number after E51 is 0 instead of a record
    // position.
    const QStringList errors
        = linesWith(log, QStringLiteral("error thread:[E51-0] QueryBeforePost:"));
    ASSERT_EQ(errors.size(), 1) << log.FullList().join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("no_such_column")));
    EXPECT_EQ(linesWith(log, QStringLiteral("finish")).size(), 1);
    // The count also shows that the table and the test's own connection still work after the
    // worker's failure.
    EXPECT_EQ(db.ExecSQLScalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
}

} // namespace

} // namespace tthreadquerytest
