// Dataset expressions (calculated values) on the filter engine.

#include "SqlTestData.h"

#include "platform/db/DataSetExpression.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace plat;
using sqltest::makePeople;

namespace datasetexpressiontest {

namespace {

class Expression : public ::testing::Test {
protected:
    void SetUp() override
    {
        makePeople(t);
        ASSERT_TRUE(t.Locate("ID", 1));
    }

    dbtest::ScopedSettings settings { FormatSettings::italian() };
    MemTable t;
};

struct ExpressionCase {
    const char* text;
    QVariant expected;
};

} // namespace

TEST_F(Expression, EvaluatesOnTheCurrentRecordWithTypedResults)
{
    const ExpressionCase cases[] = {
        { "PRICE * 2", 21.0 },
        { "AGE + 1", qlonglong(31) },
        { "NAME + ' (' + CITY + ')'", QStringLiteral("Rossi (Roma)") },
        { "[Ragione Sociale]", QStringLiteral("Acme Srl") },
        { "Upper(NAME)", QStringLiteral("ROSSI") },
        { "DATA", QDate(2020, 12, 31) },
        { "(TS)", QDateTime(QDate(2020, 12, 31), QTime(10, 30)) },
        { "FLAG", true },
        { "AGE >= 18", qlonglong(1) },
        { "DATA > '01/01/2021'", qlonglong(0) },
        { "IIf(AGE >= 18, 'adult', 'minor')", QStringLiteral("adult") },
        { "Year(DATA) * 100 + Month(DATA)", qlonglong(202012) },
        { "NOTE", QVariant() },
        { "Coalesce(NOTE, '-')", QStringLiteral("-") },
    };
    for (const ExpressionCase& c : cases) {
        DataSetExpression e(QString::fromUtf8(c.text), t);
        const QVariant v = e.evaluate();
        EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.text << " gave " << v.typeName();
        EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST_F(Expression, FollowsTheRowItIsAskedAbout)
{
    DataSetExpression e("AGE * 10 + Categoria", t);
    std::vector<qlonglong> values;
    values.reserve(size_t(t.RecordCount()));
    for (int pos = 0; pos < t.RecordCount(); ++pos)
        values.push_back(e.evaluate(t.rowIdAt(pos)).toLongLong());
    EXPECT_EQ(values, std::vector<qlonglong>({ 303, 171, 453, 182, 603, 251 }));
    EXPECT_FALSE(e.evaluate(kNoRow).isValid());

    // The record being inserted and the edit copy are read before they are posted.
    t.Append();
    t.FieldByName("AGE")->setAsInteger(7);
    t.FieldByName("Categoria")->setAsInteger(2);
    EXPECT_EQ(e.evaluate().toLongLong(), 72);
    t.Cancel();
    t.First();
    t.Edit();
    t.FieldByName("AGE")->setAsInteger(50);
    EXPECT_EQ(e.evaluate().toLongLong(), 503);
    t.Cancel();
    EXPECT_EQ(e.evaluate().toLongLong(), 303);
}

TEST_F(Expression, BadTextsThrowDataSetError)
{
    const char* bad[] = { "NOPE + 1", "AGE +", "AGE; DELETE FROM t", "Frobnicate(AGE)", "'x" };
    for (const char* text : bad)
        EXPECT_THROW(DataSetExpression(QString::fromUtf8(text), t), DataSetError) << text;
}

// A field and a whole number are worked out without the statement where SQLite's answer is
// certain: every value, in each of the text's stored forms, gives what the same text in
// parentheses (which always goes through the statement) gives, of the same type.
TEST_F(Expression, AFieldAndAWholeNumberGiveWhatTheStatementGives)
{
    t.Close();
    t.FieldDefs().Clear();
    t.FieldDefs().Add("N", FieldType::ftLargeint);
    t.FieldDefs().Add("T", FieldType::ftMemo);
    t.FieldDefs().Add("Nome Cliente", FieldType::ftString, 40);
    t.CreateDataSet();
    const qlonglong numbers[]
        = { 0, 1, -1, 7, 1000000, qlonglong(1) << 61, (qlonglong(1) << 62) + 1,
              std::numeric_limits<qlonglong>::max(), std::numeric_limits<qlonglong>::min() };
    for (qlonglong n : numbers)
        t.AppendRecord({ n, QVariant(), QVariant() });
    const char* texts[] = { "0", "7", "-5", "+12", "007", "-0", "123456789012345",
        "1234567890123456", "9223372036854775807", " 7", "7 ", "12abc", "abc", "Rossi", "x", "e5",
        "E", "inf", "Infinity", "nan", "NaN", "", "1.5", "-", "+", "1e3", "0x10", "--5",
        "\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "a\xE6\x97\xA5", "Z\xC3\xBC", ".5", "_a" };
    for (const char* text : texts) {
        // As a text of the program (Latin-1 or UTF-16) and as a file's UTF-8 bytes.
        t.AppendRecord({ QVariant(), QString::fromUtf8(text), QString::fromUtf8(text) });
        t.Append();
        t.FieldByName("T")->setAsUtf8(text, qsizetype(std::strlen(text)));
        t.FieldByName("Nome Cliente")->setAsUtf8(text, qsizetype(std::strlen(text)));
        t.Post();
    }
    t.AppendRecord({ QVariant(), QVariant(), QVariant() });
    const char* forms[] = { "N * 2", "2 * N", "N - 3", "3 - N", "N + 4", "4 + N", "N * 0",
        "N * 123456789012345", "T * 2", "2 * T", "T - 3", "3 - T", "T * 0", "[Nome Cliente] * 3",
        "10 - [Nome Cliente]" };
    for (const char* form : forms) {
        const QString text = QString::fromUtf8(form);
        DataSetExpression e(text, t);
        DataSetExpression statement(QLatin1Char('(') + text + QLatin1Char(')'), t);
        for (int pos = 0; pos < t.RecordCount(); ++pos) {
            const RowId row = t.rowIdAt(pos);
            const QVariant expected = statement.evaluate(row);
            const QVariant v = e.evaluate(row);
            EXPECT_EQ(v.typeId(), expected.typeId()) << form << " at " << pos;
            EXPECT_EQ(v, expected) << form << " at " << pos;
        }
    }
    // The record being inserted, read before it is posted.
    DataSetExpression e("T * 2", t);
    t.Append();
    t.FieldByName("T")->setAsString(QStringLiteral("21"));
    EXPECT_EQ(e.evaluate(), QVariant(qlonglong(42)));
    t.Cancel();
}

// A run compiles each expression once; a dataset built again with other fields (a new file of
// another layout in the same table) must not be read through the columns of the old ones.
TEST_F(Expression, TheCacheCompilesOnceAndAgainWhenTheFieldsChange)
{
    DataSetExpressionCache cache;
    DataSetExpression& first = cache.get("AGE * 10 + Categoria", t);
    EXPECT_EQ(&cache.get("AGE * 10 + Categoria", t), &first);
    EXPECT_NE(&cache.get("AGE + 1", t), &first);
    EXPECT_EQ(first.evaluate().toLongLong(), 303);
    ASSERT_TRUE(t.Locate("ID", 2));
    EXPECT_EQ(cache.get("AGE * 10 + Categoria", t).evaluate().toLongLong(), 171);

    // The same names in another order and type.
    t.Close();
    t.FieldDefs().Clear();
    t.FieldDefs().Add("Categoria", FieldType::ftFloat);
    t.FieldDefs().Add("AGE", FieldType::ftInteger);
    t.CreateDataSet();
    t.AppendRecord({ 4.5, 9 });
    EXPECT_EQ(cache.get("AGE * 10 + Categoria", t).evaluate(), QVariant(94.5));
    EXPECT_EQ(cache.get("AGE + 1", t).evaluate().toLongLong(), 10);

    // A field the text names is gone: the error of a fresh compile.
    t.Close();
    t.FieldDefs().Clear();
    t.FieldDefs().Add("AGE", FieldType::ftInteger);
    t.CreateDataSet();
    t.AppendRecord({ 1 });
    EXPECT_THROW(cache.get("AGE * 10 + Categoria", t), DataSetError);
    EXPECT_EQ(cache.get("AGE + 1", t).evaluate().toLongLong(), 2);

    // Texts made per record (a value put into each): the cache keeps the last few, and a
    // text it let go is compiled again.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(cache.get(QStringLiteral("AGE + %1").arg(i), t).evaluate().toLongLong(), 1 + i);
    EXPECT_EQ(cache.get("AGE + 1", t).evaluate().toLongLong(), 2);
}

} // namespace datasetexpressiontest
