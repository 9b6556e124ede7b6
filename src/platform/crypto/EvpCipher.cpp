#include "platform/crypto/EvpCipher.h"

#include "platform/crypto/SecureBytes.h"
#include "platform/rtl/Error.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace plat {
namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Each step of one update call handles at most this much, so int lengths never overflow.
constexpr qsizetype Chunk = qsizetype(1) << 30;

} // namespace

QByteArray EvpCipher::run(const EVP_CIPHER* cipher, const QString& label, const QByteArray& key,
    const QByteArray& iv, const QByteArray& data, CipherPadding padding, bool encrypt)
{
    if (!cipher)
        throw Error(QStringLiteral("%1: cipher not available").arg(label));
    const int keyLength = EVP_CIPHER_get_key_length(cipher);
    const int ivLength = EVP_CIPHER_get_iv_length(cipher);
    const int block = EVP_CIPHER_get_block_size(cipher);
    if (key.size() != keyLength)
        throw Error(QStringLiteral("%1: key must be %2 bytes, not %3")
                        .arg(label)
                        .arg(keyLength)
                        .arg(key.size()));
    if (iv.size() != ivLength)
        throw Error(QStringLiteral("%1: initialisation vector must be %2 bytes, not %3")
                        .arg(label)
                        .arg(ivLength)
                        .arg(iv.size()));
    if (padding == CipherPadding::None && data.size() % block != 0)
        throw Error(QStringLiteral("%1: data of %2 bytes is not a whole number of %3-byte blocks")
                        .arg(label)
                        .arg(data.size())
                        .arg(block));
    if (!encrypt && padding == CipherPadding::Pkcs7 && (data.isEmpty() || data.size() % block))
        throw Error(QStringLiteral("%1: cipher text of %2 bytes is not a whole number of blocks")
                        .arg(label)
                        .arg(data.size()));

    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), padding == CipherPadding::Pkcs7 ? 1 : 0) != 1) {
        ERR_clear_error();
        throw Error(QStringLiteral("%1: cipher set-up failed").arg(label));
    }

    QByteArray out(data.size() + block, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    qsizetype written = 0;
    for (qsizetype done = 0; done < data.size();) {
        const int n = static_cast<int>(std::min(data.size() - done, Chunk));
        int produced = 0;
        if (EVP_CipherUpdate(ctx.get(), o + written, &produced, in + done, n) != 1) {
            ERR_clear_error();
            SecureBytes::wipe(out);
            throw Error(QStringLiteral("%1: cipher failed").arg(label));
        }
        written += produced;
        done += n;
    }
    int produced = 0;
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &produced) != 1) {
        ERR_clear_error();
        SecureBytes::wipe(out);
        throw Error(encrypt
                ? QStringLiteral("%1: cipher failed").arg(label)
                : QStringLiteral("%1: bad padding (wrong key or damaged data)").arg(label));
    }
    written += produced;
    out.resize(written);
    return out;
}

} // namespace plat
