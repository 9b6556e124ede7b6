#pragma once
// The cipher of the remote-table protocol: AES-256-CBC in the block-stream layout the
// remote-table server reads (a random first block, the data blocks, a zero-filled tail
// holding its byte count), its Base64 text form, and a dataset packed into one zlib stream.
// The layout has no salt and no MAC because the server reads exactly this form; the key is
// the SHA-256 digest of the pass phrase's bytes in the wire code page (docs/formats.md,
// "Remote-table protocol"). A wrong key is found only where the plain bytes show it (a
// count byte out of range, a zlib stream that does not inflate, text that is no JSON).

#include <QByteArray>
#include <QString>

namespace plat {
class MemTable;
} // namespace plat

enum class TAES256Type : unsigned char { t256None, t256Cript, t256Compress, t256CompressCript };

class TAES256 {
public:
    bool Use3DS = false;
    TAES256Type Type = TAES256Type::t256None;

    // The pass phrases, cut to 32 characters or filled with "!" up to 32.
    const QString& Key() const { return m_key; }
    const QString& KeyCert() const { return m_keyCert; }
    void SetKey(const QString& passPhrase);
    void SetKeyCert(const QString& passPhrase);

    // True when Type asks for encrypted requests and replies.
    bool Encrypts() const
    {
        return Type == TAES256Type::t256Cript || Type == TAES256Type::t256CompressCript;
    }

    // Text form under Key, or under the given pass phrase used as it is. A text the wire code
    // page cannot hold throws plat::Error (it is never sent with "?" in its place).
    QString EncryptString(const QString& text) const;
    QString EncryptString(const QString& text, const QString& passPhrase) const;
    // The inverse; a text that is not Base64 throws "Invalid Base64 Character", one shorter
    // than two blocks "Invalid file format".
    QString DecryptString(const QString& cipherText) const;
    QString DecryptString(const QString& cipherText, const QString& passPhrase) const;

    // The stream form under Key; n plain bytes give 16 * (n / 16 + 2).
    QByteArray CriptaStream(const QByteArray& plain) const;
    QByteArray DeCriptaStream(const QByteArray& cipher) const;

    // The table in our binary dataset stream, packed as one zlib stream (with its header and
    // Adler-32 trailer); and back, replacing the table's structure and rows.
    static QByteArray CompressMemTable(const plat::MemTable& table);
    static void DeCompressMemTable(plat::MemTable& table, const QByteArray& packed);

    // EncryptCompress only encrypts (as its peers expect); DeCompress inflates, then
    // decrypts: the form of the server's encrypted text replies. Both give false when the
    // result is empty.
    bool EncryptCompress(const QByteArray& source, QByteArray& destination) const;
    bool DeCompress(const QByteArray& source, QByteArray& destination) const;

    // zlib with window bits 15 at the default level, and its inverse (plat::Error on data
    // that is not such a stream).
    static QByteArray zlibPack(const QByteArray& data);
    static QByteArray zlibUnpack(const QByteArray& data);

    // The wire code page (Windows-1252): a text it cannot hold throws plat::Error naming
    // what; decoding follows a byte order mark where the reply has one.
    static QByteArray toWire(const QString& text, const QString& what);
    static QString fromWire(const QByteArray& bytes);
    // The 32-byte key of a pass phrase.
    static QByteArray KeyOf(const QString& passPhrase);

private:
    QString m_key;
    QString m_keyCert;
};
