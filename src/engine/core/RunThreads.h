#pragma once
// The worker threads of a run as an object of the engine. Query rules and Firebase writes
// may run on worker threads (TThreadQuery, TThreadFB, TThreadFBDelete) beside the record
// loop; RunThreads starts the threads the engine made and counts those that have not ended
// yet. The count changes on the main thread only, when a thread is started and when the end
// of a thread is delivered there. Waits process events (the window stays alive, the threads'
// log lines arrive) and are bounded: a wait gives up when its time passes without any thread
// ending, and logs the threads still running with their records.
//
// The project holds one, a child of the manager made on first use (TImportManager::Threads);
// it logs into the manager's run log and waits by the manager's limits (MaxThread,
// ThreadWaitMs).

#include <QObject>
#include <vector>

class QThread;
class TImportManager;
class TMemoReport;

// The wait for a run's threads (the manager's bounded wait): a wait that gives up fails the
// run, which must not go on, commit or report success while its threads still work. Throws
// plat::Error saying so (ofEarlierRun: the threads are those of an earlier run, waited for
// before this one starts); the threads still running are logged by the wait.
void requireThreadsEnded(TImportManager& pm, bool ofEarlierRun = false);

class RunThreads : public QObject {
public:
    // A child of pm: it goes with the manager, and so do the ends still to be delivered.
    explicit RunThreads(TImportManager& pm);
    // Waits for the threads still running (waitUntilEnded).
    ~RunThreads() override;

    // The threads counted as running.
    int count() const { return m_count; }
    void countIn() { ++m_count; }
    // One less, never below zero.
    void countOut()
    {
        if (m_count > 0)
            --m_count;
    }
    // The end of a query thread: one less and, with a log, "thread:" + (the count after + 1)
    // + "finish".
    void countOutWithLog(TMemoReport* log);

    // Takes over a thread the engine made (not started yet): counts it in, starts it and
    // deletes it once its end has been counted (with a line in the run log, unless silent,
    // for the threads that log their end). A thread that cannot start is counted out again
    // at once, logged and deleted, and the result is false.
    bool start(QThread* thread);
    // After starting a thread: waits while more than the manager's MaxThread are running.
    // False when the wait gave up.
    bool waitForSlot();
    // At the end of the record loop: waits until none is running. False when the wait gave
    // up.
    bool waitAll();
    // Waits while more than limit threads are counted. True when the count came within the
    // limit; false when waitMs passed without any thread ending (the threads still running
    // are then logged).
    bool wait(int limit, int waitMs, TMemoReport* log);
    // The start of a run: the count becomes the number of threads still running (those an
    // earlier run gave up waiting for), which then go on being counted out as they end.
    void reset() { m_count = int(m_running.size()); }
    // Blocks, without a bound and without processing events, until every thread started has
    // ended: what they use must outlive them. Their ends are counted when delivered.
    void waitUntilEnded();

private:
    void ended(QThread* thread);

    TImportManager& m_pm;
    int m_count = 0;
    // Started and not yet seen to end, in start order.
    std::vector<QThread*> m_running;
};
