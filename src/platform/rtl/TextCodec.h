#pragma once
// Text files: reading decides the encoding (a byte order mark; else valid UTF-8; else the
// legacy 8-bit code page), writing is UTF-8, with a BOM where asked for, or the legacy code
// page where a file must stay 8-bit.

#include <QByteArray>
#include <QString>

namespace plat {

enum class LegacyCodec {
    Windows1252, // the default code page of the files this system reads
    Latin1, // ISO-8859-1
};

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Legacy, Utf32LE, Utf32BE };

// A BOM (UTF-8, UTF-16 LE or BE) decides and is dropped; without one, bytes that are valid
// UTF-8 are read as UTF-8, anything else in the legacy code page. detected, when given,
// receives what was used.
QString decodeText(const QByteArray& bytes, LegacyCodec legacy = LegacyCodec::Windows1252,
    TextEncoding* detected = nullptr);

// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isValidUtf8(const char* data, qsizetype size);

// UTF-8, preceded by EF BB BF when withBom is set.
QByteArray encodeText(const QString& text, bool withBom = false);

// The text in the legacy code page; characters it cannot hold become "?".
QByteArray encodeLegacy(const QString& text, LegacyCodec codec = LegacyCodec::Windows1252);
// Bytes of the legacy code page as text (no detection).
QString decodeLegacy(const QByteArray& bytes, LegacyCodec codec = LegacyCodec::Windows1252);

// The first bytes of a file, at most maxBytes, for an editor that shows a file too large to
// hold: when the file goes on, they end at a whole line, else before a character cut in two.
// Throws FileError when the file cannot be read.
QByteArray readTextHead(const QString& fileName, qint64 maxBytes);

} // namespace plat
