#include "app/core/SourceKinds.h"

#include <gtest/gtest.h>

namespace sourcekindstest {

TEST(SourceKinds, TwentySixRowsInTheirOrderWithTheirIndexes)
{
    const auto& rows = SourceKinds::rows();
    ASSERT_EQ(rows.size(), size_t(26));
    std::vector<int> indexes;
    for (const auto& r : rows)
        indexes.push_back(r.Index);
    EXPECT_EQ(indexes,
        std::vector<int>({ 0, 1, 2, 21, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 15, 19, 20, 22, 23,
            24, 25, 18, 17, 14 }));
    // Trailing blanks are part of the texts.
    EXPECT_EQ(rows[4].Driver, "ODBC Driver ");
    EXPECT_EQ(rows[25].Kind, "CDC");
    EXPECT_EQ(rows[3].LinkKind, SourceKind::Link::Vendor);
    EXPECT_EQ(rows[15].LinkKind, SourceKind::Link::Article);
}

} // namespace sourcekindstest
