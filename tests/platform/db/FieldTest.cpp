// Field types, conversions between value kinds, display text and validation.

#include "DbTestUtil.h"

#include "platform/db/RecordStore.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plat;

namespace fieldtest {

TEST(FieldType, NamesAndOrdinalsFollowTheLibrarysTable)
{
    EXPECT_EQ(fieldTypeName(FieldType::ftUnknown), "ftUnknown");
    // The ordinals are fixed numbers that code may rely on, so adding a type in the middle of the
    // enumeration would break these checks.
    EXPECT_EQ(int(FieldType::ftWideString), 24);
    EXPECT_EQ(int(FieldType::ftDataSet), 29);
    EXPECT_EQ(int(FieldType::ftSingle), 51);
    // Each type's name must lead back to the same ordinal, which also shows that no two types
    // share a name.
    for (int i = 0; i < fieldTypeCount; ++i) {
        bool ok = false;
        EXPECT_EQ(int(fieldTypeFromName(fieldTypeName(FieldType(i)), &ok)), i);
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    EXPECT_EQ(fieldTypeFromName("ftwidestring"), FieldType::ftWideString);
    // ok is needed to tell a failed lookup from the real name "ftUnknown", since both return
    // ftUnknown. It may be left out, as in the call before.
    EXPECT_EQ(fieldTypeFromName("ftNothing", &ok), FieldType::ftUnknown);
    EXPECT_FALSE(ok);
    // An ordinal beyond the table gives an empty name instead of reading past its end.
    EXPECT_EQ(fieldTypeName(FieldType(60)), "");
}

namespace {

// One table with a field of each kind, open and positioned on one record in edit state.
class FieldConvert : public ::testing::Test {
protected:
    // The fields are defined before CreateDataSet builds the table from them. Append then leaves a
    // new record open, so the tests can write to fields straight away, and each field starts out
    // null.
    void SetUp() override
    {
        t.FieldDefs().Add("I", FieldType::ftInteger);
        t.FieldDefs().Add("SI", FieldType::ftSmallint);
        t.FieldDefs().Add("L", FieldType::ftLargeint);
        t.FieldDefs().Add("F", FieldType::ftFloat);
        t.FieldDefs().Add("C", FieldType::ftBCD);
        t.FieldDefs().Add("B", FieldType::ftBoolean);
        t.FieldDefs().Add("D", FieldType::ftDate);
        t.FieldDefs().Add("T", FieldType::ftTime);
        t.FieldDefs().Add("DT", FieldType::ftDateTime);
        t.FieldDefs().Add("S", FieldType::ftString, 5);
        t.FieldDefs().Add("M", FieldType::ftWideMemo);
        t.FieldDefs().Add("BL", FieldType::ftBlob);
        t.CreateDataSet();
        t.Append();
    }
    // Declared before the table, so the Italian formats are in force before SetUp runs and until
    // after the table is gone.
    dbtest::ScopedSettings settings { FormatSettings::italian() };
    MemTable t;
};

} // namespace

// One write and the text expected back, with both strings in UTF-8. The field is found by its name
// in the fixture's table.
struct StringCase {
    const char* field;
    const char* written;
    const char* asString; // nullptr: the write must fail with ConvertError
};

TEST_F(FieldConvert, WritingTextThenReadingItBack)
{
    // 40000 is beyond the 32767 a 16-bit integer can hold. 9007199254740993 is 2^53 + 1, which a
    // double can't represent, so it comes back intact only if the text is not converted by way of
    // a double. "12,5" is a good number in Italian settings but not an integer, and 31/02/2024 has
    // the right form but is no date.
    const StringCase cases[] = {
        { "I", "12", "12" },
        { "I", " 7 ", "7" },
        { "I", "12,5", nullptr },
        { "I", "abc", nullptr },
        { "SI", "40000", nullptr },
        { "L", "9007199254740993", "9007199254740993" },
        { "F", "3,25", "3,25" },
        { "F", "3.25", nullptr }, // "." is no decimal separator in Italian settings
        { "C", "1234,5678", "1234,5678" },
        { "B", "true", "True" },
        { "B", "F", "False" },
        { "B", "1", "True" },
        { "B", "maybe", nullptr },
        { "D", "31/12/2024", "31/12/2024" },
        { "D", "2024-12-31", "31/12/2024" },
        { "D", "31/02/2024", nullptr },
        { "T", "13:45:10", "13:45:10" },
        { "DT", "05/01/2024 08:30:00", "05/01/2024 08:30:00" },
        { "S", "abcdefgh", "abcde" }, // cut to the size
        { "M", "\u00e8 una prova \u4e2d\u6587 lunga oltre quattordici",
            "\u00e8 una prova \u4e2d\u6587 lunga oltre quattordici" },
    };
    for (const StringCase& c : cases) {
        Field* f = t.FieldByName(c.field);
        // Emptied before each case, so that the null check after a refused write can't be met by a
        // value from an earlier case, and a later result can't be a leftover.
        f->Clear();
        if (!c.asString) {
            // Caught by hand and not with EXPECT_THROW, because the message must also name the
            // field in quotes.
            try {
                f->setAsString(QString::fromUtf8(c.written));
                ADD_FAILURE() << c.field << " accepted " << c.written;
            } catch (const ConvertError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("'%1'").arg(c.field))) << e.what();
                EXPECT_TRUE(f->IsNull()) << c.field;
            }
            continue;
        }
        f->setAsString(QString::fromUtf8(c.written));
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << c.field << " " << c.written;
    }
}

// A text given as UTF-8 bytes is stored as setAsString stores its string, cut to a sized
// field by its characters (UTF-16 units), not its bytes; a text field keeps the bytes.
TEST_F(FieldConvert, AUtf8TextIsStoredAsItsString)
{
    // The field S holds 5 UTF-16 units. Six accented letters, 12 bytes in UTF-8, are cut to five
    // letters and not to five bytes. The emoji takes two units, so "ab", the emoji and "c" make
    // exactly 5 and the "d" is dropped.
    const StringCase cases[] = {
        { "I", " 7 ", "7" },
        { "F", "3,25", "3,25" },
        { "D", "2024-12-31", "31/12/2024" },
        { "S", "abcdefgh", "abcde" },
        { "S", "", "" },
        { "S", "\u00e0\u00e8\u00ec\u00f2", "\u00e0\u00e8\u00ec\u00f2" },
        { "S", "\u00e0\u00e8\u00ec\u00f2\u00f9\u00e9", "\u00e0\u00e8\u00ec\u00f2\u00f9" },
        { "S", "ab\U0001F600cd", "ab\U0001F600c" },
        { "M", "\u00e8 una prova \u4e2d\u6587 lunga oltre quattordici",
            "\u00e8 una prova \u4e2d\u6587 lunga oltre quattordici" },
    };
    for (const StringCase& c : cases) {
        Field* f = t.FieldByName(c.field);
        f->Clear();
        f->setAsUtf8(c.written, qsizetype(std::strlen(c.written)));
        // This holds for the empty text too: in a string field it is a value and not a null.
        EXPECT_FALSE(f->IsNull()) << c.field << " " << c.written;
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << c.field << " " << c.written;
        TextRef text;
        // The demand for UTF-8 bytes is limited to fields that offer a text and to values that
        // came back as written; a value cut or reformatted on the way is not held to it.
        if (f->currentText(text) && QString::fromUtf8(c.written) == QString::fromUtf8(c.asString)) {
            EXPECT_TRUE(text.isUtf8()) << c.written;
        }
    }
}

TEST_F(FieldConvert, EmptyTextClearsNumbersDatesAndBooleansButNotStrings)
{
    for (const char* name : { "I", "F", "C", "B", "D", "DT" }) {
        Field* f = t.FieldByName(name);
        // A value is written first so that the empty text has something to clear; the fixture's
        // fields start out null and the check would prove nothing.
        f->setAsString("1");
        f->setAsString("");
        EXPECT_TRUE(f->IsNull()) << name;
    }
    t.FieldByName("S")->setAsString("");
    EXPECT_FALSE(t.FieldByName("S")->IsNull());
}

TEST_F(FieldConvert, TypedReadsConvertLikeTheLibrary)
{
    t.FieldByName("S")->setAsString("12");
    EXPECT_EQ(t.FieldByName("S")->AsInteger(), 12);
    EXPECT_DOUBLE_EQ(t.FieldByName("S")->AsFloat(), 12.0);
    t.FieldByName("S")->setAsString("Yes");
    EXPECT_TRUE(t.FieldByName("S")->AsBoolean());
    // Floats read as integers round half to even.
    t.FieldByName("F")->setAsFloat(2.5);
    // 2.5 lies halfway and goes down to the even 2, while 3.5 goes up to the even 4. Ordinary
    // rounding would give 3 for the first.
    EXPECT_EQ(t.FieldByName("F")->AsInteger(), 2);
    t.FieldByName("F")->setAsFloat(3.5);
    EXPECT_EQ(t.FieldByName("F")->AsInteger(), 4);
    // Written into an integer field, a float is rounded the same way.
    t.FieldByName("I")->setAsFloat(-1.5);
    EXPECT_EQ(t.FieldByName("I")->AsInteger(), -2);
    // Dates read as numbers give the library's day count.
    t.FieldByName("DT")->setAsDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    // The count starts at 1899-12-30 as day 0, so 1900-01-01 is day 2 and noon adds a half.
    EXPECT_DOUBLE_EQ(t.FieldByName("DT")->AsFloat(), 2.5);
    t.FieldByName("D")->setAsFloat(2.75);
    // A date field drops the fraction: of 2.75 the day 2 stays and the 18 hours are lost.
    EXPECT_EQ(t.FieldByName("D")->AsDateTime(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    t.FieldByName("T")->setAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(6, 0)));
    // A time field drops the day in turn, and its value comes back on day 0, 1899-12-30.
    EXPECT_EQ(t.FieldByName("T")->AsDateTime(), QDateTime(QDate(1899, 12, 30), QTime(6, 0)));
    // Currency keeps four decimals exactly.
    t.FieldByName("C")->setAsFloat(0.1 + 0.2);
    EXPECT_EQ(t.FieldByName("C")->AsString(), "0,3");
    // Booleans written to text give the library's T/F.
    t.FieldByName("S")->setAsBoolean(true);
    // "T" applies to a boolean stored in a text field. A boolean field read as text gives "True",
    // as the cases above show.
    EXPECT_EQ(t.FieldByName("S")->AsString(), "T");
}

TEST_F(FieldConvert, BadReadNamesTheField)
{
    t.FieldByName("S")->setAsString("abc");
    // Caught by hand to compare the whole message, which quotes both the rejected value and the
    // field.
    try {
        (void)t.FieldByName("S")->AsInteger();
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.message(), "'abc' is not a valid integer value for field 'S'");
    }
    t.FieldByName("BL")->setAsBytes("\x01\x02");
    EXPECT_THROW((void)t.FieldByName("BL")->AsFloat(), ConvertError);
    t.FieldByName("D")->setAsDate(QDate(2024, 1, 1));
    // A date does not convert to an integer, although a date and time can be read as a float, as
    // the previous test does.
    EXPECT_THROW((void)t.FieldByName("D")->AsInteger(), ConvertError);
}

TEST_F(FieldConvert, VariantsRoundTripWithTheirTypes)
{
    struct VCase {
        const char* field;
        QVariant value;
        QMetaType::Type type;
    };
    // The values sit where a narrower path would spoil them: 2^40 doesn't fit 32 bits, the time is
    // the last millisecond of the day, the year 1850 lies before day 0 of the day count, and the
    // blob starts with a NUL byte, hence its explicit length.
    const VCase cases[] = {
        { "I", QVariant(42), QMetaType::Int },
        { "L", QVariant(qlonglong(1) << 40), QMetaType::LongLong },
        { "F", QVariant(1.25), QMetaType::Double },
        { "B", QVariant(true), QMetaType::Bool },
        { "D", QVariant(QDate(2020, 2, 29)), QMetaType::QDate },
        { "T", QVariant(QTime(23, 59, 59, 999)), QMetaType::QTime },
        { "DT", QVariant(QDateTime(QDate(1850, 3, 1), QTime(1, 2, 3))), QMetaType::QDateTime },
        { "M", QVariant(QString("x")), QMetaType::QString },
        { "BL", QVariant(QByteArray("\0\1", 2)), QMetaType::QByteArray },
    };
    for (const VCase& c : cases) {
        Field* f = t.FieldByName(c.field);
        f->setAsVariant(c.value);
        EXPECT_EQ(f->AsVariant(), c.value) << c.field;
        // The type is checked on its own because QVariant can call two numbers of different types
        // equal, so an Int returned as LongLong would pass the comparison above.
        EXPECT_EQ(f->AsVariant().typeId(), int(c.type)) << c.field;
    }
    // An invalid variant clears the field. Typed reads of a null don't throw: they give 0 and an
    // empty text, so IsNull is needed to tell a null from a real zero.
    t.FieldByName("I")->setAsVariant(QVariant());
    EXPECT_TRUE(t.FieldByName("I")->IsNull());
    EXPECT_EQ(t.FieldByName("I")->AsInteger(), 0);
    EXPECT_EQ(t.FieldByName("I")->AsString(), "");
}

TEST_F(FieldConvert, OnValidateFailureRestoresTheOldValue)
{
    Field* f = t.FieldByName("I");
    // Set before the handlers are attached, so this write is neither validated nor counted.
    f->setAsInteger(1);
    int changes = 0;
    f->OnChange = [&](Field&) { ++changes; };
    // The handler reads the new value through the field itself, so the field already holds it
    // during validation. That is why a throw has to put the old value back.
    f->OnValidate = [](Field& fld) {
        if (fld.AsInteger() < 0)
            throw ConvertError("negative");
    };
    EXPECT_THROW(f->setAsInteger(-5), ConvertError);
    EXPECT_EQ(f->AsInteger(), 1);
    // OnChange follows a successful validation, so the refused write must not reach it; the
    // accepted one below fires it once.
    EXPECT_EQ(changes, 0);
    f->setAsInteger(5);
    EXPECT_EQ(changes, 1);
}

TEST_F(FieldConvert, DisplayTextUsesTheHookForAnyRow)
{
    t.FieldByName("I")->setAsInteger(1);
    t.Post();
    // The first record has been posted, and this adds a second and leaves the cursor on it, so the
    // record at position 0 is no longer the current one.
    t.AppendRecord({ 2 });
    Field* f = t.FieldByName("I");
    // The handler takes its value from fld.AsString() and knows nothing of rows. For displayTextAt
    // the field must therefore read the requested row while the handler runs: "#1" is expected
    // although the cursor stands on 2.
    f->OnGetText = [](Field& fld, bool display) {
        return (display ? QString("#") : QString("e")) + fld.AsString();
    };
    EXPECT_EQ(f->DisplayText(), "#2");
    EXPECT_EQ(f->Text(), "e2");
    EXPECT_EQ(f->displayTextAt(t.rowIdAt(0)), "#1");
    f->OnGetText = nullptr;
    t.FieldByName("F")->setDisplayFormat("0.00");
    // AppendRecord has posted its record, so the dataset must be put into edit state again before
    // a field can be written.
    t.Edit();
    t.FieldByName("F")->setAsFloat(3.14159);
    // The point in the format "0.00" marks the place of the decimals; the character shown is the
    // comma of the Italian settings.
    EXPECT_EQ(t.FieldByName("F")->DisplayText(), "3,14");
}

TEST_F(FieldConvert, ReadOnlyFieldRefusesWrites)
{
    Field* f = t.FieldByName("I");
    f->setReadOnly(true);
    // The record is open for writing, so the refusal comes from the field's own flag. It is a
    // DataSetError and not the ConvertError of an unsuitable value.
    EXPECT_THROW(f->setAsInteger(1), DataSetError);
}

} // namespace fieldtest
