// DisableControls batching what observers hear.

#include "DbTestUtil.h"

#include "platform/db/DataSetObserver.h"

#include <gtest/gtest.h>

using namespace plat;
using dbtest::makeNames;

namespace controlstest {

namespace {

// Records the notices a MemTable sends as short texts such as "ins 2", so that a test can compare
// the whole sequence, order included, with one list. The tests make the same kinds of change with
// controls enabled and disabled, where the notices are held back until the outermost enable.
struct Recorder : DataSetObserver {
    QStringList events;
    void dataSetReset(DataSet&) override { events << "reset"; }
    void rowInserted(DataSet&, int pos) override { events << QString("ins %1").arg(pos); }
    void rowRemoved(DataSet&, int pos) override { events << QString("del %1").arg(pos); }
    void rowChanged(DataSet&, int pos) override { events << QString("chg %1").arg(pos); }
    void cursorMoved(DataSet&, int pos) override { events << QString("cur %1").arg(pos); }
};

} // namespace

TEST(Controls, ObserversHearEachChange)
{
    MemTable t;
    makeNames(t, { "a", "b" });
    Recorder r;
    t.addObserver(&r);
    t.Next();
    // The append is heard as one insert at position 2, with no cursor notice after it.
    t.AppendRecord({ 3, "c" });
    t.First();
    t.Delete();
    EXPECT_EQ(r.events, QStringList({ "cur 1", "ins 2", "cur 0", "del 0" }));
    t.removeObserver(&r);
}

TEST(Controls, DisabledControlsNotifyOnceAtTheOutermostEnable)
{
    MemTable t;
    makeNames(t, { "a", "b" });
    Recorder r;
    t.addObserver(&r);
    t.DisableControls();
    t.DisableControls();
    EXPECT_TRUE(t.ControlsDisabled());
    for (int i = 0; i < 100; ++i)
        t.AppendRecord({ i, "x" });
    // Two disables need two enables, so this one sends nothing.
    t.EnableControls();
    EXPECT_TRUE(r.events.isEmpty());
    t.EnableControls();
    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_EQ(r.events, QStringList({ "reset" }));
    // Only moves while disabled: one cursor notice.
    r.events.clear();
    t.DisableControls();
    // The cursor goes to 0 and then 1, and only the final position is reported.
    t.First();
    t.Next();
    t.EnableControls();
    EXPECT_EQ(r.events, QStringList({ "cur 1" }));
    // Nothing happened: nothing is sent.
    r.events.clear();
    t.DisableControls();
    t.EnableControls();
    EXPECT_TRUE(r.events.isEmpty());
}

} // namespace controlstest
