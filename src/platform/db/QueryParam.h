#pragma once
// One named parameter of a query: the value bound for every ":name" of that name in the
// SQL text. Its type is the value's own (DataType() maps it onto FieldType) unless one is
// set, which also types a null so that servers that type their parameters accept it.

#include "platform/db/FieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace plat {

class QueryParam {
public:
    explicit QueryParam(QString name) : m_name(std::move(name)) {}

    const QString& Name() const { return m_name; }

    const QVariant& Value() const { return m_value; }
    void setValue(const QVariant& v) { m_value = v; }
    bool IsNull() const { return m_value.isNull(); }
    void Clear() { m_value = QVariant(); }

    QString AsString() const { return m_value.toString(); }
    int AsInteger() const { return m_value.toInt(); }
    qint64 AsLargeInt() const { return m_value.toLongLong(); }
    double AsFloat() const { return m_value.toDouble(); }
    bool AsBoolean() const { return m_value.toBool(); }
    QDateTime AsDateTime() const { return m_value.toDateTime(); }
    QByteArray AsBytes() const { return m_value.toByteArray(); }
    void setAsString(const QString& v) { m_value = v; }
    void setAsInteger(int v) { m_value = v; }
    void setAsLargeInt(qint64 v) { m_value = QVariant::fromValue(v); }
    void setAsFloat(double v) { m_value = v; }
    void setAsBoolean(bool v) { m_value = v; }
    void setAsDate(const QDate& v) { m_value = v; }
    void setAsTime(const QTime& v) { m_value = v; }
    void setAsDateTime(const QDateTime& v) { m_value = v; }
    void setAsBytes(const QByteArray& v) { m_value = v; }

    // The set type, else the value's (ftUnknown for an untyped null).
    FieldType DataType() const;
    void setDataType(FieldType t) { m_dataType = t; }

    // The value as it is bound: a null of the parameter's type for a null.
    QVariant boundValue() const;

private:
    QString m_name;
    QVariant m_value;
    FieldType m_dataType = FieldType::ftUnknown;
};

} // namespace plat
