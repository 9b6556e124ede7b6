/*
 * Turns node operations into HTTP requests. Each verb method picks a command and passes it with
 * the node path to send, which builds a new TFirebaseRequest from the stored base URI, token,
 * proxy and time-out and returns the answer without looking at its status. The calls only read
 * those settings, so they must be in place before the first call.
 */
#include "web/core/TFirebaseDatabase.h"

void TFirebaseDatabase::SetProxy(
    bool use, const QString& address, int port, const QString& user, const QString& password)
{
    m_proxy = FirebaseProxy { use, address, port, user, password };
}

TFirebaseResponse TFirebaseDatabase::send(const FirebaseNodePath& node, TFirebaseCommand command,
    const std::optional<QByteArray>& data, const FirebaseParams& query) const
{
    // Encoding comes first, so a path that cannot be encoded throws before a request exists.
    const QByteArray path = node.encoded(QByteArrayLiteral(".json"));
    TFirebaseRequest request(m_baseURI, m_token);
    request.setProxy(m_proxy);
    request.setTimeoutMs(m_timeoutMs);
    return request.SendData(path, command, data, query);
}

TFirebaseResponse TFirebaseDatabase::Get(
    const FirebaseNodePath& node, const FirebaseParams& query) const
{
    // A read has no body; SendData turns the missing value into an empty payload and does not use
    // it for GET.
    return send(node, TFirebaseCommand::fcGet, std::nullopt, query);
}

TFirebaseResponse TFirebaseDatabase::Put(
    const FirebaseNodePath& node, const QByteArray& data, const FirebaseParams& query) const
{
    return send(node, TFirebaseCommand::fcPut, data, query);
}

TFirebaseResponse TFirebaseDatabase::Post(
    const FirebaseNodePath& node, const QByteArray& data, const FirebaseParams& query) const
{
    return send(node, TFirebaseCommand::fcPost, data, query);
}

TFirebaseResponse TFirebaseDatabase::Patch(
    const FirebaseNodePath& node, const QByteArray& data, const FirebaseParams& query) const
{
    return send(node, TFirebaseCommand::fcPatch, data, query);
}

TFirebaseResponse TFirebaseDatabase::Delete(
    const FirebaseNodePath& node, const FirebaseParams& query) const
{
    return send(node, TFirebaseCommand::fcRemove, std::nullopt, query);
}
