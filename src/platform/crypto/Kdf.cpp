#include "platform/crypto/Kdf.h"

#include "platform/rtl/Error.h"

#include <openssl/evp.h>

namespace plat {

QByteArray Kdf::pbkdf2Sha256(
    const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    if (iterations < 1)
        throw Error(QStringLiteral("PBKDF2: iteration count must be at least 1"));
    if (length < 1)
        throw Error(QStringLiteral("PBKDF2: key length must be at least 1"));
    QByteArray out(length, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
        reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
        iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data()));
    if (ok != 1)
        throw Error(QStringLiteral("PBKDF2: key derivation failed"));
    return out;
}

QString Kdf::fitPassPhrase(const QString& passPhrase)
{
    if (passPhrase.size() >= PassPhraseLength)
        return passPhrase.left(PassPhraseLength);
    return passPhrase + QString(PassPhraseLength - passPhrase.size(), QLatin1Char('!'));
}

QByteArray Kdf::passPhraseKey(const QByteArray& passPhraseBytes)
{
    if (passPhraseBytes.size() >= PassPhraseLength)
        return passPhraseBytes.left(PassPhraseLength);
    return passPhraseBytes + QByteArray(PassPhraseLength - passPhraseBytes.size(), '!');
}

} // namespace plat
