/*
 * Fetches a channel's newest videos from a web search service and hands them out as numbered rows,
 * followed by their thumbnail images. getList starts the search, searchDone emits a row per video
 * and queues the thumbnail addresses, and fetchNextThumbnail works through that queue one request
 * at a time until it is empty and finished is emitted. m_reply holds the one request in progress,
 * and m_generation, raised by every getList, lets a late reply of an earlier run be recognised and
 * dropped.
 */
#include "web/core/TYuotubeRest.h"

#include "web/core/HttpWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
bool isHttp(const QUrl& url)
{
    return url.isValid()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}
// Replies larger than this are not a video list nor a thumbnail.
constexpr qint64 kMaxReply = 4 * 1024 * 1024;
} // namespace

TYuotubeRest::TYuotubeRest(QObject* parent)
    : QObject(parent)
{
}

TYuotubeRest::~TYuotubeRest()
{
    // abort() can emit finished at once, while m_reply still matches; the raised generation makes
    // the handler return before it emits signals or starts another request from a half-destroyed
    // object.
    ++m_generation;
    if (m_reply)
        m_reply->abort();
}

QString TYuotubeRest::watchAddress(const QString& videoHost, const QString& videoId)
{
    QString host = videoHost.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/watch?v=")
        + QString::fromLatin1(QUrl::toPercentEncoding(videoId));
}

QString TYuotubeRest::thumbnailAddress(const QString& image, const QString& thumbnailHost)
{
    QUrl url(image, QUrl::StrictMode);
    const QUrl own(thumbnailHost);
    // Host and port must both match the configured ones. port() is -1 when the address names none,
    // so an explicit port does not match an omitted one.
    if (!isHttp(url) || !isHttp(own) || !url.userInfo().isEmpty()
        || url.host().compare(own.host(), Qt::CaseInsensitive) != 0 || url.port() != own.port())
        return {};
    // An http image on an https host is raised to https; the reverse, an https image with an http
    // host configured, gives an empty result and thus no thumbnail.
    if (url.scheme() != own.scheme()) {
        if (own.scheme() != QLatin1String("https"))
            return {};
        url.setScheme(QStringLiteral("https"));
    }
    return url.toString(QUrl::FullyEncoded);
}

QString TYuotubeRest::withoutKey(QString text) const
{
    const QString key = ApyKey.trimmed();
    // Replacing an empty string would insert the stars around every character.
    if (key.isEmpty())
        return text;
    // Error texts can quote the request address, where the key stands percent-encoded: "a+b"
    // appears there as "a%2Bb", which the plain replacement below would miss.
    text.replace(QString::fromLatin1(QUrl::toPercentEncoding(key)), QStringLiteral("***"));
    text.replace(key, QStringLiteral("***"));
    return text;
}

// Stricter than thumbnailAddress: the scheme must be equal too, with no raising from http to
// https.
bool TYuotubeRest::isOwnLink(const QString& address, const QString& videoHost)
{
    const QUrl url(address, QUrl::StrictMode);
    const QUrl own(videoHost);
    return isHttp(url) && isHttp(own) && url.scheme() == own.scheme()
        && url.host().compare(own.host(), Qt::CaseInsensitive) == 0 && url.port() == own.port()
        && url.userInfo().isEmpty();
}

void TYuotubeRest::getList()
{
    ++m_generation;
    m_thumbnails.clear();
    if (m_reply) {
        QNetworkReply* old = m_reply;
        // The old reply is detached and disconnected before abort(), so its finished handler does
        // not run; as that handler would have freed it, deleteLater is called here.
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    m_running = false;
    // finished(false) is emitted from within getList here, before the call returns, and without a
    // message.
    if (ApyKey.trimmed().isEmpty() || Channel.trimmed().isEmpty()) {
        emit finished(false);
        return;
    }
    QUrl url(ApiHost);
    if (!isHttp(url)) {
        emit OnMessage(QStringLiteral("Video list: not an http(s) address: ") + ApiHost);
        emit finished(false);
        return;
    }
    // Replaces whatever path ApiHost carries; only its scheme, host and port matter.
    url.setPath(QStringLiteral("/youtube/v3/search"));
    // Key and channel are encoded whole, so that "&", "+", "=" or "#" in them stay inside
    // their value.
    url.setQuery(QStringLiteral("key=")
            + QString::fromLatin1(QUrl::toPercentEncoding(ApyKey.trimmed()))
            + QStringLiteral("&channelId=")
            + QString::fromLatin1(QUrl::toPercentEncoding(Channel.trimmed()))
            + QStringLiteral("&part=snippet,id&order=date&maxResults=30"),
        QUrl::StrictMode);
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    m_running = true;
    m_ok = false;
    QNetworkReply* reply = m_net->get(request);
    m_reply = reply;
    bound(reply);
    const int generation = m_generation;
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        // Tested after deleteLater, so that a superseded reply is still freed.
        if (generation != m_generation || reply != m_reply)
            return;
        m_reply = nullptr;
        searchDone(reply);
    });
}

// Called for the search and for each thumbnail; searchDone finds the guard again through the
// reply.
void TYuotubeRest::bound(QNetworkReply* reply) const
{
    // The time-out runs from the last byte, and each request has a total limit as well.
    webwait::Limits limits;
    limits.idleMs = TimeoutMs;
    limits.maxBytes = kMaxReply;
    new webwait::Guard(reply, limits, false);
}

void TYuotubeRest::searchDone(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const webwait::Guard* guard = webwait::Guard::of(reply);
    // Asked before the general error test, so that a reply stopped by a limit is reported with the
    // guard's own message.
    if (guard && guard->limited()) {
        emit OnMessage(QStringLiteral("Video list: ") + guard->message(ApiHost));
        m_running = false;
        emit finished(false);
        return;
    }
    // Without an HTTP response the status attribute is missing and reads as 0, so it fails this
    // test as well.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        emit OnMessage(QStringLiteral("Video list: ")
            + (reply->error() != QNetworkReply::NoError ? withoutKey(reply->errorString())
                                                        : QStringLiteral("HTTP %1").arg(status)));
        m_running = false;
        emit finished(false);
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply->read(kMaxReply));
    int recNo = 0;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = v.toObject();
        const QJsonObject id = item.value(QStringLiteral("id")).toObject();
        QString videoId;
        // The member name is matched without regard to case, which a direct lookup in the JSON
        // object cannot do.
        for (auto it = id.begin(); it != id.end(); ++it)
            if (it.key().compare(QLatin1String("videoid"), Qt::CaseInsensitive) == 0)
                videoId = it.value().toString();
        // Results without a video id, such as channels, take no number: video, channel, video
        // gives rows 1 and 2.
        if (videoId.isEmpty())
            continue;
        const QJsonObject snippet = item.value(QStringLiteral("snippet")).toObject();
        const QString image = snippet.value(QStringLiteral("thumbnails"))
                                  .toObject()
                                  .value(QStringLiteral("default"))
                                  .toObject()
                                  .value(QStringLiteral("url"))
                                  .toString();
        ++recNo;
        emit OnAddnewItem(recNo, watchAddress(VideoHost, videoId),
            snippet.value(QStringLiteral("title")).toString(),
            snippet.value(QStringLiteral("description")).toString());
        // The row is already out; its number travels with the address so that the image can be
        // matched to it later.
        const QString thumbnail = thumbnailAddress(image, ThumbnailHost);
        if (!thumbnail.isEmpty())
            m_thumbnails.append({ recNo, thumbnail });
    }
    // Set once the list is read; a thumbnail that fails later leaves its row without an image but
    // does not change the result.
    m_ok = true;
    fetchNextThumbnail();
}

void TYuotubeRest::fetchNextThumbnail()
{
    // m_running is cleared before the signal, so a receiver already sees the run as ended.
    if (m_thumbnails.isEmpty()) {
        m_running = false;
        emit finished(m_ok);
        return;
    }
    const Pending next = m_thumbnails.takeFirst();
    QNetworkRequest request { QUrl(next.url) };
    QNetworkReply* reply = m_net->get(request);
    m_reply = reply;
    bound(reply);
    const int generation = m_generation;
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation, next] {
        reply->deleteLater();
        if (generation != m_generation || reply != m_reply)
            return;
        m_reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            const QByteArray bytes = reply->read(kMaxReply);
            if (!bytes.isEmpty())
                emit thumbnailLoaded(next.recNo, bytes);
        }
        // Runs after a failed or empty image too, so one bad thumbnail does not hold up the rest
        // or the final signal.
        fetchNextThumbnail();
    });
}
