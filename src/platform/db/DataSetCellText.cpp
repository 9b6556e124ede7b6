/*
 * Turns values into plain, locale-independent text and reads such text back. Cells of a
 * RecordStore go through cellText and setCellText, where the column's field type decides the form;
 * a loose QVariant goes through variantText and variantFromText, which also need a tag, since a
 * text such as "1" could be an integer, a double or a string. Both routes end in the same double
 * and date helpers, so a change to those forms affects both. No state is kept between calls, and a
 * text that does not parse is reported by a false result.
 */
#include "DataSetCellText.h"

#include "DateCell.h"
#include "RecordStore.h"

#include <QLocale>
#include <climits>
#include <cmath>
#include <limits>

namespace plat {

namespace {

// Indexed by the VariantTag value, so the order here must follow the enumerators.
// variantTagFromName reads the same names back, so renaming one makes texts that carry the old
// name unreadable.
const char* const kTagNames[DataSetCellText::kVariantTagCount]
    = { "null", "bool", "int", "uint", "double", "string", "bytes", "date", "time", "datetime" };

// The sign comes before the padding and does not count in width: -44 with width 4 gives "-0044". A
// number longer than width is kept whole, so the year 12345 stays "12345".
void appendPadded(QString& out, qint64 v, int width)
{
    if (v < 0) {
        out += QLatin1Char('-');
        v = -v;
    }
    out += QString::number(v).rightJustified(width, QLatin1Char('0'));
}

// Reads exactly n digits (n > 0) or, with n == 0, one or more; advances i.
bool readDigits(QStringView t, qsizetype& i, int n, qint64& out)
{
    out = 0;
    const qsizetype start = i;
    // isDigit also accepts the digits of other scripts, for which subtracting '0' would give
    // nonsense; the test below 128 leaves only 0 to 9.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128 && (n == 0 || i - start < n)) {
        // Tested before the multiplication, so that ten times out plus any digit still fits 64
        // bits. On a false result i and out are left part way.
        if (out > (std::numeric_limits<qint64>::max() - 9) / 10)
            return false;
        out = out * 10 + (t[i].unicode() - '0');
        ++i;
    }
    return n == 0 ? i > start : i - start == n;
}

// Moves i only on a match, so callers can also use it to try an optional sign, point or separator.
bool expect(QStringView t, qsizetype& i, char c)
{
    if (i < t.size() && t[i] == QLatin1Char(c)) {
        ++i;
        return true;
    }
    return false;
}

// The year may have any number of digits and a leading minus, month and day exactly two digits
// each. The limit on y keeps the cast to int exact, also when negated. QDate then refuses days
// that do not exist, and the year 0, which it does not have. Text after the day is left for the
// caller to judge.
bool parseDatePart(QStringView t, qsizetype& i, QDate& date)
{
    const bool negative = expect(t, i, '-');
    qint64 y, m, d;
    if (!readDigits(t, i, 0, y) || !expect(t, i, '-') || !readDigits(t, i, 2, m)
        || !expect(t, i, '-') || !readDigits(t, i, 2, d) || y > INT_MAX)
        return false;
    date = QDate(int(negative ? -y : y), int(m), int(d));
    return date.isValid();
}

bool parseTimePart(QStringView t, qsizetype& i, int& ms)
{
    qint64 h, mi, s, frac = 0;
    if (!readDigits(t, i, 2, h) || !expect(t, i, ':') || !readDigits(t, i, 2, mi)
        || !expect(t, i, ':') || !readDigits(t, i, 2, s))
        return false;
    // The fraction is optional, but a point needs one to three digits after it. They are scaled to
    // milliseconds: "5" becomes 500 and "05" becomes 50. Finer fractions are refused rather than
    // rounded.
    if (expect(t, i, '.')) {
        const qsizetype start = i;
        if (!readDigits(t, i, 0, frac) || i - start > 3)
            return false;
        for (qsizetype k = i - start; k < 3; ++k)
            frac *= 10;
    }
    // Hour 24 and second 60 are refused, so ms stays within 0 to 86399999 and cannot run into the
    // next day.
    if (h > 23 || mi > 59 || s > 59)
        return false;
    ms = int(((h * 60 + mi) * 60 + s) * 1000 + frac);
    return true;
}

qint64 cellOfVariantDate(const QVariant& v, ValueKind& kind)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        kind = ValueKind::Date;
        return detail::dateTimeToCell(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        kind = ValueKind::Time;
        return detail::dateTimeToCell(QDate(), v.toTime());
    // Takes the date and time as the value shows them on its own clock; its time zone or offset
    // does not reach the cell.
    default: {
        kind = ValueKind::DateTime;
        const QDateTime dt = v.toDateTime();
        return detail::dateTimeToCell(dt.date(), dt.time());
    }
    }
}

} // namespace

// All integer widths fold into two tags, so reading back gives a 64-bit integer whatever the
// original width was. An invalid date, time or datetime becomes vtNull, as it has no date text.
// Types not listed fall to vtString and are written by their toString form.
DataSetCellText::VariantTag DataSetCellText::variantTagOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return vtNull;
    case QMetaType::Bool:
        return vtBool;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return vtInt;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return vtUInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return vtDouble;
    case QMetaType::QByteArray:
        return vtBytes;
    case QMetaType::QDate:
        return v.toDate().isValid() ? vtDate : vtNull;
    case QMetaType::QTime:
        return v.toTime().isValid() ? vtTime : vtNull;
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? vtDateTime : vtNull;
    default:
        return vtString;
    }
}

QString DataSetCellText::variantTagName(VariantTag tag)
{
    return tag < kVariantTagCount ? QString::fromLatin1(kTagNames[tag]) : QString();
}

// The match is exact and case-sensitive; tag is left alone when no name fits.
bool DataSetCellText::variantTagFromName(QStringView name, VariantTag& tag)
{
    for (quint8 i = 0; i < kVariantTagCount; ++i) {
        if (name == QLatin1String(kTagNames[i])) {
            tag = VariantTag(i);
            return true;
        }
    }
    return false;
}

QString DataSetCellText::variantText(const QVariant& v, VariantTag tag)
{
    switch (tag) {
    case vtNull:
        return QString();
    case vtBool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case vtInt:
        return QString::number(v.toLongLong());
    case vtUInt:
        return QString::number(v.toULongLong());
    case vtDouble:
        return doubleText(v.toDouble());
    case vtBytes:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case vtDate:
    case vtTime:
    case vtDateTime: {
        ValueKind kind;
        const qint64 cell = cellOfVariantDate(v, kind);
        return dateCellText(kind, cell);
    }
    case vtString:
        break;
    }
    return v.toString();
}

// The result must be checked before out is used: the number and bytes cases assign out even when
// the text is bad.
bool DataSetCellText::variantFromText(VariantTag tag, QStringView text, QVariant& out)
{
    bool ok = true;
    switch (tag) {
    case vtNull:
        out = QVariant();
        return true;
    case vtBool:
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            return false;
        out = QVariant(text == QLatin1String("true"));
        return true;
    case vtInt:
        out = QVariant(qlonglong(text.toLongLong(&ok)));
        return ok;
    case vtUInt:
        out = QVariant(qulonglong(text.toULongLong(&ok)));
        return ok;
    case vtDouble: {
        double d;
        ok = parseDouble(text, d);
        out = QVariant(d);
        return ok;
    }
    case vtString:
        out = QVariant(text.toString());
        return true;
    case vtBytes: {
        // Without the abort option Qt skips characters outside the Base64 alphabet, and damaged
        // text would decode to wrong bytes without any error.
        const auto r = QByteArray::fromBase64Encoding(
            text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        out = QVariant(r.decoded);
        return bool(r);
    }
    case vtDate:
    case vtTime:
    case vtDateTime: {
        qint64 cell;
        // The three tags share one parser that goes by the form of the text; the tag only chooses
        // which part of the cell the value keeps.
        if (!parseDateCell(text, cell))
            return false;
        if (tag == vtDate)
            out = QVariant(detail::cellDate(cell));
        else if (tag == vtTime)
            out = QVariant(detail::cellTime(cell));
        else
            out = QVariant(detail::cellToDateTime(cell));
        return true;
    }
    }
    return false;
}

// Nulls are not told apart here, and Bytes and Variant columns give an empty text, the same as an
// empty string; a caller that needs the difference must look at the cell and the type itself.
QString DataSetCellText::cellText(const RecordStore& store, int col, RowId row, FieldType type)
{
    const ValueKind kind = valueKindOf(type);
    switch (kind) {
    case ValueKind::Integer:
        return QString::number(store.int64At(col, row));
    case ValueKind::Boolean:
        return store.int64At(col, row) != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case ValueKind::Float:
        return doubleText(store.doubleAt(col, row));
    case ValueKind::Currency:
        return currencyText(store.int64At(col, row));
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        return dateCellText(kind, store.int64At(col, row));
    case ValueKind::Text:
        return store.textAt(col, row);
    case ValueKind::Bytes:
    case ValueKind::Variant:
        break;
    }
    return QString();
}

// Each value is parsed completely before the store is touched, so a false result leaves the cell
// as it was. Bytes and Variant columns have no text form here and give false.
bool DataSetCellText::setCellText(
    RecordStore& store, int col, RowId row, FieldType type, QStringView text)
{
    bool ok = true;
    switch (valueKindOf(type)) {
    case ValueKind::Integer: {
        // Any 64-bit value is accepted, whatever width the field type names. Empty text fails.
        const qint64 v = text.toLongLong(&ok);
        if (ok) {
            store.setInt64(col, row, v);
            // Auto-increment columns share the Integer kind, hence the test on the type. The store
            // hears of the value only after it was parsed and written.
            if (type == FieldType::ftAutoInc)
                store.noteAutoInc(col, v);
        }
        return ok;
    }
    case ValueKind::Boolean:
        if (text == QLatin1String("true"))
            store.setInt64(col, row, 1);
        else if (text == QLatin1String("false"))
            store.setInt64(col, row, 0);
        else
            return false;
        return true;
    case ValueKind::Float: {
        double d;
        if (!parseDouble(text, d))
            return false;
        store.setDouble(col, row, d);
        return true;
    }
    case ValueKind::Currency: {
        qint64 v;
        if (!parseCurrency(text, v))
            return false;
        store.setInt64(col, row, v);
        return true;
    }
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime: {
        qint64 v;
        if (!parseDateCell(text, v))
            return false;
        store.setInt64(col, row, v);
        return true;
    }
    case ValueKind::Text:
        store.setText(col, row, text);
        return true;
    case ValueKind::Bytes:
    case ValueKind::Variant:
        break;
    }
    return false;
}

QString DataSetCellText::doubleText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // -0.0 compares equal to 0, so only the sign bit tells them apart.
    if (v == 0 && std::signbit(v))
        return QStringLiteral("-0");
    // The shortest digits that read back to the same double: 0.1 gives "0.1", not a long tail of
    // digits.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

bool DataSetCellText::parseDouble(QStringView text, double& out)
{
    if (text == QLatin1String("NaN")) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (text == QLatin1String("INF") || text == QLatin1String("-INF")) {
        out = text.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                : std::numeric_limits<double>::infinity();
        return true;
    }
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && std::isfinite(out);
}

// The cell counts ten-thousandths: -12050 splits into 1 and 2050 and gives "-1.205". The sign is
// written separately because the whole part may be 0, as in -5000, which gives "-0.5".
QString DataSetCellText::currencyText(qint64 scaled)
{
    const bool negative = scaled < 0;
    // Negated as unsigned, because the most negative qint64 has no positive counterpart; its
    // magnitude 2^63 fits quint64.
    const quint64 a = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(a / 10000);
    quint64 frac = a % 10000;
    if (frac != 0) {
        // Padding to four digits keeps the place value before trailing zeros go: 50 becomes "0050"
        // and then "005".
        QString digits = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        out += QLatin1Char('.') + digits;
    }
    return out;
}

bool DataSetCellText::parseCurrency(QStringView text, qint64& scaled)
{
    qsizetype i = 0;
    const bool negative = expect(text, i, '-');
    if (!negative)
        expect(text, i, '+');
    qint64 whole;
    if (!readDigits(text, i, 0, whole))
        return false;
    qint64 frac = 0;
    if (expect(text, i, '.')) {
        const qsizetype start = i;
        // More than four decimals are refused, even zeros, rather than rounded. Shorter fractions
        // are scaled up, so "1.5" gives 5000 here and 15000 in all.
        if (!readDigits(text, i, 0, frac) || i - start > 4)
            return false;
        for (qsizetype k = i - start; k < 4; ++k)
            frac *= 10;
    }
    if (i != text.size())
        return false;
    // The magnitude may reach 2^63 for the most negative value.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    // Dividing the limit avoids overflowing the product. With the fraction 5808 the negative limit
    // allows a whole part up to 922337203685477, the positive one only 922337203685476, so
    // "-922337203685477.5808" passes and the same amount without the minus does not.
    if (quint64(whole) > (limit - quint64(frac)) / 10000)
        return false;
    const quint64 mag = quint64(whole) * 10000 + quint64(frac);
    // The negation stays unsigned, so the magnitude 2^63 turns into the most negative value
    // without signed overflow.
    scaled = negative ? qint64(quint64(0) - mag) : qint64(mag);
    return true;
}

QString DataSetCellText::dateCellText(ValueKind kind, qint64 cell)
{
    // The division must round down, so that ms is a time of day from 0 to 86399999 before day 0
    // too: cell -1 is day -1 at 23:59:59.999.
    const qint64 days = detail::floorDiv(cell, detail::kMsPerDay);
    const qint64 ms = cell - days * detail::kMsPerDay;
    QString out;
    // The short forms are used only when they lose nothing: a Date cell with a time of day, or a
    // Time cell outside day 0, is written with both parts. A DateTime has both even at midnight.
    const bool dateOnly = kind == ValueKind::Date && ms == 0;
    const bool timeOnly = kind == ValueKind::Time && days == 0;
    if (!timeOnly) {
        const QDate d = detail::cellDate(cell);
        appendPadded(out, d.year(), 4);
        out += QLatin1Char('-');
        appendPadded(out, d.month(), 2);
        out += QLatin1Char('-');
        appendPadded(out, d.day(), 2);
        if (dateOnly)
            return out;
        out += QLatin1Char('T');
    }
    appendPadded(out, ms / 3600000, 2);
    out += QLatin1Char(':');
    appendPadded(out, ms / 60000 % 60, 2);
    out += QLatin1Char(':');
    appendPadded(out, ms / 1000 % 60, 2);
    if (ms % 1000 != 0) {
        out += QLatin1Char('.');
        appendPadded(out, ms % 1000, 3);
    }
    return out;
}

bool DataSetCellText::parseDateCell(QStringView text, qint64& cell)
{
    qsizetype i = 0;
    int ms = 0;
    // A time alone has its ':' at index 2.
    if (text.size() > 2 && text[2] == QLatin1Char(':')) {
        // A time alone counts from day 0, so the cell is just its milliseconds. Trailing text is
        // refused.
        if (!parseTimePart(text, i, ms) || i != text.size())
            return false;
        cell = ms;
        return true;
    }
    QDate date;
    if (!parseDatePart(text, i, date))
        return false;
    // A date alone keeps ms at 0, midnight. The separator may be 'T', which dateCellText writes,
    // or a space.
    if (i < text.size()) {
        if (!expect(text, i, 'T') && !expect(text, i, ' '))
            return false;
        if (!parseTimePart(text, i, ms) || i != text.size())
            return false;
    }
    // A date beyond the cell's range (about 292 million years either way) is no value. Before
    // the epoch the day's start may lie below the range while its time of day does not: the
    // count goes from the next day's start back.
    qint64 days = date.toJulianDay() - detail::kEpochJulianDay;
    qint64 rest = ms;
    // The lowest cell, -9223372036854775808, is day -106751991168 at 16:47:04.192. That day's
    // start does not fit 64 bits, so it is counted as day -106751991167, which fits, less 25975808
    // ms.
    if (days < 0) {
        ++days;
        rest -= detail::kMsPerDay;
    }
    qint64 v = 0;
    if (__builtin_mul_overflow(days, detail::kMsPerDay, &v) || __builtin_add_overflow(v, rest, &v))
        return false;
    cell = v;
    return true;
}

} // namespace plat
