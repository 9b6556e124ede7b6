// Counting the worker threads of a run: the slot wait, the end-of-run wait and its bound, a
// thread that cannot start and a thread whose construction fails.
#include "EngineFixture.h"
#include "engine/core/RunThreads.h"
#include "engine/core/TThreadFB.h"
#include "engine/core/TThreadQuery.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/TFirebaseDB.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace tthreadstarttest {

using enginetest::linesWith;

namespace {

// A thread that runs until the test lets it go.
class GateThread : public QThread {
public:
    GateThread(QSemaphore& gate, const QString& name)
        : m_gate(gate)
    {
        setObjectName(name);
    }

protected:
    void run() override { m_gate.acquire(); }

private:
    QSemaphore& m_gate;
};

class ThreadStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        pm.MemoInfo = &log;
        pm.ThreadWaitMs = 30000;
    }
    void TearDown() override
    {
        gate.release(100);
        pm.ThreadWaitMs = 30000;
        EXPECT_TRUE(pm.Threads().waitAll());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QSemaphore gate;
    TMemoReport log;
    TImportManager pm;
};

TEST_F(ThreadStart, MoreThreadsThanMaxThreadWaitForAFreeSlot)
{
    pm.MaxThread = 2;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pm.Threads().start(new GateThread(gate, QString::number(i))));
        ASSERT_TRUE(pm.Threads().waitForSlot());
        EXPECT_EQ(pm.Threads().count(), i + 1);
    }
    ASSERT_TRUE(pm.Threads().start(new GateThread(gate, QStringLiteral("third"))));
    EXPECT_EQ(pm.Threads().count(), 3);
    // One thread is let go only once the wait is running: the wait must see it end.
    QTimer::singleShot(0, [this] { gate.release(1); });
    ASSERT_TRUE(pm.Threads().waitForSlot());
    EXPECT_EQ(pm.Threads().count(), 2);

    QTimer::singleShot(0, [this] { gate.release(2); });
    ASSERT_TRUE(pm.Threads().waitAll());
    EXPECT_EQ(pm.Threads().count(), 0);
    EXPECT_TRUE(log.FullList().isEmpty()) << log.FullList().join('\n').toStdString();
}

TEST_F(ThreadStart, BoundedWaitGivesUpAndLogsTheThreadsStillRunning)
{
    ASSERT_TRUE(pm.Threads().start(new GateThread(gate, QStringLiteral("slow row 7"))));
    pm.ThreadWaitMs = 50;
    EXPECT_FALSE(pm.Threads().waitAll());
    EXPECT_EQ(pm.Threads().count(), 1);
    const QStringList stragglers = linesWith(log, QStringLiteral("error thread:[E53-"));
    ASSERT_EQ(stragglers.size(), 1) << log.FullList().join('\n').toStdString();
    EXPECT_TRUE(stragglers[0].endsWith(QStringLiteral("slow row 7")));

    // A new run still counts the straggler, and counts it out when it ends.
    pm.Threads().reset();
    EXPECT_EQ(pm.Threads().count(), 1);
    gate.release(1);
    pm.ThreadWaitMs = 30000;
    EXPECT_TRUE(pm.Threads().waitAll());
    EXPECT_EQ(pm.Threads().count(), 0);
}

TEST_F(ThreadStart, WaitWithoutAnyThreadEndingReturnsEvenWhenTheCountHasNoThread)
{
    // A count raised by hand, with no thread behind it, cannot hold the run forever.
    pm.Threads().countIn();
    pm.ThreadWaitMs = 50;
    EXPECT_FALSE(pm.Threads().waitAll());
    EXPECT_EQ(linesWith(log, QStringLiteral("error thread:[E53-0]")).size(), 1);
    pm.Threads().reset();
    EXPECT_EQ(pm.Threads().count(), 0);
}

TEST_F(ThreadStart, ThreadThatCannotStartLeavesNoCount)
{
    auto* thread = new TThreadQuery(&pm, nullptr, QStringLiteral("SELECT 1"));
    // A stack smaller than the system's minimum makes the thread creation fail.
    thread->setStackSize(1);
    EXPECT_FALSE(pm.Threads().start(thread));
    EXPECT_EQ(pm.Threads().count(), 0);
    const QStringList errors = linesWith(log, QStringLiteral("error thread:[E50-0]"));
    ASSERT_EQ(errors.size(), 1) << log.FullList().join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("QueryBeforePost:SELECT 1")));
    pm.ThreadWaitMs = 600000;
    EXPECT_TRUE(pm.Threads().waitAll());
}

TEST_F(ThreadStart, FirebaseThreadWhoseRecordCannotBeReadCountsNothing)
{
    plat::MemTable closed;
    closed.FieldDefs().Add(QStringLiteral("id"), plat::FieldType::ftInteger);
    TFirebaseDB firebase;
    EXPECT_THROW(TThreadFB(5, &pm, &log, FirebaseNodePath::fromText(QStringLiteral("rows")),
                     nullptr, &firebase, closed, {}),
        plat::DataSetError);
    EXPECT_EQ(pm.Threads().count(), 0);
    EXPECT_EQ(linesWith(log, QStringLiteral("error thread:[5]")).size(), 1);
    pm.ThreadWaitMs = 600000;
    EXPECT_TRUE(pm.Threads().waitAll());
}

} // namespace

} // namespace tthreadstarttest
