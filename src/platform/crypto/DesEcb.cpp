#include "platform/crypto/DesEcb.h"

#include "platform/crypto/EvpCipher.h"
#include "platform/rtl/Error.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

namespace plat {
namespace {

const QString Label = QStringLiteral("DES-ECB");

// The legacy provider in a private library context, made once (thread-safe static) and
// released at exit. OpenSSL's own exit handler was registered before this object existed,
// so it runs after the destructor.
class LegacyDes {
public:
    LegacyDes()
    {
        m_context = OSSL_LIB_CTX_new();
        if (m_context)
            m_provider = OSSL_PROVIDER_load(m_context, "legacy");
        if (m_provider)
            m_cipher = EVP_CIPHER_fetch(m_context, "DES-ECB", nullptr);
        ERR_clear_error();
    }
    ~LegacyDes()
    {
        EVP_CIPHER_free(m_cipher);
        if (m_provider)
            OSSL_PROVIDER_unload(m_provider);
        OSSL_LIB_CTX_free(m_context);
    }
    LegacyDes(const LegacyDes&) = delete;
    LegacyDes& operator=(const LegacyDes&) = delete;

    const EVP_CIPHER* cipher() const { return m_cipher; }

private:
    OSSL_LIB_CTX* m_context = nullptr;
    OSSL_PROVIDER* m_provider = nullptr;
    EVP_CIPHER* m_cipher = nullptr;
};

const EVP_CIPHER* desCipher()
{
    static const LegacyDes des;
    return des.cipher();
}

const EVP_CIPHER* requireCipher()
{
    const EVP_CIPHER* c = desCipher();
    if (!c)
        throw Error(QStringLiteral("DES-ECB is not available: OpenSSL's legacy provider "
                                   "could not be loaded"));
    return c;
}

} // namespace

bool DesEcb::isAvailable()
{
    return desCipher() != nullptr;
}

QByteArray DesEcb::encrypt(const QByteArray& key, const QByteArray& plain, CipherPadding padding)
{
    return EvpCipher::run(requireCipher(), Label, key, {}, plain, padding, true);
}

QByteArray DesEcb::decrypt(const QByteArray& key, const QByteArray& cipher, CipherPadding padding)
{
    return EvpCipher::run(requireCipher(), Label, key, {}, cipher, padding, false);
}

} // namespace plat
