// The series helpers: numbers and words found inside a text.

#include "WriterFixture.h"

#include "engine/core/SerieText.h"

#include <gtest/gtest.h>

#include <ostream>

using enginetest::caseName;

namespace writerserietest {

namespace {

// Checks the helpers that find runs of digits, letters or mixed words inside a text, and the
// position, length and character tests that go with them. SerieRuns compares results already
// computed while its table was built; SerieDelete calls its helper in the test body, because that
// one also reports through a flag. The getters give an empty string when nothing fits, while
// positions count from 1 and 0 means not found. No state is shared between the tests.
struct RunCase {
    const char* name;
    // The helper has already run when its row is built, at test registration, so a crash in one
    // helper stops the whole program and not just its row.
    QString result;
    QString expected;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class SerieRuns : public ::testing::TestWithParam<RunCase> { };

TEST_P(SerieRuns, GivesTheExpectedText)
{
    // Qt compares a null and an empty QString as equal, so a row that expects QString() accepts
    // either.
    EXPECT_EQ(GetParam().result, GetParam().expected) << GetParam().name;
}

// Where a row gives a length and a mode, 0 asks for that exact length, 1 for a longer run and 2
// for a shorter one; length 0 accepts any. So in "12 123456" with length 5, mode 1 gives 123456
// and mode 2 gives 12. GetSerieCharNum takes length, ordinal and composition, and the ordinal
// counts matching words only: "ab 12 34" with 2, 2, 1 gives 34, because ab is not made of digits.
// A mark joins digit runs: 12,5 stays whole with a comma and ends at 12 without it.
INSTANTIATE_TEST_SUITE_P(Table, SerieRuns,
    ::testing::Values(
        RunCase { "GetNumer with a comma mark",
            GetNumer(QStringLiteral("abc 12,5 x"), QStringLiteral(",")), QStringLiteral("12,5") },
        RunCase { "GetNumer without mark", GetNumer(QStringLiteral("abc 12,5 x"), QString()),
            QStringLiteral("12") },
        RunCase {
            "GetNumer without digits", GetNumer(QStringLiteral("abc"), QString()), QString() },
        RunCase { "a point run", GetNumer(QStringLiteral("v12.5.3x"), QStringLiteral(".")),
            QStringLiteral("12.5.3") },
        RunCase { "a mark before the digits", GetNumer(QStringLiteral("a.5"), QStringLiteral(".")),
            QStringLiteral("5") },
        RunCase {
            "Get2Serie", Get2Serie(QStringLiteral("a1b22c333"), QString()), QStringLiteral("22") },
        RunCase { "Get3Serie at the end", Get3Serie(QStringLiteral("a1b22c333"), QString()),
            QStringLiteral("333") },
        RunCase {
            "Get3Serie of two runs", Get3Serie(QStringLiteral("a1b22"), QString()), QString() },
        RunCase { "GetSerieNum length 5",
            GetSerieNum(QStringLiteral("Via Roma 12345"), 5, QString(), 0),
            QStringLiteral("12345") },
        RunCase { "GetSerieNum length 4",
            GetSerieNum(QStringLiteral("Via Roma 12345"), 4, QString(), 0), QString() },
        RunCase { "GetSerieNum any length",
            GetSerieNum(QStringLiteral("a 7 12345"), 0, QString(), 2), QStringLiteral("7") },
        RunCase { "GetSerieNum longer", GetSerieNum(QStringLiteral("12 123456"), 5, QString(), 1),
            QStringLiteral("123456") },
        RunCase { "GetSerieNum shorter", GetSerieNum(QStringLiteral("12 123456"), 5, QString(), 2),
            QStringLiteral("12") },
        RunCase { "GetSerieChar length 2",
            GetSerieChar(QStringLiteral("12ab cd ef"), 2, QString(), QString(), 0),
            QStringLiteral("ab") },
        RunCase { "GetSerieChar must contain",
            GetSerieChar(QStringLiteral("12ab cd ef"), 2, QStringLiteral("e"), QString(), 0),
            QStringLiteral("ef") },
        RunCase { "GetSerieChar must not contain",
            GetSerieChar(QStringLiteral("ab cd"), 2, QString(), QStringLiteral("a"), 0),
            QStringLiteral("cd") },
        RunCase { "GetSerieChar longer",
            GetSerieChar(QStringLiteral("ab cdef"), 3, QString(), QString(), 1),
            QStringLiteral("cdef") },
        RunCase { "GetSerieCharNum second mixed",
            GetSerieCharNum(QStringLiteral("AB12 CD34 XY"), 4, 2, 2, QString(), false, QString(), 0,
                QString(), QString()),
            QStringLiteral("CD34") },
        RunCase { "GetSerieCharNum second, first only",
            GetSerieCharNum(QStringLiteral("AB12 CD34 XY"), 4, 2, 2, QString(), true, QString(), 0,
                QString(), QString()),
            QString() },
        RunCase { "GetSerieCharNum first, first only",
            GetSerieCharNum(QStringLiteral("AB12 CD34 XY"), 4, 1, 2, QString(), true, QString(), 0,
                QString(), QString()),
            QStringLiteral("AB12") },
        RunCase { "GetSerieCharNum ignored characters",
            GetSerieCharNum(QStringLiteral("AB-12"), 2, 1, 1, QString(), false,
                QStringLiteral("-/"), 0, QString(), QString()),
            QStringLiteral("12") },
        RunCase { "GetSerieCharNum ordinal 0",
            GetSerieCharNum(QStringLiteral("AB12"), 0, 0, 9, QString(), false, QString(), 0,
                QString(), QString()),
            QString() },
        RunCase { "GetSerieCharNum the last word",
            GetSerieCharNum(QStringLiteral("ab 12 34"), 2, 2, 1, QString(), false, QString(), 0,
                QString(), QString()),
            QStringLiteral("34") },
        RunCase { "Delete1SerieNumeri", Delete1SerieNumeri(QStringLiteral("ab12cd34")),
            QStringLiteral("abcd34") },
        RunCase { "Delete1SerieNumeri without digits", Delete1SerieNumeri(QStringLiteral("abc")),
            QStringLiteral("abc") },
        RunCase { "Get1Serie1Car", Get1Serie1Car(1, QStringLiteral("Via 12 Roma 5"), QString()),
            QStringLiteral("Roma") },
        RunCase { "Get1Serie1Car after blanks",
            Get1Serie1Car(1, QStringLiteral("  Via 12 Roma 5"), QString()),
            QStringLiteral("Roma") },
        RunCase { "Get1Serie1Car skipping",
            Get1Serie1Car(1, QStringLiteral("N.12-/x y"), QStringLiteral("-/")),
            QStringLiteral("x") },
        RunCase { "Get1Serie1Car run at the end",
            Get1Serie1Car(2, QStringLiteral("Via 12 Roma 5"), QString()), QString() },
        RunCase { "Get1Serie1Car too few runs",
            Get1Serie1Car(3, QStringLiteral("Via 12 Roma 5"), QString()), QString() },
        RunCase { "GetString", GetString(QStringLiteral("12 abc3 d")), QStringLiteral("abc") },
        RunCase { "GetString shortened from start",
            GetString(QStringLiteral("12 abc3 d"), 1, true, 0), QStringLiteral("bc") },
        RunCase { "GetString shortened from end",
            GetString(QStringLiteral("12 abc3 d"), 1, false, 0), QStringLiteral("ab") },
        RunCase { "GetString shortened away", GetString(QStringLiteral("12 abc3 d"), 3, true, 0),
            QString() },
        RunCase {
            "GetStringNumber", GetStringNumber(QStringLiteral("12 ab3 c")), QStringLiteral("ab3") },
        RunCase {
            "GetSubString", GetSubString(QStringLiteral("  one two")), QStringLiteral("one") },
        RunCase { "GetStringNum shortened", GetStringNum(QStringLiteral(" one two"), 1, false),
            QStringLiteral("on") }),
    caseName<RunCase>);

struct DeleteCase {
    QString text;
    // In the rows below composition 0 takes words of letters, 1 of digits and 2 of both mixed; the
    // ordinal counts matching words from 1.
    int length, ordinal, composition;
    bool firstOnly;
    QString expected;
    bool deleted;
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.text.toStdString() << " " << c.ordinal;
}

class SerieDelete : public ::testing::TestWithParam<DeleteCase> { };

TEST_P(SerieDelete, RemovesTheCountedWordOnly)
{
    const DeleteCase& c = GetParam();
    // Starts as the opposite of the expected flag, so a helper that leaves it unset fails the last
    // check.
    bool d = !c.deleted;
    EXPECT_EQ(
        DeleteSerieCharNum(c.text, c.length, c.ordinal, c.composition, d, c.firstOnly), c.expected);
    EXPECT_EQ(d, c.deleted);
}

// Blanks around a removed word depend on its place. Inside the text both stay, so "abc 1234 def"
// keeps two; at the end the blanks before the word go too, so "1234  5678" becomes 1234; at the
// start the following blank goes, giving "123 Roma". The second row asks for a second four-digit
// word where there is only one, so the text is unchanged and the flag false. With firstOnly set,
// "x A1 B2" stays whole because its first word is not mixed.
INSTANTIATE_TEST_SUITE_P(Table, SerieDelete,
    ::testing::Values(DeleteCase { QStringLiteral("abc 1234 def"), 4, 1, 1, false,
                          QStringLiteral("abc  def"), true },
        DeleteCase {
            QStringLiteral("abc 1234 def"), 4, 2, 1, false, QStringLiteral("abc 1234 def"), false },
        DeleteCase { QStringLiteral("abc 1234"), 4, 1, 1, false, QStringLiteral("abc"), true },
        DeleteCase { QStringLiteral("1234  5678"), 4, 2, 1, false, QStringLiteral("1234"), true },
        DeleteCase {
            QStringLiteral("Via 123 Roma"), 3, 1, 0, false, QStringLiteral("123 Roma"), true },
        DeleteCase { QStringLiteral("x A1 B2"), 2, 1, 2, true, QStringLiteral("x A1 B2"), false },
        DeleteCase { QStringLiteral(" A1 B2 "), 2, 1, 2, true, QStringLiteral("B2"), true }));

TEST(SerieGetPos, EndCodeAndCaseAndStart)
{
    int len = 0;
    // The text x0 is the end code, not a text to look for: the position is one past the last
    // character, 3 + 1 = 4, and len is the length of the code, 2.
    EXPECT_EQ(GetPos(QStringLiteral("abc"), QStringLiteral("x0"), true, len, 0), 4);
    EXPECT_EQ(len, 2);
    // The dash at 2 is not after the start 2, so the one at 4 is found.
    EXPECT_EQ(GetPos(QStringLiteral("a-b-c"), QStringLiteral("-"), true, len, 2), 4);
    EXPECT_EQ(len, 1);
    EXPECT_EQ(GetPos(QStringLiteral("xABC"), QStringLiteral("abc"), false, len, 0), 2);
    EXPECT_EQ(GetPos(QStringLiteral("xABC"), QStringLiteral("abc"), true, len, 0), 0);
}

// A search that retried only once could end at or before the start; the position found is
// always after it.
TEST(SerieGetPos, NeverAtOrBeforeTheStart)
{
    int len = 0;
    // Dashes stand at 2, 4 and 6, and the first two have to be passed over.
    EXPECT_EQ(GetPos(QStringLiteral("a-b-c-d"), QStringLiteral("-"), true, len, 4), 6);
    EXPECT_EQ(GetPos(QStringLiteral("a-b"), QStringLiteral("-"), true, len, 2), 0);
}

TEST(SerieLength, ModesAndZeroLength)
{
    EXPECT_TRUE(SerieLengthOk(3, 0, 1)); // n 0 takes mode 0: any length
    EXPECT_TRUE(SerieLengthOk(3, 3, 0));
    // Mode 1 means strictly longer, so an equal length fails.
    EXPECT_FALSE(SerieLengthOk(3, 3, 1));
    EXPECT_TRUE(SerieLengthOk(2, 3, 2));
    // An unknown mode accepts nothing, not even an equal length.
    EXPECT_FALSE(SerieLengthOk(3, 3, 7));
    EXPECT_TRUE(CharInString(QLatin1Char('b'), QStringLiteral("abc")));
    EXPECT_FALSE(CharInString(QLatin1Char('z'), QStringLiteral("abc")));
}

} // namespace

} // namespace writerserietest
