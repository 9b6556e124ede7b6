// PBKDF2-HMAC-SHA256 against published vectors, and the 32-character pass phrase rule.

#include "platform/crypto/Kdf.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using plat::Kdf;

TEST(Kdf, Pbkdf2Sha256MatchesPublishedVectors)
{
    // RFC 7914, section 11.
    const struct {
        const char* password;
        const char* salt;
        int iterations;
        const char* hex;
    } cases[] = {
        { "passwd", "salt", 1,
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783" },
        { "Password", "NaCl", 80000,
            "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
            "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            Kdf::pbkdf2Sha256(c.password, c.salt, c.iterations, 64).toHex(), QByteArray(c.hex));
        // A shorter key is a prefix of the longer one.
        EXPECT_EQ(Kdf::pbkdf2Sha256(c.password, c.salt, c.iterations, 20).toHex(),
            QByteArray(c.hex).left(40));
    }
}

TEST(Kdf, Pbkdf2RejectsNonPositiveCounts)
{
    EXPECT_THROW(Kdf::pbkdf2Sha256("p", "s", 0, 32), plat::Error);
    EXPECT_THROW(Kdf::pbkdf2Sha256("p", "s", 1, 0), plat::Error);
    EXPECT_THROW(Kdf::pbkdf2Sha256("p", "s", -5, 32), plat::Error);
}

TEST(Kdf, PassPhraseIsCutOrFilledToThirtyTwo)
{
    const QString exact = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    const struct {
        QString in;
        QString out;
    } cases[] = {
        { QString(), QString(32, QLatin1Char('!')) },
        { QStringLiteral("abc"), QStringLiteral("abc") + QString(29, QLatin1Char('!')) },
        { exact.left(31), exact.left(31) + QLatin1Char('!') },
        { exact, exact },
        { exact + QStringLiteral("tail"), exact },
        { QStringLiteral("già!"), QStringLiteral("già!") + QString(28, QLatin1Char('!')) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Kdf::fitPassPhrase(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(Kdf::passPhraseKey(c.in.toLatin1()), c.out.toLatin1()) << c.in.toStdString();
    }
}
