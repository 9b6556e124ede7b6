/*
 * Builds the POST requests of the identity service and hands back its answers unread. Each public
 * call writes its members as JSON text in a fixed order through orderedObject and passes that to
 * post, which puts the current settings on a new request. The calls are const and keep nothing
 * between them, so a changed key, proxy or time-out counts from the next call.
 */
#include "web/core/TFirebaseAuth.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <utility>
#include <vector>

namespace {

// A JSON object text with its members in the given order; every value is a JSON string
// ("returnSecureToken" included, as the service has always been sent it).
QByteArray orderedObject(const std::vector<std::pair<const char*, QString>>& members)
{
    QByteArray out = "{";
    for (const auto& [name, value] : members) {
        // A size of 1 is the opening brace alone, so no comma goes before the first member.
        if (out.size() > 1)
            out += ',';
        // A one-element array gives the value's JSON string form with every escape.
        QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        // Cutting the first and last byte drops the array's brackets: ["a\"b"] leaves "a\"b". The
        // name goes in unescaped, so it has to be a plain literal without quotes or backslashes.
        out += '"' + QByteArray(name) + "\":" + text.mid(1, text.size() - 2);
    }
    return out + '}';
}

} // namespace

void TFirebaseAuth::SetProxy(
    bool use, const QString& address, int port, const QString& user, const QString& password)
{
    m_proxy = FirebaseProxy { use, address, port, user, password };
}

TFirebaseResponse TFirebaseAuth::post(const char* operation, const QByteArray& body,
    const QString& token, const FirebaseParams& params) const
{
    TFirebaseRequest request(m_baseURI, token);
    request.setProxy(m_proxy);
    request.setTimeoutMs(m_timeoutMs);
    // The key goes first and the caller's parameters follow it. The operation is joined straight
    // onto the path, whose trailing slash is therefore needed.
    FirebaseParams query { { QStringLiteral("key"), m_apiKey } };
    query += params;
    return request.SendData(QByteArray("/identitytoolkit/v3/relyingparty/") + operation,
        TFirebaseCommand::fcPost, body, query);
}

TFirebaseResponse TFirebaseAuth::SignInWithEmailAndPassword(
    const QString& email, const QString& password, const FirebaseParams& params) const
{
    return post("verifyPassword",
        orderedObject({ { "email", email }, { "password", password },
            { "returnSecureToken", QStringLiteral("true") } }),
        {}, params);
}

TFirebaseResponse TFirebaseAuth::CreateUserWithEmailAndPassword(const QString& email,
    const QString& password, const QString& displayName, bool sendVerificationEmail) const
{
    Q_UNUSED(sendVerificationEmail)
    std::vector<std::pair<const char*, QString>> members { { "email", email },
        { "password", password } };
    if (!displayName.isEmpty())
        members.emplace_back("displayName", displayName);
    members.emplace_back("returnSecureToken", QStringLiteral("true"));
    // The empty token is deliberate: no user is signed in for this call, and the API key alone
    // identifies the project.
    return post("signupNewUser", orderedObject(members), {}, {});
}

TFirebaseResponse TFirebaseAuth::sendPasswordResetEmail(const QString& email) const
{
    return post("getOobConfirmationCode",
        orderedObject({ { "requestType", QStringLiteral("PASSWORD_RESET") }, { "email", email } }),
        {}, {});
}

TFirebaseResponse TFirebaseAuth::deleteUser(
    const QString& uid, const QString& token, const FirebaseParams& params) const
{
    return post("deleteAccount",
        orderedObject({ { "localId", uid }, { "returnSecureToken", QStringLiteral("true") } }),
        token, params);
}
