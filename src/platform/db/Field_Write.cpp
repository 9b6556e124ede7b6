// The setters of Field: conversion of the value to the field's type, then the write with
// validation and change events.

#include "Field.h"

#include "DataSet.h"
#include "DateCell.h"
#include "RecordStore.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/ui/LangText.h"

#include <cmath>
#include <limits>

namespace plat {

void Field::beginWrite() const
{
    const DataSetState st = m_dataSet->State();
    if (st != dsEdit && st != dsInsert && st != dsSetKey)
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"), m_name);
    if (m_readOnly)
        throw DataSetError(
            plat::txt("Field_ReadOnly", "Il campo '%1' non può essere modificato").arg(m_name),
            m_name);
}

void Field::endWrite()
{
    m_dataSet->fieldWritten(*this);
}

template <class Apply> void Field::writeWithEvents(Apply apply)
{
    beginWrite();
    if (OnValidate) {
        const QVariant old = valueAt(row());
        apply();
        try {
            OnValidate(*this);
        } catch (...) {
            if (old.isNull())
                writeNull();
            else
                writeVariant(old);
            throw;
        }
    } else {
        apply();
    }
    endWrite();
}

void Field::checkIntRange(qint64 v) const
{
    if (m_dataSet && m_dataSet->WideIntegers())
        return;
    using enum FieldType;
    qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    switch (m_type) {
    case ftSmallint:
        lo = -32768;
        hi = 32767;
        break;
    case ftInteger:
    case ftAutoInc:
        lo = std::numeric_limits<int>::min();
        hi = std::numeric_limits<int>::max();
        break;
    case ftWord:
        lo = 0;
        hi = 65535;
        break;
    case ftShortint:
        lo = -128;
        hi = 127;
        break;
    case ftByte:
        lo = 0;
        hi = 255;
        break;
    case ftLongWord:
        lo = 0;
        hi = 4294967295LL;
        break;
    default:
        return;
    }
    if (v < lo || v > hi)
        throwConvert(QStringLiteral("%1 is not a valid value; the allowed range is %2 to %3")
                         .arg(v)
                         .arg(lo)
                         .arg(hi));
}

// ---- Raw writes: the value is already of the field's kind ----

void Field::writeNull()
{
    store().setNull(m_column, row());
}

void Field::writeInt(qint64 v)
{
    store().setInt64(m_column, row(), v);
}

void Field::writeDouble(double v)
{
    if (m_type == FieldType::ftSingle)
        v = double(float(v));
    store().setDouble(m_column, row(), v);
}

void Field::writeText(const QString& v)
{
    if (m_size > 0 && v.size() > m_size && isSizedTextType(m_type))
        store().setText(m_column, row(), QStringView(v).left(m_size));
    else
        store().setText(m_column, row(), v);
}

void Field::writeBytes(const QByteArray& v)
{
    store().setBytes(m_column, row(), v);
}

// Writes a value as valueAt() gives it back (no events): restores a field after a failed
// validation.
void Field::writeVariant(const QVariant& v)
{
    if (v.isNull()) {
        writeNull();
        return;
    }
    switch (m_kind) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
        writeInt(v.toLongLong());
        return;
    case ValueKind::Float:
        writeDouble(v.toDouble());
        return;
    case ValueKind::Currency:
        writeInt(std::llround(v.toDouble() * 10000.0));
        return;
    case ValueKind::Date:
        writeDateParts(v.toDate(), QTime());
        return;
    case ValueKind::Time:
        writeDateParts(QDate(), v.toTime());
        return;
    case ValueKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        writeDateParts(dt.date(), dt.time());
        return;
    }
    case ValueKind::Text:
        writeText(v.toString());
        return;
    case ValueKind::Bytes:
        writeBytes(v.toByteArray());
        return;
    case ValueKind::Variant:
        store().setVariant(m_column, row(), v);
        return;
    }
}

// ---- Public setters ----

void Field::setAsString(const QString& v)
{
    writeWithEvents([&] {
        if (v.isEmpty() && m_kind != ValueKind::Text && m_kind != ValueKind::Bytes
            && m_kind != ValueKind::Variant) {
            writeNull();
            return;
        }
        switch (m_kind) {
        case ValueKind::Integer: {
            qint64 i = 0;
            if (!TryStrToInt64(v.trimmed(), i))
                throwConvert(QStringLiteral("'%1' is not a valid integer value").arg(v));
            checkIntRange(i);
            writeInt(i);
            return;
        }
        case ValueKind::Boolean: {
            const QString t = v.trimmed();
            if (t == QLatin1String("1")
                || QStringLiteral("True").startsWith(t, Qt::CaseInsensitive))
                writeInt(1);
            else if (t == QLatin1String("0")
                || QStringLiteral("False").startsWith(t, Qt::CaseInsensitive))
                writeInt(0);
            else
                throwConvert(QStringLiteral("'%1' is not a valid boolean value").arg(v));
            return;
        }
        case ValueKind::Float:
        case ValueKind::Currency: {
            double d = 0;
            if (!TryStrToFloat(v, d))
                throwConvert(QStringLiteral("'%1' is not a valid floating point value").arg(v));
            if (m_kind == ValueKind::Float)
                writeDouble(d);
            else
                writeInt(std::llround(d * 10000.0));
            return;
        }
        case ValueKind::Date:
        case ValueKind::Time:
        case ValueKind::DateTime: {
            qint64 cell = 0;
            if (!detail::textToCell(v, m_kind, cell))
                throwConvert(QStringLiteral("'%1' is not a valid date and time").arg(v));
            writeInt(cell);
            return;
        }
        case ValueKind::Text:
            writeText(v);
            return;
        case ValueKind::Bytes:
            writeBytes(v.toUtf8());
            return;
        case ValueKind::Variant:
            store().setVariant(m_column, row(), v);
            return;
        }
    });
}

void Field::setAsLargeInt(qint64 v)
{
    writeWithEvents([&] {
        switch (m_kind) {
        case ValueKind::Integer:
            checkIntRange(v);
            writeInt(v);
            return;
        case ValueKind::Boolean:
            writeInt(v != 0);
            return;
        case ValueKind::Float:
            writeDouble(double(v));
            return;
        case ValueKind::Currency:
            if (v > std::numeric_limits<qint64>::max() / 10000
                || v < std::numeric_limits<qint64>::min() / 10000)
                throwConvert(QStringLiteral("%1 is out of the currency range").arg(v));
            writeInt(v * 10000);
            return;
        case ValueKind::Date:
        case ValueKind::DateTime:
            writeInt(v * detail::kMsPerDay);
            return;
        case ValueKind::Text:
            writeText(QString::number(v));
            return;
        case ValueKind::Variant:
            store().setVariant(m_column, row(), QVariant(qlonglong(v)));
            return;
        default:
            throwConvert(QStringLiteral("An integer cannot be written to a %1 field")
                             .arg(fieldTypeName(m_type)));
        }
    });
}

void Field::setAsFloat(double v)
{
    writeWithEvents([&] {
        switch (m_kind) {
        case ValueKind::Integer: {
            const double r = std::nearbyint(v);
            if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
                throwConvert(QStringLiteral("%1 is out of the integer range").arg(v));
            checkIntRange(qint64(r));
            writeInt(qint64(r));
            return;
        }
        case ValueKind::Boolean:
            writeInt(v != 0.0);
            return;
        case ValueKind::Float:
            writeDouble(v);
            return;
        case ValueKind::Currency: {
            const double scaled = std::round(v * 10000.0);
            if (!(std::fabs(scaled) < 9.2e18))
                throwConvert(QStringLiteral("%1 is out of the currency range").arg(v));
            writeInt(qint64(scaled));
            return;
        }
        case ValueKind::Date:
        case ValueKind::Time:
        case ValueKind::DateTime: {
            qint64 cell = 0;
            if (!detail::numericToCell(v, cell))
                throwConvert(QStringLiteral("%1 is not a valid date and time").arg(v));
            if (m_kind == ValueKind::Date)
                cell = detail::floorDiv(cell, detail::kMsPerDay) * detail::kMsPerDay;
            else if (m_kind == ValueKind::Time)
                cell -= detail::floorDiv(cell, detail::kMsPerDay) * detail::kMsPerDay;
            writeInt(cell);
            return;
        }
        case ValueKind::Text:
            writeText(FloatToStr(v));
            return;
        case ValueKind::Variant:
            store().setVariant(m_column, row(), QVariant(v));
            return;
        case ValueKind::Bytes:
            break;
        }
        throwConvert(
            QStringLiteral("A number cannot be written to a %1 field").arg(fieldTypeName(m_type)));
    });
}

void Field::setAsCurrency(double v)
{
    if (m_kind == ValueKind::Text) {
        writeWithEvents([&] { writeText(CurrToStr(v)); });
        return;
    }
    setAsFloat(std::round(v * 10000.0) / 10000.0);
}

void Field::setAsDateTime(const QDateTime& v)
{
    if (!v.isValid()) {
        Clear();
        return;
    }
    writeWithEvents([&] {
        switch (m_kind) {
        case ValueKind::Text:
            writeText(DateTimeToStr(v));
            return;
        case ValueKind::Variant:
            store().setVariant(m_column, row(), QVariant(v));
            return;
        default:
            writeDateParts(v.date(), v.time());
            return;
        }
    });
}

void Field::writeDateParts(QDate date, QTime time)
{
    switch (m_kind) {
    case ValueKind::Date:
        writeInt(detail::dateTimeToCell(date, QTime()));
        return;
    case ValueKind::Time:
        writeInt(detail::dateTimeToCell(QDate(), time));
        return;
    case ValueKind::DateTime:
        writeInt(detail::dateTimeToCell(date, time));
        return;
    default:
        break;
    }
    const double numeric = detail::cellToNumeric(detail::dateTimeToCell(date, time));
    switch (m_kind) {
    case ValueKind::Float:
        writeDouble(numeric);
        return;
    case ValueKind::Currency:
        writeInt(std::llround(numeric * 10000.0));
        return;
    case ValueKind::Integer:
        writeInt(qint64(std::trunc(numeric)));
        return;
    case ValueKind::Variant:
        store().setVariant(m_column, row(), QVariant(QDateTime(date, time)));
        return;
    default:
        throwConvert(
            QStringLiteral("A date cannot be written to a %1 field").arg(fieldTypeName(m_type)));
    }
}

void Field::setAsDate(const QDate& v)
{
    if (!v.isValid()) {
        Clear();
        return;
    }
    writeWithEvents([&] {
        if (m_kind == ValueKind::Text)
            writeText(DateToStr(v));
        else
            writeDateParts(v, QTime(0, 0));
    });
}

void Field::setAsTime(const QTime& v)
{
    if (!v.isValid()) {
        Clear();
        return;
    }
    writeWithEvents([&] {
        if (m_kind == ValueKind::Text)
            writeText(TimeToStr(v));
        else
            writeDateParts(QDate(1899, 12, 30), v);
    });
}

void Field::setAsBoolean(bool v)
{
    writeWithEvents([&] {
        switch (m_kind) {
        case ValueKind::Integer:
        case ValueKind::Boolean:
            writeInt(v ? 1 : 0);
            return;
        case ValueKind::Float:
            writeDouble(v ? 1.0 : 0.0);
            return;
        case ValueKind::Currency:
            writeInt(v ? 10000 : 0);
            return;
        case ValueKind::Text:
            writeText(v ? QStringLiteral("T") : QStringLiteral("F"));
            return;
        case ValueKind::Variant:
            store().setVariant(m_column, row(), QVariant(v));
            return;
        default:
            throwConvert(QStringLiteral("A boolean cannot be written to a %1 field")
                             .arg(fieldTypeName(m_type)));
        }
    });
}

void Field::setAsBytes(const QByteArray& v)
{
    writeWithEvents([&] {
        switch (m_kind) {
        case ValueKind::Bytes:
            writeBytes(v);
            return;
        case ValueKind::Text:
            writeText(QString::fromUtf8(v));
            return;
        case ValueKind::Variant:
            store().setVariant(m_column, row(), QVariant(v));
            return;
        default:
            throwConvert(
                QStringLiteral("Bytes cannot be written to a %1 field").arg(fieldTypeName(m_type)));
        }
    });
}

void Field::setAsUtf8(const char* data, qsizetype size)
{
    if (m_kind != ValueKind::Text) {
        setAsString(QString::fromUtf8(data, size));
        return;
    }
    writeWithEvents([&] {
        if (m_size > 0 && size > m_size && isSizedTextType(m_type)) {
            qsizetype units = 0;
            for (qsizetype i = 0; i < size; ++i) {
                const auto b = static_cast<unsigned char>(data[i]);
                if ((b & 0xC0) != 0x80)
                    units += b >= 0xF0 ? 2 : 1;
            }
            if (units > m_size) {
                writeText(QString::fromUtf8(data, size));
                return;
            }
        }
        store().setUtf8(m_column, row(), data, size);
    });
}

void Field::setAsVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) {
        Clear();
        return;
    }
    if (m_kind == ValueKind::Variant) {
        writeWithEvents([&] { store().setVariant(m_column, row(), v); });
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        setAsString(v.toString());
        return;
    case QMetaType::Bool:
        setAsBoolean(v.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        setAsLargeInt(v.toLongLong());
        return;
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            setAsFloat(double(u));
            return;
        }
        setAsLargeInt(qint64(u));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        setAsFloat(v.toDouble());
        return;
    case QMetaType::QDateTime:
        setAsDateTime(v.toDateTime());
        return;
    case QMetaType::QDate:
        setAsDate(v.toDate());
        return;
    case QMetaType::QTime:
        setAsTime(v.toTime());
        return;
    case QMetaType::QByteArray:
        setAsBytes(v.toByteArray());
        return;
    default:
        break;
    }
    if (v.canConvert<QString>()) {
        setAsString(v.toString());
        return;
    }
    throwConvert(QStringLiteral("A value of type %1 cannot be written")
                     .arg(QString::fromLatin1(v.typeName())));
}

void Field::setText(const QString& v)
{
    if (OnSetText) {
        beginWrite();
        OnSetText(*this, v);
        return;
    }
    setAsString(v);
}

void Field::Clear()
{
    writeWithEvents([&] { writeNull(); });
}

} // namespace plat
