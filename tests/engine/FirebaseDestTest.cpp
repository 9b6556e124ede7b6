// The Firebase destination of a run against a real HTTP peer on the loopback address (a
// small server in the test that answers the identity and realtime-database calls with real
// JSON): the sign-in is checked and its failure logged, pushes and deletes go through the
// worker threads, and the refusals they meet are logged with the record.
#include "EngineFixture.h"
#include "common/HttpPeer.h"

#include "endpoints/core/TImporter.h"
#include "engine/core/RunThreads.h"
#include "web/core/FirebaseNodePath.h"
#include "web/core/TFirebaseDB.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace firebasedesttest {

namespace {

using enginetest::table;
using plat::FieldType;

const QChar kSep(0x0004);

using httppeer::Answer;
using httppeer::HttpPeer;
using httppeer::Recorded;

class FirebaseDest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The sign-in is refused; the database then refuses calls without a token.
        peer.handler = [](const Recorded& r) {
            if (r.path().contains("identitytoolkit"))
                return Answer { 400,
                    R"({"error":{"code":400,"message":"INVALID_PASSWORD","errors":[]}})" };
            if (r.query().contains("auth="))
                return Answer { 200, R"({"name":"-Nunexpected"})" };
            return Answer { 401, R"({"error":"Permission denied"})" };
        };
        pm.ThreadWaitMs = 30000;
        pm.SetImporter(&org, &dest, nullptr);
        TFirebaseDB* fb = pm.GetFirebase();
        fb->IdentityURL = peer.base();
        fb->TimeoutMs = 5000;
        record = table({ { "ID", FieldType::ftInteger }, { "CITY", FieldType::ftWideString, 40 } });
        record->FieldByName("ID")->setAsInteger(7);
        record->FieldByName("CITY")->setAsString(QStringLiteral("a/b"));
        record->Post();
        rec.orgDs = record.get();
    }
    void TearDown() override
    {
        EXPECT_TRUE(pm.Threads().waitAll());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pm.SetImporter(nullptr, nullptr, nullptr);
        EngineTest::TearDown();
    }
    QString config(const QString& password) const
    {
        return QStringLiteral("KEY1") + kSep + peer.base() + kSep + "shops/org.(CITY)" + kSep
            + "user@example.com" + kSep + pm_crypt(password) + kSep;
    }
    QString pm_crypt(const QString& password) const
    {
        return const_cast<TImportManager&>(pm).CriptaRiga(password);
    }

    HttpPeer peer;
    TImporter org;
    TImporter dest;
    std::unique_ptr<plat::MemTable> record;
};

TEST_F(FirebaseDest, FailedSignInIsLoggedAndPushAndDeleteAreRefusedPerRecord)
{
    EXPECT_FALSE(pm.ReadConfigFirebase(config(QStringLiteral("s3cret-pw"))));
    EXPECT_FALSE(pm.GetFirebase()->HasToken());
    const QStringList signIn = linesWith("[E50]");
    ASSERT_EQ(signIn.size(), 1);
    EXPECT_TRUE(signIn[0].contains("INVALID_PASSWORD"));

    const FirebaseNodePath node = writer().FirebaseNode(record.get(), record.get());
    EXPECT_EQ(node.segments(), (QStringList { QStringLiteral("shops"), QStringLiteral("a/b") }));

    QString result = QStringLiteral("stale");
    EXPECT_TRUE(pm.WriteFirebase(3, node, result, {}, record.get(), record.get(), &rec));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_TRUE(pm.DeleteFirebase(4, node, result, {}, record.get(), record.get()));
    ASSERT_TRUE(pm.Threads().waitAll());

    const QStringList refused = linesWith("error thread:[E51-");
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(linesWith("error thread:[E51-3]").size(), 1);
    EXPECT_EQ(linesWith("error thread:[E51-4]").size(), 1);
    for (const QString& l : refused)
        EXPECT_TRUE(l.contains("Record [Org.P1].(1)")) << l.toStdString();
    // The error answer was not taken as a key: no success line.
    EXPECT_TRUE(linesWith("Success delete").isEmpty());

    // The record value stayed one segment on the wire; the password never reached the log.
    bool sawPush = false;
    for (const Recorded& r : peer.requests)
        if (r.method == "POST" && !r.path().contains("identitytoolkit")) {
            sawPush = true;
            EXPECT_EQ(r.path(), QByteArray("/shops/a%2Fb.json"));
            EXPECT_TRUE(r.body.contains("\"ID\":7"));
        }
    EXPECT_TRUE(sawPush);
    EXPECT_FALSE(lines().join('\n').contains("s3cret-pw"));
}

TEST_F(FirebaseDest, EmptyKeyDoesNotMoveTheOtherSettings)
{
    const QString cfg = QString(kSep) + peer.base() + kSep + "root" + kSep;
    pm.ReadConfigFirebase(cfg);
    EXPECT_EQ(pm.GetFirebase()->ApiKey, QString());
    EXPECT_EQ(pm.GetFirebase()->DatabaseURL, peer.base());
    EXPECT_EQ(pm.GetFirebase()->Root, QStringLiteral("root"));
}

} // namespace

} // namespace firebasedesttest
