// Number and date texts: cleaning, testing, completing and reading under the run's settings,
// in every date layout the settings allow, with two-digit years around the century window.

#include "EngineFixture.h"

#include "engine/core/TypeConversion.h"
#include "platform/rtl/DateTimeUtils.h"

#include <limits>

using namespace enginetest;

namespace datenumbertexttest {

using TC = TypeConversion;

namespace {

// Starts from the run's settings and replaces the two date patterns, the date separator and the
// decimal separator. The thousands separator stays as runSettings gives it, so a caller that makes
// the decimal a point has to change that one too.
plat::FormatSettings withDates(
    const char* shortFormat, const char* longFormat, QChar sep, QChar decimal = QLatin1Char(','))
{
    plat::FormatSettings fs = runSettings();
    fs.shortDateFormat = QString::fromLatin1(shortFormat);
    fs.longDateFormat = QString::fromLatin1(longFormat);
    fs.dateSeparator = sep;
    fs.decimalSeparator = decimal;
    return fs;
}

// Drops the time of day, so the layout tests compare calendar days and not fractions of a double.
QDate dateOf(double v)
{
    return plat::DoubleToDateTime(v).date();
}

// One row of the layout table: a text, the two patterns and the separator it is read under, and
// the day it must give. A default QDate() is invalid, so the expected field also says whether the
// read must succeed.
struct DateCase {
    const char* text;
    const char* shortFormat;
    const char* longFormat;
    char sep;
    QDate expected; // invalid: not a date
};

} // namespace

// A text is a number only when the whole of it reads as one; FixFloatString gives that number
// as plain digits, and any other text as it is, so that it reads as no number.
TEST(FixFloatString, GivesTheNumberOfAWholeNumberTextOnly)
{
    const plat::FormatSettings comma = runSettings(); // "," decimal, "." thousands
    plat::FormatSettings dot = withDates("dd/mm/yyyy", "dd/mm/yyyy", '/', '.');
    // withDates kept the point as thousands separator, which is now the decimal one as well. The
    // comma takes its place, so that "1,234.5" has two distinct signs.
    dot.thousandSeparator = QLatin1Char(',');
    plat::FormatSettings blank = comma;
    blank.thousandSeparator = QLatin1Char(' ');
    struct {
        const char* text;
        // A reference, so the three settings objects above have to outlive the table.
        const plat::FormatSettings& fs;
        const char* plain; // null: no number
        double value;
    } cases[] = {
        { "1.234,50 \u20ac", comma, "1234,50", 1234.5 },
        { "\u20ac1.234,50", comma, "1234,50", 1234.5 },
        { "-12,5", comma, "-12,5", -12.5 },
        { "+3", comma, "3", 3 },
        { " \t7 ", comma, "7", 7 },
        { "-\u20ac 3", comma, "-3", -3 },
        { "\u20ac -3", comma, "-3", -3 },
        { "$5", comma, "5", 5 },
        { "1e3", comma, "1e3", 1000 },
        { "-1E+3", comma, "-1e+3", -1000 },
        { "1e-400", comma, "1e-400", 0 },
        { "2,5E-3", comma, "2,5e-3", 0.0025 },
        { ",5", comma, "0,5", 0.5 },
        { "5,", comma, "5", 5 },
        { "1.000.000", comma, "1000000", 1000000 },
        { "1,234.5", dot, "1234.5", 1234.5 },
        { "-0.5", dot, "-0.5", -0.5 },
        { "1 234,5", blank, "1234,5", 1234.5 },
        { "1\u00a0234", blank, "1234", 1234 },
        { "12 \u20ac", blank, "12", 12 },
        { "1.5", comma, nullptr, 0 },
        { "1,5", dot, nullptr, 0 },
        { "12.34.567", comma, nullptr, 0 },
        { "1234.567", comma, nullptr, 0 },
        { "1.2345", comma, nullptr, 0 },
        { "1.234,5", dot, nullptr, 0 },
        { "1 234", comma, nullptr, 0 },
        { "0x1F", dot, nullptr, 0 },
        { "12abc", dot, nullptr, 0 },
        { "12-3", dot, nullptr, 0 },
        { "A1B2", dot, nullptr, 0 },
        { "2024-01-05", comma, nullptr, 0 },
        { "1e", comma, nullptr, 0 },
        { "1e+", comma, nullptr, 0 },
        { "- 7,5", comma, nullptr, 0 },
        { "12-", comma, nullptr, 0 },
        { "--1", comma, nullptr, 0 },
        { "+-1", comma, nullptr, 0 },
        { "(5)", comma, nullptr, 0 },
        { "\u20ac5\u20ac", comma, nullptr, 0 },
        { "5 EUR", comma, nullptr, 0 },
        { "\u20ac", comma, nullptr, 0 },
        { "-", comma, nullptr, 0 },
        { ",", comma, nullptr, 0 },
        { "1,2,3", comma, nullptr, 0 },
        { "\u0663", comma, nullptr, 0 }, // an Arabic-Indic three
        { "1e999", comma, nullptr, 0 },
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // No row expects 99, so finding it afterwards proves that the read wrote nothing.
        double v = 99;
        const TC::NumberText read = TC::ReadNumber(text, c.fs, v);
        if (!c.plain) {
            EXPECT_EQ(read, TC::NumberText::NotANumber) << c.text;
            EXPECT_EQ(v, 99.0) << c.text;
            // Wrongly grouped digits come back untouched: "12.34.567" must not turn into 1234567,
            // which would then read as a number.
            EXPECT_EQ(TC::FixFloatString(text, c.fs), text) << c.text;
            continue;
        }
        EXPECT_EQ(TC::FixFloatString(text, c.fs), QString::fromUtf8(c.plain)) << c.text;
        // Stops the test here, since after a refused read v would still be 99 and the comparison
        // below would say nothing.
        ASSERT_EQ(read, TC::NumberText::Number) << c.text;
        // The two ends of the double range differ: "1e-400" is too small to hold and reads as the
        // number 0, while "1e999" is too large and sits among the refused texts.
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // Null and blank texts are the exception to giving a text back as it is: they become "0", in
    // line with the 0 that ReadNumber writes for a blank.
    EXPECT_EQ(TC::FixFloatString(QString(), comma), "0");
    EXPECT_EQ(TC::FixFloatString("  ", comma), "0");
}

// Whole numbers must not pass through a double on the way: 9007199254740993 is 2^53 + 1, which a
// double cannot hold, and it has to arrive with its last digit intact.
TEST(ReadWholeNumber, ReadsWholeNumbersExactly)
{
    const plat::FormatSettings fs = runSettings();
    struct {
        const char* text;
        // For NotANumber rows the value beside it is not looked at; the loop checks for the
        // untouched -1 instead.
        TC::NumberText read;
        qint64 value;
    } cases[] = {
        { "9.007.199.254.740.993", TC::NumberText::Number, 9007199254740993LL },
        { "-9223372036854775808", TC::NumberText::Number, std::numeric_limits<qint64>::min() },
        { "12,000", TC::NumberText::Number, 12 },
        { "1,5e1", TC::NumberText::Number, 15 },
        { "\u20ac 7", TC::NumberText::Number, 7 },
        { " ", TC::NumberText::Empty, 0 },
        { "1,5", TC::NumberText::NotANumber, 0 },
        { "9223372036854775808", TC::NumberText::NotANumber, 0 },
        { "1e30", TC::NumberText::NotANumber, 0 },
        { "12abc", TC::NumberText::NotANumber, 0 },
    };
    for (const auto& c : cases) {
        qint64 v = -1;
        // What counts is the value, not the spelling: "12,000" is 12 because the comma is the
        // decimal sign here, and "1,5e1" is 15, while "1,5" has a fraction left and is refused.
        // 9223372036854775808 is one above the largest qint64 and is refused too, not wrapped
        // round.
        EXPECT_EQ(TC::ReadWholeNumber(QString::fromUtf8(c.text), fs, v), c.read) << c.text;
        // A blank text takes this branch as well: it is no failure and must write 0 over the -1.
        if (c.read != TC::NumberText::NotANumber)
            EXPECT_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -1) << c.text;
    }
}

TEST(ReadNumber, TellsNumbersBlanksAndTextsApart)
{
    const plat::FormatSettings fs = runSettings();
    double v = 99;
    EXPECT_EQ(TC::ReadNumber("-1.234,5", fs, v), TC::NumberText::Number);
    EXPECT_DOUBLE_EQ(v, -1234.5);
    EXPECT_EQ(TC::ReadNumber("  ", fs, v), TC::NumberText::Empty);
    EXPECT_EQ(v, 0.0);
    // The blank read just above left 0 in v. The mark is set again so that the check after the
    // three refused texts can tell that none of them wrote to it.
    v = 99;
    EXPECT_EQ(TC::ReadNumber("n/a", fs, v), TC::NumberText::NotANumber);
    EXPECT_EQ(TC::ReadNumber("-", fs, v), TC::NumberText::NotANumber);
    EXPECT_EQ(TC::ReadNumber("1,2,3", fs, v), TC::NumberText::NotANumber);
    EXPECT_EQ(v, 99.0);
}

TEST(CheckNumber, AcceptsSignedNumberTexts)
{
    const plat::FormatSettings fs = runSettings();
    // An empty text passes, although it holds no number, so a true answer does not promise that
    // there are digits to read.
    EXPECT_TRUE(TC::CheckNumber("", fs));
    EXPECT_TRUE(TC::CheckNumber("1.234,5", fs));
    EXPECT_TRUE(TC::CheckNumber("-12", fs));
    EXPECT_TRUE(TC::CheckNumber("+3", fs));
    EXPECT_FALSE(TC::CheckNumber("-", fs));
    EXPECT_FALSE(TC::CheckNumber("1a", fs));
    // The blank is not the thousands separator of these settings, so it splits the digits and the
    // text is refused.
    EXPECT_FALSE(TC::CheckNumber("1 2", fs));
    EXPECT_FALSE(TC::CheckNumber("1-2", fs));
}

// The pattern tells where to cut: under DDMMYYYY the letter changes after two and after four
// characters, so 01022024 becomes 01/02/2024. A text that already has its separators stays as it
// is, and a time behind the date is carried along unchanged.
TEST(FixDateString, InsertsTheSeparatorAtEachChangeOfLetter)
{
    struct {
        const char* text;
        const char* shortFormat;
        const char* longFormat;
        char sep;
        const char* expected;
    } cases[] = {
        { "01022024", "DD/MM/YYYY", "DDMMYYYY", '/', "01/02/2024" },
        { "20240201", "YYYY/MM/DD", "YYYYMMDD", '/', "2024/02/01" },
        { "01/02/2024", "DD/MM/YYYY", "DDMMYYYY", '/', "01/02/2024" },
        { "01022024", "DD/MM/YYYY", "DD/MM/YYYY", '/', "01/02/2024" },
        { "010224", "DD/MM/YY", "DD/MM/YYYY", '/', "01/02/24" },
        { "01022024", "dd-mm-yyyy", "dd-mm-yyyy", '-', "01-02-2024" },
        { "01022024 10:30", "DD/MM/YYYY", "DD/MM/YYYY", '/', "01/02/2024 10:30" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TC::FixDateString(QString::fromLatin1(c.text),
                      withDates(c.shortFormat, c.longFormat, QLatin1Char(c.sep))),
            QString::fromLatin1(c.expected))
            << c.text;
}

// The separator picks the way of reading: a blank one means fixed positions, any other in the
// table means parts divided by it. With a separator set, a text of digits alone is first completed
// as FixDateString does it.
TEST(TryStrToDateE, ReadsEveryLayoutOfTheSettings)
{
    const DateCase cases[] = {
        // Fixed positions under a blank separator.
        { "20240229", "YYYYMMDD", "YYYYMMDD", ' ', QDate(2024, 2, 29) },
        { "20240230", "YYYYMMDD", "YYYYMMDD", ' ', QDate() },
        { "29022024", "DDMMYYYY", "DDMMYYYY", ' ', QDate(2024, 2, 29) },
        { "29022023", "DDMMYYYY", "DDMMYYYY", ' ', QDate() },
        { "2024AB01", "YYYYMMDD", "YYYYMMDD", ' ', QDate() },
        { "2024", "YYYYMMDD", "YYYYMMDD", ' ', QDate() },
        { "20240229", "yyyymmdd", "yyyymmdd", ' ', QDate(2024, 2, 29) },
        { "20240229", "DD/MM/YYYY", "DD/MM/YYYY", ' ', QDate() },
        // Delimited, in the order of the short pattern.
        { "05/03/2024", "DD/MM/YYYY", "DD/MM/YYYY", '/', QDate(2024, 3, 5) },
        { "5/3/2024", "DD/MM/YYYY", "DD/MM/YYYY", '/', QDate(2024, 3, 5) },
        { "03/05/2024", "MM/DD/YYYY", "MM/DD/YYYY", '/', QDate(2024, 3, 5) },
        { "2024/03/05", "YYYY/MM/DD", "YYYY/MM/DD", '/', QDate(2024, 3, 5) },
        { "2024-03-05", "yyyy-mm-dd", "yyyy-mm-dd", '-', QDate(2024, 3, 5) },
        { "05.03.2024", "dd.mm.yyyy", "dd.mm.yyyy", '.', QDate(2024, 3, 5) },
        { "31/02/2024", "DD/MM/YYYY", "DD/MM/YYYY", '/', QDate() },
        { "05/03/2024 10:30", "DD/MM/YYYY", "DD/MM/YYYY", '/', QDate() },
        // Undelimited, completed by the pattern first.
        { "05032024", "DD/MM/YYYY", "DDMMYYYY", '/', QDate(2024, 3, 5) },
        { "05032024", "DD/MM/YYYY", "DD/MM/YYYY", '/', QDate(2024, 3, 5) },
        { "20240305", "YYYY/MM/DD", "YYYYMMDD", '/', QDate(2024, 3, 5) },
        { "20240305", "yyyy-mm-dd", "yyyymmdd", '-', QDate(2024, 3, 5) },
        { "050324", "DD/MM/YY", "DD/MM/YYYY", '/', QDate(2024, 3, 5) },
        { "abc", "DD/MM/YYYY", "DD/MM/YYYY", '/', QDate() },
        { "", "DD/MM/YYYY", "DD/MM/YYYY", '/', QDate() },
    };
    for (const DateCase& c : cases) {
        // As a day number -1 is 29 December 1899, which no row expects, so it can stand for a
        // value left alone.
        double v = -1;
        const bool ok = TC::TryStrToDateE(QString::fromLatin1(c.text), v,
            withDates(c.shortFormat, c.longFormat, QLatin1Char(c.sep)));
        // Days that are not in the calendar are refused, not rolled over: 29022023 does not become
        // 1 March. A date followed by a time is refused here too, though ReadDateTime accepts the
        // same text.
        EXPECT_EQ(ok, c.expected.isValid()) << c.text << " under " << c.longFormat;
        if (c.expected.isValid())
            EXPECT_EQ(dateOf(v), c.expected) << c.text;
        else
            EXPECT_EQ(v, -1.0) << "a failed read leaves the value: " << c.text;
    }
}

TEST(TryStrToDateE, TwoDigitYearsFallInTheCenturyWindow)
{
    // The window starts 50 years before the current year.
    const int start = QDate::currentDate().year() - 50;
    plat::FormatSettings fs = runSettings();
    // Set here so that the window agrees with the start computed above, whatever runSettings
    // holds.
    fs.twoDigitYearCenturyWindow = 50;
    // Reads 1 June of a two-digit year and gives back the full year. The year is padded to two
    // digits, so 5 goes in as "01/06/05". A failed read is reported with its text and leaves v at
    // 0, whose year is 1899, so the caller's comparison fails as well.
    auto yearOf = [&](int twoDigits) {
        double v = 0;
        const QString text = QStringLiteral("01/06/%1").arg(twoDigits, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(TC::TryStrToDateE(text, v, fs)) << text.toStdString();
        return dateOf(v).year();
    };
    // Were the current year 2030, the window would run from 1980 to 2079: 80 gives 1980 and 81
    // gives 1981.
    EXPECT_EQ(yearOf(start % 100), start);
    EXPECT_EQ(yearOf((start + 1) % 100), start + 1);
    EXPECT_EQ(yearOf((start + 99) % 100), start + 99);
    // The year just before the window shares its two digits with the last year inside it, 1979 and
    // 2079 in that example, and the later one must win.
    EXPECT_EQ(yearOf((start - 1 + 100) % 100), start + 99);
    EXPECT_EQ(yearOf(QDate::currentDate().year() % 100), QDate::currentDate().year());

    // An undelimited short text is completed and takes the same window.
    double v = 0;
    const QString text = QStringLiteral("0106%1").arg(start % 100, 2, 10, QLatin1Char('0'));
    plat::FormatSettings shortYears = fs;
    // With YY in the short pattern six digits are a complete date: 010680 is completed to 01/06/80
    // and then placed in the window. The copy keeps the window of 50 set above.
    shortYears.shortDateFormat = QStringLiteral("DD/MM/YY");
    ASSERT_TRUE(TC::TryStrToDateE(text, v, shortYears));
    EXPECT_EQ(dateOf(v), QDate(start, 6, 1));
}

TEST(TryStrToDateTFormat, ReadsTheFirst19Characters)
{
    TImportManager pm;
    pm.FormatSettingOrigine = runSettings();
    double v = 0;
    ASSERT_TRUE(
        TC::TryStrToDateTFormat("05/03/2024 10:30:15,123 and more", v, pm.FormatSettingOrigine));
    // "05/03/2024 10:30:15" is 10 + 1 + 8 = 19 characters, so the milliseconds and the words
    // behind them are cut off and whole seconds remain.
    EXPECT_EQ(plat::DoubleToDateTime(v), QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));
    EXPECT_FALSE(TC::TryStrToDateTFormat("5 March 2024", v, pm.FormatSettingOrigine));
}

TEST(ReadDateTime, KeepsTheTimeOfDay)
{
    const plat::FormatSettings fs = runSettings();
    double v = 0;
    ASSERT_TRUE(TC::ReadDateTime("05/03/2024 10:30", v, fs));
    EXPECT_EQ(plat::DoubleToDateTime(v), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    // The date part is completed from its bare digits while the time behind it is kept, so both
    // forms of the date work with a time.
    ASSERT_TRUE(TC::ReadDateTime("05032024 10:30:05", v, fs));
    EXPECT_EQ(plat::DoubleToDateTime(v), QDateTime(QDate(2024, 3, 5), QTime(10, 30, 5)));
    // Before 30 December 1899 the time still counts forward from midnight.
    ASSERT_TRUE(TC::ReadDateTime("29/12/1899 06:00", v, fs));
    // The whole part counts days from 30 December 1899 and the fraction is the time without regard
    // to the sign: 29 December is -1 and 06:00 a quarter of a day, stored as -1.25. Plain addition
    // would give -0.75, which means 18:00 on 30 December.
    EXPECT_DOUBLE_EQ(v, -1.25);
    EXPECT_FALSE(TC::ReadDateTime("10:30", v, fs));
    // An impossible hour fails the whole text; the valid date in front of it is not returned
    // alone.
    EXPECT_FALSE(TC::ReadDateTime("05/03/2024 25:00", v, fs));
}

TEST(FixDateString, MemberFormUsesTheOriginSettings)
{
    TImportManager pm;
    pm.FormatSettingOrigine = withDates("dd-mm-yyyy", "ddmmyyyy", QLatin1Char('-'));
    // The separator comes from the short pattern's settings and the cuts from the letters, so the
    // same eight digits that gain slashes elsewhere gain hyphens here.
    EXPECT_EQ(TC::FixDateString("05032024", pm.FormatSettingOrigine), "05-03-2024");
    double v = 0;
    // The storage settings complete with their own separator, whatever the origin uses.
    ASSERT_TRUE(TC::TryStrToDateE("05032024", v, withDates("DD/MM/YYYY", "DDMMYYYY", '/')));
    EXPECT_EQ(dateOf(v), QDate(2024, 3, 5));
}

TEST(ReadIsoDateTime, ReadsIso8601DatesAndTimes)
{
    struct {
        const char* text;
        QDateTime expected; // invalid: refused
    } cases[] = {
        { "2024-03-01", QDateTime(QDate(2024, 3, 1), QTime(0, 0)) },
        { " 2024-02-29 ", QDateTime(QDate(2024, 2, 29), QTime(0, 0)) },
        { "2024-03-01T10:20:30", QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)) },
        { "2024-03-01 10:20:30", QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)) },
        { "2024-03-01T10:20", QDateTime(QDate(2024, 3, 1), QTime(10, 20)) },
        { "2024-03-01T10:20:30.5", QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 500)) },
        { "2024-03-01T10:20:30.123", QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 123)) },
        { "2023-02-29", QDateTime() },
        { "2024-13-01", QDateTime() },
        { "0000-01-01", QDateTime() },
        { "2024-3-1", QDateTime() },
        { "2024/03/01", QDateTime() },
        { "20240301", QDateTime() },
        { "2024-03-01T25:00", QDateTime() },
        { "2024-03-01T10", QDateTime() },
        { "2024-03-01T10:20:30Z", QDateTime() },
        { "2024-03-01T10:20:30+01:00", QDateTime() },
        { "2024-03-01T10:20:30.1234", QDateTime() },
        { "2024-03-01x", QDateTime() },
        { "n/a", QDateTime() },
        { "", QDateTime() },
    };
    for (const auto& c : cases) {
        double v = -1;
        // No settings are passed, so the result cannot depend on the date layout of the run.
        const bool ok = TC::ReadIsoDateTime(QString::fromLatin1(c.text), v);
        // The form is strict: two-digit months and days, hyphens between them, and minutes
        // whenever there is a time. A zone, "Z" or an offset, is refused and not dropped, since
        // dropping it would change the moment meant.
        EXPECT_EQ(ok, c.expected.isValid()) << c.text;
        // The fraction is read as a decimal part of the second: ".5" is 500 milliseconds, not 5.
        // Up to three digits are taken, and a fourth makes the text fail.
        if (c.expected.isValid())
            EXPECT_EQ(plat::DoubleToDateTime(v), c.expected) << c.text;
        else
            EXPECT_EQ(v, -1.0) << c.text;
    }
}

// A date text is read by the settings' format, and by ISO 8601 when that fails.
TEST(ReadDateTime, ReadsTheSettingsFormatAndIso8601)
{
    const plat::FormatSettings fs = runSettings();
    double v = 0;
    // The run's own layout puts the day first and uses slashes, so this text gets its date from
    // the ISO reading.
    ASSERT_TRUE(TC::ReadDateTime("2024-03-05", v, fs));
    EXPECT_EQ(dateOf(v), QDate(2024, 3, 5));
    ASSERT_TRUE(TC::ReadDateTime("2024-03-05T10:30:00", v, fs));
    EXPECT_EQ(plat::DoubleToDateTime(v), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    ASSERT_TRUE(TC::ReadDateTime("05/03/2024", v, fs));
    EXPECT_EQ(dateOf(v), QDate(2024, 3, 5));
    // Read by fixed positions, or else as ISO 8601.
    const plat::FormatSettings fixed = withDates("YYYYMMDD", "YYYYMMDD", QLatin1Char(' '));
    ASSERT_TRUE(TC::ReadDateTime("2024-03-05", v, fixed));
    EXPECT_EQ(dateOf(v), QDate(2024, 3, 5));
    // Neither reading accepts this text, and the second attempt must not hide the failure of the
    // first.
    EXPECT_FALSE(TC::ReadDateTime("n/a", v, fs));
}

} // namespace datenumbertexttest
