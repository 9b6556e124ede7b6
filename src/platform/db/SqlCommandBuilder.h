#pragma once
// The statements that write a dataset's rows into one table of a database: INSERT, UPDATE,
// DELETE and SELECT by key, with every identifier quoted by the driver's rules and every
// value a placeholder. The updatable query and the batch move's table writer both build
// their statements here, so that both quote and bind the same way.
//
// Placeholders: Positional gives "?" everywhere (values are bound in the order of the
// statement's placeholders: the value fields first, then the where fields). Named gives
// ":v1", ":v2", ... for the value fields (1-based in the order given) and ":k1", ":k2", ...
// for the where fields, so that a statement built once can be bound by name.
//
// A where field whose value is null cannot be compared with "=": the where builders take an
// optional list of flags (one per where field, missing entries false) and write "x IS NULL"
// without a placeholder for a flagged field. The binders skip the same fields when they are
// given the same flags, so the placeholders and values stay aligned.

#include "platform/db/RowId.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QSqlQuery;

namespace plat {

class DataSet;
class Field;

enum class PlaceholderStyle : unsigned char { Positional, Named };

class SqlCommandBuilder {
public:
    // table may be qualified ("schema.table"); each part is quoted unless it already is.
    SqlCommandBuilder(const QString& driverName, const QString& table,
        PlaceholderStyle style = PlaceholderStyle::Positional);

    const QString& driverName() const { return m_driverName; }
    PlaceholderStyle style() const { return m_style; }
    // The table as it appears in the statements (quoted, qualified as given).
    const QString& quotedTable() const { return m_quotedTable; }
    // One identifier quoted by the driver's rules.
    QString quote(const QString& name) const;

    // INSERT INTO t (a, b) VALUES (?, ?)
    QString insertSql(const QStringList& fields) const;
    // UPDATE t SET a = ?, b = ? WHERE k = ? [AND m IS NULL]
    QString updateSql(const QStringList& setFields, const QStringList& whereFields,
        const QList<bool>& whereNull = {}) const;
    // DELETE FROM t WHERE k = ?
    QString deleteSql(const QStringList& whereFields, const QList<bool>& whereNull = {}) const;
    // SELECT a, b FROM t WHERE k = ?; an empty selectFields selects "*".
    QString selectByKeySql(const QStringList& keyFields, const QStringList& selectFields = {},
        const QList<bool>& keyNull = {}) const;
    // " WHERE a = ? AND b IS NULL" (with its leading blank); "" for no fields.
    QString whereClause(const QStringList& whereFields, const QList<bool>& whereNull = {}) const;

    // Placeholder names of the named style (":v3", ":k1"); "?" in the positional style.
    QString valuePlaceholder(int index) const;
    QString wherePlaceholder(int index) const;

    // Binds the values of fields in row (Field::valueAt) onto query, in the order of the
    // fields: by name (":v<i>") in the named style, by position (addBindValue) in the
    // positional one. A null cell is bound as a null of the field's type. Call the value
    // binder before the where binder for an UPDATE in the positional style.
    void bindValues(QSqlQuery& query, const std::vector<const Field*>& fields, RowId row) const;
    // The same for where fields; fields flagged in whereNull are skipped (their IS NULL
    // takes no placeholder).
    void bindWhere(QSqlQuery& query, const std::vector<const Field*>& fields, RowId row,
        const QList<bool>& whereNull = {}) const;
    // Plain values bound the same way (values[i] for value field i or where field i).
    void bindValueList(QSqlQuery& query, const QVariantList& values) const;
    void bindWhereList(
        QSqlQuery& query, const QVariantList& values, const QList<bool>& whereNull = {}) const;

    // The null flags of where fields in row: true where the cell is null.
    static QList<bool> nullFlags(const std::vector<const Field*>& fields, RowId row);
    // A cell as a value to bind: the stored value, or a typed null for a null cell.
    static QVariant bindableValue(const Field& field, RowId row);
    // The refusal of a null for a NOT NULL column, in the words Firebird's server uses: its
    // Qt driver would write the type's empty value instead, so the writers refuse it first.
    static QString nullRefusal(const QString& quotedTable, const QString& quotedColumn);

private:
    QString m_driverName;
    QString m_quotedTable;
    PlaceholderStyle m_style;
};

} // namespace plat
