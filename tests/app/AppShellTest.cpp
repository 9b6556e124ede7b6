/*
 * Starts the application shell against a temporary user folder and checks what startUp leaves
 * behind: settings, favourites, warnings, the language and the two AES keys. The environment and
 * the files are prepared before startUp, which reads them, and bindManager comes after it, since
 * it passes the loaded settings on to the manager.
 */
#include "app/core/AppShell.h"
#include "app/core/InstallationKeys.h"
#include "common/TestSupport.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/Lang.h"
#include "project/core/RowCipher.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace appshelltest {

TEST(AppShell, UserFolderThatCannotBeMadeStillStartsWithDefaults)
{
    testsupport::ScopedFolders folders;
    // An ordinary file stands where a parent folder is needed, so no folder can be made below it.
    const QString blocker = folders.root() + "/blocker";
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray saved = qgetenv("CALPURNA_USER_DIR");
    qputenv("CALPURNA_USER_DIR", (blocker + "/LOTRAX").toUtf8());
    AppShell shell({});
    // EXPECT_NO_THROW lets the test go on after a failure, so the variable is restored in either
    // case.
    EXPECT_NO_THROW(shell.startUp());
    qputenv("CALPURNA_USER_DIR", saved);
    EXPECT_EQ(shell.startUpWarnings().size(), 1);
    EXPECT_EQ(shell.settings().MaxThread, 30);
    EXPECT_EQ(shell.favourites().table().RecordCount(), 0);
}

TEST(AppShell, ReadsTheSettingsAndSetsTheLanguage)
{
    testsupport::ScopedFolders folders;
    QDir().mkpath(folders.user());
    {
        QFile f(folders.user() + "/lotrax.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Main]\nLanguage=en\nOpenRecent=1\n[Thread]\nMAX=5\n");
    }
    AppShell shell({ "x.tsp", "-a" });
    shell.startUp();
    EXPECT_EQ(plat::Lang::language(), "en");
    // The language is shared by the whole process, so it is set back before the checks below.
    plat::Lang::setLanguage("it");
    EXPECT_FALSE(shell.settings().OpenRecent);
    TImportManager manager;
    shell.bindManager(manager);
    EXPECT_EQ(manager.MaxThread, 5);
    EXPECT_EQ(manager.Version, 1);
    EXPECT_TRUE(manager.HasCommandLineParams);
}

TEST(AppShell, AesKeysAreInstallationSettingsMadeOnce)
{
    testsupport::ScopedFolders folders;
    AppShell first({});
    first.startUp();
    EXPECT_EQ(first.aesKey().size(), 32);
    EXPECT_EQ(first.aesCertKey().size(), 32);
    EXPECT_NE(first.aesKey(), first.aesCertKey());
    const plat::SettingsStore store;
    EXPECT_EQ(store.readString(RowCipher::settingsKeyPath(), InstallationKeys::aesKeyName()),
        first.aesKey());
    // A second shell on the same folders must find the stored keys and not make new ones.
    AppShell second({});
    second.startUp();
    EXPECT_EQ(second.aesKey(), first.aesKey());
    EXPECT_EQ(second.aesCertKey(), first.aesCertKey());
}

} // namespace appshelltest
