#pragma once
// Numbers and words found inside a text, for the substring, mixed-text, delete-characters and
// series rules. Pure functions of their arguments: they read no dataset and keep no state, so
// any thread may call them.
//
// Terms: a digit is 0-9 only; a blank is U+0020 only (a tab is an ordinary character). The
// decimal mark is the first character of a separator argument, "0" when it is empty (then it
// changes nothing). A number run begins at a digit and goes on over digits and decimal marks
// ("12.5.3" is one run with "."); a digit run is one without marks. A word is a longest
// stretch without blanks; a letter word begins at a character that is neither digit nor
// blank and runs to the next blank. Positions are 1-based, 0 means not found.

#include <QChar>
#include <QString>

// Length test of a candidate of length len against n and mode (0 equal, 1 longer, 2
// shorter; any n with n == 0 passes mode 0).
bool SerieLengthOk(int len, int n, int mode);

QString GetNumer(const QString& text, const QString& separator);
QString Get1Serie(const QString& text, const QString& separator);
QString Get2Serie(const QString& text, const QString& separator);
QString Get3Serie(const QString& text, const QString& separator);
// The first number run that passes the length test.
QString GetSerieNum(const QString& text, int length, const QString& separator, int lengthMode);
// The first letter word that passes the length test and contains mustContain (when given)
// and not mustNotContain (when given); containment is case-sensitive.
QString GetSerieChar(const QString& text, int length, const QString& mustContain,
    const QString& mustNotContain, int lengthMode);
// The ordinal-th word (from 1) among those passing the length and composition tests:
// composition 0 no digit or mark, 1 only digits and marks, 2 both kinds and the containment
// test, 3 the containment test, other any. Characters of ignored (unless it begins with
// U+0001) count as blanks. With firstWordOnly, only a hit on the first word counts.
QString GetSerieCharNum(const QString& text, int length, int ordinal, int composition,
    const QString& separator, bool firstWordOnly, const QString& ignored, int lengthMode,
    const QString& mustContain, const QString& mustNotContain);
// The text without the ordinal-th word of exactly length characters of the composition
// (0 no digit, 1 only digits, 2 both), its blanks kept; trimmed at both ends. deleted tells
// whether a word went.
QString DeleteSerieCharNum(const QString& text, int length, int ordinal, int composition,
    bool& deleted, bool firstWordOnly);
// The text without its first digit run.
QString Delete1SerieNumeri(const QString& text);
// The first word after the ordinal-th digit run, skipping blanks and the characters of
// skipped (when given).
QString Get1Serie1Car(int ordinal, const QString& text, const QString& skipped);
bool CharInString(QChar c, const QString& text);
// The first run of characters that are neither digits nor blanks; the second form without
// its first (fromStart) or last count characters, empty when count is not below its length.
QString GetString(const QString& text);
QString GetString(const QString& text, int count, bool fromStart, int unused);
// The first word (leading blanks skipped); the second form shortened as GetString's.
QString GetStringNum(const QString& text);
QString GetStringNum(const QString& text, int count, bool fromStart);
QString GetSubString(const QString& text);
// From the first character that is neither digit nor blank up to the next blank.
QString GetStringNumber(const QString& text);
// 1-based position of search in text after start (any position when start <= 0); "x0" is
// the end of the text (length + 1). Without caseSensitive both are compared in upper case
// (a-z). length receives search's length.
int GetPos(const QString& text, const QString& search, bool caseSensitive, int& length, int start);
