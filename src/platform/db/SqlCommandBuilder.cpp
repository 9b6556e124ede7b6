#include "SqlCommandBuilder.h"

#include "platform/db/Field.h"
#include "platform/db/SqlIdentifier.h"

#include <QMetaType>
#include <QSqlQuery>

namespace plat {

namespace {

bool flagged(const QList<bool>& flags, qsizetype i)
{
    return i < flags.size() && flags[i];
}

// The Qt type a null of this field is bound as, so that drivers that type their parameters
// (PostgreSQL, Firebird) see the column's kind rather than an untyped null.
QMetaType nullTypeOf(const Field& f)
{
    switch (f.Kind()) {
    case ValueKind::Integer:
        return QMetaType(QMetaType::LongLong);
    case ValueKind::Boolean:
        return QMetaType(QMetaType::Bool);
    case ValueKind::Float:
    case ValueKind::Currency:
        return QMetaType(QMetaType::Double);
    case ValueKind::Date:
        return QMetaType(QMetaType::QDate);
    case ValueKind::Time:
        return QMetaType(QMetaType::QTime);
    case ValueKind::DateTime:
        return QMetaType(QMetaType::QDateTime);
    case ValueKind::Bytes:
        return QMetaType(QMetaType::QByteArray);
    case ValueKind::Text:
        return QMetaType(QMetaType::QString);
    case ValueKind::Variant:
        break;
    }
    return QMetaType();
}

} // namespace

SqlCommandBuilder::SqlCommandBuilder(
    const QString& driverName, const QString& table, PlaceholderStyle style)
    : m_driverName(driverName)
    , m_style(style)
{
    const SqlSyntax syntax = sqlSyntaxOf(driverName);
    QStringList parts = splitQualifiedName(syntax, table.trimmed());
    for (QString& p : parts)
        if (!isQuotedIdentifier(syntax, p))
            p = quoteIdentifier(syntax, p);
    m_quotedTable = parts.join(u'.');
}

QString SqlCommandBuilder::quote(const QString& name) const
{
    return quoteIdentifier(m_driverName, name);
}

QString SqlCommandBuilder::valuePlaceholder(int index) const
{
    return m_style == PlaceholderStyle::Named ? QStringLiteral(":v%1").arg(index + 1)
                                              : QStringLiteral("?");
}

QString SqlCommandBuilder::wherePlaceholder(int index) const
{
    return m_style == PlaceholderStyle::Named ? QStringLiteral(":k%1").arg(index + 1)
                                              : QStringLiteral("?");
}

QString SqlCommandBuilder::insertSql(const QStringList& fields) const
{
    QStringList names;
    QStringList marks;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        names << quote(fields[i]);
        marks << valuePlaceholder(int(i));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(m_quotedTable, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString SqlCommandBuilder::whereClause(
    const QStringList& whereFields, const QList<bool>& whereNull) const
{
    if (whereFields.isEmpty())
        return {};
    QStringList terms;
    for (qsizetype i = 0; i < whereFields.size(); ++i) {
        if (flagged(whereNull, i))
            terms << quote(whereFields[i]) + QStringLiteral(" IS NULL");
        else
            terms << quote(whereFields[i]) + QStringLiteral(" = ") + wherePlaceholder(int(i));
    }
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

QString SqlCommandBuilder::updateSql(const QStringList& setFields, const QStringList& whereFields,
    const QList<bool>& whereNull) const
{
    QStringList sets;
    for (qsizetype i = 0; i < setFields.size(); ++i)
        sets << quote(setFields[i]) + QStringLiteral(" = ") + valuePlaceholder(int(i));
    return QStringLiteral("UPDATE %1 SET %2").arg(m_quotedTable, sets.join(QStringLiteral(", ")))
        + whereClause(whereFields, whereNull);
}

QString SqlCommandBuilder::deleteSql(
    const QStringList& whereFields, const QList<bool>& whereNull) const
{
    return QStringLiteral("DELETE FROM ") + m_quotedTable + whereClause(whereFields, whereNull);
}

QString SqlCommandBuilder::selectByKeySql(
    const QStringList& keyFields, const QStringList& selectFields, const QList<bool>& keyNull) const
{
    QString columns;
    if (selectFields.isEmpty()) {
        columns = QStringLiteral("*");
    } else {
        QStringList names;
        for (const QString& f : selectFields)
            names << quote(f);
        columns = names.join(QStringLiteral(", "));
    }
    return QStringLiteral("SELECT %1 FROM %2").arg(columns, m_quotedTable)
        + whereClause(keyFields, keyNull);
}

QVariant SqlCommandBuilder::bindableValue(const Field& field, RowId row)
{
    if (field.isNullAt(row))
        return QVariant(nullTypeOf(field));
    return field.valueAt(row);
}

QString SqlCommandBuilder::nullRefusal(const QString& quotedTable, const QString& quotedColumn)
{
    return QStringLiteral("validation error for column %1.%2, value \"*** null ***\"")
        .arg(quotedTable, quotedColumn);
}

QList<bool> SqlCommandBuilder::nullFlags(const std::vector<const Field*>& fields, RowId row)
{
    QList<bool> out;
    out.reserve(qsizetype(fields.size()));
    for (const Field* f : fields)
        out << f->isNullAt(row);
    return out;
}

void SqlCommandBuilder::bindValues(
    QSqlQuery& query, const std::vector<const Field*>& fields, RowId row) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const QVariant v = bindableValue(*fields[i], row);
        if (m_style == PlaceholderStyle::Named)
            query.bindValue(valuePlaceholder(int(i)), v);
        else
            query.addBindValue(v);
    }
}

void SqlCommandBuilder::bindWhere(QSqlQuery& query, const std::vector<const Field*>& fields,
    RowId row, const QList<bool>& whereNull) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (flagged(whereNull, qsizetype(i)))
            continue;
        const QVariant v = bindableValue(*fields[i], row);
        if (m_style == PlaceholderStyle::Named)
            query.bindValue(wherePlaceholder(int(i)), v);
        else
            query.addBindValue(v);
    }
}

void SqlCommandBuilder::bindValueList(QSqlQuery& query, const QVariantList& values) const
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (m_style == PlaceholderStyle::Named)
            query.bindValue(valuePlaceholder(int(i)), values[i]);
        else
            query.addBindValue(values[i]);
    }
}

void SqlCommandBuilder::bindWhereList(
    QSqlQuery& query, const QVariantList& values, const QList<bool>& whereNull) const
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (flagged(whereNull, i))
            continue;
        if (m_style == PlaceholderStyle::Named)
            query.bindValue(wherePlaceholder(int(i)), values[i]);
        else
            query.addBindValue(values[i]);
    }
}

} // namespace plat
