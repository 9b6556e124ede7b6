#include "FieldType.h"

#include <array>

namespace plat {

namespace {

constexpr std::array<const char*, fieldTypeCount> kNames = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
    "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
    "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
    "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",
    "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
    "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
    "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte",
    "ftExtended", "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject",
    "ftSingle"};

static_assert(int(FieldType::ftSingle) == fieldTypeCount - 1);

} // namespace

QString fieldTypeName(FieldType type)
{
    const int i = int(type);
    return i >= 0 && i < fieldTypeCount ? QString::fromLatin1(kNames[size_t(i)]) : QString();
}

FieldType fieldTypeFromName(const QString& name, bool* ok)
{
    for (int i = 0; i < fieldTypeCount; ++i) {
        if (name.compare(QLatin1String(kNames[size_t(i)]), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return FieldType(i);
        }
    }
    if (ok)
        *ok = false;
    return FieldType::ftUnknown;
}

FieldType fieldTypeFromOrdinal(int ordinal, bool* ok)
{
    const bool valid = ordinal >= 0 && ordinal < fieldTypeCount;
    if (ok)
        *ok = valid;
    return valid ? FieldType(ordinal) : FieldType::ftUnknown;
}

ValueKind valueKindOf(FieldType type)
{
    using enum FieldType;
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftLongWord: case ftShortint: case ftByte:
        return ValueKind::Integer;
    case ftBoolean:
        return ValueKind::Boolean;
    case ftFloat: case ftCurrency: case ftFMTBcd: case ftExtended: case ftSingle:
        return ValueKind::Float;
    case ftBCD:
        return ValueKind::Currency;
    case ftDate:
        return ValueKind::Date;
    case ftTime:
        return ValueKind::Time;
    case ftDateTime: case ftTimeStamp: case ftOraTimeStamp: case ftTimeStampOffset:
        return ValueKind::DateTime;
    case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString:
    case ftOraClob: case ftGuid: case ftFixedWideChar: case ftWideMemo:
        return ValueKind::Text;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftDataSet: case ftOraBlob: case ftStream:
        return ValueKind::Bytes;
    default:
        return ValueKind::Variant;
    }
}

StorageKind storageKindOf(FieldType type)
{
    switch (valueKindOf(type)) {
    case ValueKind::Float:
        return StorageKind::Double;
    case ValueKind::Text:
        return StorageKind::Text;
    case ValueKind::Bytes:
        return StorageKind::Bytes;
    case ValueKind::Variant:
        return StorageKind::Variant;
    default:
        return StorageKind::Int64;
    }
}

bool isTextType(FieldType type) { return valueKindOf(type) == ValueKind::Text; }

bool isMemoType(FieldType type)
{
    using enum FieldType;
    return type == ftMemo || type == ftFmtMemo || type == ftWideMemo || type == ftOraClob;
}

bool isSizedTextType(FieldType type) { return isTextType(type) && !isMemoType(type); }

bool isBlobType(FieldType type) { return valueKindOf(type) == ValueKind::Bytes; }

bool isNumericType(FieldType type)
{
    const ValueKind k = valueKindOf(type);
    return k == ValueKind::Integer || k == ValueKind::Float || k == ValueKind::Currency;
}

bool isDateTimeType(FieldType type)
{
    const ValueKind k = valueKindOf(type);
    return k == ValueKind::Date || k == ValueKind::Time || k == ValueKind::DateTime;
}

} // namespace plat
