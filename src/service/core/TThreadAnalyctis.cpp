#include "service/core/TThreadAnalyctis.h"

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
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = client.get(request);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    delete reply;
}
