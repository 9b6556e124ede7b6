// The colour alerts of the data grid: the condition texts as the alert dialog writes them,
// tested against cell values, and the colours the grid takes from its entries.
#include "grid/core/GridAlerts.h"
#include "grid/core/TDBGridImportCore.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace gridalertstest {

namespace {

const QString S(QChar(0x0004));
const QString TAB(QChar(0x0009));

// first operator, first value, join, second operator, second value
QString cond(int op1, const QString& v1, int join, int op2, const QString& v2 = TAB)
{
    return QString::number(op1) + S + (v1.isEmpty() ? TAB : v1) + S + QString::number(join) + S
        + QString::number(op2) + S + (v2.isEmpty() ? TAB : v2);
}

QString boolCond(int op1, int join, int op2)
{
    return QString::number(op1) + S + QString::number(join) + S + QString::number(op2) + S;
}

struct FormatPin {
    plat::FormatSettings saved = plat::formatSettings();
    FormatPin() { plat::formatSettings() = plat::FormatSettings::italian(); }
    ~FormatPin() { plat::formatSettings() = saved; }
};

} // namespace

TEST(GridAlerts, TextConditions)
{
    struct Case {
        QString cell;
        QString condition;
        bool holds;
    };
    const Case cases[] = {
        { "abab", cond(4, "ab", 0, 0), true }, // ends with
        { "ab", cond(4, "ab", 0, 0), true }, { "aba", cond(4, "ab", 0, 0), false },
        { "ab", cond(4, "", 0, 0), false }, // an empty value ends nothing
        { "ab", cond(6, "", 0, 0), true }, // and is contained nowhere
        { "", cond(6, "", 0, 0), true }, { "xab", cond(3, "", 0, 0), false },
        { "ABC", cond(5, "abc", 0, 0), false }, // case-sensitive
        { "xabcx", cond(5, "abc", 0, 0), true },
        { "", cond(1, "", 0, 0), true }, // equal to an empty value: empty cells only
        { "a", cond(1, "", 0, 0), false }, { "abc", cond(2, "abd", 0, 0), true },
        { "", cond(7, "", 0, 0), true }, { "x", cond(8, "", 0, 0), true },
        { "abc", cond(3, "ab", 0, 5, "zz"), false }, // AND: both must hold
        { "abc", cond(3, "ab", 1, 5, "zz"), true }, // OR: one is enough
        { "zzz", cond(3, "ab", 1, 0), true }, // OR with no second condition: every cell
        { "zzz", cond(3, "ab", 0, 0), false }, // AND with none: the first alone
        { "abc", cond(9, "ab", 0, 0), false }, // an operator outside the list
        { "abc", QString(), false }, // no condition
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAlertString(c.cell, c.condition), c.holds)
            << c.cell.toStdString() << " / " << QString(c.condition).replace(S, "|").toStdString();
}

TEST(GridAlerts, NumberDateAndBooleanConditions)
{
    FormatPin pin;
    struct NumCase {
        double cell;
        QString condition;
        bool holds;
    };
    const NumCase numbers[] = {
        { 0, cond(7, "", 0, 0), true }, // "Vuoto:" holds for 0 (a null cell reads 0)
        { 3, cond(7, "", 0, 0), false },
        { 3, cond(8, "", 0, 0), true },
        { 5, cond(2, "4", 0, 0), true },
        { 4, cond(3, "4", 0, 0), true },
        { 4, cond(4, "4", 0, 0), false },
        { 2.5, cond(1, "2,5", 0, 0), true }, // read in the locale's format
        { 0, cond(1, "abc", 0, 0), true }, // not a number: 0
        { 7, cond(2, "5", 0, 4, "10"), true },
        { 12, cond(2, "5", 0, 4, "10"), false },
        { 12, cond(4, "5", 1, 2, "10"), true },
    };
    for (const NumCase& c : numbers)
        EXPECT_EQ(CheckAlertNumber(c.cell, c.condition), c.holds) << c.cell;

    const QString day = plat::DateToStr(QDate(2024, 3, 5));
    EXPECT_EQ(day, "05/03/2024");
    EXPECT_TRUE(CheckAlertDate(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), cond(1, day, 0, 0)));
    // The full date and time is compared: 10:30 of that day is not equal to it.
    EXPECT_FALSE(CheckAlertDate(QDateTime(QDate(2024, 3, 5), QTime(10, 30)), cond(1, day, 0, 0)));
    EXPECT_TRUE(CheckAlertDate(QDateTime(QDate(2024, 3, 5), QTime(10, 30)), cond(2, day, 0, 0)));
    EXPECT_TRUE(CheckAlertDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), cond(4, day, 0, 0)));

    struct BoolCase {
        bool value;
        bool isNull;
        QString condition;
        bool holds;
    };
    const BoolCase booleans[] = {
        { true, false, boolCond(1, 0, 0), true },
        { false, false, boolCond(1, 0, 0), false },
        { false, false, boolCond(2, 0, 0), true },
        { false, true, boolCond(2, 0, 0), false }, // a null cell is not false
        { false, true, boolCond(3, 0, 0), true },
        { true, false, boolCond(4, 0, 0), true },
        { true, false, boolCond(2, 1, 1), true },
        { true, false, boolCond(2, 0, 1), false },
    };
    for (const BoolCase& c : booleans)
        EXPECT_EQ(CheckAlertBoolean(c.value, c.condition, c.isNull), c.holds);
}

TEST(GridAlerts, TheGridPaintsTheHoldingEntriesLargestKeyLast)
{
    plat::MemTable t;
    t.FieldDefs().Add("NAME", plat::FieldType::ftWideString, 20);
    t.FieldDefs().Add("N", plat::FieldType::ftInteger);
    t.CreateDataSet();
    t.AppendRecord({ "alpha", 5 });
    t.AppendRecord({ "beta", 0 });
    TDBGridImportCore grid;
    grid.setDataSet(&t);
    grid.SetRulesAlert({
        QStringLiteral("NAME\u0001clRed;clYellow;\u0001") + cond(3, "a", 0, 0),
        QStringLiteral("NAME\u0001clBlue;clWhite;\u0001") + cond(5, "ph", 0, 0),
        QStringLiteral("name\u0001clGreen;clGreen;\u0001") + cond(0, "", 0, 0), // other case
        QStringLiteral("N\u0001$00112233;\u0001") + cond(7, "", 0, 0),
    });
    ASSERT_EQ(grid.MapRegole.size(), 4u);
    plat::Field& name = *t.FieldByName("NAME");
    plat::Field& n = *t.FieldByName("N");
    plat::TColor font = 0, back = 0;
    bool hasFont = false, hasBack = false;
    ASSERT_TRUE(grid.AlertColours(name, t.rowIdAt(0), false, font, hasFont, back, hasBack));
    EXPECT_EQ(font, plat::clBlue);
    EXPECT_EQ(back, plat::clWhite);
    // A selected cell shows no alert colours.
    EXPECT_FALSE(grid.AlertColours(name, t.rowIdAt(0), true, font, hasFont, back, hasBack));
    // "beta" starts with no "a": nothing holds (the entry of "name" never applies).
    EXPECT_FALSE(grid.AlertColours(name, t.rowIdAt(1), false, font, hasFont, back, hasBack));
    // A number colour and no background.
    EXPECT_TRUE(grid.AlertColours(n, t.rowIdAt(1), false, font, hasFont, back, hasBack));
    EXPECT_EQ(font, plat::TColor(0x00112233));
    EXPECT_FALSE(hasBack);
    EXPECT_FALSE(grid.AlertColours(n, t.rowIdAt(0), false, font, hasFont, back, hasBack));

    EXPECT_EQ(gridalerts::writeColours(plat::clRed, plat::clWindow), "clRed;clWindow;");
    const gridalerts::Colours c = gridalerts::readColours("clRed;notacolour;");
    EXPECT_TRUE(c.hasFont);
    EXPECT_FALSE(c.hasBack);
}

} // namespace gridalertstest
