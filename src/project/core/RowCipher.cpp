#include "project/core/RowCipher.h"

#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/Secrets.h"
#include "platform/rtl/Error.h"
#include "platform/sys/SettingsStore.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Rows are many and short, and the key is derived once per process: a modest round count
// keeps start-up quick while the pass phrase itself is 64 random characters.
constexpr int kKeyIterations = 100000;
const QByteArray kKeySalt = QByteArrayLiteral("calpurna-project-rows-v1");
// Associated data binds a sealed text to its use, so a sealed row cannot be passed off as
// another kind of secret of the system.
const QByteArray kRowPurpose = QByteArrayLiteral("row");

QMutex& keyMutex()
{
    static QMutex m;
    return m;
}

QByteArray& keyCache()
{
    static QByteArray k;
    return k;
}

QString newPassPhrase()
{
    static const char kAlphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int alphabetSize = int(sizeof(kAlphabet)) - 1;
    QString phrase;
    while (phrase.size() < 64) {
        for (const char b : plat::SecureRandom::bytes(64)) {
            const int v = static_cast<unsigned char>(b);
            // Rejecting the top of the range keeps every character equally likely.
            if (v >= 256 - 256 % alphabetSize)
                continue;
            phrase += QLatin1Char(kAlphabet[v % alphabetSize]);
            if (phrase.size() == 64)
                break;
        }
    }
    return phrase;
}

} // namespace

QString RowCipher::settingsKeyPath()
{
    return QStringLiteral("Software\\Brenvale\\Tessiro");
}

QString RowCipher::settingsValueName()
{
    return QStringLiteral("RowPassPhrase");
}

QByteArray RowCipher::keyFromPassPhrase(const QString& passPhrase)
{
    return plat::Secrets::deriveKey(passPhrase, kKeySalt, kKeyIterations);
}

QByteArray RowCipher::key()
{
    QMutexLocker lock(&keyMutex());
    QByteArray& k = keyCache();
    if (k.isEmpty()) {
        plat::SettingsStore store;
        QString phrase = store.readString(settingsKeyPath(), settingsValueName());
        if (phrase.isEmpty()) {
            phrase = newPassPhrase();
            store.writeString(settingsKeyPath(), settingsValueName(), phrase);
        }
        k = keyFromPassPhrase(phrase);
    }
    return k;
}

void RowCipher::setKey(const QByteArray& key)
{
    if (!key.isEmpty() && key.size() != 32)
        throw plat::Error(QStringLiteral("The row key must be 32 bytes"));
    QMutexLocker lock(&keyMutex());
    keyCache() = key;
}

QString RowCipher::encode(const QString& line)
{
    if (line.isEmpty())
        return line;
    return plat::Secrets::sealText(line, key(), kRowPurpose);
}

QString RowCipher::decode(const QString& line)
{
    if (line.isEmpty())
        return line;
    try {
        return plat::Secrets::openText(line, key(), kRowPurpose);
    } catch (const plat::Error&) {
        return line;
    }
}
