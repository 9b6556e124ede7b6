#include "RtlTestUtil.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/NumberUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using plat::FormatSettings;

TEST(StrToFloat, BothDecimalSeparatorSettings)
{
    const FormatSettings it = FormatSettings::italian();
    const FormatSettings en = rtltest::english();
    const struct {
        const char* text;
        const FormatSettings* fs;
        bool ok;
        double value;
    } cases[] = {
        { "1,5", &it, true, 1.5 },
        { "1.5", &it, false, 0 },
        { "1.5", &en, true, 1.5 },
        { "1,5", &en, false, 0 },
        { " -2,5e3 ", &it, true, -2500 },
        { "1E-2", &en, true, 0.01 },
        { "+3", &en, true, 3 },
        { ",5", &it, true, 0.5 },
        { "5,", &it, true, 5 },
        { "1.234,5", &it, false, 0 }, // no thousands separators
        { "1,234.5", &en, false, 0 },
        { "", &it, false, 0 },
        { " ", &it, false, 0 },
        { ",", &it, false, 0 },
        { "1e", &en, false, 0 },
        { "1e+", &en, false, 0 },
        { "--1", &en, false, 0 },
        { "1 2", &en, false, 0 },
        { "\t1", &en, false, 0 },
        { "abc", &en, false, 0 },
        { "1e400", &en, false, 0 },
        { "1e-400", &en, true, 0 },
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(plat::TryStrToFloat(QString::fromUtf8(c.text), v, *c.fs), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, -99) << c.text << " changed the value on failure";
        }
    }
    EXPECT_THROW(plat::StrToFloat(QStringLiteral("1.5"), it), plat::ConvertError);
    EXPECT_EQ(plat::StrToFloatDef(QStringLiteral("x"), 7.5, it), 7.5);
}

TEST(FloatToStr, FifteenSignificantDigitsGeneralForm)
{
    const FormatSettings it = FormatSettings::italian();
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        { 1234.5, "1234,5" },
        { 0.1 + 0.2, "0,3" },
        { -0.5, "-0,5" },
        { 0.0, "0" },
        { 100.0, "100" },
        { 1.0 / 3.0, "0,333333333333333" },
        { 2.0 / 3.0, "0,666666666666667" },
        { 1234567890.123456789, "1234567890,12346" },
        { 123456789012345.0, "123456789012345" },
        { 1e15, "1E15" },
        { 1234567890123456.123, "1,23456789012346E15" },
        { 1.5e20, "1,5E20" },
        { 1e100, "1E100" },
        { 0.0001, "0,0001" },
        { 0.00001, "1E-5" },
        { 0.0000442615029219009, "4,42615029219009E-5" },
        { std::numeric_limits<double>::infinity(), "INF" },
        { -std::numeric_limits<double>::infinity(), "-INF" },
        { std::nan(""), "NAN" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::FloatToStr(c.value, it), QString::fromUtf8(c.expected)) << c.expected;
}

// The digits the run-time library gives, worked out the long way: the 18-digit expansion,
// rounded half up at the 15th digit by the 16th alone.
QString fifteenDigits(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
    std::string digits(1, buf[0]);
    digits.append(buf + 2, 17);
    int exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    const bool up = digits[15] >= '5';
    digits.resize(15);
    if (up) {
        int i = 14;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits = "1";
            ++exponent;
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return QString::fromStdString(digits) + QLatin1Char('e') + QString::number(exponent);
}

// Values near the ones files hold (a few decimals, counts, prices) and any bit pattern at
// all: their digits are those of the long way, whichever way FloatToStr takes to them.
TEST(FloatToStr, DigitsAreThoseOfTheEighteenDigitExpansion)
{
    const FormatSettings en = rtltest::english();
    std::mt19937_64 random(7);
    auto digitsOf = [](const QString& text) {
        // "-123.45" or "1.5E-20" as the digits and the exponent of 0.ddd x 10^e.
        QString mantissa = text;
        int exponent = 0;
        if (const qsizetype e = text.indexOf(QLatin1Char('E')); e >= 0) {
            mantissa = text.left(e);
            exponent = text.mid(e + 1).toInt();
        }
        mantissa.remove(QLatin1Char('-'));
        qsizetype point = mantissa.indexOf(QLatin1Char('.'));
        if (point < 0)
            point = mantissa.size();
        QString digits = mantissa;
        digits.remove(QLatin1Char('.'));
        qsizetype lead = 0;
        while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
            ++lead;
        digits = digits.mid(lead);
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        return digits + QLatin1Char('e') + QString::number(point - lead + exponent);
    };
    for (int i = 0; i < 200000; ++i) {
        double v = 0;
        if (i % 2) {
            const quint64 bits = random();
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v) || v == 0)
                continue;
        } else {
            // Up to 17 digits with the point anywhere among them or beyond.
            const int count = 1 + int(random() % 17);
            quint64 n = random() % quint64(std::pow(10.0, count));
            v = double(n) * std::pow(10.0, int(random() % 30) - 20);
            if (random() % 2)
                v = std::strtod(
                    (std::to_string(n) + "e" + std::to_string(int(random() % 30) - 20)).c_str(),
                    nullptr);
            if (v == 0)
                continue;
        }
        const QString text = plat::FloatToStr(v, en);
        ASSERT_EQ(digitsOf(text), fifteenDigits(v)) << text.toStdString();
        ASSERT_EQ(text.startsWith(QLatin1Char('-')), v < 0) << text.toStdString();
    }
}

TEST(FloatToStr, ReadsBackAsTheSameNumberToFifteenDigits)
{
    for (const FormatSettings& fs : { FormatSettings::italian(), rtltest::english() }) {
        for (double v : { 1234.567, -0.000123, 98765.4321, 1e-7, 3.0e12 }) {
            const double back = plat::StrToFloat(plat::FloatToStr(v, fs), fs);
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
        }
    }
}

TEST(FormatFloat, Pictures)
{
    const FormatSettings it = FormatSettings::italian();
    const struct {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        { "#,##0.00", 1234.567, "1.234,57" },
        { "#,##0.00", 1234567.891, "1.234.567,89" },
        { "#,##0.00", -1234567.891, "-1.234.567,89" },
        { "#,##0.00", 0.5, "0,50" },
        { "#,##0", 999999.5, "1.000.000" },
        { "0.000", 2.5, "2,500" },
        { "0.00", 0.125, "0,13" },
        { "0.00", 1.005, "1,00" }, // the double is 1.00499999999999989...
        { "0.00", -1.5, "-1,50" },
        { "0", -0.4, "0" },
        { "000", 7, "007" },
        { "#.##", 0.5, ",5" },
        { "#", 0, "" },
        { "0.##", 5, "5" },
        { "0.0#", 1.234, "1,23" },
        { "0.0#", 1.2, "1,2" },
        { "0.00;(0.00)", -1.5, "(1,50)" },
        { "0.00;(0.00)", 1.5, "1,50" },
        { "0.00;;'zero'", 0, "zero" },
        { "0.00;;'zero'", 0.001, "zero" },
        { "0.00;;'zero'", -2, "-2,00" },
        { "0.00E+00", 12345.6789, "1,23E+04" },
        { "0.0E-0", 0.000123, "1,2E-4" },
        { "0.0E-0", 1230, "1,2E3" },
        { "'EUR '#,##0.00", 1234.5, "EUR 1.234,50" },
        { "0.00 \"kg\"", 3, "3,00 kg" },
        { "", 1.5, "1,5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::FormatFloat(QString::fromUtf8(c.format), c.value, it),
            QString::fromUtf8(c.expected))
            << c.format << " with " << c.value;
}

// Format with "#,##0.00", drop the thousands separator and read back: 1234.567 becomes
// 1234.57 whatever the separators are.
TEST(FormatFloat, RoundingThroughTextIsIndependentOfTheSeparators)
{
    for (const FormatSettings& fs : { FormatSettings::italian(), rtltest::english() }) {
        const double start = plat::StrToFloat(plat::FloatToStr(1234.567, fs), fs);
        QString text = plat::FormatFloat(QStringLiteral("#,##0.00"), start, fs);
        text.remove(fs.thousandSeparator);
        EXPECT_DOUBLE_EQ(plat::StrToFloat(text, fs), 1234.57);
    }
}

TEST(CurrToStr, FourDecimalsAtMost)
{
    const FormatSettings it = FormatSettings::italian();
    EXPECT_EQ(plat::CurrToStr(1234.5, it), QStringLiteral("1234,5"));
    EXPECT_EQ(plat::CurrToStr(1.23456, it), QStringLiteral("1,2346"));
    EXPECT_EQ(plat::CurrToStr(-0.00001, it), QStringLiteral("0"));
    EXPECT_EQ(plat::CurrToStr(0.1, it), QStringLiteral("0,1"));
}

TEST(StrToInt, ReadsAsTheLibraryDoes)
{
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        { "42", true, 42 },
        { " 42", true, 42 },
        { "+7", true, 7 },
        { "-2147483648", true, std::numeric_limits<int>::min() },
        { "2147483647", true, std::numeric_limits<int>::max() },
        { "$FF", true, 255 },
        { "0x1f", true, 31 },
        { "-$10", true, -16 },
        { "$FFFFFFFF", true, -1 },
        { "2147483648", false, 0 },
        { "$100000000", false, 0 },
        { "42 ", false, 0 },
        { "1.5", false, 0 },
        { "", false, 0 },
        { "-", false, 0 },
        { "$", false, 0 },
        { "12a", false, 0 },
    };
    for (const auto& c : cases) {
        int v = -99;
        EXPECT_EQ(plat::TryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_THROW(plat::StrToInt(QStringLiteral("x")), plat::ConvertError);
    EXPECT_EQ(plat::StrToIntDef(QStringLiteral("x"), -1), -1);
    EXPECT_EQ(plat::IntToStr(-12), QStringLiteral("-12"));
}

TEST(StrToInt64, FullSixtyFourBitRange)
{
    EXPECT_EQ(plat::StrToInt64(QStringLiteral("9223372036854775807")),
        std::numeric_limits<qint64>::max());
    EXPECT_EQ(plat::StrToInt64(QStringLiteral("-9223372036854775808")),
        std::numeric_limits<qint64>::min());
    EXPECT_EQ(plat::StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
    EXPECT_THROW(plat::StrToInt64(QStringLiteral("9223372036854775808")), plat::ConvertError);
    EXPECT_EQ(plat::StrToInt64Def(QStringLiteral("1e3"), 5), 5);
}

TEST(Wtoi, LenientLeadingNumber)
{
    EXPECT_EQ(plat::wtoi(QStringLiteral(" 12abc")), 12);
    EXPECT_EQ(plat::wtoi(QStringLiteral("\t-5")), -5);
    EXPECT_EQ(plat::wtoi(QStringLiteral("abc")), 0);
    EXPECT_EQ(plat::wtoi(QString()), 0);
    EXPECT_EQ(plat::wtoi(QStringLiteral("99999999999")), std::numeric_limits<int>::max());
    EXPECT_EQ(plat::wtoi(QStringLiteral("-99999999999")), std::numeric_limits<int>::min());
}

} // namespace
