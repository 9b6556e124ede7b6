/*
 * Checks what an expression text evaluates to: a value, an error code and a position that is 0 on
 * success and counts characters from 1 on failure. A table of short formulas runs through one
 * parameterised test, which calls the overload with output arguments. The tests after it cover
 * nesting depth, long flat sums, pseudo-random text and concurrent use, largely through the
 * overload that returns an ExpressionResult. The last test compares the message texts for single
 * codes.
 */
#include "expr/core/EvaluateExpression.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <cmath>
#include <ostream>
#include <thread>
#include <vector>

namespace {

// Cannot clash with an expected position, because those start at 0.
constexpr int AnyPos = -1;

// On a row with an error code the value is filler, as the test then demands 0.0 whatever the row
// holds.
struct Case {
    const char* text;
    int code;
    double value; // checked when code is 0
    int pos = AnyPos; // checked when not AnyPos
};

// GoogleTest picks this up to print the parameter of a failing row. A carriage return is written
// as \r, since a raw one would let the rest of the line overwrite its start on a terminal.
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    QString shown = QString::fromLatin1(c.text);
    shown.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return os << '"' << shown.toStdString() << '"';
}

void expectNear(double expected, double actual)
{
    // The tolerance is relative with an absolute floor. For 32!, about 2.6e35, it is about 2.6e23;
    // for an expected 0 it is 1e-12, where a purely relative one would be 0.
    EXPECT_NEAR(expected, actual, std::max(1e-12, std::fabs(expected) * 1e-12));
}

class EvaluateExpressionTable : public testing::TestWithParam<Case> { };

// The rows also fix the grouping: 2^3^2 is 64 because powers group from the left, (2^3)^2, and
// SQRT 9! is 6 because the root is taken before the factorial.
TEST_P(EvaluateExpressionTable, GivesValueOrCodeAndPosition)
{
    const Case& c = GetParam();
    int code = -1;
    // Starting at -1 makes a position the call leaves unset fail both branches below.
    int pos = -1;
    const double value = EvaluateExpression(QString::fromLatin1(c.text), code, pos);
    EXPECT_EQ(c.code, code);
    if (c.code == ExprNoError) {
        expectNear(c.value, value);
        EXPECT_EQ(0, pos);
    } else {
        // A failure never reads as a value.
        EXPECT_EQ(0.0, value);
        EXPECT_GE(pos, 1);
    }
    // Rows that name a position are held to it exactly, on top of the range check above: 1/0 must
    // report 3, the place of the divisor.
    if (c.pos != AnyPos) {
        EXPECT_EQ(c.pos, pos);
    }
}

const double Pi = 3.141592653589793;

// The documented edge cases first, then the mended and added behaviour.
const Case Cases[] = {
    { "", ExprIncorrectSyntax, 0, 1 },
    { "1+2*3", 0, 7 },
    { "(1+2)*3", 0, 9 },
    { "2*-3", 0, -6 },
    { "2*+3", ExprIncorrectSyntax, 0 },
    { "2^3^2", 0, 64 },
    { "-2^2", 0, -4 },
    { "2^-1", 0, 0.5 },
    { "2PI", 0, 6.283185307179586 },
    { "2(3)", 0, 6 },
    { "(2)(3)", 0, 6 },
    { "2 3", 0, 23 },
    { "SQRT16", 0, 4 },
    { "SQRT 16", 0, 4 },
    { "SQRT(16)", 0, 4 },
    { "SQR(3)", 0, 9 },
    { "SQRT(-1)", ExprComplex, 0 },
    { "SQR(1E19)", ExprTooLarge, 0 },
    { "3!", 0, 6 },
    { "SQRT 9!", 0, 6 },
    { "32!", 0, 263130836933693530167218012160000000.0 },
    { "FACT(33)", ExprTooLarge, 0 },
    { "FACT(2.5)", ExprUndefined, 0 },
    { "FACT(-1)", ExprUndefined, 0 },
    { "1/0", ExprDivisionByZero, 0, 3 },
    { "LNG(0)", ExprTooLarge, 0 },
    { "LOG(100)", 0, 2 },
    { "EXP(85)", ExprTooLarge, 0 },
    { "EXP(-85)", 0, 0 },
    { "SINH(85)", 0, (std::exp(85.0) - std::exp(-85.0)) / 2 },
    { "TANH(86)", ExprDivisionByZero, 0 },
    { "(-8)^(1/3)", ExprComplex, 0 },
    { "(-2)^3", 0, -8 },
    { "(-2)^2", 0, 4 },
    { "2,5", ExprIllegalCharacter, 0, 2 },
    { "2E", ExprRealFormat, 0, 2 },
    { "1E-3", 0, 0.001 },
    { "2EXP(0)", 0, 2 },
    { "(2", ExprParenthesis, 0 },
    { "(2]", 0, 2 },
    { "X", ExprIllegalFunction, 0, 1 },
    { "(X)", ExprParenthesis, 0 },
    { "SIN(2,5)", ExprParenthesis, 0 },
    { "2)", ExprIncorrectSyntax, 0, 2 },
    // Reading rules around the table.
    { "sqrt(16)", 0, 4 },
    { "PI2", 0, 2 * Pi },
    { "2 PI", 0, 2 * Pi },
    { "(2)3", 0, 6 },
    { "3!!", ExprIncorrectSyntax, 0, 3 },
    { "SQRT 9!!", 0, 720 },
    { ".5*4", 0, 2 },
    { ".", ExprRealFormat, 0, 1 },
    { "1/0+5", ExprDivisionByZero, 0, 3 },
    { "1+2,3", ExprIllegalCharacter, 0, 4 },
    { "ACOS(0)", 0, Pi / 2 },
    { "ACOS(-1)", 0, Pi },
    { "ACOS(-0.5)", 0, 2 * Pi / 3 },
    { "ASIN(1)", 0, Pi / 2 },
    { "ASIN(2)", ExprComplex, 0 },
    { "CSCH(0)", ExprDivisionByZero, 0 },
    { "1E30*1E30", ExprTooLarge, 0 },
    { "2^200", ExprTooLarge, 0 },
    // Zero to a positive power is zero, not a complex result.
    { "0^2", 0, 0 },
    { "0^0.5", 0, 0 },
    { "0^0", ExprUndefined, 0 },
    { "0^-1", ExprDivisionByZero, 0 },
    // The square of a large negative number is as large as that of a positive one.
    { "SQR(-1E19)", ExprTooLarge, 0 },
    { "SQR(-1E200)", ExprTooLarge, 0 },
    // A number beyond the range of a double is too large; one below it is 0.
    { "1E400", ExprTooLarge, 0 },
    { "1E-400", 0, 0 },
    // A carriage return inside the text does not end it early.
    { "1\r+2", ExprIllegalCharacter, 0, 2 },
};

// Tests are named by row index, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Edges, EvaluateExpressionTable, testing::ValuesIn(Cases));

// An empty close leaves the brackets open: nested(2, "-(", "1", ")") gives -(-(1)), nested(2, "(",
// "", "") gives ((.
QString nested(int depth, const QString& open, const QString& inner, const QString& close)
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

TEST(EvaluateExpression, DeepNestingEndsWithItsOwnCode)
{
    const QString fine = nested(ExpressionMaxDepth - 1, "(", "7", ")");
    EXPECT_TRUE(EvaluateExpression(fine).ok());
    EXPECT_EQ(7.0, EvaluateExpression(fine).value);

    // Each text nests in another way: closed brackets, brackets left open, functions without
    // brackets, and signs before brackets. The open ones must report the depth too, as the limit
    // is met before the missing bracket.
    for (const QString& deep : { nested(100000, "(", "1", ")"), nested(100000, "(", "", ""),
             nested(100000, "SQRT", "16", ""), nested(100000, "-(", "1", ")") }) {
        const ExpressionResult r = EvaluateExpression(deep);
        EXPECT_EQ(ExprTooDeep, r.code);
        EXPECT_EQ(0.0, r.value);
        // Just a lower bound, because SQRT and -( take several characters for one level.
        EXPECT_GT(r.position, ExpressionMaxDepth - 10);
        EXPECT_EQ(QStringLiteral(" Expression nested too deeply"), r.errorText());
    }
}

TEST(EvaluateExpression, LongFlatFormulaEvaluates)
{
    // Terms at one level must not count as nesting. The sum 200001 is exact in a double, so it is
    // compared without tolerance.
    const QString sum = QStringLiteral("1") + QStringLiteral("+1").repeated(200000);
    const ExpressionResult r = EvaluateExpression(sum);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(200001.0, r.value);
}

TEST(EvaluateExpression, ArbitraryTextNeverThrows)
{
    // Every character class the reader knows, in a fixed pseudo-random order.
    const QString alphabet = QStringLiteral("0123456789.E+-*/^!()[]{} PIASQRTXLNGOFCHB,\r\x00e9");
    // A fixed seed repeats the same texts on each run, so a failure can be reproduced.
    quint32 seed = 12345;
    for (int n = 0; n < 20000; ++n) {
        QString text;
        // Lengths cycle from 0 to 39, which gives 500 texts of each length, the empty one
        // included.
        const int length = n % 40;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The upper bits are used because the low bits of this kind of generator repeat after
            // short periods.
            text += alphabet[int((seed >> 16) % alphabet.size())];
        }
        const ExpressionResult r = EvaluateExpression(text);
        if (r.ok()) {
            EXPECT_TRUE(std::isfinite(r.value)) << text.toStdString();
            EXPECT_EQ(0, r.position);
        } else {
            EXPECT_EQ(0.0, r.value) << text.toStdString();
            EXPECT_FALSE(r.errorText().isEmpty()) << text.toStdString();
            EXPECT_GE(r.position, 1) << text.toStdString();
            // An error found at the end of the text lies one past its last character; the empty
            // text reports 1.
            EXPECT_LE(r.position, text.size() + 1) << text.toStdString();
        }
    }
}

TEST(EvaluateExpression, EvaluationsOnSeveralThreadsDoNotDisturbEachOther)
{
    // Each thread alternates a formula that fails with one that succeeds; state shared
    // between evaluations would let one thread's failure reach another's result.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop variable is captured by value since it changes while the threads run.
        threads.emplace_back([&wrong, t] {
            const QString good = QStringLiteral("%1*2+SQRT 16").arg(t);
            const double expected = t * 2 + 4;
            for (int i = 0; i < 5000; ++i) {
                int code = 0;
                int pos = 0;
                if (EvaluateExpression(QStringLiteral("1/0"), code, pos) != 0 || code != 9)
                    ++wrong;
                // code and pos still hold the failure's values here, so a success has to set both
                // back to 0.
                const double v = EvaluateExpression(good, code, pos);
                if (v != expected || code != 0 || pos != 0)
                    ++wrong;
            }
        });
    }
    // Joining comes before wrong is read, and before the vector goes: destroying a joinable thread
    // ends the program.
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(0, wrong.load());
}

TEST(EvaluateExpression, ErrorTexts)
{
    EXPECT_EQ(QStringLiteral(" No error "), ExpressionErrorText(0));
    EXPECT_EQ(QStringLiteral(" Illegal or missing parenthese"), ExpressionErrorText(3));
    EXPECT_EQ(QStringLiteral(" Division by zero"), ExpressionErrorText(9));
    // Codes without a text give an empty string.
    EXPECT_EQ(QString(), ExpressionErrorText(11));
    EXPECT_EQ(QString(), ExpressionErrorText(-1));
}

} // namespace
