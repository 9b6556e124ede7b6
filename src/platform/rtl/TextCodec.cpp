#include "TextCodec.h"

#include "Error.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>

namespace plat {

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the
// control characters of the same value, as the system conversion does.
const char16_t k1252High[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

char encode1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (k1252High[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

bool isValidUtf8(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    while (p < end) {
        // Eight ASCII bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        quint32 cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += extra + 1;
    }
    return true;
}

QString decodeLegacy(const QByteArray& bytes, LegacyCodec codec)
{
    if (codec == LegacyCodec::Latin1)
        return QString::fromLatin1(bytes);
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        d[i] = QChar(b >= 0x80 && b < 0xA0 ? k1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

QString decodeText(const QByteArray& bytes, LegacyCodec legacy, TextEncoding* detected)
{
    auto report = [detected](TextEncoding e) {
        if (detected)
            *detected = e;
    };
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
        report(TextEncoding::Utf8Bom);
        return QString::fromUtf8(bytes.constData() + 3, n - 3);
    }
    if (n >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))) {
        const bool le = u[0] == 0xFF;
        report(le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE);
        QStringDecoder decoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
            QStringConverter::Flag::Default);
        return decoder(QByteArrayView(bytes.constData() + 2, n - 2));
    }
    if (isValidUtf8(bytes.constData(), n)) {
        report(TextEncoding::Utf8);
        return QString::fromUtf8(bytes);
    }
    report(TextEncoding::Legacy);
    return decodeLegacy(bytes, legacy);
}

QByteArray encodeText(const QString& text, bool withBom)
{
    if (!withBom)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() + 3);
    out.append("\xEF\xBB\xBF", 3);
    out.append(text.toUtf8());
    return out;
}

QByteArray encodeLegacy(const QString& text, LegacyCodec codec)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // One character outside the code page, one mark.
            out.append('?');
            ++i;
        } else if (codec == LegacyCodec::Latin1) {
            out.append(c <= 0xFF ? char(c) : '?');
        } else {
            out.append(encode1252(c));
        }
    }
    return out;
}

QByteArray readTextHead(const QString& fileName, qint64 maxBytes)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(fileName, f.errorString());
    QByteArray bytes = f.read(maxBytes);
    if (!f.atEnd()) {
        const qsizetype lineEnd = bytes.lastIndexOf('\n');
        if (lineEnd > 0)
            bytes.truncate(lineEnd + 1);
        else
            while (!bytes.isEmpty() && (uchar(bytes.back()) & 0xC0) == 0x80)
                bytes.chop(1);
    }
    return bytes;
}

} // namespace plat
