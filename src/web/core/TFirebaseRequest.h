#pragma once
// One HTTP request to a Firebase service (the identity service or the realtime database),
// sent and waited for. Each request uses an HTTP client of its own that lives for the call,
// so requests made on different threads share nothing; the calling thread waits in a local
// event loop, which works on the main thread and on worker threads alike.
//
// The address is the base URI, then the (already encoded) resource path, then "?auth=" and
// the URL-encoded token when a token is set, then the query parameters, each key and value
// URL-encoded, in their order ("&" between pairs, "?" before the first when there is no
// token).
//
// A request that gets no byte for timeoutMs (10 s unless set) is abandoned. Transport
// failures and time-outs throw FirebaseError; its message names the host but never the full
// address, whose query holds the token and the API key.

#include "web/core/TFirebaseResponse.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// TFirebaseCommand: the HTTP verb of a request.
enum class TFirebaseCommand : unsigned char {
    fcPut = 0,
    fcPatch = 1,
    fcPost = 2,
    fcGet = 3,
    fcRemove = 4
};

// Query parameters of a request, sent in this order.
using FirebaseParams = QList<QPair<QString, QString>>;

// The proxy every request of a service object goes through when `use` is set.
struct FirebaseProxy {
    bool use = false;
    QString host;
    int port = 0;
    QString user;
    QString password;
};

class TFirebaseRequest {
public:
    static constexpr int DefaultTimeoutMs = 10000;

    TFirebaseRequest(QString baseURI = {}, QString token = {});

    void SetBaseURI(const QString& value) { m_baseURI = value; }
    void SetToken(const QString& value) { m_token = value; }
    void SetProxy(
        bool use, const QString& address, int port, const QString& user, const QString& password);
    void setProxy(const FirebaseProxy& proxy) { m_proxy = proxy; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms > 0 ? ms : DefaultTimeoutMs; }

    const QString& BaseURI() const { return m_baseURI; }
    const QString& Token() const { return m_token; }

    // Sends the request and returns the answer. `encodedPath` is the resource path with its
    // segments already percent-encoded (FirebaseNodePath::encoded); `body` is sent as
    // "application/json" UTF-8 text with PUT, PATCH and POST.
    TFirebaseResponse SendData(const QByteArray& encodedPath, TFirebaseCommand command,
        const std::optional<QByteArray>& body = std::nullopt,
        const FirebaseParams& queryParams = {}) const;

    // The full address SendData would use (for tests of the address form; it holds secrets
    // and must not be logged or shown).
    QByteArray buildUrl(const QByteArray& encodedPath, const FirebaseParams& queryParams) const;

private:
    QString m_baseURI;
    QString m_token;
    FirebaseProxy m_proxy;
    int m_timeoutMs = DefaultTimeoutMs;
};
