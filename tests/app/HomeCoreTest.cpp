// The arithmetic and the scans behind the home page: the tile layouts, the tile folder and
// its pictures, the template gallery's scan and the video-list client against a local peer.
#include "app/core/ProjectTiles.h"
#include "app/core/TListNewProjectModel.h"
#include "common/HttpPeer.h"
#include "common/TestSupport.h"
#include "web/core/TYuotubeRest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace homecoretest {

namespace {
// The ASSERT leaves only this helper, so a file that can't be created shows up again in the
// caller's checks. The file is closed when f goes out of scope.
void touch(const QDir& dir, const char* name)
{
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

TEST(ProjectTiles, LayoutArithmetic)
{
    struct Case {
        const char* what;
        bool strip;
        int n;
        int size; // the list's width (grid) or height (strip)
        QSize list;
        int last; // the last tile's index
        QPoint lastAt;
    };
    // Grid tiles are 250 by 220 and start at 1, with steps of 251 across and 221 down. For five
    // tiles in 600 the last has index 4, which is column 0 of row 2, at (1, 1 + 2 * 221) = (1,
    // 443). The list is 2 * 252 = 504 wide and 3 * 221 + 1 = 664 high. At 500 there are still two
    // columns, although the list then comes out at 504.
    const Case cases[] = {
        { "five tiles in 600: two columns, three rows", false, 5, 600, { 504, 664 }, 4,
            { 1, 443 } },
        { "three tiles in 1200: one row of three", false, 3, 1200, { 756, 222 }, 2, { 503, 1 } },
        { "four tiles in 500: the fourth starts row two", false, 4, 500, { 504, 443 }, 3,
            { 252, 222 } },
        { "narrower than a tile: one column", false, 2, 100, { 252, 443 }, 1, { 1, 222 } },
        { "one tile", false, 1, 250, { 252, 222 }, 0, { 1, 1 } },
        { "strip of three, 150 high", true, 3, 150, { 456, 150 }, 2, { 303, 1 } },
        { "strip of one, 100 high", true, 1, 100, { 102, 100 }, 0, { 1, 1 } },
    };
    for (const Case& c : cases) {
        const TileLayout l
            = c.strip ? ProjectTiles::strip(c.n, c.size) : ProjectTiles::grid(c.n, c.size);
        EXPECT_EQ(l.list, c.list) << c.what;
        // Stops the test before tiles[c.last] could be read past the end.
        ASSERT_EQ(l.tiles.size(), c.n) << c.what;
        EXPECT_EQ(l.tiles[c.last].topLeft(), c.lastAt) << c.what;
        // A strip's tile is a square as high as the strip. At 150 the third starts at 1 + 2 * 151
        // = 303, and the list is 3 * 152 = 456 wide.
        const QSize tile = c.strip ? QSize(c.size, c.size) : QSize(250, 220);
        EXPECT_EQ(l.tiles[c.last].size(), tile) << c.what;
    }
    EXPECT_TRUE(ProjectTiles::grid(0, 600).tiles.isEmpty());
    EXPECT_EQ(ProjectTiles::strip(0, 150).list.width(), 0);
}

TEST(ProjectTiles, FolderFilesAndPictures)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // The extensions differ in case on purpose: the project files and their pictures must be found
    // whatever the case.
    touch(dir, "a.TSP");
    touch(dir, "a.PNG");
    touch(dir, "b.tsp");
    touch(dir, "b.JPG");
    touch(dir, "c.Icf");
    touch(dir, "note.txt");
    // A folder with a project's extension must not be listed. With the pictures and the text file
    // left out too, three names remain.
    dir.mkdir("sub.tsp");
    const QStringList files = ProjectTiles::projectFiles(tmp.path());
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(QFileInfo(files[0]).fileName(), "a.TSP");
    EXPECT_EQ(QFileInfo(files[2]).fileName(), "c.Icf");
    // The tags number the pictures, not the files: a has picture 0, b picture 1, and c has none,
    // so -1.
    EXPECT_EQ(ProjectTiles::pictureTags(files), (QList<int> { 0, 1, -1 }));
    EXPECT_EQ(QFileInfo(ProjectTiles::pictureOf(files[1])).fileName(), "b.JPG");
    EXPECT_TRUE(ProjectTiles::isRunList(files[2]));
    EXPECT_FALSE(ProjectTiles::isRunList(files[0]));
    EXPECT_TRUE(ProjectTiles::projectFiles(dir.filePath("missing")).isEmpty());
}

TEST(TemplateGallery, ScansTheTemplateFolder)
{
    const QString folder = testsupport::fixturePath("app", "TEMPLATE");
    const auto found = TListNewProjectModel::scanTemplates(folder);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(QFileInfo(found[0].file).fileName(), "Clienti.TTD");
    EXPECT_EQ(QFileInfo(found[1].file).fileName(), "Fatture.TTD");
    EXPECT_EQ(QFileInfo(found[2].file).fileName(), "Ordini.ttd");
    // The index counts thumbnails in the same way: only the second template has one, so it gets 0
    // and its neighbours -1.
    EXPECT_EQ(found[0].index, -1);
    EXPECT_EQ(found[1].index, 0);
    EXPECT_EQ(found[2].index, -1);
    EXPECT_FALSE(found[1].thumbnailBytes.isEmpty());
    EXPECT_TRUE(QFileInfo(found[1].file).isAbsolute());

    // In the background: rows arrive in file order with the template's full path.
    TListNewProjectModel gallery;
    gallery.Template = true;
    // The spy is attached before the scan starts, so the signal can't be missed. wait() then runs
    // the event loop for up to five seconds.
    QSignalSpy done(&gallery, &TListNewProjectModel::scanned);
    gallery.startTemplateScan(folder);
    ASSERT_TRUE(done.wait(5000));
    ASSERT_EQ(gallery.rowCount(), 3);
    EXPECT_EQ(gallery.entry(1)->File, found[1].file);
    EXPECT_EQ(gallery.entry(1)->DBOrg, "Template");
    EXPECT_EQ(gallery.entry(1)->DriverOrg, "CSV");
    EXPECT_EQ(gallery.entry(2)->IndexDest, -1);
    EXPECT_TRUE(TListNewProjectModel::scanTemplates(folder + "/none").isEmpty());
}

TEST(VideoList, FetchesFromItsHostAndKeepsEachThumbnailWithItsVideo)
{
    httppeer::HttpPeer peer;
    // The peer plays both the search service and the thumbnail host. Of the five results, the
    // channel and the playlist must be skipped, which leaves three videos. The second one spells
    // its key VIDEOID, so the key has to be found regardless of case.
    peer.handler = [&peer](const httppeer::Recorded& r) -> httppeer::Answer {
        if (r.path() == "/youtube/v3/search") {
            // The peer's own address is written into the reply, so that these thumbnails lie on
            // the host set as ThumbnailHost below.
            const QByteArray base = peer.base().toUtf8();
            return { 200,
                "{\"items\":["
                "{\"id\":{\"kind\":\"youtube#video\",\"videoId\":\"abc\"},\"snippet\":{\"title\":"
                "\"Primo\",\"description\":\"Uno\",\"thumbnails\":{\"default\":{\"url\":\""
                    + base
                    + "/t/missing.jpg\"}}}},"
                      "{\"id\":{\"kind\":\"youtube#channel\",\"channelId\":\"C\"},\"snippet\":{"
                      "\"title\":\"Canale\"}},"
                      "{\"id\":{\"kind\":\"youtube#playlist\",\"playlistId\":\"P\"},"
                      "\"snippet\":{\"title\":\"Lista\"}},"
                      "{\"id\":{\"VIDEOID\":\"x&y=1\"},\"snippet\":{\"title\":\"Secondo\","
                      "\"description\":\"Due\",\"thumbnails\":{\"default\":{\"url\":\""
                    + base
                    + "/t/ok.jpg\"}}}},"
                      // A thumbnail on a host other than the setting's is never asked for.
                      "{\"id\":{\"videoId\":\"z\"},\"snippet\":{\"title\":\"Terzo\","
                      "\"thumbnails\":{\"default\":{\"url\":\"http://other.example/t/ok.jpg"
                      "\"}}}}]}" };
        }
        if (r.path() == "/t/ok.jpg")
            return { 200, "JPEGBYTES", { { "Content-Type", "image/jpeg" } } };
        return { 404, "" };
    };
    TYuotubeRest client;
    // The key and the channel hold characters that have a meaning in a query, to show that they
    // are encoded on the way out.
    client.ApyKey = "K&1+2#=";
    client.Channel = "C H";
    client.ApiHost = peer.base();
    client.VideoHost = "https://video.example";
    client.ThumbnailHost = peer.base();
    QList<QStringList> items;
    QList<int> thumbnails;
    QObject::connect(&client, &TYuotubeRest::OnAddnewItem,
        [&](int recNo, const QString& url, const QString& title, const QString& description) {
            items << QStringList { QString::number(recNo), url, title, description };
        });
    QObject::connect(
        &client, &TYuotubeRest::thumbnailLoaded, [&](int recNo, const QByteArray& bytes) {
            EXPECT_EQ(bytes, "JPEGBYTES");
            thumbnails << recNo;
        });
    QSignalSpy finished(&client, &TYuotubeRest::finished);
    client.getList();
    // The thumbnails are checked right after this wait, so finished has to come once their
    // requests are settled, the failed one included.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.first().first().toBool());
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], (QStringList { "1", "https://video.example/watch?v=abc", "Primo", "Uno" }));
    // The & and = of the video id must be encoded, or the v parameter would end after x.
    EXPECT_EQ(items[1][1], "https://video.example/watch?v=x%26y%3D1");
    // The first thumbnail failed: the second is still the second video's.
    EXPECT_EQ(thumbnails, QList<int> { 2 });
    // The search and the two thumbnails of the setting's host; nothing else was asked.
    ASSERT_EQ(peer.requests.size(), 3);
    // The key arrives whole. Sent unencoded, it would have been cut to "K" at the &, and the #
    // would have ended the query.
    EXPECT_EQ(peer.requests[0].queryValue("key"), "K&1+2#=");
    EXPECT_EQ(peer.requests[0].queryValue("channelId"), "C H");
    EXPECT_EQ(peer.requests[0].queryValue("maxResults"), "30");
}

TEST(VideoList, NoKeyAsksNothingAndAnUnreachableHostEndsQuietly)
{
    TYuotubeRest client;
    QSignalSpy finished(&client, &TYuotubeRest::finished);
    client.getList();
    // No event loop has run since getList(), so without a key finished is emitted, with false,
    // before the call returns.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.first().first().toBool());

    // Listening on port 0 lets the system pick a free port. Closing the server again leaves an
    // address where nothing answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    client.ApyKey = "k";
    client.Channel = "c";
    client.ApiHost = QStringLiteral("http://127.0.0.1:%1").arg(port);
    client.getList();
    ASSERT_TRUE(finished.wait(10000));
    // The spy still holds the signal of the first call, hence last() here.
    EXPECT_FALSE(finished.last().first().toBool());
}

TEST(VideoList, AFailedSearchNeverShowsTheKey)
{
    httppeer::HttpPeer peer;
    peer.handler = [](const httppeer::Recorded&) { return httppeer::Answer { 404, "no" }; };
    TYuotubeRest client;
    // The + and & make the encoded key differ from the plain one, so the messages are searched for
    // both forms.
    client.ApyKey = "SECRET+KEY&42";
    client.Channel = "c";
    client.ApiHost = peer.base();
    QStringList messages;
    QObject::connect(&client, &TYuotubeRest::OnMessage, [&](const QString& m) { messages << m; });
    QSignalSpy finished(&client, &TYuotubeRest::finished);
    client.getList();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.first().first().toBool());
    // Without any message the loop below would check nothing.
    ASSERT_FALSE(messages.isEmpty());
    for (const QString& m : messages) {
        EXPECT_FALSE(m.contains("SECRET")) << m.toStdString();
        EXPECT_FALSE(m.contains(QUrl::toPercentEncoding("SECRET+KEY&42"))) << m.toStdString();
    }
}

TEST(VideoList, ThumbnailsComeOnlyFromTheThumbnailHost)
{
    struct Case {
        const char* image;
        const char* host;
        const char* fetched; // "" when refused
    };
    // The whole host must match, whatever its case: a longer name that merely begins with it is
    // refused, as are a user name, another port and an empty address. The scheme counts in one
    // direction only: an http image is moved up to an https host, but an https image is not taken
    // for an http host.
    const Case cases[] = {
        { "https://i.ytimg.com/vi/a/default.jpg", "https://i.ytimg.com",
            "https://i.ytimg.com/vi/a/default.jpg" },
        // An http address of the https host is asked over https.
        { "http://i.ytimg.com/vi/a/default.jpg", "https://i.ytimg.com",
            "https://i.ytimg.com/vi/a/default.jpg" },
        { "https://I.YTIMG.com/x.jpg", "https://i.ytimg.com", "https://i.ytimg.com/x.jpg" },
        { "https://evil.test/x.jpg", "https://i.ytimg.com", "" },
        { "https://i.ytimg.com.evil.test/x.jpg", "https://i.ytimg.com", "" },
        { "https://user@i.ytimg.com/x.jpg", "https://i.ytimg.com", "" },
        { "https://i.ytimg.com:8443/x.jpg", "https://i.ytimg.com", "" },
        { "https://i.ytimg.com/x.jpg", "http://i.ytimg.com", "" },
        { "file:///etc/passwd", "https://i.ytimg.com", "" },
        { "", "https://i.ytimg.com", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TYuotubeRest::thumbnailAddress(
                      QString::fromLatin1(c.image), QString::fromLatin1(c.host)),
            QString::fromLatin1(c.fetched))
            << c.image;
}

TEST(VideoList, OpensOnlyAddressesOfItsOwnHost)
{
    const QString own = "https://video.example";
    struct Case {
        const char* address;
        bool allowed;
    };
    // Links are held to a stricter rule than thumbnails: an http address of the https host is
    // refused here, not moved up to https. Schemes that name no host, such as file and javascript,
    // fail too.
    const Case cases[] = {
        { "https://video.example/watch?v=abc", true },
        { "https://VIDEO.example/watch?v=abc", true },
        { "http://video.example/watch?v=abc", false },
        { "https://video.example.evil.test/watch?v=abc", false },
        { "https://evil.test/watch?v=abc", false },
        { "https://user@video.example/watch", false },
        { "https://video.example:8443/watch", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TYuotubeRest::isOwnLink(QString::fromLatin1(c.address), own), c.allowed)
            << c.address;
}

} // namespace homecoretest
