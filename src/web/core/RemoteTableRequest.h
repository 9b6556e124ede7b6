#pragma once
// One GET of the remote-table protocol, on the calling thread: the client waits in an event
// loop of its own until the reply is complete or the time-out passes. Errors name the
// request and the server (never the address's query, which carries the API key), and https
// certificates are verified as the system's store has them.

#include <QByteArray>
#include <QList>
#include <QPair>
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

// The headers one request sets; a header not named here is not sent (each request sets its
// own, none carries over to the next).
using Headers = QList<QPair<QByteArray, QByteArray>>;

// POST body to url, with these headers only; failures as for get.
Reply post(QNetworkAccessManager* client, const QByteArray& url, const QByteArray& body,
    const Headers& headers, int timeoutMs, const QString& what, const QString& secret);

// The Accept header of the writes that send text or a table (not the packed form).
inline QByteArray acceptText()
{
    return QByteArrayLiteral("text/html, application/xhtml+xml, */*");
}

} // namespace remotetable
