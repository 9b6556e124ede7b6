// The value and text rules in whole phase runs: a small delimited origin (held by the run as
// a memory table) into a SQLite table, each case a list of rules and the destination column
// it leaves, one table per family of rules; then the run-log lines of the values that do not
// evaluate, apply or fit, and the rules that run for a record the loop discards.

#include "RunBench.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "project/core/ValueRuleParams.h"

#include <ostream>
#include <vector>

using namespace runtest;

namespace runvaluerulestest {

namespace {

const QString E1 = QString(QChar(0x0001));
const QString E8 = QString(QChar(0x0008));

QString params(const QStringList& tokens)
{
    QString out;
    for (const QString& t : tokens)
        out += t + QChar(0x0004);
    return out;
}

struct Rule {
    TTipoRegola kind;
    const char* origine;
    const char* destinazione;
    QStringList tokens;
    bool rawText = false; // tokens[0] is the whole parameter text
};

// Rules run after the copy of ID, in the order given; column is the destination field read
// back (ordered by ID), "<null>" standing for a null.
struct LoopCase {
    const char* name;
    QByteArray rows; // origin lines after the header ID;A;B;N
    std::vector<Rule> rules;
    const char* column;
    QStringList expected;
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name;
}

Rule copyRule(const char* from, const char* to)
{
    return Rule { 1, from, to, {}, true };
}

class RuleLoop : public RunTest {
protected:
    void open(const QByteArray& rows)
    {
        writeFile("origine.csv", "ID;A;B;N\r\n" + rows);
        org.csv(dir.path(), qs("ORIGINE.CSV"));
        dest.database("SQLLite Native", db, std::nullopt, table.name, 0);
    }
    void add(const Rule& r)
    {
        rule(r.kind, r.origine, r.destinazione, r.rawText ? r.tokens.value(0) : params(r.tokens));
    }
    void run()
    {
        pm.Importa(false, false, nullptr);
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    }
    QStringList column(const char* field)
    {
        QStringList out;
        for (const QString& v :
            table.column((qs("COALESCE(CAST(") + qs(field) + qs(" AS TEXT), '<null>')"))
                             .toUtf8()
                             .constData(),
                "ID"))
            out << v;
        return out;
    }
    void runCase(const LoopCase& c)
    {
        open(c.rows);
        copy("ID", "ID");
        for (const Rule& r : c.rules)
            add(r);
        run();
        EXPECT_EQ(column(c.column), c.expected) << c.name << "\n" << text().toStdString();
    }

    QString db = path("dest.sqlite");
    ScratchTable table { qs("SQLite"), db, std::nullopt,
        qs("ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(40), B VARCHAR(40), C VARCHAR(8), "
           "N REAL") };
};

class FixedAndCounters : public RuleLoop, public ::testing::WithParamInterface<LoopCase> { };
class StringEdits : public RuleLoop, public ::testing::WithParamInterface<LoopCase> { };
class Conversions : public RuleLoop, public ::testing::WithParamInterface<LoopCase> { };
class ContentMixedSubstring : public RuleLoop, public ::testing::WithParamInterface<LoopCase> { };
class Formulas : public RuleLoop, public ::testing::WithParamInterface<LoopCase> { };
class SeriesAndExpressions : public RuleLoop, public ::testing::WithParamInterface<LoopCase> { };

TEST_P(FixedAndCounters, WriteTheDestination)
{
    runCase(GetParam());
}
TEST_P(StringEdits, WriteTheDestination)
{
    runCase(GetParam());
}
TEST_P(Conversions, WriteTheDestination)
{
    runCase(GetParam());
}
TEST_P(ContentMixedSubstring, WriteTheDestination)
{
    runCase(GetParam());
}
TEST_P(Formulas, WriteTheDestination)
{
    runCase(GetParam());
}
TEST_P(SeriesAndExpressions, WriteTheDestination)
{
    runCase(GetParam());
}

std::string caseName(const ::testing::TestParamInfo<LoopCase>& info)
{
    std::string s = std::to_string(info.index) + "_";
    for (const char* c = info.param.name; *c; ++c)
        s += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Table, FixedAndCounters,
    ::testing::Values(
        LoopCase { "fixed value", "1;x;;\r\n2;y;;\r\n",
            { Rule { kindNumber(RuleKind::FixedValue), " ", "A", { "fisso", "0", "0" } } }, "A",
            { "fisso", "fisso" } },
        // Only into an empty field: the copy before it filled record 1.
        LoopCase { "fixed only if empty", "1;Anna;;\r\n2;;;\r\n",
            { copyRule("A", "A"),
                Rule { kindNumber(RuleKind::FixedValue), " ", "A", { "x", "1", "0" } } },
            "A", { "Anna", "x" } },
        LoopCase { "increment", "1;;;10\r\n2;;;-3\r\n",
            { Rule { kindNumber(RuleKind::Increment), "N", "N", { "5" } } }, "N",
            { "15.0", "2.0" } },
        LoopCase { "counter from its start, every record", "1;;;\r\n2;;;\r\n3;;;\r\n",
            { Rule { kindNumber(RuleKind::AutoIncrement), " ", "N", { "10" } } }, "N",
            { "10.0", "11.0", "12.0" } }),
    caseName);

// Origin edits (side "0") are posted at once, so a copy after them reads the edited text;
// destination edits (side "1") change the record the loop then posts.
INSTANTIATE_TEST_SUITE_P(Table, StringEdits,
    ::testing::Values(LoopCase { "replace on the origin before the copy", "1;a-b-c;;\r\n",
                          { Rule { kindNumber(RuleKind::Replace), "A", " ", { "0", "-", "+" } },
                              copyRule("A", "A") },
                          "A", { "a+b+c" } },
        LoopCase { "replace holding its search text", "1;xax;;\r\n",
            { copyRule("A", "A"),
                Rule { kindNumber(RuleKind::Replace), "A", " ", { "1", "a", "aa" } } },
            "A", { "xaax" } },
        LoopCase { "delete leading on the destination", "1;000123;;\r\n2;0;;\r\n",
            { copyRule("A", "A"),
                Rule { kindNumber(RuleKind::DeleteChars), "A", " ", { "1", "0", "0" } } },
            "A", { "123", "" } },
        LoopCase { "delete a series", "1;Via 123 Roma;;\r\n",
            { Rule { kindNumber(RuleKind::DeleteChars), "A", " ",
                  { "0", E1, "0", "5", "3", "0", "1", E1, "0" } },
                copyRule("A", "A") },
            "A", { "Via  Roma" } },
        LoopCase { "cut at a text", "1;12/34;;\r\n2;56;;\r\n",
            { Rule { kindNumber(RuleKind::CutText), "A", " ", { "0", "/" } }, copyRule("A", "A") },
            "A", { "12", "56" } },
        LoopCase { "extract between two texts", "1;a[bc]d;;\r\n2;none;old;\r\n",
            { Rule { kindNumber(RuleKind::ExtractBetween), "B", " ",
                  { "0", "0", "A", "[", "]", "1", "0", "0" } },
                copyRule("B", "B") },
            "B", { "bc", "old" } },
        LoopCase { "add and pad", "1;12;;\r\n2;12345;;\r\n",
            { copyRule("A", "A"),
                Rule { kindNumber(RuleKind::PadText), "A", " ",
                    { "1", "X", E1, "1", "0", "5", "0" } } },
            "A", { "00X12", "X12345" } }),
    caseName);

INSTANTIATE_TEST_SUITE_P(Table, Conversions,
    ::testing::Values(
        LoopCase { "convert to lower case", "1;ABC;;\r\n",
            { copyRule("A", "A"), Rule { kindNumber(RuleKind::Conversion), " ", "A", { "0" } } },
            "A", { "abc" } },
        LoopCase { "capitalise words", "1;vIA rOMA;;\r\n",
            { Rule { kindNumber(RuleKind::LetterCase), "A", " ", { "0", "2" } },
                copyRule("A", "A") },
            "A", { "Via Roma" } },
        LoopCase { "short copy, last word", "1;Via Roma;;\r\n",
            { Rule { kindNumber(RuleKind::CopyPart), "A", "B", { "1" } } }, "B", { "Roma" } },
        LoopCase { "number format", "1;;1234,567;\r\n",
            { Rule { kindNumber(RuleKind::FormatValue), "B", " ", { "0", "#,##0.00" } },
                copyRule("B", "B") },
            "B", { "1234,57" } },
        LoopCase { "table name", "1;;;\r\n",
            { Rule { kindNumber(RuleKind::TableName), "NULL", "A", { "NULL" }, true } }, "A",
            { "ORIGINE.CSV" } },
        LoopCase { "mask", "1;ABCDEFGH;;\r\n",
            { Rule { kindNumber(RuleKind::Demo), "A", " ", { " " }, true }, copyRule("A", "A") },
            "A", { "AB*DE*GH" } }),
    caseName);

QStringList mix(const char* option)
{
    return { option, E1, "0", "0", E1, "0", "~", "1", E1, "0", E1, E1, E1, "0" };
}

INSTANTIATE_TEST_SUITE_P(Table, ContentMixedSubstring,
    ::testing::Values(LoopCase { "content: empty or not", "1;;;\r\n2;x;;\r\n",
                          { Rule { kindNumber(RuleKind::ContentCondition), "A", "B",
                              { "~3", "vuoto", "pieno" } } },
                          "B", { "vuoto", "pieno" } },
        LoopCase { "content: a formula with origin values", "1;x;;7\r\n",
            { Rule { kindNumber(RuleKind::ContentCondition), "A", "B",
                { "~3", "si", E8 + "org.(N) * 2" } } },
            "B", { "14" } },
        LoopCase { "mixed text: first number", "1;ab 12 cd 34;;\r\n",
            { Rule { kindNumber(RuleKind::MixedText), "A", "B", mix("0") } }, "B", { "12" } },
        LoopCase { "mixed text: count", "1;a,b,,c;;\r\n",
            { Rule { kindNumber(RuleKind::MixedText), "A", "B", { "15", ",", "0", "~" } } }, "B",
            { "3" } },
        LoopCase { "substring between alternatives", "1;Impianto (200x140) Biff.;;\r\n",
            { Rule { kindNumber(RuleKind::Substring), "A", "B",
                { "(", "x", "0", "0", "0", "0", "0" } } },
            "B", { "200" } },
        LoopCase { "substring not found writes nothing", "1;senza;;\r\n",
            { Rule { kindNumber(RuleKind::Substring), "A", "B",
                { "(", ")", "0", "0", "0", "0", "0" } } },
            "B", { "<null>" } }),
    caseName);

INSTANTIATE_TEST_SUITE_P(Table, Formulas,
    ::testing::Values(LoopCase { "origin value and decimal comma", "1;;;10\r\n2;;;2,5\r\n",
                          { Rule { kindNumber(RuleKind::Formula), " ", "N", { "org.(N)*1,5" } } },
                          "N", { "15.0", "3.75" } },
        LoopCase { "destination value", "1;;;4\r\n",
            { copyRule("N", "N"),
                Rule { kindNumber(RuleKind::Formula), " ", "N", { "dest.(N)*dest.(N)" } } },
            "N", { "16.0" } },
        // The condition reads the origin record; a false one only skips the formula.
        LoopCase { "condition", "1;si;;3\r\n2;no;;3\r\n",
            { Rule { kindNumber(RuleKind::Formula), " ", "N",
                { "org.(N)+1", "1", "org.(A)", "0", "2", "si" } } },
            "N", { "4.0", "<null>" } },
        // A text field enters as its number, one value: it cannot change the expression (a
        // text that reads as no number is 0), and its sign stays.
        LoopCase { "text value stays a value", "1;1) + (2;;\r\n2;-3;;\r\n",
            { Rule { kindNumber(RuleKind::Formula), " ", "N", { "org.(A)*2" } } }, "N",
            { "0.0", "-6.0" } }),
    caseName);

INSTANTIATE_TEST_SUITE_P(Table, SeriesAndExpressions,
    ::testing::Values(
        LoopCase { "series after four digits", "1;ORD 2023-0017 X;;\r\n2;ORD 20231-17;;\r\n",
            { Rule { kindNumber(RuleKind::Series), "A", "B", { "4", "0", "0" } } }, "B",
            { "-0017 X", "ORD 20231-17" } },
        LoopCase { "series by position", "1;ABCDEF;;\r\n",
            { Rule { kindNumber(RuleKind::Series), "A", "B",
                { "4", "0", "0", "0", " ", "1", "2", "3" } } },
            "B", { "BCD" } },
        LoopCase { "expression on the origin record", "1;;;10\r\n2;;;2,5\r\n",
            { Rule { kindNumber(RuleKind::Expression), " ", "N", { "N * 2" }, true } }, "N",
            { "20.0", "5.0" } },
        LoopCase { "expression on the destination record", "1;ab;;4\r\n",
            { copyRule("N", "N"), copyRule("A", "A"),
                Rule { kindNumber(RuleKind::Expression), "2", "N", { "N + LENGTH(A)" }, true } },
            "N", { "6.0" } }),
    caseName);

TEST_F(RuleLoop, FixedValueReadsTheProjectVariablesOnTheRecordPath)
{
    pm.AddVarSost(qs("#CLIENTE#=ROSSI"));
    runCase(LoopCase { "fixed project variable", "1;;;\r\n",
        { Rule { kindNumber(RuleKind::FixedValue), " ", "A", { "#CLIENTE#", "0", "0" } } }, "A",
        { "ROSSI" } });
}

// What does not evaluate, apply or fit is a log line naming the origin record; the record is
// still imported with what the other rules wrote.
TEST_F(RuleLoop, ValuesThatFailAreLoggedWithTheirRecord)
{
    open("1;a-b-c;;10\r\n2;ok;;12,5\r\n");
    copy("ID", "ID");
    copy("A", "C");
    rule(kindNumber(RuleKind::Formula), " ", "N", params({ "1/(org.(N)-10)" }));
    rule(kindNumber(RuleKind::Replace), "C", " ", params({ "1", "-", "---" }));
    rule(kindNumber(RuleKind::FormatValue), "N", " ", params({ "0", "'none'" }));
    // A series deletion without its series number.
    rule(kindNumber(RuleKind::DeleteChars), "A", " ", params({ "0", E1, "0", "5", "3", "0" }));
    run();
    EXPECT_EQ(column("N"), (QStringList { qs("<null>"), qs("0.4") }));
    EXPECT_EQ(column("C"), (QStringList { qs("a---b---"), qs("ok") }));
    const QStringList e53 = linesStarting(qs("[E53]"));
    ASSERT_EQ(e53.size(), 1) << text().toStdString();
    EXPECT_TRUE(e53[0].startsWith(qs("[E53]Record [Org.P1].(1) "))) << e53[0].toStdString();
    const QStringList e54 = linesStarting(qs("[E54]"));
    ASSERT_EQ(e54.size(), 1) << text().toStdString();
    EXPECT_TRUE(e54[0].startsWith(qs("[E54]Record [Org.P1].(1) C: a---b---c")))
        << e54[0].toStdString();
    EXPECT_EQ(linesStarting(qs("[E52]Record [Org.P1].(")).size(), 2) << text().toStdString();
    EXPECT_EQ(linesStarting(qs("[E108] unspecified series or incorrect serial number")).size(), 2);
    EXPECT_EQ(pm.LastRunCounts.inserted, 2);
}

// The rules that only read the origin record never put it into edit mode or post it.
TEST_F(RuleLoop, RulesThatReadTheOriginDoNotPostIntoIt)
{
    open("1;Via Roma (12);a,b;3\r\n2;x;;\r\n");
    bool isMemory = false;
    plat::DataSet* origin = org.imp.GetDB(isMemory);
    int edits = 0;
    origin->BeforeEdit = [&](plat::DataSet&) { ++edits; };
    origin->BeforePost = [&](plat::DataSet&) { ++edits; };
    copy("ID", "ID");
    rule(kindNumber(RuleKind::ContentCondition), "A", "B", params({ "~3", "vuoto", "pieno" }));
    rule(kindNumber(RuleKind::MixedText), "A", "C", params(mix("0")));
    rule(kindNumber(RuleKind::CopyPart), "A", "A", params({ "0" }));
    rule(kindNumber(RuleKind::Substring), "A", "C", params({ "(", ")", "0", "0", "0", "0", "0" }));
    rule(kindNumber(RuleKind::Formula), " ", "N", params({ "org.(N)*2" }));
    rule(kindNumber(RuleKind::Series), "A", "B", params({ "2", "0", "0" }));
    rule(kindNumber(RuleKind::Expression), " ", "N", qs("N + 1"));
    rule(kindNumber(RuleKind::Increment), "N", "N", params({ "1" }));
    rule(kindNumber(RuleKind::FixedValue), " ", "C", params({ "k", "1", "0" }));
    run();
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(column("A"), (QStringList { qs("Via "), qs("x") }));
    EXPECT_EQ(column("C"), (QStringList { qs("12"), qs("k") }));
    origin->BeforeEdit = nullptr;
    origin->BeforePost = nullptr;
}

// Kinds 26 and 47 run for every record, accepted or not; a rejected record is still not
// written, and its masking reaches only the run's copy of the origin.
TEST_F(RuleLoop, RulesOnADiscardedRecordDoNotSaveIt)
{
    open("1;ABCDEF;Roma;\r\n2;GHIJKL;Pisa;\r\n");
    copy("ID", "ID");
    rule(kindNumber(RuleKind::AcceptOrigin), "B", " ", params({ "0", "2", "Roma" }));
    rule(kindNumber(RuleKind::Demo), "A", " ", qs(" "));
    rule(kindNumber(RuleKind::TableName), "NULL", "B", qs("NULL"));
    copy("A", "A");
    run();
    EXPECT_EQ(column("ID"), QStringList { qs("1") });
    EXPECT_EQ(column("A"), QStringList { qs("AB*DE*") });
    EXPECT_EQ(column("B"), QStringList { qs("ORIGINE.CSV") });
    EXPECT_EQ(pm.LastRunCounts.discarded, 1);
}

// A new-field rule, ticked or not, gives the origin table its column with the type and size
// of the rule once the run has opened the table; the rules of the run then read and write it
// like any other column.
TEST_F(RuleLoop, NewFieldRuleAddsItsColumnWithTheRulesTypeAndSize)
{
    open("1;x;;\r\n2;y;;\r\n");
    const int n = rule(
        kindNumber(RuleKind::AddField), " ", " ", params({ "0", "EXTRA", "ftInteger", "0" }));
    pm.MapRegole[n].Attiva = false;
    rule(kindNumber(RuleKind::AddField), " ", " ", params({ "0", "NOTE", "ftString", "25" }));
    copy("ID", "ID");
    rule(kindNumber(RuleKind::ExtractBetween), "NOTE", " ",
        params({ "0", "0", "A", "[", E1, "1", "1", "0" }));
    rule(kindNumber(RuleKind::PadText), "NOTE", " ", params({ "0", "<", ">" }));
    copy("NOTE", "A");
    run();
    EXPECT_EQ(column("A"), (QStringList { qs("<x>"), qs("<y>") }));
    bool isMemory = false;
    plat::DataSet* ds = org.imp.GetDB(isMemory);
    ASSERT_NE(ds->FindField(qs("EXTRA")), nullptr);
    EXPECT_EQ(ds->FindField(qs("EXTRA"))->DataType(), plat::FieldType::ftInteger);
    ASSERT_NE(ds->FindField(qs("NOTE")), nullptr);
    EXPECT_EQ(ds->FindField(qs("NOTE"))->Size(), 25);
    EXPECT_EQ(ds->RecordCount(), 2);
    // A second run finds the columns there and adds nothing.
    table.exec(qs("DELETE FROM ") + table.quoted());
    run();
    EXPECT_EQ(ds->FieldCount(), 6);
    EXPECT_EQ(column("A"), (QStringList { qs("<x>"), qs("<y>") }));
}

// Rules as their editors store them through the kinds' codecs, with an empty value in the
// text: the value is the empty text, never the mark that stands for it there.
TEST_F(RuleLoop, FixedEmptyValueStoredByItsCodecWritesTheEmptyText)
{
    ruleparams::FixedValueParams fixed; // the empty value, always written
    runCase(LoopCase { "fixed empty value", "1;Anna;;\r\n2;;;\r\n",
        { copyRule("A", "A"),
            Rule { kindNumber(RuleKind::FixedValue), " ", "A", { fixed.encode() }, true } },
        "A", { "", "" } });
}

// The formula's condition compares with the empty text stored as its empty mark.
TEST_F(RuleLoop, FormulaConditionOnAnEmptyValueStoredByItsCodec)
{
    ruleparams::FormulaParams formula;
    formula.formula = qs("org.(N)+1");
    formula.hasCondition = true;
    formula.applyIf = true;
    formula.conditionField = qs("org.(A)");
    formula.page = 0;
    formula.condition = 2;
    runCase(LoopCase { "formula where a field is empty", "1;;;3\r\n2;x;;3\r\n",
        { Rule { kindNumber(RuleKind::Formula), " ", "N", { formula.encode() }, true } }, "N",
        { "4.0", "<null>" } });
}

} // namespace

} // namespace runvaluerulestest
