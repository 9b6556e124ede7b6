/*
 * Creates, stores, copies and removes the REST connector's settings, which live in one file of the
 * shared folder. generateKey and fitKey draw from the same random helper, so a completed key uses
 * the same alphabet as a generated one. registerSettings fits the key, fills the empty fields,
 * writes the file and only then gives the key to the running cipher. Removal and copying look the
 * file up again on each call, so no state is kept here between calls.
 */
#include "tools/core/TDefFormCore.h"

#include "endpoints/core/SelectionKinds.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "web/core/RestClientConfig.h"
#include "web/core/TAES256.h"

#include <QFile>
#include <QFileInfo>

const QString& TDefFormCore::alphabet()
{
    static const QString chars = QStringLiteral("abcdefghijklmnopqrstuvwxyz"
                                                "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789"
                                                "!#$%&()*+,-./:;<=>?@");
    return chars;
}

namespace {

// count characters of the alphabet; bytes at or above the largest multiple of its size are
// drawn again, so that every character is equally likely.
QString randomChars(int count)
{
    // With 82 characters, 256 % 82 is 10 and limit is 246. Bytes 0 to 245 cover the alphabet
    // exactly three times; 246 to 255 would favour its first ten characters.
    const QString& chars = TDefFormCore::alphabet();
    const int n = int(chars.size());
    const int limit = 256 - 256 % n;
    QString out;
    while (out.size() < count) {
        // Twice the needed bytes are drawn, 64 for a key of 32, so one round is nearly always
        // enough; the outer loop covers the case where too many were rejected.
        const QByteArray bytes = plat::SecureRandom::bytes(count * 2);
        for (const char c : bytes) {
            const int v = static_cast<unsigned char>(c);
            if (v < limit && out.size() < count)
                out += chars.at(v % n);
        }
    }
    return out;
}

} // namespace

QString TDefFormCore::generateKey()
{
    return randomChars(kKeyLength);
}

QString TDefFormCore::fitKey(const QString& typed)
{
    if (typed.size() >= kKeyLength)
        return typed.left(kKeyLength);
    // Ten typed characters are followed by 22 random ones. An empty text would give a wholly
    // random key, which is why registerSettings refuses it before coming here.
    return typed + randomChars(kKeyLength - int(typed.size()));
}

void TDefFormCore::defaults(Fields& fields, const QString& settingsFile)
{
    const selection::RestDefaults d = selection::defaultRest(settingsFile);
    fields.url = d.url;
    fields.port = d.port;
    fields.apiKey = d.apiKey;
}

QString TDefFormCore::settingsFile()
{
    return plat::joinPath(plat::Folders::sharedDir(), restclientcfg::fileName());
}

QString TDefFormCore::registerSettings(Fields& fields, TAES256& cipher, const QString& settingsIni)
{
    if (fields.streamKey.isEmpty())
        return plat::txt("TDefForm_InsertPassword", "Insert password");
    const QString key = fitKey(fields.streamKey);
    // A completed key must go back to the fields, because its random tail cannot be worked out
    // again from what was typed.
    if (fields.streamKey.size() < kKeyLength)
        fields.streamKey = key;
    const selection::RestDefaults d = selection::defaultRest(settingsIni);
    if (fields.url.isEmpty())
        fields.url = d.url;
    if (fields.port.isEmpty())
        fields.port = d.port;
    if (fields.apiKey.isEmpty())
        fields.apiKey = d.apiKey;

    restclientcfg::Settings s;
    s.url = fields.url;
    s.port = fields.port;
    s.apiKey = fields.apiKey;
    s.streamKey = key;
    s.cryptQuery = fields.cryptQuery;
    s.maskIp = fields.maskIp;
    plat::Folders::ensureSharedDir();
    // The stream key is itself one of the values written, so the file is encrypted under KeyCert
    // instead. The write has to come before SetKey: if it throws, the cipher still has its earlier
    // key.
    restclientcfg::write(settingsFile(), s, cipher, cipher.KeyCert());
    cipher.SetKey(fields.streamKey);
    return QString();
}

bool TDefFormCore::deleteSettings()
{
    const QString file = restclientcfg::find(plat::Folders::sharedDir());
    if (file.isEmpty())
        return false;
    if (!QFile::remove(file))
        throw plat::FileError(
            file, plat::txt("TDefForm_NotDeleted", "Impossibile eliminare %1").arg(file));
    return true;
}

QString TDefFormCore::saveServerCopy(const QString& chosenFile)
{
    const QString from = restclientcfg::find(plat::Folders::sharedDir());
    if (from.isEmpty())
        return QString();
    const QString folder = QFileInfo(chosenFile).absolutePath();
    plat::copyFileAtomically(from, plat::joinPath(folder, restclientcfg::copyName()),
        QStringLiteral("REST-connector settings file"), plat::FileAccess::Private);
    return folder;
}
