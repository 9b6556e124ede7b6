// Locate and Lookup: key values converted once to each field's kind, then compared cell by
// cell; a binary search on the index when its leading fields are the key fields.

#include "DataSet.h"

#include "DateCell.h"
#include "Field.h"
#include "RecordStore.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/NumberUtils.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// A key value made ready once, so the scan need not convert it for each row. Which of the value
// members counts depends on the storage kind, and with null or impossible set none of them does.
struct KeyMatch {
    const Field* field = nullptr;
    int column = 0;
    StorageKind storage = StorageKind::Variant;
    bool null = false;
    bool impossible = false; // the value does not convert: nothing can match
    qint64 i = 0;
    double d = 0;
    QString s;
    QByteArray b;
    QVariant v;
};

// Numbers, dates and booleans go through the rtl routines, so a key given as a number is compared
// with a text cell in the same form those routines write, and True and False are spelled with a
// capital.
QString variantText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(v.toDouble());
    case QMetaType::QDate:
        return DateToStr(v.toDate());
    case QMetaType::QTime:
        return TimeToStr(v.toTime());
    case QMetaType::QDateTime:
        return DateTimeToStr(v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

bool variantDateCell(const QVariant& v, ValueKind kind, qint64& out)
{
    QDateTime dt;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        dt = v.toDateTime();
        break;
    case QMetaType::QDate:
        // A date alone gets midnight, as a QDateTime needs both parts to be valid.
        dt = QDateTime(v.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        // A time alone needs some date to make a valid QDateTime; this is day zero of the classic
        // TDateTime count. For a Time field the date is dropped again below.
        dt = QDateTime(QDate(1899, 12, 30), v.toTime());
        break;
    case QMetaType::QString:
        return detail::textToCell(v.toString(), kind, out);
    default: {
        bool ok = false;
        const double num = v.toDouble(&ok);
        return ok && detail::numericToCell(num, out);
    }
    }
    if (!dt.isValid())
        return false;
    // The part the field does not hold is left out, so a full date and time given for a Date field
    // matches on its day alone.
    out = detail::dateTimeToCell(kind == ValueKind::Time ? QDate() : dt.date(),
        kind == ValueKind::Date ? QTime() : dt.time());
    return true;
}

void prepareKey(KeyMatch& k, const QVariant& value)
{
    k.column = k.field->column();
    k.storage = storageKindOf(k.field->DataType());
    // A null key is a valid search: it matches the null cells. It returns before any conversion,
    // which would otherwise mark it as impossible.
    if (value.isNull() || !value.isValid()) {
        k.null = true;
        return;
    }
    const ValueKind kind = k.field->Kind();
    bool ok = true;
    switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            if (kind == ValueKind::Boolean) {
                // Any leading part of the word will do, in either case: "t" and "TRUE" give 1,
                // "fa" gives 0, and "yes" makes the key impossible.
                k.i = QStringLiteral("True").startsWith(t, Qt::CaseInsensitive) && !t.isEmpty();
                ok = k.i || QStringLiteral("False").startsWith(t, Qt::CaseInsensitive);
            } else {
                ok = TryStrToInt64(t, k.i);
            }
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double dv = value.toDouble();
            // A fraction cannot equal an integer cell, so 3.0 becomes 3 while 3.5 makes the key
            // impossible instead of being rounded to a false match. The limit lies just under the
            // largest 64-bit integer.
            ok = std::trunc(dv) == dv && std::fabs(dv) < 9.2e18;
            k.i = qint64(dv);
        } else {
            k.i = value.toLongLong(&ok);
            if (kind == ValueKind::Boolean)
                k.i = k.i != 0;
        }
        break;
    case ValueKind::Float:
        if (value.typeId() == QMetaType::QString)
            ok = TryStrToFloat(value.toString(), k.d);
        else
            k.d = value.toDouble(&ok);
        break;
    case ValueKind::Currency: {
        double dv = 0;
        if (value.typeId() == QMetaType::QString)
            ok = TryStrToFloat(value.toString(), dv);
        else
            dv = value.toDouble(&ok);
        // Currency is matched as a whole number of ten-thousandths, so 12.5 becomes 125000 and the
        // comparison is exact. Further decimals are rounded: 1.00006 becomes 10001.
        k.i = std::llround(dv * 10000.0);
        break;
    }
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        ok = variantDateCell(value, kind, k.i);
        break;
    case ValueKind::Text:
        k.s = variantText(value);
        break;
    case ValueKind::Bytes:
        k.b = value.toByteArray();
        break;
    case ValueKind::Variant:
        k.v = value;
        break;
    }
    k.impossible = !ok;
}

// Decides equality for one key field. Null matches null and nothing else, so an empty text or a
// zero does not find a null cell.
bool cellMatches(const RecordStore& s, const KeyMatch& k, RowId row, LocateOptions opt)
{
    const bool null = s.isNull(k.column, row);
    if (k.null)
        return null;
    if (null)
        return false;
    switch (k.storage) {
    case StorageKind::Int64:
        return s.int64At(k.column, row) == k.i;
    case StorageKind::Double:
        return s.doubleAt(k.column, row) == k.d;
    case StorageKind::Text: {
        TextRef t = s.textRef(k.column, row);
        // Lengths below count UTF-16 units: a UTF-8 cell is read as a string first.
        QString converted;
        if (t.utf8()) {
            converted = t.toString();
            // From here t points into converted, which therefore has to live until the comparison
            // at the end.
            t.data = converted.utf16();
            t.length = converted.size();
            t.encoding = TextRef::Utf16;
        }
        // For a partial key the cell is cut to the length of the key and then compared: the key
        // "Ro" finds "Rossi", and an empty key finds every cell that is not null.
        if (opt & loPartialKey) {
            if (t.length < k.s.size())
                return false;
            t.length = k.s.size();
        } else if (t.length != k.s.size() && !(opt & loCaseInsensitive)) {
            // Different lengths settle a case-sensitive comparison without reading the text;
            // without regard to case the full comparison decides.
            return false;
        }
        return QAnyStringView::compare(t.view(), k.s,
                   (opt & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive)
            == 0;
    }
    case StorageKind::Bytes:
        return s.bytesAt(k.column, row) == k.b;
    case StorageKind::Variant:
        return s.variantAt(k.column, row) == k.v;
    }
    return false;
}

// Orders a row against a key as RecordStore::compare orders rows (nulls first).
int compareRowToKey(const RecordStore& s, const KeyMatch& k, RowId row, bool nocase)
{
    const bool null = s.isNull(k.column, row);
    // A null row against a real key gives -1 and a real row against a null key gives 1; two nulls
    // are equal.
    if (null || k.null)
        return int(k.null) - int(null);
    switch (k.storage) {
    case StorageKind::Int64: {
        const qint64 x = s.int64At(k.column, row);
        return x < k.i ? -1 : (x > k.i ? 1 : 0);
    }
    case StorageKind::Double: {
        const double x = s.doubleAt(k.column, row);
        return x < k.d ? -1 : (x > k.d ? 1 : 0);
    }
    case StorageKind::Text:
        return QAnyStringView::compare(
            s.textRef(k.column, row).view(), k.s, nocase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    default:
        // The other kinds have no order here; findFirst() does not take the indexed way for them.
        return 0;
    }
}

} // namespace

// Sets pos to the first matching row in view order and returns true; on false pos is left alone.
// It moves no cursor and fires no scroll event, so Locate() and Lookup() can share it.
bool DataSet::findFirst(
    const QString& keyFields, const QVariant& keyValues, LocateOptions options, int& pos)
{
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<KeyMatch> keys;
    for (const QString& n : names) {
        KeyMatch k;
        k.field = FieldByName(n.trimmed());
        keys.push_back(k);
    }
    if (keys.empty())
        throw DataSetError(QStringLiteral("No key fields given"));
    QVariantList values;
    // A list holds one value per key field, in the order of the names; any other value counts as
    // the single value of a single field. The counts must agree, since the loop below pairs them
    // by number.
    if (keyValues.typeId() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values << keyValues;
    if (values.size() != qsizetype(keys.size()))
        throw DataSetError(QStringLiteral("%1 key values given for %2 key fields")
                               .arg(values.size())
                               .arg(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        prepareKey(keys[i], values[qsizetype(i)]);
        // One value that cannot be converted rules out a match on all fields, so the rows need not
        // be read.
        if (keys[i].impossible)
            return false;
    }

    // Must come before orderVector() is taken: a rebuild here changes the vector that v refers to.
    syncCursor();
    const RecordStore& s = *m_store;
    const std::vector<RowId>& v = orderVector();

    // Binary search when the index starts with the key fields and orders them as compared.
    bool indexed = m_viewActive && m_index.size() >= keys.size() && !(options & loPartialKey);
    for (size_t i = 0; indexed && i < keys.size(); ++i) {
        const KeyMatch& k = keys[i];
        const bool text = k.storage == StorageKind::Text;
        // The fields must stand in the same order as in the index. For text the index must also
        // treat case as the search does, or the matching rows might not lie side by side. An index
        // with further fields after these still serves.
        indexed = m_index[i].column == k.column
            && (k.storage == StorageKind::Int64 || k.storage == StorageKind::Double || text)
            && (!text || m_index[i].caseInsensitive == bool(options & loCaseInsensitive));
    }
    if (indexed) {
        auto cmp = [&](RowId row) {
            for (size_t i = 0; i < keys.size(); ++i) {
                int c = compareRowToKey(s, keys[i], row, m_index[i].caseInsensitive);
                // The sign is turned for a descending field so that rows before the key give a
                // negative result in view order, as partition_point needs.
                if (c != 0)
                    return m_index[i].descending ? -c : c;
            }
            return 0;
        };
        // Finds the first row not before the key in about log2(n) steps, some 20 for a million
        // rows. The rows equal to the key follow it without a gap.
        auto it = std::partition_point(v.begin(), v.end(), [&](RowId row) { return cmp(row) < 0; });
        for (; it != v.end() && cmp(*it) == 0; ++it) {
            bool all = true;
            // Equal in order is not yet a match: a cell that is not a number compares as 0 with
            // any float key, so each row is checked again with the same test the plain scan uses.
            for (const KeyMatch& k : keys)
                all = all && cellMatches(s, k, *it, options);
            if (all) {
                pos = int(it - v.begin());
                return true;
            }
        }
        return false;
    }

    const size_t n = v.size();
    // Without a fitting index the rows are read in view order, so the first hit is the first one
    // the user would see.
    for (size_t p = 0; p < n; ++p) {
        const RowId row = v[p];
        bool all = true;
        for (const KeyMatch& k : keys) {
            if (!cellMatches(s, k, row, options)) {
                all = false;
                break;
            }
        }
        if (all) {
            pos = int(p);
            return true;
        }
    }
    return false;
}

bool DataSet::Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    int pos = -1;
    // With no match, or an error in the arguments, the cursor stays where it is and no scroll
    // event is fired.
    if (!findFirst(keyFields, keyValues, options, pos))
        return false;
    doBeforeScroll();
    setPosition(pos);
    m_bof = m_eof = false;
    notifyCursor();
    doAfterScroll();
    return true;
}

QVariant DataSet::Lookup(
    const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    checkActive();
    CheckBrowseMode();
    int pos = -1;
    // Options of 0 ask for whole values with regard to case, so on text an index serves only if it
    // is case-sensitive too.
    if (!findFirst(keyFields, keyValues, 0, pos))
        return QVariant();
    // findFirst() has synchronised the cursor, so pos fits the order read here. The values are
    // taken from this row by id, and the current row does not change.
    const RowId row = orderVector()[size_t(pos)];
    const QStringList names = resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A single result field gives its bare value; several give a list in the order of the names.
    // No match gives an invalid QVariant.
    if (names.size() == 1)
        return FieldByName(names[0].trimmed())->valueAt(row);
    QVariantList out;
    for (const QString& n : names)
        out << FieldByName(n.trimmed())->valueAt(row);
    return out;
}

} // namespace plat
