// The texts of the calculated-field, aggregate and CAST dialogs, and the rules their cores keep
// in the model's map (cancel included), without windows or a database.

#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "query/QueryTestSupport.h"
#include "query/core/FieldDistinctValues.h"
#include "query/core/QueryFieldRuleCores.h"
#include "query/core/TGeneric.h"

#include <gtest/gtest.h>

namespace queryfieldrulestest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Stands in for a connection's literal escaping: O'Hara becomes O''Hara. It works on a copy
// because QString::replace changes the string in place.
QString fixStd(const QString& v)
{
    QString out = v;
    return out.replace(QLatin1Char('\''), QLatin1String("''"));
}

// One row of the template table. The name also becomes the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct CaseRow {
    const char* name;
    // In the rows below, 0 gives a WHEN line per value, 2 compares with a date pattern, and 1 and
    // 5 compare with zero.
    int fieldClass;
    QStringList values;
    // False keeps only the first of the values.
    bool perValue;
    bool localSql;
    // Goes after "then" in class 0; the other classes write a fixed 'PROVA' instead.
    const char* result;
    const char* expected;
};

// With no result the class 0 lines end in "then " and a blank for the user to fill in, and an
// empty value still gets its own WHEN ''. With no values at all the CASE has no WHEN line. The
// date and number rows pass values or a result on purpose, to show that these templates ignore
// them; for dates only the local SQL flag changes the pattern.
const CaseRow kCases[] = {
    { "TextPerValue", 0, { q("Rome"), q("O'Hara"), QString() }, true, false, "",
        "CASE CLIENTI.CITY\n\tWHEN 'Rome' then \n\tWHEN 'O''Hara' then \n\tWHEN '' then \nEND AS "
        "CITYCALC" },
    { "TextFirstValueOnly", 0, { q("O'Hara"), q("Rome") }, false, false, "",
        "CASE CLIENTI.CITY\n\tWHEN 'O''Hara' then \nEND AS CITYCALC" },
    { "TextWithFunction", 0, { q("Rome") }, true, false, "UPPER(CLIENTI.NAME)",
        "CASE CLIENTI.CITY\n\tWHEN 'Rome' then UPPER(CLIENTI.NAME)\nEND AS CITYCALC" },
    { "TextWithoutValues", 0, {}, true, false, "", "CASE CLIENTI.CITY\nEND AS CITYCALC" },
    { "DateOutsideLocalSql", 2, { q("x") }, true, false, "",
        "CASE\n\tWHEN CLIENTI.CITY = 'DD/MM/YYYY' then 'PROVA'\nEND AS CITYCALC" },
    { "DateInLocalSql", 2, {}, true, true, "",
        "CASE\n\tWHEN CLIENTI.CITY = 'YYYY-MM-GG' then 'PROVA'\nEND AS CITYCALC" },
    { "Number", 1, { q("1") }, true, false, "UPPER()",
        "CASE\n\tWHEN CLIENTI.CITY > 0 then 'PROVA'\nEND AS CITYCALC" },
    { "Decimal", 5, {}, true, true, "",
        "CASE\n\tWHEN CLIENTI.CITY > 0 then 'PROVA'\nEND AS CITYCALC" },
};

class CaseTemplates : public ::testing::TestWithParam<CaseRow> { };

} // namespace

// The qualified field and the name go in ready-made, so this checks the layout and the escaping of
// values alone, without a model.
TEST_P(CaseTemplates, ComposeTheTemplateOfTheFieldClass)
{
    const CaseRow& c = GetParam();
    QueryFieldRules::CaseTemplate t;
    t.FieldClass = c.fieldClass;
    t.Qualified = q("CLIENTI.CITY");
    t.Values = c.values;
    t.PerValue = c.perValue;
    t.LocalSql = c.localSql;
    t.Result = q(c.result);
    t.Name = q("CITYCALC");
    EXPECT_EQ(QueryFieldRules::ComposeCase(t, fixStd), q(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, CaseTemplates, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueryFieldRules, EveryFunctionItemWithAndWithoutTheField)
{
    const QStringList& items = QueryFieldRules::FunctionItems();
    // Stops the test before items.at() below could go past the end of a shorter list.
    ASSERT_EQ(items.size(), 10);
    // Pairs an item's position in the list with its text for the field T.F and for no field.
    // Without a field the brackets stay and so do fixed arguments: MOD(T.F,2) becomes MOD(,2).
    // Item 0 is the empty choice and gives nothing either way. Positions matter to callers, as the
    // server test picks UPPER as item 9.
    const struct {
        int item;
        const char* with;
        const char* without;
    } rows[] = {
        { 0, "", "" },
        { 1, "ABS(T.F)", "ABS()" },
        { 2, "CEIL(T.F)", "CEIL()" },
        { 3, "EXP(T.F)", "EXP()" },
        { 4, "FLOOR(T.F)", "FLOOR()" },
        { 5, "LOWER(T.F)", "LOWER()" },
        { 6, "MOD(T.F,2)", "MOD(,2)" },
        { 7, "POWER(T.F,2)", "POWER(,2)" },
        { 8, "TRIM(BOTH | LEADING | TRAILING '1' FROM T.F)  ",
            "TRIM(BOTH | LEADING | TRAILING '1' FROM )  " },
        { 9, "UPPER(T.F)", "UPPER()" },
    };
    for (const auto& r : rows) {
        EXPECT_EQ(QueryFieldRules::FunctionResult(items.at(r.item), q("T.F")), q(r.with)) << r.item;
        EXPECT_EQ(QueryFieldRules::FunctionResult(items.at(r.item), QString()), q(r.without))
            << r.item;
    }
}

// The name after the first "END AS " is replaced up to the end of its line, so OLD becomes "new"
// while the later comment line keeps "other". The name goes in as given: quoting it is the
// caller's task.
TEST(QueryFieldRules, RenameCutsTheFirstEndAsLineOnly)
{
    const QString text = q("CASE T.F\n\tWHEN 'a' then 1\nEND AS OLD\n-- END AS other");
    EXPECT_EQ(QueryFieldRules::RenameCase(text, q("\"new\"")),
        q("CASE T.F\n\tWHEN 'a' then 1\nEND AS \"new\"\n-- END AS other"));
    // The user removed the line: the name box changes nothing.
    EXPECT_EQ(QueryFieldRules::RenameCase(q("CASE T.F\nEND"), q("X")), q("CASE T.F\nEND"));
    // Case as written only.
    EXPECT_EQ(QueryFieldRules::RenameCase(q("end as X"), q("Y")), q("end as X"));
}

// Rules store CRLF after every line, the last one included, while the editor works with bare LF
// and no final break. Empty text gets no break, so an empty rule stays empty.
TEST(QueryFieldRules, RuleTextEndsEveryLineWithABreakAndComesBack)
{
    EXPECT_EQ(QueryFieldRules::RuleText(q("A\nB")), q("A\r\nB\r\n"));
    EXPECT_EQ(QueryFieldRules::RuleText(q("A.IMPORTO")), q("A.IMPORTO\r\n"));
    EXPECT_EQ(QueryFieldRules::RuleText(QString()), QString());
    EXPECT_EQ(QueryFieldRules::EditorText(q("A\r\nB\r\n")), q("A\nB"));
}

TEST(QueryFieldRules, CastTextsByMenuItemAndQualifier)
{
    const auto& types = QueryFieldRules::CastTypes();
    // The loop indexes the five expected texts by the size of this list, so a sixth type must stop
    // the test here.
    ASSERT_EQ(types.size(), 5u);
    const char* expected[] = { "CAST (ORDINI.DATA AS DATE)", "CAST (ORDINI.DATA AS Numeric)",
        "CAST (ORDINI.DATA AS TIME)", "CAST (ORDINI.DATA AS TIMESTAMP)",
        "CAST (ORDINI.DATA AS CHAR)" };
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(QueryFieldRules::CastText(q("CAST ("), q("ORDINI"), q("DATA"), q(types[i].text)),
            q(expected[i]));
    // A model without any connection is enough: the texts depend only on its syntax and its alias
    // setting.
    TQueryManagerQV m;
    const QString open = QueryFieldRules::CastOpen(m.SqlSyntax());
    EXPECT_EQ(QueryFieldRules::CastProposal(open, q("ORDINI"), q("DATA")),
        q("CAST (ORDINI.DATA As Date)"));
    // A lower-case field is quoted; the table as the query writes it.
    EXPECT_EQ(
        QueryFieldRules::CastProposal(open, QueryFieldRules::CastQualifier(m, q("ORDINI"), q("A")),
            m.CheckValidFieldName(q("data"))),
        q("CAST (ORDINI.\"data\" As Date)"));
    // MariaDB and MySQL take no blank between CAST and its bracket.
    EXPECT_EQ(QueryFieldRules::CastOpen(plat::sqlSyntaxOf(q("MySQL"))), q("CAST("));
    EXPECT_EQ(QueryFieldRules::CastOpen(plat::sqlSyntaxOf(q("PG"))), q("CAST ("));
    // The alias counts only when the model uses aliases and there is one. "A" was ignored above
    // while the flag was off, and an empty alias now falls back to the table name.
    m.UseAliasQuery = true;
    EXPECT_EQ(QueryFieldRules::CastQualifier(m, q("ORDINI"), q("A")), q("A"));
    EXPECT_EQ(QueryFieldRules::CastQualifier(m, q("ORDINI"), QString()), q("ORDINI"));
}

namespace {

// Builds the rule a dialog is expected to store for CLIENTI.IMPORTO. The expression must already
// carry its final CRLF and the alias its quotes, since whole rules are compared.
tRuleQuery aggregateRule(const char* expr, const char* fn, const char* alias)
{
    tRuleQuery r(trqAggregate, q("CLIENTI"), q("IMPORTO"), q(expr), q(fn), q(alias));
    return r;
}

} // namespace

// Each Store withdraws the rule this dialog stored before, so going through COUNT and AVG to SUM
// leaves one rule. Its key is table, field and function joined: CLIENTI, IMPORTO, SUM.
TEST(AggregateDialogCore, ConfirmStoresOneRuleUnderTableFieldFunction)
{
    TQueryManagerQV m;
    TFunc_sql_dlgCore d(m);
    d.TableName = q("CLIENTI");
    d.FieldName = q("IMPORTO");
    d.Expression = q("A.IMPORTO");
    EXPECT_EQ(d.ProposedName(), q("C_IMPORTO"));
    d.Store(d.Expression, q("COUNT"), d.ProposedName());
    d.Store(d.Expression, q("AVG"), d.ProposedName());
    EXPECT_TRUE(d.Confirm(d.Expression, q("SUM"), d.ProposedName()));
    d.Close();
    ASSERT_EQ(m.Rules.Count(), 1);
    const tRuleQuery* r = m.Rules.Find(q("CLIENTIIMPORTOSUM"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(*r, aggregateRule("A.IMPORTO\r\n", "SUM", "C_IMPORTO"));
    // A stored aggregate is what makes the model group its query.
    EXPECT_TRUE(m.AsGroupByRules());
}

// The alias is quoted on its way into the rule: a lower-case name gets quotes to keep its case,
// and an empty one is stored as a pair of quotes. MAX and MIN give different keys, so the second
// dialog does not disturb the first one's rule.
TEST(AggregateDialogCore, NamesAreQuotedByTheIdentifierRule)
{
    TQueryManagerQV m;
    TFunc_sql_dlgCore d(m);
    d.TableName = q("CLIENTI");
    d.FieldName = q("IMPORTO");
    ASSERT_TRUE(d.Confirm(q("A.IMPORTO"), q("MAX"), q("c_importo")));
    EXPECT_EQ(m.Rules.Find(q("CLIENTIIMPORTOMAX"))->Alias, q("\"c_importo\""));
    TFunc_sql_dlgCore e(m);
    e.TableName = q("CLIENTI");
    e.FieldName = q("IMPORTO");
    ASSERT_TRUE(e.Confirm(q("A.IMPORTO"), q("MIN"), QString()));
    EXPECT_EQ(m.Rules.Find(q("CLIENTIIMPORTOMIN"))->Alias, q("\"\""));
}

// The dialog may only remove rules it put in itself. Here the key it wants first is already taken,
// then it moves to a free one and is closed without Confirm.
TEST(AggregateDialogCore, CancelTakesBackWhatItStoredAndNeverAnEarlierRule)
{
    TQueryManagerQV m;
    const tRuleQuery earlier = aggregateRule("B.IMPORTO\r\n", "SUM", "TOT");
    m.Rules.Insert(q("CLIENTIIMPORTOSUM"), earlier);
    int schemaShown = 0;
    // Counts the schema refreshes: the two stores and the cancelling Close together must cause
    // exactly one.
    m.OnForceShowSchema = [&](QObject*) { ++schemaShown; };
    {
        TFunc_sql_dlgCore d(m);
        d.TableName = q("CLIENTI");
        d.FieldName = q("IMPORTO");
        // SUM is held by the earlier rule: the dialog's rule is dropped, the earlier stays.
        d.Store(q("A.IMPORTO"), q("SUM"), q("C_IMPORTO"));
        EXPECT_EQ(*m.Rules.Find(q("CLIENTIIMPORTOSUM")), earlier);
        // Moving on to COUNT must not take the earlier rule with it.
        d.Store(q("A.IMPORTO"), q("COUNT"), q("C_IMPORTO"));
        // The earlier SUM and the dialog's COUNT.
        EXPECT_EQ(m.Rules.Count(), 2);
        EXPECT_EQ(*m.Rules.Find(q("CLIENTIIMPORTOSUM")), earlier);
        // Closing without Confirm is the cancel; COUNT goes and SUM stays.
        d.Close();
    }
    ASSERT_EQ(m.Rules.Count(), 1);
    EXPECT_EQ(*m.Rules.Find(q("CLIENTIIMPORTOSUM")), earlier);
    EXPECT_EQ(schemaShown, 1);
    // Confirming an empty expression keeps nothing and says so.
    TFunc_sql_dlgCore e(m);
    e.TableName = q("CLIENTI");
    e.FieldName = q("IMPORTO");
    e.Store(QString(), q("AVG"), q("X"));
    EXPECT_FALSE(e.Confirm(QString(), q("AVG"), q("X")));
    e.Close();
    EXPECT_EQ(m.Rules.Count(), 1);
}

// The stored form is turned back into what the dialog edits: the final CRLF comes off the
// expression and the quotes off the name. Confirming with AVG then moves the rule, so the SUM key
// is gone and no second aggregate is left behind.
TEST(AggregateDialogCore, StartingFromAStoredRuleMovesIt)
{
    TQueryManagerQV m;
    m.Rules.Insert(q("CLIENTIIMPORTOSUM"), aggregateRule("A.IMPORTO\r\n", "SUM", "\"tot\""));
    TFunc_sql_dlgCore d(m);
    QString fn, name;
    ASSERT_TRUE(d.StartFromRule(q("CLIENTIIMPORTOSUM"), fn, name));
    EXPECT_EQ(d.Expression, q("A.IMPORTO"));
    EXPECT_EQ(fn, q("SUM"));
    EXPECT_EQ(name, q("tot"));
    ASSERT_TRUE(d.Confirm(d.Expression, q("AVG"), name));
    // mapOf writes key=kind:table.field:expression:function, and 7 is the aggregate kind.
    EXPECT_EQ(querytest::mapOf(m.Rules),
        QStringList { q("CLIENTIIMPORTOAVG=7:CLIENTI.IMPORTO:A.IMPORTO\r\n:AVG") });
}

TEST(CalcFieldEditorCore, StoresUnderTheNameAndCancelTakesTestsBack)
{
    TQueryManagerQV m;
    // A condition placed on purpose under the key the calculated field will want, so that the test
    // has to displace it.
    const tRuleQuery where(trqWhere, q("CLIENTI"), q("CITY"), q("X = 1"), QString(), QString());
    m.Rules.Insert(q("CITYCALC"), where);
    int tested = 0;
    m.OnForceUpdateQuery = [&](QObject*) { ++tested; };
    {
        TQueryFieldEditorDlgCore d(m);
        d.TableName = q("CLIENTI");
        d.FieldName = q("CITY");
        d.StartNew();
        // Empty text is refused before anything runs; the count of 1 below covers both calls.
        EXPECT_FALSE(d.TestQuery(QString(), q("CITYCALC"), nullptr));
        ASSERT_TRUE(d.TestQuery(q("CASE\nEND AS CITYCALC"), q("CITYCALC"), nullptr));
        EXPECT_EQ(tested, 1);
        EXPECT_EQ(m.Rules.Find(q("CITYCALC"))->Kind, trqCalcField);
        // No Save came before this Close, so the tested rule is withdrawn.
        d.Close();
    }
    // The condition the test displaced is back.
    EXPECT_EQ(querytest::mapOf(m.Rules), QStringList { q("CITYCALC=5:CLIENTI.CITY:X = 1:") });

    TQueryFieldEditorDlgCore d(m);
    d.TableName = q("CLIENTI");
    d.FieldName = q("CITY");
    d.StartNew();
    // Stored under A and then saved under B, so A has to disappear from the map.
    d.Store(q("CASE\nEND AS A"), q("A"));
    ASSERT_TRUE(d.Save(q("CASE\nEND AS B"), q("B")));
    d.Close();
    // A rename between two stores leaves one rule, under the last name.
    ASSERT_EQ(m.Rules.Count(), 2);
    const tRuleQuery* r = m.Rules.Find(q("B"));
    ASSERT_NE(r, nullptr);
    tRuleQuery want(
        trqCalcField, q("CLIENTI"), q("CITY"), q("CASE\r\nEND AS B\r\n"), QString(), q("B"));
    EXPECT_EQ(*r, want);
    // Renaming in the editor quotes the name itself, here because of the blank, unlike the bare
    // RenameCase.
    EXPECT_EQ(d.RenameText(q("CASE\nEND AS B"), q("city x")), q("CASE\nEND AS \"city x\""));
}

// The same distinct query with no server at all: the rows sit in memory and local SQL reads them.
// The result isn't sorted here, so the order itself is checked, with NULL first.
TEST(FieldDistinctValues, OverTheRowsASourceHoldsThroughLocalSql)
{
    plat::MemTable t;
    t.FieldDefs().Add(q("CITY"), plat::FieldType::ftString, 20);
    t.CreateDataSet();
    for (const char* v : { "Rome", "O'Hara", "Rome" })
        t.AppendRecord({ q(v) });
    // An invalid QVariant becomes a NULL city, which counts as one distinct value.
    t.AppendRecord({ QVariant() });
    TGeneric source;
    source.OpenMemTable(q("CLIENTI"), t);
    const int before = source.GetDataSet()->RecordCount();
    const auto values = FieldDistinctValues(source, q("CITY"), true);
    EXPECT_EQ(querytest::rowsOf(*values), (QStringList { QString(), q("O'Hara"), q("Rome") }));
    // Running the distinct query neither filters nor uses up the rows the source holds.
    EXPECT_EQ(source.GetDataSet()->RecordCount(), before);
}

} // namespace queryfieldrulestest
