// Editing states, their errors and the cursor moves of the dataset.

#include "DbTestUtil.h"

#include "platform/db/Abort.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using namespace plat;
using dbtest::column;
using dbtest::makeNames;

namespace datasetstatetest {

TEST(DataSetState, OperationsOnAClosedTableFail)
{
    // The field is defined but CreateDataSet is not called, so the table stays inactive.
    // Operations throw, while RecNo and State can still be read and answer -1 and dsInactive.
    MemTable t;
    t.FieldDefs().Add("A", FieldType::ftInteger);
    EXPECT_THROW(t.Append(), DataSetError);
    EXPECT_THROW(t.Edit(), DataSetError);
    EXPECT_THROW(t.First(), DataSetError);
    EXPECT_THROW(t.Delete(), DataSetError);
    EXPECT_EQ(t.RecNo(), -1);
    EXPECT_EQ(t.State(), dsInactive);
}

TEST(DataSetState, PostWithoutEditAndDeleteOnEmptyFail)
{
    MemTable t;
    makeNames(t, {});
    EXPECT_EQ(t.State(), dsBrowse);
    // A plain EXPECT_THROW could not look at the message, so the exception is caught by hand. FAIL
    // is reached only if Post returns normally.
    try {
        t.Post();
        FAIL() << "Post in browse state must fail";
    } catch (const DataSetError& e) {
        EXPECT_TRUE(e.message().contains("not in edit or insert mode"));
    }
    EXPECT_THROW(t.Delete(), DataSetError);
    // Writing a field outside edit state is refused and names the field.
    makeNames(t, { "a" });
    try {
        t.FieldByName("NAME")->setAsString("x");
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.field(), "NAME");
    }
    // The refused write left the stored value alone.
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "a");
}

TEST(DataSetState, EditOnEmptyStartsAnInsert)
{
    MemTable t;
    makeNames(t, {});
    // With no record to edit, Edit opens a new one, so the same Edit, write, Post sequence works
    // on an empty table and ends with one record.
    t.Edit();
    EXPECT_EQ(t.State(), dsInsert);
    t.FieldByName("NAME")->setAsString("new");
    t.Post();
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST(DataSetState, CancelRestoresTheEditedValues)
{
    MemTable t;
    makeNames(t, { "a", "b" });
    t.First();
    t.Edit();
    t.FieldByName("NAME")->setAsString("changed");
    EXPECT_TRUE(t.Modified());
    // Reading the field during the edit gives the pending value; Cancel then throws it away and
    // the stored "a" is back.
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "changed");
    t.Cancel();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "a");
    // Cancel of an insert drops the new record and returns to the record before.
    t.Last();
    t.Insert();
    t.FieldByName("NAME")->setAsString("x");
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "b");
}

// What leaving a record does depends on whether a field was written: a changed record is posted,
// an untouched insert is dropped. Callers that move the cursor in the middle of an edit therefore
// save it without calling Post.
TEST(DataSetState, NavigationPostsAModifiedRecordAndCancelsAnUntouchedOne)
{
    MemTable t;
    makeNames(t, { "a", "b" });
    t.First();
    t.Edit();
    t.FieldByName("NAME")->setAsString("A");
    t.Next(); // posts
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(column(t), QStringList({ "A", "b" }));
    t.Append(); // nothing written
    t.First(); // cancels the empty insert
    EXPECT_EQ(t.RecordCount(), 2);
}

TEST(DataSetState, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd)
{
    MemTable t;
    makeNames(t, { "a", "c" });
    t.Last();
    t.Insert();
    t.FieldByName("NAME")->setAsString("b");
    t.Post();
    // Inserted before "c", which was record 2, the new record takes number 2 and "c" moves to 3.
    EXPECT_EQ(t.RecNo(), 2);
    // Starting from the first record shows that Append ignores the cursor position: the record
    // still ends up as number 4.
    t.First();
    t.Append();
    t.FieldByName("NAME")->setAsString("d");
    t.Post();
    EXPECT_EQ(t.RecNo(), 4);
    EXPECT_EQ(column(t), QStringList({ "a", "b", "c", "d" }));
}

TEST(DataSetState, DeleteMovesToTheNextRecordAndSetsEofAfterTheLast)
{
    MemTable t;
    makeNames(t, { "a", "b", "c" });
    t.setRecNo(2);
    t.Delete();
    // The record after the deleted one moves up into its place, so "c" is now current without a
    // call to Next.
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "c");
    EXPECT_FALSE(t.Eof());
    t.Delete();
    // No record follows the deleted "c", so the cursor falls back to "a" and Eof is set to tell a
    // loop that the end was reached.
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "a");
    EXPECT_TRUE(t.Eof());
    // The usual loop that deletes everything ends.
    t.First();
    // Delete already moves on to the next record, so the loop has no Next; adding one would skip
    // records. First clears the Eof left by the delete above, without which the loop would not
    // start.
    while (!t.Eof())
        t.Delete();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Bof());
}

TEST(DataSetState, RequiredFieldIsCheckedOnPost)
{
    MemTable t;
    t.FieldDefs().Add("CODE", FieldType::ftString, 10, true);
    t.FieldDefs().Add("AUTO", FieldType::ftAutoInc);
    t.CreateDataSet();
    t.Append();
    try {
        t.Post();
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.message(), "Il campo 'CODE' deve avere un valore");
        EXPECT_EQ(e.field(), "CODE");
    }
    // A refused Post leaves the insert open, so the missing value can be filled in and the same
    // record posted again.
    EXPECT_EQ(t.State(), dsInsert);
    t.FieldByName("CODE")->setAsString("x");
    t.Post();
    t.AppendRecord({ "y" });
    // AppendRecord gives a value for the first field only and the table numbers AUTO itself: 2 for
    // the second stored record.
    EXPECT_EQ(t.FieldByName("AUTO")->AsInteger(), 2);
}

TEST(DataSetState, AbortInABeforeHandlerCancelsSilently)
{
    MemTable t;
    makeNames(t, { "a" });
    t.BeforeDelete = [](DataSet&) { throw Abort(); };
    // The handler runs before the record is removed, so throwing there keeps it. Abort still
    // reaches the caller, who has to catch it.
    EXPECT_THROW(t.Delete(), Abort);
    EXPECT_EQ(t.RecordCount(), 1);
    t.BeforePost = [](DataSet& ds) {
        if (ds.FieldByName("NAME")->AsString() == "no")
            throw Abort();
    };
    t.Edit();
    t.FieldByName("NAME")->setAsString("no");
    EXPECT_THROW(t.Post(), Abort);
    // The edit stays open after the abort, with "no" still pending; nothing is posted or
    // cancelled.
    EXPECT_EQ(t.State(), dsEdit);
}

TEST(DataSetState, EventsRunInTheLibrarysOrder)
{
    MemTable t;
    makeNames(t, { "a" });
    QStringList log;
    t.BeforeInsert = [&](DataSet&) { log << "BeforeInsert"; };
    t.OnNewRecord = [&](DataSet& ds) {
        log << "OnNewRecord";
        // This write raises OnFieldChange from inside the handler, which is why "change ID" is
        // logged before AfterInsert.
        ds.FieldByName("ID")->setAsInteger(99);
    };
    t.AfterInsert = [&](DataSet&) { log << "AfterInsert"; };
    t.BeforePost = [&](DataSet&) { log << "BeforePost"; };
    t.AfterPost = [&](DataSet&) { log << "AfterPost"; };
    t.OnFieldChange = [&](Field& f) { log << "change " + f.FieldName(); };
    t.Append();
    EXPECT_FALSE(t.Modified()); // defaults of OnNewRecord do not count as a change
    t.FieldByName("NAME")->setAsString("b");
    t.Post();
    EXPECT_EQ(log,
        QStringList({ "BeforeInsert", "OnNewRecord", "change ID", "AfterInsert", "change NAME",
            "BeforePost", "AfterPost" }));
}

// One row of the MoveBy table. The moved count is signed and can be shorter than the distance
// asked for: from record 3 by -5 it is -2. A flag is set only when the move is cut short at that
// end, so going from 1 by 2 lands on the last of three records with eof still false.
struct MoveCase {
    int startRecNo;
    int distance;
    int moved;
    int recNo;
    bool bof;
    bool eof;
};

TEST(DataSetNavigation, MoveByTable)
{
    const MoveCase cases[] = {
        { 1, 1, 1, 2, false, false },
        { 1, 2, 2, 3, false, false },
        { 3, 1, 0, 3, false, true },
        { 2, 5, 1, 3, false, true },
        { 1, -1, 0, 1, true, false },
        { 3, -5, -2, 1, true, false },
        { 2, 0, 0, 2, false, false },
    };
    MemTable t;
    makeNames(t, { "a", "b", "c" });
    for (const MoveCase& c : cases) {
        // The table is shared by all cases, so setRecNo must also clear the flags of the case
        // before: the last one expects bof false right after a case that set it.
        t.setRecNo(c.startRecNo);
        EXPECT_EQ(t.MoveBy(c.distance), c.moved) << c.startRecNo << " by " << c.distance;
        EXPECT_EQ(t.RecNo(), c.recNo) << c.startRecNo << " by " << c.distance;
        EXPECT_EQ(t.Bof(), c.bof) << c.startRecNo << " by " << c.distance;
        EXPECT_EQ(t.Eof(), c.eof) << c.startRecNo << " by " << c.distance;
    }
}

TEST(DataSetNavigation, FirstLastAndEmpty)
{
    MemTable t;
    makeNames(t, {});
    EXPECT_TRUE(t.Bof());
    EXPECT_TRUE(t.Eof());
    // An empty open table answers 0, unlike the -1 of a closed one, and its fields read as null.
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_TRUE(t.FieldByName("NAME")->IsNull());
    makeNames(t, { "a", "b" });
    EXPECT_EQ(t.RecNo(), 2); // a posted record is the current one
    EXPECT_FALSE(t.Bof());
    t.First();
    EXPECT_TRUE(t.Bof());
    t.Last();
    // Last sets Eof while standing on the last record, whereas MoveBy landing there does not.
    // Prior clears it again.
    EXPECT_TRUE(t.Eof());
    EXPECT_FALSE(t.Bof());
    t.Prior();
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.RecNo(), 1);
    // Only two records exist, so 3 is out of range and is refused, not cut down to the last.
    EXPECT_THROW(t.setRecNo(3), DataSetError);
    t.Append();
    // A record that is not yet posted has no number, hence -1.
    EXPECT_EQ(t.RecNo(), -1);
}

TEST(DataSetStructure, FieldLookupIsCaseInsensitiveAndNamesMissingFields)
{
    MemTable t;
    makeNames(t, { "a" });
    EXPECT_EQ(t.FieldByName("name"), t.FieldByName("NAME"));
    // FindField answers a missing name with null, while FieldByName throws and reports the name as
    // it was asked for.
    EXPECT_EQ(t.FindField("nope"), nullptr);
    try {
        t.FieldByName("Missing");
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.field(), "Missing");
        EXPECT_TRUE(e.message().contains("'Missing'"));
    }
    // FieldNo and FieldByNumber count from 1 and Index from 0: NAME is number 2 with index 1.
    EXPECT_EQ(t.FieldByName("ID")->FieldNo(), 1);
    EXPECT_EQ(t.FieldByName("NAME")->Index(), 1);
    EXPECT_EQ(t.FieldByName("NAME")->DataSet(), &t);
    EXPECT_EQ(t.FieldByNumber(2), t.FieldByName("NAME"));
    // Since lookup ignores case, "id" would clash with the existing ID and is refused.
    EXPECT_THROW(t.FieldDefs().Add("id", FieldType::ftString), DataSetError);
}

} // namespace datasetstatetest
