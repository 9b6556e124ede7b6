// The conversion of one field's value into a field of a field-copy rule: the whole decision
// table as cases, then the run-log lines and the two forms.

#include "EngineFixture.h"
#include "common/ShippedLanguage.h"

#include "engine/core/TypeConversion.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"

using plat::FieldType;
using namespace enginetest;

namespace checktypecampitest {

namespace {

// An invalid QVariant, so isNull() is true for it and the tests skip the assignment. As a present
// target value it also means there is nothing to join to: "B" with before and after both set gives
// plain "B".
const QVariant kNull;

// One row of the decision table. The same row runs through both forms of CheckTypeCampi, and
// through the plain text copy where that applies, so a changed expectation has to hold for the
// field form and the variant form alike.
struct ConvCase {
    const char* name;
    FieldType src;
    QVariant srcValue; // null: the source stays null
    // Together with src this picks the branch: equal types are copied, and otherwise the target's
    // category (date, text, number, boolean, other) decides. The same text "abc" is refused with a
    // log line for ftDate and ftFloat, but silently gives nothing for ftBlob and ftGuid.
    FieldType dst;
    // The limit of a text target, in characters. It cuts ftString, while a memo target keeps the
    // whole text even with size 5 given. Types without a width use 0.
    int dstSize;
    // Matters in two ways: it is what before and after join to, and it is what must survive a
    // refusal. A float target holding 9 still shows 9 after "1,2,3" was refused, which a null
    // target could not tell apart from being cleared.
    QVariant dstValue; // the target's present value; null: none
    // In the order CheckTypeCampi takes them. With "A" present and "B" coming in, after gives "A
    // B" and before gives "B A"; with both set, after wins. A float formatted into a float ignores
    // them, while a text target joins the formatted text.
    bool trim, before, after;
    // An empty pattern, "0" and a single blank all mean no pattern for a float copied to a float,
    // and so does U+0005 as the second character. For a text made from an integer U+0005 cancels
    // nothing: it stays in the result. Text copied to text ignores the pattern.
    const char* pattern;
    // Compared with what shown() gives, so numbers carry a decimal comma and dates are day first:
    // 2.26 is written "2,26".
    const char* expected; // the target's text afterwards, "<null>" for null
    // Only a prefix, so a row need not spell out the reason that follows. The empty text is
    // stricter than it looks: it demands that the log has no line at all. [E54] marks a cut text,
    // [E50] a refused date and [E51] a refused number.
    const char* logged; // the start of the run-log line, "" for none
};

// The default hour and minute give midnight, and that is a case of its own: at(2024, 3, 5) becomes
// "05/03/2024" as text, while at(2024, 3, 5, 14, 30) becomes "05/03/2024 14:30:00".
QDateTime at(int y, int m, int d, int h = 0, int n = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n));
}

const QString kJ(QChar(0x0005));

// The rows separate three outcomes that are easily confused. A converted value replaces the
// target. A refused value leaves the target as it was and writes one line. A pair of types with no
// conversion, such as a boolean into a date, leaves a null target null and writes nothing. A null
// text into a float is none of these: it gives 0, as the empty text does, whereas a null integer
// into an integer makes the target null.
std::vector<ConvCase> cases()
{
    using enum FieldType;
    // Some expected values follow from the order of steps. A text is cut before it is trimmed: "
    // abcdefg" in size 5 becomes "  abc" and then "abc", not "abcde". A date as an integer is the
    // count of days from 30/12/1899, so 5 March 2024 is 45356. "1.5" is refused because the dot is
    // the thousands separator and needs three digits after it. The 17 digits of -12345678901234567
    // exceed what a double holds exactly, so that row fails if the value passes through floating
    // point.
    return {
        // Same type, text.
        // A cut is said: the log names the field and the whole text.
        { "text cut to the size", ftString, "abcdefgh", ftString, 5, kNull, false, false, false, "",
            "abcde", "[E54]Record [Org.P1].(0) T: abcdefgh " },
        { "a cut text loses its trailing blank", ftString, "abcd efgh", ftString, 5, kNull, false,
            false, false, "", "abcd", "[E54]Record [Org.P1].(0) T: abcd efgh " },
        { "trim removes leading blanks of a cut text", ftString, "  abcdefg", ftString, 5, kNull,
            true, false, false, "", "abc", "[E54]Record [Org.P1].(0) T:   abcdefg " },
        { "a short text is carried as it is", ftString, " ab  ", ftString, 10, kNull, false, false,
            false, "", " ab  ", "" },
        { "a short text trimmed", ftString, " ab  ", ftString, 10, kNull, true, false, false, "",
            "ab", "" },
        { "same text type ignores the pattern", ftString, "ab", ftString, 10, kNull, false, false,
            false, "%d", "ab", "" },
        { "after joins with a blank", ftString, "B", ftString, 10, "A", false, false, true, "",
            "A B", "" },
        { "before puts the value first", ftString, "B", ftString, 10, "A", false, true, false, "",
            "B A", "" },
        { "after wins over before", ftString, "B", ftString, 10, "A", false, true, true, "", "A B",
            "" },
        { "a null target is not joined", ftString, "B", ftString, 10, kNull, false, true, true, "",
            "B", "" },
        { "memo to memo is never cut", ftMemo, "0123456789012345678901234567890123456789", ftMemo,
            5, kNull, false, false, false, "", "0123456789012345678901234567890123456789", "" },
        // Same type, other categories.
        { "integer copied", ftInteger, 7, ftInteger, 0, 5, false, false, false, "", "7", "" },
        { "a null source makes the target null", ftInteger, kNull, ftInteger, 0, 5, false, false,
            false, "", "<null>", "" },
        { "same type with a pattern", ftFloat, 2.26, ftFloat, 0, kNull, false, false, false, "%.1f",
            "2,3", "" },
        { "a pattern is never joined", ftFloat, 2.26, ftFloat, 0, 1.5, false, false, true, "%.1f",
            "2,3", "" },
        { "pattern 0 is no pattern", ftFloat, 2.26, ftFloat, 0, kNull, false, false, false, "0",
            "2,26", "" },
        { "pattern blank is no pattern", ftFloat, 2.26, ftFloat, 0, kNull, false, false, false, " ",
            "2,26", "" },
        { "a second character U+0005 is no pattern", ftFloat, 2.26, ftFloat, 0, kNull, false, false,
            false, "%\x05.1f", "2,26", "" },
        { "same type joined as text", ftString, "x", ftString, 10, "ab", false, false, true, "",
            "ab x", "" },
        // Date targets.
        { "date from a date-time", ftDateTime, at(2024, 3, 5, 14, 30), ftDate, 0, kNull, false,
            false, false, "", "05/03/2024", "" },
        { "date-time from a date", ftDate, QDate(2024, 3, 5), ftDateTime, 0, kNull, false, false,
            false, "", "05/03/2024", "" },
        { "date from a text", ftString, "05/03/2024", ftDate, 0, kNull, false, false, false, "",
            "05/03/2024", "" },
        { "date-time from a text keeps the time", ftString, "05/03/2024 10:30", ftDateTime, 0,
            kNull, false, false, false, "", "05/03/2024 10:30:00", "" },
        { "date from an undelimited text", ftString, "01032024", ftDate, 0, kNull, false, false,
            false, "", "01/03/2024", "" },
        { "date from a two-digit year", ftString, "01/03/24", ftDate, 0, kNull, false, false, false,
            "", "01/03/2024", "" },
        { "a text that is no date", ftString, "abc", ftDate, 0, QDate(2020, 1, 1), false, false,
            false, "", "01/01/2020", "[E50]" },
        { "a day that does not exist", ftString, "31/02/2024", ftDate, 0, kNull, false, false,
            false, "", "<null>", "[E50]" },
        { "a number is no date", ftInteger, 45000, ftDate, 0, kNull, false, false, false, "",
            "<null>", "[E50]" },
        { "a boolean gives a date nothing", ftBoolean, true, ftDate, 0, kNull, false, false, false,
            "", "<null>", "" },
        // Text targets.
        { "text from a date", ftDate, QDate(2024, 3, 5), ftString, 20, kNull, false, false, false,
            "", "05/03/2024", "" },
        { "text from a date-time keeps the time", ftDateTime, at(2024, 3, 5, 14, 30), ftString, 30,
            kNull, false, false, false, "", "05/03/2024 14:30:00", "" },
        { "text from a date-time at midnight", ftDateTime, at(2024, 3, 5), ftString, 30, kNull,
            false, false, false, "", "05/03/2024", "" },
        { "text from a date, after", ftDate, QDate(2024, 3, 5), ftString, 30, "X", false, false,
            true, "", "X 05/03/2024", "" },
        { "text from a date, before", ftDate, QDate(2024, 3, 5), ftString, 30, "X", false, true,
            false, "", "05/03/2024 X", "" },
        { "text from a longer text type", ftWideString, "abcdefgh", ftString, 5, kNull, false,
            false, false, "", "abcde", "[E54]Record [Org.P1].(0) T: abcdefgh " },
        { "a memo target of another type is not cut", ftString, "abcdefgh", ftWideMemo, 5, kNull,
            false, false, false, "", "abcdefgh", "" },
        { "text from an integer", ftInteger, 42, ftString, 10, kNull, false, false, false, "", "42",
            "" },
        { "text from an integer with a pattern", ftInteger, 42, ftString, 10, kNull, false, false,
            false, "%5d", "   42", "" },
        { "a pattern for a text target is joined", ftInteger, 42, ftString, 10, "n.", false, false,
            true, "%d", "n. 42", "" },
        { "U+0005 does not cancel a pattern for text from a number", ftInteger, 42, ftString, 10,
            kNull, false, false, false, "x\x05%d",
            "x\x05"
            "42",
            "" },
        { "text from a decimal", ftFloat, 2.5, ftString, 10, kNull, false, false, false, "", "2,5",
            "" },
        { "text from a negative decimal", ftFloat, -2.5, ftString, 10, kNull, true, false, false,
            "", "-2,5", "" },
        { "text from a boolean", ftBoolean, true, ftString, 10, kNull, false, false, false, "",
            "True", "" },
        { "text from a blob", ftBlob, QByteArray("bytes"), ftString, 10, kNull, false, false, false,
            "", "bytes", "" },
        // Number targets.
        { "integer from a date", ftDate, QDate(2024, 3, 5), ftInteger, 0, kNull, false, false,
            false, "", "45356", "" },
        { "integer from a negative text", ftString, "-12", ftInteger, 0, kNull, false, false, false,
            "", "-12", "" },
        { "decimal from a negative text", ftString, "-7,5", ftFloat, 0, kNull, false, false, false,
            "", "-7,5", "" },
        { "decimal from a text with thousands and a currency", ftString, "1.234,50 \u20ac", ftFloat,
            0, kNull, false, false, false, "", "1234,5", "" },
        { "decimal from an accounting text", ftString, "\u20ac -3,25", ftFloat, 0, kNull, false,
            false, false, "", "-3,25", "" },
        { "decimal with an exponent", ftString, "2,5e-3", ftFloat, 0, kNull, false, false, false,
            "", "0,0025", "" },
        { "a currency code is no currency sign", ftString, "1.234,50 EUR", ftFloat, 0, 9.0, false,
            false, false, "", "9", "[E51]" },
        { "a thousands separator only between groups of three", ftString, "1.5", ftFloat, 0, 9.0,
            false, false, false, "", "9", "[E51]" },
        { "digits among letters are no number", ftString, "A1B2", ftInteger, 0, 9, false, false,
            false, "", "9", "[E51]" },
        { "a long whole number keeps every digit", ftString, "-12.345.678.901.234.567", ftLargeint,
            0, kNull, false, false, false, "", "-12345678901234567", "" },
        { "decimal from an empty text", ftString, "", ftFloat, 0, kNull, false, false, false, "",
            "0", "" },
        { "decimal from a null text", ftString, kNull, ftFloat, 0, kNull, false, false, false, "",
            "0", "" },
        { "a text that is no number", ftString, "abc", ftFloat, 0, 9.0, false, false, false, "",
            "9", "[E51]" },
        { "two decimal separators", ftString, "1,2,3", ftFloat, 0, 9.0, false, false, false, "",
            "9", "[E51]" },
        // Rounded, a decimal with a fraction would be another number.
        { "a decimal with a fraction is no integer", ftFloat, 2.6, ftInteger, 0, 9, false, false,
            false, "", "9", "[E51]" },
        { "integer from a whole decimal", ftFloat, 12.0, ftInteger, 0, kNull, false, false, false,
            "", "12", "" },
        { "a text with a fraction is no integer", ftString, "-0,5", ftInteger, 0, 9, false, false,
            false, "", "9", "[E51]" },
        { "integer from a text with a zero fraction", ftString, "12,000", ftInteger, 0, kNull,
            false, false, false, "", "12", "" },
        { "decimal from an integer", ftInteger, -4, ftFloat, 0, kNull, false, false, false, "",
            "-4", "" },
        { "single from a text keeps its fraction", ftString, "1,5", ftSingle, 0, kNull, false,
            false, false, "", "1,5", "" },
        { "a boolean gives a number nothing", ftBoolean, true, ftInteger, 0, kNull, false, false,
            false, "", "<null>", "" },
        // Boolean targets.
        { "true", ftString, "true", ftBoolean, 0, kNull, false, false, false, "", "True", "" },
        { "YES", ftString, "Yes", ftBoolean, 0, kNull, false, false, false, "", "True", "" },
        { "1", ftString, "1", ftBoolean, 0, kNull, false, false, false, "", "True", "" },
        { "a blank before yes", ftString, " yes", ftBoolean, 0, kNull, false, false, false, "",
            "False", "" },
        { "01", ftString, "01", ftBoolean, 0, kNull, false, false, false, "", "False", "" },
        { "si is no true here", ftString, "si", ftBoolean, 0, kNull, false, false, false, "",
            "False", "" },
        { "the number 1", ftInteger, 1, ftBoolean, 0, kNull, false, false, false, "", "True", "" },
        { "the number 2", ftInteger, 2, ftBoolean, 0, kNull, false, false, false, "", "False", "" },
        { "the number 0", ftFloat, 0.0, ftBoolean, 0, true, false, false, false, "", "False", "" },
        { "a date gives a boolean nothing", ftDate, QDate(2024, 3, 5), ftBoolean, 0, kNull, false,
            false, false, "", "<null>", "" },
        // Blob and other targets.
        { "a blob from a text", ftString, "abc", ftBlob, 0, kNull, false, false, false, "",
            "<null>", "" },
        { "a guid from a text", ftString, "abc", ftGuid, 38, kNull, false, false, false, "",
            "<null>", "" },
        { "bytes from a text", ftString, "abc", ftBytes, 4, kNull, false, false, false, "",
            "<null>", "" },
        { "extended from a text", ftString, "1,5", ftExtended, 0, kNull, false, false, false, "",
            "<null>", "" },
    };
}

// Each TEST_P below builds its own dataset from the row, so no field value carries over from one
// form's test to the next.
class CheckTypeCampiMatrix : public EngineTest, public ::testing::WithParamInterface<ConvCase> { };

// The case's origin column (texts 50 wide).
Column sourceColumn(const ConvCase& c)
{
    // Width 50 is more than the longest ftString or ftWideString source in the table, so a cut
    // seen in a result comes from the target's dstSize and not from storing the source.
    return { "S", c.src,
        c.src == FieldType::ftString || c.src == FieldType::ftWideString ? 50 : 0 };
}

} // namespace

// Runs the form that writes straight into the target field and checks both the field and the log.
// These rows set no rec.orgDs, and their expected lines carry record number 0;
// InvalidDateLineNamesPhaseRecordAndText covers a real number.
TEST_P(CheckTypeCampiMatrix, FieldForm)
{
    const ConvCase& c = GetParam();
    auto t = table({ sourceColumn(c), { "T", c.dst, c.dstSize } });
    plat::Field& s = *t->FieldByName("S");
    plat::Field& d = *t->FieldByName("T");
    // A null source is left unassigned instead of being set to something, so the null rows depend
    // on the new record's fields starting out null. The target below is handled the same way.
    if (!c.srcValue.isNull())
        s.setAsVariant(c.srcValue);
    if (!c.dstValue.isNull())
        d.setAsVariant(c.dstValue);
    // The target comes before the source in the argument list. Both are plat::Field, so swapping
    // them would still compile.
    writer().CheckTypeCampi(c.trim, c.before, c.after, d, s, QString::fromUtf8(c.pattern));
    EXPECT_EQ(shown(d), QString::fromUtf8(c.expected));
    if (*c.logged) {
        // ASSERT rather than EXPECT, because the next statement indexes the list and must not run
        // on an empty one. It also fails if one refused value is logged twice.
        ASSERT_EQ(lines().size(), 1);
        EXPECT_TRUE(lines()[0].startsWith(QString::fromUtf8(c.logged))) << lines()[0].toStdString();
    } else {
        EXPECT_TRUE(lines().isEmpty()) << lines().join('\n').toStdString();
    }
}

// Runs the form that returns its result in a QVariant. The result is then stored in V, a twin of
// T, so that it is shown by the same field type and size as in the field form and can be compared
// with the same expected text.
TEST_P(CheckTypeCampiMatrix, VariantFormGivesWhatTheFieldFormAssigns)
{
    const ConvCase& c = GetParam();
    // T serves as the description of the target and must stay untouched; V receives the result.
    // Using one column for both would hide a write made by the call itself.
    auto t = table({ sourceColumn(c), { "T", c.dst, c.dstSize }, { "V", c.dst, c.dstSize } });
    plat::Field& s = *t->FieldByName("S");
    plat::Field& d = *t->FieldByName("T");
    plat::Field& v = *t->FieldByName("V");
    if (!c.srcValue.isNull())
        s.setAsVariant(c.srcValue);
    // Both get the present value: T because it is passed as the target, V because it seeds the
    // result below. The join rows therefore see the same old text in either place.
    if (!c.dstValue.isNull()) {
        d.setAsVariant(c.dstValue);
        v.setAsVariant(c.dstValue);
    }
    // Taken after the set-up and before the call, so the last check compares T with its own
    // earlier state, including the null rows.
    const QString targetBefore = shown(d);
    // The result goes in holding the present value and not empty, because a refusal must hand it
    // back unchanged. For "abc" into a date holding 01/01/2020 the caller still has 01/01/2020
    // afterwards.
    QVariant result = v.AsVariant();
    writer().CheckTypeCampi(result, c.trim, c.before, c.after, d, s, QString::fromUtf8(c.pattern));
    v.setAsVariant(result);
    EXPECT_EQ(shown(v), QString::fromUtf8(c.expected));
    EXPECT_EQ(shown(d), targetBefore) << "the variant form writes no field";
}

// The text the batch path puts in the origin's cell for a copy with no option into a text
// field is the text the copy writes (and the same as UTF-8 bytes).
TEST_P(CheckTypeCampiMatrix, CopyTextIsWhatAPlainCopyWrites)
{
    // The row's options, pattern, present value and expected text are not used here; only its
    // types, size and source value are.
    const ConvCase& c = GetParam();
    auto t = table({ sourceColumn(c), { "T", c.dst, c.dstSize } });
    plat::Field& s = *t->FieldByName("S");
    plat::Field& d = *t->FieldByName("T");
    // Rows with a null source, or with types that CopiesAsText turns down, end here and count as
    // passed. A change that makes CopiesAsText refuse more pairs therefore shrinks this test
    // without failing it.
    if (c.srcValue.isNull() || !TypeConversion::CopiesAsText(d, s))
        return;
    s.setAsVariant(c.srcValue);
    // Options off and an empty pattern whatever the row says, since the text to match is that of a
    // plain copy.
    writer().CheckTypeCampi(false, false, false, d, s, QString());
    const QString text
        = TypeConversion::CopyText(s, pm.FormatSettingOrigine, plat::formatSettings());
    // The field can hold dstSize characters at most, so the text is limited likewise before the
    // comparison. With size 0 the whole text is compared.
    EXPECT_EQ(shown(d), text.left(c.dstSize > 0 ? c.dstSize : text.size()));
    // The string starts non-empty to show that AppendCopyText adds to the end and does not
    // overwrite: for a source that copies as "42" the result must be "x42".
    std::string utf8 = "x";
    TypeConversion::AppendCopyText(utf8, s, pm.FormatSettingOrigine, plat::formatSettings());
    EXPECT_EQ(utf8, "x" + text.toStdString());
}

// The generator lambda turns a row's description into a test name. GoogleTest accepts only
// letters, digits and underscores there and needs names to be unique, hence the replacement and
// the index at the end.
INSTANTIATE_TEST_SUITE_P(Table, CheckTypeCampiMatrix, ::testing::ValuesIn(cases()),
    [](const ::testing::TestParamInfo<ConvCase>& info) {
        std::string n;
        // The cast matters because std::isalnum is undefined for negative values, which a plain
        // char can hold. "a blank before yes" becomes "a_blank_before_yes" followed by its index.
        for (const char* p = info.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n + "_" + std::to_string(info.index);
    });

using CheckTypeCampi = EngineTest;

// Checks the byte form against the QString form with separators that take several bytes in UTF-8:
// two for U+066B and three for U+2215. Appending a separator as a single byte would pass with ","
// and "/" and fail here.
TEST_F(CheckTypeCampi, CopyTextAsUtf8WithASeparatorBeyondAscii)
{
    auto t = table({ { "F", FieldType::ftFloat }, { "D", FieldType::ftDate } });
    t->FieldByName("F")->setAsFloat(-1234.5);
    t->FieldByName("D")->setAsVariant(QDate(2024, 3, 5));
    // A copy, so the changed separator stays local and the program's own settings are not altered
    // for other tests. The origin's settings are copied for the same reason.
    plat::FormatSettings program = plat::formatSettings();
    program.decimalSeparator = QChar(0x066B);
    plat::FormatSettings origin = pm.FormatSettingOrigine;
    origin.dateSeparator = QChar(0x2215);
    for (const char* name : { "F", "D" }) {
        const plat::Field& f = *t->FieldByName(QString::fromLatin1(name));
        std::string utf8;
        TypeConversion::AppendCopyText(utf8, f, origin, program);
        EXPECT_EQ(utf8, TypeConversion::CopyText(f, origin, program).toStdString()) << name;
    }
    // The loop shows only that the two forms agree, which they would also do if both ignored the
    // changed separator. This compares with a fixed text and shows that a number takes the
    // separator of the program's settings, the last argument.
    std::string utf8;
    TypeConversion::AppendCopyText(utf8, *t->FieldByName("F"), origin, program);
    EXPECT_EQ(QString::fromStdString(utf8), QStringLiteral("-1234\u066B5"));
}

// Pins the complete line, where the matrix checks a prefix: code, phase, record number, refused
// value, reason, and last the name of the target field, not of the source.
TEST_F(CheckTypeCampi, InvalidDateLineNamesPhaseRecordAndText)
{
    auto org = table({ { "X", FieldType::ftInteger } });
    org->Post();
    for (int i = 0; i < 3; ++i)
        org->AppendRecord({ i });
    // Positions the origin by hand, so that the 3 expected in the lines follows the current record
    // of rec.orgDs.
    org->setRecNo(3);
    // A plain pointer to a dataset this test owns, so org has to stay alive through both
    // conversions.
    rec.orgDs = org.get();
    auto t = table({ { "S", FieldType::ftString, 20 }, { "D", FieldType::ftDate } });
    t->FieldByName("S")->setAsString("abc");
    writer().CheckTypeCampi(false, false, false, *t->FieldByName("D"), *t->FieldByName("S"), "");
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0], QStringLiteral("[E50]Record [Org.P1].(3) abc Data non valida: D"));

    t->FieldByName("S")->setAsString("n/a");
    t->FieldByName("D")->setAsString("");
    auto n = table({ { "N", FieldType::ftFloat } });
    writer().CheckTypeCampi(false, false, false, *n->FieldByName("N"), *t->FieldByName("S"), "");
    // The log gathers lines across calls, so the second refusal is found at index 1 behind the
    // first.
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(lines()[1], QStringLiteral("[E51]Record [Org.P1].(3) n/a Numero non valido: N"));
}

// In English the refused values' lines keep their codes and layout; only the reason is
// English.
TEST_F(CheckTypeCampi, RefusedValueLinesInEnglishKeepTheirCodes)
{
    // The object needs a name: a temporary would be destroyed at the end of this statement, before
    // the conversions run.
    const testsupport::ShippedLanguage english("en");
    auto t = table({ { "S", FieldType::ftString, 20 }, { "D", FieldType::ftDate },
        { "N", FieldType::ftFloat } });
    t->FieldByName("S")->setAsString("abc");
    writer().CheckTypeCampi(false, false, false, *t->FieldByName("D"), *t->FieldByName("S"), "");
    writer().CheckTypeCampi(false, false, false, *t->FieldByName("N"), *t->FieldByName("S"), "");
    // Compares the whole list, so an extra line or a different order fails as well.
    EXPECT_EQ(lines(),
        (QStringList { QStringLiteral("[E50]Record [Org.P1].(0) abc Invalid date: D"),
            QStringLiteral("[E51]Record [Org.P1].(0) abc Invalid number: N") }));
}

// A run nobody watches logs the refused value as a watched one does; without a log nothing
// is written either way.
TEST_F(CheckTypeCampi, SilentLogsAsWatchedWithoutLogNothingIsWritten)
{
    auto t = table({ { "S", FieldType::ftString, 20 }, { "D", FieldType::ftDate } });
    t->FieldByName("S")->setAsString("abc");
    // Hides the import while its log stays connected, which shows that the two are independent:
    // the line is still expected.
    pm.SetImportazioneHide(true);
    writer().CheckTypeCampi(false, false, false, *t->FieldByName("D"), *t->FieldByName("S"), "");
    EXPECT_EQ(
        lines(), QStringList { QStringLiteral("[E50]Record [Org.P1].(0) abc Data non valida: D") });
    EXPECT_TRUE(t->FieldByName("D")->IsNull());
    pm.SetImportazioneHide(false);
    // Without MemoInfo there is no log to compare, so what remains to check is that the call
    // returns normally and the refused value still leaves the target null.
    pm.MemoInfo = nullptr;
    writer().CheckTypeCampi(false, false, false, *t->FieldByName("D"), *t->FieldByName("S"), "");
    EXPECT_TRUE(t->FieldByName("D")->IsNull());
}

// Guards the rule that a record is opened for editing by a real assignment and not by the mere
// attempt. Otherwise a rule that yields nothing would leave the destination record in edit state.
TEST_F(CheckTypeCampi, OnlyAnAssignmentOpensTheTargetForEditing)
{
    auto src = table({ { "S", FieldType::ftString, 20 } });
    src->FieldByName("S")->setAsString("abc");
    src->Post();
    auto dst = table({ { "B", FieldType::ftBlob }, { "T", FieldType::ftString, 10 } });
    // Closes the record opened by table(), so the dataset starts in dsBrowse and a later change of
    // state can be put down to the conversion.
    dst->Post();
    writer().CheckTypeCampi(
        false, false, false, *dst->FieldByName("B"), *src->FieldByName("S"), "");
    // A text has no conversion into a blob, so nothing was assigned and the state must not move.
    EXPECT_EQ(dst->State(), plat::dsBrowse);
    writer().CheckTypeCampi(
        false, false, false, *dst->FieldByName("T"), *src->FieldByName("S"), "");
    EXPECT_EQ(dst->State(), plat::dsEdit);
    EXPECT_EQ(dst->FieldByName("T")->AsString(), "abc");
}

// Uses one QVariant for a refusal and then a success, to show both that the caller's value
// survives and that a good value replaces it.
TEST_F(CheckTypeCampi, VariantFormKeepsTheCallersValueAndGivesDatesAsDates)
{
    auto t = table({ { "S", FieldType::ftString, 30 }, { "D", FieldType::ftDateTime } });
    t->FieldByName("S")->setAsString("nope");
    QVariant result(QStringLiteral("before"));
    writer().CheckTypeCampi(
        result, false, false, false, *t->FieldByName("D"), *t->FieldByName("S"), "");
    // The old value is a text although the target is a date-time, so this also shows that a
    // refusal does not convert or clear what the caller passed.
    EXPECT_EQ(result, QVariant(QStringLiteral("before")));
    t->FieldByName("S")->setAsString("05/03/2024 10:30");
    writer().CheckTypeCampi(
        result, false, false, false, *t->FieldByName("D"), *t->FieldByName("S"), "");
    // The type is checked as well as the value, because a text "05/03/2024 10:30" in the variant
    // could also convert to a date-time later and hide the difference.
    EXPECT_EQ(result.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(result.toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    EXPECT_TRUE(t->FieldByName("D")->IsNull());
}

// The origin's separators are swapped against the program's, so "-1,234.5" reads as -1234.5 only
// with the origin's settings. The checks after it show that neither set was altered to get there.
TEST_F(CheckTypeCampi, SettingsAreReadNotChanged)
{
    pm.FormatSettingOrigine.decimalSeparator = QLatin1Char('.');
    pm.FormatSettingOrigine.thousandSeparator = QLatin1Char(',');
    const plat::FormatSettings before = pm.FormatSettingOrigine;
    auto t = table({ { "S", FieldType::ftString, 30 }, { "N", FieldType::ftFloat } });
    t->FieldByName("S")->setAsString("-1,234.5");
    writer().CheckTypeCampi(false, false, false, *t->FieldByName("N"), *t->FieldByName("S"), "");
    EXPECT_DOUBLE_EQ(t->FieldByName("N")->AsFloat(), -1234.5);
    EXPECT_EQ(pm.FormatSettingOrigine.thousandSeparator, before.thousandSeparator);
    EXPECT_EQ(pm.FormatSettingOrigine.decimalSeparator, before.decimalSeparator);
    EXPECT_EQ(plat::formatSettings().thousandSeparator, QLatin1Char('.'));
}

// A pattern that does not suit the value is an error of the rule, not of the data: it raises
// ConvertError to the caller instead of logging a line as a refused value does. "%d" works for the
// integer 42 in the matrix but not for the float 1.5.
TEST_F(CheckTypeCampi, PatternThatDoesNotFitTheValueRaises)
{
    auto t = table({ { "S", FieldType::ftFloat }, { "T", FieldType::ftString, 10 } });
    t->FieldByName("S")->setAsFloat(1.5);
    EXPECT_THROW(writer().CheckTypeCampi(
                     false, false, false, *t->FieldByName("T"), *t->FieldByName("S"), "%d"),
        plat::ConvertError);
    // The exception must come before any assignment, so the target is still null.
    EXPECT_TRUE(t->FieldByName("T")->IsNull());
}

} // namespace checktypecampitest
