#pragma once
// Key derivation: PBKDF2-HMAC-SHA256 for keys made from passwords, and the fixed-length pass
// phrase rule of the remote-table cipher.

#include <QByteArray>
#include <QString>

namespace plat {

class Kdf {
public:
    // Length of a pass phrase (and of the key made from it) in the remote-table cipher.
    static constexpr int PassPhraseLength = 32;

    // PBKDF2 with HMAC-SHA256. iterations and length must be at least 1, otherwise
    // plat::Error; the salt may be empty.
    static QByteArray pbkdf2Sha256(
        const QByteArray& password, const QByteArray& salt, int iterations, int length);

    // The pass phrase rule: longer than 32 characters keeps the first 32, exactly 32 stays,
    // shorter is filled with "!" up to 32 ("" becomes 32 "!"). Counted in characters.
    static QString fitPassPhrase(const QString& passPhrase);

    // The same rule on the pass phrase's bytes (already converted to its single-byte code
    // page by the caller): the 32 resulting bytes are the AES-256 key.
    static QByteArray passPhraseKey(const QByteArray& passPhraseBytes);
};

} // namespace plat
