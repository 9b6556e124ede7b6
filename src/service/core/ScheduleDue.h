#pragma once
// When a schedule entry is due. Only the date and the hour of the clock count: an entry is
// due during the whole hour it names (or every hour, with OgniOra) of the days it names.
// Running it once in that hour is the service's business (TTessiroSchedule).

#include <QDateTime>

struct ScheduleEntry;

class ScheduleDue {
public:
    // True when `entry` is due at `now`:
    //   daily    every day;
    //   weekly   when the DayWeek token of today (Sunday first) is 1;
    //   monthly  when the Mount token of this month (January first) is 1 and today is the
    //            day MountOp names (the 1st, the month's last day, the 15th, a Saturday or a
    //            Sunday; any other value never);
    // and then, in each case, when OgniOra is set or Ora is the current hour. Any other Tipo
    // is never due. Tokens are read as the stored format is: empty pieces are skipped, at
    // most 7 (12) are read, a missing or non-numeric token counts as not selected.
    static bool isDue(const ScheduleEntry& entry, const QDateTime& now);

    // Today's weekday counted 1 = Sunday to 7 = Saturday.
    static int weekdaySundayFirst(QDate date);
    // The n-th (1-based) token of a "1;0;..." list as a number; 0 when missing or not a number.
    static int tokenNumber(const QString& list, int n);
    // The hour `now` falls in (minutes, seconds and milliseconds cleared).
    static QDateTime hourOf(const QDateTime& now);
};
