// The condition tests of the content rule as one table: every test, both sides, null and
// empty fields, texts, numbers, dates and booleans.

#include "EngineFixture.h"

#include "platform/rtl/Error.h"

using plat::FieldType;
using namespace enginetest;

namespace conditionstest {

namespace {

// Chooses the method that run() calls for a row. The numeric values index the kinds array in
// caseName, so a new entry needs a name there at the same position.
enum class Cond { Content, ContentAnywhere, TextOrg, TextDest, NumOrg, NumDest, Date, Bool };

const QVariant kNull;
// The condition text that stands for no condition, with which the tests give false. It is not the
// same as an empty text: a content test with "" is true for a null field.
const char* const kNone = "\x01";

// A row is one call: the field F gets type and value, and the method chosen by test is asked
// whether cond holds against operand.
struct CondCase {
    Cond test;
    FieldType type;
    QVariant value; // null: the field is null
    // A tilde followed by a number selects a test; the number is parsed, so "~05" works as "~5".
    // For the content test other texts are compared literally, even "~x". In the origin text test
    // "plain" and the unknown "~14" give false.
    const char* cond;
    // The number rows pass "-1" even where the code needs no operand, because an empty operand
    // raises ConvertError, as ConversionsThatFailReachTheCaller shows. The content tests do not
    // receive it.
    const char* operand;
    bool expected;
};

// The code numbers do not mean the same on both sides. For an origin text ~7 is "does not
// contain", ~8 "starts with", ~9 "ends with" and ~10 "differs"; for a destination text ~7 is
// "starts with", ~8 "ends with" and ~9 "differs". So "abc" with ~8 and "bc" is false for the
// origin and true for the destination. Empty texts differ too: ~3 is true for an empty origin
// text, but in the destination only for a null one.
std::vector<CondCase> cases()
{
    using enum FieldType;
    using T = Cond;
    // A time after midnight shows that dates are compared with their time. Against the operand
    // 05/01/2024, which is midnight, 10:00 on that day is not equal (~5 false, ~8 true) and is
    // later (~6 true, ~7 false).
    const QDateTime morning(QDate(2024, 1, 5), QTime(10, 0));
    // Number operands and origin texts are written differently: "1.234,50" equals the operand
    // "1234.5". For dates and numbers ~6 is at least, ~7 at most and ~8 different, so -12,5 passes
    // ~7 against -12. The date 29/12/1899 lies a day before day zero, and must still compare as
    // earlier than 30/12/1899.
    return {
        // No condition.
        { T::Content, ftString, "abc", kNone, "", false },
        { T::TextOrg, ftString, "abc", kNone, "", false },
        { T::TextDest, ftString, "abc", kNone, "", false },
        { T::NumOrg, ftInteger, 5, kNone, "-1", false },
        { T::Date, ftDate, QDate(2024, 1, 5), kNone, "", false },
        { T::Bool, ftBoolean, true, kNone, "1", false },
        // Null and empty fields.
        { T::Date, ftDate, kNull, kNone, "", false },
        { T::Date, ftDate, kNull, "~4", "", false },
        { T::Date, ftDate, kNull, "~5", "05/01/2024", false },
        { T::Date, ftDate, kNull, "~3", "", true },
        { T::Bool, ftBoolean, kNull, "~5", "0", false },
        { T::NumOrg, ftInteger, kNull, "~3", "-1", true },
        { T::NumOrg, ftInteger, kNull, "~4", "-1", false },
        { T::NumDest, ftFloat, kNull, "~3", "-1", true },
        { T::NumDest, ftFloat, kNull, "~5", "0", false },
        { T::TextOrg, ftString, kNull, "~3", "", true },
        { T::TextOrg, ftString, kNull, "~4", "", false },
        { T::TextOrg, ftString, kNull, "~10", "x", false },
        { T::TextOrg, ftString, "", "~3", "", true },
        { T::TextDest, ftString, kNull, "~3", "", true },
        { T::TextDest, ftString, "", "~3", "", false },
        { T::TextDest, ftString, "", "~0", "", true },
        { T::TextDest, ftString, kNull, "~0", "", false },
        { T::Content, ftString, kNull, "~3", "", true },
        { T::Content, ftString, "", "~3", "", true },
        { T::Content, ftString, kNull, "", "", true },
        { T::ContentAnywhere, ftString, "abc", "", "", false },
        // Content test.
        { T::Content, ftString, "abc", "abc", "", true },
        { T::Content, ftString, "abc", "b", "", false },
        { T::ContentAnywhere, ftString, "abc", "b", "", true },
        { T::ContentAnywhere, ftString, "abc", "B", "", false },
        { T::Content, ftString, "A1", "~11", "", true },
        { T::Content, ftString, "123", "~1", "", true },
        { T::Content, ftString, "abc", "~2", "", true },
        { T::Content, ftString, "abc", "~4", "", true },
        { T::Content, ftString, "abc", "~5", "", false },
        { T::Content, ftString, "~x", "~x", "", true },
        // Origin text test.
        { T::TextOrg, ftString, "abc", "~0", "", true },
        { T::TextOrg, ftString, "123", "~1", "", true },
        { T::TextOrg, ftString, "12a", "~1", "", false },
        { T::TextOrg, ftString, "a b", "~2", "", true },
        { T::TextOrg, ftString, "abc", "~5", "abc", true },
        { T::TextOrg, ftString, "abc", "~5", "ABC", false },
        { T::TextOrg, ftString, "abc", "~6", "bc", true },
        { T::TextOrg, ftString, "abc", "~6", "", false },
        { T::TextOrg, ftString, "abc", "~7", "x", true },
        { T::TextOrg, ftString, "abc", "~7", "", true },
        { T::TextOrg, ftString, "abc", "~8", "ab", true },
        { T::TextOrg, ftString, "abc", "~8", "bc", false },
        { T::TextOrg, ftString, "xxab", "~9", "ab", true },
        { T::TextOrg, ftString, "abab", "~9", "ab", true },
        { T::TextOrg, ftString, "ab", "~9", "ab", true },
        { T::TextOrg, ftString, "abc", "~9", "", false },
        { T::TextOrg, ftString, "abc", "~10", "abd", true },
        { T::TextOrg, ftString, "A1", "~11", "", true },
        { T::TextOrg, ftString, "abcd", "~12", "3", true },
        { T::TextOrg, ftString, "1234", "~12", "3", false },
        { T::TextOrg, ftString, "", "~12", "3", false },
        { T::TextOrg, ftString, "ab", "~13", "3", true },
        { T::TextOrg, ftString, "ab", "~12", "-1", true },
        { T::TextOrg, ftString, "ab", "~13", "-1", false },
        { T::TextOrg, ftString, "abc", "~05", "abc", true },
        { T::TextOrg, ftString, "abc", "~14", "", false },
        { T::TextOrg, ftString, "abc", "plain", "", false },
        // Destination text test.
        { T::TextDest, ftString, "abc", "~7", "ab", true },
        { T::TextDest, ftString, "abc", "~8", "bc", true },
        { T::TextDest, ftString, "abc", "~9", "abd", true },
        { T::TextDest, ftString, "abc", "~10", "abd", false },
        { T::TextDest, ftString, "abc", "~5", "abc", true },
        // Number tests.
        { T::NumOrg, ftString, "1.234,50", "~5", "1234.5", true },
        { T::NumOrg, ftString, "-12,5", "~7", "-12", true },
        { T::NumOrg, ftString, "abc", "~4", "-1", false },
        { T::NumOrg, ftString, "abc", "~04", "-1", false },
        { T::NumOrg, ftInteger, 0, "~4", "-1", true },
        { T::NumOrg, ftInteger, 5, "~0", "-1", true },
        { T::NumOrg, ftString, "abc", "~0", "-1", false },
        { T::NumOrg, ftInteger, 12, "~1", "-1", true },
        { T::NumOrg, ftInteger, 5, "~5", "5", true },
        { T::NumOrg, ftInteger, 5, "~6", "5", true },
        { T::NumOrg, ftInteger, 5, "~7", "4.5", false },
        { T::NumOrg, ftFloat, 2.5, "~8", "2.5", false },
        { T::NumOrg, ftBoolean, true, "~5", "0", true },
        { T::NumDest, ftFloat, 2.5, "~6", "2", true },
        { T::NumDest, ftFloat, 2.5, "~4", "-1", true },
        { T::NumDest, ftFloat, 2.5, "~0", "-1", false },
        { T::NumDest, ftString, "x", "~4", "-1", false },
        // Date tests.
        { T::Date, ftDate, QDate(2024, 1, 5), "~5", "05/01/2024", true },
        { T::Date, ftDate, QDate(2024, 1, 5), "~5", "05012024", true },
        { T::Date, ftDate, QDate(2024, 1, 5), "~5", "5/1/24", true },
        { T::Date, ftDate, QDate(2024, 1, 5), "~8", "06/01/2024", true },
        { T::Date, ftDateTime, morning, "~5", "05/01/2024", false },
        { T::Date, ftDateTime, morning, "~6", "05/01/2024", true },
        { T::Date, ftDateTime, morning, "~7", "05/01/2024", false },
        { T::Date, ftDateTime, morning, "~8", "05/01/2024", true },
        { T::Date, ftDate, QDate(2024, 1, 5), "~5", "31/02/2024", false },
        { T::Date, ftDate, QDate(2024, 1, 5), "~4", "", true },
        { T::Date, ftDate, QDate(2024, 1, 5), "~3", "", false },
        { T::Date, ftDate, QDate(2024, 1, 5), "~9", "05/01/2024", false },
        { T::Date, ftDate, QDate(1899, 12, 29), "~7", "30/12/1899", true },
        { T::Date, ftString, "05/01/2024", "~5", "05/01/2024", true },
        { T::Date, ftString, "soon", "~5", "05/01/2024", false },
        // True/false test.
        { T::Bool, ftBoolean, false, "~5", "0", true },
        { T::Bool, ftBoolean, true, "~5", "0", false },
        { T::Bool, ftBoolean, true, "~5", "1", true },
        { T::Bool, ftBoolean, true, "~4", "1", false },
        { T::Bool, ftBoolean, true, "x", "1", false },
    };
}

class Conditions : public EngineTest, public ::testing::WithParamInterface<CondCase> {
protected:
    // Builds a record with the single field F and passes it to the method the row names. cond is a
    // reference because the methods may rewrite it.
    bool run(const CondCase& c, QString& cond)
    {
        auto t = table({ { "F", c.type, c.type == FieldType::ftString ? 20 : 0 } });
        if (!c.value.isNull())
            t->FieldByName("F")->setAsVariant(c.value);
        // Origin and destination are the same table, so F is found whichever side a method looks
        // at. The table is destroyed when run() returns, and a further call would first need both
        // pointers set again.
        rec.orgDs = t.get();
        rec.destDs = t.get();
        const QString op = QString::fromUtf8(c.operand);
        // The two content kinds share a method and differ in this flag: "b" in "abc" is false when
        // the whole content must match and true when it may be anywhere. Case counts either way,
        // so "B" is not found.
        bool anywhere = c.test == Cond::ContentAnywhere;
        switch (c.test) {
        case Cond::Content:
        case Cond::ContentAnywhere:
            return writer().VerificaContenutoCampoOrigine("F", cond, anywhere);
        case Cond::TextOrg:
            return writer().VerificaStringaCampoOrigine(op, "F", cond);
        case Cond::TextDest:
            // With nullptr no dataset is named, and F has to come from the record set up above.
            // The destination number test below is given the table explicitly instead.
            return writer().VerificaStringaCampoDest(op, "F", cond, nullptr);
        case Cond::NumOrg:
            return writer().VerificaNumeriCampoOrigine(op, "F", cond);
        case Cond::NumDest:
            return writer().VerificaNumeriCampoDest(op, "F", cond, t.get());
        case Cond::Date:
            // A row has no side of its own for dates: non-null ftDateTime values go to the
            // destination method, and ftDate, text and null values to the origin method. A new
            // date row is therefore tested on one side, settled by its type.
            return c.value.isNull() || c.type != FieldType::ftDateTime
                ? writer().VerificaDataCampoOrigine(op, "F", cond)
                : writer().VerificaDataCampoDest(op, "F", cond, nullptr);
        case Cond::Bool:
            return writer().VerificaBoolCampoDest(op, "F", cond, nullptr);
        }
        return false;
    }
};

} // namespace

TEST_P(Conditions, Table)
{
    const CondCase& c = GetParam();
    // Operands stored in rules use the storage settings: "." decimals here, while the
    // origin texts use ",".
    pm.DateSettingStorage.decimalSeparator = QLatin1Char('.');
    // A copy for the call to rewrite, since the row itself is const.
    QString cond = QString::fromUtf8(c.cond);
    EXPECT_EQ(run(c, cond), c.expected);
}

namespace {

std::string caseName(const ::testing::TestParamInfo<CondCase>& info)
{
    // The order must follow Cond, because the entry is picked by the enumerator's number.
    static const char* const kinds[] = { "Content", "ContentAnywhere", "TextOrigin", "TextDest",
        "NumberOrigin", "NumberDest", "Date", "Bool" };
    // Many rows share a kind, so the index keeps the names unique: the first two rows become
    // Content_0 and TextOrigin_1.
    return std::string(kinds[int(info.param.test)]) + "_" + std::to_string(info.index);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, Conditions, ::testing::ValuesIn(cases()), caseName);

using ConditionTexts = EngineTest;

// Shows the side effect on the caller's text: a recognised "~6" comes back as "6". A caller that
// wants to test again must therefore start from a fresh condition text.
TEST_F(ConditionTexts, ARecognisedCodeLosesItsTilde)
{
    auto t = table({ { "F", FieldType::ftString, 10 } });
    t->FieldByName("F")->setAsString("abc");
    rec.orgDs = t.get();
    rec.destDs = t.get();
    QString cond = QStringLiteral("~6");
    writer().VerificaStringaCampoOrigine("b", "F", cond);
    EXPECT_EQ(cond, "6");
    // What follows the tilde is no number, so the content test takes it as literal text and must
    // leave it whole.
    cond = QStringLiteral("~x");
    bool anywhere = false;
    writer().VerificaContenutoCampoOrigine("F", cond, anywhere);
    EXPECT_EQ(cond, "~x");
}

// Malformed operands, codes and field names must raise and not count as a condition that is false.
// The condition is set again before each call, since an earlier call may have changed it.
TEST_F(ConditionTexts, ConversionsThatFailReachTheCaller)
{
    auto t = table({ { "F", FieldType::ftInteger }, { "S", FieldType::ftString, 10 } });
    t->FieldByName("F")->setAsInteger(3);
    t->FieldByName("S")->setAsString("abcd");
    rec.orgDs = t.get();
    // Code 1 passes in the table with the operand "-1"; here the empty operand alone makes the
    // call fail.
    QString cond = QStringLiteral("~1");
    EXPECT_THROW(writer().VerificaNumeriCampoOrigine("", "F", cond), plat::ConvertError);
    // Starts with a digit but is no number, and in the number test it raises instead of being
    // passed over.
    cond = QStringLiteral("~5a");
    EXPECT_THROW(writer().VerificaNumeriCampoOrigine("1", "F", cond), plat::ConvertError);
    // Code 12 compares the text's length, so its operand has to be a number: "three" cannot be
    // converted.
    cond = QStringLiteral("~12");
    EXPECT_THROW(writer().VerificaStringaCampoOrigine("three", "S", cond), plat::ConvertError);
    cond = QStringLiteral("~5");
    EXPECT_THROW(writer().VerificaStringaCampoOrigine("x", "MISSING", cond), plat::DataSetError);
}

// A range is two conditions on the same field, at least the low bound and at most the high one.
// The values sit exactly on a bound, where a strict comparison would give the wrong answer.
TEST_F(ConditionTexts, RangesIncludeTheirBounds)
{
    auto t = table({ { "N", FieldType::ftFloat }, { "D", FieldType::ftDate } });
    t->FieldByName("N")->setAsFloat(10);
    t->FieldByName("D")->setAsDate(QDate(2024, 1, 31));
    rec.orgDs = t.get();
    auto inside = [&](const char* field, const QString& low, const QString& high, bool date) {
        // Fresh texts for each call of the lambda, because the methods strip the tilde from what
        // they recognise.
        QString lo = QStringLiteral("~6"), hi = QStringLiteral("~7");
        if (date)
            return writer().VerificaDataCampoOrigine(low, field, lo)
                && writer().VerificaDataCampoOrigine(high, field, hi);
        return writer().VerificaNumeriCampoOrigine(low, field, lo)
            && writer().VerificaNumeriCampoOrigine(high, field, hi);
    };
    // 10 is the lower bound here and the upper bound in the next check; with 11 as the lower bound
    // it falls outside.
    EXPECT_TRUE(inside("N", "10", "20", false));
    EXPECT_TRUE(inside("N", "0", "10", false));
    EXPECT_FALSE(inside("N", "11", "20", false));
    // 31 January is the upper bound itself. The range that starts on 1 February, one day later,
    // must exclude it.
    EXPECT_TRUE(inside("D", "01/01/2024", "31/01/2024", true));
    EXPECT_FALSE(inside("D", "01/02/2024", "28/02/2024", true));
}

} // namespace conditionstest
