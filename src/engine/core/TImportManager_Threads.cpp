// TImportManager's worker-thread members: each passes the manager's log and limits to the
// project's RunThreads.

#include "engine/core/RunThreads.h"
#include "project/core/TImportManager.h"

// ---- Worker threads of a run ----

RunThreads& TImportManager::Threads()
{
    if (!m_threads)
        m_threads = new RunThreads(*this);
    return *m_threads;
}

int TImportManager::GetNumThead() const
{
    return m_threads ? m_threads->count() : 0;
}

void TImportManager::IncThead()
{
    Threads().countIn();
}

void TImportManager::ScaleThead()
{
    Threads().countOut();
}

void TImportManager::ThreadTerminated(QObject* Sender)
{
    Q_UNUSED(Sender);
    Threads().countOutWithLog(Importazione_hide() ? nullptr : MemoInfo);
}

bool TImportManager::StartThread(QThread* thread)
{
    return Threads().start(thread, MemoInfo);
}

bool TImportManager::WaitThreadSlot()
{
    return Threads().wait(MaxThread, ThreadWaitMs, MemoInfo);
}

bool TImportManager::WaitAllThreads()
{
    return Threads().wait(0, ThreadWaitMs, MemoInfo);
}

void TImportManager::ResetThreads()
{
    Threads().reset();
}

void TImportManager::WaitThreadsEnded()
{
    if (m_threads)
        m_threads->waitUntilEnded();
}
