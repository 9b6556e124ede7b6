#include "RtlTestUtil.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

namespace {

using plat::FormatSettings;

// Thursday 7 March 2024, 09:05:03.045.
const QDateTime kMorning(QDate(2024, 3, 7), QTime(9, 5, 3, 45));

FormatSettings italianWithEnglishNames()
{
    FormatSettings fs = FormatSettings::italian();
    const FormatSettings c = FormatSettings::invariant();
    fs.shortMonthNames = c.shortMonthNames;
    fs.longMonthNames = c.longMonthNames;
    fs.shortDayNames = c.shortDayNames;
    fs.longDayNames = c.longDayNames;
    return fs;
}

TEST(FormatDateTime, Specifiers)
{
    const FormatSettings fs = italianWithEnglishNames();
    const struct {
        const char* pattern;
        QTime time;
        const char* expected;
    } cases[] = {
        { "dd/mm/yyyy", kMorning.time(), "07/03/2024" },
        { "DD/MM/YYYY", kMorning.time(), "07/03/2024" },
        { "d/m/yy", kMorning.time(), "7/3/24" },
        { "hh:nn:ss.zzz", kMorning.time(), "09:05:03.045" },
        { "h:n:s.z", kMorning.time(), "9:5:3.45" },
        { "yyyymmdd", kMorning.time(), "20240307" },
        { "yyyy-mm-dd hh:nn:ss", kMorning.time(), "2024-03-07 09:05:03" },
        { "hh:mm", kMorning.time(), "09:05" }, // m after h is minutes
        { "HH:MM mm", kMorning.time(), "09:05 03" }, // only right after the hour
        { "mm hh", kMorning.time(), "03 09" },
        { "ddd dddd mmm mmmm", kMorning.time(), "Thu Thursday Mar March" },
        { "ddddd", kMorning.time(), "07/03/2024" },
        { "dddddd", kMorning.time(), "Thursday 7 March 2024" },
        { "t|tt", kMorning.time(), "09:05|09:05:03" },
        { "h:nn am/pm", QTime(15, 30), "3:30 pm" },
        { "h:nn AM/PM", QTime(0, 10), "12:10 AM" },
        { "hh a/p", QTime(12, 0), "12 p" },
        { "hh ampm", QTime(13, 0), "01 PM" },
        { "'at' hh \"o'clock\"", kMorning.time(), "at 09 o'clock" },
        { "c", QTime(0, 0), "07/03/2024" },
        { "c", kMorning.time(), "07/03/2024 09:05:03" },
        { "", kMorning.time(), "07/03/2024 09:05:03" },
        { "yyyy#mm", kMorning.time(), "2024#03" },
        { "y.m.d", kMorning.time(), "24.3.7" },
        { "yyy mm", kMorning.time(), "2024 03" },
        { "d//m", kMorning.time(), "7//3" },
        { "dd/mm/yyyy h", kMorning.time(), "07/03/2024 9" },
        { "dd-mmm", kMorning.time(), "07-Mar" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::FormatDateTime(QString::fromUtf8(c.pattern), kMorning.date(), c.time, fs),
            QString::fromUtf8(c.expected))
            << c.pattern;
    }
}

TEST(FormatDateTime, SlashAndColonAreTheSettingsSeparators)
{
    FormatSettings fs = FormatSettings::italian();
    fs.dateSeparator = QLatin1Char('-');
    fs.timeSeparator = QLatin1Char('.');
    EXPECT_EQ(plat::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), kMorning, fs),
        QStringLiteral("07-03-2024 09.05"));
    EXPECT_EQ(plat::DateToStr(kMorning.date(), fs), QStringLiteral("07-03-2024"));
    fs.dateSeparator = QChar();
    EXPECT_EQ(plat::FormatDateTime(QStringLiteral("dd/mm/yyyy"), kMorning, fs),
        QStringLiteral("07032024"));
    EXPECT_EQ(plat::FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDate(123, 4, 5), QTime(), fs),
        QStringLiteral("05040123"));
    EXPECT_EQ(plat::TimeToStr(kMorning.time(), fs), QStringLiteral("09.05.03"));
}

// The short date written straight as UTF-8 is FormatDateTime's text, or nothing at all for
// a pattern it leaves to the general writer.
TEST(AppendShortDate, WritesWhatFormatDateTimeWritesOrNothing)
{
    FormatSettings fs = italianWithEnglishNames();
    // The patterns of numbers among separators take the short way (unless a "/" stands for
    // a separator that is not ASCII); the others are left to the general writer.
    const struct {
        const char* pattern;
        bool simple;
    } cases[] = { { "dd/mm/yyyy", true }, { "d/m/yy", true }, { "yyyymmdd", true },
        { "y.m.d", true }, { "yyy mm", true }, { "d//m", true }, { "DD-MM-YYYY", true },
        { "dd mmm", false }, { "dddd", false }, { "dd/mm/yyyy hh", false }, { "'d' mm", false },
        { "dd:mm", false }, { "", false } };
    const QDate dates[] = { kMorning.date(), QDate(123, 4, 5), QDate(9999, 12, 31), QDate() };
    for (const QChar separator : { QChar(u'/'), QChar(u'-'), QChar(), QChar(0x00B7) }) {
        fs.dateSeparator = separator;
        for (const auto& c : cases)
            for (const QDate& date : dates) {
                const QString format = QString::fromUtf8(c.pattern);
                std::string utf8 = "x";
                const bool simple = plat::AppendShortDate(utf8, format, date, fs);
                const bool slash = format.contains(u'/');
                EXPECT_EQ(simple, c.simple && (separator.unicode() < 0x80 || !slash)) << c.pattern;
                if (simple)
                    EXPECT_EQ(utf8,
                        "x" + plat::FormatDateTime(format, date, QTime(0, 0), fs).toStdString())
                        << c.pattern;
                else
                    EXPECT_EQ(utf8, "x") << c.pattern;
            }
    }
}

TEST(DateTimeDouble, DaysSince30December1899)
{
    const struct {
        QDateTime value;
        double number;
    } cases[] = {
        { QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0 },
        { QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0 },
        { QDateTime(QDate(2024, 3, 7), QTime(12, 0)), 45358.5 },
        { QDateTime(QDate(2024, 3, 7), QTime(18, 0)), 45358.75 },
        { QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25 },
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(plat::DateTimeToDouble(c.value), c.number) << c.number;
        EXPECT_EQ(plat::DoubleToDateTime(c.number), c.value) << c.number;
    }
    // Milliseconds survive the round trip.
    EXPECT_EQ(plat::DoubleToDateTime(plat::DateTimeToDouble(kMorning)), kMorning);
    EXPECT_EQ(plat::FormatDateTime(
                  QStringLiteral("yyyy-mm-dd hh:nn"), 45358.75, FormatSettings::italian()),
        QStringLiteral("2024-03-07 18:00"));
}

struct DateCase {
    const char* text;
    bool ok;
    QDate date;
};

void checkDates(const FormatSettings& fs, std::initializer_list<DateCase> cases)
{
    for (const DateCase& c : cases) {
        QDate d(1, 1, 1);
        const bool ok = plat::TryStrToDate(QString::fromUtf8(c.text), d, fs);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, c.date) << c.text;
        } else {
            EXPECT_EQ(d, QDate(1, 1, 1)) << c.text << " changed the date on failure";
        }
    }
}

TEST(TryStrToDate, DayMonthYear)
{
    const int thisYear = QDate::currentDate().year();
    checkDates(FormatSettings::italian(),
        {
            { "07/03/2024", true, QDate(2024, 3, 7) },
            { " 7/3/2024 ", true, QDate(2024, 3, 7) },
            { "7 / 3 / 2024", true, QDate(2024, 3, 7) },
            { "29/02/2024", true, QDate(2024, 2, 29) },
            { "07/03", true, QDate(thisYear, 3, 7) },
            { "07/03/2024/", true, QDate(2024, 3, 7) },
            { "31/02/2024", false, {} },
            { "29/02/2023", false, {} },
            { "00/01/2024", false, {} },
            { "07-03-2024", false, {} },
            { "07/03/2024 10:00", false, {} },
            { "07/03/2024x", false, {} },
            { "07/13/2024", false, {} },
            { "", false, {} },
            { "abc", false, {} },
        });
}

TEST(TryStrToDate, OrderComesFromTheShortDateFormat)
{
    FormatSettings mdy = FormatSettings::italian();
    mdy.shortDateFormat = QStringLiteral("m/d/yyyy");
    checkDates(mdy, { { "03/07/2024", true, QDate(2024, 3, 7) }, { "13/07/2024", false, {} } });

    FormatSettings ymd = FormatSettings::italian();
    ymd.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    ymd.dateSeparator = QLatin1Char('-');
    checkDates(ymd, { { "2024-03-07", true, QDate(2024, 3, 7) }, { "07-03-2024", false, {} } });

    FormatSettings upper = FormatSettings::italian();
    upper.shortDateFormat = QStringLiteral("DD/MM/YYYY");
    checkDates(upper, { { "07/03/2024", true, QDate(2024, 3, 7) } });
}

TEST(TryStrToDate, TwoDigitYearsFollowTheCenturyWindow)
{
    FormatSettings fs = FormatSettings::italian();
    fs.twoDigitYearCenturyWindow = 50;
    checkDates(fs,
        { { "07/03/10", true, QDate(2010, 3, 7) }, { "07/03/90", true, QDate(1990, 3, 7) },
            { "07/03/0010", true, QDate(10, 3, 7) } }); // four digits are taken as written

    fs.twoDigitYearCenturyWindow = 0; // the current century
    const int century = QDate::currentDate().year() / 100 * 100;
    checkDates(fs,
        { { "07/03/90", true, QDate(century + 90, 3, 7) },
            { "07/03/5", true, QDate(century + 5, 3, 7) } });
}

TEST(TryStrToTime, HoursMinutesSecondsAndMarks)
{
    const FormatSettings it = FormatSettings::italian();
    const struct {
        const char* text;
        bool ok;
        QTime time;
    } cases[] = {
        { "10:30", true, QTime(10, 30) },
        { "10:30:15", true, QTime(10, 30, 15) },
        { "10:30:15,250", true, QTime(10, 30, 15, 250) },
        { "10", true, QTime(10, 0) },
        { " 9:05 ", true, QTime(9, 5) },
        { "3:15 PM", true, QTime(15, 15) },
        { "3:15 pm", true, QTime(15, 15) },
        { "PM 3:15", true, QTime(15, 15) },
        { "12:00 AM", true, QTime(0, 0) },
        { "12:00 PM", true, QTime(12, 0) },
        { "13:00 PM", false, {} },
        { "24:00", false, {} },
        { "10:60", false, {} },
        { "10:30:15.250", false, {} }, // "." is no decimal separator in Italian
        { "10:", false, {} },
        { "", false, {} },
    };
    for (const auto& c : cases) {
        QTime t;
        EXPECT_EQ(plat::TryStrToTime(QString::fromUtf8(c.text), t, it), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t, c.time) << c.text;
        }
    }
}

TEST(TryStrToDateTime, DateWithOptionalTimeOrTimeAlone)
{
    const FormatSettings it = FormatSettings::italian();
    QDateTime dt;
    ASSERT_TRUE(plat::TryStrToDateTime(QStringLiteral("07/03/2024 09:05:03"), dt, it));
    EXPECT_EQ(dt, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    ASSERT_TRUE(plat::TryStrToDateTime(QStringLiteral("07/03/2024"), dt, it));
    EXPECT_EQ(dt, QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
    ASSERT_TRUE(plat::TryStrToDateTime(QStringLiteral("10:30"), dt, it));
    EXPECT_EQ(dt, QDateTime(QDate(1899, 12, 30), QTime(10, 30)));
    EXPECT_FALSE(plat::TryStrToDateTime(QStringLiteral("07/03/2024 25:00"), dt, it));
    EXPECT_FALSE(plat::TryStrToDateTime(QStringLiteral("07/03/2024 10:00 x"), dt, it));

    double v = 0;
    ASSERT_TRUE(plat::TryStrToDateTime(QStringLiteral("07/03/2024 18:00"), v, it));
    EXPECT_DOUBLE_EQ(v, 45358.75);

    // What FormatDateTime writes with the settings' own formats reads back.
    const QDateTime written(QDate(2031, 12, 31), QTime(23, 59, 58));
    EXPECT_EQ(plat::StrToDateTime(plat::DateTimeToStr(written, it), it), written);
}

TEST(StrToDate, ThrowsConvertErrorNamingTheText)
{
    const FormatSettings it = FormatSettings::italian();
    try {
        plat::StrToDate(QStringLiteral("31/02/2024"), it);
        FAIL() << "no exception";
    } catch (const plat::ConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'31/02/2024' is not a valid date"));
    }
    EXPECT_THROW(plat::StrToTime(QStringLiteral("99:00"), it), plat::ConvertError);
    EXPECT_THROW(plat::StrToDateTime(QStringLiteral("x"), it), plat::ConvertError);
    EXPECT_EQ(plat::StrToDate(QStringLiteral("01/02/2024"), it), QDate(2024, 2, 1));
}

} // namespace
