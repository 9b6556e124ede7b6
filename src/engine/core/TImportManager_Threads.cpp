// The worker threads of a run: starting them, counting them out as they end, and the
// bounded waits of the record loop.
#include "project/core/TImportManager.h"

#include "engine/core/WorkerThread.h"
#include "platform/ui/Lang.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

QString describe(QThread* thread)
{
    if (auto* worker = dynamic_cast<WorkerThread*>(thread))
        return worker->Description();
    return thread->objectName();
}

int indexOf(QThread* thread)
{
    auto* worker = dynamic_cast<WorkerThread*>(thread);
    return worker ? worker->RecordIndex() : 0;
}

} // namespace

void TImportManager::ThreadTerminated(QObject* Sender)
{
    Q_UNUSED(Sender);
    ScaleThead();
    if (MemoInfo && !Importazione_hide())
        MemoInfo->AddR(
            QStringLiteral("thread:") + QString::number(m_numThead + 1) + QStringLiteral("finish"));
}

bool TImportManager::StartThread(QThread* thread)
{
    if (!thread)
        return false;
    IncThead();
    m_runThreads.push_back(thread);
    // Both arrive on the main thread in this order: the end is counted before the thread is
    // deleted.
    QObject::connect(
        thread, &QThread::finished, this, [this, thread] { ThreadEnded(thread); },
        Qt::QueuedConnection);
    QObject::connect(
        thread, &QThread::finished, thread, &QObject::deleteLater, Qt::QueuedConnection);
    thread->start();
    if (thread->isRunning() || thread->isFinished())
        return true;

    // The system refused the thread: it never runs, so it will never be counted out.
    m_runThreads.erase(std::find(m_runThreads.begin(), m_runThreads.end(), thread));
    ScaleThead();
    if (MemoInfo)
        MemoInfo->AddR(QStringLiteral("error thread:[E50-") + QString::number(indexOf(thread))
            + QStringLiteral("] ")
            + plat::Lang::tr(
                QStringLiteral("IDS_THREADSTART"), QStringLiteral("Impossibile avviare il thread"))
            + QStringLiteral(": ") + describe(thread));
    delete thread;
    return false;
}

void TImportManager::ThreadEnded(QThread* thread)
{
    const auto found = std::find(m_runThreads.begin(), m_runThreads.end(), thread);
    if (found == m_runThreads.end())
        return;
    m_runThreads.erase(found);
    auto* worker = dynamic_cast<WorkerThread*>(thread);
    if (worker && worker->CountsOutWithLog())
        ThreadTerminated(thread);
    else
        ScaleThead();
}

bool TImportManager::WaitThreads(int limit)
{
    limit = std::max(limit, 0);
    if (m_numThead <= limit)
        return true;
    const int waitMs = std::max(ThreadWaitMs, 0);
    QDeadlineTimer deadline(waitMs);
    int last = m_numThead;
    // Wakes the event wait now and then, so that the deadline is seen without any event.
    QTimer tick;
    tick.start(std::clamp(waitMs / 10, 10, 200));
    while (m_numThead > limit) {
        if (m_numThead < last) {
            last = m_numThead;
            deadline.setRemainingTime(waitMs);
        }
        if (deadline.hasExpired()) {
            if (MemoInfo) {
                const QString reason = plat::Lang::tr(QStringLiteral("IDS_THREADWAIT"),
                    QStringLiteral("ancora in esecuzione dopo %1 s di attesa"))
                                           .arg(waitMs / 1000.0);
                for (QThread* thread : m_runThreads)
                    MemoInfo->AddR(QStringLiteral("error thread:[E53-")
                        + QString::number(indexOf(thread)) + QStringLiteral("] ") + reason
                        + QStringLiteral(": ") + describe(thread));
                const int unseen = m_numThead - int(m_runThreads.size());
                if (unseen > 0)
                    MemoInfo->AddR(QStringLiteral("error thread:[E53-0] ") + reason
                        + QStringLiteral(": ") + QString::number(unseen)
                        + QStringLiteral(" thread"));
            }
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
