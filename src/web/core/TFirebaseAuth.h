#pragma once
// The identity service of a Firebase project: sign-in with e-mail and password, account
// creation, password-reset mail and account deletion. Every call is a POST of a JSON object
// to a path under "/identitytoolkit/v3/relyingparty/" with the project's web API key as the
// query parameter "key", and returns the service's answer as it came (error answers
// included). Transport failures and time-outs throw FirebaseError.
//
// The service's base address is a setting (BaseURI), the public service by default.

#include "web/core/TFirebaseRequest.h"

class TFirebaseAuth {
public:
    static constexpr const char* DefaultBaseURI = "https://www.googleapis.com";

    void SetApiKey(const QString& value) { m_apiKey = value; }
    void SetProxy(
        bool use, const QString& address, int port, const QString& user, const QString& password);
    void setProxy(const FirebaseProxy& proxy) { m_proxy = proxy; }
    void SetBaseURI(const QString& value) { m_baseURI = value; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    const QString& ApiKey() const { return m_apiKey; }
    const QString& BaseURI() const { return m_baseURI; }

    // "verifyPassword"; `params` are sent after "key".
    TFirebaseResponse SignInWithEmailAndPassword(
        const QString& email, const QString& password, const FirebaseParams& params = {}) const;
    // "signupNewUser"; the display name is sent only when not empty. No verification mail is
    // requested, whatever sendVerificationEmail says.
    TFirebaseResponse CreateUserWithEmailAndPassword(const QString& email, const QString& password,
        const QString& displayName, bool sendVerificationEmail) const;
    // "getOobConfirmationCode" with the request type "PASSWORD_RESET".
    TFirebaseResponse sendPasswordResetEmail(const QString& email) const;
    // "deleteAccount" for the local id `uid`, sent with `token` as "auth".
    TFirebaseResponse deleteUser(
        const QString& uid, const QString& token, const FirebaseParams& params = {}) const;
    // Kept in the service's interface; it has no behaviour.
    void deleteAllUser() const { }

private:
    TFirebaseResponse post(const char* operation, const QByteArray& body, const QString& token,
        const FirebaseParams& params) const;

    QString m_apiKey;
    QString m_baseURI = QString::fromLatin1(DefaultBaseURI);
    FirebaseProxy m_proxy;
    int m_timeoutMs = TFirebaseRequest::DefaultTimeoutMs;
};
