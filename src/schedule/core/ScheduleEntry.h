#pragma once
// One entry of the schedule file as the scheduler reads it. A field that the file lacks, or
// that is null, reads as 0, "" or false.

#include <QString>

struct ScheduleEntry {
    enum Kind { Daily = 0, Weekly = 1, Monthly = 2 };
    enum MonthDay { FirstDay = 0, LastDay = 1, MidMonth = 2, EverySaturday = 3, EverySunday = 4 };

    QString Progetto; // the project's file name, shown in the editor's list
    QString File; // full path of the project file
    int Tipo = Daily; // the editor's page the entry was last stored from
    int Ora = 0; // 0-23; -1 for every hour (daily and weekly pages)
    QString DayWeek; // seven "1;"/"0;" tokens, Sunday first
    QString Mount; // twelve "1;"/"0;" tokens, January first
    int MountOp = FirstDay;
    bool OgniOra = false; // runs in every hour of a matching day
};
