// Index order, filters (callback and text through an evaluator) and bookmarks.

#include "DbTestUtil.h"

#include "platform/db/FilterEvaluator.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using namespace plat;
using dbtest::column;
using dbtest::makeNames;

namespace indexfiltertest {

struct IndexCase {
    const char* index;
    QStringList expected;
};

TEST(Index, OrdersWithNullsTiesDescendingAndCase)
{
    // ID gives the natural order, used to show that ties keep it.
    const IndexCase cases[] = {
        { "NAME", { "<null>", "B", "C", "a", "b" } },
        { "NAME:D", { "b", "a", "C", "B", "<null>" } },
        { "NAME:N", { "<null>", "a", "b", "B", "C" } }, // b (id 1) before B (id 4): natural order
        { "NAME:DN", { "C", "b", "B", "a", "<null>" } },
        { "", { "b", "C", "a", "B", "<null>" } },
    };
    MemTable t;
    makeNames(t, { "b", "C", "a", "B", QString() });
    for (const IndexCase& c : cases) {
        t.setIndexFieldNames(c.index);
        EXPECT_EQ(column(t), c.expected) << c.index;
    }
    EXPECT_THROW(t.setIndexFieldNames("NOPE"), DataSetError);
}

TEST(Index, SeveralFieldsAndEditsKeepTheOrder)
{
    MemTable t;
    t.FieldDefs().Add("G", FieldType::ftInteger);
    t.FieldDefs().Add("NAME", FieldType::ftString, 10);
    t.CreateDataSet();
    t.AppendRecord({ 2, "x" });
    t.AppendRecord({ 1, "z" });
    t.AppendRecord({ 2, "a" });
    t.AppendRecord({ 1, "b" });
    t.setIndexFieldNames("G;NAME:D");
    EXPECT_EQ(column(t), QStringList({ "z", "b", "x", "a" }));
    // A posted record goes to its place and the cursor follows it.
    t.AppendRecord({ 1, "m" });
    EXPECT_EQ(t.RecNo(), 2);
    t.First();
    t.Edit();
    t.FieldByName("G")->setAsInteger(3);
    t.Post();
    EXPECT_EQ(t.RecNo(), 5);
    EXPECT_EQ(column(t), QStringList({ "m", "b", "x", "a", "z" }));
}

TEST(Filter, OnFilterRecordHidesRowsAndFollowsEdits)
{
    MemTable t;
    makeNames(t, { "keep1", "drop", "keep2" });
    t.setOnFilterRecord(
        [](DataSet& ds) { return ds.FieldByName("NAME")->AsString().startsWith("keep"); });
    t.setFiltered(true);
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(column(t), QStringList({ "keep1", "keep2" }));
    t.First();
    t.Edit();
    t.FieldByName("NAME")->setAsString("gone");
    t.Post();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "keep2");
    t.AppendRecord({ 9, "dropped too" });
    EXPECT_EQ(t.RecordCount(), 1);
    t.setFiltered(false);
    EXPECT_EQ(t.RecordCount(), 4);
}

namespace {

// A stand-in engine: the text is a field name; rows pass when that field is not null.
class NotNullEvaluator : public FilterEvaluator {
public:
    std::unique_ptr<CompiledFilter> compile(const QString& text, DataSet& ds) override
    {
        Field* f = ds.FindField(text);
        if (!f)
            throw DataSetError("Unknown field in filter: " + text);
        struct Compiled : CompiledFilter {
            Field* field;
            bool accepts(DataSet&, RowId row) override { return !field->isNullAt(row); }
        };
        auto c = std::make_unique<Compiled>();
        c->field = f;
        return c;
    }
};

} // namespace

TEST(Filter, TextNeedsAnEvaluatorAndReportsBadTexts)
{
    // Without a default engine, whatever an earlier test of this process installed.
    struct NoDefault {
        std::shared_ptr<FilterEvaluator> kept = defaultFilterEvaluator();
        NoDefault() { setDefaultFilterEvaluator(nullptr); }
        ~NoDefault() { setDefaultFilterEvaluator(kept); }
    } noDefault;
    MemTable t;
    makeNames(t, { "a", QString(), "c" });
    t.setFilter("NAME");
    try {
        t.setFiltered(true);
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_TRUE(e.message().contains("no filter engine"));
    }
    EXPECT_FALSE(t.Filtered());
    t.setFilterEvaluator(std::make_shared<NotNullEvaluator>());
    t.setFiltered(true);
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_THROW(t.setFilter("NOPE"), DataSetError);
    EXPECT_FALSE(t.Filtered());
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST(Bookmarks, SurviveIndexAndFilterChanges)
{
    MemTable t;
    makeNames(t, { "c", "a", "b" });
    t.setRecNo(3);
    const Bookmark b = t.GetBookmark();
    t.setIndexFieldNames("NAME");
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "b"); // the cursor stays on its record
    t.First();
    t.GotoBookmark(b);
    EXPECT_EQ(t.RecNo(), 2);
    t.setOnFilterRecord([](DataSet& ds) { return ds.FieldByName("NAME")->AsString() != "b"; });
    t.setFiltered(true);
    EXPECT_FALSE(t.BookmarkValid(b));
    EXPECT_THROW(t.GotoBookmark(b), DataSetError);
    t.setFiltered(false);
    EXPECT_TRUE(t.BookmarkValid(b));
    const Bookmark first = (t.First(), t.GetBookmark());
    EXPECT_EQ(t.CompareBookmarks(first, b), -1);
    // A deleted record's bookmark stays invalid even when its id is reused.
    t.GotoBookmark(b);
    t.Delete();
    t.AppendRecord({ 4, "new" });
    EXPECT_FALSE(t.BookmarkValid(b));
}

} // namespace indexfiltertest
