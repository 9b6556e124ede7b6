// Locate and Lookup: options, several fields, conversions of key values, the index path.

#include "DbTestUtil.h"

#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using namespace plat;

namespace searchtest {

namespace {

void makeCustomers(MemTable& t)
{
    t.FieldDefs().Clear();
    t.FieldDefs().Add("CODE", FieldType::ftString, 10);
    t.FieldDefs().Add("YEAR", FieldType::ftInteger);
    t.FieldDefs().Add("CITY", FieldType::ftWideString, 30);
    t.FieldDefs().Add("PRICE", FieldType::ftFloat);
    t.CreateDataSet();
    t.AppendRecord({ "ABC", 2020, "Roma", 1.5 });
    t.AppendRecord({ "abd", 2021, "Milano", 2.5 });
    t.AppendRecord({ "ABC", 2022, QVariant(), 3.5 });
    t.AppendRecord({ "XYZ", 2022, "Torino", QVariant() });
}

} // namespace

struct LocateCase {
    const char* fields;
    QVariant values;
    LocateOptions options;
    int recNo; // 0: not found
};

TEST(Locate, OptionsTable)
{
    const LocateCase cases[] = {
        { "CODE", "ABC", 0, 1 },
        { "CODE", "abc", 0, 0 },
        { "CODE", "abc", loCaseInsensitive, 1 },
        { "CODE", "AB", 0, 0 },
        { "CODE", "AB", loPartialKey, 1 },
        { "CODE", "ab", loPartialKey, 2 },
        { "CODE", "ab", loPartialKey | loCaseInsensitive, 1 },
        { "CODE;YEAR", QVariantList { "ABC", 2022 }, 0, 3 },
        { "code;year", QVariantList { "ABC", "2022" }, 0, 3 }, // text key for an integer field
        { "YEAR", 2022.0, 0, 3 },
        { "YEAR", "x", 0, 0 }, // does not convert: nothing matches
        { "CITY", QVariant(), 0, 3 }, // null matches null
        { "PRICE", "2,5", 0, 2 },
        { "YEAR;CITY", QVariantList { 2022, "torino" }, loCaseInsensitive, 4 },
    };
    dbtest::ScopedSettings settings(FormatSettings::italian());
    MemTable t;
    makeCustomers(t);
    for (const LocateCase& c : cases) {
        t.Last();
        const bool found = t.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.recNo != 0) << c.fields << " " << c.values.toString().toStdString();
        EXPECT_EQ(t.RecNo(), c.recNo ? c.recNo : 4) << c.fields;
    }
}

TEST(Locate, IndexedSearchFindsTheFirstInCursorOrder)
{
    MemTable t;
    makeCustomers(t);
    t.setIndexFieldNames("CODE:N;YEAR:D");
    // Order: ABC/2022, ABC/2020, abd, XYZ.
    ASSERT_TRUE(t.Locate("CODE", "abc", loCaseInsensitive));
    EXPECT_EQ(t.FieldByName("YEAR")->AsInteger(), 2022);
    ASSERT_TRUE(t.Locate("CODE;YEAR", QVariantList { "ABC", 2020 }, loCaseInsensitive));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_FALSE(t.Locate("CODE", "ABE", loCaseInsensitive));
    EXPECT_EQ(t.RecNo(), 2);
}

TEST(Locate, WrongArgumentsAreErrors)
{
    MemTable t;
    makeCustomers(t);
    EXPECT_THROW(t.Locate("NOPE", 1), DataSetError);
    EXPECT_THROW(t.Locate("CODE;YEAR", "ABC"), DataSetError);
}

TEST(Lookup, ReturnsValuesWithoutMovingTheCursor)
{
    MemTable t;
    makeCustomers(t);
    t.setRecNo(2);
    EXPECT_EQ(t.Lookup("CODE;YEAR", QVariantList { "ABC", 2022 }, "PRICE"), QVariant(3.5));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.Lookup("CODE", "XYZ", "CITY;YEAR"), QVariant(QVariantList { "Torino", 2022 }));
    const QVariant missing = t.Lookup("CODE", "abc", "CITY"); // exact: case matters
    EXPECT_TRUE(missing.isNull());
    EXPECT_TRUE(t.Lookup("CODE", "XYZ", "PRICE").isNull()); // found, the value is null
}

} // namespace searchtest
