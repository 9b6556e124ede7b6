#pragma once
// The data types of dataset fields. The enumerators and their order are those of the
// data-access library the rest of the system was designed against, so that a type's
// ordinal (stored in files and settings) and its name ("ftWideString") mean the same here.

#include <QString>

namespace plat {

enum class FieldType : unsigned char {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
    ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo,
    ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection,
    ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle
};

inline constexpr int fieldTypeCount = 52;

// How a field's values behave: what a getter converts from and a setter converts to.
enum class ValueKind : unsigned char {
    Integer,  // whole numbers (all integer types and auto-increment)
    Boolean,
    Float,    // double (ftFloat, ftCurrency, ftExtended, ftSingle, ftFMTBcd)
    Currency, // exact fixed point with four decimals (ftBCD)
    Date,     // a calendar day
    Time,     // a time of day
    DateTime, // a day and a time (also the time-stamp types)
    Text,     // strings, memos, GUIDs
    Bytes,    // byte strings, blobs and nested datasets (our own stream in the cell)
    Variant   // anything else, kept as a QVariant
};

// How a column keeps its cells (see RecordStore): one of five typed vectors.
enum class StorageKind : unsigned char { Int64, Double, Text, Bytes, Variant };

// "ftWideString" for FieldType::ftWideString; "" for a value out of range.
QString fieldTypeName(FieldType type);
// The type of a name ("ftInteger", case-insensitive); ftUnknown and ok = false when the name
// is none of the 52.
FieldType fieldTypeFromName(const QString& name, bool* ok = nullptr);
// The type of an ordinal 0..51; ftUnknown and ok = false otherwise.
FieldType fieldTypeFromOrdinal(int ordinal, bool* ok = nullptr);

ValueKind valueKindOf(FieldType type);
StorageKind storageKindOf(FieldType type);

// Text, memo and GUID types.
bool isTextType(FieldType type);
// Memo-like text types whose values have no length limit (ftMemo, ftFmtMemo, ftWideMemo,
// ftOraClob).
bool isMemoType(FieldType type);
// Types whose Size is a length limit for text (ftString, ftWideString, ftFixedChar,
// ftFixedWideChar, ftGuid).
bool isSizedTextType(FieldType type);
// Byte-valued types (ftBytes, ftVarBytes and every blob kind, ftDataSet, ftStream).
bool isBlobType(FieldType type);
// Integer, float and fixed-point types.
bool isNumericType(FieldType type);
// ftDate, ftTime, ftDateTime and the time-stamp types.
bool isDateTimeType(FieldType type);

} // namespace plat
