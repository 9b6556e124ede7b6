/*
 * Checks that texts and packed tables come back unchanged from encryption, and that the cipher
 * text has the form the server expects. A pass phrase set as the key is first fitted to 32
 * characters; text then goes through Windows-1252 bytes and a block stream to Base64, and
 * decryption takes the same way back. The stream begins with a fresh block, so cipher texts are
 * checked by length and by decrypting them, not against fixed values. Tables are packed with zlib
 * before they are encrypted, so they have to be decrypted before they are unpacked.
 */
#include "web/core/TAES256.h"
#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace taes256test {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A longer key is cut and a shorter one filled with '!': "abc" gets 29 of them, and an empty key
// becomes 32. Both setters follow the same rule.
TEST(TAES256, SetKeyCutsOrFillsToThirtyTwoCharacters)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        { QString(40, QLatin1Char('x')), QString(32, QLatin1Char('x')) },
        { QString(32, QLatin1Char('y')), QString(32, QLatin1Char('y')) },
        { QString(), QString(32, QLatin1Char('!')) },
        { s("abc"), s("abc") + QString(29, QLatin1Char('!')) },
    };
    for (const auto& c : cases) {
        TAES256 aes;
        aes.SetKey(c.in);
        aes.SetKeyCert(c.in);
        EXPECT_EQ(aes.Key(), c.out);
        EXPECT_EQ(aes.KeyCert(), c.out);
    }
}

TEST(TAES256, TextFormRoundTripsEveryLengthAndHasTheStreamLength)
{
    TAES256 aes;
    aes.SetKey(s("pass phrase"));
    for (int n = 0; n <= 33; ++n) {
        const QString plain = QString(n, QLatin1Char('a' + n % 26)) + QString();
        const QString cipher = aes.EncryptString(plain);
        // One fresh block, then the text with at least one byte more, rounded up to 16. For n = 15
        // that is 16 * (0 + 2) = 32 bytes, for n = 16 it is already 48.
        const int streamBytes = 16 * (n / 16 + 2);
        // Base64 turns each 3 bytes, the last group padded, into 4 characters: 32 bytes give 4 *
        // (34 / 3) = 44.
        EXPECT_EQ(cipher.size(), 4 * ((streamBytes + 2) / 3)) << n;
        EXPECT_EQ(plat::Base64::decode(cipher).size(), streamBytes) << n;
        EXPECT_EQ(aes.DecryptString(cipher), plain) << n;
    }
    EXPECT_EQ(aes.EncryptString(QString()).size(), 44);
    // A fresh first block each time: the same text gives two cipher texts.
    EXPECT_NE(aes.EncryptString(s("same")), aes.EncryptString(s("same")));
}

TEST(TAES256, TextIsReadByAnyHolderOfThePassPhraseAsTheServerReadsIt)
{
    TAES256 aes;
    aes.SetKey(s("shared"));
    const QString cipher = aes.EncryptString(s("SELECT caf\u00e9"));
    // The server's side: SHA-256 of the pass phrase's Windows-1252 bytes, the block stream.
    const QByteArray key = QCryptographicHash::hash(
        (s("shared") + QString(26, QLatin1Char('!'))).toLatin1(), QCryptographicHash::Sha256);
    // Decrypted with the cipher primitives and not with TAES256, so a mistake made alike in its
    // two directions would still show. The é arrives as the single byte E9.
    EXPECT_EQ(plat::Aes::cbcStreamDecrypt(key, plat::Base64::decode(cipher)),
        QByteArray("SELECT caf\xE9"));
}

TEST(TAES256, TwoArgumentFormUsesThePassPhraseAsItIs)
{
    TAES256 fitted;
    fitted.SetKey(s("abc"));
    const QString byKey = fitted.EncryptString(s("secret text"));
    const QString byPhrase = fitted.EncryptString(s("secret text"), s("abc"));
    EXPECT_EQ(fitted.DecryptString(byPhrase, s("abc")), s("secret text"));
    // Under the other pass phrase each is either refused or gives other text.
    for (const auto& [cipher, phrase] :
        { std::pair { byKey, s("abc") }, std::pair { byPhrase, fitted.Key() } }) {
        try {
            EXPECT_NE(fitted.DecryptString(cipher, phrase), s("secret text"));
        } catch (const plat::Error&) {
        }
    }
}

TEST(TAES256, WrongKeyNeverGivesThePlainText)
{
    TAES256 right;
    right.SetKey(s("right"));
    TAES256 wrong;
    wrong.SetKey(s("wrong"));
    // The format carries no check of the key: a wrong key gives random bytes and a random
    // length byte, so a text of n bytes comes out by chance once in 2^(8(n+1)) tries. The
    // empty text came out once in 256 runs; from four bytes on, chance never meets it.
    for (int n = 4; n <= 33; ++n) {
        const QString plain(n, QLatin1Char('z'));
        try {
            EXPECT_NE(wrong.DecryptString(right.EncryptString(plain)), plain) << n;
        } catch (const plat::Error&) {
        }
    }
}

TEST(TAES256, BadCipherTextsAreErrors)
{
    TAES256 aes;
    EXPECT_THROW(aes.DecryptString(QString()), plat::Error);
    EXPECT_THROW(aes.DecryptString(s("not base64 !")), plat::Error);
    // Well-formed Base64, but of 16 bytes, while the shortest stream EncryptString makes has 32.
    EXPECT_THROW(aes.DecryptString(s("AAAAAAAAAAAAAAAAAAAAAA==")), plat::Error);
}

TEST(TAES256, TextTheWireCannotHoldIsRefused)
{
    TAES256 aes;
    // These characters have no place in Windows-1252; an error is wanted, not a text with
    // substitutes. The euro sign in the next line is in that code page but not in Latin-1, so it
    // tells the two apart.
    EXPECT_THROW(aes.EncryptString(s("\u4e2d\u6587")), plat::Error);
    EXPECT_EQ(aes.DecryptString(aes.EncryptString(s("\u20ac \u00e8"))), s("\u20ac \u00e8"));
}

TEST(TAES256, PackedTableRoundTripsAndStreamsAreNotMirrors)
{
    plat::MemTable t;
    t.FieldDefs().Add(s("ID"), plat::FieldType::ftInteger);
    t.FieldDefs().Add(s("NAME"), plat::FieldType::ftString, 20);
    t.CreateDataSet();
    t.AppendRecord({ 1, s("one") });
    // The null in the last record has to survive the round trip as null, not as empty text.
    t.AppendRecord({ 2, QVariant() });
    TAES256 aes;
    aes.SetKey(s("k"));
    const QByteArray packed = TAES256::CompressMemTable(t);
    EXPECT_EQ(quint8(packed.at(0)), 0x78); // a zlib header
    const QByteArray sent = aes.CriptaStream(packed);
    plat::MemTable back;
    TAES256::DeCompressMemTable(back, aes.DeCriptaStream(sent));
    ASSERT_EQ(back.RecordCount(), 2);
    back.Last();
    EXPECT_EQ(back.FieldByName(s("ID"))->AsInteger(), 2);
    EXPECT_TRUE(back.FieldByName(s("NAME"))->IsNull());

    plat::MemTable empty;
    empty.FieldDefs().Add(s("X"), plat::FieldType::ftInteger);
    empty.CreateDataSet();
    // The target still holds two fields and two records from before; unpacking has to replace both
    // its structure and its rows.
    TAES256::DeCompressMemTable(back, TAES256::CompressMemTable(empty));
    EXPECT_EQ(back.FieldCount(), 1);
    EXPECT_EQ(back.RecordCount(), 0);

    QByteArray encrypted;
    ASSERT_TRUE(aes.EncryptCompress(QByteArray("abc"), encrypted));
    QByteArray out;
    // DeCompress unpacks first and decrypts second, as the call below shows. What EncryptCompress
    // makes is not in that order, so it is refused.
    EXPECT_THROW(aes.DeCompress(encrypted, out), plat::Error);
    ASSERT_TRUE(aes.DeCompress(TAES256::zlibPack(aes.CriptaStream("abc")), out));
    EXPECT_EQ(out, QByteArray("abc"));
}

} // namespace taes256test
