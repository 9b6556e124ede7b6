/*
 * Checks how the expression edit evaluates its text: with bracketed names looked up in a table,
 * after that table is deleted, and with the text set through either the control or its core. The
 * tests read the error state beside the value, because a failed evaluation also gives 0.
 */
#include "widgets/ui/TEditExp.h"

#include <gtest/gtest.h>

#include <QTableWidget>

namespace teditexptest {

namespace {

// Column 0 gets no item. The table has no parent, so the caller must delete it.
QTableWidget* variableTable(const QList<QPair<QString, QString>>& vars)
{
    auto* table = new QTableWidget(int(vars.size()), 3);
    table->setHorizontalHeaderLabels({ "", "Name", "Value" });
    for (int r = 0; r < vars.size(); ++r) {
        table->setItem(r, 1, new QTableWidgetItem(vars[r].first));
        table->setItem(r, 2, new QTableWidgetItem(vars[r].second));
    }
    return table;
}

TEST(TEditExp, EvaluatesItsTextWithVariablesFromATable)
{
    std::unique_ptr<QTableWidget> table(variableTable({ { "a", "3" }, { "R", "2" } }));
    TEditExp edit;
    edit.SetUseVar(true);
    edit.SetVarGrid(table.get());
    edit.setText("[A]*PI[r]^2");
    EXPECT_DOUBLE_EQ(3 * 3.141592653589793 * 4, edit.Value());
    EXPECT_FALSE(edit.Error());
    // Names match whatever their case: [A] takes the 3 of a and PI[r] becomes PI(2), so the value
    // is 3 * pi * 4.
    EXPECT_EQ(QStringLiteral("3*PI(2)^2"), edit.Exp());

    // The table row whose name cell is empty ends the variables.
    table->item(0, 1)->setText(QString());
    EXPECT_EQ(0.0, edit.Value());
    EXPECT_TRUE(edit.Error());
}

TEST(TEditExp, ATableThatIsGoneGivesNoVariables)
{
    auto* table = variableTable({ { "A", "3" } });
    TEditExp edit;
    edit.SetUseVar(true);
    edit.SetVarGrid(table);
    edit.setText("[A]+1");
    EXPECT_EQ(4.0, edit.Value());
    delete table;
    // No call tells the edit of the deletion, yet the same text must now fail instead of giving 4.
    EXPECT_EQ(0.0, edit.Value());
    EXPECT_EQ(ExprParenthesis, edit.Core().ErrorCode());
}

TEST(TEditExp, TheCoreAndTheControlShareOneText)
{
    TEditExp edit;
    edit.SetMask("0.0");
    edit.Core().SetText("1/4");
    EXPECT_EQ(QStringLiteral("1/4"), edit.text());
    EXPECT_EQ(0.25, edit.Value());
    edit.setText("2*3");
    EXPECT_EQ(6.0, edit.Core().Value());
    edit.Core().Clear();
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(0.0, edit.Value());
    EXPECT_TRUE(edit.Error());
    EXPECT_EQ(QStringLiteral(" Incorrect syntax"), edit.GetError());
    EXPECT_EQ(QStringLiteral("0.0"), edit.property("Mask").toString());
}

} // namespace

} // namespace teditexptest
