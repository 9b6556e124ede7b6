#pragma once
// What the window "Delete node" does, without the window: a node of a Firebase realtime
// database, with everything under it, deleted after a sign-in to the project's identity
// service, so that what an import wrote there can be removed before the run is repeated.
//
// The boxes are prefilled from the destination's Firebase settings (FirebaseSettings, read by
// position: an empty field leaves its box empty and the later ones in their places): API key,
// database address, the root node as the node proposed, e-mail. The stored password is
// unsealed through the project's hooks and used when the password box is left empty; it is
// never put in the box.
//
// The deletion is asked first, naming the node and the database; an empty node is refused
// (the root is never deleted from here), and nothing is deleted unless the sign-in succeeded.
// The outcome lines never hold the sign-in token, the password or the key.

#include "web/core/TFirebaseDB.h"

#include <QString>
#include <QStringList>

class ProjectLink;

class TDeleteNodeCore {
public:
    struct Boxes {
        QString apiKey;
        QString databaseUrl;
        QString node;
        QString email;
    };

    enum class Outcome {
        Deleted,
        EmptyNode, // refused: nothing was sent
        InvalidNode, // a "." or ".." segment: refused before anything is asked or sent
        Cancelled, // the user said no: nothing was sent
        SignInFailed, // the identity service refused: no deletion was sent
        DeleteFailed, // the database refused the deletion
    };

    // The boxes from the Firebase settings text config; the stored password, unsealed
    // through project (when given), is kept for Delete.
    Boxes Prefill(const QString& config, ProjectLink* project);
    // Whether a stored password stands in for an empty password box.
    bool HasStoredPassword() const { return !m_storedPassword.isEmpty(); }

    // Asks, signs in and deletes boxes.node; each step's outcome line goes to lines. password
    // empty: the stored one. Transport failures and bad addresses throw FirebaseError.
    Outcome Delete(const Boxes& boxes, const QString& password, QStringList& lines);

    TFirebaseDB FirebaseDB1;

private:
    QString m_storedPassword;
};
