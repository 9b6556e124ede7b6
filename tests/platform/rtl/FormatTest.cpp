#include "RtlTestUtil.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <limits>

using plat::Format;

namespace {

struct FormatCase {
    const char* format;
    QVariantList args;
    const char* expected;
};

TEST(Format, SpecifiersWithItalianSettings)
{
    const plat::FormatSettings it = plat::FormatSettings::italian();
    const FormatCase cases[] = {
        { "%s-%d", { QStringLiteral("a"), 42 }, "a-42" },
        { "%5d|%-5d|", { 42, 42 }, "   42|42   |" },
        { "%.5d", { -12 }, "-00012" },
        { "%3d", { 12345 }, "12345" },
        { "%x %.4x", { 255, 255 }, "FF 00FF" },
        { "%x", { -1 }, "FFFFFFFF" },
        { "%x", { qlonglong(-1) }, "FFFFFFFFFFFFFFFF" },
        { "%u", { -2 }, "4294967294" },
        { "%d", { std::numeric_limits<qlonglong>::min() }, "-9223372036854775808" },
        { "%f", { 1234.5 }, "1234,50" },
        { "%.0f", { 2.5 }, "3" },
        { "%.2f", { 0.125 }, "0,13" },
        { "%.2f", { -0.001 }, "0,00" },
        { "%.3f", { -7.0 }, "-7,000" },
        { "%e", { 1000.0 }, "1,00000000000000E+003" },
        { "%.3e", { -0.00123456 }, "-1,23E-003" },
        { "%e", { 0.0 }, "0,00000000000000E+000" },
        { "%g", { 0.5 }, "0,5" },
        { "%g", { 1234567.0 }, "1234567" },
        { "%n", { 1234567.891 }, "1.234.567,89" },
        { "%.0n", { -999.5 }, "-1.000" },
        { "%m", { 1234.5 }, "1.234,50 \u20ac" },
        { "%m", { -3.0 }, "-3,00 \u20ac" },
        { "%1:s %0:s %s", { QStringLiteral("a"), QStringLiteral("b") }, "b a b" },
        { "%*d|%-*d|", { 5, 42, 4, 7 }, "   42|7   |" },
        { "%.3s|%6s", { QStringLiteral("abcdef"), QStringLiteral("ab") }, "abc|    ab" },
        { "100%%", {}, "100%" },
        { "%S %D %X", { QStringLiteral("x"), 1, 171 }, "x 1 AB" },
        { "%s %s", { true, false }, "True False" },
        { "%s", { 2.5 }, "2,5" },
        { "%s|%s", { QVariant(), 7 }, "|7" },
        { "no specifiers", { 1, 2 }, "no specifiers" },
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args, it), QString::fromUtf8(c.expected))
            << c.format;
}

TEST(Format, MoneyFollowsCurrencyLayouts)
{
    plat::FormatSettings fs = rtltest::english();
    EXPECT_EQ(Format(QStringLiteral("%m"), { 1234.5 }, fs), QStringLiteral("$1,234.50"));
    EXPECT_EQ(Format(QStringLiteral("%m"), { -1234.5 }, fs), QStringLiteral("($1,234.50)"));
    fs.currencyDecimals = 0;
    fs.negCurrFormat = 1;
    EXPECT_EQ(Format(QStringLiteral("%m"), { -7.4 }, fs), QStringLiteral("-$7"));
    EXPECT_EQ(Format(QStringLiteral("%.1m"), { 7.44 }, fs), QStringLiteral("$7.4"));
}

TEST(Format, VariadicFormConvertsArguments)
{
    const rtltest::ScopedSettings pinned(plat::FormatSettings::italian());
    EXPECT_EQ(Format(QStringLiteral("%s=%d (%s)"), "key", 3, QStringLiteral("x")),
        QStringLiteral("key=3 (x)"));
    EXPECT_EQ(Format(QStringLiteral("%.1f%s"), 2.25, QChar(u'%')), QStringLiteral("2,3%"));
    EXPECT_EQ(Format(QStringLiteral("%d"), qint64(1) << 40), QStringLiteral("1099511627776"));
}

TEST(Format, MismatchAndMalformedSpecifiersThrow)
{
    const plat::FormatSettings it = plat::FormatSettings::italian();
    const FormatCase cases[] = {
        { "%d", { QStringLiteral("12") }, "" }, // text for an integer
        { "%d", { 1.5 }, "" }, // float for an integer
        { "%f", { 1 }, "" }, // integer for a float
        { "%x", { true }, "" }, { "%s %s", { QStringLiteral("a") }, "" }, // missing argument
        { "%1:s", { QStringLiteral("a") }, "" }, // index past the arguments
        { "abc %", { 1 }, "" }, // ends inside a specifier
        { "%5", { 1 }, "" }, { "%k", { 1 }, "" }, // unknown type
        { "%*d", { QStringLiteral("5"), 1 }, "" }, // width argument not an integer
    };
    for (const FormatCase& c : cases)
        EXPECT_THROW(Format(QString::fromUtf8(c.format), c.args, it), plat::ConvertError)
            << c.format;
}

} // namespace
