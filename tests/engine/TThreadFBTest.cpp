// The Firebase threads against a real HTTP peer on the loopback address (a small server in
// the test that answers the realtime-database calls the client makes with real JSON), with
// their statements on a SQLite file database of the origin.
#include "engine/core/TThreadFB.h"
#include "EngineFixture.h"
#include "common/HttpPeer.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/RunRecords.h"
#include "engine/core/RunThreads.h"
#include "engine/core/TThreadFBDelete.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/TFirebaseDB.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tthreadfbtest {

using enginetest::linesWith;

namespace {

using httppeer::Answer;
using httppeer::HttpPeer;
using httppeer::Recorded;

// fromText reads a slash as a separator between segments, so "shops/-Nold" names a child of
// "shops". A segment that itself holds a slash has to be added with append instead.
FirebaseNodePath node(const QString& text)
{
    return FirebaseNodePath::fromText(text);
}

// Each test gets its own database file, HTTP peer, run manager and log. Members are destroyed in
// reverse order of declaration, so pm goes first and m_dir last, which closes db before its
// directory is removed.
class ThreadFB : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        db.setDriverName(QStringLiteral("SQLite"));
        // A file is used because an in-memory SQLite database belongs to one connection, while a
        // file can be reached through a second one as well.
        db.setParamValue(QStringLiteral("Database"), m_dir.filePath(QStringLiteral("origin.db")));
        db.Open();
        db.ExecSQL(QStringLiteral("CREATE TABLE rows (id INTEGER PRIMARY KEY, fid TEXT)"));
        db.ExecSQL(QStringLiteral("INSERT INTO rows (id) VALUES (1)"));
        db.ExecSQL(QStringLiteral("CREATE TABLE keys (k TEXT, label TEXT)"));
        // origin only points at db, a member of this fixture. TearDown takes the pointer back
        // before either object is destroyed.
        origin.Connection = &db;
        origin.SetMasterDriver(QStringLiteral("CON"));
        firebase.DatabaseURL = peer.base();
        // The request timeout of 5 seconds is far below the 30 seconds that waitAll may take, so a
        // peer that never answers ends in a logged request error rather than in a wait that gives
        // up.
        firebase.TimeoutMs = 5000;
        pm.MemoInfo = &log;
        pm.ThreadWaitMs = 30000;

        // The columns cover the JSON forms a record can produce: integer, text, fraction, boolean
        // and null. The order of definition matters, because the expected body lists the names in
        // the same order.
        record.FieldDefs().Add(QStringLiteral("id"), plat::FieldType::ftInteger);
        record.FieldDefs().Add(QStringLiteral("name"), plat::FieldType::ftWideString, 40);
        record.FieldDefs().Add(QStringLiteral("price"), plat::FieldType::ftFloat);
        record.FieldDefs().Add(QStringLiteral("flag"), plat::FieldType::ftBoolean);
        record.FieldDefs().Add(QStringLiteral("note"), plat::FieldType::ftString, 20);
        record.FieldDefs().Add(QStringLiteral("big"), plat::FieldType::ftLargeint);
        record.FieldDefs().Add(QStringLiteral("ratio"), plat::FieldType::ftSingle);
        record.CreateDataSet();
        // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold. If the value
        // passed through a double on its way to JSON it would arrive as 9007199254740992 and the
        // body comparison would fail.
        record.AppendRecord({ 7, QStringLiteral("O'Hara \"Bob\""), 12.5, true, QVariant(),
            Q_INT64_C(9007199254740993), 0.25 });
    }
    void TearDown() override
    {
        // The threads were given pointers to pm, log, origin and firebase, so they must have ended
        // before the fixture's members go away.
        EXPECT_TRUE(pm.Threads().waitAll());
        // No event loop runs between tests, so objects released with deleteLater would stay
        // allocated unless their pending deletions are delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        origin.Connection = nullptr;
    }

    // Makes the peer answer a POST as the realtime database does, with the new key under "name".
    // The key is pasted into the JSON unescaped, so it must hold no double quote or backslash.
    // Another method gets a 400, which would show up as an error line in the log.
    void pushAnswers(const QByteArray& key)
    {
        // The key is captured by value because the handler is called long after this function has
        // returned.
        peer.handler = [key](const Recorded& r) {
            if (r.method == "POST")
                return Answer { 200, "{\"name\":\"" + key + "\"}" };
            return Answer { 400, R"({"error":"unexpected"})" };
        };
    }
    // Starts the thread and waits for the run to be empty, so the caller can check database and
    // log without racing a worker. A failed ASSERT here leaves only this helper; the calling test
    // carries on and records its own failures.
    void run(QThread* thread)
    {
        ASSERT_TRUE(pm.Threads().start(thread));
        ASSERT_TRUE(pm.Threads().waitAll());
    }
    // A NULL comes back as an empty string. Tests that must tell NULL from empty text call
    // ExecSQLScalar themselves and ask isNull.
    QString scalar(const QString& sql) { return db.ExecSQLScalar(sql).toString(); }
    QString dump() const { return log.FullList().join('\n'); }

    QTemporaryDir m_dir;
    HttpPeer peer;
    TFirebaseDB firebase;
    plat::Connection db;
    TImporter origin;
    plat::MemTable record;
    TMemoReport log;
    TImportManager pm;
};

TEST_F(ThreadFB, PushSendsTheRecordAndBindsTheKeyInTheStatements)
{
    pushAnswers("-NkeyA1");
    FirebaseNodePath path = node(QStringLiteral("shops"));
    // The slash is part of the name here, so it has to travel as %2F. Left as it is, it would
    // address node b below a instead of one node called a/b.
    path.append(QStringLiteral("a/b"));
    // The three uses of the placeholder differ: alone in quotes, bare, and inside a longer
    // literal. The U+0003 character is a line break mark that turns into a space before the
    // statement runs.
    const QStringList statements = {
        QStringLiteral("UPDATE rows\u0003SET fid = '{FIRE_ID}' WHERE id = 1"),
        QStringLiteral("INSERT INTO keys (k, label) VALUES ({FIRE_ID}, 'key:{FIRE_ID}')"),
    };
    auto* thread = new TThreadFB(7, &pm, &log, path, &origin, &firebase, record, statements);
    // The body is a snapshot: changing the record afterwards changes nothing.
    record.Edit();
    // The thread already exists but has not been started. The body checked below still has id 7,
    // so the record is read during construction and not when run begins.
    record.FieldByName(QStringLiteral("id"))->setAsInteger(99);
    record.Post();
    run(thread);

    const QList<Recorded> requests = peer.requests;
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path(), "/shops/a%2Fb.json");
    EXPECT_EQ(requests[0].body,
        R"({"id":7,"name":"O'Hara \"Bob\"","price":12.5,"flag":true,"note":null,)"
        R"("big":9007199254740993,"ratio":0.25})");

    EXPECT_EQ(scalar(QStringLiteral("SELECT fid FROM rows WHERE id = 1")), "-NkeyA1");
    // The bare placeholder needs no quotes of its own to store text, because it is bound as a
    // parameter. The one inside 'key:{FIRE_ID}' is written into the literal.
    EXPECT_EQ(db.queryRows(QStringLiteral("SELECT k, label FROM keys")),
        (QList<QVariantList> { { QStringLiteral("-NkeyA1"), QStringLiteral("key:-NkeyA1") } }));
    // The log shows the statements with the key filled in for reading. In the second line the bare
    // key stands without quotes, which would not be valid SQL; the executed statement had a
    // parameter there.
    EXPECT_EQ(log.FullList(),
        (QStringList {
            QStringLiteral(
                "thread:[7] root:[-NkeyA1] UPDATE rows SET fid = '-NkeyA1' WHERE id = 1"),
            QStringLiteral("thread:[7] root:[-NkeyA1] INSERT INTO keys (k, label) VALUES "
                           "(-NkeyA1, 'key:-NkeyA1')") }));
    EXPECT_EQ(pm.Threads().count(), 0);
}

TEST_F(ThreadFB, KeyThatLooksLikeSqlIsStoredAsAValue)
{
    // The key contains a single quote and a closing parenthesis but no double quote, so it still
    // fits the JSON that pushAnswers builds.
    pushAnswers(R"(k'); DROP TABLE keys; --)");
    run(new TThreadFB(1, &pm, &log, node(QStringLiteral("shops")), &origin, &firebase, record,
        { QStringLiteral("UPDATE rows SET fid = '{FIRE_ID}' WHERE id = 1"),
            QStringLiteral("INSERT INTO keys (k) VALUES ({FIRE_ID})") }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT fid FROM rows WHERE id = 1")),
        QStringLiteral("k'); DROP TABLE keys; --"));
    // Reading the value back also proves that the table still exists.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT k FROM keys")), QStringLiteral("k'); DROP TABLE keys; --"));
    EXPECT_TRUE(linesWith(log, QStringLiteral("error")).isEmpty()) << dump().toStdString();
}

TEST_F(ThreadFB, ErrorAnswerIsLoggedWithItsRecordAndNeverUsedAsKey)
{
    // The error text carries SQL as well, so a thread that took the answer body for a key would
    // show it in the table or in the log.
    peer.handler = [](const Recorded&) {
        return Answer { 401, R"({"error":"Permission denied'; DROP TABLE rows; --"})" };
    };
    plat::MemTable originRows;
    originRows.FieldDefs().Add(QStringLiteral("code"), plat::FieldType::ftInteger);
    originRows.CreateDataSet();
    originRows.AppendRecord({ 1 });
    // After the second append the current record is number 2, and that is the number expected at
    // the end of the log line.
    originRows.AppendRecord({ 2 });
    RunRecords records;
    records.orgDs = &originRows;
    records.phase = QStringLiteral("Fase2");
    run(new TThreadFB(3, &pm, &log, node(QStringLiteral("shops")), &origin, &firebase, record,
        { QStringLiteral("UPDATE rows SET fid = '{FIRE_ID}'") }, {}, &records));

    EXPECT_TRUE(db.ExecSQLScalar(QStringLiteral("SELECT fid FROM rows WHERE id = 1")).isNull());
    // The row count shows that nothing in the refused answer was run as a statement.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM rows")), "1");
    ASSERT_EQ(log.FullList().size(), 1) << dump().toStdString();
    const QString line = log.FullList()[0];
    // The 3 in E51-3 is the number passed as the first constructor argument. root shows the node
    // path here, since there is no key to show.
    EXPECT_TRUE(
        line.startsWith(QStringLiteral("error thread:[E51-3] root:[shops]: Permission denied")))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" Record [Org.Fase2].(2)"))) << line.toStdString();
}

TEST_F(ThreadFB, WriteThatCannotReachTheServerIsLogged)
{
    // Listening on port 0 makes the system pick a free port. Closing the listener again leaves a
    // port number that refuses connections.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    firebase.DatabaseURL = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // The statement has no placeholder and would succeed if it were run, so a fid that is still
    // NULL proves the list was skipped after the failed request.
    run(new TThreadFB(4, &pm, &log, node(QStringLiteral("shops")), &origin, &firebase, record,
        { QStringLiteral("UPDATE rows SET fid = 'x'") }));

    EXPECT_EQ(linesWith(log, QStringLiteral("error thread:[E51-4] root:[shops]: ")).size(), 1)
        << dump().toStdString();
    EXPECT_TRUE(db.ExecSQLScalar(QStringLiteral("SELECT fid FROM rows WHERE id = 1")).isNull());
    EXPECT_EQ(pm.Threads().count(), 0);
}

TEST_F(ThreadFB, FailingStatementIsLoggedAndEndsTheList)
{
    pushAnswers("-Nk2");
    // The good statements stand on both sides of the failing one: the first must keep its effect,
    // the last must not be reached.
    run(new TThreadFB(2, &pm, &log, node(QStringLiteral("shops")), &origin, &firebase, record,
        { QStringLiteral("INSERT INTO keys (k) VALUES ('{FIRE_ID}')"),
            QStringLiteral("INSERT INTO no_such_table (k) VALUES ('{FIRE_ID}')"),
            QStringLiteral("UPDATE rows SET fid = '{FIRE_ID}'") }));

    // The row written before the failure stays, so the list is not one transaction that is rolled
    // back as a whole.
    EXPECT_EQ(scalar(QStringLiteral("SELECT k FROM keys")), "-Nk2");
    EXPECT_TRUE(db.ExecSQLScalar(QStringLiteral("SELECT fid FROM rows")).isNull());
    const QStringList errors = linesWith(log, QStringLiteral("error thread:"));
    ASSERT_EQ(errors.size(), 1) << dump().toStdString();
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("error thread:[E51-2] INSERT INTO no_such_table (k) VALUES ('-Nk2'): ")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("no_such_table")));
}

TEST_F(ThreadFB, OriginThatIsNoDatabaseLogsOneLineAndRunsNothing)
{
    pushAnswers("-Nk3");
    TImporter file;
    file.SetMasterDriver(QStringLiteral("MEM"));
    // The request is still sent, as the key -Nk3 in the log line shows. Only the statements are
    // left out, which is why the line ends right after the root.
    run(new TThreadFB(5, &pm, &log, node(QStringLiteral("shops")), &file, &firebase, record,
        { QStringLiteral("UPDATE rows SET fid = '{FIRE_ID}'") }));
    EXPECT_EQ(log.FullList(), QStringList { QStringLiteral("thread:[5] root:[-Nk3] ") });
    EXPECT_TRUE(db.ExecSQLScalar(QStringLiteral("SELECT fid FROM rows")).isNull());
}

TEST_F(ThreadFB, MoreWritesThanMaxThreadAllArriveWithTheirOwnKeys)
{
    int served = 0;
    // served is captured by reference, so the requests must be over before the test returns;
    // waitAll below sees to that.
    peer.handler = [&served](const Recorded&) {
        return Answer { 200, "{\"name\":\"-Nk" + QByteArray::number(++served) + "\"}" };
    };
    pm.MaxThread = 1;
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(
            pm.Threads().start(new TThreadFB(i, &pm, &log, node(QStringLiteral("shops")), &origin,
                &firebase, record, { QStringLiteral("INSERT INTO keys (k) VALUES ({FIRE_ID})") })));
        // The slot wait comes after the start and returns once at most MaxThread threads are
        // counted. With a limit of 1, the first pass returns at once and the second waits until
        // one of two threads has ended.
        ASSERT_TRUE(pm.Threads().waitForSlot());
        EXPECT_LE(pm.Threads().count(), 1);
    }
    ASSERT_TRUE(pm.Threads().waitAll());
    QStringList keys;
    // Threads may finish in a different order than they were started, so the rows are sorted. The
    // keys differ in one digit, which makes text order the same as number order.
    for (const QVariantList& row : db.queryRows(QStringLiteral("SELECT k FROM keys ORDER BY k")))
        keys << row.value(0).toString();
    EXPECT_EQ(keys, (QStringList { "-Nk1", "-Nk2", "-Nk3", "-Nk4", "-Nk5" }));
    EXPECT_TRUE(linesWith(log, QStringLiteral("error")).isEmpty()) << dump().toStdString();
}

TEST_F(ThreadFB, DeleteRunsTheStatementsWithTheConfirmationAndLogsNoError)
{
    peer.handler = [](const Recorded& r) {
        // The realtime database answers a successful delete with the JSON value null, so there is
        // no key in the body to bind.
        return r.method == "DELETE" ? Answer { 200, "null" } : Answer { 400, "{\"error\":\"x\"}" };
    };
    FirebaseNodePath path = node(QStringLiteral("shops"));
    path.append(QStringLiteral("-Nold"));
    // In a delete the placeholder takes the confirmation text, "Success delete " followed by the
    // path, instead of a key.
    run(new TThreadFBDelete(6, &pm, &log, path, &origin, &firebase,
        { QStringLiteral("INSERT INTO keys (k) VALUES ('{FIRE_ID}')") }));

    const QList<Recorded> requests = peer.requests;
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "DELETE");
    EXPECT_EQ(requests[0].path(), "/shops/-Nold.json");
    EXPECT_EQ(scalar(QStringLiteral("SELECT k FROM keys")), "Success delete shops/-Nold");
    EXPECT_EQ(log.FullList(),
        QStringList { QStringLiteral("Success delete shops/-Nold thread:[6] INSERT INTO keys (k) "
                                     "VALUES ('Success delete shops/-Nold')") });
}

TEST_F(ThreadFB, RefusedDeleteIsLoggedAndRunsNothing)
{
    peer.handler = [](const Recorded&) {
        return Answer { 401, R"({"error":"Permission denied"})" };
    };
    run(new TThreadFBDelete(8, &pm, &log, node(QStringLiteral("shops/-Nold")), &origin, &firebase,
        { QStringLiteral("INSERT INTO keys (k) VALUES ('{FIRE_ID}')") }));
    // The count separates a skipped insert from one that ran with an empty value, which scalar
    // would show alike.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM keys")), "0");
    EXPECT_EQ(log.FullList(),
        QStringList {
            QStringLiteral("error thread:[E51-8] root:[shops/-Nold]: Permission denied") });
}

struct BindCase {
    const char* name;
    const char* statement;
    const char* answer;
    const char* bound; // nullptr: refused
};

// GoogleTest finds this function through the namespace of BindCase and prints the case name in its
// messages. Without it the struct would be shown as raw bytes.
void PrintTo(const BindCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThreadFBBind : public ::testing::TestWithParam<BindCase> { };

TEST_P(ThreadFBBind, FireIdBecomesAParameterOrASafeLiteral)
{
    const BindCase& c = GetParam();
    const QString statement = QString::fromUtf8(c.statement);
    const QString answer = QString::fromUtf8(c.answer);
    if (!c.bound) {
        // A refusal is an exception and not an altered statement, so no half-converted text can
        // reach a database.
        EXPECT_THROW(FirebaseThread::BindFireId(statement, answer), plat::DatabaseError);
        return;
    }
    EXPECT_EQ(FirebaseThread::BindFireId(statement, answer), QString::fromUtf8(c.bound));
}

// A placeholder that is bare or alone in quotes becomes :FIRE_ID whatever the answer holds, so x'y
// is accepted there. Inside a longer literal the answer is written into the text: -Nab_1 gives
// 'k--Nab_1', while an answer with a quote is refused. A backslash in the literal is refused even
// for a harmless key, since databases disagree on whether it escapes the next character. The
// apostrophe in the comment must not open a literal, or the placeholder after it would be misread.
INSTANTIATE_TEST_SUITE_P(Statements, ThreadFBBind,
    ::testing::Values(BindCase { "QuotedAlone", "UPDATE t SET a = '{FIRE_ID}'", "-N1",
                          "UPDATE t SET a = :FIRE_ID" },
        BindCase { "Bare", "CALL p({FIRE_ID},{FIRE_ID})", "-N1", "CALL p(:FIRE_ID,:FIRE_ID)" },
        BindCase { "LineBreakMarks", "UPDATE t\x03SET a = 1", "-N1", "UPDATE t SET a = 1" },
        BindCase { "InsideLongerLiteral", "SELECT 'k-{FIRE_ID}'", "-Nab_1", "SELECT 'k--Nab_1'" },
        BindCase { "AfterDoubledQuote", "SELECT 'it''s {FIRE_ID}'", "-N1", "SELECT 'it''s -N1'" },
        BindCase {
            "HostileInsideLiteral", "SELECT 'k-{FIRE_ID}'", "a'); DROP TABLE t; --", nullptr },
        BindCase { "BackslashInLiteral", "SELECT 'k\\{FIRE_ID}'", "-N1", nullptr },
        BindCase { "Comment", "SELECT 1 -- {FIRE_ID}'s\nFROM t WHERE a = {FIRE_ID}", "-N1",
            "SELECT 1 -- {FIRE_ID}'s\nFROM t WHERE a = :FIRE_ID" },
        BindCase { "HostileQuotedAlone", "SELECT 'it''s' || '{FIRE_ID}'", "x'y",
            "SELECT 'it''s' || :FIRE_ID" }),
    [](const ::testing::TestParamInfo<BindCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace tthreadfbtest
