#pragma once
// Text-level protection of stored secrets (connection passwords, keys, tokens) and the salted
// hash of a lock password. Sealed texts are Base64 of AES-256-GCM output, so they hold only
// "A-Z a-z 0-9 + / =" and never a separator or control character of the stored formats.

#include <QByteArray>
#include <QString>

namespace plat {

class Secrets {
public:
    // PBKDF2 rounds of a new password hash and of deriveKey's default. Verification reads the
    // count from the stored text, so raising this later keeps old hashes valid.
    static constexpr int DefaultIterations = 600000;
    // Upper bound accepted from a stored hash, so a damaged or hostile file cannot stall
    // verification.
    static constexpr int MaxIterations = 10000000;

    // The UTF-8 bytes of plain sealed with key (32 bytes) and written as Base64. Every call
    // gives a different text (random nonce). An empty plain text still gives a sealed text:
    // a caller that keeps empty values empty says so itself. associatedData, when given,
    // must be given again to openText.
    static QString sealText(
        const QString& plain, const QByteArray& key, const QByteArray& associatedData = {});
    // Inverse of sealText. Throws plat::ConvertError when the text is not Base64 and
    // plat::Error when the key, the associated data or the text is wrong.
    static QString openText(
        const QString& sealed, const QByteArray& key, const QByteArray& associatedData = {});

    // A 32-byte key from a pass phrase or project password (its UTF-8 bytes) and a salt,
    // through PBKDF2-HMAC-SHA256.
    static QByteArray deriveKey(
        const QString& passPhrase, const QByteArray& salt, int iterations = DefaultIterations);

    // "pbkdf2-sha256$<iterations>$<salt Base64>$<hash Base64>" with a fresh 16-byte salt and
    // a 32-byte hash of the password's UTF-8 bytes.
    static QString hashPassword(const QString& password, int iterations = DefaultIterations);
    // True when password matches a text made by hashPassword; the comparison takes the same
    // time wherever the hashes differ. A malformed stored text gives false, never a throw.
    static bool verifyPassword(const QString& password, const QString& stored);
};

} // namespace plat
