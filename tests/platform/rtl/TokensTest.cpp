#include "RtlTestUtil.h"

#include "platform/rtl/TokenReader.h"
#include "platform/rtl/Tokens.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

const QChar kSep(u'\u0004');

TEST(Tokens, EmptyTokensAreSkipped)
{
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        { "a\x04"
          "b\x04",
            { "a", "b" } },
        { "a\x04\x04"
          "b",
            { "a", "b" } }, // a run of separators counts as one
        { "\x04\x04"
          "a\x04",
            { "a" } }, // leading separators are ignored
        { "\x04\x04", {} },
        { "", {} },
        { "a b\x04 \x04", { "a b", " " } }, // a blank is a token
        { "x", { "x" } },
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(tokens(text, kSep), c.expected) << c.text;
        EXPECT_EQ(tokenCount(text, kSep), c.expected.size()) << c.text;
    }
}

TEST(Tokens, CountedAccessShiftsAfterAnEmptyToken)
{
    // The empty third value is lost: what was the fourth token reads as the third.
    const QString text = QStringLiteral("1\x04name\x04\x04"
                                        "5\x04");
    EXPECT_EQ(tokenAt(text, kSep, 1), QStringLiteral("1"));
    EXPECT_EQ(tokenAt(text, kSep, 3), QStringLiteral("5"));
    EXPECT_EQ(tokenAt(text, kSep, 4), QString());
    EXPECT_EQ(tokenAt(text, kSep, 0), QString());
}

TEST(Tokens, SeparatorSet)
{
    EXPECT_EQ(tokensAny(QStringLiteral(";a,,b;c,"), QStringLiteral(";,")),
        (QStringList { "a", "b", "c" }));
}

TEST(JoinTokens, EmptyMarkKeepsEveryPositionOnTheWayBack)
{
    const QStringList values { QStringLiteral("a"), QString(), QStringLiteral("c"), QString() };
    const struct {
        QChar sep;
        QString mark;
    } formats[] = {
        { kSep, QStringLiteral("\x01") },
        { kSep, QStringLiteral(" ") },
        { QChar(u'\u0001'), QStringLiteral("\x07") },
        { QLatin1Char(';'), QStringLiteral("~") },
    };
    for (const auto& f : formats) {
        const QString written = joinTokens(values, f.sep, f.mark);
        ASSERT_TRUE(written.endsWith(f.sep));
        const QStringList read = tokens(written, f.sep);
        ASSERT_EQ(read.size(), values.size()) << written.toStdString();
        for (qsizetype i = 0; i < values.size(); ++i)
            EXPECT_EQ(tokenValue(read.at(i), f.mark), values.at(i)) << i;
    }
    EXPECT_EQ(joinTokens(
                  { QStringLiteral("a"), QString() }, QLatin1Char(';'), QStringLiteral("~"), false),
        QStringLiteral("a;~"));
    EXPECT_EQ(joinTokens({}, kSep, QStringLiteral(" ")), QString());
}

TEST(TokenReader, ReadsInOrderAndStopsAtTheFirstMissing)
{
    TokenReader reader(QStringLiteral("\x04"
                                      "1\x04\x04"
                                      "abc\x04"),
        kSep);
    QString t;
    ASSERT_TRUE(reader.next(t));
    EXPECT_EQ(t, QStringLiteral("1"));
    EXPECT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.next(), QStringLiteral("abc"));
    EXPECT_TRUE(reader.atEnd());
    t = QStringLiteral("kept");
    EXPECT_FALSE(reader.next(t));
    EXPECT_EQ(t, QStringLiteral("kept"));
    EXPECT_EQ(reader.count(), 2);
}

TEST(TokenFlag, FirstCharacterOne)
{
    EXPECT_TRUE(tokenFlag(u"1"));
    EXPECT_TRUE(tokenFlag(u"10"));
    EXPECT_FALSE(tokenFlag(u"0"));
    EXPECT_FALSE(tokenFlag(u" 1"));
    EXPECT_FALSE(tokenFlag(u""));
}

} // namespace
