#include "Field.h"

#include "DataSet.h"
#include "DateCell.h"
#include "RecordStore.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/NumberUtils.h"

#include <cmath>
#include <limits>

namespace plat {

using detail::cellToDateTime;
using detail::cellToNumeric;

namespace {

// Text of a single-precision value with the 7 significant digits it holds.
double singleDigits(double v)
{
    return QString::number(v, 'g', 7).toDouble();
}

} // namespace

Field::Field(plat::DataSet* dataSet, int index, int column, const QString& name, FieldType type,
    int size, int precision, bool required, bool readOnly)
    : m_dataSet(dataSet)
    , m_index(index)
    , m_column(column)
    , m_name(name)
    , m_type(type)
    , m_kind(valueKindOf(type))
    , m_storage(storageKindOf(type))
    , m_size(size)
    , m_precision(precision)
    , m_required(required)
    , m_readOnly(readOnly)
{
    if (type == FieldType::ftAutoInc)
        m_providerFlags = pfInWhere;
}

void Field::setVisible(bool v)
{
    if (m_visible == v)
        return;
    m_visible = v;
    m_dataSet->notifyReset();
}

void Field::setProviderFlag(ProviderFlag f, bool on)
{
    if (on)
        m_providerFlags |= f;
    else
        m_providerFlags &= ~unsigned(f);
}

int Field::DisplayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    using enum FieldType;
    switch (m_kind) {
    case ValueKind::Text:
        return isMemoType(m_type) ? 10 : (m_size > 0 ? m_size : 20);
    case ValueKind::Integer:
        return m_type == ftSmallint ? 6 : (m_type == ftLargeint ? 15 : (m_type == ftWord ? 5 : 10));
    case ValueKind::Boolean:
        return 5;
    case ValueKind::Currency:
        return m_precision > 0 ? m_precision + 2 : 10;
    case ValueKind::Date:
    case ValueKind::Time:
        return 10;
    case ValueKind::DateTime:
        return 18;
    default:
        return 10;
    }
}

RowId Field::row() const
{
    return m_dataSet->activeRow();
}

RecordStore& Field::store() const
{
    return *m_dataSet->store();
}

void Field::throwConvert(const QString& what) const
{
    throw ConvertError(QStringLiteral("%1 for field '%2'").arg(what, m_name));
}

bool Field::isNullAt(RowId r) const
{
    return r == kNoRow || store().isNull(m_column, r);
}

QString Field::asStringAt(RowId r) const
{
    if (isNullAt(r))
        return QString();
    const RecordStore& s = store();
    switch (m_kind) {
    case ValueKind::Integer:
        return QString::number(s.int64At(m_column, r));
    case ValueKind::Boolean:
        return s.int64At(m_column, r) ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Float: {
        const double v = s.doubleAt(m_column, r);
        return FloatToStr(m_type == FieldType::ftSingle ? singleDigits(v) : v);
    }
    case ValueKind::Currency:
        return CurrToStr(double(s.int64At(m_column, r)) / 10000.0);
    case ValueKind::Date:
        return DateToStr(detail::cellDate(s.int64At(m_column, r)));
    case ValueKind::Time:
        return TimeToStr(detail::cellTime(s.int64At(m_column, r)));
    case ValueKind::DateTime: {
        const qint64 v = s.int64At(m_column, r);
        return FormatDateTime(QString(), detail::cellDate(v), detail::cellTime(v));
    }
    case ValueKind::Text:
        return s.textAt(m_column, r);
    case ValueKind::Bytes:
        return QString::fromUtf8(s.bytesAt(m_column, r));
    case ValueKind::Variant:
        return s.variantAt(m_column, r).toString();
    }
    return QString();
}

qint64 Field::asLargeIntAt(RowId r) const
{
    if (isNullAt(r))
        return 0;
    const RecordStore& s = store();
    switch (m_kind) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
        return s.int64At(m_column, r);
    case ValueKind::Float: {
        const double v = std::nearbyint(s.doubleAt(m_column, r));
        if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
            throwConvert(QStringLiteral("%1 is out of the integer range").arg(v));
        return qint64(v);
    }
    case ValueKind::Currency: {
        const qint64 c = s.int64At(m_column, r);
        return qint64(std::nearbyint(double(c) / 10000.0));
    }
    case ValueKind::Text: {
        const QString t = s.textAt(m_column, r);
        qint64 v = 0;
        if (!TryStrToInt64(t.trimmed(), v))
            throwConvert(QStringLiteral("'%1' is not a valid integer value").arg(t));
        return v;
    }
    case ValueKind::Variant: {
        bool ok = false;
        const qint64 v = s.variantAt(m_column, r).toLongLong(&ok);
        if (!ok)
            throwConvert(QStringLiteral("The value cannot be read as an integer"));
        return v;
    }
    default:
        throwConvert(
            QStringLiteral("A %1 value cannot be read as an integer").arg(fieldTypeName(m_type)));
    }
}

int Field::AsInteger() const
{
    const qint64 v = AsLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throwConvert(QStringLiteral("%1 is out of the range of Integer").arg(v));
    return int(v);
}

double Field::asFloatAt(RowId r) const
{
    if (isNullAt(r))
        return 0.0;
    const RecordStore& s = store();
    switch (m_kind) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
        return double(s.int64At(m_column, r));
    case ValueKind::Float:
        return s.doubleAt(m_column, r);
    case ValueKind::Currency:
        return double(s.int64At(m_column, r)) / 10000.0;
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        return cellToNumeric(s.int64At(m_column, r));
    case ValueKind::Text: {
        const QString t = s.textAt(m_column, r);
        double v = 0;
        if (!TryStrToFloat(t, v))
            throwConvert(QStringLiteral("'%1' is not a valid floating point value").arg(t));
        return v;
    }
    case ValueKind::Variant: {
        bool ok = false;
        const double v = s.variantAt(m_column, r).toDouble(&ok);
        if (!ok)
            throwConvert(QStringLiteral("The value cannot be read as a number"));
        return v;
    }
    case ValueKind::Bytes:
        break;
    }
    throwConvert(
        QStringLiteral("A %1 value cannot be read as a number").arg(fieldTypeName(m_type)));
}

double Field::AsCurrency() const
{
    const double v = AsFloat();
    return std::round(v * 10000.0) / 10000.0;
}

QDateTime Field::asDateTimeAt(RowId r) const
{
    if (isNullAt(r))
        return QDateTime();
    const RecordStore& s = store();
    switch (m_kind) {
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        return cellToDateTime(s.int64At(m_column, r));
    case ValueKind::Integer:
    case ValueKind::Float:
    case ValueKind::Currency: {
        qint64 cell = 0;
        if (!detail::numericToCell(asFloatAt(r), cell))
            throwConvert(QStringLiteral("%1 is not a valid date and time").arg(asFloatAt(r)));
        return cellToDateTime(cell);
    }
    case ValueKind::Text: {
        const QString t = s.textAt(m_column, r);
        qint64 cell = 0;
        if (detail::textToCell(t, ValueKind::DateTime, cell))
            return cellToDateTime(cell);
        throwConvert(QStringLiteral("'%1' is not a valid date and time").arg(t));
    }
    case ValueKind::Variant: {
        const QVariant& v = s.variantAt(m_column, r);
        if (v.canConvert<QDateTime>())
            return v.toDateTime();
        break;
    }
    default:
        break;
    }
    throwConvert(QStringLiteral("A %1 value cannot be read as a date").arg(fieldTypeName(m_type)));
}

QDate Field::asDateAt(RowId r) const
{
    if (isDateTimeType(m_type))
        return isNullAt(r) ? QDate() : detail::cellDate(store().int64At(m_column, r));
    return asDateTimeAt(r).date();
}

QTime Field::asTimeAt(RowId r) const
{
    if (isDateTimeType(m_type))
        return isNullAt(r) ? QTime() : detail::cellTime(store().int64At(m_column, r));
    return asDateTimeAt(r).time();
}

bool Field::asBooleanAt(RowId r) const
{
    if (isNullAt(r))
        return false;
    const RecordStore& s = store();
    switch (m_kind) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
    case ValueKind::Currency:
        return s.int64At(m_column, r) != 0;
    case ValueKind::Float:
        return s.doubleAt(m_column, r) != 0.0;
    case ValueKind::Text: {
        const TextRef t = s.textRef(m_column, r);
        if (t.length == 0)
            return false;
        // The first character decides; a UTF-8 text's first byte is that character's when it
        // is ASCII, and no other character reads as T or Y.
        const QChar c = t.utf16() ? QChar(t.units()[0]) : QChar::fromLatin1(t.bytes()[0]);
        const char16_t u = c.toUpper().unicode();
        return u == u'T' || u == u'Y';
    }
    case ValueKind::Variant:
        return s.variantAt(m_column, r).toBool();
    default:
        break;
    }
    throwConvert(
        QStringLiteral("A %1 value cannot be read as a boolean").arg(fieldTypeName(m_type)));
}

QByteArray Field::asBytesAt(RowId r) const
{
    if (isNullAt(r))
        return QByteArray();
    const RecordStore& s = store();
    switch (m_kind) {
    case ValueKind::Bytes:
        return s.bytesAt(m_column, r);
    case ValueKind::Text:
        return s.textAt(m_column, r).toUtf8();
    case ValueKind::Variant:
        return s.variantAt(m_column, r).toByteArray();
    default:
        break;
    }
    throwConvert(QStringLiteral("A %1 value cannot be read as bytes").arg(fieldTypeName(m_type)));
}

QVariant Field::valueAt(RowId r) const
{
    if (isNullAt(r))
        return QVariant();
    const RecordStore& s = store();
    switch (m_kind) {
    case ValueKind::Integer: {
        const qint64 v = s.int64At(m_column, r);
        // A field of a dataset whose integers are all of 64 bits (SQLite's) may hold more
        // than its type names: it is never cut to an int.
        if (m_type == FieldType::ftLargeint || m_type == FieldType::ftLongWord
            || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return QVariant(qlonglong(v));
        return QVariant(int(v));
    }
    case ValueKind::Boolean:
        return QVariant(s.int64At(m_column, r) != 0);
    case ValueKind::Float:
        return QVariant(s.doubleAt(m_column, r));
    case ValueKind::Currency:
        return QVariant(double(s.int64At(m_column, r)) / 10000.0);
    case ValueKind::Date:
        return QVariant(detail::cellDate(s.int64At(m_column, r)));
    case ValueKind::Time:
        return QVariant(detail::cellTime(s.int64At(m_column, r)));
    case ValueKind::DateTime:
        return QVariant(cellToDateTime(s.int64At(m_column, r)));
    case ValueKind::Text:
        return QVariant(s.textAt(m_column, r));
    case ValueKind::Bytes:
        return QVariant(s.bytesAt(m_column, r));
    case ValueKind::Variant:
        return s.variantAt(m_column, r);
    }
    return QVariant();
}

bool Field::currentText(TextRef& text) const
{
    if (m_kind != ValueKind::Text)
        return false;
    const RowId r = row();
    if (r == kNoRow || isNullAt(r))
        return false;
    text = store().textRef(m_column, r);
    return true;
}

QVariant Field::OldValue() const
{
    const RecordStore* s = m_dataSet->store();
    if (!s)
        return QVariant();
    const RowId cur = m_dataSet->m_curRow;
    if (m_dataSet->State() == dsInsert || cur == kNoRow)
        return QVariant();
    const int idx = s->logIndexOf(cur);
    if (idx >= 0) {
        const RecordStore::LogEntry& e = s->log()[size_t(idx)];
        if (e.kind == UpdateStatus::usInserted)
            return QVariant();
        return valueAt(e.original);
    }
    return valueAt(cur);
}

QString Field::displayTextAt(RowId r) const
{
    if (OnGetText) {
        // The handler reads the field as the current record: show it the row asked for.
        const RowId saved = m_dataSet->m_filterRow;
        m_dataSet->m_filterRow = r;
        try {
            QString t = OnGetText(const_cast<Field&>(*this), true);
            m_dataSet->m_filterRow = saved;
            return t;
        } catch (...) {
            m_dataSet->m_filterRow = saved;
            throw;
        }
    }
    if (!m_displayFormat.isEmpty() && !isNullAt(r)) {
        if (m_kind == ValueKind::Float || m_kind == ValueKind::Currency
            || m_kind == ValueKind::Integer)
            return FormatFloat(m_displayFormat, asFloatAt(r));
        if (isDateTimeType(m_type))
            return FormatDateTime(m_displayFormat, asDateTimeAt(r));
    }
    return asStringAt(r);
}

QString Field::Text() const
{
    if (OnGetText)
        return OnGetText(const_cast<Field&>(*this), false);
    return AsString();
}

} // namespace plat
