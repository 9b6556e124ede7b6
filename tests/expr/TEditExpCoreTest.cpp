/*
 * Checks how an expression editor turns its text into a number: bracketed names are looked up in a
 * variable grid, written into the formula as numbers, and the result is evaluated. Setting the
 * text does not evaluate; reading Value or Exp does, and Error, ErrorCode, ErrorPos and GetError
 * then describe that last read. The fixture saves and restores the shared format settings, so a
 * test may switch them freely. The final test calls the substitution function directly and
 * compares its formulas with bracketed ones.
 */
#include "expr/core/TEditExpCore.h"
#include "expr/core/ExpressionValues.h"
#include "expr/core/ExpressionVarTable.h"

#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// Pins the process-wide format settings for one test.
class TEditExpCoreTest : public testing::Test {
protected:
    void SetUp() override { m_saved = plat::formatSettings(); }
    // Runs after a failed assertion too, so changed settings do not leak into the next test.
    void TearDown() override { plat::formatSettings() = m_saved; }

    // A grid with a heading row and the variables from row 1 on.
    static ExpressionVarTable grid(const QList<QPair<QString, QString>>& vars)
    {
        // Three columns and one heading row: names go in column 1 and values in column 2.
        ExpressionVarTable g(3, 1);
        g.SetCells(1, 0, "Name");
        g.SetCells(2, 0, "Value");
        // Rows follow the order of the list, which the tests for an empty name and a repeated name
        // rely on.
        for (const auto& v : vars)
            g.AddVariable(v.first, v.second);
        return g;
    }

    plat::FormatSettings m_saved;
};

TEST_F(TEditExpCoreTest, SubstitutesVariablesFromTheGrid)
{
    // The name is lower case here and upper case in the formula, so the lookup has to ignore case.
    ExpressionVarTable vars = grid({ { "a", "3" } });
    TEditExpCore edit;
    edit.SetUseVar(true);
    // The editor reads the grid through this pointer when it evaluates, so the grid is declared
    // first and outlives it.
    edit.SetVarGrid(&vars);
    edit.SetText("[A]*2");
    EXPECT_EQ(6.0, edit.Value());
    EXPECT_FALSE(edit.Error());
    EXPECT_EQ(QStringLiteral("3*2"), edit.Exp());
    // The text's case does not matter either.
    edit.SetText("[a]*2");
    EXPECT_EQ(6.0, edit.Value());
}

TEST_F(TEditExpCoreTest, WithoutAUsableGridReferencesStayUnreadBrackets)
{
    // A reference left in place is a bracket around an unknown name.
    ExpressionVarTable twoColumns(2, 2);
    twoColumns.SetCells(1, 1, "A");
    ExpressionVarTable vars = grid({ { "A", "3" } });

    struct Setup {
        ExpressionVarGrid* grid;
        bool useVar;
    };
    // In turn: a grid with no value column, variables switched off, and no grid at all.
    for (const Setup& s :
        { Setup { &twoColumns, true }, Setup { &vars, false }, Setup { nullptr, true } }) {
        TEditExpCore edit;
        edit.SetUseVar(s.useVar);
        edit.SetVarGrid(s.grid);
        edit.SetText("[A]*2");
        EXPECT_EQ(0.0, edit.Value());
        // Square brackets group like round ones, so the unknown name inside gives the same code as
        // (X).
        EXPECT_EQ(ExprParenthesis, edit.ErrorCode());
        EXPECT_EQ(QStringLiteral("[A]*2"), edit.Exp());
    }
}

TEST_F(TEditExpCoreTest, VariablesEnterAsValuesNotAsText)
{
    // The exp column shows when a value gets brackets. Put in bare, -2 would make -2^2, which is
    // -4 instead of 4, and 2 next to 3 would read as 23 instead of 6. The number is also written
    // afresh, so 1E3 appears as 1000.
    struct Row {
        const char* text;
        QList<QPair<QString, QString>> vars;
        double value;
        const char* exp;
    };
    const Row rows[] = {
        // A negative value stays one factor.
        { "[A]^2", { { "A", "-2" } }, 4, "(-2)^2" },
        { "2^[A]", { { "A", "-1" } }, 0.5, "2^(-1)" },
        // Values next to digits or to each other do not run together into one number.
        { "[A][B]", { { "A", "2" }, { "B", "3" } }, 6, "(2)(3)" },
        { "2 [A]", { { "A", "3" } }, 6, "2 (3)" },
        { "[A]5", { { "A", "3" } }, 15, "(3)5" },
        { "[A]E2", { { "A", "3" } }, 0, "(3)E2" },
        // Blanks around a number are not part of it.
        { "[A]+1", { { "A", " 2.5 " } }, 3.5, "2.5+1" },
        { "SQRT[A]", { { "A", "16" } }, 4, "SQRT(16)" },
        { "[A]+[A]", { { "A", "1E3" } }, 2000, "1000+1000" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        ExpressionVarTable vars = grid(r.vars);
        TEditExpCore edit;
        edit.SetUseVar(true);
        edit.SetVarGrid(&vars);
        edit.SetText(r.text);
        EXPECT_DOUBLE_EQ(r.value, edit.Value());
        EXPECT_EQ(QString::fromLatin1(r.exp), edit.Exp());
    }
}

TEST_F(TEditExpCoreTest, AValueThatIsNotANumberFailsAtItsReference)
{
    // A value has to be a plain number: a formula is not worked out, a constant's name is not
    // accepted, and a reference is not followed, so [A] inside A cannot loop.
    for (const char* value : { "2+1", "PI", "", "abc", "[A]", "1 2", "INF" }) {
        SCOPED_TRACE(value);
        ExpressionVarTable vars = grid({ { "B", "1" }, { "A", value } });
        TEditExpCore edit;
        edit.SetUseVar(true);
        edit.SetVarGrid(&vars);
        edit.SetText("[B]+2*[A]");
        EXPECT_EQ(0.0, edit.Value());
        EXPECT_TRUE(edit.Error());
        EXPECT_EQ(ExprRealFormat, edit.ErrorCode());
        EXPECT_EQ(QStringLiteral(" Incorrect real format"), edit.GetError());
        EXPECT_EQ(QStringLiteral("1+2*[A]"), edit.Exp());
        // The position counts in the substituted text: in 1+2*[A] the bracket is character 5,
        // whereas in the text as entered it is character 7.
        EXPECT_EQ(5, edit.ErrorPos());
    }
}

TEST_F(TEditExpCoreTest, ValuesMayUseTheDecimalSeparatorOfTheSettings)
{
    plat::formatSettings() = plat::FormatSettings::italian();
    // Comma and point are both accepted here, but the formula gets a point, since the evaluator
    // rejects a comma as an illegal character.
    ExpressionVarTable vars = grid({ { "A", "2,5" }, { "B", "0.5" } });
    TEditExpCore edit;
    edit.SetUseVar(true);
    edit.SetVarGrid(&vars);
    edit.SetText("[A]+[B]");
    EXPECT_EQ(3.0, edit.Value());
    EXPECT_EQ(QStringLiteral("2.5+0.5"), edit.Exp());
}

TEST_F(TEditExpCoreTest, GridReadingStopsAtTheFirstEmptyName)
{
    // The empty name ends the search, so B in the row after it is not found and its reference
    // stays in place.
    ExpressionVarTable vars = grid({ { "A", "1" }, { "", "9" }, { "B", "2" } });
    TEditExpCore edit;
    edit.SetUseVar(true);
    edit.SetVarGrid(&vars);
    edit.SetText("[A]+[B]");
    EXPECT_EQ(0.0, edit.Value());
    EXPECT_EQ(QStringLiteral("1+[B]"), edit.Exp());
    // The first row of a name wins.
    ExpressionVarTable twice = grid({ { "A", "1" }, { "a", "2" } });
    edit.SetVarGrid(&twice);
    edit.SetText("[A]");
    EXPECT_EQ(1.0, edit.Value());
}

TEST_F(TEditExpCoreTest, SValueFormatsWithTheMaskAndTheSettings)
{
    plat::formatSettings() = plat::FormatSettings::italian();
    TEditExpCore edit;
    // The mask is written with a point whatever the settings; the comma comes in when the value is
    // formatted.
    edit.SetMask("0.00");
    edit.SetText("1/3");
    EXPECT_EQ(QStringLiteral("0,33"), edit.SValue());
    edit.SetMask(QString());
    edit.SetText("5/2");
    EXPECT_EQ(QStringLiteral("2,5"), edit.SValue());
}

TEST_F(TEditExpCoreTest, ErrorReportsTheLastEvaluationUntilTheNextRead)
{
    TEditExpCore edit;
    edit.SetText("1/0");
    EXPECT_EQ(0.0, edit.Value());
    EXPECT_TRUE(edit.Error());
    EXPECT_EQ(QStringLiteral(" Division by zero"), edit.GetError());
    EXPECT_EQ(3, edit.ErrorPos());

    edit.SetText("0*5");
    EXPECT_TRUE(edit.Error()) << "changing the text does not evaluate";
    EXPECT_EQ(0.0, edit.Value());
    EXPECT_FALSE(edit.Error()) << "a result of 0 is told apart from a failure";
    EXPECT_EQ(QStringLiteral(" No error "), edit.GetError());
    EXPECT_EQ(0, edit.ErrorPos());

    edit.SetText("2*");
    // Reading Exp alone refreshes the error state, with no call to Value.
    EXPECT_EQ(QStringLiteral("2*"), edit.Exp());
    EXPECT_TRUE(edit.Error());
    EXPECT_EQ(ExprIncorrectSyntax, edit.ErrorCode());
}

TEST_F(TEditExpCoreTest, TextChangesReachTheHandler)
{
    TEditExpCore edit;
    QStringList seen;
    edit.SetOnTextChanged([&seen](const QString& t) { seen << t; });
    edit.SetText("1+1");
    // Setting the same text again must not call the handler, hence two entries for three calls.
    edit.SetText("1+1");
    edit.Clear();
    EXPECT_EQ((QStringList { "1+1", "" }), seen);
}

TEST(ExpressionValues, SubstitutedValueReadsAsThatNumber)
{
    // Whatever surrounds the reference, the formula reads the value in its place.
    struct Row {
        const char* formula;
        double value;
    };
    // Negative, fractional, very small and very large values, as these could merge with
    // neighbouring characters or need an exponent.
    const double values[] = { 3, -3, 0.25, -1.5e-7, 1.5e20, 0 };
    const Row rows[] = { { "2#", 2 }, { "#2", 2 }, { "#^2", 1 }, { "2^#", 1 }, { "-#", 1 },
        { "2 # 3", 6 }, { "#!", 1 }, { "(#)", 1 }, { "##", 1 }, { "1E#", 1 } };
    for (const Row& r : rows) {
        for (double v : values) {
            QString formula = QString::fromLatin1(r.formula);
            // Every "#" becomes the value, from the right so that indexes stay put.
            for (qsizetype at = formula.lastIndexOf('#'); at >= 0;
                 at = at == 0 ? -1 : formula.lastIndexOf('#', at - 1))
                ASSERT_GT(SubstituteExpressionValue(formula, int(at), 1, v), 0);
            const ExpressionResult got = EvaluateExpression(formula);
            // The comparison formula puts each value in brackets with 17 significant digits,
            // enough to restore a double exactly. For -3 in 2^# it is 2^(-3), or 0.125.
            const QString same = QString::fromLatin1(r.formula).replace(
                '#', QStringLiteral("(%1)").arg(v, 0, 'g', 17));
            const ExpressionResult want = EvaluateExpression(same);
            SCOPED_TRACE(formula.toStdString() + " vs " + same.toStdString());
            // Failures have to match as well, such as the factorial of 0.25. Positions are not
            // compared, because the two texts can differ in length.
            EXPECT_EQ(want.code, got.code);
            EXPECT_DOUBLE_EQ(want.value, got.value);
        }
    }
    QString f = "1+#";
    // Infinity has no form a formula can read, so it is refused.
    EXPECT_EQ(-1, SubstituteExpressionValue(f, 2, 1, std::numeric_limits<double>::infinity()));
    // The text has three characters, so index 3 is past its end. Both refusals leave the formula
    // unchanged.
    EXPECT_EQ(-1, SubstituteExpressionValue(f, 3, 1, 1));
    EXPECT_EQ(QStringLiteral("1+#"), f);
}

} // namespace
