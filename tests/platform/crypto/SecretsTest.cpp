// Stored-secret texts and lock password hashes.

#include "platform/crypto/Secrets.h"
#include "platform/crypto/Kdf.h"
#include "platform/rtl/Error.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using plat::Secrets;

namespace {

const QByteArray SecretKey
    = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray OtherSecretKey(32, 'k');

// Iterations kept low where a test hashes many times; the default count has its own test.
constexpr int FewIterations = 1000;

} // namespace

TEST(Secrets, SealedTextRoundTripsAndHoldsNoControlCharacters)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("postgres"),
        QStringLiteral("pässwörd €uro 😀"),
        QStringLiteral("a\u0001b\u0002c\u0003d\u0004e\u0005f\u0006g\u0007h\u0008i"),
        QStringLiteral("line\r\nbreak;tab\tequals="),
        QString(5000, QLatin1Char('x')),
    };
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
    for (const QString& plain : texts) {
        SCOPED_TRACE(plain.left(40).toStdString());
        const QString sealed = Secrets::sealText(plain, SecretKey);
        EXPECT_TRUE(base64.match(sealed).hasMatch()) << sealed.toStdString();
        for (const QChar c : sealed)
            EXPECT_FALSE(c.unicode() >= 1 && c.unicode() <= 8);
        EXPECT_NE(sealed, plain);
        EXPECT_EQ(Secrets::openText(sealed, SecretKey), plain);
        EXPECT_EQ(
            Secrets::openText(Secrets::sealText(plain, SecretKey, "conn:1"), SecretKey, "conn:1"),
            plain);
    }
}

TEST(Secrets, OpenTextRefusesWrongKeyContextOrText)
{
    const QString sealed = Secrets::sealText(QStringLiteral("token"), SecretKey, "conn:1");
    EXPECT_THROW(Secrets::openText(sealed, OtherSecretKey, "conn:1"), plat::Error);
    EXPECT_THROW(Secrets::openText(sealed, SecretKey, "conn:2"), plat::Error);
    EXPECT_THROW(
        Secrets::openText(sealed.left(sealed.size() - 4), SecretKey, "conn:1"), plat::Error);
    EXPECT_THROW(Secrets::openText(QStringLiteral("token"), SecretKey), plat::ConvertError);
    EXPECT_THROW(Secrets::openText(QString(), SecretKey), plat::Error);
    QString changed = sealed;
    changed[5] = changed[5] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_THROW(Secrets::openText(changed, SecretKey, "conn:1"), plat::Error);
}

TEST(Secrets, DerivedKeyIsPbkdf2OfUtf8)
{
    // First 32 bytes of the RFC 7914 PBKDF2-HMAC-SHA256 vector ("passwd", "salt", 1 round).
    EXPECT_EQ(Secrets::deriveKey(QStringLiteral("passwd"), "salt", 1).toHex(),
        QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
    EXPECT_EQ(Secrets::deriveKey(QStringLiteral("è"), "s", 10),
        plat::Kdf::pbkdf2Sha256("\xc3\xa8", "s", 10, 32));
}

TEST(Secrets, PasswordHashVerifiesOnlyItsPassword)
{
    const QString stored = Secrets::hashPassword(QStringLiteral("Lock-ù1"), FewIterations);
    static const QRegularExpression form(
        QStringLiteral("^pbkdf2-sha256\\$1000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"));
    EXPECT_TRUE(form.match(stored).hasMatch()) << stored.toStdString();
    EXPECT_TRUE(Secrets::verifyPassword(QStringLiteral("Lock-ù1"), stored));
    for (const QString& wrong : { QStringLiteral("lock-ù1"), QStringLiteral("Lock-u1"),
             QStringLiteral("Lock-ù1 "), QString() })
        EXPECT_FALSE(Secrets::verifyPassword(wrong, stored)) << wrong.toStdString();
    // A fresh salt each time: equal passwords do not give equal texts.
    EXPECT_NE(Secrets::hashPassword(QStringLiteral("Lock-ù1"), FewIterations), stored);
}

TEST(Secrets, PasswordHashWithDefaultIterations)
{
    const QString stored = Secrets::hashPassword(QStringLiteral("pw"));
    EXPECT_TRUE(
        stored.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(Secrets::DefaultIterations)));
    EXPECT_TRUE(Secrets::verifyPassword(QStringLiteral("pw"), stored));
}

TEST(Secrets, MalformedStoredHashIsRejected)
{
    const QString good = Secrets::hashPassword(QStringLiteral("pw"), FewIterations);
    const QStringList p = good.split(QLatin1Char('$'));
    auto with = [&](int index, const QString& value) {
        QStringList q = p;
        q[index] = value;
        return q.join(QLatin1Char('$'));
    };
    // A character in the middle of the hash always carries hash bits.
    QString hashChanged = good;
    const qsizetype at = good.size() - 20;
    hashChanged[at] = good[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    const QString cases[] = {
        QString(),
        QStringLiteral("pw"),
        p.mid(0, 3).join(QLatin1Char('$')),
        good + QStringLiteral("$"),
        with(0, QStringLiteral("pbkdf2-sha1")),
        with(1, QStringLiteral("0")),
        with(1, QStringLiteral("-1000")),
        with(1, QStringLiteral("01000")),
        with(1, QStringLiteral("1e3")),
        with(1, QStringLiteral("99999999999")),
        with(1, QStringLiteral("999")),
        with(2, QStringLiteral("not base64!")),
        with(3, QString()),
        with(3, QStringLiteral("%%%%")),
        hashChanged,
    };
    for (const QString& stored : cases)
        EXPECT_FALSE(Secrets::verifyPassword(QStringLiteral("pw"), stored)) << stored.toStdString();
    EXPECT_TRUE(Secrets::verifyPassword(QStringLiteral("pw"), good));
}
