#include "service/core/TThreadAnalyctis.h"

#include "web/core/HttpWait.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

TThreadAnalyctis::TThreadAnalyctis(QString url, QObject* parent)
    : QThread(parent)
    , m_url(std::move(url))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TThreadAnalyctis::run()
{
    QNetworkAccessManager client;
    QNetworkRequest request(QUrl(m_url, QUrl::StrictMode));
    QNetworkReply* reply = client.get(request);
    // The time-out runs from the last byte and the whole call has a limit, so that a server
    // that trickles cannot keep the thread; the answer's body is not wanted.
    webwait::Limits limits;
    limits.idleMs = kTimeoutMs;
    limits.maxBytes = 1024 * 1024;
    auto* guard = new webwait::Guard(reply, limits);
    webwait::wait(*reply, *guard, false);
    delete reply;
}
