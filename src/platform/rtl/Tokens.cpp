#include "Tokens.h"

namespace plat {

namespace {

// Calls f(view) for each non-empty run between separators; stops when f returns false.
template <typename IsSep, typename F> void forEachToken(QStringView text, IsSep isSep, F f)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isSep(text[i]))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && !isSep(text[i]))
            ++i;
        if (!f(text.mid(start, i - start)))
            return;
    }
}

} // namespace

QStringList tokens(QStringView text, QChar sep)
{
    QStringList out;
    forEachToken(
        text, [sep](QChar c) { return c == sep; },
        [&](QStringView t) {
            out.append(t.toString());
            return true;
        });
    return out;
}

QStringList tokensAny(QStringView text, QStringView separators)
{
    QStringList out;
    forEachToken(
        text, [separators](QChar c) { return separators.contains(c); },
        [&](QStringView t) {
            out.append(t.toString());
            return true;
        });
    return out;
}

int tokenCount(QStringView text, QChar sep)
{
    int count = 0;
    forEachToken(
        text, [sep](QChar c) { return c == sep; },
        [&](QStringView) {
            ++count;
            return true;
        });
    return count;
}

QString tokenAt(QStringView text, QChar sep, int n)
{
    QString out;
    if (n < 1)
        return out;
    int k = 0;
    forEachToken(
        text, [sep](QChar c) { return c == sep; },
        [&](QStringView t) {
            if (++k == n) {
                out = t.toString();
                return false;
            }
            return true;
        });
    return out;
}

QString joinTokens(
    const QStringList& list, QChar sep, const QString& emptyMark, bool separatorAfterLast)
{
    qsizetype size = 0;
    for (const QString& t : list)
        size += (t.isEmpty() ? emptyMark.size() : t.size()) + 1;
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& t = list.at(i);
        out += t.isEmpty() ? emptyMark : t;
        if (separatorAfterLast || i + 1 < list.size())
            out += sep;
    }
    return out;
}

QString tokenValue(const QString& token, const QString& emptyMark)
{
    return token == emptyMark ? QString() : token;
}

bool tokenFlag(QStringView token)
{
    return !token.isEmpty() && token.front() == QLatin1Char('1');
}

} // namespace plat
