/*
 * Seals a file's bytes under a key derived from a text key and opens such a copy again.
 * encryptFile builds the header first because it is both written in clear and handed to gcmSeal as
 * associated data; decryptFile takes the round count and salt back out of it to derive the same
 * key. The order and sizes of the header's parts must therefore stay the same in both methods.
 */
#include "app/core/FileProtection.h"

#include "platform/crypto/Aes.h"
#include "platform/crypto/Secrets.h"
#include "platform/crypto/SecureBytes.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace {

constexpr int kSaltSize = 16;

QByteArray readAll(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(name, name + QStringLiteral(": ") + f.errorString());
    return f.readAll();
}

} // namespace

void FileProtection::encryptFile(
    const QString& key, const QString& fileIn, const QString& fileOut, int iterations)
{
    if (key.trimmed().isEmpty())
        throw plat::Error(plat::txt("FileProtection_NoKey",
            "Nessuna chiave di criptaggio assegnata alla destinazione: la copia criptata di %1 "
            "non è scritta")
                              .arg(fileIn));
    // Zero, the declared default, and negative counts select the standard number of rounds.
    if (iterations <= 0)
        iterations = plat::Secrets::DefaultIterations;
    const QByteArray salt = plat::SecureRandom::bytes(kSaltSize);
    QByteArray header = magic();
    char count[4];
    qToBigEndian<quint32>(quint32(iterations), count);
    header.append(count, 4);
    header.append(salt);
    QByteArray derived = plat::Secrets::deriveKey(key, salt, iterations);
    QByteArray plain = readAll(fileIn);
    const QByteArray sealed = plat::Aes::gcmSeal(derived, plain, header);
    plat::SecureBytes::wipe(derived);
    plat::SecureBytes::wipe(plain);
    // QSaveFile replaces fileOut only at commit, so a failed write leaves an earlier copy as it
    // was.
    QSaveFile out(fileOut);
    if (!out.open(QIODevice::WriteOnly) || out.write(header) < 0 || out.write(sealed) < 0
        || !out.commit())
        throw plat::FileError(fileOut, fileOut + QStringLiteral(": ") + out.errorString());
}

QByteArray FileProtection::decryptFile(const QString& key, const QString& fileIn)
{
    const QByteArray data = readAll(fileIn);
    // 8 + 4 + 16 = 28 bytes; the size test below keeps the fixed-offset reads within data.
    const int headerSize = int(magic().size()) + 4 + kSaltSize;
    if (data.size() < headerSize || !data.startsWith(magic()))
        throw plat::FileError(fileIn, fileIn + QStringLiteral(": not a protected copy"));
    const QByteArray header = data.left(headerSize);
    const quint32 iterations = qFromBigEndian<quint32>(data.constData() + magic().size());
    // The count is used before anything is authenticated, so this bound limits how much work a
    // damaged file can demand of deriveKey.
    if (iterations < 1 || iterations > quint32(plat::Secrets::MaxIterations))
        throw plat::FileError(fileIn, fileIn + QStringLiteral(": not a protected copy"));
    const QByteArray salt = data.mid(magic().size() + 4, kSaltSize);
    QByteArray derived = plat::Secrets::deriveKey(key, salt, int(iterations));
    try {
        QByteArray plain = plat::Aes::gcmOpen(derived, data.mid(headerSize), header);
        plat::SecureBytes::wipe(derived);
        return plain;
    } catch (...) {
        // A failed open wipes the derived key too, then passes the error on unchanged.
        plat::SecureBytes::wipe(derived);
        throw;
    }
}
