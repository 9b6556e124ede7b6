// A large reply in the REST tester: a server of its own (a python3 process on 127.0.0.1)
// answers a GET with a JSON array of records of the size asked for (100 MiB unless the first
// argument gives MiB); the tester window, offscreen, sends it and shows it (with "engine" as
// the second argument, the engine alone receives it). Prints the wall time and the
// process's peak memory.

#include "tools/ui/TRestTester.h"
#include "web/core/TOAut2JSON.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>
#include <sys/resource.h>

namespace {

long peakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

const char* kServer = R"(
import http.server, sys
size = int(sys.argv[1]) * 1024 * 1024
parts, total, i = [], 2, 0
while total < size:
    item = '{"id": %d, "name": "record %d", "value": %d.5}' % (i, i, i)
    parts.append(item)
    total += len(item) + 1
    i += 1
body = ('[' + ','.join(parts) + ']').encode()
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *a):
        pass
s = http.server.HTTPServer(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int mib = argc > 1 ? std::atoi(argv[1]) : 100;
    QProcess server;
    server.start(QStringLiteral("python3"),
        { QStringLiteral("-c"), QString::fromLatin1(kServer), QString::number(mib) });
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(120000)) {
        std::fprintf(stderr, "rest_reply_bench: the python3 server did not start\n");
        return 1;
    }
    const int port = server.readLine().trimmed().toInt();
    if (argc > 2 && QByteArray(argv[2]) == "engine") {
        // The engine alone, with no window: what the transfer itself holds.
        TOAut2JSON engine;
        engine.Method = 2;
        engine.MethodString = QStringLiteral("GET");
        QElapsedTimer clock;
        clock.start();
        const TRestReply reply = TOAut2JSON::send(engine.NetHTTPClient,
            TRestRequest { {}, {}, {}, {}, {}, QStringLiteral("http://127.0.0.1:%1/big").arg(port),
                QStringLiteral("GET") },
            "GET", {});
        std::printf("reply %d MiB, engine only: %lld bytes in %.2f s, peak memory %ld MiB\n", mib,
            static_cast<long long>(reply.body.size()), clock.elapsed() / 1000.0, peakMiB());
        server.kill();
        server.waitForFinished(5000);
        return 0;
    }
    {
        TRestTester form;
        form.show();
        form.cboMethod->setCurrentIndex(2);
        form.URL->setCurrentText(QStringLiteral("http://127.0.0.1:%1/big").arg(port));
        QApplication::processEvents();
        const long before = peakMiB();
        QElapsedTimer clock;
        clock.start();
        form.Button1Click();
        // Shown: the window painted once with the reply in it.
        form.repaint();
        QApplication::processEvents();
        const qint64 ms = clock.elapsed();
        std::printf("reply %d MiB: send and show %.2f s, peak memory %ld MiB (before the send "
                    "%ld MiB)\n",
            mib, ms / 1000.0, peakMiB(), before);
    }
    server.kill();
    server.waitForFinished(5000);
    return 0;
}
