// Number and date texts: cleaning, testing, completing and reading under the run's settings,
// in every date layout the settings allow, with two-digit years around the century window.

#include "EngineFixture.h"

#include "engine/core/TypeConversion.h"
#include "platform/rtl/DateTimeUtils.h"

using namespace enginetest;

namespace datenumbertexttest {

using TC = TypeConversion;

namespace {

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

QDate dateOf(double v)
{
    return plat::DoubleToDateTime(v).date();
}

struct DateCase {
    const char* text;
    const char* shortFormat;
    const char* longFormat;
    char sep;
    QDate expected; // invalid: not a date
};

} // namespace

TEST(FixFloatString, KeepsDigitsDecimalSeparatorAndSign)
{
    const plat::FormatSettings comma = runSettings();
    const plat::FormatSettings dot = withDates("dd/mm/yyyy", "dd/mm/yyyy", '/', '.');
    struct {
        const char* text;
        const plat::FormatSettings& fs;
        const char* expected;
    } cases[] = {
        { "", comma, "0" },
        { "abc", comma, "0" },
        { "1.234,50 EUR", comma, "1234,50" },
        { "-12,5", comma, "-12,5" },
        { "- 7,5", comma, "-7,5" },
        { "EUR -3", comma, "-3" },
        { "12-", comma, "12" },
        { "2024-01-05", comma, "20240105" },
        { "1,234.5", dot, "1234.5" },
        { "-0.5", dot, "-0.5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            TC::FixFloatString(QString::fromUtf8(c.text), c.fs), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(ReadNumber, TellsNumbersBlanksAndTextsApart)
{
    const plat::FormatSettings fs = runSettings();
    double v = 99;
    EXPECT_EQ(TC::ReadNumber("-1.234,5", fs, v), TC::NumberText::Number);
    EXPECT_DOUBLE_EQ(v, -1234.5);
    EXPECT_EQ(TC::ReadNumber("  ", fs, v), TC::NumberText::Empty);
    EXPECT_EQ(v, 0.0);
    v = 99;
    EXPECT_EQ(TC::ReadNumber("n/a", fs, v), TC::NumberText::NotANumber);
    EXPECT_EQ(TC::ReadNumber("-", fs, v), TC::NumberText::NotANumber);
    EXPECT_EQ(TC::ReadNumber("1,2,3", fs, v), TC::NumberText::NotANumber);
    EXPECT_EQ(v, 99.0);
}

TEST(CheckNumber, AcceptsSignedNumberTexts)
{
    const plat::FormatSettings fs = runSettings();
    EXPECT_TRUE(TC::CheckNumber("", fs));
    EXPECT_TRUE(TC::CheckNumber("1.234,5", fs));
    EXPECT_TRUE(TC::CheckNumber("-12", fs));
    EXPECT_TRUE(TC::CheckNumber("+3", fs));
    EXPECT_FALSE(TC::CheckNumber("-", fs));
    EXPECT_FALSE(TC::CheckNumber("1a", fs));
    EXPECT_FALSE(TC::CheckNumber("1 2", fs));
    EXPECT_FALSE(TC::CheckNumber("1-2", fs));
}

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
        double v = -1;
        const bool ok = TImportManager::TryStrToDateE(QString::fromLatin1(c.text), v,
            withDates(c.shortFormat, c.longFormat, QLatin1Char(c.sep)));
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
    fs.twoDigitYearCenturyWindow = 50;
    auto yearOf = [&](int twoDigits) {
        double v = 0;
        const QString text = QStringLiteral("01/06/%1").arg(twoDigits, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(TImportManager::TryStrToDateE(text, v, fs)) << text.toStdString();
        return dateOf(v).year();
    };
    EXPECT_EQ(yearOf(start % 100), start);
    EXPECT_EQ(yearOf((start + 1) % 100), start + 1);
    EXPECT_EQ(yearOf((start + 99) % 100), start + 99);
    EXPECT_EQ(yearOf((start - 1 + 100) % 100), start + 99);
    EXPECT_EQ(yearOf(QDate::currentDate().year() % 100), QDate::currentDate().year());

    // An undelimited short text is completed and takes the same window.
    double v = 0;
    const QString text = QStringLiteral("0106%1").arg(start % 100, 2, 10, QLatin1Char('0'));
    plat::FormatSettings shortYears = fs;
    shortYears.shortDateFormat = QStringLiteral("DD/MM/YY");
    ASSERT_TRUE(TImportManager::TryStrToDateE(text, v, shortYears));
    EXPECT_EQ(dateOf(v), QDate(start, 6, 1));
}

TEST(TryStrToDateTFormat, ReadsTheFirst19Characters)
{
    TImportManager pm;
    pm.FormatSettingOrigine = runSettings();
    double v = 0;
    ASSERT_TRUE(pm.TryStrToDateTFormat("05/03/2024 10:30:15,123 and more", v));
    EXPECT_EQ(plat::DoubleToDateTime(v), QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));
    EXPECT_FALSE(pm.TryStrToDateTFormat("5 March 2024", v));
}

TEST(ReadDateTime, KeepsTheTimeOfDay)
{
    const plat::FormatSettings fs = runSettings();
    double v = 0;
    ASSERT_TRUE(TC::ReadDateTime("05/03/2024 10:30", v, fs));
    EXPECT_EQ(plat::DoubleToDateTime(v), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    ASSERT_TRUE(TC::ReadDateTime("05032024 10:30:05", v, fs));
    EXPECT_EQ(plat::DoubleToDateTime(v), QDateTime(QDate(2024, 3, 5), QTime(10, 30, 5)));
    // Before 30 December 1899 the time still counts forward from midnight.
    ASSERT_TRUE(TC::ReadDateTime("29/12/1899 06:00", v, fs));
    EXPECT_DOUBLE_EQ(v, -1.25);
    EXPECT_FALSE(TC::ReadDateTime("10:30", v, fs));
    EXPECT_FALSE(TC::ReadDateTime("05/03/2024 25:00", v, fs));
}

TEST(FixDateString, MemberFormUsesTheOriginSettings)
{
    TImportManager pm;
    pm.FormatSettingOrigine = withDates("dd-mm-yyyy", "ddmmyyyy", QLatin1Char('-'));
    EXPECT_EQ(pm.FixDateString("05032024"), "05-03-2024");
    double v = 0;
    // The storage settings complete with their own separator, whatever the origin uses.
    ASSERT_TRUE(
        TImportManager::TryStrToDateE("05032024", v, withDates("DD/MM/YYYY", "DDMMYYYY", '/')));
    EXPECT_EQ(dateOf(v), QDate(2024, 3, 5));
}

} // namespace datenumbertexttest
