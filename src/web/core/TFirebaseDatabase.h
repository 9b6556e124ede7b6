#pragma once
// The realtime database of a Firebase project: reads, writes, pushes, updates and deletes
// one node, addressed as the base URI followed by the node's encoded path and ".json", with
// the ID token as "auth". Each call returns the database's answer as it came (error
// answers included); transport failures, time-outs and a path that cannot be sent throw
// FirebaseError before or instead of an answer.

#include "web/core/FirebaseNodePath.h"
#include "web/core/TFirebaseRequest.h"

class TFirebaseDatabase {
public:
    void SetBaseURI(const QString& value) { m_baseURI = value; }
    void SetToken(const QString& value) { m_token = value; }
    void SetProxy(
        bool use, const QString& address, int port, const QString& user, const QString& password);
    void setProxy(const FirebaseProxy& proxy) { m_proxy = proxy; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    const QString& BaseURI() const { return m_baseURI; }
    const QString& Token() const { return m_token; }

    // `data` is a JSON text, sent as it is.
    TFirebaseResponse Get(const FirebaseNodePath& node, const FirebaseParams& query = {}) const;
    TFirebaseResponse Put(const FirebaseNodePath& node, const QByteArray& data,
        const FirebaseParams& query = {}) const;
    TFirebaseResponse Post(const FirebaseNodePath& node, const QByteArray& data,
        const FirebaseParams& query = {}) const;
    TFirebaseResponse Patch(const FirebaseNodePath& node, const QByteArray& data,
        const FirebaseParams& query = {}) const;
    TFirebaseResponse Delete(const FirebaseNodePath& node, const FirebaseParams& query = {}) const;

private:
    TFirebaseResponse send(const FirebaseNodePath& node, TFirebaseCommand command,
        const std::optional<QByteArray>& data, const FirebaseParams& query) const;

    QString m_baseURI;
    QString m_token;
    FirebaseProxy m_proxy;
    int m_timeoutMs = TFirebaseRequest::DefaultTimeoutMs;
};
