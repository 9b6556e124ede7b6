#pragma once
// The edit lock of a project ("Password blocca modifiche"), without its window: while the
// project record's Lock is true every save but a forced one is refused. Locking keeps a
// one-way verifier of the typed password in the record's "password" field; unlocking asks for
// a password that matches it. The window TPassLock reads its two boxes into Confirm and shows
// the message of the result; its opener is Proteggi.
//
// The verifier is a salted PBKDF2-SHA256 hash in a form of at most 50 characters (the
// field's size): "L1$" + the 9-byte salt + "$" + the 24-byte hash, both Base64; "L1" stands
// for the round count below. An empty password does not lock, and a locked record without a
// verifier does not unlock with any password: neither would protect anything.

#include <QString>

class TImportManager;

class TPassLockCore {
public:
    // PBKDF2 rounds of the verifier form "L1".
    static constexpr int Iterations = 600000;
    // Longest verifier text: the size of the record's "password" field.
    static constexpr int MaxVerifierLength = 50;

    enum class Result {
        Done, // locked or unlocked, and the project saved with the lock check skipped
        Mismatch, // the password and its confirmation differ
        WrongPassword, // unlocking: the password does not match (or there is no verifier)
        EmptyPassword, // locking with an empty password
        NotSaved, // the first save of a project without a file was cancelled or failed
    };

    explicit TPassLockCore(TImportManager& project);

    // The project record's Lock.
    bool Locked() const;
    // The confirm button's caption: "UnLock" for a locked project, "Lock" otherwise.
    QString ButtonCaption() const;
    // Locks an unlocked project, or unlocks a locked one, as the result says. Only Done
    // changes the project; Done and NotSaved close the window, the others leave it open.
    Result Confirm(const QString& password, const QString& confirmation);
    // What the window tells for a result; empty for Done and NotSaved.
    static QString MessageText(Result result);

    // The verifier of a password; a new salt every time.
    static QString Verifier(const QString& password);
    // True when password matches a verifier made by Verifier; any other text gives false.
    static bool Matches(const QString& password, const QString& verifier);

    // Shows the lock window ("TPassLock", input "manager") for the project.
    static void Proteggi(TImportManager& project);

private:
    QString storedVerifier() const;
    TImportManager& m_project;
};
