#pragma once
// The protected copy of a saved destination file (the endpoint's file key): the file's bytes
// sealed with AES-256-GCM under a key derived from the file key by PBKDF2-SHA256 with a fresh
// salt. The copy starts with the header "CALPENC1", the round count (4 bytes, big-endian) and
// the 16-byte salt; then the sealed bytes (nonce, cipher text, tag), the header authenticated
// with them. A wrong key or a changed byte is refused, never read as data.

#include <QByteArray>
#include <QString>

class FileProtection {
public:
    static QByteArray magic() { return QByteArrayLiteral("CALPENC1"); }

    // Writes the protected copy of fileIn to fileOut (atomically). A key of blanks only is no
    // key and is refused (plat::Error); files that cannot be read or written throw
    // plat::FileError naming them. iterations: the PBKDF2 rounds (tests may lower them).
    static void encryptFile(
        const QString& key, const QString& fileIn, const QString& fileOut, int iterations = 0);
    // The bytes of a copy written by encryptFile. Throws plat::FileError when the file
    // cannot be read or is no such copy, plat::Error when the key is wrong or the copy was
    // changed.
    static QByteArray decryptFile(const QString& key, const QString& fileIn);
};
