#include "platform/sys/SettingsStore.h"

#include "common/TestSupport.h"
#include "platform/sys/IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using plat::SettingsStore;

namespace {

const QString kMaker = QStringLiteral("Software\\Brenvale\\Tessiro");

TEST(SettingsStoreTest, ValuesPersistInTheSharedFolder)
{
    testsupport::ScopedFolders folders;
    {
        SettingsStore store;
        store.writeString(kMaker, "UserDir", "/home/u/.local/share/Brenvale/LOTRAX/");
        store.writeInteger(kMaker, "Count", 7);
    }
    EXPECT_EQ(SettingsStore::defaultFileName(), folders.shared() + "/registry.ini");
    EXPECT_TRUE(QFileInfo::exists(folders.shared() + "/registry.ini"));

    const SettingsStore again;
    EXPECT_EQ(again.readString(kMaker, "UserDir"), "/home/u/.local/share/Brenvale/LOTRAX/");
    EXPECT_EQ(again.readInteger(kMaker, "count"), 7);
    // Key paths compare as registry keys do: case and outer separators do not matter.
    EXPECT_EQ(again.readString("\\software/brenvale\\TESSIRO\\", "userdir"),
        "/home/u/.local/share/Brenvale/LOTRAX/");
    EXPECT_EQ(again.readString(kMaker, "Missing", "def"), "def");
    EXPECT_EQ(again.readInteger("Software\\Other", "Count", -1), -1);
}

TEST(SettingsStoreTest, NamesWithIniCharactersRoundTripApart)
{
    testsupport::ScopedFolders folders;
    SettingsStore store;
    const QString key = QStringLiteral("Software\\Embarcadero\\Locales");
    const QStringList names
        = { "/opt/app/", "SUBLANG /opt/app/", "a=b", "a%3Db", ";x", "[y", " padded ", "" };
    for (int i = 0; i < names.size(); ++i)
        store.writeString(key, names.at(i), QStringLiteral("value %1").arg(i));
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(store.readString(key, names.at(i)), QStringLiteral("value %1").arg(i))
            << names.at(i).toStdString();

    // The file stays a plain ini file that any reader takes apart the same way.
    const plat::IniFile ini(store.fileName());
    EXPECT_EQ(ini.ReadSection(key).size(), names.size());
}

TEST(SettingsStoreTest, DeleteValue)
{
    testsupport::ScopedFolders folders;
    SettingsStore store;
    store.writeString(kMaker, "UserDir", "/x");
    store.writeString(kMaker, "Other", "y");
    EXPECT_TRUE(store.valueExists(kMaker, "userdir"));
    store.deleteValue(kMaker, "UserDir");
    store.deleteValue(kMaker, "NeverWritten");
    EXPECT_FALSE(SettingsStore().valueExists(kMaker, "UserDir"));
    EXPECT_EQ(SettingsStore().readString(kMaker, "Other"), "y");
}

} // namespace

namespace {

// The store holds keys: only its owner reads it, in a folder only its owner enters, also
// when the file and the folder were there before with wider modes.
TEST(SettingsStoreTest, TheFileIsPrivateInAPrivateFolder)
{
    testsupport::ScopedFolders folders;
    const QString file = folders.shared() + "/registry.ini";
    QDir().mkpath(folders.shared());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Software\\Brenvale\\Tessiro]\nOld=1\n");
    }
    const auto wide = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(file, wide));
    ASSERT_TRUE(QFile::setPermissions(folders.shared(),
        wide | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));

    SettingsStore store;
    store.writeString(kMaker, "Key", "secret");
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folders.shared()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(store.readString(kMaker, "Old"), "1");
}

} // namespace
