#include "platform/sys/Folders.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using plat::Folders;

namespace {

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QString> value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

TEST(FoldersTest, OverridesNameEveryFolder)
{
    testsupport::ScopedFolders folders;
    EXPECT_EQ(Folders::userDir(), folders.user());
    EXPECT_EQ(Folders::sharedDir(), folders.shared());
    EXPECT_EQ(Folders::programDir(), folders.program());
    EXPECT_EQ(Folders::mappingDir(), folders.program() + "/mapping");
    EXPECT_EQ(Folders::templateDir(), folders.program() + "/TEMPLATE");
    EXPECT_TRUE(Folders::tempDir().startsWith(folders.temp() + "/"));
}

TEST(FoldersTest, DefaultsFollowXdgDataHome)
{
    QTemporaryDir xdg;
    ScopedEnv user("CALPURNA_USER_DIR", std::nullopt);
    ScopedEnv shared("CALPURNA_SHARED_DIR", QString()); // empty counts as unset
    {
        ScopedEnv home("XDG_DATA_HOME", xdg.path());
        EXPECT_EQ(Folders::userDir(), xdg.path() + "/calpurna/user");
        EXPECT_EQ(Folders::sharedDir(), xdg.path() + "/calpurna/shared");
    }
    {
        ScopedEnv home("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(Folders::userDir(), QDir::homePath() + "/.local/share/calpurna/user");
    }
    {
        ScopedEnv home("XDG_DATA_HOME", QStringLiteral("relative/ignored"));
        EXPECT_EQ(Folders::sharedDir(), QDir::homePath() + "/.local/share/calpurna/shared");
    }
}

TEST(FoldersTest, ProgramFolderFallsBackToTheShippedData)
{
    ScopedEnv program("CALPURNA_PROGRAM_DIR", std::nullopt);
    // A build runs in place: the shipped language tables are found without any setting.
    EXPECT_TRUE(QFileInfo::exists(Folders::langDir() + "/en.lang"))
        << Folders::langDir().toStdString();
}

TEST(FoldersTest, ProgramSubfoldersMatchTheCaseOnDisk)
{
    testsupport::ScopedFolders folders;
    ASSERT_TRUE(QDir(folders.program()).mkpath("Template"));
    ASSERT_TRUE(QDir(folders.program()).mkpath("MACRO"));
    EXPECT_EQ(Folders::templateDir(), folders.program() + "/Template");
    EXPECT_EQ(Folders::macroDir(), folders.program() + "/MACRO");
    EXPECT_EQ(Folders::tutorDir(), folders.program() + "/tutor");
}

TEST(FoldersTest, FoldersAreCreatedOnlyWhenEnsured)
{
    testsupport::ScopedFolders folders;
    const QString user = folders.root() + "/not/yet/user";
    ScopedEnv env("CALPURNA_USER_DIR", user);
    EXPECT_EQ(Folders::userDir(), user);
    EXPECT_FALSE(QFileInfo::exists(user));
    EXPECT_EQ(Folders::ensureUserDir(), user);
    EXPECT_TRUE(QFileInfo(user).isDir());
}

TEST(FoldersTest, TemporaryFolderIsPrivateAndStable)
{
    testsupport::ScopedFolders folders;
    const QString temp = Folders::tempDir();
    EXPECT_EQ(QFileInfo(temp).path(), folders.temp());
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(temp).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(Folders::tempDir(), temp);

    // Another base gives another private folder; the first stays valid.
    QTemporaryDir other;
    ScopedEnv env("CALPURNA_TEMP_DIR", other.path());
    const QString second = Folders::tempDir();
    EXPECT_EQ(QFileInfo(second).path(), other.path());
    EXPECT_NE(second, temp);
    EXPECT_TRUE(QFileInfo(temp).isDir());
}

} // namespace
