/*
 * Decides whether a schedule entry is due at a given moment, from the date and the hour alone.
 * isDue picks the rule by Tipo, looks up the weekday or month through tokenNumber, and then
 * applies the shared hour test. No state is kept, so a caller can also ask about past hours.
 */
#include "service/core/ScheduleDue.h"

#include "platform/rtl/Tokens.h"
#include "schedule/core/ScheduleEntry.h"

int ScheduleDue::weekdaySundayFirst(QDate date)
{
    // Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7.
    return date.dayOfWeek() % 7 + 1; // Qt counts Monday = 1 .. Sunday = 7
}

int ScheduleDue::tokenNumber(const QString& list, int n)
{
    const QStringList parts = plat::tokens(list, QLatin1Char(';'));
    // A short list leaves its later positions unselected: "1;0;1" with n = 4 gives 0.
    if (n < 1 || n > parts.size())
        return 0;
    bool ok = false;
    const int value = parts.at(n - 1).trimmed().toInt(&ok);
    return ok ? value : 0;
}

QDateTime ScheduleDue::hourOf(const QDateTime& now)
{
    return QDateTime(now.date(), QTime(now.time().hour(), 0), now.timeSpec());
}

namespace {

bool hourMatches(const ScheduleEntry& entry, int hour)
{
    return entry.OgniOra || entry.Ora == hour;
}

bool monthDayMatches(int option, QDate date)
{
    switch (option) {
    case ScheduleEntry::FirstDay:
        return date.day() == 1;
    case ScheduleEntry::LastDay:
        // Follows the month's length, so in February this is the 28th or, in a leap year, the
        // 29th.
        return date.day() == date.daysInMonth();
    case ScheduleEntry::MidMonth:
        return date.day() == 15;
    case ScheduleEntry::EverySaturday:
        return date.dayOfWeek() == Qt::Saturday;
    case ScheduleEntry::EverySunday:
        return date.dayOfWeek() == Qt::Sunday;
    default:
        return false;
    }
}

} // namespace

bool ScheduleDue::isDue(const ScheduleEntry& entry, const QDateTime& now)
{
    const QDate date = now.date();
    const int hour = now.time().hour();
    switch (entry.Tipo) {
    case ScheduleEntry::Daily:
        return hourMatches(entry, hour);
    case ScheduleEntry::Weekly:
        return tokenNumber(entry.DayWeek, weekdaySundayFirst(date)) == 1
            && hourMatches(entry, hour);
    case ScheduleEntry::Monthly:
        return tokenNumber(entry.Mount, date.month()) == 1 && monthDayMatches(entry.MountOp, date)
            && hourMatches(entry, hour);
    default:
        return false;
    }
}
