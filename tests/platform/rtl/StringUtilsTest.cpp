#include "RtlTestUtil.h"

#include "platform/rtl/StringUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

TEST(Trim, RemovesEveryCharacterUpToBlank)
{
    const QString controls = QStringLiteral("\t\r\n\x01\x1f a b \x04\x07 ");
    EXPECT_EQ(Trim(controls), QStringLiteral("a b"));
    EXPECT_EQ(TrimLeft(controls), QStringLiteral("a b \x04\x07 "));
    EXPECT_EQ(TrimRight(controls), QStringLiteral("\t\r\n\x01\x1f a b"));
    // A no-break space is a character above U+0020 and stays.
    EXPECT_EQ(Trim(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0"));
    EXPECT_EQ(Trim(QStringLiteral(" \t ")), QString());
}

TEST(CaseFunctions, AsciiOnlyUnlessAnsi)
{
    EXPECT_EQ(UpperCase(QStringLiteral("città")), QStringLiteral("CITTà"));
    EXPECT_EQ(LowerCase(QStringLiteral("CITTÀ")), QStringLiteral("cittÀ"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("città")), QStringLiteral("CITTÀ"));
    EXPECT_EQ(AnsiLowerCase(QStringLiteral("CITTÀ")), QStringLiteral("città"));

    EXPECT_TRUE(SameText(QStringLiteral("Abc"), QStringLiteral("aBC")));
    EXPECT_FALSE(SameText(QStringLiteral("À"), QStringLiteral("à")));
    EXPECT_TRUE(AnsiSameText(QStringLiteral("À"), QStringLiteral("à")));
    EXPECT_FALSE(SameText(QStringLiteral("ab"), QStringLiteral("abc")));
    EXPECT_LT(CompareText(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_GT(CompareText(QStringLiteral("b"), QStringLiteral("A")), 0);
    EXPECT_LT(CompareText(QStringLiteral("ab"), QStringLiteral("AB c")), 0);
    EXPECT_EQ(CompareText(QStringLiteral("x_Y"), QStringLiteral("X_y")), 0);
}

TEST(StringReplace, Flags)
{
    const struct {
        const char* s;
        const char* oldPattern;
        const char* newPattern;
        ReplaceFlags flags;
        const char* expected;
    } cases[] = {
        { "aaa", "a", "b", rfNone, "baa" },
        { "aaa", "a", "b", rfReplaceAll, "bbb" },
        { "Abc abc", "ABC", "x", rfReplaceAll | rfIgnoreCase, "x x" },
        { "Abc abc", "ABC", "x", rfIgnoreCase, "x abc" },
        { "abc", "ABC", "x", rfReplaceAll, "abc" },
        { "xx", "x", "xx", rfReplaceAll, "xxxx" }, // the replacement is not searched again
        { "a.b", "a", "aa", rfReplaceAll, "aa.b" },
        { "aaaa", "aa", "a", rfReplaceAll, "aa" },
        { "abc", "", "z", rfReplaceAll, "abc" },
        { "", "a", "z", rfReplaceAll, "" },
        { "a\x04\x04"
          "b",
            "\x04\x04", "\x04~\x04", rfReplaceAll,
            "a\x04~\x04"
            "b" },
        { "città CITTÀ", "città", "x", rfReplaceAll | rfIgnoreCase, "x x" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringReplace(QString::fromUtf8(c.s), QString::fromUtf8(c.oldPattern),
                      QString::fromUtf8(c.newPattern), c.flags),
            QString::fromUtf8(c.expected))
            << c.s << " / " << c.oldPattern;
}

TEST(PosAndCopy, OneBasedAndSafeOutOfRange)
{
    const QString s = QStringLiteral("abcdef");
    EXPECT_EQ(Pos(QStringLiteral("c"), s), 3);
    EXPECT_EQ(Pos(QStringLiteral("z"), s), 0);
    EXPECT_EQ(Pos(QString(), s), 0);
    EXPECT_EQ(Pos(QStringLiteral("a"), QStringLiteral("aba"), 2), 3);
    EXPECT_EQ(Pos(QStringLiteral("a"), QStringLiteral("aba"), 9), 0);

    const struct {
        int index;
        int count;
        const char* expected;
    } copies[] = { { 2, 3, "bcd" }, { 0, 2, "ab" }, { -5, 1, "a" }, { 5, 10, "ef" }, { 6, 1, "f" },
        { 7, 1, "" }, { 2, 0, "" }, { 2, -1, "" } };
    for (const auto& c : copies)
        EXPECT_EQ(Copy(s, c.index, c.count), QString::fromUtf8(c.expected))
            << c.index << "," << c.count;

    QString d = s;
    Delete(d, 2, 2);
    EXPECT_EQ(d, QStringLiteral("adef"));
    Delete(d, 3, 100);
    EXPECT_EQ(d, QStringLiteral("ad"));
    Delete(d, 0, 1);
    Delete(d, 3, 1);
    EXPECT_EQ(d, QStringLiteral("ad"));
    Insert(QStringLiteral("XY"), d, 2);
    EXPECT_EQ(d, QStringLiteral("aXYd"));
    Insert(QStringLiteral("!"), d, 99);
    EXPECT_EQ(d, QStringLiteral("aXYd!"));
}

TEST(Quoting, QuotedAndDequoted)
{
    EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(QuotedStr(QString()), QStringLiteral("''"));
    const QChar q = QLatin1Char('\'');
    EXPECT_EQ(AnsiDequotedStr(QStringLiteral("'it''s'"), q), QStringLiteral("it's"));
    EXPECT_EQ(AnsiDequotedStr(QStringLiteral("''"), q), QString());
    EXPECT_EQ(AnsiDequotedStr(QStringLiteral("abc"), q), QStringLiteral("abc"));
    EXPECT_EQ(AnsiDequotedStr(QStringLiteral("'abc"), q), QStringLiteral("'abc"));
    EXPECT_EQ(AnsiDequotedStr(QStringLiteral("'abc'def"), q), QStringLiteral("abc"));
    EXPECT_EQ(
        AnsiDequotedStr(QStringLiteral("\"a\"\"b\""), QLatin1Char('"')), QStringLiteral("a\"b"));
}

} // namespace
