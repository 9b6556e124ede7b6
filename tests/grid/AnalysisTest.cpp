// The data analysis without its windows: totals of a small sales table by no, one and two
// grouping fields, with the value windows' filters, against totals computed by hand; the
// filter texts of a value window; what the select list may do; cancelling a statement; and
// the analysis definition kept as the project's analysis rule and read back.
#include "grid/core/TAnalisiDBGrigliaCore.h"
#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/core/TRaggruppaSelectCore.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using plat::FieldType;

namespace analysistest {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// REGIONE, CITTA, ANNO, IMPORTO, QTA; the last row has neither region nor city.
void fillSales(plat::MemTable& t)
{
    // The value lists given to AppendRecord below follow this order of fields, so a new field
    // means a new value in each record.
    t.FieldDefs().Add(u("REGIONE"), FieldType::ftString, 20);
    t.FieldDefs().Add(u("CITTA"), FieldType::ftString, 30);
    t.FieldDefs().Add(u("ANNO"), FieldType::ftInteger);
    t.FieldDefs().Add(u("IMPORTO"), FieldType::ftFloat);
    t.FieldDefs().Add(u("QTA"), FieldType::ftInteger);
    t.CreateDataSet();
    t.AppendRecord({ u("Lazio"), u("Roma"), 2023, 100.0, 1 });
    t.AppendRecord({ u("Lazio"), u("Roma"), 2024, 150.5, 2 });
    t.AppendRecord({ u("Lazio"), u("Latina"), 2023, 50.0, 3 });
    t.AppendRecord({ u("Abruzzo"), u("L'Aquila"), 2024, 80.0, 4 });
    t.AppendRecord({ u("Abruzzo"), u("Pescara"), 2023, 20.0, 5 });
    t.AppendRecord({ u("Lombardia"), u("Milano"), 2024, 200.0, 6 });
    // The invalid QVariants go in as nulls. The 10.0 and the 7 of this row tell whether a filter
    // kept it: the full totals are 610.5 and 28, and without this row they are 600.5 and 21.
    t.AppendRecord({ QVariant(), QVariant(), 2024, 10.0, 7 });
}

// The aliases matter as much as the sums: the list of measures, GetCampiShow and the first cell of
// a vertical row all use C_IMPORTO and C_QTA.
const QString kSums = u("SUM(\"IMPORTO\") AS \"C_IMPORTO\",SUM(\"QTA\") AS \"C_QTA\"");

// The result's visible rows as "v1|v2|...", sorted.
QStringList rowsOf(plat::MemTable& r)
{
    // The walk moves the result's own cursor and leaves it at the end, so a test that needs a
    // certain record must go to it again afterwards.
    QStringList out;
    for (r.First(); !r.Eof(); r.Next()) {
        QStringList cells;
        for (plat::Field* f : r.Fields()) {
            if (!f->Visible())
                continue;
            // Nulls get a word of their own, so that an expected row can tell them from an empty
            // text or a zero. Floats go through QString::number, which writes a point whatever the
            // locale and drops trailing zeros: 300.5 gives "300.5" and 200.0 gives "200".
            if (f->IsNull())
                cells << u("NULL");
            else if (f->DataType() == FieldType::ftFloat)
                cells << QString::number(f->AsFloat());
            else
                cells << f->AsString();
        }
        out << cells.join(u'|');
    }
    // Sorting frees the tests from the order in which the groups come out. Expected lists must
    // therefore be written in text order, with "NULL|..." after "Lombardia|...".
    out.sort();
    return out;
}

// The pointer is borrowed from the smart pointer in a's list, so it must not be deleted or kept
// longer than the window. It is null when no window has that field.
TRaggruppaSelectCore* windowOf(TAnalisiDataSetCore& a, const QString& field)
{
    for (const auto& w : a.ValueWindows())
        if (w->FieldName == field)
            return w.get();
    return nullptr;
}

// Ticks exactly the items of texts ("" is the item of the nulls).
void tickOnly(TRaggruppaSelectCore& w, const QStringList& texts)
{
    // Every item is set, ticked or unticked, so the state before does not matter. A text that
    // matches no item is passed over in silence, so a misspelt city would show up only as wrong
    // totals.
    for (int i = 0; i < w.Count(); ++i)
        w.SetChecked(i, texts.contains(w.ItemText(i)));
}

// What a case does to one value window between StartAnalisi and UpdateAnalisi. The defaults keep
// the nulls and do not group, so a case names just what differs.
struct WindowSetting {
    const char* field;
    QStringList ticked; // empty: every value stays ticked
    bool includeNull = true;
    bool groupBy = false;
};

// One run of the analysis: the grouping fields offered, the settings of their windows, and the
// shape and rows that must come out.
struct AggregateCase {
    const char* name;
    const char* groups;
    std::vector<WindowSetting> windows;
    // True when no window groups: the result then has a row for each measure, with its name first.
    // As soon as a window groups, the measures become columns beside the group's value.
    bool vertical;
    QStringList expected;
};

// googletest builds a new fixture for each test, so the sales table is filled afresh and the
// recorded questions start empty: no test can see what another one did.
class AnalysisFixture : public ::testing::Test {
protected:
    void SetUp() override { fillSales(sales); }
    plat::ScopedScriptedUi ui;
    plat::MemTable sales;
};

} // namespace

// The windows exist only after StartAnalisi has read the table, and their settings reach the
// result through UpdateAnalisi, so each case keeps that order. It also takes a new analysis
// object, so no tick carries over from the case before.
TEST_F(AnalysisFixture, TotalsByGroupsAndFiltersMatchTheHandComputedOnes)
{
    // Some of the sums: without Roma, 610.5 - 100 - 150.5 = 360 and 28 - 1 - 2 = 25. The year 2023
    // gives 100 + 50 + 20 = 170 and 1 + 3 + 5 = 9. Grouped by region within 2023, Lazio adds Roma
    // and Latina, 100 + 50 = 150 and 1 + 3 = 4, while Lombardia has no row of that year and does
    // not appear.
    const std::vector<AggregateCase> cases = {
        { "no grouping: one row, shown as a measure a row", "", {}, true,
            { u("C_IMPORTO|610.5"), u("C_QTA|28") } },
        { "grouped by region", "REGIONE", { { "REGIONE", {}, true, true } }, false,
            { u("Abruzzo|100|9"), u("Lazio|300.5|6"), u("Lombardia|200|6"), u("NULL|10|7") } },
        { "grouped by region and year: the year stays a label", "REGIONE,ANNO",
            { { "REGIONE", {}, true, true }, { "ANNO", {}, true, true } }, false,
            { u("Abruzzo|2023|20|5"), u("Abruzzo|2024|80|4"), u("Lazio|2023|150|4"),
                u("Lazio|2024|150.5|2"), u("Lombardia|2024|200|6"), u("NULL|2024|10|7") } },
        { "Roma left out, the nulls kept", "CITTA",
            { { "CITTA", { u("Latina"), u("L'Aquila"), u("Pescara"), u("Milano") }, true } }, true,
            { u("C_IMPORTO|360"), u("C_QTA|25") } },
        { "only L'Aquila, the nulls left out", "CITTA", { { "CITTA", { u("L'Aquila") }, false } },
            true, { u("C_IMPORTO|80"), u("C_QTA|4") } },
        { "a year compares as a number", "ANNO", { { "ANNO", { u("2023") }, false } }, true,
            { u("C_IMPORTO|170"), u("C_QTA|9") } },
        { "two filters joined by AND", "REGIONE,ANNO",
            { { "REGIONE", { u("Lazio") }, false }, { "ANNO", { u("2024") }, false } }, true,
            { u("C_IMPORTO|150.5"), u("C_QTA|2") } },
        { "filtered and grouped", "REGIONE,ANNO",
            { { "REGIONE", { u("Lazio"), u("Abruzzo") }, false, true },
                { "ANNO", { u("2023") }, false } },
            false, { u("Abruzzo|20|5"), u("Lazio|150|4") } },
    };
    for (const AggregateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAnalisiDataSetCore a;
        a.StartAnalisi(sales, kSums, u(c.groups));
        for (const WindowSetting& s : c.windows) {
            TRaggruppaSelectCore* w = windowOf(a, u(s.field));
            // A fatal check, because the lines below go through the pointer.
            ASSERT_NE(w, nullptr) << s.field;
            // An empty list means the ticks are left alone. Passing it to tickOnly would untick
            // everything instead.
            if (!s.ticked.isEmpty())
                tickOnly(*w, s.ticked);
            w->SetIncludeNull(s.includeNull);
            w->SetGroupBy(s.groupBy);
        }
        ASSERT_TRUE(a.UpdateAnalisi());
        EXPECT_EQ(a.Vertical(), c.vertical);
        // The statement is printed when the rows differ, which shows whether the filter or the
        // grouping went wrong.
        EXPECT_EQ(rowsOf(a.Result()), c.expected) << a.LastSql().toStdString();
    }
}

TEST_F(AnalysisFixture, TheStartShowsEveryMeasureAndAWindowPerGroupingFieldTheTableHas)
{
    TAnalisiDataSetCore a;
    // NESSUNO is no field of the table and gets no window, without an error: three names give two
    // windows, and ANNO moves up to index 1.
    a.StartAnalisi(sales, kSums, u("REGIONE,NESSUNO,ANNO"));
    // Fatal, since the lines below index the list.
    ASSERT_EQ(a.ValueWindows().size(), 2u);
    EXPECT_EQ(a.ValueWindows()[0]->FieldName, u("REGIONE"));
    EXPECT_EQ(a.ValueWindows()[0]->Count(), 4); // three regions and the nulls
    // The years 2023 and 2024; no record has a null year, so there is no item for it.
    EXPECT_EQ(a.ValueWindows()[1]->Count(), 2);
    ASSERT_NE(a.Measures(), nullptr);
    EXPECT_EQ(a.Measures()->CheckedItems(), (QStringList { u("C_IMPORTO"), u("C_QTA") }));
    // No window groups yet, so the first result is the vertical one, and these two fields belong
    // to that form.
    EXPECT_EQ(a.Result().FieldByName(u("Valore"))->DisplayFormat(), u("#,##0.00"));
    EXPECT_EQ(a.Result().FieldByName(u("TESTO"))->Size(), 200);
    // The vertical result counts as one group although no window groups; with two windows
    // grouping, the chart label test below expects 2.
    EXPECT_EQ(a.CountGroup(), 1);
}

TEST_F(AnalysisFixture, MeasuresUntickedDisappearFromTheResult)
{
    TAnalisiDataSetCore a;
    a.StartAnalisi(sales, kSums, u("REGIONE"));
    windowOf(a, u("REGIONE"))->SetGroupBy(true);
    ASSERT_TRUE(a.UpdateAnalisi());
    // Items are numbered in the order of the select list, so 1 is C_QTA. The tick alone does not
    // run the analysis; the update after it does.
    a.Measures()->SetChecked(1, false);
    ASSERT_TRUE(a.UpdateAnalisi());
    EXPECT_EQ(a.GetCampiShow(), QStringList { u("C_IMPORTO") });
    EXPECT_EQ(rowsOf(a.Result()),
        (QStringList { u("Abruzzo|100"), u("Lazio|300.5"), u("Lombardia|200"), u("NULL|10") }));
    // Unticking the last one keeps the first: something is always shown.
    a.Measures()->SetChecked(0, false);
    ASSERT_TRUE(a.UpdateAnalisi());
    // C_QTA was already unticked, so this was the last measure. After the update, item 0 is ticked
    // again and the update has still succeeded.
    EXPECT_TRUE(a.Measures()->Checked(0));
}

TEST_F(AnalysisFixture, ChartLabelsJoinTheGroupingValues)
{
    TAnalisiDataSetCore a;
    a.StartAnalisi(sales, kSums, u("REGIONE,ANNO"));
    windowOf(a, u("REGIONE"))->SetGroupBy(true);
    windowOf(a, u("ANNO"))->SetGroupBy(true);
    ASSERT_TRUE(a.UpdateAnalisi());
    EXPECT_EQ(a.CountGroup(), 2);
    QStringList labels;
    plat::MemTable& r = a.Result();
    // GetTitleGroup takes no record as argument: it reads the one the result's cursor stands on.
    // Here r is that same result, not a copy, so moving it moves the label.
    for (r.First(); !r.Eof(); r.Next())
        labels << a.GetTitleGroup();
    // The values are joined with no separator, in the order of the grouping fields: "Lazio" and
    // 2024 give "Lazio2024".
    EXPECT_TRUE(labels.contains(u("Lazio2024"))) << labels.join(u',').toStdString();
    EXPECT_TRUE(labels.contains(u("Abruzzo2023")));
}

TEST_F(AnalysisFixture, NewGroupingFieldsReplaceTheValueWindows)
{
    TAnalisiDataSetCore a;
    a.StartAnalisi(sales, kSums, u("REGIONE"));
    // The select list is not given again: the analysis keeps the table and the measures it was
    // started with and changes just the windows.
    a.UpdateFieldsGroup(u("CITTA,ANNO"));
    ASSERT_EQ(a.ValueWindows().size(), 2u);
    EXPECT_EQ(a.ValueWindows()[0]->FieldName, u("CITTA"));
    EXPECT_TRUE(a.Vertical());
    // The new windows neither group nor filter yet, so these are the totals of the whole table.
    EXPECT_EQ(rowsOf(a.Result()), (QStringList { u("C_IMPORTO|610.5"), u("C_QTA|28") }));
}

TEST_F(AnalysisFixture, MoreThanFortyTickedValuesRunNothingAndSaySo)
{
    plat::MemTable many;
    many.FieldDefs().Add(u("K"), FieldType::ftInteger);
    many.FieldDefs().Add(u("V"), FieldType::ftFloat);
    many.CreateDataSet();
    // Each key is distinct and each V is 1.0, so the sum equals the number of records that pass
    // the filter.
    for (int i = 0; i < 42; ++i)
        many.AppendRecord({ i, 1.0 });
    TAnalisiDataSetCore a;
    a.StartAnalisi(many, u("SUM(V) AS S"), u("K"));
    TRaggruppaSelectCore& w = *a.ValueWindows()[0];
    // With all 42 ticked there is no filter, and the start runs although 42 is over the limit.
    // Unticking one value makes a filter of 41 values necessary, one more than the 40 allowed.
    w.SetChecked(0, false); // 41 of 42 ticked
    // Kept to show that the refused update ran nothing: a new statement would have replaced this
    // text.
    const QString before = a.LastSql();
    EXPECT_FALSE(a.UpdateAnalisi());
    EXPECT_EQ(a.LastSql(), before);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_TRUE(ui->questions().back().text.contains(u("40")));
    w.SetChecked(1, false); // 40 of 42
    EXPECT_TRUE(a.UpdateAnalisi());
    // Exactly 40 values are still accepted, and 40 records of 1.0 add up to 40.
    EXPECT_EQ(rowsOf(a.Result()), (QStringList { u("S|40") }));
}

TEST(AnalysisFilter, TextsOfAValueWindow)
{
    plat::MemTable cities;
    cities.FieldDefs().Add(u("CITTA"), FieldType::ftString, 30);
    cities.CreateDataSet();
    for (const char* c : { "Roma", "Milano", "Napoli", "L'Aquila" })
        cities.AppendRecord({ u(c) });
    // The null record gives the window an item with an empty text, which is why the "every value"
    // case has to tick "" as well.
    cities.AppendRecord({ QVariant() });
    // A filter is a text with a question mark for each ticked value and, apart from it, the values
    // in the same order. An apostrophe therefore needs no doubling in the text. With every value
    // ticked, or none, both parts are empty.
    struct Case {
        const char* name;
        QStringList ticked;
        bool includeNull;
        const char* text;
        QVariantList values;
    } cases[] = {
        { "nulls kept", { u("Roma"), u("Milano") }, true,
            "(\"CITTA\"=? OR \"CITTA\"=? OR \"CITTA\" IS NULL)", { u("Roma"), u("Milano") } },
        { "nulls left out", { u("Roma"), u("Milano") }, false,
            "(\"CITTA\"=? OR \"CITTA\"=? AND \"CITTA\" IS NOT NULL)", { u("Roma"), u("Milano") } },
        { "an apostrophe is a value", { u("L'Aquila") }, true, "(\"CITTA\"=? OR \"CITTA\" IS NULL)",
            { u("L'Aquila") } },
        { "the item of the nulls is the empty text", { u("") }, false,
            "(\"CITTA\"=? AND \"CITTA\" IS NOT NULL)", { u("") } },
        { "every value", { u("Roma"), u("Milano"), u("Napoli"), u("L'Aquila"), u("") }, false, "",
            {} },
        { "no value", {}, true, "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRaggruppaSelectCore w;
        w.SetValues(u("CITTA"), cities);
        // SetValues has to come first, since the items to tick are made from the table's records.
        tickOnly(w, c.ticked);
        w.IncludeNull = c.includeNull;
        // Starts as true, so the check below passes only if GetFiltro itself sets it to false.
        bool tooMany = true;
        const AnalysisFilter f = w.GetFiltro(tooMany);
        EXPECT_FALSE(tooMany);
        EXPECT_EQ(f.text, u(c.text));
        EXPECT_EQ(f.values, c.values);
    }
}

TEST(AnalysisFilter, SearchFindsTheFirstItemThatBeginsWithTheText)
{
    plat::MemTable cities;
    cities.FieldDefs().Add(u("CITTA"), FieldType::ftString, 30);
    cities.CreateDataSet();
    for (const char* c : { "Roma", "Milano", "Mirano" })
        cities.AppendRecord({ u(c) });
    TRaggruppaSelectCore w;
    w.SetValues(u("CITTA"), cities);
    // Items keep the order of the table: Roma 0, Milano 1, Mirano 2. Both "mi" and "MIR" ignore
    // case; "mi" fits two items and gets the lower index.
    EXPECT_EQ(w.Search(u("mi")), 1);
    EXPECT_EQ(w.Search(u("MIR")), 2);
    EXPECT_EQ(w.Search(u("x")), -1);
    // Every text begins with the empty one, so this needs a rule of its own: an empty search finds
    // nothing rather than item 0.
    EXPECT_EQ(w.Search(u("")), -1);
}

TEST_F(AnalysisFixture, TheSelectListOnlyReadsTheTable)
{
    TAnalisiDataSetCore a;
    // The select list is text that becomes part of a statement. One that closes the SELECT and
    // adds further statements must fail with a database error.
    EXPECT_THROW(
        a.StartAnalisi(sales, u("1 AS X FROM QueryQV1; DELETE FROM QueryQV1; SELECT 1"), {}),
        plat::DatabaseError);
    // The source table still has its seven records after the refused text.
    EXPECT_EQ(sales.RecordCount(), 7);
    TAnalisiDataSetCore b;
    // Reading is limited as well: a select list that asks for the database's own list of tables is
    // refused with the same error.
    EXPECT_THROW(b.StartAnalisi(sales, u("(SELECT name FROM pragma_table_list) AS X"), {}),
        plat::DatabaseError);
    // A field name that needs quotes works once quoted, as the definition writes it.
    plat::MemTable odd;
    odd.FieldDefs().Add(u("Prezzo unitario"), FieldType::ftFloat);
    odd.CreateDataSet();
    odd.AppendRecord({ 2.5 });
    odd.AppendRecord({ 4.0 });
    TAnalisiDataSetCore c;
    // AggregateItem puts quotes round both the field and the alias, so the space survives in each:
    // 2.5 + 4.0 comes out under "C_Prezzo unitario" as 6.5.
    c.StartAnalisi(odd, TAnalisiDBGrigliaCore::AggregateItem(u("SUM"), u("Prezzo unitario")), {});
    EXPECT_EQ(rowsOf(c.Result()), QStringList { u("C_Prezzo unitario|6.5") });
}

TEST_F(AnalysisFixture, ACancelledStatementLeavesThePreviousResult)
{
    TAnalisiDataSetCore a;
    a.StartAnalisi(sales, kSums, u("REGIONE"));
    const QStringList before = rowsOf(a.Result());
    int ticks = 0;
    // True lets the statement go on and false cancels it. The first call gives 1 < 2, the second 2
    // < 2, so the cancel comes on the second.
    a.OnProgress = [&ticks] { return ++ticks < 2; };
    // A statement that never ends by itself: only the cancel stops it.
    EXPECT_THROW(a.StartAnalisi(sales,
                     u("(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                       "SELECT COUNT(*) FROM c) AS N"),
                     {}),
        plat::Abort);
    // Exactly two calls: the statement ran long enough to ask twice, and nothing asked again after
    // the cancel.
    EXPECT_EQ(ticks, 2);
    // The second start must not clear or replace the result before its own statement has finished.
    EXPECT_EQ(rowsOf(a.Result()), before);
}

TEST(AnalysisDefinition, ItemsQuoteTheirFieldAndTheOriginSplitsOutsideBrackets)
{
    // A quote inside a field name is doubled in the field and in the alias, as SQL asks of a
    // quoted name: Q"x becomes "Q""x".
    const struct {
        const char* fn;
        const char* field;
        const char* item;
    } items[] = {
        { "SUM", "IMPORTO", "SUM(\"IMPORTO\") AS \"C_IMPORTO\"" },
        { "MIN", "Q\"x", "MIN(\"Q\"\"x\") AS \"C_Q\"\"x\"" },
        { "MAX", "ANNO", "MAX(\"ANNO\") AS \"C_ANNO\"" },
    };
    for (const auto& i : items)
        EXPECT_EQ(TAnalisiDBGrigliaCore::AggregateItem(u(i.fn), u(i.field)), u(i.item));
    // Only commas outside brackets and quotes split the list. The comma in ROUND(AVG(B), 2) and
    // the one in "Y,Z" stay inside their item, so three items come back.
    EXPECT_EQ(TAnalisiDBGrigliaCore::SplitAggregates(
                  u("SUM(A) AS X,ROUND(AVG(B), 2) AS \"Y,Z\",COUNT(*) AS N")),
        (QStringList { u("SUM(A) AS X"), u("ROUND(AVG(B), 2) AS \"Y,Z\""), u("COUNT(*) AS N") }));

    TAnalisiDBGrigliaCore d;
    d.Aggregates = { u("A"), u("B"), u("C") };
    // Both moves return the index where the item ends up. At the ends of the list, and for -1,
    // they return the index they were given and move nothing.
    EXPECT_EQ(d.MoveUp(0), 0);
    EXPECT_EQ(d.MoveDown(2), 2);
    EXPECT_EQ(d.MoveDown(-1), -1);
    // C goes from 2 to 1 and B takes its place, which leaves A, C, B. The three calls before it
    // must have changed nothing for this order to come out.
    EXPECT_EQ(d.MoveUp(2), 1);
    EXPECT_EQ(d.Aggregates, (QStringList { u("A"), u("C"), u("B") }));
}

TEST(AnalysisDefinition, TheRuleKeepsTheDefinitionAndReopensIt)
{
    plat::ScopedScriptedUi ui;
    // One project serves both cases, so the second definition is saved while the first rule is
    // still there and must not overwrite it.
    TImportManager pm;
    struct Case {
        const char* name;
        QStringList aggregates;
        QStringList groups;
        const char* title;
        bool open;
        const char* parameters;
    } cases[] = {
        { "everything", { u("SUM(\"IMPORTO\") AS \"C_IMPORTO\""), u("ROUND(AVG(QTA), 2) AS M") },
            { u("REGIONE"), u("ANNO") }, "Vendite", true,
            "1\u0004REGIONE,ANNO\u0004Vendite\u0004" },
        { "no grouping and no title", { u("COUNT(*) AS N") }, {}, "", false,
            "0\u0004 \u0004 \u0004" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAnalisiDBGrigliaCore d;
        d.mode = TAnalisiDBGrigliaCore::Mode::Query;
        d.QueryName = u("VENDITE_Q");
        d.Aggregates = c.aggregates;
        d.Groups = c.groups;
        d.Title = u(c.title);
        d.OpenAtStart = c.open;
        // Save gives d the number of the rule it made; the lines below use that number to find the
        // rule.
        ASSERT_TRUE(d.Save(pm));
        EXPECT_TRUE(pm.IsProjectAnalisi());
        const tRegola& rule = pm.MapRegole.at(d.RuleNumber);
        EXPECT_EQ(rule.Tipo, kindNumber(RuleKind::Analysis));
        EXPECT_EQ(rule.Destinazione, u("VENDITE_Q"));
        EXPECT_EQ(rule.Colore, plat::clRed);
        EXPECT_EQ(rule.Parametri, u(c.parameters));

        TAnalisiDBGrigliaCore back;
        // Only the number is handed over, so whatever back holds after Load came from the rule and
        // not from d.
        back.RuleNumber = d.RuleNumber;
        ASSERT_TRUE(back.Load(pm));
        EXPECT_EQ(back.Aggregates, c.aggregates);
        EXPECT_EQ(back.Groups, c.groups);
        EXPECT_EQ(back.Title, u(c.title));
        EXPECT_EQ(back.OpenAtStart, c.open);
        EXPECT_EQ(back.QueryName, u("VENDITE_Q"));

        // Saved again it rewrites its own rule, whichever the list has selected.
        const size_t count = pm.MapRegole.size();
        back.Title = u("Altro");
        ASSERT_TRUE(back.Save(pm));
        // With RuleNumber set, Save goes to the existing rule: the count stays the same, and the
        // new title is read under the old number.
        EXPECT_EQ(pm.MapRegole.size(), count);
        EXPECT_EQ(ruleparams::AnalysisParams::decode(pm.MapRegole.at(d.RuleNumber).Parametri).title,
            u("Altro"));
    }
    TAnalisiDBGrigliaCore empty;
    // A definition without aggregates is refused with a message to the user.
    EXPECT_FALSE(empty.Save(pm));
    EXPECT_EQ(ui->questions().back().text, u("Nessun campo analisi specificato"));
    TAnalisiDBGrigliaCore missing;
    // A number no rule has here. Load reports false and leaves the definition empty.
    missing.RuleNumber = 999;
    EXPECT_FALSE(missing.Load(pm));
    EXPECT_TRUE(missing.Aggregates.isEmpty());
}

} // namespace analysistest
