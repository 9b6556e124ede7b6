// The automatic filter without its window: the condition texts of every class as a table,
// the column state, and filters applied to a memory table through the dataset layer's
// filter engine, read back row by row.
#include "grid/core/TDBGridImportCore.h"
#include "grid/core/TFiltroGridCore.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "project/core/tRegola.h"

#include <gtest/gtest.h>

using plat::FieldType;

namespace filterbuildertest {

namespace {

const QString S(QChar(0x0004));
const QString TAB(QChar(0x0009));

struct Fixture {
    plat::FormatSettings saved = plat::formatSettings();
    plat::MemTable t;
    TDBGridImportCore grid;
    Fixture()
    {
        plat::formatSettings() = plat::FormatSettings::italian();
        plat::installSqliteFilterEvaluator();
        t.FieldDefs().Add("NAME", FieldType::ftWideString, 30);
        t.FieldDefs().Add("AMOUNT", FieldType::ftInteger);
        t.FieldDefs().Add("DAY", FieldType::ftDate);
        t.FieldDefs().Add("OK", FieldType::ftBoolean);
        t.FieldDefs().Add("AT", FieldType::ftTime);
        t.CreateDataSet();
        t.AppendRecord({ "Anna", 10, QDate(2024, 3, 1), true });
        t.AppendRecord({ "it's", 0, QDate(2024, 3, 5), false });
        t.AppendRecord({ "Bruno Z", 25, QDate(2024, 3, 9), QVariant() });
        t.AppendRecord({ "anz", 5, QDate(2024, 2, 1), true });
        t.AppendRecord({ QVariant(), 40, QVariant(), false });
        grid.setDataSet(&t);
    }
    ~Fixture() { plat::formatSettings() = saved; }
    QStringList names()
    {
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << (t.FieldByName("NAME")->IsNull() ? "<null>" : t.FieldByName("NAME")->AsString());
        return out;
    }
    // Applies one column's first condition (and optionally a second one).
    QString apply(const QString& field, FilterControls c)
    {
        TFiltroGridCore f(grid);
        bool missing = false;
        return f.Apply(field, c, missing);
    }
};

FilterControls first(int op, const QString& v = {})
{
    FilterControls c;
    c.op1 = op;
    c.value1 = v;
    return c;
}

} // namespace

TEST(FilterBuilder, ConditionTextsOfEveryClass)
{
    struct Case {
        int cls;
        int op;
        QString value;
        bool first;
        QString text;
    };
    const Case cases[] = {
        { 0, 1, "IT''S", true, "(Upper([NAME]) = 'IT''S')" },
        { 0, 2, "A", true, "(Upper([NAME]) <> 'A')" },
        { 0, 3, "A", true, "(Upper([NAME]) LIKE 'A%')" },
        { 0, 4, "Z", false, "(Upper([NAME]) LIKE '%Z')" },
        { 0, 5, "N", true, "(Upper([NAME]) LIKE '%N%')" },
        { 0, 6, "N", true, " (NOT Upper([NAME]) LIKE '%N%')" },
        { 0, 6, "N", false, "(NOT Upper([NAME]) LIKE '%N%')" },
        { 0, 7, "", true, "(Upper([NAME]) IS NULL)" },
        { 0, 8, "", true, "(Upper([NAME]) IS NOT NULL)" },
        { 1, 1, "5", true, "([NAME] = 5)" },
        { 1, 2, "0", true, "([NAME] > 0)" },
        { 5, 3, "5", true, "([NAME] >= 5)" },
        { 1, 4, "5", true, "([NAME] < 5)" },
        { 1, 5, "5", true, "([NAME] <= 5)" },
        { 1, 6, "5", true, "([NAME] <> 5)" },
        { 2, 4, "'5/3/2024'", true, "([NAME] < '5/3/2024')" },
        { 1, 7, "", true, "([NAME] IS NULL)" },
        { 2, 8, "", true, "([NAME] IS NOT NULL)" },
        { 3, 1, "", true, "([NAME] = 'TRUE')" },
        { 3, 2, "", true, "([NAME] = 'FALSE')" },
        { 3, 3, "", true, "([NAME] IS NULL)" },
        { 3, 4, "", true, "([NAME] IS NOT NULL)" },
        { 3, 5, "", true, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFiltroGridCore::Condition(c.cls, "NAME", c.op, c.value, c.first), c.text)
            << c.cls << "/" << c.op;
    EXPECT_EQ(TFiltroGridCore::QuoteValue("it's é"), "IT''S é");
    EXPECT_EQ(TFiltroGridCore::DateLiteral(QDate(2024, 3, 1)), "'1/3/2024'");
    EXPECT_EQ(TFiltroGridCore::ListToState("a\r\nb"), "a\u0008b");
    EXPECT_EQ(TFiltroGridCore::StateToList("a\u0008b"), "a\r\nb");
}

TEST(FilterBuilder, ColumnTextsStatesAndTheRowsTheyLeave)
{
    Fixture fx;
    // A quote in a text value is a value: "it's" equal.
    EXPECT_EQ(fx.apply("NAME", first(1, "it's")), "(Upper([NAME]) = 'IT''S')");
    EXPECT_EQ(fx.names(), QStringList({ "it's" }));
    TFiltroGridCore f(fx.grid);
    FilterControls c = first(3, "AB");
    bool missing = false;
    f.Apply("NAME", c, missing);
    EXPECT_EQ(f.ColumnState, "0" + S + "3" + S + "AB" + S + "0" + S + "0" + S + TAB + S);

    // Begins with A, an added condition "ends with Z" under AND.
    Fixture fy;
    TFiltroGridCore g(fy.grid);
    FilterControls d = first(3, "a");
    d.op2 = 4;
    d.value2 = "z";
    d.connector = 0;
    g.CurrentField = fy.t.FieldByName("NAME");
    g.AddCondition(d);
    EXPECT_EQ(d.list, QStringList({ " AND (Upper([NAME]) LIKE '%Z')" }));
    EXPECT_EQ(d.op2, 0);
    EXPECT_TRUE(d.value2.isEmpty());
    EXPECT_EQ(
        g.Apply("NAME", d, missing), "(Upper([NAME]) LIKE 'A%') AND (Upper([NAME]) LIKE '%Z')");
    EXPECT_EQ(fy.names(), QStringList({ "anz" }));
    EXPECT_TRUE(g.ColumnState.endsWith(" AND (Upper([NAME]) LIKE '%Z')\u0008"));

    // An empty number is 0; dates as D/M/Y; Booleans as TRUE and FALSE.
    Fixture fz;
    FilterControls n = first(2, "");
    EXPECT_EQ(fz.apply("AMOUNT", n), "([AMOUNT] > 0)");
    EXPECT_EQ(fz.names(), QStringList({ "Anna", "Bruno Z", "anz", "<null>" }));
    Fixture fd;
    FilterControls dd;
    dd.op1 = 4;
    dd.date1 = QDate(2024, 3, 5);
    EXPECT_EQ(fd.apply("DAY", dd), "([DAY] < '5/3/2024')");
    EXPECT_EQ(fd.names(), QStringList({ "Anna", "anz" }));
    Fixture fb;
    TFiltroGridCore b(fb.grid);
    FilterControls bc = first(2);
    b.Apply("OK", bc, missing);
    EXPECT_EQ(b.ColumnState, "0" + S + "2" + S + "0" + S + "0" + S + S);
    EXPECT_EQ(fb.names(), QStringList({ "it's", "<null>" }));

    // No first operator: the column adds nothing, its state keeps its first tokens.
    Fixture fm;
    TFiltroGridCore m(fm.grid);
    FilterControls mc = first(0, "x");
    EXPECT_TRUE(m.Apply("NAME", mc, missing).isEmpty());
    EXPECT_TRUE(missing);
    EXPECT_EQ(m.ColumnState, "0" + S + "0" + S + "x" + S);
    EXPECT_EQ(fm.t.RecordCount(), 5);

    // A time column has no operators: an empty text.
    Fixture ft;
    EXPECT_TRUE(ft.apply("AT", first(1, "x")).isEmpty());
    // A name that is no field: nothing written.
    Fixture fn;
    EXPECT_THROW(fn.apply("NOPE", first(1, "x")), plat::DataSetError);
    EXPECT_TRUE(fn.grid.MapRegole.empty());
}

TEST(FilterBuilder, TwoColumnsCombineEachInItsBrackets)
{
    Fixture fx;
    int next = 0;
    fx.grid.OnGetIDRegola = [&](QObject*, int& id) { id = ++next; };
    // NAME begins with A OR contains Z; then AMOUNT > 6 linked by AND.
    FilterControls c = first(3, "a");
    c.op2 = 5;
    c.value2 = "z";
    c.connector = 1;
    fx.apply("NAME", c);
    EXPECT_EQ(fx.names(), QStringList({ "Anna", "Bruno Z", "anz" }));
    TFiltroGridCore second(fx.grid);
    FilterControls a;
    second.CurrentField = fx.t.FieldByName("AMOUNT");
    second.ChangeField("AMOUNT", a);
    // The map has entries: the link to the other columns is offered.
    EXPECT_TRUE(a.linkShown);
    a.op1 = 2;
    a.value1 = "6";
    a.link = 0;
    bool missing = false;
    second.Apply("AMOUNT", a, missing);
    // Without the brackets "A or Z and > 6" would keep "anz" (5).
    EXPECT_EQ(fx.t.Filter(),
        "((Upper([NAME]) LIKE 'A%') OR (Upper([NAME]) LIKE '%Z%')) and (([AMOUNT] > 6))");
    EXPECT_EQ(fx.names(), QStringList({ "Anna", "Bruno Z" }));
    // The keys follow the host's numbers: state, text of NAME, then AMOUNT's.
    ASSERT_EQ(fx.grid.MapRegole.size(), 4u);
    EXPECT_EQ(fx.grid.MapRegole.at(1).Tipo, kindNumber(RuleKind::InitialFilter));
    EXPECT_EQ(fx.grid.MapRegole.at(2).Tipo, kindNumber(RuleKind::GridFilter));
    EXPECT_EQ(fx.grid.MapRegole.at(4).Parametri, "0");
    // Changing the link of AMOUNT to OR changes the connector before its text.
    a.link = 1;
    second.Apply("AMOUNT", a, missing);
    EXPECT_TRUE(fx.t.Filter().contains(") or (([AMOUNT]"));
    EXPECT_EQ(fx.names(), QStringList({ "Anna", "Bruno Z", "anz", "<null>" }));
    EXPECT_EQ(fx.grid.MapRegole.size(), 4u);

    // Reopening NAME restores its settings.
    TFiltroGridCore again(fx.grid);
    again.CurrentField = fx.t.FieldByName("NAME");
    FilterControls r;
    EXPECT_EQ(again.Open(r), 0);
    EXPECT_EQ(r.op1, 3);
    EXPECT_EQ(r.value1, "a");
    EXPECT_EQ(r.connector, 1);
    EXPECT_EQ(r.op2, 5);
    EXPECT_EQ(r.value2, "z");
    EXPECT_FALSE(r.linkShown);

    // The combined text, empty columns leave one connector.
    std::map<int, tRegola> map;
    map[1] = tRegola(kindNumber(RuleKind::GridFilter), "A", "(a)", "-1", 0, "Tahoma", true);
    map[2] = tRegola(kindNumber(RuleKind::GridFilter), "B", "", "1", 0, "Tahoma", true);
    map[3] = tRegola(kindNumber(RuleKind::GridFilter), "C", "(c)", "1", 0, "Tahoma", true);
    EXPECT_EQ(TFiltroGridCore::CombinedFilter(map), "((a)) or ((c))");
    map.erase(3);
    EXPECT_EQ(TFiltroGridCore::CombinedFilter(map), "(a)");
}

TEST(FilterBuilder, TheValueFilterPresetsEqualityAndDatesRestore)
{
    Fixture fx;
    TFiltroGridCore f(fx.grid);
    f.CurrentField = fx.t.FieldByName("OK");
    f.InitialValue = "True";
    FilterControls c;
    f.Open(c);
    EXPECT_EQ(c.op1, 1);
    f.InitialValue = "whatever";
    f.ChangeField("OK", c);
    EXPECT_EQ(c.op1, 2);

    // A date column with a date-time preset takes its date part.
    TFiltroGridCore d(fx.grid);
    d.CurrentField = fx.t.FieldByName("DAY");
    d.InitialValue = "05/03/2024 10:30:00";
    FilterControls dc;
    d.Open(dc);
    EXPECT_EQ(dc.date1, QDate(2024, 3, 5));
    bool missing = false;
    d.Apply("DAY", dc, missing);
    EXPECT_EQ(fx.names(), QStringList({ "it's" }));
    // Reopened: the first date and operator come back, the second picker is untouched.
    TFiltroGridCore e(fx.grid);
    e.CurrentField = fx.t.FieldByName("DAY");
    FilterControls ec;
    ec.date2 = QDate(2000, 1, 1);
    e.Open(ec);
    EXPECT_EQ(ec.op1, 1);
    EXPECT_EQ(ec.date1, QDate(2024, 3, 5));
    EXPECT_EQ(ec.date2, QDate(2000, 1, 1));
    // The field list: every field upper-cased.
    EXPECT_EQ(e.FieldNames(), QStringList({ "NAME", "AMOUNT", "DAY", "OK", "AT" }));
}

} // namespace filterbuildertest
