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

namespace {

enum class Read { TriggerNames, ConstraintNames, TriggerSource, ConstraintSource };

// One catalogue question about a table, asked in each spelling of its name until one answers.
QStringList tableObjects(
    plat::Connection& c, const QString& table, Read what, const QString& object)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    const TableName name = tableName(syntax, table);
    for (const QString& spelling : name.spellings) {
        QString sql;
        QVariantList params;
        switch (kind) {
        case DriverKind::PostgreSQL: {
            const QString rel = QStringLiteral(
                "JOIN pg_class t ON t.oid = x.%1 JOIN pg_namespace n ON n.oid = t.relnamespace "
                "WHERE t.relname = ? AND n.nspname = COALESCE(NULLIF(?, ''), current_schema()) ");
            params = { spelling, name.schema };
            if (what == Read::TriggerNames)
                sql = QStringLiteral("SELECT x.tgname FROM pg_trigger x ") + rel.arg(u"tgrelid")
                    + QStringLiteral("AND NOT x.tgisinternal ORDER BY 1");
            else if (what == Read::ConstraintNames)
                sql = QStringLiteral("SELECT x.conname FROM pg_constraint x ")
                    + rel.arg(u"conrelid") + QStringLiteral("ORDER BY 1");
            else if (what == Read::TriggerSource)
                sql = QStringLiteral("SELECT pg_get_triggerdef(x.oid, true) FROM pg_trigger x ")
                    + rel.arg(u"tgrelid") + QStringLiteral("AND x.tgname = ?");
            else
                sql = QStringLiteral(
                          "SELECT pg_get_constraintdef(x.oid, true) FROM pg_constraint x ")
                    + rel.arg(u"conrelid") + QStringLiteral("AND x.conname = ?");
            break;
        }
        case DriverKind::MySQL:
            params = { name.schema, spelling };
            if (what == Read::TriggerNames)
                sql = QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                     "EVENT_OBJECT_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                                     "AND EVENT_OBJECT_TABLE = ? ORDER BY 1");
            else if (what == Read::ConstraintNames)
                sql = QStringLiteral(
                    "SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS "
                    "WHERE TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                    "AND TABLE_NAME = ? ORDER BY 1");
            else if (what == Read::TriggerSource)
                sql = QStringLiteral("SELECT CONCAT(ACTION_TIMING, ' ', EVENT_MANIPULATION, ' ', "
                                     "ACTION_STATEMENT) FROM information_schema.TRIGGERS WHERE "
                                     "EVENT_OBJECT_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                                     "AND EVENT_OBJECT_TABLE = ? AND TRIGGER_NAME = ?");
            else
                sql = QStringLiteral(
                    "SELECT CONSTRAINT_TYPE FROM information_schema.TABLE_CONSTRAINTS "
                    "WHERE TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                    "AND TABLE_NAME = ? AND CONSTRAINT_NAME = ?");
            break;
        case DriverKind::Firebird:
        case DriverKind::InterBase:
            params = { spelling };
            if (what == Read::TriggerNames)
                sql = QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE "
                                     "RDB$RELATION_NAME = ? AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                     "ORDER BY 1");
            else if (what == Read::ConstraintNames)
                sql = QStringLiteral(
                    "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
                    "WHERE RDB$RELATION_NAME = ? AND RDB$CONSTRAINT_TYPE <> 'NOT NULL' "
                    "ORDER BY 1");
            else if (what == Read::TriggerSource)
                sql = QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE "
                                     "RDB$RELATION_NAME = ? AND TRIM(RDB$TRIGGER_NAME) = ?");
            else
                sql = QStringLiteral(
                    "SELECT TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS "
                    "WHERE RDB$RELATION_NAME = ? AND TRIM(RDB$CONSTRAINT_NAME) = ?");
            break;
        case DriverKind::SQLite:
            // SQLite names no constraints in its catalogue; its triggers are in sqlite_master.
            if (what == Read::ConstraintNames || what == Read::ConstraintSource)
                return {};
            params = { spelling };
            sql = what == Read::TriggerNames
                ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                 "tbl_name = ? ORDER BY name")
                : QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND "
                                 "tbl_name = ? AND name = ?");
            break;
        default:
            return {};
        }
        if (what == Read::TriggerSource || what == Read::ConstraintSource)
            params << object;
        QStringList out = firstColumn(c, sql, params);
        if (!out.isEmpty())
            return out;
    }
    return {};
}

} // namespace

namespace catalogue {

QStringList triggerNames(plat::Connection& c, const QString& table)
{
    return tableObjects(c, table, Read::TriggerNames, {});
}

QStringList constraintNames(plat::Connection& c, const QString& table)
{
    return tableObjects(c, table, Read::ConstraintNames, {});
}

QString triggerSource(plat::Connection& c, const QString& table, const QString& name)
{
    return tableObjects(c, table, Read::TriggerSource, name).value(0);
}

QString constraintSource(plat::Connection& c, const QString& table, const QString& name)
{
    return tableObjects(c, table, Read::ConstraintSource, name).value(0);
}

} // namespace catalogue

namespace catalogue {

std::vector<ForeignKey> foreignKeys(plat::Connection& c, const QString& table)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    const TableName name = tableName(syntax, table);
    // Each query gives one row per column pair: name, column, referenced table, referenced
    // column, delete rule, update rule, ordered by name and position in the key.
    for (const QString& spelling : name.spellings) {
        QString sql;
        QVariantList params;
        switch (kind) {
        case DriverKind::PostgreSQL:
            sql = QStringLiteral(
                "SELECT x.conname, a.attname, ft.relname, fa.attname, "
                "CASE x.confdeltype WHEN 'c' THEN 'CASCADE' ELSE '' END, "
                "CASE x.confupdtype WHEN 'c' THEN 'CASCADE' ELSE '' END "
                "FROM pg_constraint x JOIN pg_class t ON t.oid = x.conrelid "
                "JOIN pg_namespace n ON n.oid = t.relnamespace "
                "JOIN pg_class ft ON ft.oid = x.confrelid "
                "CROSS JOIN LATERAL unnest(x.conkey, x.confkey) WITH ORDINALITY AS k(col, fcol, "
                "ord) "
                "JOIN pg_attribute a ON a.attrelid = x.conrelid AND a.attnum = k.col "
                "JOIN pg_attribute fa ON fa.attrelid = x.confrelid AND fa.attnum = k.fcol "
                "WHERE x.contype = 'f' AND t.relname = ? "
                "AND n.nspname = COALESCE(NULLIF(?, ''), current_schema()) "
                "ORDER BY x.conname, k.ord");
            params = { spelling, name.schema };
            break;
        case DriverKind::MySQL:
            sql = QStringLiteral(
                "SELECT k.CONSTRAINT_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_NAME, "
                "k.REFERENCED_COLUMN_NAME, r.DELETE_RULE, r.UPDATE_RULE "
                "FROM information_schema.KEY_COLUMN_USAGE k "
                "JOIN information_schema.REFERENTIAL_CONSTRAINTS r "
                "ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA "
                "AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME AND r.TABLE_NAME = k.TABLE_NAME "
                "WHERE k.TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) AND k.TABLE_NAME = ? "
                "AND k.REFERENCED_TABLE_NAME IS NOT NULL "
                "ORDER BY k.CONSTRAINT_NAME, k.ORDINAL_POSITION");
            params = { name.schema, spelling };
            break;
        case DriverKind::Firebird:
        case DriverKind::InterBase:
            sql = QStringLiteral(
                "SELECT TRIM(rc.RDB$CONSTRAINT_NAME), TRIM(s.RDB$FIELD_NAME), "
                "TRIM(pk.RDB$RELATION_NAME), TRIM(ps.RDB$FIELD_NAME), "
                "TRIM(ref.RDB$DELETE_RULE), TRIM(ref.RDB$UPDATE_RULE) "
                "FROM RDB$RELATION_CONSTRAINTS rc "
                "JOIN RDB$REF_CONSTRAINTS ref ON ref.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
                "JOIN RDB$RELATION_CONSTRAINTS pk "
                "ON pk.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ "
                "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                "JOIN RDB$INDEX_SEGMENTS ps ON ps.RDB$INDEX_NAME = pk.RDB$INDEX_NAME "
                "AND ps.RDB$FIELD_POSITION = s.RDB$FIELD_POSITION "
                "WHERE rc.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND rc.RDB$RELATION_NAME = ? "
                "ORDER BY rc.RDB$CONSTRAINT_NAME, s.RDB$FIELD_POSITION");
            params = { spelling };
            break;
        case DriverKind::SQLite:
            sql = QStringLiteral("SELECT '', \"from\", \"table\", \"to\", on_delete, on_update, id "
                                 "FROM pragma_foreign_key_list(?, ?) ORDER BY id, seq");
            params = { spelling, name.schema.isEmpty() ? QStringLiteral("main") : name.schema };
            break;
        default:
            return {};
        }
        std::vector<ForeignKey> out;
        QString lastKey;
        for (const QVariantList& row : c.queryRows(sql, params)) {
            // SQLite's keys are told apart by their number, the others by their name.
            const QString key
                = kind == DriverKind::SQLite ? row.value(6).toString() : row.value(0).toString();
            if (out.empty() || key != lastKey) {
                ForeignKey fk;
                fk.name = row.value(0).toString().trimmed();
                fk.refTable = row.value(2).toString().trimmed();
                fk.deleteCascade
                    = row.value(4).toString().trimmed().compare(u"CASCADE", Qt::CaseInsensitive)
                    == 0;
                fk.updateCascade
                    = row.value(5).toString().trimmed().compare(u"CASCADE", Qt::CaseInsensitive)
                    == 0;
                out.push_back(fk);
                lastKey = key;
            }
            out.back().fields << row.value(1).toString().trimmed();
            out.back().refFields << row.value(3).toString().trimmed();
        }
        if (!out.empty())
            return out;
    }
    return {};
}

} // namespace catalogue
