#include "app/core/AppShell.h"

#include "app/core/InstallationKeys.h"
#include "engine/core/BatchSessions.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/ui/FolderMoveLog.h"
#include "platform/ui/Lang.h"
#include "project/core/RowCipher.h"
#include "project/core/TImportManager.h"

#include <cstdio>

AppShell::AppShell(QStringList arguments, PathProbe probe)
    : m_arguments(std::move(arguments))
    , m_probe(std::move(probe))
{
}

void AppShell::startUp()
{
    // First: the row key and the settings live in these folders, and a folder of the new
    // name made before the move would stop it.
    const QVector<plat::Folders::Moved> moved = plat::Folders::moveOlderFolders();

    // Deriving the row key once here keeps the first protected row of a project from
    // stalling the window later.
    RowCipher::key();
    m_aesKey = InstallationKeys::aesKey();
    m_aesCertKey = InstallationKeys::aesCertKey();

    m_commandLine = CommandLine::parse(m_arguments, m_probe);

    m_settingsFile = AppSettings::fileName();
    m_favouritesFile = Favourites::fileName();
    bool folderReady = true;
    try {
        plat::Folders::ensureUserDir();
    } catch (const plat::Error& e) {
        folderReady = false;
        m_warnings.append(e.message());
    }
    if (folderReady) {
        m_favourites.load(m_favouritesFile);
        m_settings = AppSettings::read(m_settingsFile);
    }
    // Read, then not used: the recent list opens on demand.
    m_settings.OpenRecent = false;
    plat::Lang::setLanguage(plat::Lang::languageCode(m_settings.IndexLanguage()));

    for (const plat::Folders::Moved& m : moved) {
        const QString line = plat::FolderMoveLog::line(m);
        if (m.ok)
            m_notes.append(line);
        else
            m_warnings.append(line);
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    }
}

void AppShell::bindManager(TImportManager& manager) const
{
    manager.Version = 1;
    manager.OnCriptaRiga = [](QObject*, const QString& origine, QString& destinazione) {
        destinazione = RowCipher::encode(origine);
    };
    manager.OnDeCriptaRiga = [](QObject*, const QString& origine, QString& destinazione) {
        destinazione = RowCipher::decode(origine);
    };
    manager.MaxThread = m_settings.MaxThread;
    batchsessions::Sessions = m_settings.BatchSessions;
    manager.HasCommandLineParams = m_commandLine.hasArguments();
}
