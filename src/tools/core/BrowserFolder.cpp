/*
 * Keeps one folder per section in a settings file, opening the file anew for each read or write,
 * so nothing is held in memory between calls.
 */
#include "tools/core/BrowserFolder.h"

#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"

#include <QDir>
#include <QtDebug>

namespace {

QString settingsFile()
{
    return plat::joinPath(plat::Folders::userDir(), QStringLiteral("lotrax.ini"));
}

const QString kKey = QStringLiteral("InitialDir");

} // namespace

QString BrowserFolder::Read(const QString& section)
{
    const QString folder = plat::IniFile(settingsFile()).ReadString(section, kKey);
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void BrowserFolder::Write(const QString& section, const QString& folder)
{
    // An empty folder does not erase the one stored earlier.
    if (folder.isEmpty())
        return;
    try {
        // The user directory must exist before the settings file can be created in it.
        plat::Folders::ensureUserDir();
        plat::IniFile ini(settingsFile());
        ini.WriteString(section, kKey, folder);
        ini.UpdateFile();
    } catch (const plat::Error& e) {
        qWarning().noquote() << e.message();
    }
}
