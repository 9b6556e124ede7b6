#include "StringUtils.h"

namespace plat {

namespace {

inline bool isTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

inline char16_t asciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}
inline char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

} // namespace

QString Trim(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isTrimmed(s[b]))
        ++b;
    while (e > b && isTrimmed(s[e - 1]))
        --e;
    return b == 0 && e == s.size() ? s : s.mid(b, e - b);
}

QString TrimLeft(const QString& s)
{
    qsizetype b = 0;
    while (b < s.size() && isTrimmed(s[b]))
        ++b;
    return b == 0 ? s : s.mid(b);
}

QString TrimRight(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && isTrimmed(s[e - 1]))
        --e;
    return e == s.size() ? s : s.left(e);
}

namespace {

// Applies an ASCII case mapping, copying only when some character changes.
template <class Map> QString mapAscii(const QString& s, Map map)
{
    qsizetype i = 0;
    while (i < s.size() && map(s[i].unicode()) == s[i].unicode())
        ++i;
    if (i == s.size())
        return s;
    QString out = s;
    QChar* d = out.data();
    for (; i < out.size(); ++i)
        d[i] = QChar(map(d[i].unicode()));
    return out;
}

} // namespace

QString UpperCase(const QString& s)
{
    return mapAscii(s, [](char16_t c) { return asciiUpper(c); });
}

QString LowerCase(const QString& s)
{
    return mapAscii(s, [](char16_t c) { return asciiLower(c); });
}

QString AnsiUpperCase(const QString& s)
{
    return s.toUpper();
}
QString AnsiLowerCase(const QString& s)
{
    return s.toLower();
}

int CompareText(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = asciiUpper(a[i].unicode());
        const char16_t y = asciiUpper(b[i].unicode());
        if (x != y)
            return int(x) - int(y);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

bool AnsiSameText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString StringReplace(
    const QString& s, const QString& oldPattern, const QString& newPattern, ReplaceFlags flags)
{
    if (oldPattern.isEmpty() || s.isEmpty())
        return s;
    const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    qsizetype at = s.indexOf(oldPattern, 0, cs);
    if (at < 0)
        return s;
    QString out;
    out.reserve(s.size() + std::max<qsizetype>(0, newPattern.size() - oldPattern.size()) * 4);
    qsizetype from = 0;
    while (at >= 0) {
        out += QStringView(s).mid(from, at - from);
        out += newPattern;
        from = at + oldPattern.size();
        if (!(flags & rfReplaceAll))
            break;
        at = s.indexOf(oldPattern, from, cs);
    }
    out += QStringView(s).mid(from);
    return out;
}

int Pos(const QString& sub, const QString& s, int offset)
{
    if (sub.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    return int(s.indexOf(sub, offset - 1)) + 1;
}

QString Copy(const QString& s, int index, int count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return {};
    return s.mid(index - 1, std::min<qsizetype>(count, s.size() - (index - 1)));
}

void Delete(QString& s, int index, int count)
{
    if (index < 1 || index > s.size() || count <= 0)
        return;
    s.remove(index - 1, std::min<qsizetype>(count, s.size() - (index - 1)));
}

void Insert(const QString& sub, QString& s, int index)
{
    const qsizetype at = std::clamp<qsizetype>(index - 1, 0, s.size());
    s.insert(at, sub);
}

QString AnsiQuotedStr(const QString& s, QChar quote)
{
    QString out;
    out.reserve(s.size() + 2);
    out += quote;
    for (QChar c : s) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

QString QuotedStr(const QString& s)
{
    return AnsiQuotedStr(s, QLatin1Char('\''));
}

QString AnsiDequotedStr(const QString& s, QChar quote)
{
    if (s.isEmpty() || s[0] != quote)
        return s;
    QString out;
    out.reserve(s.size());
    qsizetype i = 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        out += s[i++];
    }
    // Nothing between the quotes, or nothing after them (also when unterminated), while s
    // does not end with the quote: s was no quoted text and stays as it is.
    if ((out.isEmpty() || i >= s.size()) && s[s.size() - 1] != quote)
        return s;
    return out;
}

} // namespace plat
