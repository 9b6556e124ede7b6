/*
 * Carries out sign-in, account and node operations on a Firebase project and turns the answers
 * into texts, JSON objects and an ok flag. Each operation builds its service object anew from the
 * current settings through auth() or database(). A successful sign-in or account creation stores
 * the token and local id, and the token then goes with the later node calls, so signing in comes
 * first. Most calls return either a result or an error message in the same string, and only ok
 * tells which. The flag is set to false before the request, so it also reads false when a
 * transport error throws.
 */
#include "web/core/TFirebaseDB.h"

#include "platform/ui/Lang.h"
#include "web/core/FirebaseError.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

namespace {

// This text goes only to DisplayName; the caller of a failed sign-in gets the service's own
// message as the return value.
const QString kSignInFailed = QStringLiteral("Error invalid email password");
const QString kDeleteUserFailed = QStringLiteral("Error delete user");
// The trailing blank separates the text from the node path that DeleteNode appends.
const QString kSuccessDelete = QStringLiteral("Success delete ");
const QString kError = QStringLiteral("Error");

// Lets callers pass null when they do not want the flag.
void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// Secrets shorter than this are not searched for: replacing every "ab" of a message would
// garble it while protecting nothing.
constexpr int kShortestSecret = 4;

// Masks each secret both as written and percent-encoded, since a message may quote it from a URL:
// "p@ss" is also searched for as "p%40ss". Both searches are case-sensitive.
QString redact(QString text, const QStringList& secrets)
{
    for (const QString& secret : secrets) {
        if (secret.size() < kShortestSecret)
            continue;
        text.replace(secret, QStringLiteral("***"));
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), QStringLiteral("***"));
    }
    return text;
}

// The answer as a JSON value; undefined when the body is not JSON.
QJsonValue answerOf(const TFirebaseResponse& reply)
{
    // Undefined keeps a body that is not JSON apart from a JSON null, which GetNode accepts as a
    // successful read.
    return reply.json().value_or(QJsonValue(QJsonValue::Undefined));
}

// The message of an "error" member: its text, or the "message" of an error object.
QString errorMessage(const QJsonValue& error)
{
    // Both shapes occur: {"error":"Permission denied"} gives its text,
    // {"error":{"message":"EMAIL_NOT_FOUND"}} gives the inner one. Anything else gives an empty
    // text, which failureText takes as "no message".
    if (error.isString())
        return error.toString();
    if (error.isObject()) {
        const QJsonValue message = error.toObject().value(QLatin1String("message"));
        if (message.isString())
            return message.toString();
    }
    return {};
}

// The status is filled in after translation, so a translated text needs the %1 as well. A 502 with
// an HTML page ends in "(HTTP 502)".
QString unexpectedAnswer(const TFirebaseResponse& reply)
{
    return plat::Lang::tr(QStringLiteral("FB_ANS1"),
        QStringLiteral("Risposta inattesa del servizio Firebase (HTTP %1)"))
        .arg(reply.status());
}

// The error text of a failed answer: the service's own message when it gives one.
QString failureText(const TFirebaseResponse& reply, const QString& otherwise)
{
    const QJsonValue document = answerOf(reply);
    if (document.isObject()) {
        const QString message = errorMessage(document.toObject().value(QLatin1String("error")));
        if (!message.isEmpty())
            return message;
    }
    return otherwise;
}

// Parses the text only to check it, before any request is sent. An empty text, an array such as
// [1] or a bare value throws InvalidInput instead of coming back as an error text.
QByteArray objectBody(const QString& json)
{
    QJsonParseError error;
    const QByteArray data = json.toUtf8();
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FirebaseError(FirebaseError::Kind::InvalidInput,
            plat::Lang::tr(QStringLiteral("FB_JSON1"),
                QStringLiteral("Il testo da scrivere nel nodo non è un oggetto JSON")));
    // The text goes as it is, so that member order and number digits stay the caller's.
    return data;
}

} // namespace

// The values are matched by position, so their order must follow the members of FirebaseProxy.
FirebaseProxy TFirebaseDB::proxy() const
{
    return FirebaseProxy { UseProxy, ProxyAdress, ProxyPort, ProxyUser, ProxyPassword };
}

// The stored token is not part of this object; a call that needs one gets it as an argument.
TFirebaseAuth TFirebaseDB::auth() const
{
    TFirebaseAuth service;
    service.SetBaseURI(IdentityURL);
    service.SetApiKey(ApiKey);
    service.setProxy(proxy());
    service.setTimeoutMs(TimeoutMs);
    return service;
}

// The token is copied in here, so an object built before a sign-in would go on using the earlier
// token. Callers therefore build one per request.
TFirebaseDatabase TFirebaseDB::database() const
{
    TFirebaseDatabase service;
    service.SetBaseURI(DatabaseURL);
    service.SetToken(m_token);
    service.setProxy(proxy());
    service.setTimeoutMs(TimeoutMs);
    return service;
}

// Unset entries may stay in the list: redact skips whatever is shorter than four characters, and
// so never searches for an empty text.
QStringList TFirebaseDB::secrets(const QString& password) const
{
    return { password, m_token, ApiKey, ProxyPassword };
}

// Returns the id token on success and an error text otherwise, so the string must not be used as a
// token unless ok is true. The stored token and id are cleared before the request; a call that
// throws thus leaves nobody signed in.
QString TFirebaseDB::SignInWithEmailAndPassword(
    const QString& Email, const QString& Password, const FirebaseParams& AParams, bool* ok)
{
    setOk(ok, false);
    // Whatever happens, the token of an earlier sign-in is not the one of this user.
    m_token.clear();
    m_localIDUser.clear();
    const TFirebaseResponse reply = auth().SignInWithEmailAndPassword(Email, Password, AParams);
    const QJsonValue document = answerOf(reply);
    // A body that is not a JSON object holds no message to show, so the text carries just the
    // status. DisplayName keeps its value on this path.
    if (!document.isObject())
        return unexpectedAnswer(reply);
    const QJsonObject answer = document.toObject();
    const QString idToken = answer.value(QLatin1String("idToken")).toString();
    // All three signs are checked, because a success status alone does not prove a sign-in. A
    // missing idToken, or one that is not a string, reads as empty and counts as failure.
    if (answer.contains(QLatin1String("error")) || !reply.isHttpSuccess() || idToken.isEmpty()) {
        DisplayName = kSignInFailed;
        return redact(failureText(reply, unexpectedAnswer(reply)), secrets(Password));
    }
    m_token = idToken;
    m_localIDUser = answer.value(QLatin1String("localId")).toString();
    // An answer without this member leaves DisplayName as it was. With EnterMessage "Welcome" and
    // the name "Anna" it becomes "Welcome Anna".
    if (answer.contains(QLatin1String("displayName")))
        DisplayName = EnterMessage + QLatin1Char(' ')
            + answer.value(QLatin1String("displayName")).toString();
    setOk(ok, true);
    return idToken;
}

// Same sign-in with the outcome as the return value; result receives the token on true and the
// error text on false.
bool TFirebaseDB::SignInWithEmailAndPassword(
    const QString& Email, const QString& Password, QString& result, const FirebaseParams& AParams)
{
    bool ok = false;
    result = SignInWithEmailAndPassword(Email, Password, AParams, &ok);
    return ok;
}

// A created account becomes the signed-in user: its token and local id replace the earlier ones,
// which are dropped before the request even if the creation then fails.
QString TFirebaseDB::CreateUserWithEmailAndPassword(const QString& Email, const QString& Password,
    const QString& ADisplayName, bool ASendVerificationEmail, bool* ok)
{
    setOk(ok, false);
    m_token.clear();
    m_localIDUser.clear();
    const TFirebaseResponse reply = auth().CreateUserWithEmailAndPassword(
        Email, Password, ADisplayName, ASendVerificationEmail);
    const QJsonValue document = answerOf(reply);
    if (!document.isObject())
        return unexpectedAnswer(reply);
    const QJsonObject answer = document.toObject();
    const QString idToken = answer.value(QLatin1String("idToken")).toString();
    if (answer.contains(QLatin1String("error")) || !reply.isHttpSuccess() || idToken.isEmpty()) {
        const QString message
            = redact(failureText(reply, unexpectedAnswer(reply)), secrets(Password));
        // Unlike a failed sign-in, which shows a fixed text, this puts the service's message into
        // DisplayName too.
        DisplayName = message;
        return message;
    }
    m_token = idToken;
    m_localIDUser = answer.value(QLatin1String("localId")).toString();
    if (answer.contains(QLatin1String("displayName")))
        DisplayName = EnterMessage + QLatin1Char(' ')
            + answer.value(QLatin1String("displayName")).toString();
    setOk(ok, true);
    return idToken;
}

// Returns the whole answer body, masked, on success and on failure alike; no message is picked out
// of it. A success status whose body is not a JSON object still counts as success.
QString TFirebaseDB::sendPasswordResetEmail(const QString& AEmail, bool* ok)
{
    setOk(ok, false);
    const TFirebaseResponse reply = auth().sendPasswordResetEmail(AEmail);
    const QJsonValue document = answerOf(reply);
    const bool failed = !reply.isHttpSuccess()
        || (document.isObject() && document.toObject().contains(QLatin1String("error")));
    setOk(ok, !failed);
    return redact(reply.ContentAsString(), secrets());
}

QString TFirebaseDB::deleteUser(const QString& uid, const QString& Email, const QString& Password,
    const FirebaseParams& AParams, bool* ok)
{
    setOk(ok, false);
    const TFirebaseAuth service = auth();
    // The credentials are checked by a sign-in first, and a refusal ends the call before any
    // deletion is requested. This answer's token is not stored.
    const TFirebaseResponse signIn = service.SignInWithEmailAndPassword(Email, Password, AParams);
    const QJsonValue signInDocument = answerOf(signIn);
    if (!signInDocument.isObject() || !signIn.isHttpSuccess()
        || signInDocument.toObject().contains(QLatin1String("error")))
        return kDeleteUserFailed;
    const QJsonObject signInAnswer = signInDocument.toObject();
    if (signInAnswer.contains(QLatin1String("displayName")))
        DisplayName = EnterMessage + QLatin1Char(' ')
            + signInAnswer.value(QLatin1String("displayName")).toString();

    const TFirebaseResponse reply = service.deleteUser(uid, m_token);
    const QJsonValue document = answerOf(reply);
    // A value that is no object converts to an empty one, so the test below has to ask the
    // document itself and not just look for "error".
    const QJsonObject answer = document.toObject();
    if (!document.isObject() || !reply.isHttpSuccess() || answer.contains(QLatin1String("error"))) {
        m_token.clear();
        const QString message
            = redact(failureText(reply, unexpectedAnswer(reply)), secrets(Password));
        DisplayName = message;
        return message;
    }
    if (answer.contains(QLatin1String("displayName")))
        DisplayName = EnterMessage + QLatin1Char(' ')
            + answer.value(QLatin1String("displayName")).toString();
    setOk(ok, true);
    // Empty when the answer has no idToken member, so success is to be read from ok and not from
    // the text.
    return answer.value(QLatin1String("idToken")).toString();
}

// An empty result has two meanings. With ok false the read failed and errorText says why; with ok
// true the node holds something other than an object, such as a number, or null for a path without
// data.
std::optional<QJsonObject> TFirebaseDB::GetNode(
    const FirebaseNodePath& Node, const FirebaseParams& AParams, bool* ok, QString* errorText)
{
    setOk(ok, false);
    if (errorText)
        errorText->clear();
    const TFirebaseResponse reply = database().Get(Node, AParams);
    const QJsonValue document = answerOf(reply);
    // A successful read answers with the node's value, which may be any JSON value; its
    // members (an "error" among them) are data.
    if (!reply.isHttpSuccess() || document.isUndefined()) {
        // Only this branch fills errorText; it was emptied above so that a text from an earlier
        // call cannot pass for this one's.
        if (errorText)
            *errorText = redact(failureText(reply, unexpectedAnswer(reply)), secrets());
        return std::nullopt;
    }
    setOk(ok, true);
    if (!document.isObject())
        return std::nullopt;
    return document.toObject();
}

std::optional<QJsonObject> TFirebaseDB::GetNode(
    const QString& Node, const FirebaseParams& AParams, bool* ok, QString* errorText)
{
    return GetNode(FirebaseNodePath::fromText(Node), AParams, ok, errorText);
}

// Sends a POST, which adds a child with a generated key under Node and leaves the existing
// children alone. The key is the return value: an answer {"name":"-Nx1"} gives "-Nx1". Calling it
// twice with the same text therefore makes two children.
QString TFirebaseDB::SetNode(const FirebaseNodePath& Node, const QString& json, bool* ok)
{
    setOk(ok, false);
    const QByteArray body = objectBody(json);
    const TFirebaseResponse reply = database().Post(Node, body);
    const QJsonValue document = answerOf(reply);
    if (reply.isHttpSuccess() && document.isObject()) {
        const QJsonValue name = document.toObject().value(QLatin1String("name"));
        // Without a key the caller could not find the new child, so a success status with no
        // usable name is reported as a failure.
        if (name.isString() && !name.toString().isEmpty()) {
            setOk(ok, true);
            return name.toString();
        }
    }
    return redact(failureText(reply, unexpectedAnswer(reply)), secrets());
}

QString TFirebaseDB::SetNode(const QString& Node, const QString& json, bool* ok)
{
    return SetNode(FirebaseNodePath::fromText(Node), json, ok);
}

// Sends a PATCH, which replaces the members named in json and keeps the node's other ones.
QString TFirebaseDB::UpdateNode(const FirebaseNodePath& Node, const QString& json, bool* ok)
{
    setOk(ok, false);
    const QByteArray body = objectBody(json);
    const TFirebaseResponse reply = database().Patch(Node, body);
    const QJsonValue document = answerOf(reply);
    if (reply.isHttpSuccess() && document.isObject()) {
        setOk(ok, true);
        // Empty unless the answer has a text member "name", so an empty result with ok true is a
        // normal success.
        return document.toObject().value(QLatin1String("name")).toString();
    }
    return redact(failureText(reply, kError), secrets());
}

QString TFirebaseDB::UpdateNode(const QString& Node, const QString& json, bool* ok)
{
    return UpdateNode(FirebaseNodePath::fromText(Node), json, ok);
}

// Any success status whose body is not an object counts as deleted, and that includes an empty
// body, which is no JSON at all.
QString TFirebaseDB::DeleteNode(
    const FirebaseNodePath& Node, const FirebaseParams& AParams, bool* ok)
{
    setOk(ok, false);
    const TFirebaseResponse reply = database().Delete(Node, AParams);
    // The database answers a removal with "null"; an error with a status and an object.
    if (reply.isHttpSuccess() && !answerOf(reply).isObject()) {
        setOk(ok, true);
        return kSuccessDelete + Node.toText();
    }
    return redact(failureText(reply, kError), secrets());
}

QString TFirebaseDB::DeleteNode(const QString& Node, const FirebaseParams& AParams, bool* ok)
{
    // A local flag is needed because ok may be null, while the choice of the returned text depends
    // on the outcome.
    bool deleted = false;
    const QString result = DeleteNode(FirebaseNodePath::fromText(Node), AParams, &deleted);
    setOk(ok, deleted);
    // The success text names the node as the caller wrote it.
    return deleted ? kSuccessDelete + Node : result;
}
