#pragma once
// Every folder the system reads or writes, in one place. Each is found afresh from the
// environment at every call (tests and portable installs move them by setting the
// variables), and none is created by asking for its path: the ensure* functions create a
// folder when the caller is about to write into it.
//
//   user data folder     CALPURNA_USER_DIR,    else $XDG_DATA_HOME/calpurna/user
//   shared folder        CALPURNA_SHARED_DIR,  else $XDG_DATA_HOME/calpurna/shared
//   program data folder  CALPURNA_PROGRAM_DIR, else share/calpurna beside the program's
//                        bin folder when it exists (an installed program, its prefix
//                        wherever it is), else the configured prefix's share/calpurna when
//                        it exists, else the source tree's data/ (a build runs in place)
//   temporary folder     a private folder (mode 0700) per process, made on first use under
//                        CALPURNA_TEMP_DIR or the system's temporary folder, removed at exit
//
// $XDG_DATA_HOME defaults to ~/.local/share. An empty variable counts as unset.
//
// Earlier versions kept these folders under another name ($XDG_DATA_HOME/Brenvale/LOTRAX,
// .../Brenvale/Tessiro, and the move-origin rule's Documents/Tessiro); moveOlderFolders()
// brings them over once.

#include <QString>
#include <QVector>

namespace plat {

class Folders {
public:
    // The program's folder name under the data home; the one spelling used everywhere.
    static QString makerFolderName() { return QStringLiteral("calpurna"); }
    // The name earlier versions gave that folder, and its user and shared folders.
    static QString olderMakerFolderName() { return QStringLiteral("Brenvale"); }

    static QString dataHome();
    static QString userDir();
    static QString sharedDir();
    static QString programDir();

    // Subfolders of the program data folder. Each is the existing folder whose name matches
    // case-insensitively, or the canonical spelling when none exists yet.
    static QString mappingDir();
    static QString macroDir();
    static QString templateDir();
    static QString tutorDir();
    static QString langDir();

    // The folder under the user's documents folder (the home folder when there is none) that
    // the move-origin rule moves an origin file to after its run.
    static QString movedFilesDir();

    // One folder that moveOlderFolders() moved, or failed to move (a rename refused, or a
    // target that exists already).
    struct Moved {
        QString from;
        QString to;
        bool ok = false;
    };
    // Brings the folders of the older name over, once: when $XDG_DATA_HOME/Brenvale exists
    // and $XDG_DATA_HOME/calpurna does not, each entry of Brenvale moves under calpurna
    // (LOTRAX becomes user, Tessiro becomes shared, the rest keep their names), and Brenvale
    // is removed when that leaves it empty; Documents/Tessiro becomes Documents/calpurna when
    // the latter does not exist. Nothing moves while CALPURNA_USER_DIR or CALPURNA_SHARED_DIR
    // is set (the folders are then given, as for a portable install or a test). Call it
    // before anything reads or makes a folder of the system, since a folder of the new name
    // stops the move for good. Returns what moved, for the start-up log.
    static QVector<Moved> moveOlderFolders();

    // The process's private temporary folder, created (mode 0700) on first use under the
    // current base; a later change of CALPURNA_TEMP_DIR gives a new folder under the new
    // base. Every folder made this way is removed with its content when the process ends.
    // Throws FileError when the folder cannot be made.
    static QString tempDir();

    // Create the folder (and its parents) when missing and return its path.
    // Throw FileError when it cannot be created.
    static QString ensureUserDir();
    static QString ensureSharedDir();
    static QString ensureFolder(const QString& path);
    // As ensureFolder, and the folder (not its parents) gets mode 0700: for folders of
    // files that hold a key, a secret or the values of a run.
    static QString ensurePrivateFolder(const QString& path);

private:
    static QString programSubdir(const QString& name);
};

} // namespace plat
