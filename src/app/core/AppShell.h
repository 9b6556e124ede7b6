#pragma once
// The start-up of the workbench that needs no window, in this order: the row key and the
// AES keys from the installation settings, the command line, the user data folder, the
// favourites, the settings of lotrax.ini and the interface language. The main window makes
// one, runs startUp() in its constructor and binds its project document with bindManager().
//
// Before all of it, the folders of the older name are brought over once
// (plat::Folders::moveOlderFolders); startUpNotes() says what moved, in the user's language,
// and the same lines go to the standard error.
//
// A user data folder that cannot be created does not stop the start: the favourites then
// start empty and the settings take their defaults (startUpWarnings() says why). A damaged
// favourites file does stop it (plat::FileError naming the file), since the close would
// otherwise write the empty table over it.

#include "app/core/AppSettings.h"
#include "app/core/CommandLine.h"
#include "app/core/Favourites.h"

#include <QStringList>

class TImportManager;

class AppShell {
public:
    explicit AppShell(QStringList arguments, PathProbe probe = PathProbe::disk());

    void startUp();
    // Row hooks on the row cipher with Version 1, the thread limit from the settings, and
    // the command-line flag.
    void bindManager(TImportManager& manager) const;

    const CommandLine& commandLine() const { return m_commandLine; }
    AppSettings& settings() { return m_settings; }
    const AppSettings& settings() const { return m_settings; }
    Favourites& favourites() { return m_favourites; }
    const QString& settingsFile() const { return m_settingsFile; }
    const QString& favouritesFile() const { return m_favouritesFile; }
    const QStringList& startUpWarnings() const { return m_warnings; }
    const QStringList& startUpNotes() const { return m_notes; }
    // The AES component's keys (installation settings).
    const QString& aesKey() const { return m_aesKey; }
    const QString& aesCertKey() const { return m_aesCertKey; }

private:
    QStringList m_arguments;
    PathProbe m_probe;
    CommandLine m_commandLine;
    AppSettings m_settings;
    Favourites m_favourites;
    QString m_settingsFile;
    QString m_favouritesFile;
    QStringList m_warnings;
    QStringList m_notes;
    QString m_aesKey;
    QString m_aesCertKey;
};
