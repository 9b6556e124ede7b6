#pragma once
// One GET of the remote-table protocol, on the calling thread: the client waits in an event
// loop of its own until the reply is complete or the time-out passes. Errors name the
// request and the server (never the address's query, which carries the API key), and https
// certificates are verified as the system's store has them.

#include <QByteArray>
#include <QString>
#include <atomic>

class QNetworkAccessManager;

namespace remotetable {

struct Reply {
    int status = 0;
    QByteArray body;
};

// GET url with client (or a client of this call when null). Throws plat::Error "<what>:
// <reason>" on a failed transfer, a time-out or an HTTP error status without a body;
// secret is masked wherever the reason would quote it. A request whose cancelled flag
// (when given) becomes true is abandoned within 50 ms and throws "<what>: cancelled".
Reply get(QNetworkAccessManager* client, const QByteArray& url, int timeoutMs, const QString& what,
    const QString& secret, const std::atomic<bool>* cancelled = nullptr);

} // namespace remotetable
