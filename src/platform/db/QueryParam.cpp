#include "QueryParam.h"

#include <QMetaType>

namespace plat {

FieldType QueryParam::DataType() const
{
    if (m_dataType != FieldType::ftUnknown || m_value.isNull())
        return m_dataType;
    switch (m_value.metaType().id()) {
    case QMetaType::Bool: return FieldType::ftBoolean;
    case QMetaType::Short: case QMetaType::SChar: return FieldType::ftSmallint;
    case QMetaType::UShort: case QMetaType::UChar: return FieldType::ftWord;
    case QMetaType::Int: return FieldType::ftInteger;
    case QMetaType::UInt: return FieldType::ftLongWord;
    case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: return FieldType::ftLargeint;
    case QMetaType::Float: return FieldType::ftSingle;
    case QMetaType::Double: return FieldType::ftFloat;
    case QMetaType::QDate: return FieldType::ftDate;
    case QMetaType::QTime: return FieldType::ftTime;
    case QMetaType::QDateTime: return FieldType::ftDateTime;
    case QMetaType::QByteArray: return FieldType::ftBlob;
    case QMetaType::QString: return FieldType::ftWideString;
    default: return FieldType::ftVariant;
    }
}

QVariant QueryParam::boundValue() const
{
    if (!m_value.isNull() || m_dataType == FieldType::ftUnknown)
        return m_value;
    switch (valueKindOf(m_dataType)) {
    case ValueKind::Integer: return QVariant(QMetaType(QMetaType::LongLong));
    case ValueKind::Boolean: return QVariant(QMetaType(QMetaType::Bool));
    case ValueKind::Float:
    case ValueKind::Currency: return QVariant(QMetaType(QMetaType::Double));
    case ValueKind::Date: return QVariant(QMetaType(QMetaType::QDate));
    case ValueKind::Time: return QVariant(QMetaType(QMetaType::QTime));
    case ValueKind::DateTime: return QVariant(QMetaType(QMetaType::QDateTime));
    case ValueKind::Text: return QVariant(QMetaType(QMetaType::QString));
    case ValueKind::Bytes: return QVariant(QMetaType(QMetaType::QByteArray));
    case ValueKind::Variant: break;
    }
    return m_value;
}

} // namespace plat
