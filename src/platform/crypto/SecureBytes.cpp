#include "platform/crypto/SecureBytes.h"

#include <openssl/crypto.h>

namespace plat {

void SecureBytes::wipe(QByteArray& buffer)
{
    if (!buffer.isEmpty())
        OPENSSL_cleanse(buffer.data(), static_cast<size_t>(buffer.size()));
    buffer.clear();
}

bool SecureBytes::equal(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    if (a.isEmpty())
        return true;
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace plat
