#pragma once
// TYuotubeRest: the video-list client. getList() asks the video platform's search service
// for the newest videos of one channel (GET ApiHost + "/youtube/v3/search" with the key, the
// channel, "part=snippet,id", "order=date", "maxResults=30") and reports each video of the
// reply's "items" through OnAddnewItem, in reply order; channels and playlists in the reply
// (an "id" without a video id) are left out. Then it fetches each video's default thumbnail
// and reports its bytes through thumbnailLoaded with the video's own record number, so a
// thumbnail that fails leaves every other video's picture where it belongs.
//
// Everything runs on the caller's thread's event loop: the owner never waits. A missing key
// or channel asks nothing. The watch address of a video is built here from VideoHost and the
// video id (encoded), never taken from the reply.

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class TYuotubeRest : public QObject {
    Q_OBJECT
public:
    explicit TYuotubeRest(QObject* parent = nullptr);
    ~TYuotubeRest() override;

    QString ApyKey;
    QString Channel;
    // Scheme and host of the data API and of the video site (settings).
    QString ApiHost = QStringLiteral("https://www.googleapis.com");
    QString VideoHost = QStringLiteral("https://www.youtube.com");
    // Thumbnails are fetched only from this scheme and host: an address of the reply on any
    // other is not asked for (its video keeps no picture).
    QString ThumbnailHost = QStringLiteral("https://i.ytimg.com");
    int TimeoutMs = 15000;

    // Starts one fetch; a fetch still running is abandoned for the new one.
    void getList();
    bool isRunning() const { return m_running; }

    // VideoHost + "/watch?v=" + the id, encoded.
    static QString watchAddress(const QString& videoHost, const QString& videoId);
    // The thumbnail address to fetch, or empty when it is not on thumbnailHost; an http
    // address of an https host is asked over https.
    static QString thumbnailAddress(const QString& image, const QString& thumbnailHost);
    // True when address is an http(s) address on the host (and port) of videoHost.
    static bool isOwnLink(const QString& address, const QString& videoHost);

signals:
    // One video: its record number (from 1), watch address, title, description.
    void OnAddnewItem(
        int recNo, const QString& videoid, const QString& title, const QString& description);
    // The thumbnail bytes of the video with this record number (only when it answered 200).
    void thumbnailLoaded(int recNo, const QByteArray& image);
    // The fetch ended (ok false: no answer, an error or a status other than 200).
    void finished(bool ok);
    void OnMessage(const QString& text);

private:
    // The text with the key taken out, for messages that may quote the request's address.
    QString withoutKey(QString text) const;
    void bound(QNetworkReply* reply) const;
    void searchDone(QNetworkReply* reply);
    void fetchNextThumbnail();

    QNetworkAccessManager* m_net = nullptr;
    QNetworkReply* m_reply = nullptr;
    bool m_running = false;
    bool m_ok = false;
    int m_generation = 0;
    struct Pending {
        int recNo;
        QString url;
    };
    QList<Pending> m_thumbnails;
};
