// Dataset expressions (calculated values) on the filter engine.

#include "SqlTestData.h"

#include "platform/db/DataSetExpression.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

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
