// The version file, the comparison of versions, the background check against a loopback
// peer, and the proxy settings file.
#include "app/core/UpdateCheck.h"
#include "app/core/VersionFile.h"
#include "common/HttpPeer.h"
#include "common/TestSupport.h"
#include "common/TricklePeer.h"
#include "platform/sys/SettingsStore.h"
#include "project/core/ProxySettings.h"
#include "project/core/RowCipher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace updatechecktest {

namespace {

// One row: the text given to read() and the values the five fields must hold afterwards. A field
// that read() leaves alone is expected at the preset the loop gives it.
struct VersionCase {
    const char* text;
    const char* version;
    const char* setup;
    int reserved;
    bool manual;
    bool flag;
};

TEST(VersionFile, FieldsAsTheFileGivesThem)
{
    const VersionCase cases[] = {
        { "4.0.0.201+http://h/s.zip+3+1+1", "4.0.0.201", "http://h/s.zip", 3, true, true },
        // Empty fields are skipped; the fifth field is missing, so its flag keeps its value.
        { "4.0.0.201++http://h/s.zip+++0+0", "4.0.0.201", "http://h/s.zip", 0, false, true },
        // Only the text before a line feed followed by "+" counts.
        { "4.0.0.201+http://h/s.zip+0+0+0\n+5.0.0.0+x", "4.0.0.201", "http://h/s.zip", 0, false,
            false },
        // A line feed not followed by "+" is part of the fields.
        { "4.0.0.201+u+2+1\nnote", "4.0.0.201", "u", 2, true, true },
        // Fields read before the first missing one change; the others keep their values.
        { "4.1", "4.1", "keep", 7, true, true },
        { "", "old", "keep", 7, true, true },
    };
    // The presets stand for what the object held before the read, so a field left untouched can be
    // told from one that was set. For "4.1" only NewVersion changes, and "keep", 7, true and true
    // stay. The empty text changes nothing, so NewVersion remains "old".
    for (const VersionCase& c : cases) {
        VersionFile f;
        f.NewVersion = QStringLiteral("old");
        f.SetupAddress = QStringLiteral("keep");
        f.Reserved = 7;
        f.ManualUpdate = true;
        f.ReservedFlag = true;
        f.read(QString::fromUtf8(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.NewVersion, QString::fromUtf8(c.version));
        EXPECT_EQ(f.SetupAddress, QString::fromUtf8(c.setup));
        EXPECT_EQ(f.Reserved, c.reserved);
        EXPECT_EQ(f.ManualUpdate, c.manual);
        EXPECT_EQ(f.ReservedFlag, c.flag);
    }
}

TEST(VersionFile, VersionsCompareAsNumbers)
{
    // A pair of versions and whether the first is newer than the second. Equal versions and texts
    // that are not a version count as not newer.
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        { "4.0.0.201", "4.0.0.200", true },
        { "4.0.0.200", "4.0.0.200", false },
        { "4.0.0.199", "4.0.0.200", false }, // one build below: never offered
        { "4.0.0.1000", "4.0.0.200", true }, // not a text comparison
        { "4.0.0.20", "4.0.0.200", false },
        { "4.1", "4.0.0.200", true },
        { "4.0", "4.0.0.0", false }, // a missing part counts as 0
        { " 4.0.0.201\r\n", "4.0.0.200", true },
        { "garbage", "4.0.0.200", false },
        { "4.0.x.1", "4.0.0.200", false },
        { "4..1", "4.0.0.200", false },
        { "", "4.0.0.200", false },
    };
    for (const Case& c : cases) {
        // The left operand must be a std::string, because two plain character pointers cannot be
        // joined with +.
        SCOPED_TRACE(std::string(c.candidate) + " vs " + c.current);
        EXPECT_EQ(
            isNewerVersion(QString::fromUtf8(c.candidate), QString::fromUtf8(c.current)), c.newer);
    }
    // The result is checked as exactly 1 or -1, in both directions. As numbers 10 is above 9,
    // although "10" sorts before "9" as text.
    EXPECT_EQ(compareVersions(QStringLiteral("4.10"), QStringLiteral("4.9")), 1);
    EXPECT_EQ(compareVersions(QStringLiteral("4.9"), QStringLiteral("4.10")), -1);
}

// Runs one check against the peer and returns the messages and whether an update was offered.
struct CheckResult {
    QStringList messages;
    bool offered = false;
    // Tells a check that finished from one that runCheck stopped waiting for. Without it, "no
    // update offered" could also mean "no result yet".
    bool ended = false;
};

CheckResult runCheck(const QString& address, int timeoutMs = 10000)
{
    // Declared before the check, so it is destroyed after it: the lambdas below hold a reference
    // to r and must not outlive it.
    CheckResult r;
    UpdateCheck check;
    check.FileVersionHttp = address;
    check.CurVersion = QStringLiteral("4.0.0.200");
    check.TimeoutMs = timeoutMs;
    // The three connections come before CheckUpdate(), so a signal sent during that call is
    // recorded too.
    QObject::connect(&check, &UpdateCheck::OnMessage, [&](const QString& m) { r.messages << m; });
    QObject::connect(&check, &UpdateCheck::updateAvailable, [&] { r.offered = true; });
    QObject::connect(&check, &UpdateCheck::checkEnded, [&] { r.ended = true; });
    check.CheckUpdate();
    QElapsedTimer t;
    t.start();
    // The 30 seconds are a last resort, well above the default time-out of 10 seconds. If they
    // pass, `ended` stays false and the test fails instead of hanging.
    while (!r.ended && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return r;
}

TEST(UpdateCheck, AgainstALoopbackPeer)
{
    testsupport::ScopedFolders folders;
    struct Case {
        const char* body;
        int status;
        bool offered;
    };
    const Case cases[] = {
        { "4.0.0.201+http://example.invalid/setup.zip+0+0+0", 200, true },
        { "4.0.0.200+http://example.invalid/setup.zip+0+0+0", 200, false },
        { "4.0.0.199+http://example.invalid/setup.zip+0+0+0", 200, false },
        { "<html>not a version file</html>", 200, false },
        { "4.0.0.201+x+0+0+0", 404, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A new peer for each case starts with an empty request list, which is what lets the test
        // demand exactly one request below.
        httppeer::HttpPeer peer;
        peer.handler = [&](const httppeer::Recorded&) {
            return httppeer::Answer { c.status, c.body, { { "Content-Type", "text/plain" } } };
        };
        const QString address = peer.base() + QStringLiteral("/tessiro/version4/version.txt");
        const CheckResult r = runCheck(address);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.offered, c.offered);
        // Stops the test here if the count is wrong, since requests[0] below needs an entry.
        ASSERT_EQ(peer.requests.size(), 1);
        EXPECT_EQ(peer.requests[0].method, "GET");
        EXPECT_EQ(peer.requests[0].path(), "/tessiro/version4/version.txt");
        ASSERT_FALSE(r.messages.isEmpty());
        EXPECT_EQ(r.messages.first(), address); // the address is always reported first
        if (c.offered) {
            EXPECT_EQ(
                r.messages.last(), "New Version 4.0.0.201 old version4.0.0.200 update required!");
        }
    }
}

TEST(UpdateCheck, NoAnswerAndNoServerEndQuietly)
{
    testsupport::ScopedFolders folders;
    {
        httppeer::HttpPeer peer;
        // The peer gives no answer, so the 300 ms passed to runCheck must end the check.
        peer.silent = true;
        const CheckResult r = runCheck(peer.base() + QStringLiteral("/v.txt"), 300);
        EXPECT_TRUE(r.ended);
        EXPECT_FALSE(r.offered);
        EXPECT_EQ(r.messages.size(), 2); // the address, then the time-out
    }
    // The port of a peer that has already gone: its number is read inside the block, and the peer
    // is destroyed at the closing brace. The request then goes to a port where that peer no longer
    // listens.
    quint16 freePort;
    {
        httppeer::HttpPeer closed;
        freePort = closed.port();
    }
    const CheckResult r = runCheck(QStringLiteral("http://127.0.0.1:%1/v.txt").arg(freePort));
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.offered);
    EXPECT_EQ(r.messages.size(), 2);
    // No address, no request at all.
    const CheckResult none = runCheck(QString());
    // With an empty address the check must still send checkEnded, or a caller would wait for ever.
    // Not even the address is reported.
    EXPECT_TRUE(none.ended);
    EXPECT_TRUE(none.messages.isEmpty());
}

TEST(UpdateCheck, ATrickleMeetsTheTotalLimitAndTheMessageNamesIt)
{
    testsupport::ScopedFolders folders;
    // The total limit must be stored before the check starts. At 1500 ms it is longer than the
    // 1000 ms given to runCheck, so the message can show which of the two ended the check.
    plat::SettingsStore().writeInteger(
        QStringLiteral("Software\\Brenvale\\Tessiro\\Http"), QStringLiteral("TotalLimitMs"), 1500);
    tricklepeer::TricklePeer peer;
    QElapsedTimer clock;
    clock.start();
    const CheckResult r = runCheck(peer.base() + QStringLiteral("/v.txt"), 1000);
    // Well below the 30 seconds after which runCheck gives up, so the check has to stop by itself.
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.offered);
    ASSERT_EQ(r.messages.size(), 2);
    EXPECT_TRUE(r.messages.at(1).contains(peer.server())) << r.messages.at(1).toStdString();
    // The limit of 1500 ms is named in seconds, as 1.5. A message about the 1000 ms time-out would
    // not contain that text.
    EXPECT_TRUE(r.messages.at(1).contains(QStringLiteral("1.5"))) << r.messages.at(1).toStdString();
}

TEST(ProxySettings, RoundTripWithNoSecretInClear)
{
    testsupport::ScopedFolders folders;
    const QString file = ProxySettings::fileName();
    // Nothing has been written yet, so this reads a file that is not there. The result must be
    // usable defaults: proxy off, port "80" and the other texts empty.
    const ProxySettings missing = ProxySettings::read(file);
    EXPECT_FALSE(missing.UseProxy);
    EXPECT_EQ(missing.Port, "80");
    EXPECT_TRUE(missing.URL.isEmpty() && missing.User.isEmpty() && missing.Password.isEmpty());

    ProxySettings s;
    s.UseProxy = true;
    s.URL = QStringLiteral("proxy.local");
    s.Port = QStringLiteral("3128");
    s.User = QStringLiteral("mario");
    // The password holds ';' and '=', characters that can have a meaning of their own in a file of
    // Key=value lines. It must come back whole.
    s.Password = QStringLiteral("s3cret;=pwd");
    s.write(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray disk = f.readAll();
    // Looks for the first part alone, so a password cut at the ';' but written in clear would be
    // found too.
    EXPECT_FALSE(disk.contains("s3cret"));
    EXPECT_TRUE(disk.contains("UseProxy=1"));
    // The mask keeps the two read bits of group and others; 0 means that neither is set.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const ProxySettings back = ProxySettings::read(file);
    EXPECT_TRUE(back.UseProxy);
    EXPECT_EQ(back.URL, s.URL);
    EXPECT_EQ(back.Port, s.Port);
    EXPECT_EQ(back.User, s.User);
    EXPECT_EQ(back.Password, s.Password);

    // Switched off with an empty password: the address stays, the password is stored empty.
    s.UseProxy = false;
    s.Password.clear();
    s.write(file);
    // QFile refuses to open a file that is already open, so it is closed first. Opening it again
    // also starts reading from the beginning of the new contents.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The line feed straight after '=' shows that nothing at all is stored for an empty password.
    EXPECT_TRUE(f.readAll().contains("Password=\n"));
    const ProxySettings off = ProxySettings::read(file);
    EXPECT_FALSE(off.UseProxy);
    EXPECT_EQ(off.URL, "proxy.local");
    EXPECT_TRUE(off.Password.isEmpty());
}

TEST(ProxySettings, AnUnreadablePasswordReadsAsEmpty)
{
    testsupport::ScopedFolders folders;
    const QString file = ProxySettings::fileName();
    ProxySettings s;
    s.Password = QStringLiteral("pw");
    s.write(file);
    // The key changes between write and read, so the stored password can no longer be decrypted.
    // The read must give an empty password, not garbage.
    RowCipher::setKey(QByteArray(32, 'k')); // another installation's key
    const ProxySettings other = ProxySettings::read(file);
    // setKey is a static call whose effect outlasts this test, so the key used here is taken out
    // as soon as the read is done.
    RowCipher::setKey({});
    EXPECT_TRUE(other.Password.isEmpty());
}

} // namespace

} // namespace updatechecktest
