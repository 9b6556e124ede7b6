/*
 * Moves the workbench settings between an AppSettings value and the ini file in the user data
 * folder. Reading fills a whole value at start, while writing is split in two: the close stores
 * three keys and the language menu stores one, so neither overwrites a key that is set by hand.
 * Both writers open the file, set their keys, make sure the folder exists and then call
 * UpdateFile. The last two methods turn stored values into what the interface needs, a language
 * number and a style name.
 */
#include "app/core/AppSettings.h"

#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"

namespace {
const QString kMain = QStringLiteral("Main");
const QString kThread = QStringLiteral("Thread");
} // namespace

QString AppSettings::fileName()
{
    return plat::joinPath(plat::Folders::userDir(), QStringLiteral("lotrax.ini"));
}

AppSettings AppSettings::read(const QString& fileName)
{
    // An untouched object supplies the fallback for every key, so the default values are kept in
    // one place, the member initialisers of the struct.
    const AppSettings defaults;
    AppSettings s;
    const plat::IniFile ini(fileName);
    s.StyleDark = ini.ReadBool(kMain, QStringLiteral("StyleDark"), defaults.StyleDark);
    s.PathBigA = ini.ReadString(kMain, QStringLiteral("PathBigA"), defaults.PathBigA);
    s.CurrentDir = ini.ReadString(kMain, QStringLiteral("CurrentDir"), defaults.CurrentDir);
    s.Language = ini.ReadString(kMain, QStringLiteral("Language"), defaults.Language);
    s.OpenRecent = ini.ReadBool(kMain, QStringLiteral("OpenRecent"), defaults.OpenRecent);
    s.DriverSQL = ini.ReadString(kMain, QStringLiteral("Driver_SQL"), defaults.DriverSQL);
    s.MaxThread = ini.ReadInteger(kThread, QStringLiteral("MAX"), defaults.MaxThread);
    s.BatchSessions = ini.ReadInteger(
        QStringLiteral("Batch"), QStringLiteral("Sessions"), defaults.BatchSessions);
    return s;
}

void AppSettings::writeAtClose(const QString& fileName) const
{
    plat::IniFile ini(fileName);
    ini.WriteBool(kMain, QStringLiteral("StyleDark"), StyleDark);
    ini.WriteString(kMain, QStringLiteral("CurrentDir"), CurrentDir);
    ini.WriteString(kMain, QStringLiteral("PathBigA"), PathBigA);
    // The folder has to exist before UpdateFile writes into it; on a first start it may not.
    plat::Folders::ensureFolder(plat::ExtractFileDir(fileName));
    ini.UpdateFile();
}

void AppSettings::writeLanguage(const QString& fileName, const QString& code)
{
    plat::IniFile ini(fileName);
    ini.WriteString(kMain, QStringLiteral("Language"), code);
    plat::Folders::ensureFolder(plat::ExtractFileDir(fileName));
    ini.UpdateFile();
}

int AppSettings::IndexLanguage() const
{
    return plat::Lang::languageNumber(Language);
}

QString AppSettings::StyleName() const
{
    return StyleDark ? QStringLiteral("Material Oxford Blue SE")
                     : QStringLiteral("Windows10 Clear Day");
}
