#pragma once
// What the dialog "Estrai dal risultato.." (TEstraiFromDataset) does without the window: a
// document carried in a REST reply as Base64 text (a selection of the reply, or the value of
// one member of the reply's top-level object) decoded and written to a file, and whether the
// file may then be opened with the desktop's handler. Text keeps every character (UTF-8).
//
// A file written here never has execute permission, and only documents are opened: a
// program, a script or a desktop entry (by its name or by its first bytes) is saved and left
// alone, so that a reply cannot start code on the user's machine.

#include <QByteArray>
#include <QString>
#include <optional>

namespace restextract {

// The bytes of a Base64 text (RFC 4648; line breaks and blanks between the groups are
// allowed). An empty text or one that is not Base64 throws plat::Error.
QByteArray DecodeBase64Text(const QString& text);

// The value, as text, of the member of that name of the top-level object of a JSON reply: a
// string's content, a number's or true/false's literal, an object or array as compact JSON.
// Nothing when the reply is not a JSON object or has no such member.
std::optional<QString> MemberValue(const QString& responseText, const QString& name);

// Whether the file may be opened with the desktop's handler.
bool IsDocument(const QString& fileName, const QByteArray& bytes);

// Writes the bytes atomically with read and write permission only. Throws plat::FileError.
void WriteDocument(const QString& fileName, const QByteArray& bytes);

} // namespace restextract
