// Numbers and words found inside a text. Every scan goes once from left to right and tests
// a candidate where it ends, so the last candidate of a text is tested like every other.

#include "engine/core/SerieText.h"

#include "engine/core/EngineShared.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/TextMarks.h"

#include <vector>

namespace {

// Two scans do the shared work: one collects number runs, the other the spans between blanks. The
// functions that pick a candidate then filter it by length, by its share of digits or by the texts
// it must or must not contain, and return the first that passes or the one with a given ordinal.
// The remaining functions walk the text with two indexes, one for the start and one for the end of
// the piece. An empty string stands for nothing found.
constexpr QChar Blank = QLatin1Char(' ');

// The fallback is a character that every digit test accepts anyway, so callers can compare against
// the mark without a special case for an empty separator.
QChar decimalMark(const QString& separator)
{
    return separator.isEmpty() ? QLatin1Char('0') : separator[0];
}

// The number runs of text, in order; stops once `wanted` runs were found (0: all).
std::vector<QString> numberRuns(const QString& text, const QString& separator, int wanted)
{
    const QChar mark = decimalMark(separator);
    std::vector<QString> runs;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        if (!engine::isDigit(text[i])) {
            ++i;
            continue;
        }
        const int start = i;
        // A mark continues a run but never opens one, and it may end it: with ".", the text ".5
        // 12." gives "5" and "12.".
        while (i < n && (engine::isDigit(text[i]) || text[i] == mark))
            ++i;
        runs.push_back(text.mid(start, i - start));
        if (wanted > 0 && int(runs.size()) >= wanted)
            break;
    }
    return runs;
}

// A 0-based place in the scanned text. It stays valid only while no character before it is added
// or removed.
struct Span {
    int start;
    int length;
};

// The blank-separated words of text.
std::vector<Span> words(const QString& text)
{
    std::vector<Span> out;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        if (text[i] == Blank) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && text[i] != Blank)
            ++i;
        out.push_back({ start, i - start });
    }
    return out;
}

// The empty checks matter most for mustNot: every string contains the empty string, so without
// them an ungiven exclusion would refuse each candidate.
bool containmentOk(const QString& candidate, const QString& must, const QString& mustNot)
{
    if (!must.isEmpty() && !candidate.contains(must))
        return false;
    if (!mustNot.isEmpty() && candidate.contains(mustNot))
        return false;
    return true;
}

// With count 2, "abcde" becomes "cde" from the start and "abc" from the end. A zero or negative
// count leaves the text whole.
QString shortened(const QString& s, int count, bool fromStart)
{
    if (count <= 0)
        return s;
    if (count >= s.size())
        return QString();
    return fromStart ? s.mid(count) : s.left(s.size() - count);
}

} // namespace

bool SerieLengthOk(int len, int n, int mode)
{
    // A length of 0 means no length condition, so it overrides the mode, even an unknown one,
    // which would otherwise refuse the candidate.
    if (n == 0)
        mode = 0;
    switch (mode) {
    case 0:
        return n == 0 || len == n;
    case 1:
        return len > n;
    case 2:
        return len < n;
    default:
        return false;
    }
}

QString GetNumer(const QString& text, const QString& separator)
{
    const auto runs = numberRuns(text, separator, 1);
    return runs.empty() ? QString() : runs[0];
}

QString Get1Serie(const QString& text, const QString& separator)
{
    return GetNumer(text, separator);
}

// The separator decides where a run ends, and so which one is second: "12.5-7" gives "7" with "."
// and "5" with an empty separator.
QString Get2Serie(const QString& text, const QString& separator)
{
    const auto runs = numberRuns(text, separator, 2);
    return runs.size() < 2 ? QString() : runs[1];
}

QString Get3Serie(const QString& text, const QString& separator)
{
    const auto runs = numberRuns(text, separator, 3);
    return runs.size() < 3 ? QString() : runs[2];
}

QString GetSerieNum(const QString& text, int length, const QString& separator, int lengthMode)
{
    // The length tested includes the marks, so "12.5" counts as 4 characters.
    for (const QString& run : numberRuns(text, separator, 0))
        if (SerieLengthOk(int(run.size()), length, lengthMode))
            return run;
    return QString();
}

QString GetSerieChar(const QString& text, int length, const QString& mustContain,
    const QString& mustNotContain, int lengthMode)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        // Leading digits are dropped one by one, so a candidate can begin inside a blank-separated
        // word: "12AB3" yields "AB3". A refused candidate is not tried again from its middle,
        // because the scan already stands at its end.
        if (engine::isDigit(text[i]) || text[i] == Blank) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && text[i] != Blank)
            ++i;
        QString word = text.mid(start, i - start);
        if (SerieLengthOk(int(word.size()), length, lengthMode)
            && containmentOk(word, mustContain, mustNotContain))
            return word;
    }
    return QString();
}

QString GetSerieCharNum(const QString& text, int length, int ordinal, int composition,
    const QString& separator, bool firstWordOnly, const QString& ignored, int lengthMode,
    const QString& mustContain, const QString& mustNotContain)
{
    if (ordinal < 1)
        return QString();
    QString copy = text;
    // Each ignored character is replaced by one blank in a copy, which splits words there and
    // leaves the caller's text as it is.
    if (!ignored.isEmpty() && ignored[0] != plat::marks::EmptyMark)
        for (QChar& c : copy)
            if (ignored.contains(c))
                c = Blank;
    const QChar mark = decimalMark(separator);
    int count = 0;
    const auto list = words(copy);
    for (size_t w = 0; w < list.size(); ++w) {
        const QString word = copy.mid(list[w].start, list[w].length);
        if (!SerieLengthOk(int(word.size()), length, lengthMode))
            continue;
        int numeric = 0;
        // Marks count together with digits here, so "12.5" with "." has 4 numeric characters out
        // of 4 and passes composition 1, but not 2.
        for (QChar c : word)
            if (engine::isDigit(c) || c == mark)
                ++numeric;
        bool ok = true;
        switch (composition) {
        case 0:
            ok = numeric == 0;
            break;
        case 1:
            ok = numeric == word.size();
            break;
        case 2:
            ok = numeric > 0 && numeric < word.size()
                && containmentOk(word, mustContain, mustNotContain);
            break;
        case 3:
            ok = containmentOk(word, mustContain, mustNotContain);
            break;
        default:
            break;
        }
        if (!ok)
            continue;
        // The ordinal counts passing words, while w counts all of them. For "12 AB" with
        // composition 0 and ordinal 1, the hit is "AB" at w = 1, so firstWordOnly gives an empty
        // result.
        if (++count == ordinal)
            return !firstWordOnly || w == 0 ? word : QString();
    }
    return QString();
}

// Unlike GetSerieCharNum, this takes no separator: a decimal mark counts as a non-digit, so "12.5"
// is of composition 2. An ordinal below 1 matches nothing, as the count starts at 1.
QString DeleteSerieCharNum(const QString& text, int length, int ordinal, int composition,
    bool& deleted, bool firstWordOnly)
{
    deleted = false;
    QString result = text;
    int count = 0;
    const auto list = words(text);
    for (size_t w = 0; w < list.size(); ++w) {
        if (list[w].length != length)
            continue;
        const QString word = text.mid(list[w].start, list[w].length);
        int digits = 0;
        for (QChar c : word)
            if (engine::isDigit(c))
                ++digits;
        bool ok = true;
        if (composition == 0)
            ok = digits == 0;
        else if (composition == 1)
            ok = digits == word.size();
        else if (composition == 2)
            ok = digits > 0 && digits < word.size();
        if (!ok)
            continue;
        if (++count == ordinal) {
            if (!firstWordOnly || w == 0) {
                // The spans were measured on text, and result is still identical to it here. The
                // loop ends after this one removal, so no later span is used on shifted positions.
                result.remove(list[w].start, list[w].length);
                deleted = true;
            }
            break;
        }
    }
    // The trim applies even when no word was removed, so the result can differ from text while
    // deleted is false.
    return plat::Trim(result);
}

QString Delete1SerieNumeri(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && !engine::isDigit(text[i]))
        ++i;
    int end = i;
    while (end < n && engine::isDigit(text[end]))
        ++end;
    QString out = text;
    // Without a digit both indexes stand at the end and nothing is removed. "AB12C34" becomes
    // "ABC34".
    out.remove(i, end - i);
    return out;
}

QString Get1Serie1Car(int ordinal, const QString& text, const QString& skipped)
{
    if (ordinal < 1)
        return QString();
    int i = 0;
    const int n = int(text.size());
    int count = 0;
    while (i < n) {
        if (!engine::isDigit(text[i])) {
            ++i;
            continue;
        }
        while (i < n && engine::isDigit(text[i]))
            ++i;
        if (++count == ordinal)
            break;
    }
    // Both too few runs and a run that ends the text leave no word to return.
    if (count < ordinal || i >= n)
        return QString();
    // For ordinal 2, "A1B22-CD E" with "-" skipped gives "CD". When skipped is empty, GetSubString
    // still passes over the blanks.
    if (!skipped.isEmpty())
        while (i < n && (text[i] == Blank || skipped.contains(text[i])))
            ++i;
    return GetSubString(text.mid(i));
}

bool CharInString(QChar c, const QString& text)
{
    return text.contains(c);
}

// Stops at a digit as well as at a blank: "12 AB3C" gives "AB", where GetStringNumber gives "AB3C"
// and GetStringNum gives "12".
QString GetString(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (engine::isDigit(text[i]) || text[i] == Blank))
        ++i;
    int end = i;
    while (end < n && !engine::isDigit(text[end]) && text[end] != Blank)
        ++end;
    return text.mid(i, end - i);
}

QString GetString(const QString& text, int count, bool fromStart, int)
{
    return shortened(GetString(text), count, fromStart);
}

QString GetStringNum(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i] == Blank)
        ++i;
    int end = i;
    while (end < n && text[end] != Blank)
        ++end;
    return text.mid(i, end - i);
}

QString GetStringNum(const QString& text, int count, bool fromStart)
{
    return shortened(GetStringNum(text), count, fromStart);
}

QString GetSubString(const QString& text)
{
    return GetStringNum(text);
}

QString GetStringNumber(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (engine::isDigit(text[i]) || text[i] == Blank))
        ++i;
    int end = i;
    while (end < n && text[end] != Blank)
        ++end;
    return text.mid(i, end - i);
}

int GetPos(const QString& text, const QString& search, bool caseSensitive, int& length, int start)
{
    // Set before any return, so the caller receives it even when nothing is found; for "x0" it is
    // 2.
    length = int(search.size());
    // This comparison is case-sensitive whatever caseSensitive says, and start plays no part in
    // it.
    if (search == QLatin1String("x0"))
        return int(text.size()) + 1;
    if (search.isEmpty())
        return 0;
    const QString t = caseSensitive ? text : plat::UpperCase(text);
    const QString s = caseSensitive ? search : plat::UpperCase(search);
    // The first occurrence after start: a search that only retried once could still end at
    // or before the start delimiter.
    const int from = start > 0 ? start : 0;
    const qsizetype at = t.indexOf(s, from);
    return at < 0 ? 0 : int(at) + 1;
}
