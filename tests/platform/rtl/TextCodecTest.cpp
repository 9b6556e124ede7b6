#include "RtlTestUtil.h"

#include "platform/rtl/TextCodec.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

QByteArray bytes(const char* data, qsizetype size)
{
    return QByteArray(data, size);
}

TEST(DecodeText, BomThenUtf8ThenLegacyCodePage)
{
    const QString citta = QStringLiteral("città");
    const struct {
        QByteArray input;
        LegacyCodec legacy;
        QString expected;
        TextEncoding encoding;
    } cases[] = {
        { QByteArray("\xEF\xBB\xBF") + citta.toUtf8(), LegacyCodec::Windows1252, citta,
            TextEncoding::Utf8Bom },
        { bytes("\xFF\xFE"
                "a\0\xE0\0\xAC\x20",
              8),
            LegacyCodec::Windows1252, QStringLiteral("aà€"), TextEncoding::Utf16LE },
        { bytes("\xFE\xFF\0a\0\xE0", 6), LegacyCodec::Windows1252, QStringLiteral("aà"),
            TextEncoding::Utf16BE },
        { citta.toUtf8(), LegacyCodec::Windows1252, citta, TextEncoding::Utf8 },
        { QByteArray("plain"), LegacyCodec::Windows1252, QStringLiteral("plain"),
            TextEncoding::Utf8 },
        { QByteArray("citt\xE0 \x80 \x93x\x94"), LegacyCodec::Windows1252,
            QStringLiteral("città € “x”"), TextEncoding::Legacy },
        { QByteArray("\x80\xE0"), LegacyCodec::Latin1, QStringLiteral("\u0080à"),
            TextEncoding::Legacy },
        // Not UTF-8: overlong form, cut sequence, encoded surrogate, beyond U+10FFFF.
        { QByteArray("\xC0\xAF"), LegacyCodec::Windows1252, QStringLiteral("À¯"),
            TextEncoding::Legacy },
        { QByteArray("ab\xE2\x82"), LegacyCodec::Windows1252, QStringLiteral("abâ‚"),
            TextEncoding::Legacy },
        { QByteArray("\xED\xA0\x80"), LegacyCodec::Windows1252, QStringLiteral("í\u00a0€"),
            TextEncoding::Legacy },
        { QByteArray("\xF4\x90\x80\x80"), LegacyCodec::Windows1252, QStringLiteral("ô\u0090€€"),
            TextEncoding::Legacy },
        // A stray byte after a long ASCII run (past the eight-byte fast path).
        { QByteArray("0123456789abcdefgh\xE9"), LegacyCodec::Windows1252,
            QStringLiteral("0123456789abcdefghé"), TextEncoding::Legacy },
        { QByteArray(), LegacyCodec::Windows1252, QString(), TextEncoding::Utf8 },
    };
    for (const auto& c : cases) {
        TextEncoding detected = TextEncoding::Utf8Bom;
        EXPECT_EQ(decodeText(c.input, c.legacy, &detected), c.expected)
            << c.input.toHex().toStdString();
        EXPECT_EQ(detected, c.encoding) << c.input.toHex().toStdString();
    }
}

TEST(DecodeText, FourByteUtf8IsValid)
{
    const QString emoji = QStringLiteral("a\U0001F600b");
    TextEncoding detected = TextEncoding::Legacy;
    EXPECT_EQ(decodeText(emoji.toUtf8(), LegacyCodec::Windows1252, &detected), emoji);
    EXPECT_EQ(detected, TextEncoding::Utf8);
}

TEST(EncodeText, Utf8WithOptionalBom)
{
    const QString text = QStringLiteral("città €");
    EXPECT_EQ(encodeText(text), text.toUtf8());
    const QByteArray withBom = encodeText(text, true);
    EXPECT_TRUE(withBom.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(decodeText(withBom), text);
}

TEST(EncodeLegacy, Windows1252RoundTripsEveryByte)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    EXPECT_EQ(encodeLegacy(decodeLegacy(all, LegacyCodec::Windows1252)), all);
    EXPECT_EQ(encodeLegacy(decodeLegacy(all, LegacyCodec::Latin1), LegacyCodec::Latin1), all);
}

TEST(EncodeLegacy, UnmappableCharactersBecomeOneQuestionMark)
{
    EXPECT_EQ(encodeLegacy(QStringLiteral("€ “x” città 中\U0001F600")),
        QByteArray("\x80 \x93x\x94 citt\xE0 ??"));
    EXPECT_EQ(encodeLegacy(QStringLiteral("€ß"), LegacyCodec::Latin1), QByteArray("?\xDF"));
}

} // namespace
