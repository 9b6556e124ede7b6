#pragma once
// The schedule file "Schedule32.DAT" and where it lives. The schedule editor writes it, the
// scheduler service reads it; both go through this class so that they agree on its fields.
//
// The file is a dataset file (the system's dataset stream), one record per entry in the order
// the entries were added, with the fields (in this order):
//   Progetto  string(50)   the project's file name, shown in the editor's list
//   File      string(255)  full path of the project file; unique in the list
//   Tipo      smallint     0 daily, 1 weekly, 2 monthly
//   Ora       smallint     hour 0-23; -1 for every hour (daily and weekly)
//   DayWeek   string(18)   weekly: seven "1;"/"0;" tokens, Sunday first
//   Mount     string(30)   monthly: twelve "1;"/"0;" tokens, January first
//   MountOp   smallint     monthly day: 0 first, 1 last, 2 the 15th, 3 Saturdays, 4 Sundays
//   OgniOra   boolean      every hour of a matching day
//
// The value "UserDir" of the settings store (key "Software\Brenvale\LOTRAX\") names the user
// folder of whoever keeps the schedule, with a trailing separator; the service finds the
// schedule file and its log folder ("schedule") in it.

#include "schedule/core/ScheduleEntry.h"

#include <QString>

#include <vector>

namespace plat {
class DataSet;
class FieldDefs;
class MemTable;
class SettingsStore;
}

class ScheduleFile {
public:
    static QString fileName() { return QStringLiteral("Schedule32.DAT"); }
    static QString logFolderName() { return QStringLiteral("schedule"); }
    static QString registryKey() { return QStringLiteral("Software\\Brenvale\\LOTRAX\\"); }
    static QString userDirValueName() { return QStringLiteral("UserDir"); }

    // Field sizes of the texts; a longer project path cannot be kept.
    static constexpr int kProgettoSize = 50;
    static constexpr int kFileSize = 255;

    // The definitions of the schedule list, in file order.
    static void defineFields(plat::FieldDefs& defs);
    // Re-creates `list` empty with those definitions.
    static void createList(plat::MemTable& list);

    // Loads the file into `list`, re-created first with the definitions above. Records are
    // copied field by field, matched by name: fields the list does not know are ignored and
    // fields the file lacks stay null, so files with fewer or more fields load. A damaged
    // file throws plat::FileError and leaves `list` empty.
    static void load(const QString& path, plat::MemTable& list);
    // Writes the list to `path` atomically (readers see the old file or the whole new one).
    static void save(plat::MemTable& list, const QString& path);

    // The entries of an open list in cursor order; the cursor ends where it was.
    static std::vector<ScheduleEntry> entries(plat::DataSet& list);
    // The entries of the file at `path` (load() and entries()).
    static std::vector<ScheduleEntry> readEntries(const QString& path);

    // The schedule file and the log folder inside a user folder.
    static QString scheduleFileIn(const QString& userFolder);
    static QString logFolderIn(const QString& userFolder);
    // Those of the user running this program (the editor's and the log viewer's).
    static QString userScheduleFile();
    static QString userLogFolder();

    // "UserDir" as stored; empty when it is missing.
    static QString readUserDir(const plat::SettingsStore& store);
    // Writes "UserDir" (this user's folder with a trailing separator) when the store has no
    // such value yet, and never changes it afterwards. True when it was written.
    static bool ensureUserDir(plat::SettingsStore& store);
};
