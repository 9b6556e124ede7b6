/*
 * Runs one HTTP request to its end on the calling thread and gives back status and body, or throws
 * plat::Error with a reason cleared of the address and the secret. get and post only choose the
 * arguments; send checks the address, starts the transfer, waits under webwait's limits and then
 * sorts the outcome: first how the wait ended, then the network error.
 */
#include "web/core/RemoteTableRequest.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "web/core/HttpWait.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

namespace remotetable {

namespace {

// A null body means GET; a body that is given, even an empty one, means POST.
Reply send(QNetworkAccessManager* client, const QByteArray& url, const QByteArray* body,
    const Headers& headers, int timeoutMs, const QString& what, const QString& secret,
    const std::atomic<bool>* cancelled)
{
    // Declared before reply so that it is destroyed after it: the manager is the parent of its
    // replies and would otherwise delete the reply first, leaving the unique_ptr to delete it
    // again.
    std::unique_ptr<QNetworkAccessManager> own;
    if (!client) {
        own = std::make_unique<QNetworkAccessManager>();
        client = own.get();
    }
    const QUrl address = QUrl::fromEncoded(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw plat::Error(
            QStringLiteral("%1: the address of the remote-table server is not valid").arg(what));
    // Redirects are followed unless they lead from https down to http.
    QNetworkRequest request(address);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // The caller's own Content-Type wins; JSON is only the default for a body without one.
    if (body && !request.hasRawHeader("Content-Type"))
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(
        body ? client->post(request, *body) : client->get(request));
    // The time-out runs from the last byte, and the whole request has a limit of its own, so
    // that a server sending a byte now and then cannot hold the reader; a reply (one page of
    // a paged read) larger than the limit is refused.
    webwait::Limits limits;
    limits.idleMs = timeoutMs > 0 ? timeoutMs : 60000;
    limits.cancel = cancelled;
    auto* guard = new webwait::Guard(reply.get(), limits);
    webwait::wait(*reply, *guard, false);
    // Names the server in the messages without path or query; the port appears only when the
    // address states one, as in "host:8080".
    const QString host = address.port() > 0
        ? address.host() + QLatin1Char(':') + QString::number(address.port())
        : address.host();
    // Asked before the reply's own error, so that a wait ended by a limit or by the cancel flag is
    // reported as that, with the figure that applied.
    switch (guard->end()) {
    case webwait::End::Cancelled:
        throw plat::Error(QStringLiteral("%1: cancelled").arg(what));
    case webwait::End::Idle:
        throw plat::Error(QStringLiteral("%1: no answer from %2 within %3 ms")
                              .arg(what, host)
                              .arg(guard->limits().idleMs));
    case webwait::End::Total:
        throw plat::Error(QStringLiteral("%1: %2 did not complete the reply within the limit of "
                                         "%3 ms")
                              .arg(what, host)
                              .arg(guard->limits().totalMs));
    case webwait::End::TooLarge:
        throw plat::Error(
            QStringLiteral("%1: the reply of %2 is larger than the limit of %3 bytes (%4 bytes)")
                .arg(what, host)
                .arg(guard->limits().maxBytes)
                .arg(guard->size()));
    default:
        break;
    }
    Reply out;
    // Stays 0 when no HTTP answer came at all, so a failed connection cannot pass the test for 400
    // and above below.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = guard->takeBody();
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return out;
    // An HTTP error status with a body is the server's answer: the reader judges it.
    if (out.status >= 400 && !out.body.isEmpty())
        return out;
    // Qt's error text usually quotes the whole address, query included. It is replaced in each
    // spelling Qt may use, decoded or encoded. An empty search text has to be skipped, because
    // replace would then insert the host between all characters.
    QString reason = reply->errorString();
    for (const QString& form :
        { address.toString(), QString::fromLatin1(address.toEncoded()), address.toDisplayString() })
        if (!form.isEmpty())
            reason.replace(form, host);
    // The secret may be quoted raw or percent-encoded, and the encoded form depends on the
    // character set: a key "a+b" appears as "a%2Bb", while letters outside ASCII differ between
    // UTF-8 and the legacy code page.
    if (!secret.isEmpty()) {
        reason.replace(secret, QStringLiteral("***"));
        reason.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), QStringLiteral("***"));
        reason.replace(QString::fromLatin1(plat::encodeLegacy(secret).toPercentEncoding()),
            QStringLiteral("***"));
    }
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        reason = QStringLiteral("no answer from %1 within %2 ms").arg(host).arg(timeoutMs);
    throw plat::Error(QStringLiteral("%1: %2").arg(what, reason));
}

} // namespace

Reply get(QNetworkAccessManager* client, const QByteArray& url, int timeoutMs, const QString& what,
    const QString& secret, const std::atomic<bool>* cancelled)
{
    return send(client, url, nullptr, {}, timeoutMs, what, secret, cancelled);
}

Reply post(QNetworkAccessManager* client, const QByteArray& url, const QByteArray& body,
    const Headers& headers, int timeoutMs, const QString& what, const QString& secret)
{
    // Without a cancel flag, a POST ends early only through the limits of the wait.
    return send(client, url, &body, headers, timeoutMs, what, secret, nullptr);
}

} // namespace remotetable
