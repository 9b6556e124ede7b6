/*
 * Turns names into SQL text and back into a comparable form. Writing goes through a per-name
 * quoting test, which the table variant applies to each unquoted part of a qualified name.
 * Comparing strips the quotes from both sides with a small scanner that needs no dialect, then
 * tests the results for case-sensitive equality. The functions keep no state between calls beyond
 * constant lookup tables.
 */
#include "query/core/QuerySqlNames.h"

#include "platform/db/SqlIdentifier.h"

#include <QStringList>

namespace QuerySql {

QString CheckValidFieldName(const plat::SqlSyntax& syntax, const QString& name, bool skip)
{
    if (skip)
        return name;
    static const QString special = QStringLiteral(" #?*%+-$&^!\"\u00A3/()=@.");
    // Starts true so that an empty name, for which neither loop runs, ends up quoted.
    bool quote = true; // digits only (or empty) until another character is seen
    for (const QChar c : name)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            quote = false;
            break;
        }
    const bool foldsLower = syntax.foldCase == plat::SqlSyntax::IdentifierCase::Lower;
    for (const QChar c : name) {
        if (special.contains(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (foldsLower && c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || c == syntax.quoteOpen || c == syntax.quoteClose) {
            quote = true;
            break;
        }
    }
    static const QStringList always { QStringLiteral("SIZE"), QStringLiteral("TO"),
        QStringLiteral("FROM"), QStringLiteral("TIME"), QStringLiteral("DATETIME"),
        QStringLiteral("DATE") };
    // Only names still bare get here, so one holding a lower-case ASCII letter was already quoted
    // by the scan above.
    if (!quote && (always.contains(name.toUpper()) || plat::isReservedWord(syntax, name)))
        quote = true;
    return quote ? plat::quoteIdentifier(syntax, name) : name;
}

QString TableName(const plat::SqlSyntax& syntax, const QString& name)
{
    QStringList parts = plat::splitQualifiedName(syntax, name);
    for (QString& p : parts)
        if (!plat::isQuotedIdentifier(syntax, p))
            p = CheckValidFieldName(syntax, p);
    return parts.join(QLatin1Char('.'));
}

namespace {

// A null result means the character opens no quoted part.
QChar closingOf(QChar open)
{
    switch (open.unicode()) {
    case u'"':
        return u'"';
    case u'\'':
        return u'\'';
    case u'`':
        return u'`';
    case u'[':
        return u']';
    default:
        return QChar();
    }
}

} // namespace

// Scans once from left to right, collecting one part at a time: "A""B".C gives the parts A"B and
// C, joined as A"B.C.
QString BareName(const QString& name)
{
    QStringList parts;
    QString part;
    qsizetype i = 0;
    const qsizetype n = name.size();
    while (i < n) {
        const QChar close = closingOf(name.at(i));
        // A quote character opens a quoted part only at the start of that part; in AB"C it is kept
        // as an ordinary character.
        if (!close.isNull() && part.isEmpty()) {
            // A quoted part up to its closing quote; a doubled closing quote is one quote.
            qsizetype j = i + 1;
            QString inner;
            bool closed = false;
            while (j < n) {
                if (name.at(j) == close) {
                    if (j + 1 < n && name.at(j + 1) == close) {
                        inner += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                inner += name.at(j++);
            }
            // The rest of the name, dots included, becomes the last part, so "A.B without a
            // closing quote comes back unchanged.
            if (!closed) {
                // Not a quoted part after all: taken as written.
                part += name.mid(i);
                break;
            }
            part = inner;
            i = j;
            // Anything after the closing quote and before the next dot stays with the part.
            while (i < n && name.at(i) != u'.')
                part += name.at(i++);
            continue;
        }
        if (name.at(i) == u'.') {
            parts << part;
            part.clear();
            ++i;
            continue;
        }
        part += name.at(i++);
    }
    // The last part has no dot after it to store it; it is added even when empty, so "A." keeps
    // its final dot.
    parts << part;
    return parts.join(QLatin1Char('.'));
}

bool IsFieldKey(const QString& key, const QString& table, const QString& field)
{
    return BareName(key) == BareName(table) + QLatin1Char('.') + BareName(field);
}

bool SameName(const QString& a, const QString& b)
{
    // Identical spellings skip the unquoting.
    return a == b || BareName(a) == BareName(b);
}

} // namespace QuerySql
