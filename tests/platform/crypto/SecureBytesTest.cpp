// Constant-time comparison, wiping and the random source.

#include "platform/crypto/SecureBytes.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using plat::SecureBytes;
using plat::SecureRandom;

TEST(SecureBytes, EqualComparesWholeContents)
{
    const struct {
        QByteArray a;
        QByteArray b;
        bool equal;
    } cases[] = {
        { {}, {}, true },
        { "abcdef", "abcdef", true },
        { "abcdef", "xbcdef", false },
        { "abcdef", "abcdex", false },
        { "abcdef", "abcde", false },
        { "", "a", false },
        { QByteArray("a\0b", 3), QByteArray("a\0c", 3), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecureBytes::equal(c.a, c.b), c.equal)
            << c.a.toHex().data() << " " << c.b.toHex().data();
}

TEST(SecureBytes, WipeEmptiesTheBufferAndSparesSharedCopies)
{
    QByteArray secret("top secret");
    const QByteArray copy = secret; // shares storage until wiped
    SecureBytes::wipe(secret);
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(copy, QByteArray("top secret"));
}

TEST(SecureRandom, GivesRequestedLengthAndFreshBytes)
{
    EXPECT_TRUE(SecureRandom::bytes(0).isEmpty());
    const QByteArray a = SecureRandom::bytes(32);
    const QByteArray b = SecureRandom::bytes(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    EXPECT_NE(a, QByteArray(32, '\0'));
    EXPECT_THROW(SecureRandom::bytes(-1), plat::Error);
}
