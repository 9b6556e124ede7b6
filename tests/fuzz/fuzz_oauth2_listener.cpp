// The loopback listener of an OAuth2 browser step on any bytes a browser (or anything else
// on the machine) may send it: each input is one connection's request. Only a request on the
// awaited path with the awaited state reaches the step; everything else is answered and
// changes nothing.

#include "FuzzSupport.h"

#include "web/core/TWebModule1.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kPath = QStringLiteral("/callback");
const QString kState = QStringLiteral("fuzz-state-0123456789");

struct Listener {
    TWebModule1 module;
    quint16 port = 0;
    int redirects = 0;
    TWebModule1::Fields last;

    // The port the system gives first stays the listener's for the whole run, as a
    // configured one would, so that a long run does not walk through the machine's ports.
    void expect()
    {
        port = module.Expect(kPath, kState, [this](const TWebModule1::Fields& f) {
            ++redirects;
            last = f;
        });
        module.Port = port;
    }
};

// Lets the listener, which lives on this thread, take what the connection carries.
void pump(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    static Listener* listener = [] {
        auto* l = new Listener;
        l->expect();
        return l;
    }();
    const int before = listener->redirects;
    {
        QTcpSocket client;
        client.connectToHost(QHostAddress(QHostAddress::LocalHost), listener->port);
        if (!client.waitForConnected(5000)) {
            std::fprintf(stderr, "fuzz: the listener takes no connection\n");
            std::abort();
        }
        client.write(reinterpret_cast<const char*>(data), qint64(size));
        client.flush();
        // A complete request is answered, a malformed one closes the connection; an
        // incomplete one waits, and the bounded rounds end it.
        for (int i = 0; i < 400 && client.state() == QAbstractSocket::ConnectedState
             && client.bytesAvailable() == 0;
             ++i) {
            if (client.bytesToWrite() > 0)
                client.flush();
            pump(1);
        }
        client.abort();
    }
    pump(4);
    if (listener->redirects > before) {
        bool stateSeen = false;
        for (const auto& [name, value] : listener->last)
            if (name == QLatin1String("state"))
                stateSeen = value == kState;
        if (!stateSeen || listener->redirects > before + 1) {
            std::fprintf(stderr, "fuzz: a request without the awaited state reached the step\n");
            std::abort();
        }
        // The next input finds a step waiting again.
        listener->expect();
    }
    return 0;
}
