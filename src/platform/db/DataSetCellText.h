#pragma once
// The text forms of stored cells that the readable dataset files (XML, JSON) use, and the
// tagged subset of values a variant cell keeps in every dataset file. The forms are fixed
// and independent of the locale (docs/formats.md):
//
//   integers  decimal ("-42");          booleans "true" / "false"
//   floats    shortest text that reads back to the same double ("0.1", "1e+300");
//             "NaN", "INF", "-INF"
//   ftBCD     exact decimal with up to four decimals ("-12.5", "0.0001")
//   dates     "2024-02-29", times "13:05:09" or "13:05:09.250", date-times
//             "2024-02-29T13:05:09.250" (wall clock, no zone; a year outside 0..9999 has as
//             many digits as it needs and a leading "-" when negative)

#include "platform/db/FieldType.h"
#include "platform/db/RowId.h"

#include <QString>
#include <QVariant>

namespace plat {

class RecordStore;

class DataSetCellText {
public:
    // Tags of the values a variant cell keeps; the numbers are those of the binary stream.
    enum VariantTag : quint8 {
        vtNull = 0,
        vtBool,
        vtInt,
        vtUInt,
        vtDouble,
        vtString,
        vtBytes,
        vtDate,
        vtTime,
        vtDateTime
    };
    static constexpr quint8 kVariantTagCount = 10;

    // The tag a value is kept under: every signed integer type as vtInt, every unsigned one
    // as vtUInt, float and double as vtDouble, QChar and QString as vtString; any other type
    // is kept as its text (vtString), the only lossy case.
    static VariantTag variantTagOf(const QVariant& v);
    // "null", "bool", "int", "uint", "double", "string", "bytes", "date", "time", "datetime".
    static QString variantTagName(VariantTag tag);
    static bool variantTagFromName(QStringView name, VariantTag& tag);
    // The text of a variant (bytes as Base64) and the variant of a text; false when the
    // text is no value of the tag.
    static QString variantText(const QVariant& v, VariantTag tag);
    static bool variantFromText(VariantTag tag, QStringView text, QVariant& out);

    // The text of a non-null cell of a column whose values are numbers, booleans, dates or
    // texts (every kind but Bytes and Variant).
    static QString cellText(const RecordStore& store, int col, RowId row, FieldType type);
    // Stores the value of text into that cell; false when the text is no value of the type.
    static bool setCellText(
        RecordStore& store, int col, RowId row, FieldType type, QStringView text);

    static QString doubleText(double v);
    static bool parseDouble(QStringView text, double& out);
    // scaled is the value times 10000, as ftBCD cells keep it.
    static QString currencyText(qint64 scaled);
    static bool parseCurrency(QStringView text, qint64& scaled);
    // A date cell (milliseconds from 1899-12-30, see DateCell.h): a date-only text for a
    // date at midnight of a ValueKind::Date field, a time-only text for a time within the
    // first day of a ValueKind::Time field, the date-time text otherwise.
    static QString dateCellText(ValueKind kind, qint64 cell);
    // Reads any of the three forms; false for a date whose cell does not fit 64 bits.
    static bool parseDateCell(QStringView text, qint64& cell);
};

} // namespace plat
