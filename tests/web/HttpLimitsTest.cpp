// The limits the program's HTTP clients wait under, against servers on 127.0.0.1 that the
// tests start: one that trickles a byte every 100 ms is stopped by the total limit though
// bytes keep coming, one that stalls after its headers by the time-out from the last byte,
// and a reply over the size limit is refused with its size; each message names the server
// and the limit. Through the REST engine (with its Cancel), the remote-table client and its
// reader's LastError, and the Firebase client.

#include "common/HttpPeer.h"
#include "common/TestSupport.h"
#include "common/TricklePeer.h"
#include "platform/rtl/Error.h"
#include "platform/sys/SettingsStore.h"
#include "web/core/FirebaseError.h"
#include "web/core/HttpWait.h"
#include "web/core/RemoteTableRequest.h"
#include "web/core/TFirebaseRequest.h"
#include "web/core/TOAut2JSON.h"
#include "web/core/TWebMemTable.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace httplimitstest {

using testsupport::q;
using tricklepeer::TricklePeer;

namespace {

// Stores the limits for clients that set none of their own. Callers create their ScopedFolders
// before this call.
void setLimits(int totalMs, int maxMiB)
{
    plat::SettingsStore store;
    store.writeInteger(q("Software\\Brenvale\\Tessiro\\Http"), q("TotalLimitMs"), totalMs);
    store.writeInteger(q("Software\\Brenvale\\Tessiro\\Http"), q("MaxReplyMiB"), maxMiB);
}

// One way for a server to be slow, with the limits given to the client and the one that has to end
// the request.
struct LimitCase {
    const char* label;
    int stepMs; // 0: headers, then nothing
    int idleMs;
    int totalMs;
    const char* limit; // the limit as the message names it
};

// In the first case a byte comes every 100 ms, so the 1000 ms idle limit is not reached and the
// total of 1500 ms ends it: "1.5" seconds. In the second nothing follows the headers, so 400 ms
// without a byte end it long before 20000: "0.4".
const LimitCase kCases[] = {
    { "a trickle meets the total limit", 100, 1000, 1500, "1.5" },
    { "a stall meets the time-out", 0, 400, 20000, "0.4" },
};

} // namespace

TEST(HttpLimits, TheRestEngineEndsATrickleAndAStallNamingServerAndLimit)
{
    testsupport::ScopedFolders folders;
    for (const LimitCase& c : kCases) {
        TricklePeer peer;
        peer.stepMs = c.stepMs;
        TOAut2JSON engine;
        engine.NetHTTPClient.TimeoutMs = c.idleMs;
        engine.NetHTTPClient.TotalTimeoutMs = c.totalMs;
        engine.Method = 2;
        engine.MethodString = q("GET");
        QElapsedTimer clock;
        clock.start();
        QString message;
        // A Navigate that returned normally would leave the message empty, and the two checks on
        // its content would then fail.
        try {
            engine.Navigate(peer.base() + q("/slow"), QString());
        } catch (const plat::Error& e) {
            message = e.message();
        }
        // Well above both expected ends, 1.5 s and 0.4 s, yet below the stall's total limit of 20
        // s, so a stall ended by the wrong limit fails here.
        EXPECT_LT(clock.elapsed(), 8000) << c.label;
        EXPECT_TRUE(message.contains(peer.server())) << c.label << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(q(c.limit))) << c.label << ": " << message.toStdString();
        // The engine has to be free again after a request that ended in an exception.
        EXPECT_FALSE(engine.Busy()) << c.label;
    }
}

TEST(HttpLimits, TheTotalLimitIsTenTimesTheTimeOutUnlessSet)
{
    testsupport::ScopedFolders folders;
    webwait::Limits limits;
    limits.idleMs = 3000;
    // Nothing is stored yet, so the total is derived: 3000 ms times ten. The size limit falls back
    // to 256 MiB.
    EXPECT_EQ(limits.total(), 30000);
    EXPECT_EQ(limits.largest(), 256LL * 1024 * 1024);
    // The same Limits object is asked again, so the stored values have to be looked up at the time
    // of the call, not kept from construction.
    setLimits(4500, 2);
    EXPECT_EQ(limits.total(), 4500);
    EXPECT_EQ(limits.largest(), 2LL * 1024 * 1024);
    // A total of 0 set by the client differs from one left unset: it passes over the stored 4500
    // and gives 3000 times ten.
    limits.totalMs = 0;
    EXPECT_EQ(limits.total(), 30000) << "a client's own 0 is ten times its time-out";
}

TEST(HttpLimits, AReplyOverTheSizeLimitIsRefusedWithItsSize)
{
    testsupport::ScopedFolders folders;
    httppeer::HttpPeer peer;
    peer.handler = [](const httppeer::Recorded&) {
        return httppeer::Answer { 200, QByteArray(5000, 'x') };
    };
    TOAut2JSON engine;
    engine.NetHTTPClient.MaxReplyBytes = 1000;
    engine.Method = 2;
    engine.MethodString = q("GET");
    try {
        engine.Navigate(peer.base() + q("/big"), QString());
        ADD_FAILURE() << "a reply over the limit was taken";
    } catch (const plat::Error& e) {
        // The message has to carry both numbers: the 5000 bytes of the reply and the 1000 that
        // were allowed.
        EXPECT_TRUE(e.message().contains(q("5000"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(q("1000"))) << e.message().toStdString();
    }
    // The limit is inclusive: a reply of exactly 5000 bytes passes. The same engine is used, so a
    // refusal must not spoil the next request.
    engine.NetHTTPClient.MaxReplyBytes = 5000;
    EXPECT_NO_THROW(engine.Navigate(peer.base() + q("/big"), QString()));
}

TEST(HttpLimits, CancelEndsTheRequestAtOnce)
{
    testsupport::ScopedFolders folders;
    TricklePeer peer;
    peer.hold = true;
    TOAut2JSON engine;
    engine.Method = 2;
    engine.MethodString = q("GET");
    QElapsedTimer clock;
    // Stays at -1 if the timer does not fire during Navigate; the ASSERT_GE then stops the test
    // before a meaningless difference is computed.
    qint64 cancelledAt = -1;
    // Navigate blocks this function, so the timer can fire only if the wait inside it processes
    // events. The references stay valid because the locals outlive that call.
    QTimer::singleShot(100, [&] {
        EXPECT_TRUE(engine.Busy());
        cancelledAt = clock.elapsed();
        engine.Cancel();
    });
    clock.start();
    QString message;
    try {
        engine.Navigate(peer.base() + q("/held"), QString());
    } catch (const plat::Error& e) {
        message = e.message();
    }
    ASSERT_GE(cancelledAt, 0);
    // Well within the request's own minute: the flag is looked at every few milliseconds.
    EXPECT_LT(clock.elapsed() - cancelledAt, 1000);
    EXPECT_EQ(message, q("Richiesta annullata"));
    // A cancelled request is not sent a second time.
    EXPECT_EQ(peer.requests, 1);
    // The next request is not cancelled by the last one's Cancel.
    httppeer::HttpPeer ok;
    EXPECT_NO_THROW(engine.Navigate(ok.base() + q("/"), QString()));
    EXPECT_EQ(ok.requests.size(), 1);
}

TEST(HttpLimits, TheRemoteTableTimeOutFillsLastError)
{
    testsupport::ScopedFolders folders;
    // Neither client below is given a total limit, so the stored 1500 ms applies; the cases' own
    // totalMs is not used here.
    setLimits(1500, 256);
    for (const LimitCase& c : kCases) {
        TricklePeer peer;
        peer.stepMs = c.stepMs;
        try {
            remotetable::get(nullptr, (peer.base() + q("/rest")).toUtf8(), c.idleMs,
                q("the data query"), QString());
            ADD_FAILURE() << c.label;
        } catch (const plat::Error& e) {
            EXPECT_TRUE(e.message().startsWith(q("the data query: "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(peer.server())) << e.message().toStdString();
            // The trickle ends at the stored total, "1500 ms", the stall at its own time-out, "400
            // ms". These messages count in milliseconds, while the REST engine's name 1.5 and 0.4.
            EXPECT_TRUE(
                e.message().contains(QString::number(c.stepMs > 0 ? 1500 : c.idleMs) + q(" ms")))
                << c.label << ": " << e.message().toStdString();
        }
        // The table makes the same request, but reports failure by returning false and leaving the
        // text in LastError instead of throwing.
        TWebMemTable table;
        table.URL = peer.base() + q("/rest");
        table.Timeout = c.idleMs;
        table.SQL = QStringList { q("SELECT 1") };
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(table.wGet(true)) << c.label;
        EXPECT_LT(clock.elapsed(), 8000) << c.label;
        EXPECT_TRUE(table.LastError.contains(peer.server()))
            << c.label << ": " << table.LastError.toStdString();
        EXPECT_TRUE(table.LastError.contains(q(" ms"))) << table.LastError.toStdString();
    }
}

TEST(HttpLimits, ARemoteTableReplyOverTheLimitNamesItsSize)
{
    testsupport::ScopedFolders folders;
    // A limit of 1 MiB is 1048576 bytes; the 2 MiB body is 2097152. Both figures are looked for in
    // the message.
    setLimits(0, 1);
    httppeer::HttpPeer peer;
    peer.handler = [](const httppeer::Recorded&) {
        return httppeer::Answer { 200, QByteArray(2 * 1024 * 1024, ' ') };
    };
    try {
        remotetable::get(
            nullptr, (peer.base() + q("/rest")).toUtf8(), 2000, q("the data query"), QString());
        ADD_FAILURE() << "taken";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains(q("1048576 bytes"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(q("2097152 bytes"))) << e.message().toStdString();
    }
}

TEST(HttpLimits, TheFirebaseClientEndsATrickle)
{
    testsupport::ScopedFolders folders;
    setLimits(1500, 256);
    TricklePeer peer;
    TFirebaseRequest request(peer.base());
    request.setTimeoutMs(1000);
    try {
        request.SendData("/node.json", TFirebaseCommand::fcGet);
        ADD_FAILURE() << "no limit";
    } catch (const FirebaseError& e) {
        EXPECT_EQ(e.kind(), FirebaseError::Kind::Timeout);
        EXPECT_TRUE(e.message().contains(peer.server())) << e.message().toStdString();
        // The time-out between bytes is 1000 ms, so "1.5" shows that the stored total of 1500 ms
        // ended the request and not the idle limit.
        EXPECT_TRUE(e.message().contains(q("1.5"))) << e.message().toStdString();
    }
}

} // namespace httplimitstest
