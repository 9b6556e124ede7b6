#pragma once
// THistoryQVBrenvale: the history copies of the project file. After every save the main window
// calls History, which copies the saved file into the project's history folder
// (ProjectHistoryFolder) under a name made of the project name, the date and the time, and
// then removes the oldest copies beyond MaxFileInHistory. Only project copies (*.tsp) are
// counted, listed and removed: the rule files kept in the same folder are left alone. Age is
// the time each copy was written, never the order of a folder listing nor the name, whose
// date has no leading zeros. The copies hold the phases' sealed connection rows, so they are
// written as the project file is: readable by its owner only.
//
// Recovery opens the restore window ("THistory") through the Ui port; OnRecovery is raised
// only when a copy was really put back over the project file.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class THistoryQVBrenvale {
public:
    int MaxFileInHistory = 40;
    // Raised after a copy has been restored over the project file.
    std::function<void()> OnRecovery;

    // Copies FileName into its history folder and prunes it. Returns the copy made; empty
    // when FileName does not exist or a copy of the same name (two saves within one
    // millisecond) is already there. Throws plat::FileError when the copy cannot be written.
    QString History(const QString& FileName);
    // The full name of a new copy of FileName made now, its history folders created; empty
    // when FileName does not exist. Throws plat::FileError when a folder cannot be made.
    QString GetNewName(const QString& FileName);
    // The restore window on FileName's copies. True (and OnRecovery raised) when one was put
    // back over FileName.
    bool Recovery(const QString& FileName);

    // The name of a copy: "Vendite" at 14 December 2026 14:30:05.123 gives
    // "Vendite141226_143005123.tsp" (day and month without leading zeros, the year in two
    // digits, then hours, minutes, seconds in two digits and milliseconds in three).
    static QString CopyName(const QString& projectName, const QDateTime& at);
    // The project copies in folder, oldest first: by the time each was written, then by name.
    static QStringList Copies(const QString& folder);
    // Removes the oldest copies of folder beyond max and returns the names removed. A copy
    // that cannot be removed stays; the next save tries again.
    static QStringList Prune(const QString& folder, int max);
};
