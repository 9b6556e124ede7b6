/*
 * Sends one HTTP request and blocks until it ends. SendData builds the address with buildUrl,
 * gives a client of its own the proxy and the verb, waits under a guard and then sorts the
 * outcome: an answer with a status line comes back as a TFirebaseResponse, anything else is thrown
 * as FirebaseError. Error texts pass through safeDescription, which needs the list of secrets
 * collected before sending.
 */
#include "web/core/TFirebaseRequest.h"

#include "platform/ui/Lang.h"
#include "web/core/FirebaseError.h"
#include "web/core/HttpWait.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// Reads the charset parameter of a Content-Type value, ignoring the case of its name and dropping
// quotes: application/json; Charset="utf-8" gives utf-8. An empty result makes the response decode
// its body as UTF-8.
QByteArray charsetOf(const QByteArray& contentType)
{
    for (QByteArray part : contentType.split(';')) {
        part = part.trimmed();
        if (part.toLower().startsWith("charset="))
            return part.mid(8).trimmed().replace('"', QByteArray());
    }
    return {};
}

QString hostOf(const QUrl& url)
{
    // QUrl gives -1 when the address names no port, so the port appears only when it was written
    // out.
    return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port())
                          : url.host();
}

// The transport's own description, without the address (its query holds the token and the
// API key) and without any of the secrets the request carried.
QString safeDescription(QString text, const QUrl& url, const QStringList& secrets)
{
    const QString host = hostOf(url);
    // The whole address is replaced before the single secrets. In the other order a masked token
    // would change the address inside the text, and none of these three forms would match it any
    // more.
    for (const QString& form :
        { url.toString(), QString::fromLatin1(url.toEncoded()), url.toDisplayString() })
        if (!form.isEmpty())
            text.replace(form, host);
    for (const QString& secret : secrets) {
        // Replacing an empty text would match at every position and scatter asterisks through the
        // message; the token and proxy password are often empty.
        if (secret.isEmpty())
            continue;
        text.replace(secret, QStringLiteral("***"));
        // In an address a secret stands percent-encoded, so that spelling is masked as well as the
        // plain one.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        text.replace(encoded, QStringLiteral("***"));
    }
    return text;
}

} // namespace

TFirebaseRequest::TFirebaseRequest(QString baseURI, QString token)
    : m_baseURI(std::move(baseURI))
    , m_token(std::move(token))
{
}

void TFirebaseRequest::SetProxy(
    bool use, const QString& address, int port, const QString& user, const QString& password)
{
    m_proxy = FirebaseProxy { use, address, port, user, password };
}

QByteArray TFirebaseRequest::buildUrl(
    const QByteArray& encodedPath, const FirebaseParams& queryParams) const
{
    const QUrl base(m_baseURI, QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    // The path is appended as plain bytes, so a base that already had a query or fragment would
    // take the path into that part. User info is refused too, and the message shows the address
    // without any of these.
    if (!base.isValid() || base.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || base.hasQuery()
        || base.hasFragment() || !base.userInfo().isEmpty())
        throw FirebaseError(FirebaseError::Kind::InvalidInput,
            plat::Lang::tr(QStringLiteral("FB_URL1"),
                QStringLiteral("Indirizzo del servizio Firebase non valido: \"%1\"")
                    .arg(base.isValid() ? base.toString(
                             QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                        : QString())));
    QByteArray url = base.toEncoded();
    while (url.endsWith('/'))
        url.chop(1);
    url += encodedPath;
    QChar separator = QLatin1Char('?');
    if (!m_token.isEmpty()) {
        url += "?auth=" + QUrl::toPercentEncoding(m_token);
        separator = QLatin1Char('&');
    }
    // Encoding the key and value keeps a "&" or "=" inside them from starting another parameter.
    // Token t with the pair a, b gives "?auth=t&a=b"; without a token it is "?a=b".
    for (const auto& [key, value] : queryParams) {
        url += separator.toLatin1() + QUrl::toPercentEncoding(key) + '='
            + QUrl::toPercentEncoding(value);
        separator = QLatin1Char('&');
    }
    return url;
}

TFirebaseResponse TFirebaseRequest::SendData(const QByteArray& encodedPath,
    TFirebaseCommand command, const std::optional<QByteArray>& body,
    const FirebaseParams& queryParams) const
{
    const QUrl url = QUrl::fromEncoded(buildUrl(encodedPath, queryParams), QUrl::StrictMode);
    QStringList secrets { m_token, m_proxy.password };
    // Every parameter value counts as secret, because the API key travels as one and this class
    // cannot tell it from the others.
    for (const auto& pair : queryParams)
        secrets.append(pair.second);

    QNetworkAccessManager client;
    // Without an explicit NoProxy the client would fall back to the application-wide proxy, so
    // both cases set one.
    if (m_proxy.use)
        client.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_proxy.host,
            static_cast<quint16>(m_proxy.port), m_proxy.user, m_proxy.password));
    else
        client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray payload = body.value_or(QByteArray());

    QNetworkReply* raw = nullptr;
    switch (command) {
    case TFirebaseCommand::fcPut:
        raw = client.put(request, payload);
        break;
    case TFirebaseCommand::fcPatch:
        raw = client.sendCustomRequest(request, QByteArrayLiteral("PATCH"), payload);
        break;
    case TFirebaseCommand::fcPost:
        raw = client.post(request, payload);
        break;
    case TFirebaseCommand::fcGet:
        raw = client.get(request);
        break;
    case TFirebaseCommand::fcRemove:
        raw = client.deleteResource(request);
        break;
    }
    // Declared after the client so that it is destroyed first. The client is the reply's parent
    // and would otherwise delete it, leaving this pointer to delete it again.
    std::unique_ptr<QNetworkReply> reply(raw);

    // The wait ends when the answer is complete, when nothing has moved for the time-out or
    // when the whole request has passed its limit (a server that trickles cannot hold it).
    webwait::Limits limits;
    limits.idleMs = m_timeoutMs;
    auto* guard = new webwait::Guard(reply.get(), limits);
    webwait::wait(*reply, *guard, false);

    const QString host = hostOf(url);
    // The guard's endings are checked before the reply's own error, so a silent server is reported
    // as Timeout and not as a general transport failure. The limit is shown in seconds: 10000 ms
    // reads "10", 1500 ms reads "1.5".
    if (guard->end() == webwait::End::Idle)
        throw FirebaseError(FirebaseError::Kind::Timeout,
            plat::Lang::tr(QStringLiteral("FB_NET2"),
                QStringLiteral("Il servizio Firebase su %1 non ha risposto entro %2 secondi")
                    .arg(host)
                    .arg(m_timeoutMs / 1000.0, 0, 'g', 3)));
    if (guard->limited())
        throw FirebaseError(guard->end() == webwait::End::Total ? FirebaseError::Kind::Timeout
                                                                : FirebaseError::Kind::Transport,
            guard->message(host));
    // Errors below 200 are those of the connection and the proxy (an answer cut short among
    // them); with a status line, the others stand for HTTP error statuses, whose bodies are
    // answers.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int error = reply->error();
    // For example, a refused connection is error 1 and throws, while HTTP status 404 is error 203
    // and goes back to the caller as an answer.
    const bool transportFailed = error > 0 && error < 200;
    if (transportFailed || !status.isValid() || status.toInt() <= 0)
        throw FirebaseError(FirebaseError::Kind::Transport,
            plat::Lang::tr(QStringLiteral("FB_NET1"),
                QStringLiteral("Impossibile raggiungere il servizio Firebase su %1: %2")
                    .arg(host, safeDescription(reply->errorString(), url, secrets))));
    return TFirebaseResponse(status.toInt(), guard->takeBody(),
        charsetOf(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
}
