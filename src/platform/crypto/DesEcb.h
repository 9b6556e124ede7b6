#pragma once
// Single DES in ECB mode, for reading and writing rows that hosts protect with it. DES is
// broken as a cipher: nothing new is protected with it (stored secrets use Aes::gcmSeal).
// OpenSSL 3 keeps DES in its "legacy" provider; it is loaded into a library context of this
// class's own, so the rest of the process keeps OpenSSL's default providers unchanged.

#include "platform/crypto/CipherPadding.h"

#include <QByteArray>

namespace plat {

class DesEcb {
public:
    static constexpr int KeySize = 8;
    static constexpr int BlockSize = 8;

    // True when the legacy provider could be loaded and offers DES-ECB. Cheap after the first
    // call; the outcome does not change during the process.
    static bool isAvailable();

    // key is 8 bytes (parity bits are ignored). Pkcs7 takes any length and adds 1..8 bytes;
    // None requires whole 8-byte blocks. Throws plat::Error on a wrong key length, bad
    // padding when decrypting, or when DES is not available (see isAvailable()).
    static QByteArray encrypt(const QByteArray& key, const QByteArray& plain,
        CipherPadding padding = CipherPadding::Pkcs7);
    static QByteArray decrypt(const QByteArray& key, const QByteArray& cipher,
        CipherPadding padding = CipherPadding::Pkcs7);
};

} // namespace plat
