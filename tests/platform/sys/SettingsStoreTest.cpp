#include "platform/sys/SettingsStore.h"

#include "common/TestSupport.h"
#include "platform/sys/IniFile.h"

#include <gtest/gtest.h>

#include <QFileInfo>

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
