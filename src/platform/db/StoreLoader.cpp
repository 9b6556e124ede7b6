#include "StoreLoader.h"

#include "platform/db/DateCell.h"
#include "platform/db/RecordStore.h"
#include "platform/db/SqliteCell.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace plat {

namespace {

[[noreturn]] void notConvertible(const FieldDef& def, const QVariant& value)
{
    throw ConvertError(
        plat::txt("StoreLoader_BadValue", "'%1' non è un valore valido per il campo '%2' (%3)")
            .arg(value.toString(), def.name, fieldTypeName(def.dataType)));
}

bool isText(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray;
}

// A decimal text ("-12.3456", "1e3") as ten-thousandths, exactly for plain decimals.
bool decimalToCurrency(const QString& text, qint64& out)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    qint64 whole = 0;
    int frac = 0;
    int fracDigits = 0;
    bool digits = false;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        if (whole > (std::numeric_limits<qint64>::max() / 10000 - 9) / 10)
            return false;
        whole = whole * 10 + t[i].digitValue();
        digits = true;
    }
    if (i < t.size() && t[i] == u'.') {
        for (++i; i < t.size() && t[i].isDigit(); ++i) {
            digits = true;
            if (fracDigits < 4) {
                frac = frac * 10 + t[i].digitValue();
                ++fracDigits;
            } else if (fracDigits == 4) {
                // Round half up on the fifth decimal, ignore the rest.
                if (t[i].digitValue() >= 5)
                    ++frac;
                ++fracDigits;
            }
        }
    }
    if (!digits)
        return false;
    if (i != t.size()) {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) >= 9.2e14)
            return false;
        out = std::llround(d * 10000.0);
        return true;
    }
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    out = whole * 10000 + frac;
    if (negative)
        out = -out;
    return true;
}

bool toCell(const QVariant& v, ValueKind kind, qint64& out)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        out = detail::dateTimeToCell(v.toDate(), QTime());
        break;
    case QMetaType::QTime:
        out = detail::dateTimeToCell(QDate(), v.toTime());
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        out = detail::dateTimeToCell(dt.date(), dt.time());
        break;
    }
    default: {
        const QString text = v.toString();
        QDateTime dt;
        if (SqliteCell::parseIsoDateTime(text, dt)) {
            out = detail::dateTimeToCell(dt.date(), dt.time());
        } else {
            QTime t;
            if (kind == ValueKind::Time && SqliteCell::parseIsoTime(text, t))
                out = detail::dateTimeToCell(QDate(), t);
            else if (!detail::textToCell(text, kind, out))
                return false;
        }
    }
    }
    if (kind == ValueKind::Date)
        out = detail::floorDiv(out, detail::kMsPerDay) * detail::kMsPerDay;
    else if (kind == ValueKind::Time)
        out -= detail::floorDiv(out, detail::kMsPerDay) * detail::kMsPerDay;
    return true;
}

} // namespace

void StoreLoader::write(
    RecordStore& store, int col, RowId row, const FieldDef& def, const QVariant& value)
{
    if (value.isNull())
        return;
    bool ok = true;
    switch (valueKindOf(def.dataType)) {
    case ValueKind::Integer: {
        qint64 v = value.toLongLong(&ok);
        if (!ok) {
            const double d = value.toDouble(&ok);
            ok = ok && std::isfinite(d) && std::fabs(d) < 9.2e18;
            v = ok ? std::llround(d) : 0;
        }
        if (!ok)
            notConvertible(def, value);
        store.setInt64(col, row, v);
        return;
    }
    case ValueKind::Boolean: {
        if (isText(value)) {
            const QString t = value.toString().trimmed().toLower();
            if (t == u"t" || t == u"true" || t == u"1" || t == u"y" || t == u"yes")
                store.setInt64(col, row, 1);
            else if (t == u"f" || t == u"false" || t == u"0" || t == u"n" || t == u"no")
                store.setInt64(col, row, 0);
            else
                notConvertible(def, value);
            return;
        }
        store.setInt64(col, row, value.toBool() ? 1 : 0);
        return;
    }
    case ValueKind::Float: {
        const double d = value.toDouble(&ok);
        if (!ok)
            notConvertible(def, value);
        store.setDouble(col, row, d);
        return;
    }
    case ValueKind::Currency: {
        qint64 v = 0;
        if (isText(value)) {
            ok = decimalToCurrency(value.toString(), v);
        } else {
            const double d = value.toDouble(&ok);
            ok = ok && std::isfinite(d) && std::fabs(d) < 9.2e14;
            v = ok ? std::llround(d * 10000.0) : 0;
        }
        if (!ok)
            notConvertible(def, value);
        store.setInt64(col, row, v);
        return;
    }
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime: {
        qint64 v = 0;
        if (!toCell(value, valueKindOf(def.dataType), v))
            notConvertible(def, value);
        store.setInt64(col, row, v);
        return;
    }
    case ValueKind::Text:
        store.setText(col, row, value.toString());
        return;
    case ValueKind::Bytes:
        store.setBytes(col, row, value.toByteArray());
        return;
    case ValueKind::Variant:
        store.setVariant(col, row, value);
        return;
    }
}

FieldDef StoreLoader::defFromMetaType(const QString& name, QMetaType type, int length)
{
    FieldDef d;
    d.name = name;
    switch (type.id()) {
    case QMetaType::Bool:
        d.dataType = FieldType::ftBoolean;
        break;
    case QMetaType::Short:
    case QMetaType::SChar:
        d.dataType = FieldType::ftSmallint;
        break;
    case QMetaType::UShort:
    case QMetaType::UChar:
        d.dataType = FieldType::ftWord;
        break;
    case QMetaType::Int:
        d.dataType = FieldType::ftInteger;
        break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        d.dataType = FieldType::ftLargeint;
        break;
    case QMetaType::Float:
        d.dataType = FieldType::ftSingle;
        break;
    case QMetaType::Double:
        d.dataType = FieldType::ftFloat;
        break;
    case QMetaType::QDate:
        d.dataType = FieldType::ftDate;
        break;
    case QMetaType::QTime:
        d.dataType = FieldType::ftTime;
        break;
    case QMetaType::QDateTime:
        d.dataType = FieldType::ftDateTime;
        break;
    case QMetaType::QByteArray:
        d.dataType = FieldType::ftBlob;
        break;
    case QMetaType::QUuid:
        d.dataType = FieldType::ftGuid;
        d.size = 38;
        break;
    case QMetaType::QString:
        if (length > 0 && length < 65536) {
            d.dataType = FieldType::ftWideString;
            d.size = length;
        } else {
            d.dataType = FieldType::ftWideMemo;
        }
        break;
    default:
        d.dataType = FieldType::ftVariant;
        break;
    }
    return d;
}

} // namespace plat
