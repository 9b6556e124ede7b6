#include "platform/crypto/Secrets.h"

#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Kdf.h"
#include "platform/crypto/SecureBytes.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/rtl/Error.h"

#include <QStringList>

namespace plat {
namespace {

const QString HashScheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltSize = 16;
constexpr int HashSize = 32;
constexpr int MaxStoredHashSize = 64;

} // namespace

QString Secrets::sealText(
    const QString& plain, const QByteArray& key, const QByteArray& associatedData)
{
    QByteArray bytes = plain.toUtf8();
    const QByteArray sealed = Aes::gcmSeal(key, bytes, associatedData);
    SecureBytes::wipe(bytes);
    return Base64::encodeText(sealed);
}

QString Secrets::openText(
    const QString& sealed, const QByteArray& key, const QByteArray& associatedData)
{
    QByteArray bytes = Aes::gcmOpen(key, Base64::decode(sealed), associatedData);
    const QString plain = QString::fromUtf8(bytes);
    SecureBytes::wipe(bytes);
    return plain;
}

QByteArray Secrets::deriveKey(const QString& passPhrase, const QByteArray& salt, int iterations)
{
    QByteArray bytes = passPhrase.toUtf8();
    QByteArray key = Kdf::pbkdf2Sha256(bytes, salt, iterations, Aes::KeySize);
    SecureBytes::wipe(bytes);
    return key;
}

QString Secrets::hashPassword(const QString& password, int iterations)
{
    if (iterations < 1 || iterations > MaxIterations)
        throw Error(
            QStringLiteral("Password hash: iteration count %1 out of range").arg(iterations));
    const QByteArray salt = SecureRandom::bytes(SaltSize);
    QByteArray bytes = password.toUtf8();
    const QByteArray hash = Kdf::pbkdf2Sha256(bytes, salt, iterations, HashSize);
    SecureBytes::wipe(bytes);
    return QStringList { HashScheme, QString::number(iterations), Base64::encodeText(salt),
        Base64::encodeText(hash) }
        .join(QLatin1Char('$'));
}

bool Secrets::verifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != HashScheme)
        return false;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    if (!numeric || iterations < 1 || iterations > MaxIterations
        || parts[1] != QString::number(iterations))
        return false;
    QByteArray salt;
    QByteArray expected;
    try {
        salt = Base64::decode(parts[2]);
        expected = Base64::decode(parts[3]);
    } catch (const ConvertError&) {
        return false;
    }
    if (expected.isEmpty() || expected.size() > MaxStoredHashSize)
        return false;
    QByteArray bytes = password.toUtf8();
    QByteArray actual
        = Kdf::pbkdf2Sha256(bytes, salt, iterations, static_cast<int>(expected.size()));
    const bool same = SecureBytes::equal(actual, expected);
    SecureBytes::wipe(bytes);
    SecureBytes::wipe(actual);
    return same;
}

} // namespace plat
