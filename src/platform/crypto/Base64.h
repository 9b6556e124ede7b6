#pragma once
// Base64 in the standard alphabet ("+", "/") with "=" fill and no line breaks: the text form
// of cipher texts and stored secrets.

#include <QByteArray>
#include <QString>

namespace plat {

class Base64 {
public:
    static QByteArray encode(const QByteArray& data);
    static QString encodeText(const QByteArray& data);

    // Strict decoding: only the standard alphabet, a length that is a multiple of four and
    // "=" fill of at most two characters at the very end, unused bits zero. Anything else
    // (blanks, line breaks, the URL alphabet, missing fill, a second spelling of the same
    // bytes) throws plat::ConvertError "Invalid Base64 Character".
    // An empty text decodes to an empty array.
    static QByteArray decode(const QByteArray& text);
    static QByteArray decode(const QString& text);
};

} // namespace plat
