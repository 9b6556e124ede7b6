#include "platform/sys/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(PathsTest, JoinPath)
{
    EXPECT_EQ(plat::joinPath(
                  QStringLiteral("/data/"), QStringLiteral("\\sub\\"), QStringLiteral("a.txt")),
        "/data/sub/a.txt");
    EXPECT_EQ(plat::joinPath(QStringLiteral("C:\\Progetti\\"), QStringLiteral("demo.tsp")),
        "C:/Progetti/demo.tsp");
    EXPECT_EQ(plat::joinPath(QStringLiteral("/"), QStringLiteral("etc")), "/etc");
    EXPECT_EQ(plat::joinPath(QStringLiteral("rel"), QString(), QStringLiteral("//x//")), "rel/x");
    EXPECT_EQ(plat::joinPath(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                  QStringLiteral("d")),
        "a/b/c/d");
}

TEST(PathsTest, DelphiFileNameHelpers)
{
    struct Case {
        const char* path;
        const char* name;
        const char* filePath;
        const char* dir;
        const char* ext;
    };
    const Case cases[] = {
        { "/dir/sub/name.ext", "name.ext", "/dir/sub/", "/dir/sub", ".ext" },
        { "C:\\Dati\\file.tar.gz", "file.tar.gz", "C:\\Dati\\", "C:\\Dati", ".gz" },
        { "dir.d/name", "name", "dir.d/", "dir.d", "" },
        { "name", "name", "", "", "" },
        { "/name.", "name.", "/", "/", "." },
        { "dir/", "", "dir/", "dir", "" },
    };
    for (const Case& c : cases) {
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(plat::ExtractFileName(p), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(plat::ExtractFilePath(p), QString::fromUtf8(c.filePath)) << c.path;
        EXPECT_EQ(plat::ExtractFileDir(p), QString::fromUtf8(c.dir)) << c.path;
        EXPECT_EQ(plat::ExtractFileExt(p), QString::fromUtf8(c.ext)) << c.path;
    }
    EXPECT_EQ(plat::ChangeFileExt("a/b.txt", ".csv"), "a/b.csv");
    EXPECT_EQ(plat::ChangeFileExt("a.d/b", ".csv"), "a.d/b.csv");
    EXPECT_EQ(plat::ChangeFileExt("a/b.txt", ""), "a/b");
    EXPECT_EQ(plat::IncludeTrailingPathDelimiter("a"), "a/");
    EXPECT_EQ(plat::IncludeTrailingPathDelimiter("a/"), "a/");
    EXPECT_EQ(plat::IncludeTrailingPathDelimiter("a\\"), "a\\");
    EXPECT_EQ(plat::IncludeTrailingPathDelimiter(""), "/");
    EXPECT_EQ(plat::ExcludeTrailingPathDelimiter("a/"), "a");
    EXPECT_EQ(plat::ExcludeTrailingPathDelimiter("/"), "/");
}

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(PathsTest, FindsUpperCasedNamesCaseInsensitively)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("TEMPLATE/Sub"));
    touch(dir.filePath("TEMPLATE/Sub/Demo.TSP"));
    touch(dir.filePath("a.txt"));
    touch(dir.filePath("A.TXT"));

    EXPECT_EQ(plat::findFileCaseInsensitive(dir.path(), "template/sub/demo.tsp"),
        dir.path() + "/TEMPLATE/Sub/Demo.TSP");
    EXPECT_EQ(plat::findFileCaseInsensitive(dir.path() + "/", "Template\\SUB"),
        dir.path() + "/TEMPLATE/Sub");
    EXPECT_EQ(plat::findFileCaseInsensitive(dir.path(), "A.TXT"), dir.path() + "/A.TXT");
    EXPECT_EQ(plat::findFileCaseInsensitive(dir.path(), "a.txt"), dir.path() + "/a.txt");
    EXPECT_EQ(plat::findFileCaseInsensitive(dir.path(), "A.txt"),
        dir.path() + "/A.TXT"); // first in name order
    EXPECT_TRUE(plat::findFileCaseInsensitive(dir.path(), "template/missing.tsp").isEmpty());
    EXPECT_TRUE(plat::findFileCaseInsensitive(dir.path(), "").isEmpty());
}

TEST(PathsTest, IsInsideFolderRefusesEscapes)
{
    QTemporaryDir root;
    const QString folder = root.filePath("box");
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    ASSERT_TRUE(QDir().mkpath(outside + "/deep"));
    ASSERT_TRUE(QFile::link(outside + "/deep", folder + "/link_out"));
    ASSERT_TRUE(QFile::link(folder + "/sub", folder + "/link_in"));
    ASSERT_TRUE(QFile::link(root.filePath("nowhere"), folder + "/dangling"));

    struct Case {
        QString path;
        bool inside;
    };
    const Case cases[] = {
        { "x.txt", true },
        { "sub/new/x.txt", true },
        { "sub/../x.txt", true },
        { ".", true },
        { "../x.txt", false },
        { "sub/../../x.txt", false },
        { "..\\x.txt", false },
        { "sub\\..\\..\\outside\\x", false },
        { folder + "/sub/x", true },
        { outside + "/x", false },
        { "link_out/x.txt", false },
        { "link_out/../../box/x", true }, // the link's parent's parent is the root, then box
        { "link_out/..", false }, // the link target's parent, outside
        { "link_in/x.txt", true },
        { "dangling/x", false },
        { "missing/../../x", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::isInsideFolder(folder, c.path), c.inside) << c.path.toStdString();

    // The folder itself may be reached through a link.
    ASSERT_TRUE(QFile::link(folder, root.filePath("alias")));
    EXPECT_TRUE(plat::isInsideFolder(root.filePath("alias"), "sub/x"));
    EXPECT_FALSE(plat::isInsideFolder(root.filePath("alias"), "../outside/x"));
}

} // namespace
