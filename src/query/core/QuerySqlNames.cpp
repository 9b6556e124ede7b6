#include "query/core/QuerySqlNames.h"

#include "platform/db/SqlIdentifier.h"

#include <QStringList>

namespace QuerySql {

QString CheckValidFieldName(const plat::SqlSyntax& syntax, const QString& name, bool skip)
{
    if (skip)
        return name;
    static const QString special = QStringLiteral(" #?*%+-$&^!\"\u00A3/()=@.");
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

} // namespace QuerySql
