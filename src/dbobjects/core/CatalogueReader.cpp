#include "dbobjects/core/CatalogueReader.h"

#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/SqlIdentifier.h"

#include <QVariantList>

namespace {

using plat::DriverKind;

struct TableName {
    QString schema; // empty: the default one
    QStringList spellings;
};

TableName tableName(const plat::SqlSyntax& syntax, const QString& table)
{
    const QStringList parts = plat::splitQualifiedName(syntax, table.trimmed());
    TableName out;
    if (parts.isEmpty())
        return out;
    const QString last = parts.last();
    if (parts.size() > 1)
        out.schema = plat::unquoteIdentifier(syntax, parts.at(parts.size() - 2));
    if (plat::isQuotedIdentifier(syntax, last)) {
        out.spellings << plat::unquoteIdentifier(syntax, last);
    } else {
        out.spellings << last;
        const QString folded = plat::foldIdentifierCase(syntax, last);
        if (folded != last)
            out.spellings << folded;
    }
    return out;
}

QStringList firstColumn(plat::Connection& c, const QString& sql, const QVariantList& params)
{
    QStringList out;
    for (const QVariantList& row : c.queryRows(sql, params))
        if (!row.isEmpty())
            out << row.at(0).toString().trimmed();
    return out;
}

} // namespace

namespace catalogue {

QStringList indexNames(plat::Connection& c, const QString& table)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    const TableName name = tableName(syntax, table);
    for (const QString& spelling : name.spellings) {
        QStringList out;
        switch (kind) {
        case DriverKind::PostgreSQL:
            out = firstColumn(c,
                QStringLiteral("SELECT i.relname FROM pg_index x "
                               "JOIN pg_class i ON i.oid = x.indexrelid "
                               "JOIN pg_class t ON t.oid = x.indrelid "
                               "JOIN pg_namespace n ON n.oid = t.relnamespace "
                               "WHERE t.relname = ? AND n.nspname = COALESCE(NULLIF(?, ''), "
                               "current_schema()) ORDER BY i.relname"),
                { spelling, name.schema });
            break;
        case DriverKind::MySQL:
            out = firstColumn(c,
                QStringLiteral("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS "
                               "WHERE TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                               "AND TABLE_NAME = ? ORDER BY INDEX_NAME"),
                { name.schema, spelling });
            break;
        case DriverKind::Firebird:
        case DriverKind::InterBase:
            out = firstColumn(c,
                QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                               "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$INDEX_NAME"),
                { spelling });
            break;
        case DriverKind::SQLite:
            // The schema part names an attached database; SQLite's table-valued pragma takes
            // it as a bound argument.
            out = firstColumn(c,
                QStringLiteral("SELECT name FROM pragma_index_list(?, ?) ORDER BY name"),
                { spelling, name.schema.isEmpty() ? QStringLiteral("main") : name.schema });
            break;
        default:
            return {};
        }
        if (!out.isEmpty())
            return out;
    }
    return {};
}

QStringList storedProcedureNames(plat::Connection& c)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    QStringList out;
    switch (kind) {
    case DriverKind::PostgreSQL: {
        const QString current
            = c.ExecSQLScalar(QStringLiteral("SELECT current_schema()")).toString();
        // Routines of extensions belong to the extension, not to the user.
        for (const QVariantList& row : c.queryRows(
                 QStringLiteral("SELECT DISTINCT n.nspname, p.proname FROM pg_proc p "
                                "JOIN pg_namespace n ON n.oid = p.pronamespace "
                                "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') "
                                "AND n.nspname NOT LIKE 'pg\\_toast%' "
                                "AND n.nspname NOT LIKE 'pg\\_temp%' "
                                "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = "
                                "p.oid AND d.deptype = 'e') "
                                "ORDER BY 1, 2"))) {
            const QString schema = row.at(0).toString();
            const QString routine = row.at(1).toString();
            out << (schema == current ? routine
                                      : plat::quoteIdentifierIfNeeded(syntax, schema) + u'.'
                        + plat::quoteIdentifierIfNeeded(syntax, routine));
        }
        break;
    }
    case DriverKind::MySQL:
        out = firstColumn(c,
            QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES "
                           "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY ROUTINE_NAME"),
            {});
        break;
    case DriverKind::Firebird:
    case DriverKind::InterBase:
        out = firstColumn(c,
            QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$PROCEDURE_NAME"),
            {});
        break;
    default:
        // SQLite has no stored routines; the other drivers' catalogues are not read here.
        break;
    }
    out.removeDuplicates();
    return out;
}

} // namespace catalogue
