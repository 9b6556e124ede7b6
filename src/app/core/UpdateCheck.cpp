/*
 * Fetches a small text over HTTP, hands it to VersionFile and signals when the version in it is
 * greater than CurVersion. CheckUpdate sends the request and returns; the event loop later calls
 * finished, which reports the outcome. The two share m_reply, which marks the one reply that
 * counts, so the result of any other is dropped. The caller sets FileVersionHttp and CurVersion
 * before CheckUpdate.
 */
#include "app/core/UpdateCheck.h"

#include "app/core/AppSettings.h"
#include "platform/sys/IniFile.h"
#include "project/core/ProxySettings.h"
#include "web/core/HttpWait.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

UpdateCheck::UpdateCheck(QObject* parent)
    : QObject(parent)
{
}

UpdateCheck::~UpdateCheck()
{
    if (m_reply)
        m_reply->abort();
}

QString UpdateCheck::settingsAddress()
{
    const plat::IniFile ini(AppSettings::fileName());
    return ini.ReadString(QStringLiteral("Main"), QStringLiteral("UpdateURL")).trimmed();
}

QString UpdateCheck::programVersion()
{
    return QStringLiteral("4.0.0.200");
}

void UpdateCheck::CheckUpdate()
{
    // abort() emits finished at once. With the connection cut first, finished() does not run for
    // the abandoned reply, so its deleteLater has to be called here.
    if (m_reply) {
        QNetworkReply* old = m_reply;
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    // With no address the end is signalled before CheckUpdate returns, so listeners must be
    // connected before the call.
    if (FileVersionHttp.trimmed().isEmpty()) {
        emit checkEnded();
        return;
    }
    const QUrl url(FileVersionHttp.trimmed());
    emit OnMessage(url.toString());
    if (!url.isValid()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        emit OnMessage(QStringLiteral("Update check: not an http(s) address"));
        emit checkEnded();
        return;
    }
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    const ProxySettings proxy = ProxySettings::read(ProxySettings::fileName());
    if (proxy.UseProxy && !proxy.URL.trimmed().isEmpty()) {
        m_net->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.URL.trimmed(),
            quint16(proxy.Port.toUInt()), proxy.User, proxy.Password));
    } else {
        // Set explicitly because m_net is kept between checks: a proxy switched off since the last
        // check would otherwise stay in use.
        m_net->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    QNetworkRequest request(url);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_net->get(request);
    m_reply = reply;
    // The time-out runs from the last byte and the whole check has a limit too.
    webwait::Limits limits;
    limits.idleMs = TimeoutMs;
    // No pointer is kept: finished() finds the guard again through Guard::of(reply).
    new webwait::Guard(reply, limits, false);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void UpdateCheck::finished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    // Cleared before any signal, so a slot sees isRunning() as false and may start the next check.
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const webwait::Guard* guard = webwait::Guard::of(reply);
    if (guard && guard->limited()) {
        emit OnMessage(guard->message(webwait::serverOf(reply->url().toString())));
    } else if (reply->error() != QNetworkReply::NoError) {
        // A reply that carries no HTTP status reads as 0 and is let through; a 204, for example,
        // is reported instead of parsed.
        emit OnMessage(reply->errorString());
    } else if (status != 0 && status != 200) {
        emit OnMessage(QStringLiteral("Update check: HTTP %1").arg(status));
    } else {
        // A version file is a line of text; anything much larger is not one.
        const QByteArray body = reply->read(64 * 1024);
        m_file.read(QString::fromUtf8(body));
        const QString found = m_file.NewVersion.trimmed();
        if (isNewerVersion(found, CurVersion)) {
            emit OnMessage(QStringLiteral("New Version ") + found + QStringLiteral(" old version")
                + CurVersion + QStringLiteral(" update required!"));
            emit updateAvailable();
        }
    }
    emit checkEnded();
}
