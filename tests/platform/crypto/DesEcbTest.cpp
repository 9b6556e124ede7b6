// Single DES in ECB mode through OpenSSL's legacy provider.

#include "platform/crypto/DesEcb.h"
#include "platform/crypto/Aes.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using plat::CipherPadding;
using plat::DesEcb;

namespace {

const QByteArray DesKey = QByteArray::fromHex("133457799bbcdff1");

} // namespace

TEST(DesEcb, ProviderIsAvailable)
{
    // The legacy provider ships with libssl3 on the supported systems; its absence is an
    // installation fault, not a reason to skip.
    ASSERT_TRUE(DesEcb::isAvailable());
}

TEST(DesEcb, MatchesKnownBlock)
{
    const QByteArray plain = QByteArray::fromHex("0123456789abcdef");
    const QByteArray cipher = QByteArray::fromHex("85e813540f0ab405");
    EXPECT_EQ(DesEcb::encrypt(DesKey, plain, CipherPadding::None).toHex(), cipher.toHex());
    EXPECT_EQ(DesEcb::decrypt(DesKey, cipher, CipherPadding::None).toHex(), plain.toHex());
    // ECB: equal blocks give equal cipher blocks.
    EXPECT_EQ(DesEcb::encrypt(DesKey, plain + plain, CipherPadding::None).toHex(),
        (cipher + cipher).toHex());
}

TEST(DesEcb, RoundTripsWithPadding)
{
    for (qsizetype n : { 0, 1, 7, 8, 9, 63, 64, 65 }) {
        SCOPED_TRACE(n);
        const QByteArray plain(n, 'r');
        const QByteArray c = DesEcb::encrypt(DesKey, plain);
        EXPECT_EQ(c.size(), (n / 8 + 1) * 8);
        EXPECT_EQ(DesEcb::decrypt(DesKey, c), plain);
    }
}

TEST(DesEcb, RejectsBadArguments)
{
    EXPECT_THROW(DesEcb::encrypt(DesKey.left(7), "x"), plat::Error);
    EXPECT_THROW(DesEcb::encrypt(DesKey + "x", "x"), plat::Error);
    EXPECT_THROW(DesEcb::encrypt(DesKey, "seven77", CipherPadding::None), plat::Error);
    EXPECT_THROW(DesEcb::decrypt(DesKey, "nine99999"), plat::Error);
}

TEST(DesEcb, LeavesDefaultProvidersWorking)
{
    // Loading the legacy provider must not take the default ones away from other ciphers.
    DesEcb::encrypt(DesKey, "row");
    const QByteArray key(32, 'a');
    EXPECT_EQ(plat::Aes::gcmOpen(key, plat::Aes::gcmSeal(key, "still here")), "still here");
}
