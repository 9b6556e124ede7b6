#pragma once
// AES-256 on OpenSSL: CBC for peers that fix it (the remote-table protocol), GCM for the
// system's own secrets. Every key is 32 bytes; a wrong length throws plat::Error. Keys are
// never part of an error message.

#include "platform/crypto/CipherPadding.h"

#include <QByteArray>

namespace plat {

class Aes {
public:
    static constexpr int KeySize = 32;
    static constexpr int BlockSize = 16;
    static constexpr int GcmNonceSize = 12;
    static constexpr int GcmTagSize = 16;

    // CBC under an explicit 16-byte IV. With Pkcs7 (the default) any length is accepted and
    // the result is 1..16 bytes longer; decryption throws plat::Error on bad padding. With
    // None the data must be whole blocks and keeps its length.
    static QByteArray cbcEncrypt(const QByteArray& key, const QByteArray& iv,
        const QByteArray& plain, CipherPadding padding = CipherPadding::Pkcs7);
    static QByteArray cbcDecrypt(const QByteArray& key, const QByteArray& iv,
        const QByteArray& cipher, CipherPadding padding = CipherPadding::Pkcs7);

    // CBC with PKCS#7 under a fresh random IV, returned as IV(16) + cipher text; decryption
    // takes the IV from the first 16 bytes and throws plat::Error on input shorter than
    // IV plus one block.
    static QByteArray cbcEncryptIvPrefixed(const QByteArray& key, const QByteArray& plain);
    static QByteArray cbcDecryptIvPrefixed(const QByteArray& key, const QByteArray& data);

    // CBC in the block-stream layout that the remote-table peer reads and writes: a random
    // first block that serves as the IV of the blocks after it; then every whole 16-byte
    // block of the plain data; then one last block holding the remaining 0..15 bytes,
    // zero-filled, with their count in its final byte. n plain bytes give
    // 16 * (n / 16 + 2) bytes; an empty input gives 32.
    // Decryption throws plat::Error "Invalid file format" on input that is shorter than two
    // blocks or not whole blocks, and plat::Error when the count byte is impossible (which
    // a wrong key usually causes; otherwise a wrong key goes undetected in this layout).
    static QByteArray cbcStreamEncrypt(const QByteArray& key, const QByteArray& plain);
    static QByteArray cbcStreamDecrypt(const QByteArray& key, const QByteArray& data);

    // GCM under a fresh random nonce: result = nonce(12) + cipher text + tag(16), so it is
    // 28 bytes longer than plain. associatedData is authenticated but not stored: open must
    // be given the same bytes.
    static QByteArray gcmSeal(
        const QByteArray& key, const QByteArray& plain, const QByteArray& associatedData = {});
    // The inverse of gcmSeal. Throws plat::Error, and never returns data, when the input is
    // shorter than 28 bytes, the key or associated data differ, or any byte was changed.
    static QByteArray gcmOpen(
        const QByteArray& key, const QByteArray& sealed, const QByteArray& associatedData = {});
};

} // namespace plat
