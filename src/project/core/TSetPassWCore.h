#pragma once
// The project password dialog ("Imposta Password") without its window. A project that has a
// password is unlocked first by typing it: the typed text is checked against the project's
// salted hash (TImportManager::CheckProjectPassword), never against a clear copy. Every
// failed try makes the next one wait, 1 s after the first and twice as long after each
// further one, up to 30 s, so the hash cannot be tried at typing speed. Then the new
// password is typed twice; confirming two empty boxes removes the password of a project
// that has one.

#include <QString>
#include <functional>

class TImportManager;

class TSetPassWCore {
public:
    enum class Try {
        Unlocked, // the current password matched: the new-password boxes are open
        Wrong, // it did not: the next try waits (WaitMs)
        Wait, // tried before the pause of the last failure ended: not checked
    };

    static constexpr int FirstPauseMs = 1000;
    static constexpr int LongestPauseMs = 30000;

    explicit TSetPassWCore(TImportManager& project);

    // Milliseconds of the clock the pauses are measured on (the wall clock unless replaced).
    std::function<qint64()> Now;

    // The project has a password: it must be typed before a new one is set.
    bool HasCurrent() const { return m_hasCurrent; }
    bool Unlocked() const { return m_unlocked; }
    int Failures() const { return m_failures; }

    Try TryCurrent(const QString& typed);
    // Milliseconds until the next try is checked (0: now).
    qint64 WaitMs() const;
    // The pause after n failed tries.
    static int PauseAfter(int failures);

    // "Conferma" is enabled: unlocked, the two boxes equal, and not empty unless the project
    // has a password to remove.
    bool CanConfirm(const QString& edit1, const QString& edit2) const;
    // Stores the confirmed password (empty: removed), marks the project modified. False (and
    // nothing changed) when CanConfirm does not hold.
    bool Apply(const QString& edit1, const QString& edit2);

private:
    TImportManager& m_project;
    bool m_hasCurrent = false;
    bool m_unlocked = false;
    int m_failures = 0;
    qint64 m_allowedAt = 0;
};
