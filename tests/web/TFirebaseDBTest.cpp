// The Firebase client against a real HTTP peer on the loopback address: a small server in
// the test that answers the identity-service and realtime-database requests the client
// makes, records them as they came over the wire and answers with real JSON.
#include "web/core/TFirebaseDB.h"
#include "web/core/FirebaseError.h"

#include "common/HttpPeer.h"

#include <QByteArray>
#include <QEventLoop>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

using httppeer::Answer;
using httppeer::HttpPeer;
using httppeer::Recorded;

// Every message Qt or the client logs while a test runs.
class LogCapture {
public:
    // A Qt message handler serves the whole process. The former one is kept in a static and put
    // back at the end, so two captures must not overlap. While one is active, messages are
    // collected and not passed on.
    LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    static QStringList lines()
    {
        // Messages can come from other threads, so the list is copied under the same lock that
        // guards appending.
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Static because Qt takes a plain function pointer here; for the same reason what it uses is
    // static too.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    // Not cleared when a capture ends, so a later capture would still see the earlier lines.
    static inline QStringList s_lines;
};

const QString kApiKey = QStringLiteral("AIzaTestKey-0042");
const QString kPassword = QStringLiteral("S3cret pass&word");
// The plus, slash and equals signs have to be percent-encoded in a query, so a token sent
// unencoded shows up in the tests.
const QString kToken = QStringLiteral("eyJ.id-token+/=.sig");

// The idToken in this answer has to stay equal to kToken, which the tests expect as the result of
// a sign-in and in later requests.
Answer signInOk()
{
    return { 200,
        R"({"kind":"identitytoolkit#VerifyPasswordResponse","localId":"uid-7","email":"ada@example.it",)"
        R"("displayName":"Ada","idToken":"eyJ.id-token+/=.sig","registered":true})" };
}

class FirebaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Identity and database requests both go to the one peer, so its list shows them in the
        // order they were sent.
        db.ApiKey = kApiKey;
        db.DatabaseURL = peer.base();
        db.IdentityURL = peer.base();
        db.EnterMessage = QStringLiteral("Benvenuto ");
    }

    // Leaves the client with a token, the request list empty and the sign-in handler still
    // installed; a test sets its own handler after it. A failed ASSERT here returns from this
    // helper, not from the test.
    void signIn()
    {
        peer.handler = [](const Recorded&) { return signInOk(); };
        bool ok = false;
        ASSERT_EQ(
            db.SignInWithEmailAndPassword(QStringLiteral("ada@example.it"), kPassword, {}, &ok),
            kToken);
        ASSERT_TRUE(ok);
        peer.requests.clear();
    }

    // Declared before the client, so the client is destroyed first, while the peer still exists.
    HttpPeer peer;
    TFirebaseDB db;
};

TEST_F(FirebaseTest, SignInKeepsTokenAndSendsItWithNodeReads)
{
    peer.handler = [](const Recorded&) { return signInOk(); };
    bool ok = false;
    const QString result = db.SignInWithEmailAndPassword(
        QStringLiteral("ada@example.it"), kPassword, { { "lang", "it" } }, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(result, kToken);
    EXPECT_EQ(db.LocalIDUser(), "uid-7");
    // Two spaces: one ends EnterMessage, and the client puts another between the message and the
    // name.
    EXPECT_EQ(db.DisplayName, "Benvenuto  Ada");

    ASSERT_EQ(peer.requests.size(), 1);
    const Recorded& request = peer.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path(), "/identitytoolkit/v3/relyingparty/verifyPassword");
    // The API key comes first and the caller's parameter after it.
    EXPECT_EQ(request.query(), "key=AIzaTestKey-0042&lang=it");
    EXPECT_TRUE(request.headers.value("content-type").startsWith("application/json"));
    // Compared as text, so the order of the members counts, and returnSecureToken is the string
    // "true", not a boolean.
    EXPECT_EQ(request.body,
        R"({"email":"ada@example.it","password":"S3cret pass&word","returnSecureToken":"true"})");

    // Emptied so that index 0 below is the node read and not the sign-in.
    peer.requests.clear();
    peer.handler = [](const Recorded&) { return Answer { 200, R"({"a":1})" }; };
    ASSERT_TRUE(db.GetNode(QStringLiteral("users"), { { "orderBy", "\"$key\"" } }).has_value());
    ASSERT_EQ(peer.requests.size(), 1);
    // "auth" first, the caller's parameters after it with "&", each value encoded.
    EXPECT_EQ(peer.requests[0].query(),
        "auth=" + QUrl::toPercentEncoding(kToken) + "&orderBy=%22%24key%22");
    EXPECT_EQ(peer.requests[0].queryValue("auth"), kToken);
}

TEST_F(FirebaseTest, FailedSignInGivesErrorTextAndLeavesNoToken)
{
    signIn(); // an earlier user's token must not survive a failed sign-in
    peer.handler = [](const Recorded&) {
        return Answer {
            400,
            R"({"error":{"code":400,"message":"INVALID_PASSWORD","errors":[{"message":"INVALID_PASSWORD"}]}})"
        };
    };
    // Starts at true, so the check below passes only if the failed call really writes false.
    bool ok = true;
    const QString result = db.SignInWithEmailAndPassword(
        QStringLiteral("ada@example.it"), QStringLiteral("wrong-pw"), {}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(result, "INVALID_PASSWORD");
    // After a failed sign-in DisplayName holds an error text in place of a name.
    EXPECT_EQ(db.DisplayName, "Error invalid email password");
    EXPECT_FALSE(db.HasToken());
    EXPECT_TRUE(db.LocalIDUser().isEmpty());

    // The next node read goes without "auth", not with the error text as a token.
    peer.requests.clear();
    peer.handler = [](const Recorded&) { return Answer { 200, "null" }; };
    db.GetNode(QStringLiteral("users"), { { "shallow", "true" } });
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_EQ(peer.requests[0].query(), "shallow=true");
}

TEST_F(FirebaseTest, SignInAnswersThatAreNotATokenFail)
{
    // Two of these do carry an idToken, but under status 500 or beside an "error" member; a token
    // counts only in an answer that is a success in both respects.
    const QList<Answer> answers {
        { 200, "not json" },
        { 200, R"({"localId":"uid-7"})" }, // no idToken
        { 200, R"({"idToken":""})" },
        { 500, R"({"idToken":"looks-like-a-token"})" },
        { 200, R"({"error":"QUOTA","idToken":"tok"})" },
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.body.toStdString());
        // The handler takes a copy of the answer, so it does not depend on the loop variable.
        peer.handler = [given = answer](const Recorded&) { return given; };
        bool ok = true;
        const QString result
            = db.SignInWithEmailAndPassword(QStringLiteral("ada@example.it"), kPassword, {}, &ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(db.HasToken());
        EXPECT_NE(result, "tok");
        EXPECT_NE(result, "looks-like-a-token");
    }
}

TEST_F(FirebaseTest, GetNodeReturnsObjectsOnly)
{
    struct Case {
        Answer answer;
        bool ok;
        bool hasObject;
        QString error;
    };
    // In the first case "error" is ordinary data, since the status is 200 and the member stands in
    // a node that was read. Arrays, scalars and null are successful reads without an object. HTML
    // under status 200 is a failure, with a text of the client's own that names the status.
    const QList<Case> cases {
        { { 200, R"({"u1":{"name":"Ada"},"error":"is data here"})" }, true, true, {} },
        { { 200, R"([1,2,3])" }, true, false, {} },
        { { 200, "42" }, true, false, {} },
        { { 200, R"("text")" }, true, false, {} },
        { { 200, "null" }, true, false, {} },
        { { 401, R"({"error" : "Permission denied"})" }, false, false, "Permission denied" },
        { { 200, "<html>oops</html>" }, false, false,
            "Risposta inattesa del servizio Firebase (HTTP 200)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.body.toStdString());
        peer.handler = [c](const Recorded&) { return c.answer; };
        // Starts as the opposite of what is expected, so a call that left it alone would fail the
        // check.
        bool ok = !c.ok;
        // A successful read has to empty the error text, not leave the old one in place.
        QString error = QStringLiteral("stale");
        const auto node = db.GetNode(QStringLiteral("users"), {}, &ok, &error);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(node.has_value(), c.hasObject);
        EXPECT_EQ(error, c.error);
    }
    const auto node = [&] {
        peer.handler = [&](const Recorded&) { return cases[0].answer; };
        return db.GetNode(QStringLiteral("users"));
    }();
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ(node->value("u1").toObject().value("name").toString(), "Ada");
    EXPECT_EQ(peer.requests.last().method, "GET");
    EXPECT_EQ(peer.requests.last().path(), "/users.json");
    // An empty path names the root of the database, whose address is "/.json".
    db.GetNode(QString());
    EXPECT_EQ(peer.requests.last().path(), "/.json");
}

TEST_F(FirebaseTest, SetNodePostsTheObjectAndReturnsTheNewKey)
{
    signIn();
    peer.handler = [](const Recorded&) { return Answer { 200, R"({"name":"-NxKey123"})" }; };
    bool ok = false;
    // "z" before "a" and a number of 20 digits: a pass through QJsonObject would sort the members
    // and round the number to a double.
    const QString json = QStringLiteral(R"({"z":1,"a":"è","big":12345678901234567890})");
    // The slash at the end of the path adds no segment, so the request goes to /shops/rome.json.
    // The result is the "name" from the answer.
    EXPECT_EQ(db.SetNode(QStringLiteral("shops/rome/"), json, &ok), "-NxKey123");
    EXPECT_TRUE(ok);
    ASSERT_EQ(peer.requests.size(), 1);
    const Recorded& request = peer.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path(), "/shops/rome.json");
    // The caller's text as it is: member order and digits kept.
    EXPECT_EQ(request.body, json.toUtf8());
    EXPECT_EQ(request.queryValue("auth"), kToken);
}

TEST_F(FirebaseTest, RunSignInFormTellsSuccessByItsResult)
{
    peer.handler = [](const Recorded&) { return signInOk(); };
    QString result;
    // This overload reports success by its return value; the last argument gets the token or, on
    // failure, the error text.
    EXPECT_TRUE(db.SignInWithEmailAndPassword(QStringLiteral("ada@example.it"), kPassword, result));
    EXPECT_EQ(result, kToken);
    peer.handler = [](const Recorded&) {
        return Answer { 400, R"({"error":{"message":"EMAIL_NOT_FOUND"}})" };
    };
    EXPECT_FALSE(db.SignInWithEmailAndPassword(QStringLiteral("x@example.it"), kPassword, result));
    EXPECT_EQ(result, "EMAIL_NOT_FOUND");
}

// The run's writer threads push records at once, each call on its own thread.
TEST_F(FirebaseTest, PushesFromSeveralThreadsAtOnce)
{
    // The sign-in is done before the threads start, so they share one token that is already there.
    signIn();
    peer.handler = [](const Recorded& r) {
        // Cuts the number out of the body and puts it in the key: {"n":3} has 7 bytes, five of
        // them before the number, so mid(5, 1) gives "3" and the answer is "key-3".
        return Answer { 200, R"({"name":"key-)" + r.body.mid(5, r.body.size() - 6) + R"("})" };
    };
    constexpr int count = 6;
    // Both lists get their full size beforehand, so a thread writes its own element and does not
    // change the length of a list that others use.
    QStringList keys(count);
    QList<bool> oks(count, false);
    QList<QThread*> threads;
    for (int i = 0; i < count; ++i) {
        // The index is copied because the loop goes on changing it; the rest is taken by reference
        // and outlives the threads, which are waited for below.
        threads << QThread::create([&, i] {
            try {
                bool ok = false;
                keys[i] = db.SetNode(FirebaseNodePath::fromText("rows").append(QString::number(i)),
                    QStringLiteral("{\"n\":%1}").arg(i), &ok);
                oks[i] = ok;
            } catch (const FirebaseError& e) {
                // An exception that left the thread's function would end the program, so its
                // message is stored where the check below prints it.
                keys[i] = e.message();
            }
        });
    }
    QEventLoop loop;
    int finished = 0;
    for (QThread* thread : threads) {
        // Connected before the thread starts, so its end cannot be missed. With the loop as
        // context the lambda runs in this thread, and the counter needs no lock.
        QObject::connect(thread, &QThread::finished, &loop, [&] {
            if (++finished == count)
                loop.quit();
        });
        thread->start();
    }
    // Keeps the test from hanging: after 20 seconds the loop ends anyway, and the check on the
    // counter then fails.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    for (QThread* thread : threads) {
        // A QThread must not be deleted while it still runs, and its finished signal comes shortly
        // before the thread has ended.
        thread->wait();
        delete thread;
    }
    ASSERT_EQ(finished, count);
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(oks[i]) << keys[i].toStdString();
        EXPECT_EQ(keys[i], QStringLiteral("key-%1").arg(i));
    }
    // A set drops duplicates, so a size of six shows that the pushes went to six different nodes.
    QSet<QByteArray> paths;
    for (const Recorded& r : peer.requests) {
        paths.insert(r.path());
        EXPECT_EQ(r.queryValue("auth"), kToken);
    }
    EXPECT_EQ(paths.size(), count);
}

TEST_F(FirebaseTest, SetNodeNeverTakesAnErrorAsKey)
{
    // A key is taken only from a successful answer whose "name" is a string with content: a
    // number, an empty string and a name under status 500 are turned down.
    const QList<Answer> answers {
        { 401, R"({"error" : "Permission denied"})" },
        { 400, R"({"error" : "Invalid data; couldn't parse JSON object"})" },
        { 200, R"({"error" : "odd"})" },
        { 200, "null" },
        { 200, R"({"name":5})" },
        { 200, R"({"name":""})" },
        { 500, R"({"name":"-NotReally"})" },
        { 502, "<html>Bad gateway</html>" },
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.body.toStdString());
        peer.handler = [given = answer](const Recorded&) { return given; };
        bool ok = true;
        const QString result
            = db.SetNode(QStringLiteral("users"), QStringLiteral(R"({"a":1})"), &ok);
        EXPECT_FALSE(ok);
        // On failure the result still holds some text for the caller, so a result with content is
        // no sign of success; ok is.
        EXPECT_FALSE(result.isEmpty());
        EXPECT_NE(result, "-NotReally");
    }
    peer.handler = [](const Recorded&) {
        return Answer { 401, R"({"error" : "Permission denied"})" };
    };
    // Without the ok argument the error text comes back in the same way, and the caller has just
    // the text to go by.
    EXPECT_EQ(
        db.SetNode(QStringLiteral("users"), QStringLiteral(R"({"a":1})")), "Permission denied");
}

TEST_F(FirebaseTest, SetNodeRefusesABodyThatIsNotAnObject)
{
    for (const QString& json :
        { QStringLiteral("[1,2]"), QStringLiteral("7"), QStringLiteral("{broken") }) {
        SCOPED_TRACE(json.toStdString());
        try {
            db.SetNode(QStringLiteral("users"), json);
            ADD_FAILURE() << "no error";
        } catch (const FirebaseError& e) {
            EXPECT_EQ(e.kind(), FirebaseError::Kind::InvalidInput);
        }
    }
    // The body is checked before it is sent, so none of the three reached the peer.
    EXPECT_TRUE(peer.requests.isEmpty());
}

TEST_F(FirebaseTest, RecordValuesStayOneEscapedSegment)
{
    peer.handler = [](const Recorded&) { return Answer { 200, R"({"name":"-K"})" }; };
    // A slash, a hash or a question mark in a record's value must not split the path or begin a
    // query. "../admin" is allowed because its slash is encoded, which leaves one segment that is
    // not "..".
    const QList<QPair<QString, QByteArray>> cases {
        { "a/b", "a%2Fb" },
        { "x#frag", "x%23frag" },
        { "q?auth=evil", "q%3Fauth%3Devil" },
        { "../admin", "..%2Fadmin" },
        { "a b+c%d", "a%20b%2Bc%25d" },
        { "è€", "%C3%A8%E2%82%AC" },
    };
    for (const auto& [value, wire] : cases) {
        SCOPED_TRACE(value.toStdString());
        peer.requests.clear();
        // fromText reads slashes as separators, and the one at the end adds no empty segment;
        // append takes its value as a single segment whatever it contains.
        FirebaseNodePath node = FirebaseNodePath::fromText(QStringLiteral("users/"));
        node.append(value);
        bool ok = false;
        db.SetNode(node, QStringLiteral("{}"), &ok);
        EXPECT_TRUE(ok);
        ASSERT_EQ(peer.requests.size(), 1);
        EXPECT_EQ(peer.requests[0].path(), "/users/" + wire + ".json");
        // There was no sign-in, so not even "auth" is sent; a query here could come only from the
        // value itself.
        EXPECT_TRUE(peer.requests[0].query().isEmpty());
    }
}

TEST_F(FirebaseTest, DotAndEmptySegmentsAreRefusedBeforeAnyRequest)
{
    // Such segments are refused both in a path read from text and in an appended value. With an
    // empty value the path would otherwise name "users" itself, and a delete meant for one record
    // would concern the whole node.
    const QList<FirebaseNodePath> paths {
        FirebaseNodePath::fromText(QStringLiteral("users/../admins")),
        FirebaseNodePath::fromText(QStringLiteral("users/.")),
        FirebaseNodePath::fromText(QStringLiteral("users")).append(QStringLiteral("..")),
        FirebaseNodePath::fromText(QStringLiteral("users")).append(QString()),
    };
    for (const FirebaseNodePath& path : paths) {
        SCOPED_TRACE(path.toText().toStdString());
        // The path can be asked beforehand; the operations do not depend on that and throw on
        // their own.
        EXPECT_FALSE(path.isValid());
        EXPECT_THROW(db.SetNode(path, QStringLiteral("{}")), FirebaseError);
        EXPECT_THROW(db.DeleteNode(path), FirebaseError);
        EXPECT_THROW(db.GetNode(path), FirebaseError);
    }
    EXPECT_TRUE(peer.requests.isEmpty());
}

TEST_F(FirebaseTest, DeleteNodeSucceedsOnlyOnTheDatabasesNullAnswer)
{
    signIn();
    peer.handler = [](const Recorded&) { return Answer { 200, "null" }; };
    bool ok = false;
    EXPECT_EQ(db.DeleteNode(QStringLiteral("users/42"), {}, &ok), "Success delete users/42");
    EXPECT_TRUE(ok);
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_EQ(peer.requests[0].method, "DELETE");
    EXPECT_EQ(peer.requests[0].path(), "/users/42.json");

    // An "error" member gives its own text; a failed answer that is not JSON, or is empty, gives
    // plain "Error".
    const QList<QPair<Answer, QString>> failures {
        { { 401, R"({"error" : "Permission denied"})" }, "Permission denied" },
        { { 500, "<html>Internal error</html>" }, "Error" },
        { { 404, "" }, "Error" },
    };
    for (const auto& [answer, text] : failures) {
        SCOPED_TRACE(answer.body.toStdString());
        peer.handler = [given = answer](const Recorded&) { return given; };
        // Set again in each round, because the call before has left it false.
        ok = true;
        EXPECT_EQ(db.DeleteNode(QStringLiteral("users/42"), {}, &ok), text);
        EXPECT_FALSE(ok);
    }
}

TEST_F(FirebaseTest, UpdateNodePatchesTheNode)
{
    peer.handler = [](const Recorded& r) { return Answer { 200, r.body }; };
    bool ok = false;
    // An empty result is the success here; on failure the result is an error text.
    EXPECT_EQ(
        db.UpdateNode(QStringLiteral("users/42"), QStringLiteral(R"({"city":"Roma"})"), &ok), "");
    EXPECT_TRUE(ok);
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_EQ(peer.requests[0].method, "PATCH");
    EXPECT_EQ(peer.requests[0].path(), "/users/42.json");
    EXPECT_EQ(peer.requests[0].body, R"({"city":"Roma"})");

    peer.handler = [](const Recorded&) { return Answer { 500, "boom" }; };
    EXPECT_EQ(db.UpdateNode(QStringLiteral("users/42"), QStringLiteral("{}"), &ok), "Error");
    // Still true from the call above, so it has to be written on failure as well.
    EXPECT_FALSE(ok);
}

TEST_F(FirebaseTest, IdentityCallsSendKeyAfterAuth)
{
    signIn();
    peer.handler = [](const Recorded& r) {
        // Deleting a user takes two requests, a fresh sign-in with the password and then the
        // deletion, so the peer answers according to the path.
        if (r.path().endsWith("verifyPassword"))
            return signInOk();
        return Answer { 200, R"({"kind":"identitytoolkit#DeleteAccountResponse"})" };
    };
    bool ok = false;
    db.deleteUser(QStringLiteral("uid-7"), QStringLiteral("ada@example.it"), kPassword, {}, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(peer.requests.size(), 2);
    EXPECT_EQ(peer.requests[1].path(), "/identitytoolkit/v3/relyingparty/deleteAccount");
    // A token is known by now, so "auth" comes first and the key after it; in the first sign-in
    // the key stood alone.
    EXPECT_EQ(peer.requests[1].query(),
        "auth=" + QUrl::toPercentEncoding(kToken) + "&key=" + kApiKey.toLatin1());
    EXPECT_EQ(peer.requests[1].body, R"({"localId":"uid-7","returnSecureToken":"true"})");

    peer.requests.clear();
    db.CreateUserWithEmailAndPassword(
        QStringLiteral("bo@example.it"), kPassword, QStringLiteral("Bo \"B\""), false);
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_EQ(peer.requests[0].path(), "/identitytoolkit/v3/relyingparty/signupNewUser");
    // The quotes in the display name are escaped, which keeps the body valid JSON.
    EXPECT_EQ(peer.requests[0].body,
        R"({"email":"bo@example.it","password":"S3cret pass&word","displayName":"Bo \"B\"","returnSecureToken":"true"})");
}

TEST_F(FirebaseTest, ASilentServerTimesOut)
{
    // The peer takes the request but does not answer it, so only the client's own limit can end
    // the call.
    peer.silent = true;
    db.TimeoutMs = 300;
    try {
        db.SetNode(QStringLiteral("users"), QStringLiteral("{}"));
        ADD_FAILURE() << "no time-out";
    } catch (const FirebaseError& e) {
        EXPECT_EQ(e.kind(), FirebaseError::Kind::Timeout);
        EXPECT_TRUE(e.message().contains(QStringLiteral("127.0.0.1")));
    }
    // The write was not sent again after the time-out; a repeated push could create the record
    // twice.
    EXPECT_EQ(peer.requests.size(), 1);
}

TEST_F(FirebaseTest, NoServerIsATransportError)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        // Port 0 lets the system choose a free port. The probe is closed at the end of the block,
        // so a connection to that port is refused at once.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    db.DatabaseURL = QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
    try {
        db.GetNode(QStringLiteral("users"));
        ADD_FAILURE() << "no error";
    } catch (const FirebaseError& e) {
        EXPECT_EQ(e.kind(), FirebaseError::Kind::Transport);
    }
    // A scheme that is not HTTP is an error as well; which kind it has is left open here.
    db.DatabaseURL = QStringLiteral("ftp://example.it");
    EXPECT_THROW(db.GetNode(QStringLiteral("users")), FirebaseError);
}

// Secrets reach the wire where the protocol needs them, and nowhere else: not in results of
// failed calls, not in exception messages, not in any log line.
TEST_F(FirebaseTest, SecretsAppearInNoErrorTextOrLogLine)
{
    // Created first, so that the log lines of all the calls below are caught.
    LogCapture capture;
    QStringList texts;
    // A service that echoes what it got in its error messages.
    peer.handler = [](const Recorded& r) {
        // The body holds the password and the target holds the key. The quotes are replaced by
        // spaces so that the echo does not end the JSON string early.
        return Answer { 400,
            R"({"error":{"message":"rejected )" + QByteArray(r.body).replace('"', ' ') + " "
                + r.target + R"("}})" };
    };
    texts << db.SignInWithEmailAndPassword(QStringLiteral("ada@example.it"), kPassword);
    texts << db.DisplayName;

    signIn();
    peer.handler = [](const Recorded& r) {
        // After the sign-in the target carries the token, so this echo tests the node calls.
        return Answer { 401, R"({"error":"Permission denied for )" + r.target + R"("})" };
    };
    texts << db.SetNode(QStringLiteral("users"), QStringLiteral("{}"));
    texts << db.DeleteNode(QStringLiteral("users/1"));
    QString error;
    db.GetNode(QStringLiteral("users"), {}, nullptr, &error);
    texts << error;

    db.TimeoutMs = 300;
    peer.silent = true;
    try {
        db.SetNode(QStringLiteral("users"), QStringLiteral("{}"));
    } catch (const FirebaseError& e) {
        texts << e.message();
    }
    peer.silent = false;
    db.DatabaseURL = QStringLiteral("http://127.0.0.1:1");
    try {
        db.GetNode(QStringLiteral("users"));
    } catch (const FirebaseError& e) {
        texts << e.message();
    }

    // Two texts from the sign-in, three from the node calls and one from each of the two
    // exceptions. A smaller number would mean that an exception did not come and its text went
    // unchecked.
    EXPECT_EQ(texts.size(), 7);
    const QStringList all = texts + LogCapture::lines();
    // The echoed target holds the encoded forms, so these are looked for beside the plain ones.
    const QStringList secrets { kPassword, kToken, kApiKey,
        QString::fromLatin1(QUrl::toPercentEncoding(kPassword)),
        QString::fromLatin1(QUrl::toPercentEncoding(kToken)) };
    for (const QString& text : all)
        for (const QString& secret : secrets)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
}

TEST_F(FirebaseTest, ProxySettingsReachEveryRequest)
{
    // The peer plays the proxy: it asks for credentials first, then answers for the service.
    peer.handler = [](const Recorded& r) {
        // The status 407 with this header makes the client repeat the request with its
        // credentials.
        if (!r.headers.contains("proxy-authorization"))
            return Answer { 407, "", { { "Proxy-Authenticate", "Basic realm=\"proxy\"" } } };
        if (r.path().endsWith("verifyPassword"))
            return signInOk();
        return Answer { 200, R"({"name":"-P"})" };
    };
    // Names under .invalid are reserved and do not resolve, so the requests can arrive only by way
    // of the proxy.
    db.IdentityURL = QStringLiteral("http://identity.invalid");
    db.DatabaseURL = QStringLiteral("http://db.invalid");
    db.UseProxy = true;
    db.ProxyAdress = QStringLiteral("127.0.0.1");
    db.ProxyPort = peer.port();
    db.ProxyUser = QStringLiteral("proxyuser");
    db.ProxyPassword = QStringLiteral("proxypass");

    bool ok = false;
    EXPECT_EQ(db.SignInWithEmailAndPassword(QStringLiteral("ada@example.it"), kPassword, {}, &ok),
        kToken);
    EXPECT_TRUE(ok);
    EXPECT_EQ(db.SetNode(QStringLiteral("users"), QStringLiteral("{}"), &ok), "-P");
    EXPECT_TRUE(ok);

    // Basic authentication sends user and password joined by a colon, in Base64.
    const QByteArray credentials = "Basic " + QByteArray("proxyuser:proxypass").toBase64();
    QList<QByteArray> served;
    // Requests turned away with 407 are left out, so the result does not depend on how many there
    // were.
    for (const Recorded& r : peer.requests)
        if (r.headers.value("proxy-authorization") == credentials)
            served << r.target.left(r.target.indexOf('?'));
    // A proxy gets the full address as the request's target, which shows the host each request was
    // meant for. The query was cut off at the question mark.
    EXPECT_EQ(served,
        (QList<QByteArray> {
            "http://identity.invalid/identitytoolkit/v3/relyingparty/verifyPassword",
            "http://db.invalid/users.json" }));
}

} // namespace
