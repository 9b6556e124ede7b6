#pragma once
// Reading the tokens of a rule's parameters the way the rule writers do: U+0004-separated
// tokens with empty ones skipped, U+0001 as the empty mark, flags true when they begin with
// "1", numbers read from the start of the token (0 when it does not begin with one).

#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"

#include <QString>
#include <QStringList>

namespace writerparams {

inline constexpr QChar Sep = plat::marks::TokenEnd;
inline constexpr QChar Empty = plat::marks::EmptyMark;

inline QStringList tokens(const QString& parametri)
{
    return plat::tokens(parametri, Sep);
}

// Token n (from 1), empty when missing.
inline QString at(const QStringList& t, int n)
{
    return n >= 1 && n <= t.size() ? t[n - 1] : QString();
}
inline bool has(const QStringList& t, int n)
{
    return n >= 1 && n <= t.size();
}
// Token n with U+0001 read as the empty text.
inline QString text(const QStringList& t, int n)
{
    const QString s = at(t, n);
    return s == QString(Empty) ? QString() : s;
}
inline bool flag(const QStringList& t, int n)
{
    return plat::tokenFlag(at(t, n));
}
// The integer at the start of s (an optional sign, then digits); 0 when there is none.
inline int leadingInt(const QString& s)
{
    int i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        neg = s[i++] == QLatin1Char('-');
    qint64 v = 0;
    for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i) {
        v = v * 10 + (s[i].unicode() - '0');
        if (v > 2147483647)
            v = 2147483647;
    }
    return int(neg ? -v : v);
}
inline int number(const QStringList& t, int n)
{
    return leadingInt(at(t, n));
}

} // namespace writerparams
