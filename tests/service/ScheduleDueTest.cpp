// The due test as a table of (entry, clock) -> due or not, across hour, day, week, month and
// year boundaries.
#include "service/core/ScheduleDue.h"
#include "schedule/core/ScheduleEntry.h"

#include <gtest/gtest.h>

namespace {

// The hour in ora counts only when every is false. With every set, Ora becomes -1 and OgniOra
// true, so daily(0, true) carries no trace of the 0.
ScheduleEntry daily(int ora, bool every = false)
{
    ScheduleEntry e;
    e.Tipo = ScheduleEntry::Daily;
    e.Ora = every ? -1 : ora;
    e.OgniOra = every;
    return e;
}

// Takes the hour rule from daily, so an every-hour weekly entry also holds Ora -1. The days string
// has one token per weekday, Sunday first, each closed by a semicolon.
ScheduleEntry weekly(const QString& days, int ora, bool every = false)
{
    ScheduleEntry e = daily(ora, every);
    e.Tipo = ScheduleEntry::Weekly;
    e.DayWeek = days;
    return e;
}

// Unlike daily, this keeps ora as given even when every is true. The cases rely on it:
// monthly_every_hour_keeps_its_day holds Ora 3 with OgniOra true and must be due at 17:00, so the
// flag has to win over the stored hour.
ScheduleEntry monthly(const QString& months, int option, int ora, bool every = false)
{
    ScheduleEntry e;
    e.Tipo = ScheduleEntry::Monthly;
    e.Mount = months;
    // Left as a plain int so that a case can pass a value outside the named options, as
    // monthly_unknown_option does with 5.
    e.MountOp = option;
    e.Ora = ora;
    e.OgniOra = every;
    return e;
}

// One token per month, January first, which is why the second token alone selects February.
const QString kAllMonths = QStringLiteral("1;1;1;1;1;1;1;1;1;1;1;1;");
const QString kFebruaryOnly = QStringLiteral("0;1;0;0;0;0;0;0;0;0;0;0;");
// The position of the 1 matches weekdaySundayFirst: token 1 is Sunday and token 7 Saturday, so the
// workdays are tokens 2 to 6.
const QString kSundayOnly = QStringLiteral("1;0;0;0;0;0;0;");
const QString kWorkdays = QStringLiteral("0;1;1;1;1;1;0;");

struct DueCase {
    const char* name;
    ScheduleEntry entry;
    QDateTime clock;
    bool due;
};

// Minutes and seconds default to zero, the first instant of the hour. The hour-end cases pass 59
// and 59 to reach the last second that still belongs to it.
QDateTime at(int y, int m, int d, int h, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DueCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const DueCase& c, std::ostream* os)
{
    *os << c.name;
}

class DueTable : public ::testing::TestWithParam<DueCase> { };

// Runs once per row of kCases. isDue is handed the clock as an argument, so no row depends on the
// machine's date or on the row before it.
TEST_P(DueTable, DueOrNot)
{
    const DueCase& c = GetParam();
    EXPECT_EQ(ScheduleDue::isDue(c.entry, c.clock), c.due)
        << c.name << " at " << c.clock.toString(Qt::ISODate).toStdString();
}

// 2026-12-16 is a Wednesday; 19 a Saturday, 20 a Sunday, 21 a Monday.
const DueCase kCases[] = {
    { "daily_hour_start", daily(10), at(2026, 12, 16, 10, 0), true },
    { "daily_hour_end", daily(10), at(2026, 12, 16, 10, 59, 59), true },
    { "daily_hour_before", daily(10), at(2026, 12, 16, 9, 59, 59), false },
    { "daily_hour_after", daily(10), at(2026, 12, 16, 11, 0), false },
    { "daily_midnight", daily(0), at(2027, 1, 1, 0, 0), true },
    { "daily_every_hour_night", daily(0, true), at(2026, 12, 31, 23, 59), true },
    { "daily_every_hour_morning", daily(0, true), at(2027, 1, 1, 3, 0), true },
    { "weekly_sunday", weekly(kSundayOnly, 8), at(2026, 12, 20, 8, 30), true },
    { "weekly_sunday_wrong_hour", weekly(kSundayOnly, 8), at(2026, 12, 20, 7, 59), false },
    { "weekly_sunday_on_saturday", weekly(kSundayOnly, 8), at(2026, 12, 19, 8, 30), false },
    { "weekly_sunday_on_monday", weekly(kSundayOnly, 8), at(2026, 12, 21, 8, 30), false },
    { "weekly_saturday_last_token", weekly(QStringLiteral("0;0;0;0;0;0;1;"), 8),
        at(2026, 12, 19, 8, 0), true },
    { "weekly_workdays_friday", weekly(kWorkdays, 0, true), at(2026, 12, 18, 16, 0), true },
    { "weekly_workdays_saturday", weekly(kWorkdays, 0, true), at(2026, 12, 19, 16, 0), false },
    { "weekly_across_year", weekly(kWorkdays, 9), at(2027, 1, 1, 9, 0), true }, // a Friday
    { "weekly_short_list_monday", weekly(QStringLiteral("0;1;"), 9), at(2026, 12, 21, 9, 0), true },
    { "weekly_short_list_tuesday", weekly(QStringLiteral("0;1;"), 9), at(2026, 12, 22, 9, 0),
        false },
    { "monthly_first_day", monthly(kAllMonths, ScheduleEntry::FirstDay, 0), at(2027, 1, 1, 0, 10),
        true },
    { "monthly_first_day_on_last", monthly(kAllMonths, ScheduleEntry::FirstDay, 23),
        at(2026, 12, 31, 23, 50), false },
    { "monthly_last_day_december", monthly(kAllMonths, ScheduleEntry::LastDay, 23),
        at(2026, 12, 31, 23, 50), true },
    { "monthly_last_day_30_of_31", monthly(kAllMonths, ScheduleEntry::LastDay, 23),
        at(2026, 12, 30, 23, 50), false },
    { "monthly_february_leap_29", monthly(kFebruaryOnly, ScheduleEntry::LastDay, 6),
        at(2024, 2, 29, 6, 0), true },
    { "monthly_february_leap_28", monthly(kFebruaryOnly, ScheduleEntry::LastDay, 6),
        at(2024, 2, 28, 6, 0), false },
    { "monthly_february_plain_28", monthly(kFebruaryOnly, ScheduleEntry::LastDay, 6),
        at(2025, 2, 28, 6, 0), true },
    { "monthly_month_not_chosen", monthly(kFebruaryOnly, ScheduleEntry::LastDay, 6),
        at(2025, 3, 31, 6, 0), false },
    { "monthly_15th", monthly(kAllMonths, ScheduleEntry::MidMonth, 12), at(2026, 12, 15, 12, 0),
        true },
    { "monthly_16th", monthly(kAllMonths, ScheduleEntry::MidMonth, 12), at(2026, 12, 16, 12, 0),
        false },
    { "monthly_saturday", monthly(kAllMonths, ScheduleEntry::EverySaturday, 5),
        at(2026, 12, 19, 5, 0), true },
    { "monthly_next_saturday", monthly(kAllMonths, ScheduleEntry::EverySaturday, 5),
        at(2026, 12, 26, 5, 0), true },
    { "monthly_saturday_on_sunday", monthly(kAllMonths, ScheduleEntry::EverySaturday, 5),
        at(2026, 12, 20, 5, 0), false },
    { "monthly_sunday", monthly(kAllMonths, ScheduleEntry::EverySunday, 5), at(2026, 12, 20, 5, 0),
        true },
    { "monthly_every_hour_keeps_its_day", monthly(kAllMonths, ScheduleEntry::EverySunday, 3, true),
        at(2026, 12, 20, 17, 0), true },
    { "monthly_every_hour_other_day", monthly(kAllMonths, ScheduleEntry::EverySunday, 3, true),
        at(2026, 12, 21, 17, 0), false },
    { "monthly_unknown_option", monthly(kAllMonths, 5, 5, true), at(2026, 12, 19, 5, 0), false },
    { "unknown_kind",
        [] {
            // Starting from an every-hour daily entry rules out the hour as the reason for the
            // refusal: with Tipo still Daily the row would be due at 10:00, so the false can only
            // come from the kind.
            ScheduleEntry e = daily(0, true);
            e.Tipo = 3;
            return e;
        }(),
        at(2026, 12, 16, 10, 0), false },
    { "weekly_empty_pieces_skipped", weekly(QStringLiteral(";;1;0;0;0;0;0;0;"), 8),
        at(2026, 12, 20, 8, 0), true },
};

// The row's name becomes the last part of the test name, as in
// Schedule/DueTable.DueOrNot/daily_midnight. GoogleTest therefore needs the names to be unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Schedule, DueTable, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<DueCase>& info) { return std::string(info.param.name); });

TEST(ScheduleDue, WeekdayCountsFromSunday)
{
    // QDate::dayOfWeek counts from Monday and gives 7, 1 and 6 for these three dates. The
    // Sunday-first count has to turn them into 1, 2 and 7, and the Sunday is the one that wraps
    // round.
    EXPECT_EQ(ScheduleDue::weekdaySundayFirst(QDate(2026, 12, 20)), 1); // Sunday
    EXPECT_EQ(ScheduleDue::weekdaySundayFirst(QDate(2026, 12, 21)), 2); // Monday
    EXPECT_EQ(ScheduleDue::weekdaySundayFirst(QDate(2026, 12, 19)), 7); // Saturday
}

} // namespace
