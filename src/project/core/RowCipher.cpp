#include "project/core/RowCipher.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Secrets.h"
#include "platform/crypto/SecureRandom.h"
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

// The key given by a host or a test, and the installation's key with the settings file it
// was read from: a process that moves to another settings folder reads that one's.
struct Keys {
    QByteArray given;
    QByteArray installation;
    QString storeFile;
    QByteArray builtIn;
};

Keys& keys()
{
    static Keys k;
    return k;
}

constexpr int kPhraseLength = 64;

// The pass phrase built into the program. Rows sealed before installations had a phrase
// of their own were sealed with it: it only opens them, it seals nothing new.
const char kDefaultPassPhrase[]
    = "Tq7Lw2Vn9Rc4Hx8Kd3Mz6Pb1Gs5Jf0YaUe2Nh7Wk4Xr9Ct3Bm8Lq6Dv1Zs5Fg0Jp";

// A sealed row is the strict Base64 text of at least a nonce and a tag; anything else was
// stored unprotected.
constexpr int kSealedMinimum = 12 + 16;

bool looksSealed(const QString& line)
{
    try {
        return plat::Base64::decode(line).size() >= kSealedMinimum;
    } catch (const plat::Error&) {
        return false;
    }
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
    Keys& k = keys();
    if (!k.given.isEmpty())
        return k.given;
    plat::SettingsStore store;
    if (k.installation.isEmpty() || k.storeFile != store.fileName()) {
        QString phrase = store.readString(settingsKeyPath(), settingsValueName());
        if (phrase.isEmpty()) {
            // The first start of the installation makes its phrase. Read back, so that two
            // programs starting together end with the one the store kept.
            store.writeString(settingsKeyPath(), settingsValueName(),
                plat::SecureRandom::alphanumeric(kPhraseLength));
            phrase = store.readString(settingsKeyPath(), settingsValueName());
        }
        k.installation = keyFromPassPhrase(phrase);
        k.storeFile = store.fileName();
    }
    return k.installation;
}

QByteArray RowCipher::builtInKey()
{
    QMutexLocker lock(&keyMutex());
    QByteArray& b = keys().builtIn;
    if (b.isEmpty())
        b = keyFromPassPhrase(defaultPassPhrase());
    return b;
}

void RowCipher::setKey(const QByteArray& key)
{
    if (!key.isEmpty() && key.size() != 32)
        throw plat::Error(QStringLiteral("The row key must be 32 bytes"));
    QMutexLocker lock(&keyMutex());
    keys().given = key;
}

QString RowCipher::encode(const QString& line)
{
    if (line.isEmpty())
        return line;
    return plat::Secrets::sealText(line, key(), kRowPurpose);
}

QString RowCipher::decode(const QString& line)
{
    if (line.isEmpty() || !looksSealed(line))
        return line;
    const QByteArray current = key();
    try {
        return plat::Secrets::openText(line, current, kRowPurpose);
    } catch (const plat::Error&) {
    }
    // A row sealed before the installation had its own phrase.
    const QByteArray older = builtInKey();
    if (older != current) {
        try {
            return plat::Secrets::openText(line, older, kRowPurpose);
        } catch (const plat::Error&) {
        }
    }
    throw plat::Error(QStringLiteral("a protected row does not open with this "
                                     "installation's row key (RowPassPhrase)"));
}

QString RowCipher::defaultPassPhrase()
{
    return QString::fromLatin1(kDefaultPassPhrase);
}
