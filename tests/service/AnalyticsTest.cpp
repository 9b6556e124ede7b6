// The analytics component: its report address, nothing sent without an endpoint, and two
// reports received by a loopback listener.
#include "service/QtPrinters.h"
#include "service/core/TGoogleAnalyctis.h"
#include "service/core/TThreadAnalyctis.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Checks how the report address is composed from the endpoint, the account and the software name,
// and then how Avvio sends it. The address cases call ComposeUrl directly, so they need no
// network. Avvio refuses an unusable endpoint, and otherwise starts a worker for each call. The
// sending case answers requests from the test's own event loop, so it must keep processing events
// until both workers are gone.
TEST(TGoogleAnalyctis, ReportAddressCarriesTheSevenFields)
{
    TGoogleAnalyctis ga;
    // The endpoint ends with a slash and the address still has just one before "collect"; the
    // sending case gives none and gets the same path.
    ga.CollectEndpoint = QStringLiteral("https://collect.example/");
    ga.ID_account = QStringLiteral("12345");
    ga.ComposeUrl();
    EXPECT_EQ(ga.GetURL().toStdString(),
        (QStringLiteral("https://collect.example/collect?v=1&tid=UA-12345-1&cid=")
            + TGoogleAnalyctis::defaultClientId()
            + QStringLiteral("&t=pageview&dh=Tessiro&dp=/home&dt=home"))
            .toStdString());
    EXPECT_TRUE(TGoogleAnalyctis::defaultClientId().startsWith(QLatin1String("%7B")));
    EXPECT_TRUE(TGoogleAnalyctis::defaultClientId().endsWith(QLatin1String("%7D")));
    // The braces take three characters each once encoded, and the 36 between them are the length
    // of a UUID with its hyphens.
    EXPECT_EQ(TGoogleAnalyctis::defaultClientId().size(), 3 + 36 + 3);
}

TEST(TGoogleAnalyctis, ValuesCannotAddFields)
{
    TGoogleAnalyctis ga;
    ga.CollectEndpoint = QStringLiteral("http://127.0.0.1:9");
    // Left as it is, this account would end the tid field and add a second t field; encoded, "&"
    // becomes %26 and "=" becomes %3D.
    ga.ID_account = QStringLiteral("1&t=event");
    ga.SoftwareName = QStringLiteral("a b#c");
    ga.ComposeUrl();
    EXPECT_TRUE(ga.GetURL().contains(QLatin1String("tid=UA-1%26t%3Devent-1&")))
        << ga.GetURL().toStdString();
    EXPECT_TRUE(ga.GetURL().contains(QLatin1String("dh=a%20b%23c&"))) << ga.GetURL().toStdString();
    // The count matches the text anywhere, so "dt=" is included; an unencoded "t=event" would make
    // it 3.
    EXPECT_EQ(ga.GetURL().count(QLatin1String("t=")), 2); // "t=pageview" and "dt=home"
}

TEST(TGoogleAnalyctis, NothingIsSentWithoutAnEndpoint)
{
    // In turn: empty, only blanks, a scheme other than http or https, no scheme, and an address
    // that already has a query.
    const char* const endpoints[]
        = { "", "   ", "ftp://collect.example", "collect.example", "http://collect.example?x=1" };
    for (const char* endpoint : endpoints) {
        TGoogleAnalyctis ga;
        ga.ID_account = QStringLiteral("12345");
        ga.CollectEndpoint = QString::fromLatin1(endpoint);
        EXPECT_FALSE(ga.Avvio()) << endpoint;
        // A refused start leaves neither an address nor a worker behind.
        EXPECT_TRUE(ga.GetURL().isEmpty()) << endpoint;
        EXPECT_EQ(ga.worker(), nullptr) << endpoint;
    }
}

TEST(TGoogleAnalyctis, TwoCallsSendTwoReports)
{
    QTcpServer server;
    // With no port given the system picks a free one, which serverPort reports below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QStringList requestLines;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                // A request can arrive in pieces; until its first line is complete, the handler
                // waits for the next readyRead.
                if (!socket->canReadLine())
                    return;
                requestLines << QString::fromLatin1(socket->readLine()).trimmed();
                socket->readAll();
                // The zero length and the close header tell the client that the reply is complete.
                socket->write(
                    "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
            // The socket is still emitting its signal here, so its deletion is put off to the
            // event loop.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });

    TGoogleAnalyctis ga;
    ga.CollectEndpoint = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    ga.ID_account = QStringLiteral("777");
    ASSERT_TRUE(ga.Avvio());
    // A QPointer turns null when its object is destroyed, so the test can watch a worker delete
    // itself without holding a dangling pointer.
    QPointer<TThreadAnalyctis> first = ga.worker();
    ASSERT_TRUE(ga.Avvio());
    QPointer<TThreadAnalyctis> second = ga.worker();
    EXPECT_NE(first.data(), second.data());

    // A guard against a hang, not a measurement.
    const QDeadlineTimer guard(20000);
    // Waits for the two requests and also for both workers to disappear. Without processing events
    // here the listener would never answer.
    while ((requestLines.size() < 2 || first || second) && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Stops the test before at(0) and at(1) if the guard expired with a request missing.
    ASSERT_EQ(requestLines.size(), 2);
    const QString expected = QStringLiteral("GET /collect?v=1&tid=UA-777-1&cid=")
        + TGoogleAnalyctis::defaultClientId()
        + QStringLiteral("&t=pageview&dh=Tessiro&dp=/home&dt=home HTTP/1.1");
    EXPECT_EQ(requestLines.at(0).toStdString(), expected.toStdString());
    EXPECT_EQ(requestLines.at(1).toStdString(), expected.toStdString());
    // Both workers ended and freed themselves.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

} // namespace
