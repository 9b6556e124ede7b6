#pragma once
// Text functions of the run-time library, with its 1-based positions.

#include <QString>

namespace plat {

// Remove every character up to U+0020 (blanks and all control characters) at the ends.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// Only a-z / A-Z change ("città" upper-cases to "CITTà"); the Ansi forms change every letter.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);

// Comparisons ignoring the case of a-z only (<0, 0, >0 as for an ordinal comparison of the
// upper-cased texts); the Ansi forms fold the case of every letter.
int CompareText(const QString& a, const QString& b);
bool SameText(const QString& a, const QString& b);
int AnsiCompareText(const QString& a, const QString& b);
bool AnsiSameText(const QString& a, const QString& b);

enum ReplaceFlags : unsigned {
    rfNone = 0,
    rfReplaceAll = 1u << 0,
    rfIgnoreCase = 1u << 1,
};
constexpr ReplaceFlags operator|(ReplaceFlags a, ReplaceFlags b)
{
    return ReplaceFlags(unsigned(a) | unsigned(b));
}

// Replaces the first occurrence of oldPattern (every occurrence with rfReplaceAll), searching
// left to right and never inside a replacement already made; rfIgnoreCase matches letters of
// any case. An empty oldPattern changes nothing.
QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
    ReplaceFlags flags = rfNone);

// 1-based position of sub in s (searching from offset), 0 when absent or sub is empty.
int Pos(const QString& sub, const QString& s, int offset = 1);

// count characters from the 1-based index; an index below 1 counts as 1, anything past the
// end gives what is there (possibly nothing).
QString Copy(const QString& s, int index, int count);
// Removes count characters from the 1-based index; nothing when the index is outside s.
void Delete(QString& s, int index, int count);
// Inserts sub before the 1-based index (clamped to the text: before 1 = at the start,
// beyond the end = appended).
void Insert(const QString& sub, QString& s, int index);

// 'text' with every ' doubled.
QString QuotedStr(const QString& s);
QString AnsiQuotedStr(const QString& s, QChar quote);
// The text between the quotes at the start of s, with doubled quotes made single; s itself
// when it is not a quoted text.
QString AnsiDequotedStr(const QString& s, QChar quote);

} // namespace plat
