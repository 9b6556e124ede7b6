// CopyDataSet by name and by position with mismatched structures, and cursors that share
// one storage.

#include "DbTestUtil.h"

#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using namespace plat;
using dbtest::column;
using dbtest::makeNames;

namespace copyclonetest {

namespace {

// Builds one three-column source with nulls in different columns, and copies it into tables whose
// structure is taken over, matched by name or matched by position. The later tests leave copying
// aside and let two cursors share one storage through CloneCursor, changing rows through one and
// reading them through the other. The expected lists show row order as well as content, because
// each cursor has its own index and position.
void makeSource(MemTable& s)
{
    s.FieldDefs().Add("CODE", FieldType::ftString, 10);
    s.FieldDefs().Add("QTY", FieldType::ftString, 10);
    s.FieldDefs().Add("NOTE", FieldType::ftWideMemo);
    s.CreateDataSet();
    s.AppendRecord({ "A", "12", "first" });
    s.AppendRecord({ "B", QVariant(), "second" });
    s.AppendRecord({ "C", "7", QVariant() });
}

} // namespace

TEST(CopyDataSet, StructureAndRows)
{
    MemTable s, t;
    makeSource(s);
    // Puts the source on B, so that coRestart has something to undo: the copy still starts at A.
    s.setRecNo(2);
    t.CopyDataSet(s, coStructure | coRestart | coAppend);
    EXPECT_EQ(t.FieldCount(), 3);
    EXPECT_EQ(t.FieldByName("CODE")->Size(), 10);
    EXPECT_EQ(t.FieldByName("NOTE")->DataType(), FieldType::ftWideMemo);
    EXPECT_EQ(column(t, "CODE"), QStringList({ "A", "B", "C" }));
    EXPECT_EQ(column(t, "QTY"), QStringList({ "12", "<null>", "7" }));
    EXPECT_EQ(s.RecNo(), 2); // the source keeps its record
    // Structure only; then rows from the source's current record, appended.
    MemTable u;
    u.CopyDataSet(s, coStructure | coRestart);
    EXPECT_EQ(u.FieldCount(), 3);
    EXPECT_TRUE(u.IsEmpty());
    // Without coRestart the copy starts at record 2 and takes B and C. The second call takes the
    // same two rows, which shows that the first one put the source back.
    u.CopyDataSet(s, coAppend);
    u.CopyDataSet(s, coAppend);
    EXPECT_EQ(column(u, "CODE"), QStringList({ "B", "C", "B", "C" }));
}

TEST(CopyDataSet, ByNameCopiesMatchingNamesConvertingTypes)
{
    MemTable s, t;
    makeSource(s);
    t.FieldDefs().Add("qty", FieldType::ftInteger); // another case, another type
    t.FieldDefs().Add("EXTRA", FieldType::ftString, 5);
    t.FieldDefs().Add("CODE", FieldType::ftString, 1);
    t.CreateDataSet();
    t.CopyDataSet(s, coRestart | coAppend);
    EXPECT_EQ(column(t, "QTY"), QStringList({ "12", "<null>", "7" }));
    EXPECT_EQ(column(t, "EXTRA"), QStringList({ "<null>", "<null>", "<null>" }));
    EXPECT_EQ(column(t, "CODE"), QStringList({ "A", "B", "C" }));
}

TEST(CopyDataSet, ByPositionCopiesTheCommonPositions)
{
    MemTable s, t;
    makeSource(s);
    t.FieldDefs().Add("X", FieldType::ftWideString, 10);
    // N is the second column and so receives QTY, turning the text "12" into 12.0. NOTE has no
    // third column to go to and is left out.
    t.FieldDefs().Add("N", FieldType::ftFloat);
    t.CreateDataSet();
    t.CopyDataSet(s, coRestart | coAppend | coByPosition);
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(column(t, "X"), QStringList({ "A", "B", "C" }));
    t.First();
    EXPECT_DOUBLE_EQ(t.FieldByName("N")->AsFloat(), 12.0);
}

TEST(CopyDataSet, ImpossibleConversionNamesFieldAndRecord)
{
    MemTable s, t;
    makeSource(s);
    t.FieldDefs().Add("A", FieldType::ftString, 10);
    t.FieldDefs().Add("B", FieldType::ftString, 10);
    // NUM stands third and is paired with NOTE, whose text 'first' is no integer, so the very
    // first record fails.
    t.FieldDefs().Add("NUM", FieldType::ftInteger);
    t.CreateDataSet();
    try {
        t.CopyDataSet(s, coRestart | coAppend | coByPosition);
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_TRUE(e.message().contains("'first'")) << e.what();
        EXPECT_TRUE(e.message().contains("field 'NUM'")) << e.what();
        EXPECT_TRUE(e.message().contains("source record 1")) << e.what();
    }
    // The row under construction must be dropped on failure, leaving the table in browse state
    // rather than in an unfinished insert.
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_TRUE(t.IsEmpty());
}

TEST(CloneCursor, SharesDataWithOwnPositionIndexAndFilter)
{
    MemTable a, b;
    makeNames(a, { "c", "a", "b" });
    a.Last();
    b.CloneCursor(a, true);
    EXPECT_EQ(b.RecNo(), 1);
    b.setIndexFieldNames("NAME");
    EXPECT_EQ(column(b), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(a.FieldByName("NAME")->AsString(), "b"); // a's cursor did not move
    // Edits through one are seen by the other, each in its own order.
    a.AppendRecord({ 4, "0" });
    EXPECT_EQ(column(b), QStringList({ "0", "a", "b", "c" }));
    b.First();
    b.Edit();
    // In b's order the first row is "0", the one a appended last. Renamed to "z" it sorts last in
    // b and keeps its fourth place in a.
    b.FieldByName("NAME")->setAsString("z");
    b.Post();
    EXPECT_EQ(column(a), QStringList({ "c", "a", "b", "z" }));
    a.First();
    a.Delete(); // c
    EXPECT_EQ(column(b), QStringList({ "a", "b", "z" }));
    // The clone keeps the data when the original closes.
    a.Close();
    EXPECT_EQ(b.RecordCount(), 3);
}

TEST(CloneCursor, DeletedCurrentRecordMovesTheOtherCursorOn)
{
    MemTable a, b;
    makeNames(a, { "x", "y", "z" });
    b.CloneCursor(a);
    b.setRecNo(2);
    a.setRecNo(2);
    // Both cursors stand on y. When it goes, z moves up to record 2, and b has to land there
    // without a call of its own.
    a.Delete();
    EXPECT_EQ(b.FieldByName("NAME")->AsString(), "z");
    EXPECT_EQ(b.RecNo(), 2);
}

TEST(CloneCursor, EmptyDataSetEmptiesEveryCursorAndTheTableStaysUsable)
{
    MemTable a, b;
    makeNames(a, { "x", "y" });
    b.CloneCursor(a);
    a.EmptyDataSet();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(b.Eof());
    b.AppendRecord({ 1, "new" });
    EXPECT_EQ(column(a), QStringList({ "new" }));
    a.Close();
    EXPECT_TRUE(a.IsEmpty());
}

} // namespace copyclonetest
