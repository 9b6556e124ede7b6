#pragma once
// One-shot run of an OpenSSL block cipher in ECB or CBC mode over a whole buffer: the common
// engine of Aes and DesEcb. Not meant for direct use by other areas.

#include "platform/crypto/CipherPadding.h"

#include <QByteArray>
#include <QString>

#include <openssl/types.h>

namespace plat {

class EvpCipher {
public:
    // Encrypts or decrypts data with cipher under key and iv (iv empty for ECB). key and iv
    // must have the cipher's lengths. Throws plat::Error naming `label` on a wrong length,
    // on input that is not whole blocks without padding, and on bad padding when decrypting.
    static QByteArray run(const EVP_CIPHER* cipher, const QString& label, const QByteArray& key,
        const QByteArray& iv, const QByteArray& data, CipherPadding padding, bool encrypt);
};

} // namespace plat
