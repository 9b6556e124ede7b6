// Base64 in the standard alphabet: the RFC 4648 vectors and strict rejection of anything
// that is not canonical text.

#include "platform/crypto/Base64.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using plat::Base64;

TEST(Base64, MatchesRfc4648Vectors)
{
    const struct {
        const char* plain;
        const char* text;
    } cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(c.plain), QByteArray(c.text));
        EXPECT_EQ(Base64::decode(QByteArray(c.text)), QByteArray(c.plain));
        EXPECT_EQ(Base64::decode(QString::fromLatin1(c.text)), QByteArray(c.plain));
    }
}

TEST(Base64, UsesStandardAlphabetWithoutLineBreaks)
{
    const QByteArray data = QByteArray("\xfb\xff\xbf", 3).repeated(100);
    const QByteArray text = Base64::encode(data);
    EXPECT_TRUE(text.startsWith("+/+/"));
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_EQ(Base64::decode(text), data);

    const QByteArray random = plat::SecureRandom::bytes(1000);
    EXPECT_EQ(Base64::decode(Base64::encodeText(random)), random);
}

TEST(Base64, RejectsInvalidText)
{
    const QString cases[] = {
        QStringLiteral("Zm9"), // length not a multiple of four
        QStringLiteral("Zg"), // fill missing
        QStringLiteral("Zm9v\n"), // line break
        QStringLiteral(" Zm9v"), // blank
        QStringLiteral("Zm9v YmFy"), // blank inside
        QStringLiteral("Zm-v"), // URL alphabet
        QStringLiteral("Zm_v"), // URL alphabet
        QStringLiteral("Zm9$"), // outside the alphabet
        QStringLiteral("Z==="), // too much fill
        QStringLiteral("===="),
        QStringLiteral("Zh=="), // unused bits set
        QStringLiteral("Zm9="), // unused bits set
        QStringLiteral("Zg=A"), // fill before data
        QStringLiteral("Zg==Zg=="), // fill in the middle
        QStringLiteral("Zm9\u00e9"), // outside ASCII
        QStringLiteral("Zm9\u0001"), // control character
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        try {
            Base64::decode(text);
            FAIL() << "accepted";
        } catch (const plat::ConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid Base64 Character"));
        }
    }
}
