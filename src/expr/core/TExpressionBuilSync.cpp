/*
 * Holds the catalogue's content behind one mutex and manages the background tasks that fill it.
 * LoadFiles gives each task a generation number and queues it; the task then calls back through
 * beginLoad, loadWanted, publish and endLoad. Only the task with the latest generation may change
 * the content, so an older load cannot overwrite a newer one. The count of unfinished tasks is
 * what WaitForLoad and the destructor wait on.
 */
#include "expr/core/TExpressionBuilSync.h"

#include "expr/core/TTaskExpressionBuilSync.h"

#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThreadPool>

#include <algorithm>

TExpressionBuilSync::TExpressionBuilSync() = default;

TExpressionBuilSync::~TExpressionBuilSync()
{
    QMutexLocker lock(&m_mutex);
    m_closing = true;
    // A task still waiting for a pool thread is taken back so that closing does not wait
    // behind unrelated work; the pool owns it no more, so it is deleted here.
    for (TTaskExpressionBuilSync* task : m_queued) {
        // tryTake succeeds only for a task that no thread has started. Such a task will never call
        // endLoad, so its share of m_running is given back here.
        if (QThreadPool::globalInstance()->tryTake(task)) {
            delete task;
            --m_running;
        }
    }
    m_queued.clear();
    // A task already running sees m_closing at its next line and stops.
    while (m_running > 0)
        m_idle.wait(&m_mutex);
}

QString TExpressionBuilSync::TextColor() const
{
    QMutexLocker lock(&m_mutex);
    return m_textColor;
}

void TExpressionBuilSync::SetTextColor(const QString& color)
{
    QMutexLocker lock(&m_mutex);
    m_textColor = color;
}

QString TExpressionBuilSync::KindColor() const
{
    QMutexLocker lock(&m_mutex);
    return m_kindColor;
}

void TExpressionBuilSync::SetKindColor(const QString& color)
{
    QMutexLocker lock(&m_mutex);
    m_kindColor = color;
}

bool TExpressionBuilSync::LoadFiles(
    const QString& macroFile, const QString& canExecuteFile, const QString& functionFile)
{
    if (macroFile.isEmpty() || !QFileInfo::exists(macroFile))
        return false;
    TTaskExpressionBuilSync* task;
    {
        QMutexLocker lock(&m_mutex);
        if (m_closing)
            return false;
        // The task gets copies of the colours and its own generation under the same lock, so a
        // colour change made later affects only the next load.
        task = new TTaskExpressionBuilSync(this, macroFile, canExecuteFile, functionFile,
            m_textColor, m_kindColor, ++m_generation);
        ++m_running;
        // The task is counted and listed before the pool can start it, because beginLoad removes
        // it from this list and endLoad lowers the count.
        m_queued.push_back(task);
    }
    QThreadPool::globalInstance()->start(task);
    return true;
}

bool TExpressionBuilSync::IsLoading() const
{
    QMutexLocker lock(&m_mutex);
    // Superseded loads count too until their tasks have ended.
    return m_running > 0;
}

bool TExpressionBuilSync::WaitForLoad(int timeoutMs) const
{
    // One deadline covers the whole wait. Each finishing task wakes the waiters, and a fresh
    // timeout per wake-up would let the total exceed timeoutMs.
    QDeadlineTimer deadline(
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    QMutexLocker lock(&m_mutex);
    while (m_running > 0) {
        // The last task may finish just as the time runs out, so the count decides the result, not
        // the timeout.
        if (!m_idle.wait(&m_mutex, deadline))
            return m_running == 0;
    }
    return true;
}

QString TExpressionBuilSync::GetDescription(const QString& functionText) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_content.Entries.find(functionText);
    return it == m_content.Entries.end() ? QString() : it->second.Description;
}

QString TExpressionBuilSync::GetCaption(const QString& functionText) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_content.Entries.find(functionText);
    return it == m_content.Entries.end() ? QString() : it->second.Caption;
}

QStringList TExpressionBuilSync::DisplayList() const
{
    QMutexLocker lock(&m_mutex);
    return m_content.DisplayList;
}

QStringList TExpressionBuilSync::InsertList() const
{
    QMutexLocker lock(&m_mutex);
    return m_content.InsertList;
}

QStringList TExpressionBuilSync::CanExecuteList() const
{
    QMutexLocker lock(&m_mutex);
    return m_content.CanExecuteList;
}

TExpressionBuilSync::EntryMap TExpressionBuilSync::Entries() const
{
    QMutexLocker lock(&m_mutex);
    return m_content.Entries;
}

QStringList TExpressionBuilSync::LoadErrors() const
{
    QMutexLocker lock(&m_mutex);
    return m_content.LoadErrors;
}

// Use this when the parallel lists are needed together: a load may replace the content between
// separate calls to DisplayList and InsertList.
TExpressionBuilSync::Content TExpressionBuilSync::Snapshot() const
{
    QMutexLocker lock(&m_mutex);
    return m_content;
}

namespace {

QString macroFile(const QString& name)
{
    const QString folder = plat::Folders::macroDir();
    const QString found = plat::findFileCaseInsensitive(folder, name);
    // A file that is not found still yields a path in the macro folder, so callers get a name to
    // test or report rather than an empty text.
    return found.isEmpty() ? plat::joinPath(folder, name) : found;
}

} // namespace

QString TExpressionBuilSync::DefaultMacroFile()
{
    return MacroFileFor(plat::Lang::languageNumber(plat::Lang::language()));
}

QString TExpressionBuilSync::MacroFileFor(int languageNumber)
{
    const QString code = plat::Lang::helpFileCode(languageNumber);
    // Language 1 goes straight to the common file, without looking for one with a language prefix.
    if (!code.isEmpty() && languageNumber != 1) {
        QString own = plat::findFileCaseInsensitive(
            plat::Folders::macroDir(), code + QStringLiteral("_macro.txt"));
        if (!own.isEmpty())
            return own;
    }
    return macroFile(QStringLiteral("macro.txt"));
}

QString TExpressionBuilSync::DefaultCanExecuteFile()
{
    return macroFile(QStringLiteral("canexecutelist.txt"));
}

QString TExpressionBuilSync::DefaultFunctionFile()
{
    return macroFile(QStringLiteral("func.txt"));
}

bool TExpressionBuilSync::beginLoad(TTaskExpressionBuilSync* task, quint64 generation)
{
    QMutexLocker lock(&m_mutex);
    m_queued.erase(std::remove(m_queued.begin(), m_queued.end(), task), m_queued.end());
    // After two quick LoadFiles calls the task of generation 1 gets false here, and the content is
    // left for generation 2 to empty and fill.
    if (m_closing || generation != m_generation)
        return false;
    m_content = Content();
    return true;
}

bool TExpressionBuilSync::loadWanted(quint64 generation) const
{
    QMutexLocker lock(&m_mutex);
    return !m_closing && generation == m_generation;
}

void TExpressionBuilSync::publish(quint64 generation, Content&& content)
{
    QMutexLocker lock(&m_mutex);
    // Checked again because a newer LoadFiles call or the destructor may have come in while the
    // files were being read.
    if (m_closing || generation != m_generation)
        return;
    m_content = std::move(content);
}

// Must run exactly once for every task that started, even when beginLoad refused it; otherwise
// m_running never reaches 0 and the destructor waits forever.
void TExpressionBuilSync::endLoad()
{
    QMutexLocker lock(&m_mutex);
    --m_running;
    // Waking while the lock is held keeps m_idle alive during the call, as the destructor can
    // leave its wait only after the lock is released.
    m_idle.wakeAll();
}
