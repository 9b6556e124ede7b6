/*
 * Joins three steps into the forms exchanged with the server: text to and from the wire code page,
 * AES under a key hashed from the pass phrase, and zlib packing. The string and stream methods
 * pass through encryptBytes and decryptBytes, which derive the key anew for each call. Table
 * packing uses zlib alone, so a caller that wants it encrypted adds the cipher itself. SetKey must
 * come before the methods that take no pass phrase, since they use m_key.
 */
#include "web/core/TAES256.h"

#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Kdf.h"
#include "platform/crypto/SecureBytes.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <zlib.h>

namespace {

constexpr int kChunk = 1 << 20;

QByteArray encryptBytes(const QString& passPhrase, const QByteArray& plain)
{
    QByteArray key = TAES256::KeyOf(passPhrase);
    const QByteArray out = plat::Aes::cbcStreamEncrypt(key, plain);
    plat::SecureBytes::wipe(key);
    return out;
}

QByteArray decryptBytes(const QString& passPhrase, const QByteArray& cipher)
{
    QByteArray key = TAES256::KeyOf(passPhrase);
    // Damaged or wrongly keyed input can make the decryption throw, so the key is wiped on both
    // ways out.
    try {
        QByteArray out = plat::Aes::cbcStreamDecrypt(key, cipher);
        plat::SecureBytes::wipe(key);
        return out;
    } catch (...) {
        plat::SecureBytes::wipe(key);
        throw;
    }
}

} // namespace

void TAES256::SetKey(const QString& passPhrase)
{
    m_key = plat::Kdf::fitPassPhrase(passPhrase);
}

void TAES256::SetKeyCert(const QString& passPhrase)
{
    m_keyCert = plat::Kdf::fitPassPhrase(passPhrase);
}

QByteArray TAES256::KeyOf(const QString& passPhrase)
{
    QByteArray bytes = toWire(passPhrase, QStringLiteral("the pass phrase"));
    QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // The encoded copy is as secret as the pass phrase, so it is wiped once hashed.
    plat::SecureBytes::wipe(bytes);
    return key;
}

QByteArray TAES256::toWire(const QString& text, const QString& what)
{
    const QByteArray bytes = plat::encodeLegacy(text);
    // Decoding back and comparing finds a character the code page replaced; without this the
    // substitute would be encrypted unnoticed.
    if (plat::decodeLegacy(bytes) != text)
        throw plat::Error(
            QStringLiteral("%1 holds characters the remote-table server cannot receive").arg(what));
    return bytes;
}

QString TAES256::fromWire(const QByteArray& bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")
        || bytes.startsWith("\xFE\xFF");
    return bom ? plat::decodeText(bytes) : plat::decodeLegacy(bytes);
}

QString TAES256::EncryptString(const QString& text) const
{
    return EncryptString(text, m_key);
}

QString TAES256::EncryptString(const QString& text, const QString& passPhrase) const
{
    return plat::Base64::encodeText(
        encryptBytes(passPhrase, toWire(text, QStringLiteral("The text"))));
}

QString TAES256::DecryptString(const QString& cipherText) const
{
    return DecryptString(cipherText, m_key);
}

QString TAES256::DecryptString(const QString& cipherText, const QString& passPhrase) const
{
    // Undoes EncryptString from the outside in: Base64, cipher, code page. Unlike fromWire, it
    // looks for no byte order mark.
    return plat::decodeLegacy(decryptBytes(passPhrase, plat::Base64::decode(cipherText)));
}

QByteArray TAES256::CriptaStream(const QByteArray& plain) const
{
    return encryptBytes(m_key, plain);
}

QByteArray TAES256::DeCriptaStream(const QByteArray& cipher) const
{
    return decryptBytes(m_key, cipher);
}

QByteArray TAES256::zlibPack(const QByteArray& data)
{
    z_stream z {};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw plat::Error(QStringLiteral("zlib: the compressor cannot start"));
    QByteArray out;
    out.reserve(int(deflateBound(&z, uLong(data.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    QByteArray chunk(kChunk, Qt::Uninitialized);
    int rc = Z_OK;
    // With Z_FINISH, deflate returns Z_OK while output is still waiting, so each pass empties the
    // chunk: 2.5 MiB of packed data takes three passes of 1 MiB.
    do {
        z.next_out = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_out = uInt(chunk.size());
        rc = deflate(&z, Z_FINISH);
        out.append(chunk.constData(), chunk.size() - qsizetype(z.avail_out));
    } while (rc == Z_OK);
    // Released before the check, so that the throw leaves no zlib state behind.
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw plat::Error(QStringLiteral("zlib: compression failed"));
    return out;
}

QByteArray TAES256::zlibUnpack(const QByteArray& data)
{
    z_stream z {};
    if (inflateInit2(&z, 15) != Z_OK)
        throw plat::Error(QStringLiteral("zlib: the decompressor cannot start"));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    QByteArray out;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    int rc = Z_OK;
    // Goes on while input is left or the chunk came back full, since a full chunk may mean more
    // output is waiting. Input cut short ends the loop without Z_STREAM_END and is refused below;
    // bytes after the stream's end are ignored.
    do {
        z.next_out = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_out = uInt(chunk.size());
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(chunk.constData(), chunk.size() - qsizetype(z.avail_out));
    } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw plat::Error(QStringLiteral("zlib: the data is not a complete compressed stream"));
    return out;
}

QByteArray TAES256::CompressMemTable(const plat::MemTable& table)
{
    QByteArray saved;
    QBuffer buffer(&saved);
    buffer.open(QIODevice::WriteOnly);
    const_cast<plat::MemTable&>(table).SaveToStream(
        buffer, plat::MemTable::StorageFormat::sfBinary);
    buffer.close();
    return zlibPack(saved);
}

void TAES256::DeCompressMemTable(plat::MemTable& table, const QByteArray& packed)
{
    QByteArray plain = zlibUnpack(packed);
    QBuffer buffer(&plain);
    buffer.open(QIODevice::ReadOnly);
    table.LoadFromStream(buffer, plat::MemTable::StorageFormat::sfAuto);
}

bool TAES256::EncryptCompress(const QByteArray& source, QByteArray& destination) const
{
    // Even an empty source gives 32 bytes, the random first block and the tail.
    destination = CriptaStream(source);
    return !destination.isEmpty();
}

bool TAES256::DeCompress(const QByteArray& source, QByteArray& destination) const
{
    // Inflates first because the sender encrypts and then packs. The output of EncryptCompress has
    // no zlib layer, so it is not input for this method.
    destination = DeCriptaStream(zlibUnpack(source));
    return !destination.isEmpty();
}
