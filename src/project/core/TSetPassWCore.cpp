/*
 * Guards the change of a project's password: TryCurrent opens the lock or sets the next allowed
 * time, and Apply stores the new password only once CanConfirm holds.
 */
#include "project/core/TSetPassWCore.h"

#include "project/core/TImportManager.h"

#include <QDateTime>
#include <algorithm>

// m_unlocked is computed from m_hasCurrent, so m_hasCurrent must stay declared before it in the
// class.
TSetPassWCore::TSetPassWCore(TImportManager& project)
    : Now([] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_project(project)
    , m_hasCurrent(project.HasProjectPassword())
    , m_unlocked(!m_hasCurrent)
{
}

// Gives 1000 ms after one failure, 2000 after two and 16000 after five; the sixth reaches 32000
// and is cut to 30000. The loop stops at the limit, so a large count cannot overflow.
int TSetPassWCore::PauseAfter(int failures)
{
    if (failures <= 0)
        return 0;
    qint64 pause = FirstPauseMs;
    for (int i = 1; i < failures && pause < LongestPauseMs; ++i)
        pause *= 2;
    return int(std::min<qint64>(pause, LongestPauseMs));
}

qint64 TSetPassWCore::WaitMs() const
{
    return std::max<qint64>(0, m_allowedAt - Now());
}

TSetPassWCore::Try TSetPassWCore::TryCurrent(const QString& typed)
{
    if (m_unlocked)
        return Try::Unlocked;
    // A try made too early is neither checked nor counted, so it does not lengthen the pause.
    if (WaitMs() > 0)
        return Try::Wait;
    if (m_project.CheckProjectPassword(typed)) {
        m_unlocked = true;
        m_failures = 0;
        m_allowedAt = 0;
        return Try::Unlocked;
    }
    ++m_failures;
    m_allowedAt = Now() + PauseAfter(m_failures);
    return Try::Wrong;
}

bool TSetPassWCore::CanConfirm(const QString& edit1, const QString& edit2) const
{
    return m_unlocked && edit1 == edit2 && (!edit1.isEmpty() || m_hasCurrent);
}

// Checks CanConfirm again itself, so a caller cannot skip the unlocking.
bool TSetPassWCore::Apply(const QString& edit1, const QString& edit2)
{
    if (!CanConfirm(edit1, edit2))
        return false;
    m_project.SetProjectPassword(edit1);
    m_project.SetStato(spModified);
    return true;
}
