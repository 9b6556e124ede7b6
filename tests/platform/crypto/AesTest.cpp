// AES-256 in CBC (three layouts) and GCM: published vectors, round trips over the lengths
// where block handling goes wrong, and every way a sealed GCM text can be wrong.

#include "platform/crypto/Aes.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using plat::Aes;
using plat::CipherPadding;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QByteArray pattern(qsizetype n)
{
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = static_cast<char>(i * 7 + 3);
    return out;
}

const QByteArray Key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const QByteArray OtherKey = hex("0000000000000000000000000000000000000000000000000000000000000001");

// NIST SP 800-38A, F.2.5 / F.2.6 (CBC-AES256).
const QByteArray NistIv = hex("000102030405060708090a0b0c0d0e0f");
const QByteArray NistPlain
    = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
          "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const QByteArray NistCipher
    = hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
          "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");

const qsizetype Lengths[] = { 0, 1, 15, 16, 17, 31, 32, 33, 100, 4096 };

} // namespace

TEST(AesCbc, MatchesNistVectorWithoutPadding)
{
    EXPECT_EQ(
        Aes::cbcEncrypt(Key, NistIv, NistPlain, CipherPadding::None).toHex(), NistCipher.toHex());
    EXPECT_EQ(
        Aes::cbcDecrypt(Key, NistIv, NistCipher, CipherPadding::None).toHex(), NistPlain.toHex());
}

TEST(AesCbc, Pkcs7AddsAFullBlockToWholeBlocks)
{
    const QByteArray c = Aes::cbcEncrypt(Key, NistIv, NistPlain);
    ASSERT_EQ(c.size(), NistPlain.size() + Aes::BlockSize);
    EXPECT_EQ(c.left(NistCipher.size()).toHex(), NistCipher.toHex());
    // The last block is sixteen bytes of 0x10, chained on the previous cipher block.
    const QByteArray padBlock
        = Aes::cbcDecrypt(Key, c.mid(48, 16), c.right(16), CipherPadding::None);
    EXPECT_EQ(padBlock, QByteArray(16, '\x10'));
}

TEST(AesCbc, RoundTripsEveryLayoutAtBlockEdges)
{
    for (qsizetype n : Lengths) {
        SCOPED_TRACE(n);
        const QByteArray plain = pattern(n);

        const QByteArray padded = Aes::cbcEncrypt(Key, NistIv, plain);
        EXPECT_EQ(padded.size(), (n / 16 + 1) * 16);
        EXPECT_EQ(Aes::cbcDecrypt(Key, NistIv, padded), plain);

        const QByteArray prefixed = Aes::cbcEncryptIvPrefixed(Key, plain);
        EXPECT_EQ(prefixed.size(), 16 + (n / 16 + 1) * 16);
        EXPECT_EQ(Aes::cbcDecryptIvPrefixed(Key, prefixed), plain);

        const QByteArray stream = Aes::cbcStreamEncrypt(Key, plain);
        EXPECT_EQ(stream.size(), 16 * (n / 16 + 2));
        EXPECT_EQ(Aes::cbcStreamDecrypt(Key, stream), plain);
    }
}

TEST(AesCbc, StreamLayoutIsIvBlockThenDataThenCountedLastBlock)
{
    const QByteArray plain = pattern(37);
    const QByteArray stream = Aes::cbcStreamEncrypt(Key, plain);
    ASSERT_EQ(stream.size(), 16 * 4);
    // Decrypt independently: the first block is the IV of plain CBC over the rest.
    const QByteArray body
        = Aes::cbcDecrypt(Key, stream.left(16), stream.mid(16), CipherPadding::None);
    QByteArray last(16, '\0');
    last.replace(0, 5, plain.right(5));
    last[15] = 5;
    EXPECT_EQ(body.toHex(), (plain.left(32) + last).toHex());
}

TEST(AesCbc, FreshIvEachTime)
{
    const QByteArray plain = pattern(20);
    EXPECT_NE(Aes::cbcEncryptIvPrefixed(Key, plain), Aes::cbcEncryptIvPrefixed(Key, plain));
    EXPECT_NE(Aes::cbcStreamEncrypt(Key, plain), Aes::cbcStreamEncrypt(Key, plain));
}

TEST(AesCbc, StreamRejectsMalformedInput)
{
    for (qsizetype n : { 0, 15, 16, 31, 33, 40 }) {
        SCOPED_TRACE(n);
        try {
            Aes::cbcStreamDecrypt(Key, pattern(n));
            FAIL() << "no error";
        } catch (const plat::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format"));
        }
    }
}

TEST(AesCbc, RejectsBadArguments)
{
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        { "short key", [] { Aes::cbcEncrypt(Key.left(31), NistIv, "x"); } },
        { "long key", [] { Aes::cbcEncrypt(Key + "x", NistIv, "x"); } },
        { "short iv", [] { Aes::cbcEncrypt(Key, NistIv.left(15), "x"); } },
        { "partial block unpadded",
            [] { Aes::cbcEncrypt(Key, NistIv, pattern(17), CipherPadding::None); } },
        { "partial cipher block", [] { Aes::cbcDecrypt(Key, NistIv, pattern(17)); } },
        { "empty padded cipher", [] { Aes::cbcDecrypt(Key, NistIv, {}); } },
        { "prefixed too short", [] { Aes::cbcDecryptIvPrefixed(Key, pattern(31)); } },
        { "stream key", [] { Aes::cbcStreamEncrypt(Key.left(16), "x"); } },
    };
    for (const auto& c : cases)
        EXPECT_THROW(c.call(), plat::Error) << c.name;
}

TEST(AesCbc, WrongKeyBreaksPadding)
{
    const QByteArray c = Aes::cbcEncrypt(Key, NistIv, "secret connection password");
    EXPECT_THROW(Aes::cbcDecrypt(OtherKey, NistIv, c), plat::Error);
}

TEST(AesGcm, OpensPublishedVectors)
{
    // Test cases 14 and 16 (AES-256) of the McGrew-Viega GCM paper, as nonce + cipher + tag.
    const struct {
        const char* key;
        const char* nonce;
        const char* aad;
        const char* plain;
        const char* cipherAndTag;
    } cases[] = {
        { "0000000000000000000000000000000000000000000000000000000000000000",
            "000000000000000000000000", "", "00000000000000000000000000000000",
            "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919" },
        { "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
            "cafebabefacedbaddecaf888", "feedfacedeadbeeffeedfacedeadbeefabaddad2",
            "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
            "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
            "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
            "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662"
            "76fc6ece0f4e1768cddf8853bb2d551b" },
    };
    for (const auto& c : cases) {
        const QByteArray sealed = hex(c.nonce) + hex(c.cipherAndTag);
        EXPECT_EQ(Aes::gcmOpen(hex(c.key), sealed, hex(c.aad)).toHex(), QByteArray(c.plain));
    }
}

TEST(AesGcm, RoundTripsWithAndWithoutAssociatedData)
{
    for (qsizetype n : Lengths) {
        SCOPED_TRACE(n);
        const QByteArray plain = pattern(n);
        const QByteArray sealed = Aes::gcmSeal(Key, plain);
        EXPECT_EQ(sealed.size(), n + Aes::GcmNonceSize + Aes::GcmTagSize);
        EXPECT_EQ(Aes::gcmOpen(Key, sealed), plain);
        EXPECT_EQ(Aes::gcmOpen(Key, Aes::gcmSeal(Key, plain, "row 7"), "row 7"), plain);
    }
    EXPECT_NE(Aes::gcmSeal(Key, "same"), Aes::gcmSeal(Key, "same"));
}

TEST(AesGcm, OpenFailsOnAnyMismatch)
{
    const QByteArray sealed = Aes::gcmSeal(Key, "the password", "context");
    auto flipped = [&](qsizetype at) {
        QByteArray s = sealed;
        s[at] = static_cast<char>(s[at] ^ 0x01);
        return s;
    };
    const struct {
        const char* name;
        QByteArray key;
        QByteArray data;
        QByteArray aad;
    } cases[] = {
        { "wrong key", OtherKey, sealed, "context" },
        { "wrong associated data", Key, sealed, "contexT" },
        { "missing associated data", Key, sealed, {} },
        { "tampered nonce", Key, flipped(0), "context" },
        { "tampered cipher text", Key, flipped(Aes::GcmNonceSize + 2), "context" },
        { "tampered tag", Key, flipped(sealed.size() - 1), "context" },
        { "last byte cut", Key, sealed.chopped(1), "context" },
        { "only nonce and tag", Key, sealed.left(12) + sealed.right(16), "context" },
        { "shorter than nonce and tag", Key, sealed.left(27), "context" },
        { "empty", Key, {}, "context" },
        { "short key", Key.left(16), sealed, "context" },
    };
    for (const auto& c : cases)
        EXPECT_THROW(Aes::gcmOpen(c.key, c.data, c.aad), plat::Error) << c.name;
}
