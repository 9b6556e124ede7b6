#include "platform/db/FieldTypeText.h"

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"

namespace plat {

QString fieldTypeText(const Field& f, TypeTextForm form)
{
    const QString size = QString::number(f.Size());
    const QString precision = QString::number(f.Precision());
    const bool window = form == TypeTextForm::TableWindow;
    switch (f.DataType()) {
    case FieldType::ftString:
        return QStringLiteral("[String (") + size + QStringLiteral(")] ");
    case FieldType::ftWideString:
        return QStringLiteral("[WideString (") + size + QStringLiteral(")] ");
    case FieldType::ftMemo:
        return QStringLiteral("[Memo (") + size + QStringLiteral(")] ");
    case FieldType::ftSmallint:
        return QStringLiteral("[Smallint] ");
    case FieldType::ftInteger:
        return QStringLiteral("[Integer] ");
    case FieldType::ftShortint:
        return QStringLiteral("[Shortint] ");
    case FieldType::ftWord:
        return QStringLiteral("[Word] ");
    case FieldType::ftLongWord:
        return QStringLiteral("[LongWord] ");
    case FieldType::ftLargeint:
        return QStringLiteral("[Largeint] ");
    case FieldType::ftAutoInc:
        return QStringLiteral("[AutoInc] ");
    case FieldType::ftBCD:
        return QStringLiteral("[BCD] (") + precision + u',' + size + u')';
    case FieldType::ftFMTBcd:
        return QStringLiteral("[FMTBcd] (") + precision + u',' + size + u')';
    case FieldType::ftFloat:
        return (window ? QStringLiteral("[Float] ") : QStringLiteral("[Float] (")) + precision
            + u',' + size + u')';
    case FieldType::ftCurrency:
        return QStringLiteral("[Currency] ");
    case FieldType::ftBoolean:
        return QStringLiteral("[Boolean] ");
    case FieldType::ftDate:
        return QStringLiteral("[Date] ");
    case FieldType::ftDateTime:
        return QStringLiteral("[DateTime] ");
    case FieldType::ftVarBytes:
        return QStringLiteral("[VarBytes] ");
    default: {
        const QString name = fieldTypeName(f.DataType());
        return u'[' + (window ? name : name.mid(2)) + u']';
    }
    }
}

} // namespace plat
