#include "web/core/RemoteTableRequest.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace remotetable {

namespace {

Reply send(QNetworkAccessManager* client, const QByteArray& url, const QByteArray* body,
    const Headers& headers, int timeoutMs, const QString& what, const QString& secret,
    const std::atomic<bool>* cancelled)
{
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
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (body && !request.hasRawHeader("Content-Type"))
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(
        body ? client->post(request, *body) : client->get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer watch;
    bool abandoned = false;
    if (cancelled) {
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (cancelled->load()) {
                abandoned = true;
                reply->abort();
            }
        });
        watch.start();
    }
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (abandoned)
        throw plat::Error(QStringLiteral("%1: cancelled").arg(what));
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        out.body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return out;
    // An HTTP error status with a body is the server's answer: the reader judges it.
    if (out.status >= 400 && !out.body.isEmpty())
        return out;
    const QString host = address.port() > 0
        ? address.host() + QLatin1Char(':') + QString::number(address.port())
        : address.host();
    QString reason = reply->errorString();
    for (const QString& form :
        { address.toString(), QString::fromLatin1(address.toEncoded()), address.toDisplayString() })
        if (!form.isEmpty())
            reason.replace(form, host);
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
    return send(client, url, &body, headers, timeoutMs, what, secret, nullptr);
}

} // namespace remotetable
