/*
 * Encrypts and decrypts with AES-256 in CBC and GCM mode. The CBC functions go through
 * EvpCipher::run, plain or in two layouts that carry the IV as first block; the GCM pair drives
 * OpenSSL directly and stores nonce, cipher text and tag in one array. Key lengths are checked
 * before the cipher runs, and failures are thrown as Error.
 */
#include "platform/crypto/Aes.h"

#include "platform/crypto/EvpCipher.h"
#include "platform/crypto/SecureBytes.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/rtl/Error.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace plat {
namespace {

const QString CbcLabel = QStringLiteral("AES-256-CBC");
const QString GcmLabel = QStringLiteral("AES-256-GCM");

// Frees the context on each way out, including the throws of gcmFail.
struct AesCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, AesCtxFree>;

// The EVP update calls take an int length, at most 2^31 - 1, so larger data is split: 2.5 * 2^30
// bytes go through as 2^30, 2^30 and 2^29.
constexpr qsizetype kAesChunk = qsizetype(1) << 30;

// OpenSSL takes the key as a bare pointer and reads 32 bytes from it, so a shorter array would be
// read past its end.
void checkKey(const QByteArray& key)
{
    if (key.size() != Aes::KeySize)
        throw Error(QStringLiteral("AES-256: key must be %1 bytes, not %2")
                        .arg(Aes::KeySize)
                        .arg(key.size()));
}

// Empties OpenSSL's per-thread error queue before throwing, so a later call on this thread does
// not find old errors.
[[noreturn]] void gcmFail(const QString& what)
{
    ERR_clear_error();
    throw Error(QStringLiteral("%1: %2").arg(GcmLabel, what));
}

const unsigned char* bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

// Feeds data through an initialised GCM context in int-sized steps; out null means the data
// is associated data only.
bool gcmFeed(
    EVP_CIPHER_CTX* ctx, bool encrypt, const unsigned char* in, qsizetype size, unsigned char* out)
{
    // A size of zero makes no call and succeeds, which lets empty associated data or an empty text
    // through.
    for (qsizetype done = 0; done < size;) {
        const int n = static_cast<int>(std::min(size - done, kAesChunk));
        int produced = 0;
        const int ok = encrypt
            ? EVP_EncryptUpdate(ctx, out ? out + done : nullptr, &produced, in + done, n)
            : EVP_DecryptUpdate(ctx, out ? out + done : nullptr, &produced, in + done, n);
        if (ok != 1)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QByteArray Aes::cbcEncrypt(
    const QByteArray& key, const QByteArray& iv, const QByteArray& plain, CipherPadding padding)
{
    checkKey(key);
    return EvpCipher::run(EVP_aes_256_cbc(), CbcLabel, key, iv, plain, padding, true);
}

QByteArray Aes::cbcDecrypt(
    const QByteArray& key, const QByteArray& iv, const QByteArray& cipher, CipherPadding padding)
{
    checkKey(key);
    return EvpCipher::run(EVP_aes_256_cbc(), CbcLabel, key, iv, cipher, padding, false);
}

// A fresh IV for each call makes equal texts encrypt differently; it travels in front of the
// cipher text, where cbcDecryptIvPrefixed expects it.
QByteArray Aes::cbcEncryptIvPrefixed(const QByteArray& key, const QByteArray& plain)
{
    const QByteArray iv = SecureRandom::bytes(BlockSize);
    return iv + cbcEncrypt(key, iv, plain);
}

QByteArray Aes::cbcDecryptIvPrefixed(const QByteArray& key, const QByteArray& data)
{
    // The least valid input is the IV and one cipher block.
    if (data.size() < 2 * BlockSize)
        throw Error(QStringLiteral("%1: cipher text of %2 bytes is too short")
                        .arg(CbcLabel)
                        .arg(data.size()));
    return cbcDecrypt(key, data.left(BlockSize), data.mid(BlockSize));
}

// Output is a random block followed by the encrypted body: the whole blocks of the text, then one
// closing block with the remaining bytes, zeros and their count in its last byte. With 16-byte
// blocks, 37 bytes give whole 32 and rest 5, so a body of 48 and an output of 64. A text of exact
// blocks still gets a closing block, with count 0.
QByteArray Aes::cbcStreamEncrypt(const QByteArray& key, const QByteArray& plain)
{
    checkKey(key);
    // The first block only has to be unpredictable: the peer uses it as the IV and never
    // decrypts it, so fresh random bytes serve as well as an encrypted counter.
    const QByteArray first = SecureRandom::bytes(BlockSize);
    const qsizetype whole = plain.size() - plain.size() % BlockSize;
    const int rest = static_cast<int>(plain.size() - whole);
    QByteArray body;
    // Reserving the full size also keeps the appends from reallocating and leaving a copy of the
    // text in freed memory.
    body.reserve(whole + BlockSize);
    body.append(plain.constData(), whole);
    QByteArray last(BlockSize, '\0');
    std::copy_n(plain.constData() + whole, rest, last.data());
    last[BlockSize - 1] = static_cast<char>(rest);
    body.append(last);
    // The body is already a multiple of the block size, so the cipher must not add padding.
    QByteArray out = first + cbcEncrypt(key, first, body, CipherPadding::None);
    SecureBytes::wipe(body);
    SecureBytes::wipe(last);
    return out;
}

QByteArray Aes::cbcStreamDecrypt(const QByteArray& key, const QByteArray& data)
{
    checkKey(key);
    // Needs the IV block and at least the closing block, so body.at below always has a last byte
    // to read.
    if (data.size() < 2 * BlockSize || data.size() % BlockSize != 0)
        throw Error(QStringLiteral("Invalid file format"));
    QByteArray body
        = cbcDecrypt(key, data.left(BlockSize), data.mid(BlockSize), CipherPadding::None);
    // The cast matters where char is signed: a byte of 0xF0 would become -16 and pass the range
    // check below.
    const int rest = static_cast<unsigned char>(body.at(body.size() - 1));
    if (rest >= BlockSize) {
        SecureBytes::wipe(body);
        throw Error(QStringLiteral("%1: damaged data or wrong key").arg(CbcLabel));
    }
    // Drops the closing block but keeps its data bytes: 48 - 16 + 5 = 37.
    body.resize(body.size() - BlockSize + rest);
    return body;
}

// Returns nonce, cipher text and tag in that order; GCM adds no padding, so the cipher text is as
// long as the plain text. The associated data is authenticated but not stored, so gcmOpen must be
// given the same bytes.
QByteArray Aes::gcmSeal(
    const QByteArray& key, const QByteArray& plain, const QByteArray& associatedData)
{
    checkKey(key);
    const QByteArray nonce = SecureRandom::bytes(GcmNonceSize);
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    // The cipher is chosen first, then the nonce length, and only then are key and nonce loaded,
    // since the length decides how many nonce bytes are read.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, GcmNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        gcmFail(QStringLiteral("cipher set-up failed"));

    QByteArray out(GcmNonceSize + plain.size() + GcmTagSize, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    std::copy_n(nonce.constData(), GcmNonceSize, out.data());
    int produced = 0;
    // Associated data must go in before the text, and the tag exists only after the final step.
    // That step writes no bytes in GCM, so it may point at the tag's place.
    if (!gcmFeed(ctx.get(), true, bytes(associatedData), associatedData.size(), nullptr)
        || !gcmFeed(ctx.get(), true, bytes(plain), plain.size(), o + GcmNonceSize)
        || EVP_EncryptFinal_ex(ctx.get(), o + GcmNonceSize + plain.size(), &produced) != 1
        || EVP_CIPHER_CTX_ctrl(
               ctx.get(), EVP_CTRL_GCM_GET_TAG, GcmTagSize, o + GcmNonceSize + plain.size())
            != 1)
        gcmFail(QStringLiteral("encryption failed"));
    return out;
}

QByteArray Aes::gcmOpen(
    const QByteArray& key, const QByteArray& sealed, const QByteArray& associatedData)
{
    checkKey(key);
    // Keeps cipherSize from going negative; exactly nonce plus tag is valid and opens to an empty
    // text.
    if (sealed.size() < GcmNonceSize + GcmTagSize)
        gcmFail(QStringLiteral("sealed data of %1 bytes is too short").arg(sealed.size()));
    const qsizetype cipherSize = sealed.size() - GcmNonceSize - GcmTagSize;
    const auto* s = bytes(sealed);
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, GcmNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), s) != 1)
        gcmFail(QStringLiteral("cipher set-up failed"));

    // The tag is set before the data goes through, so the final step decides authenticity.
    QByteArray tag = sealed.right(GcmTagSize);
    QByteArray out(cipherSize, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int produced = 0;
    const bool ok
        = EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, GcmTagSize, tag.data()) == 1
        && gcmFeed(ctx.get(), false, bytes(associatedData), associatedData.size(), nullptr)
        && gcmFeed(ctx.get(), false, s + GcmNonceSize, cipherSize, o)
        && EVP_DecryptFinal_ex(ctx.get(), o + cipherSize, &produced) == 1;
    // GCM writes plain text to out before the tag is verified, so on failure it is wiped and never
    // returned.
    if (!ok) {
        SecureBytes::wipe(out);
        gcmFail(QStringLiteral("authentication failed (wrong key or damaged data)"));
    }
    return out;
}

} // namespace plat
