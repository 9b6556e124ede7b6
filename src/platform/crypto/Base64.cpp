#include "platform/crypto/Base64.h"

#include "platform/rtl/Error.h"

namespace plat {
namespace {

bool isAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
        || c == '/';
}

[[noreturn]] void invalid()
{
    throw ConvertError(QStringLiteral("Invalid Base64 Character"));
}

} // namespace

QByteArray Base64::encode(const QByteArray& data)
{
    return data.toBase64(QByteArray::Base64Encoding);
}

QString Base64::encodeText(const QByteArray& data)
{
    return QString::fromLatin1(encode(data));
}

QByteArray Base64::decode(const QByteArray& text)
{
    const qsizetype n = text.size();
    if (n % 4 != 0)
        invalid();
    qsizetype fill = 0;
    if (n > 0 && text[n - 1] == '=')
        fill = (n > 1 && text[n - 2] == '=') ? 2 : 1;
    for (qsizetype i = 0; i < n - fill; ++i) {
        if (!isAlphabet(text[i]))
            invalid();
    }
    // The text is now canonical in form; Qt's strict mode still guards the decoding itself.
    const auto result = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        invalid();
    // Unused bits of the last character must be zero, so that one byte sequence has exactly
    // one text ("Zh==" is not another spelling of "Zg==").
    if (fill > 0 && encode(result.decoded) != text)
        invalid();
    return result.decoded;
}

QByteArray Base64::decode(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            invalid();
    }
    return decode(text.toLatin1());
}

} // namespace plat
