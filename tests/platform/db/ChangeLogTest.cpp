// The change log: inserted, modified and deleted records with their original values.

#include "DbTestUtil.h"

#include <gtest/gtest.h>

using namespace plat;
using dbtest::column;
using dbtest::makeNames;

namespace changelogtest {

namespace {

// Renders a change as "kind old>new" for the NAME field, so a modification from a to a2 reads "mod
// a>a2". An insertion has no old value and a deletion no new one, which leaves that side empty:
// "ins >d", "del b>".
QString describe(const MemTable& t, const PendingChange& c)
{
    const Field* name = t.FieldByName("NAME");
    const char* kind = c.kind == UpdateStatus::usInserted ? "ins"
        : c.kind == UpdateStatus::usModified              ? "mod"
                                                          : "del";
    return QString("%1 %2>%3")
        .arg(kind, t.OldValue(c, *name).toString(), t.NewValue(c, *name).toString());
}

// Keeps the order of PendingChanges, so comparing the list also checks the order of the log.
QStringList describeAll(const MemTable& t)
{
    QStringList out;
    for (const PendingChange& c : t.PendingChanges())
        out << describe(t, c);
    return out;
}

} // namespace

TEST(ChangeLog, LogsEveryKindWithOriginalValues)
{
    MemTable t;
    makeNames(t, { "a", "b", "c" });
    t.setCachedUpdates(true);
    EXPECT_FALSE(t.UpdatesPending());

    t.First();
    t.Edit();
    t.FieldByName("NAME")->setAsString("a1");
    t.Post();
    t.Edit(); // a second edit keeps the first original value
    t.FieldByName("NAME")->setAsString("a2");
    t.Post();
    // Two posts have gone by, yet the old value is still a, not the a1 in between.
    EXPECT_EQ(t.FieldByName("NAME")->OldValue(), QVariant("a"));
    EXPECT_EQ(t.updateStatus(), UpdateStatus::usModified);

    t.Next();
    t.Delete(); // b
    t.AppendRecord({ 4, "d" });
    t.AppendRecord({ 5, "e" });
    t.Delete(); // e: inserted then deleted leaves no trace
    // Record numbers start at 1: with b and e gone the rows are a2, c, d, so 2 is c.
    t.setRecNo(2); // c
    t.Edit();
    t.FieldByName("NAME")->setAsString("c1");
    t.Post();
    t.Delete(); // modified then deleted: logged as deleted with the original value

    // One entry per touched record, not per operation: a, b, d and c count, while e has dropped
    // out.
    EXPECT_EQ(t.ChangeCount(), 4);
    EXPECT_EQ(describeAll(t), QStringList({ "mod a>a2", "del b>", "ins >d", "del c>" }));
    EXPECT_EQ(column(t), QStringList({ "a2", "d" }));
}

TEST(ChangeLog, CancelUpdatesRestoresEverything)
{
    MemTable t;
    makeNames(t, { "a", "b", "c" });
    t.setCachedUpdates(true);
    t.setRecNo(2);
    t.Delete();
    t.First();
    t.Edit();
    t.FieldByName("NAME")->setAsString("x");
    t.Post();
    t.AppendRecord({ 4, "d" });
    t.Last();
    t.Delete(); // d, inserted
    t.Last();
    t.Delete(); // c
    // Only x is left at this point; b and c must return to their old places and d must stay away.
    t.CancelUpdates();
    EXPECT_EQ(t.ChangeCount(), 0);
    EXPECT_EQ(column(t), QStringList({ "a", "b", "c" }));
}

TEST(ChangeLog, RevertRecordAndCommit)
{
    MemTable t;
    makeNames(t, { "a", "b" });
    t.setCachedUpdates(true);
    t.First();
    t.Edit();
    t.FieldByName("NAME")->setAsString("x");
    t.Post();
    t.AppendRecord({ 3, "c" });
    // AppendRecord left c current, and RevertRecord works on the current record only, so x keeps
    // its edit.
    EXPECT_TRUE(t.RevertRecord()); // the inserted record goes
    EXPECT_EQ(column(t), QStringList({ "x", "b" }));
    t.First();
    EXPECT_TRUE(t.RevertRecord());
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "a");
    // The record is back to its original, so there is nothing left to revert and the answer is
    // false.
    EXPECT_FALSE(t.RevertRecord());
    t.Edit();
    t.FieldByName("NAME")->setAsString("y");
    t.Post();
    t.CommitUpdates();
    EXPECT_EQ(t.ChangeCount(), 0);
    // Committing makes y the new original value; before it, OldValue would still be a.
    EXPECT_EQ(t.FieldByName("NAME")->OldValue(), QVariant("y"));
    EXPECT_EQ(column(t), QStringList({ "y", "b" }));
}

} // namespace changelogtest
