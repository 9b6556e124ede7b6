// The value rules on the run's records: fixed values, counters, increments, new fields,
// formulas and the content rule.

#include "WriterFixture.h"

#include "endpoints/core/TImporter.h"
#include "expr/core/TEditExpCore.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"

#include <QDate>

#include <ostream>

using namespace enginetest;

namespace writervaluerulestest {

namespace {

// A single blank, passed as the first argument to rules that are tested without an origin field.
// The increment and content tests pass a real origin field name in that place.
const QString B = QStringLiteral(" ");

// Gives each value rule one origin record to read and an open destination record to write into. A
// test runs a rule on that open record and reads the field back as text through d(), where a null
// field shows as <null>.
class ValueRules : public WriterTest {
protected:
    void SetUp() override
    {
        // This override hides the base SetUp, so the base version has to be called explicitly.
        WriterTest::SetUp();
        // Values are matched to fields by position, which leaves M null. The formula and
        // comparison cases on a missing value depend on that, and many expected results depend on
        // PREZZO and N both being 10.
        origin({ { QStringLiteral("PREZZO"), plat::FieldType::ftFloat },
                   { QStringLiteral("T"), plat::FieldType::ftString, 40 },
                   { QStringLiteral("N"), plat::FieldType::ftInteger },
                   { QStringLiteral("M"), plat::FieldType::ftInteger } },
            { 10.0, QStringLiteral("abc"), 10, QVariant() });
        destination({ { QStringLiteral("I"), plat::FieldType::ftInteger },
            { QStringLiteral("F"), plat::FieldType::ftFloat },
            { QStringLiteral("S"), plat::FieldType::ftString, 40 },
            { QStringLiteral("D"), plat::FieldType::ftDateTime },
            { QStringLiteral("QTA"), plat::FieldType::ftInteger } });
    }
    // Posts the destination record and begins the next one.
    void nextRecord()
    {
        // d() reads the current record, so callers collect their results before calling this.
        // After the last call an empty record is still open.
        dest->Post();
        dest->Append();
    }
};

// ---- fixed value ----

struct FixedCase {
    const char* name;
    const char* field;
    // Positional: the value to write, then 1 to write only if the field is empty, then a selector
    // that matters for date fields.
    QStringList tokens;
    QString before; // null: the field is null
    QString expected;
};

// GoogleTest finds this through the type's namespace and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const FixedCase& c, std::ostream* os)
{
    *os << c.name;
}

class FixedValue : public ValueRules, public ::testing::WithParamInterface<FixedCase> { };

TEST_P(FixedValue, Writes)
{
    const FixedCase& c = GetParam();
    // A null text leaves the field as the new record has it, so the "only if empty" rows can tell
    // an untouched field from a filled one.
    if (!c.before.isNull())
        dest->FieldByName(QString::fromLatin1(c.field))->setAsString(c.before);
    writer().WriteRegolaFisso(B, QString::fromLatin1(c.field), params(c.tokens));
    EXPECT_EQ(d(c.field), c.expected) << c.name;
}

// Read once at program start. It must stand before the table that uses it, since globals in a
// source file are initialised in order.
const QString year = QString::number(QDate::currentDate().year());

// For a date field the third token picks the day: 2 gives 1 January and 3 gives 31 December. E1
// keeps the value's place without giving a value, unlike the bare empty token in the shift row.
// The last row shows that text which is not an integer leaves the earlier 5 in place.
INSTANTIATE_TEST_SUITE_P(Table, FixedValue,
    ::testing::Values(FixedCase { "text", "S", { "0", "0", "1" }, QString(), "0" },
        FixedCase { "text only if empty, empty", "S", { "x", "1", "0" }, QString(), "x" },
        FixedCase { "text only if empty, full", "S", { "x", "1", "0" }, "old", "old" },
        FixedCase { "first of January", "D", { E1, "0", "2" }, QString(), "01/01/" + year },
        FixedCase { "31 December", "D", { E1, "0", "3" }, QString(), "31/12/" + year },
        // An empty value token is skipped: the flag becomes the value.
        FixedCase { "empty value shifts", "S", { "", "0", "2" }, QString(), "0" },
        FixedCase { "integer", "I", { "42" }, QString(), "42" },
        FixedCase { "integer not a number", "I", { "4x" }, "5", "5" }),
    caseName<FixedCase>);

TEST_F(ValueRules, FixedValueTodayIntoADate)
{
    // Selector 1 means today, and the value token "0" plays no part in the result. The comparison
    // is made on the date alone, so a time of day would not matter.
    writer().WriteRegolaFisso(B, QStringLiteral("D"), params({ "0", "0", "1" }));
    EXPECT_EQ(dest->FieldByName(QStringLiteral("D"))->AsDate(), QDate::currentDate());
}

TEST_F(ValueRules, FixedValueReplacesProjectVariables)
{
    // The entry is name=value. The rule looks the name up in its value token, so ROSSI and not the
    // placeholder reaches the field.
    pm.AddVarSost(QStringLiteral("#CLIENTE#=ROSSI"));
    writer().WriteRegolaFisso(B, QStringLiteral("S"), params({ "#CLIENTE#", "0", "0" }));
    EXPECT_EQ(d("S"), QStringLiteral("ROSSI"));
}

// ---- counters ----

TEST_F(ValueRules, AutoIncCountsFromStart)
{
    // The start is the number before the first one handed out: 0 makes the first record 1.
    pm.AutoIncStart = 0;
    QStringList got;
    for (int i = 0; i < 5; ++i) {
        writer().WriteRegolaAutoInc(B, QStringLiteral("I"), params({ "1" }));
        got << d("I");
        nextRecord();
    }
    EXPECT_EQ(got, QStringList({ "1", "2", "3", "4", "5" }));
}

// Both rules draw from one running number although they fill different fields: the first record
// takes 1 and 2, the second 3 and 4.
TEST_F(ValueRules, TwoAutoIncRulesShareTheCounter)
{
    pm.AutoIncStart = 0;
    QStringList got;
    for (int i = 0; i < 3; ++i) {
        writer().WriteRegolaAutoInc(B, QStringLiteral("I"), params({ "1" }));
        writer().WriteRegolaAutoInc(B, QStringLiteral("QTA"), params({ "1" }));
        got << d("I") + "/" + d("QTA");
        nextRecord();
    }
    EXPECT_EQ(got, QStringList({ "1/2", "3/4", "5/6" }));
}

// The third token set to 1 protects a field that has a value. A skipped write uses up no number,
// which is why the next record gets 1 and not 2.
TEST_F(ValueRules, AutoIncOnlyIfEmptyKeepsTheNumber)
{
    pm.AutoIncStart = 0;
    dest->FieldByName(QStringLiteral("I"))->setAsInteger(7);
    writer().WriteRegolaAutoInc(B, QStringLiteral("I"), params({ "1", "0", "1" }));
    EXPECT_EQ(d("I"), QStringLiteral("7"));
    nextRecord();
    writer().WriteRegolaAutoInc(B, QStringLiteral("I"), params({ "1", "0", "1" }));
    EXPECT_EQ(d("I"), QStringLiteral("1"));
}

// "Last number + 1" is the highest + 1, also when the highest is not the last record.
TEST_F(ValueRules, AutoIncContinuesAfterTheHighest)
{
    // The highest value sits in the middle, so taking the last record's 12 would give 13 instead
    // of 42.
    for (int v : { 5, 41, 12 }) {
        dest->FieldByName(QStringLiteral("I"))->setAsInteger(v);
        nextRecord();
    }
    // The loop leaves an open record behind, and the preparation refuses to run while one is being
    // built.
    dest->Cancel();
    // With the start at 0, the 42 below can only come from the numbers already in the table.
    pm.AutoIncStart = 0;
    const QString p = params({ "1", "1", "0" });
    writer().PrepareRegolaAutoInc(QStringLiteral("NUM"), QStringLiteral("I"), p);
    // The counter entry holds the highest number found, not the next one. The write adds the step:
    // 41 becomes 42.
    EXPECT_EQ(pm.ListaContatori, QStringList({ "NUM;41" }));
    dest->Append();
    writer().WriteRegolaAutoInc(B, QStringLiteral("I"), p);
    EXPECT_EQ(d("I"), QStringLiteral("42"));
    nextRecord();
    writer().WriteRegolaAutoInc(B, QStringLiteral("I"), p);
    EXPECT_EQ(d("I"), QStringLiteral("43"));
}

// SetUp leaves a destination record open, so preparing straight away must throw. The preparation
// belongs before the first Append of a run.
TEST_F(ValueRules, AutoIncPrepareOnARecordBeingBuiltFails)
{
    EXPECT_THROW(writer().PrepareRegolaAutoInc(B, QStringLiteral("I"), params({ "1", "1", "0" })),
        plat::DataSetError);
}

// The amount is added to the origin value: 10 and -1 give 9. An amount that is not a number counts
// as 0, so PREZZO arrives as 10. A missing origin field throws, whereas the content rule passes
// over it in silence.
TEST_F(ValueRules, Increment)
{
    writer().WriteRegolaIncrementa(QStringLiteral("N"), QStringLiteral("I"), params({ "-1" }));
    EXPECT_EQ(d("I"), QStringLiteral("9"));
    writer().WriteRegolaIncrementa(QStringLiteral("PREZZO"), QStringLiteral("F"), params({ "x" }));
    EXPECT_EQ(d("F"), QStringLiteral("10"));
    EXPECT_THROW(writer().WriteRegolaIncrementa(
                     QStringLiteral("NONE"), QStringLiteral("I"), params({ "1" })),
        plat::DataSetError);
}

// ---- new field ----

TEST_F(ValueRules, NewFieldKeepsTheRecords)
{
    // The table comes with a record already open, so the first row is filled and posted without an
    // Append. The other two rows are added whole.
    auto table = enginetest::table({ { QStringLiteral("A"), plat::FieldType::ftString, 10 } });
    table->FieldByName(QStringLiteral("A"))->setAsString(QStringLiteral("r1"));
    table->Post();
    for (const char* v : { "r2", "r3" })
        table->AppendRecord({ QString::fromLatin1(v) });
    TImporter imp;
    // The importer only borrows the table; the local pointer keeps ownership.
    imp.DataSet = table.get();
    pm.SetImporter(&imp, nullptr, nullptr);
    // After the leading token come the name, the type and the size of the field to create.
    pm.WriteRegolaNewField(params({ "0", "NUOVO", "ftString", "20" }));
    ASSERT_NE(table->FindField(QStringLiteral("NUOVO")), nullptr);
    EXPECT_EQ(table->FindField(QStringLiteral("NUOVO"))->Size(), 20);
    EXPECT_EQ(table->RecordCount(), 3);
    QStringList rows;
    // Walks the whole table to show that adding the field kept the rows and their order, and left
    // the new field null in each of them.
    for (table->First(); !table->Eof(); table->Next())
        rows << table->FieldByName(QStringLiteral("A"))->AsString() + "/"
                + shown(*table->FieldByName(QStringLiteral("NUOVO")));
    EXPECT_EQ(rows, QStringList({ "r1/<null>", "r2/<null>", "r3/<null>" }));
    // A field that exists already changes nothing.
    pm.WriteRegolaNewField(params({ "0", "A", "ftInteger", "4" }));
    // A was requested again with another type and size, yet the count stays at two: A and NUOVO.
    EXPECT_EQ(table->FieldCount(), 2);
    // imp is local to this test, so pm must let go of it before it is destroyed.
    pm.SetImporter(nullptr, nullptr, nullptr);
    imp.DataSet = nullptr;
}

// ---- formula ----

struct FormulaCase {
    const char* name;
    QString formula;
    QString expected; // F after the rule; "<null>": nothing written
};

void PrintTo(const FormulaCase& c, std::ostream* os)
{
    *os << c.name;
}

class Formula : public ValueRules, public ::testing::WithParamInterface<FormulaCase> { };

// Runs each formula twice, first directly and then with an expression edit attached to pm, and
// expects the same result both ways.
TEST_P(Formula, Evaluates)
{
    const FormulaCase& c = GetParam();
    dest->FieldByName(QStringLiteral("QTA"))->setAsInteger(3);
    writer().WriteRegolaFormula(B, QStringLiteral("F"), params({ c.formula }));
    EXPECT_EQ(d("F"), c.expected) << c.name;
    TEditExpCore edit;
    pm.EditExpression = &edit;
    // Without this the second run could write nothing and still pass on the value left by the
    // first.
    dest->FieldByName(QStringLiteral("F"))->Clear();
    writer().WriteRegolaFormula(B, QStringLiteral("F"), params({ c.formula }));
    EXPECT_EQ(d("F"), c.expected) << c.name << " (through the edit)";
    // The rule must leave the edit empty, so no expression text stays behind after the evaluation.
    EXPECT_TRUE(edit.Text().isEmpty());
    // The edit is a local object, so pm must not keep its address. A failed EXPECT does not leave
    // the test, so this line is still reached.
    pm.EditExpression = nullptr;
}

// The comma is the decimal mark both in the formula and in the shown result: 10 * 1,22 is 12,2. In
// "2org.(PREZZO)" the value is multiplied, giving 20 and not 210. M is null and counts as 0, so
// the power row is 2^0 = 1. The last three rows cannot be evaluated and leave F null.
INSTANTIATE_TEST_SUITE_P(Table, Formula,
    ::testing::Values(FormulaCase { "decimal comma", "org.(PREZZO)*1,22", "12,2" },
        FormulaCase { "destination field", "dest.(QTA)*org.(PREZZO)", "30" },
        FormulaCase { "twice", "org.(PREZZO)+org.(PREZZO)", "20" },
        // A value next to digits stays one value.
        FormulaCase { "value next to digits", "2org.(PREZZO)", "20" },
        FormulaCase { "power of a negative", "2^org.(M)", "1" },
        FormulaCase { "upper-case prefix", "ORG.(PREZZO)", "<null>" },
        FormulaCase { "division by zero", "1/0", "<null>" },
        FormulaCase { "no closing bracket", "org.(PREZZO", "<null>" }),
    caseName<FormulaCase>);

// The origin value -2 is put in as a unit and the powers run from left to right: 3^-2 is 1/9, and
// its square is 1/81. Working out (-2)^2 first would give 81.
TEST_F(ValueRules, FormulaNegativeValueIsOneValue)
{
    org->Edit();
    org->FieldByName(QStringLiteral("PREZZO"))->setAsFloat(-2);
    org->Post();
    writer().WriteRegolaFormula(B, QStringLiteral("F"), params({ "3^org.(PREZZO)^2" }));
    // (3^-2)^2, not 3^-2^2 read otherwise.
    EXPECT_NEAR(dest->FieldByName(QStringLiteral("F"))->AsFloat(), 1.0 / 81, 1e-12);
}

// A formula that does not evaluate is a log line with the record, not a quiet 0.
TEST_F(ValueRules, FormulaFailureIsLogged)
{
    // A starting value other than 0 shows whether the failed formula left the field alone or wrote
    // a 0.
    dest->FieldByName(QStringLiteral("F"))->setAsFloat(5);
    writer().WriteRegolaFormula(B, QStringLiteral("F"), params({ "1/0" }));
    EXPECT_EQ(d("F"), QStringLiteral("5"));
    // An ASSERT, because the next check reads the first line and must not run on an empty list.
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(
        lines()[0].startsWith(QStringLiteral("[E53]Record [Org.P1].(1) 1/0 (Division by zero)")))
        << lines()[0].toStdString();
}

// The condition is the accept test on the origin or destination field; one that fails only
// skips the formula (no discarded-record line).
TEST_F(ValueRules, FormulaCondition)
{
    // Text page, "is equal to the value".
    writer().WriteRegolaFormula(
        B, QStringLiteral("F"), params({ "org.(PREZZO)*2", "1", "org.(T)", "0", "2", "zzz" }));
    // T holds "abc", so comparing it with "zzz" fails. The tokens after the formula are the
    // condition flag, the field to test, the page, the operator and the value to compare with.
    EXPECT_EQ(d("F"), QStringLiteral("<null>"));
    EXPECT_TRUE(lines().isEmpty());
    writer().WriteRegolaFormula(
        B, QStringLiteral("F"), params({ "org.(PREZZO)*2", "1", "org.(T)", "0", "2", "abc" }));
    EXPECT_EQ(d("F"), QStringLiteral("20"));
    // A condition with the dest prefix reads the record being built, so S has to be filled before
    // the rule runs.
    dest->FieldByName(QStringLiteral("S"))->setAsString(QStringLiteral("abc"));
    dest->FieldByName(QStringLiteral("F"))->Clear();
    writer().WriteRegolaFormula(
        B, QStringLiteral("F"), params({ "org.(PREZZO)*3", "1", "dest.(S)", "0", "2", "abc" }));
    EXPECT_EQ(d("F"), QStringLiteral("30"));
    // Without the flag the condition is not looked at.
    writer().WriteRegolaFormula(
        B, QStringLiteral("F"), params({ "org.(PREZZO)*4", "0", "org.(T)", "0", "2", "zzz" }));
    // The comparison with "zzz" would fail, but the flag is 0, so 10 * 4 is written.
    EXPECT_EQ(d("F"), QStringLiteral("40"));
}

// CheckCampo returns the name between the brackets and reports the side: true for org, false for
// dest. FixFormula changes its argument in place, turning decimal commas into points.
TEST(FormulaHelpers, CheckCampoAndFixFormula)
{
    bool side = false;
    EXPECT_EQ(
        RuleWriter::CheckCampo(QStringLiteral("org.(CODICE)"), side), QStringLiteral("CODICE"));
    EXPECT_TRUE(side);
    EXPECT_EQ(
        RuleWriter::CheckCampo(QStringLiteral("dest.(CODICE)"), side), QStringLiteral("CODICE"));
    EXPECT_FALSE(side);
    // The dest call left this false. Setting it to true shows that a name without a prefix returns
    // an empty text and does not touch the flag.
    side = true;
    EXPECT_EQ(RuleWriter::CheckCampo(QStringLiteral("CODICE"), side), QString());
    EXPECT_TRUE(side);
    QString f = QStringLiteral("1,5+2,25");
    RuleWriter::FixFormula(f);
    EXPECT_EQ(f, QStringLiteral("1.5+2.25"));
    // A comma with no digit after it is converted as well.
    f = QStringLiteral("3,");
    RuleWriter::FixFormula(f);
    EXPECT_EQ(f, QStringLiteral("3."));
}

// ---- content rule ----

struct ContentCase {
    const char* name;
    QString origin; // T's text; null: null
    // Positional: the test, the value if it holds, the value if it fails, 1 to match the text
    // anywhere, 1 to leave the field alone on failure, then a comparison selector and its operand.
    // Tokens at the end may be left out.
    QStringList tokens;
    QString expected; // S after the rule
};

void PrintTo(const ContentCase& c, std::ostream* os)
{
    *os << c.name;
}

class Content : public ValueRules, public ::testing::WithParamInterface<ContentCase> { };

TEST_P(Content, ChoosesTheValue)
{
    const ContentCase& c = GetParam();
    org->Edit();
    // Null and empty text are separate inputs here, so a null case clears the field instead of
    // storing an empty string.
    if (c.origin.isNull())
        org->FieldByName(QStringLiteral("T"))->Clear();
    else
        org->FieldByName(QStringLiteral("T"))->setAsString(c.origin);
    org->Post();
    // This text shows when the rule writes nothing, and its six letters are the expected result of
    // the Len case. QTA is 15 so that adding N gives 25.
    dest->FieldByName(QStringLiteral("S"))->setAsString(QStringLiteral("before"));
    dest->FieldByName(QStringLiteral("QTA"))->setAsInteger(15);
    writer().WriteRegolaContenuto(QStringLiteral("T"), QStringLiteral("S"), params(c.tokens));
    EXPECT_EQ(d("S"), c.expected) << c.name;
}

// Put in front of a value token, this character makes the rule calculate it: "org.(N) * 2" gives
// 20. Without it references are only replaced inside the text, as in "x-10".
const QString F8 = QString(QChar(0x0008));

// The test ~3 holds for an empty origin, so the rows with "x" take the third token, and ~T there
// copies the field T. Selectors -14, -15 and -17 compare the origin with the named field as equal,
// greater or equal, and different. An unknown selector such as 7 counts as a failed test.
INSTANTIATE_TEST_SUITE_P(Table, Content,
    ::testing::Values(ContentCase { "empty test on null", QString(), { "~3", "yes", "no" }, "yes" },
        ContentCase { "otherwise ignore", "x", { "~3", "yes", "no", "0", "1" }, "before" },
        ContentCase { "free text anywhere", "xxabcxx", { "abc", "yes", "no", "1", "0" }, "yes" },
        ContentCase { "copy a field", "x", { "~3", "yes", "~T" }, "x" },
        ContentCase { "references", "x", { "~3", "yes", "org.(T)-org.(N)" }, "x-10" },
        ContentCase { "empty value", "x", { "~3", "yes", E1 }, "" },
        ContentCase { "formula", "x", { "~3", "yes", F8 + "org.(N) * 2" }, "20" },
        ContentCase { "formula with a destination value", "x",
            { "~3", "yes", F8 + "dest.(QTA) + [N]" }, "25" },
        // A text value is a literal in a formula: it cannot add to the expression.
        ContentCase {
            "formula with a text value", "1) + (2", { "~3", "yes", F8 + "Len(dest.(S))" }, "6" },
        ContentCase {
            "number range low", "x", { "~1", "in", "out", "0", "0", "5", "10<=20" }, "out" },
        ContentCase { "field comparison equal", "10",
            { "x", "eq", "ne", "0", "0", "-14", "N", "0", E1, "0" }, "eq" },
        ContentCase { "field comparison, empty origin", "",
            { "x", "ge", "lt", "0", "0", "-15", "N", "0", E1, "0" }, "lt" },
        // Nothing compares with a missing value: greater or equal fails, different holds.
        ContentCase { "compare with null, >=", "5",
            { "x", "ge", "lt", "0", "0", "-15", "M", "0", E1, "0" }, "lt" },
        ContentCase { "compare with null, <>", "5",
            { "x", "ne", "eq", "0", "0", "-17", "M", "0", E1, "0" }, "ne" },
        ContentCase { "unknown selector", "5",
            { "x", "yes", "no", "0", "0", "7", "M", "0", E1, "0" }, "no" }),
    caseName<ContentCase>);

// Both bounds belong to the range: 10 and 20 are in, 9 and 21 are out.
TEST_F(ValueRules, ContentNumberRangeOnTheOrigin)
{
    QStringList got;
    for (int v : { 9, 10, 20, 21 }) {
        org->Edit();
        org->FieldByName(QStringLiteral("N"))->setAsInteger(v);
        org->Post();
        writer().WriteRegolaContenuto(QStringLiteral("N"), QStringLiteral("S"),
            params({ E1, "in", "out", "0", "0", "5", "10<=20", "0", E1, "0" }));
        got << d("S");
    }
    EXPECT_EQ(got, QStringList({ "out", "in", "in", "out" }));
    // N is still 21 from the loop. A lone 10 is not taken as a lower bound without an upper one,
    // so the result is "out".
    writer().WriteRegolaContenuto(QStringLiteral("N"), QStringLiteral("S"),
        params({ E1, "in", "out", "0", "0", "5", "10", "0", E1, "0" }));
    EXPECT_EQ(d("S"), QStringLiteral("out"));
}

// An unknown origin or destination field ends the rule without an error and without a write, so S
// stays null.
TEST_F(ValueRules, ContentMissingFieldsDoNothing)
{
    writer().WriteRegolaContenuto(
        QStringLiteral("NONE"), QStringLiteral("S"), params({ "~3", "yes", "no" }));
    writer().WriteRegolaContenuto(
        QStringLiteral("T"), QStringLiteral("NONE"), params({ "~3", "yes", "no" }));
    EXPECT_EQ(d("S"), QStringLiteral("<null>"));
}

TEST_F(ValueRules, ContentFailureNamesTheFieldAndCause)
{
    // The message is examined too, so the error is caught by hand. T holds "abc", so the ~3 test
    // fails and the formula with the unknown field is the one evaluated.
    try {
        writer().WriteRegolaContenuto(QStringLiteral("T"), QStringLiteral("S"),
            params({ "~3", "yes", F8 + "org.(NONE) * 2" }));
        FAIL() << "no error";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("T: "))) << e.message().toStdString();
        // The prefix "T: " is three characters long, so a longer message proves that a cause
        // follows the field name.
        EXPECT_GT(e.message().size(), 3);
    }
}

} // namespace

} // namespace writervaluerulestest
