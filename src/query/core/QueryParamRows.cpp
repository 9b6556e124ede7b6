/*
 * Converts one parameter value between the forms it takes on its way from a field to a rule or a
 * statement. A field type or a rule code picks the row type, editorValue prepares what the editor
 * shows, and boundValue turns the edited value into the typed one. ruleValueText and displayText
 * then make texts of it, one for storage and one for reading. Date and time values of whatever
 * origin pass through asDateTime, and the caller's format settings are handed down to each
 * conversion that needs them.
 */
#include "query/core/QueryParamRows.h"

#include "platform/db/FieldType.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/ui/LangText.h"
#include "project/core/LoadRuleParams.h"

#include <QDateTime>
#include <QStringList>

namespace paramrows {

using plat::FieldType;

// Field types without a case of their own become Variant, which is edited and bound as text. Word
// and LongWord count as decimals here, unlike the other whole-number types.
RowType rowTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftMemo:
    case FieldType::ftFmtMemo:
    case FieldType::ftFixedChar:
    case FieldType::ftWideString:
    case FieldType::ftFixedWideChar:
    case FieldType::ftWideMemo:
        return RowType::String;
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftAutoInc:
    case FieldType::ftLargeint:
    case FieldType::ftShortint:
        return RowType::Integer;
    case FieldType::ftSingle:
    case FieldType::ftWord:
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftADT:
    case FieldType::ftFMTBcd:
    case FieldType::ftLongWord:
        return RowType::Float;
    case FieldType::ftDate:
        return RowType::Date;
    case FieldType::ftTime:
        return RowType::Time;
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
    case FieldType::ftOraTimeStamp:
        return RowType::DateTime;
    case FieldType::ftBoolean:
        return RowType::Bool;
    default:
        return RowType::Variant;
    }
}

// The rule codes run in another order than RowType, so a cast would not do: Integer is 1 as a row
// type but 5 as a code. String and Variant share code 0.
int ruleTypeCode(RowType type)
{
    switch (type) {
    case RowType::Date:
        return 1;
    case RowType::DateTime:
        return 2;
    case RowType::Time:
        return 3;
    case RowType::Bool:
        return 4;
    case RowType::Integer:
        return 5;
    case RowType::Float:
        return 6;
    default:
        return 0;
    }
}

// Inverse of ruleTypeCode except for Variant, which was stored as 0 and so comes back as String.
RowType rowTypeOfRuleCode(int code)
{
    switch (code) {
    case 1:
        return RowType::Date;
    case 2:
        return RowType::DateTime;
    case 3:
        return RowType::Time;
    case 4:
        return RowType::Bool;
    case 5:
        return RowType::Integer;
    case 6:
        return RowType::Float;
    default:
        return RowType::String;
    }
}

QString captionSuffix(RowType type)
{
    switch (type) {
    case RowType::Integer:
        return QStringLiteral("[Integer]");
    case RowType::Float:
        return QStringLiteral("[Float]");
    case RowType::Date:
        return QStringLiteral("[Date]");
    case RowType::Time:
        return QStringLiteral("[Time]");
    case RowType::DateTime:
        return QStringLiteral("[DateTime]");
    case RowType::Bool:
        return QStringLiteral("[Bool]");
    default:
        return QStringLiteral("[String]");
    }
}

// The position in this list must equal the RowType value, so a new row type needs its name at the
// same index: "DateTime" stands at 5, as RowType::DateTime does.
QStringList typeNames()
{
    return { QStringLiteral("String"), QStringLiteral("Integer"), QStringLiteral("Float"),
        QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("DateTime"),
        QStringLiteral("Bool"), QStringLiteral("Variant") };
}

namespace {

// These rows keep plain text in Row::value until boundValue converts it, so a number row can hold
// text that is no number.
bool isTextRow(RowType type)
{
    return type == RowType::String || type == RowType::Variant || type == RowType::Integer
        || type == RowType::Float;
}

// Brings a typed value or a text to one date and time. A date alone gets midnight and a time alone
// gets today's date, so that callers can take the part they need; an invalid result means there
// was nothing readable.
QDateTime asDateTime(const QVariant& v, const plat::FormatSettings& fs)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QTime)
        return QDateTime(QDate::currentDate(), v.toTime());
    QDateTime dt;
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return {};
    QVariant read;
    // Code 2 reads a date with time and code 3 a time alone. The fuller form is tried first, and a
    // text that reads only as a time is completed with today's date.
    if (ruleparams::QueryParamParams::readValue(t, 2, fs, read))
        return read.toDateTime();
    if (ruleparams::QueryParamParams::readValue(t, 3, fs, read))
        return QDateTime(QDate::currentDate(), read.toTime());
    return dt;
}

} // namespace

QVariant editorValue(RowType type, const QVariant& current, const plat::FormatSettings& fs)
{
    if (current.isNull() || !current.isValid())
        return {};
    switch (type) {
    case RowType::Date: {
        const QDateTime dt = asDateTime(current, fs);
        return dt.isValid() ? QVariant(dt.date()) : QVariant();
    }
    case RowType::Time: {
        const QDateTime dt = asDateTime(current, fs);
        return dt.isValid() ? QVariant(dt.time()) : QVariant();
    }
    case RowType::DateTime: {
        const QDateTime dt = asDateTime(current, fs);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case RowType::Bool: {
        if (current.metaType().id() == QMetaType::Bool)
            return current.toBool();
        QVariant read;
        if (ruleparams::QueryParamParams::readValue(current.toString(), 4, fs, read))
            return read;
        // A value the rule reader does not take is judged as a whole number: non-zero is true, and
        // a text that is no number yields 0 and so false.
        return current.toLongLong() != 0;
    }
    case RowType::Float: {
        bool ok = false;
        const double d = current.toDouble(&ok);
        // A typed number is written with the decimal separator of fs, so 3.5 shows as "3,5" where
        // that is the comma. A value that is already text passes unchanged, since it may be in the
        // locale's form.
        if (current.metaType().id() != QMetaType::QString && ok)
            return plat::FloatToStr(d, fs);
        return current.toString();
    }
    default:
        return current.toString();
    }
}

bool hasValue(const Row& row)
{
    if (!isTextRow(row.type))
        return true;
    return !row.value.toString().trimmed().isEmpty();
}

bool boundValue(const Row& row, const plat::FormatSettings& fs, QVariant& out, QString* error)
{
    // Leaves out untouched and fills error only when the caller gave one; ruleValueText passes
    // null because it needs no message.
    const auto fail = [&](const QString& text) {
        if (error)
            *error
                = plat::txt("TFitsParamQV_BadValue", "Il valore \"%1\" del parametro %2 non è %3")
                      .arg(text, row.name, captionSuffix(row.type));
        return false;
    };
    if (isTextRow(row.type)) {
        const QString text = row.value.toString();
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            out = QVariant();
            return true;
        }
        if (row.type == RowType::Integer) {
            bool ok = false;
            // QString reads whole numbers by the C locale, so "1200" is taken and a text with a
            // decimal part is refused, whatever separators fs holds.
            const qlonglong v = t.toLongLong(&ok);
            if (!ok)
                return fail(text);
            out = v;
            return true;
        }
        if (row.type == RowType::Float) {
            double v = 0;
            if (!plat::TryStrToFloat(t, v, fs))
                return fail(text);
            out = v;
            return true;
        }
        // The text is bound as typed, with its outer blanks; trimming served only to tell a blank
        // text, which binds NULL.
        out = text;
        return true;
    }
    switch (row.type) {
    case RowType::Date: {
        const QDateTime dt = asDateTime(row.value, fs);
        if (!dt.isValid())
            return fail(row.value.toString());
        out = dt.date();
        return true;
    }
    case RowType::Time: {
        const QDateTime dt = asDateTime(row.value, fs);
        if (!dt.isValid())
            return fail(row.value.toString());
        out = dt.time();
        return true;
    }
    case RowType::DateTime: {
        const QDateTime dt = asDateTime(row.value, fs);
        if (!dt.isValid())
            return fail(row.value.toString());
        out = dt;
        return true;
    }
    case RowType::Bool:
        out = row.value.toBool();
        return true;
    default:
        out = row.value;
        return true;
    }
}

QString ruleValueText(const Row& row, const plat::FormatSettings& fs)
{
    QVariant v;
    // A text that does not read as the row's type is kept as typed instead of being lost, so the
    // rule may hold a text that is not in the locale-free form.
    if (!boundValue(row, fs, v, nullptr))
        return row.value.toString();
    return ruleparams::QueryParamParams::writeValue(v, ruleTypeCode(row.type));
}

QString displayText(RowType type, const QVariant& value, const plat::FormatSettings& fs)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case RowType::Date:
    case RowType::Time:
    case RowType::DateTime: {
        const QDateTime dt = asDateTime(value, fs);
        // A value that reads as no date or time is shown as its own text, so the reader still sees
        // what the parameter holds.
        if (!dt.isValid())
            return value.toString();
        if (type == RowType::Date)
            return plat::DateToStr(dt.date(), fs);
        if (type == RowType::Time)
            return plat::TimeToStr(dt.time(), fs);
        return plat::DateTimeToStr(dt, fs);
    }
    case RowType::Bool:
        // Going through editorValue makes texts and numbers count as booleans by the same rule as
        // in the editor.
        return editorValue(type, value, fs).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case RowType::Float:
        return editorValue(type, value, fs).toString();
    default:
        return value.toString();
    }
}

} // namespace paramrows
