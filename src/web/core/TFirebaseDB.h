#pragma once
// TFirebaseDB: the Firebase client the rest of the system uses. It signs a user in to the
// project's identity service with e-mail and password, keeps the ID token of that sign-in
// and reads, pushes, updates and deletes JSON nodes under DatabaseURL with it. It also
// creates accounts, asks for password-reset mail and deletes accounts.
//
// Results. Every member that answers with a text also sets *ok (when given): true only when
// the service answered with success in the form expected (a sign-in with an ID token, a push
// with the new key, ...). On failure the text is the service's error message (or a message
// of ours when the answer is not what the service sends), so it can be shown, but it is never
// a token or key; callers test ok, not the text. Transport failures, time-outs and input
// that cannot be sent (a node path with a "." or ".." or empty segment, a body that is not a
// JSON object) throw FirebaseError. Neither results nor errors ever hold the password, the
// token (except as the sign-in's own result) or the API key, and nothing is logged.
//
// Node paths. The text form ("users/admins") is split at "/" into segments; a value taken
// from a record must go in as one segment of a FirebaseNodePath (append), so that no
// character in it can change the node addressed.
//
// Threads. Each call makes its own service object, request and HTTP client. Node calls only
// read the component's settings and token, so the run's worker threads may call them at
// once; the settings and the token must not change (no sign-in) while such calls run.

#include "web/core/FirebaseNodePath.h"
#include "web/core/TFirebaseAuth.h"
#include "web/core/TFirebaseDatabase.h"
#include "web/core/TFirebaseRequest.h"

#include <QJsonObject>
#include <QObject>
#include <optional>

class TFirebaseDB : public QObject {
public:
    explicit TFirebaseDB(QObject* Owner = nullptr)
        : QObject(Owner)
    {
    }

    // ---- Published properties ----

    QString ApiKey; // web API key of the project, sent as "key" on every identity call
    QString DatabaseURL; // base URL of the realtime database (scheme and host)
    QString DisplayName; // greeting or message after an identity call
    bool UseProxy = false;
    QString ProxyAdress;
    int ProxyPort = 0;
    QString ProxyUser;
    QString ProxyPassword; // kept in memory only; whoever stores settings seals it
    QString EnterMessage; // put before the user's display name in DisplayName
    QString Root; // node path kept for the component's users; no operation reads it

    // The signed-in user's local id ("localId").
    const QString& LocalIDUser() const { return m_localIDUser; }
    // Whether a sign-in or account creation left an ID token for the node calls.
    bool HasToken() const { return !m_token.isEmpty(); }

    // ---- Settings ----

    // Base address of the identity service; the public service unless set (tests, a proxy).
    QString IdentityURL = QStringLiteral("https://www.googleapis.com");
    // A request that gets no byte for this long is abandoned.
    int TimeoutMs = TFirebaseRequest::DefaultTimeoutMs;

    // ---- Identity ----

    // The ID token; on failure the service's error message. A failed sign-in leaves no
    // token, so later node calls go without "auth" instead of with a wrong one.
    QString SignInWithEmailAndPassword(const QString& Email, const QString& Password,
        const FirebaseParams& AParams = {}, bool* ok = nullptr);
    // The same, in the form the run's sign-in uses: the token or error text into `result`,
    // true on success.
    bool SignInWithEmailAndPassword(const QString& Email, const QString& Password, QString& result,
        const FirebaseParams& AParams = {});
    // The new user's ID token, kept as the component's token; on failure the error message.
    QString CreateUserWithEmailAndPassword(const QString& Email, const QString& Password,
        const QString& ADisplayName, bool ASendVerificationEmail, bool* ok = nullptr);
    // The whole answer text.
    QString sendPasswordResetEmail(const QString& AEmail, bool* ok = nullptr);
    // Signs in with Email and Password, then deletes the account uid with the component's
    // current token. "Error delete user" when that sign-in fails.
    QString deleteUser(const QString& uid, const QString& Email, const QString& Password,
        const FirebaseParams& AParams = {}, bool* ok = nullptr);
    void deleteAllUser() { }

    // ---- Nodes ----

    // The node's value when it is a JSON object; nothing for other values ("null" for a
    // missing node, arrays, plain values) and on failure, which *ok and *errorText tell.
    std::optional<QJsonObject> GetNode(const FirebaseNodePath& Node,
        const FirebaseParams& AParams = {}, bool* ok = nullptr, QString* errorText = nullptr);
    std::optional<QJsonObject> GetNode(const QString& Node, const FirebaseParams& AParams = {},
        bool* ok = nullptr, QString* errorText = nullptr);

    // Pushes the JSON object in `json` as a new child of Node. The key the database made
    // for it; on failure the error text.
    QString SetNode(const FirebaseNodePath& Node, const QString& json, bool* ok = nullptr);
    QString SetNode(const QString& Node, const QString& json, bool* ok = nullptr);

    // Updates Node with the members of the JSON object in `json`. Empty on success (unless
    // the written members hold "name"); on failure the error text, "Error" when the answer
    // is not a JSON object.
    QString UpdateNode(const FirebaseNodePath& Node, const QString& json, bool* ok = nullptr);
    QString UpdateNode(const QString& Node, const QString& json, bool* ok = nullptr);

    // "Success delete " followed by the node path; on failure the error text, "Error" when
    // the answer is not one the database gives.
    QString DeleteNode(
        const FirebaseNodePath& Node, const FirebaseParams& AParams = {}, bool* ok = nullptr);
    QString DeleteNode(const QString& Node, const FirebaseParams& AParams = {}, bool* ok = nullptr);

private:
    FirebaseProxy proxy() const;
    TFirebaseAuth auth() const;
    TFirebaseDatabase database() const;
    // The secrets a text shown to a caller must not hold.
    QStringList secrets(const QString& password = {}) const;

    QString m_token;
    QString m_localIDUser;
};
