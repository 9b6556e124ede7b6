// The worker threads of a run: starting them, counting them out as they end, and the
// bounded waits of the record loop.
#include "engine/core/RunThreads.h"

#include "engine/core/WorkerThread.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

QString workerDescription(QThread* thread)
{
    if (auto* worker = dynamic_cast<WorkerThread*>(thread))
        return worker->Description();
    return thread->objectName();
}

// Gives the number inside the bracketed error codes of the log lines, such as [E50-12] for record
// 12. A thread that is not a WorkerThread has no record and yields 0.
int workerRecordIndex(QThread* thread)
{
    auto* worker = dynamic_cast<WorkerThread*>(thread);
    return worker ? worker->RecordIndex() : 0;
}

} // namespace

RunThreads::RunThreads(TImportManager& pm)
    : QObject(&pm)
    , m_pm(pm)
{
}

RunThreads::~RunThreads()
{
    // The wait sits in the destructor's body because the list it walks is a member, destroyed only
    // after the body has run.
    waitUntilEnded();
}

void RunThreads::waitUntilEnded()
{
    // A thread in the list has not been deleted: its end, which removes it, is delivered
    // before its deletion.
    for (QThread* thread : m_running)
        thread->wait();
}

// Returns quietly when waitAll brings the count to zero in time. ofEarlierRun only picks the
// message; the wait and its limits are the same in both cases.
void requireThreadsEnded(TImportManager& pm, bool ofEarlierRun)
{
    if (pm.Threads().waitAll())
        return;
    if (ofEarlierRun)
        throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_THREADRUN2"),
            QStringLiteral("Thread di un'importazione precedente ancora in esecuzione al "
                           "termine dell'attesa: la fase non viene avviata")));
    throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_THREADRUN"),
        QStringLiteral("Thread ancora in esecuzione al termine dell'attesa: la fase non "
                       "viene conclusa")));
}

void RunThreads::countOutWithLog(TMemoReport* log)
{
    countOut();
    // The count is already lowered here, so adding one gives the number running before this end:
    // with three threads counted, the first to end logs "thread:3finish".
    if (log)
        log->AddR(
            QStringLiteral("thread:") + QString::number(m_count + 1) + QStringLiteral("finish"));
}

bool RunThreads::start(QThread* thread)
{
    TMemoReport* log = m_pm.MemoInfo;
    if (!thread)
        return false;
    // Counting and listing come before the start because ended() ignores a thread that is not in
    // the list; a very short thread must already be there when its end is delivered.
    countIn();
    m_running.push_back(thread);
    // Both arrive on the main thread in this order: the end is counted before the thread is
    // deleted.
    QObject::connect(
        thread, &QThread::finished, this, [this, thread] { ended(thread); }, Qt::QueuedConnection);
    QObject::connect(
        thread, &QThread::finished, thread, &QObject::deleteLater, Qt::QueuedConnection);
    thread->start();
    // A short thread may be over by the time this is tested, so a finished one counts as started
    // too.
    if (thread->isRunning() || thread->isFinished())
        return true;

    // The system refused the thread: it never runs, so it will never be counted out.
    m_running.erase(std::find(m_running.begin(), m_running.end(), thread));
    countOut();
    if (log)
        log->AddR(QStringLiteral("error thread:[E50-") + QString::number(workerRecordIndex(thread))
            + QStringLiteral("] ")
            + plat::Lang::tr(
                QStringLiteral("IDS_THREADSTART"), QStringLiteral("Impossibile avviare il thread"))
            + QStringLiteral(": ") + workerDescription(thread));
    // Deleted directly, since a thread that never ran emits no finished signal to trigger
    // deleteLater. It must stay after the log line, which still reads the thread's record and
    // description.
    delete thread;
    return false;
}

void RunThreads::ended(QThread* thread)
{
    const auto found = std::find(m_running.begin(), m_running.end(), thread);
    // A thread no longer listed has been counted out already, so it must not lower the count a
    // second time.
    if (found == m_running.end())
        return;
    m_running.erase(found);
    auto* worker = dynamic_cast<WorkerThread*>(thread);
    // A hidden run passes a null log, which drops the finish line but still counts the thread out.
    if (worker && worker->CountsOutWithLog())
        countOutWithLog(m_pm.Importazione_hide() ? nullptr : m_pm.MemoInfo);
    else
        countOut();
}

bool RunThreads::waitForSlot()
{
    // The thread just started is part of the count, so with MaxThread 4 the fifth start waits
    // until one ends. With 0, each start waits for its own thread.
    return wait(m_pm.MaxThread, m_pm.ThreadWaitMs, m_pm.MemoInfo);
}

bool RunThreads::waitAll()
{
    return wait(0, m_pm.ThreadWaitMs, m_pm.MemoInfo);
}

// Loops between testing the deadline and processing events until the count is within the limit.
// The deadline bounds the gap between two ends, not the whole wait: with waitMs 60000 and ends
// after 50 and 100 seconds, the wait gives up at about 160 seconds.
bool RunThreads::wait(int limit, int waitMs, TMemoReport* log)
{
    limit = std::max(limit, 0);
    if (m_count <= limit)
        return true;
    waitMs = std::max(waitMs, 0);
    QDeadlineTimer deadline(waitMs);
    int last = m_count;
    // Wakes the event wait now and then, so that the deadline is seen without any event.
    QTimer tick;
    // The tick is a tenth of the wait, held between 10 and 200 ms: 500 ms gives 50, 60000 ms gives
    // 200, and a wait of 0 still gives 10.
    tick.start(std::clamp(waitMs / 10, 10, 200));
    while (m_count > limit) {
        if (m_count < last) {
            last = m_count;
            deadline.setRemainingTime(waitMs);
        }
        // With waitMs 0 the deadline has already passed at the first test, so the wait fails
        // without processing an event.
        if (deadline.hasExpired()) {
            if (log) {
                const QString reason = plat::Lang::tr(QStringLiteral("IDS_THREADWAIT"),
                    QStringLiteral("ancora in esecuzione dopo %1 s di attesa"))
                                           .arg(waitMs / 1000.0);
                for (QThread* thread : m_running)
                    log->AddR(QStringLiteral("error thread:[E53-")
                        + QString::number(workerRecordIndex(thread)) + QStringLiteral("] ") + reason
                        + QStringLiteral(": ") + workerDescription(thread));
                // countIn can raise the count without a thread entering the list. Such threads
                // cannot be described, so one line gives their number: a count of 3 with two
                // listed logs "1 thread".
                const int unseen = m_count - int(m_running.size());
                if (unseen > 0)
                    log->AddR(QStringLiteral("error thread:[E53-0] ") + reason
                        + QStringLiteral(": ") + QString::number(unseen)
                        + QStringLiteral(" thread"));
            }
            return false;
        }
        // The queued ends are delivered inside this call, where ended() lowers the count; a plain
        // sleep here would never see a thread finish.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
