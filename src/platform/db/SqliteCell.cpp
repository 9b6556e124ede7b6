#include "SqliteCell.h"

#include "DataSet.h"
#include "DateCell.h"
#include "Field.h"
#include "RecordStore.h"

#include <sqlite3.h>

namespace plat {

namespace {

// Writes v as exactly width decimal digits (v >= 0).
char* putDigits(char* p, int v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + v % 10);
        v /= 10;
    }
    return p + width;
}

char* putDate(char* p, qint64 cell)
{
    int y = 0, m = 0, d = 0;
    detail::cellDate(cell).getDate(&y, &m, &d);
    p = putDigits(p, y, 4);
    *p++ = '-';
    p = putDigits(p, m, 2);
    *p++ = '-';
    return putDigits(p, d, 2);
}

char* putTime(char* p, qint64 cell)
{
    const qint64 ms = cell - detail::floorDiv(cell, detail::kMsPerDay) * detail::kMsPerDay;
    const int total = int(ms);
    p = putDigits(p, total / 3600000, 2);
    *p++ = ':';
    p = putDigits(p, total / 60000 % 60, 2);
    *p++ = ':';
    p = putDigits(p, total / 1000 % 60, 2);
    *p++ = '.';
    return putDigits(p, total % 1000, 3);
}

// The cell text of a date-time kind; returns its length in buf (at least 24 bytes).
int formatDateCell(ValueKind kind, qint64 cell, char* buf)
{
    char* p = buf;
    if (kind == ValueKind::Date) {
        p = putDate(p, cell);
    } else if (kind == ValueKind::Time) {
        p = putTime(p, cell);
    } else {
        p = putDate(p, cell);
        *p++ = ' ';
        p = putTime(p, cell);
    }
    return int(p - buf);
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultVariant(sqlite3_context* ctx, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_result_int64(ctx, v.toBool() ? 1 : 0);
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
    case QMetaType::ULongLong:
        sqlite3_result_int64(ctx, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_result_double(ctx, v.toDouble());
        return;
    case QMetaType::QDate:
        resultText(ctx, SqliteCell::isoDate(v.toDate()));
        return;
    case QMetaType::QTime:
        resultText(ctx, SqliteCell::isoTime(v.toTime()));
        return;
    case QMetaType::QDateTime:
        resultText(ctx, SqliteCell::isoDateTime(v.toDateTime()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        resultText(ctx, v.toString());
        return;
    }
}

int parseFixed(QStringView s, qsizetype from, int width, bool& ok)
{
    int v = 0;
    for (int i = 0; i < width; ++i) {
        const QChar c = s[from + i];
        if (c < u'0' || c > u'9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

} // namespace

QString SqliteCell::isoDate(QDate date)
{
    char buf[16];
    const int n = int(putDate(buf, detail::dateTimeToCell(date, QTime(0, 0))) - buf);
    return QString::fromLatin1(buf, n);
}

QString SqliteCell::isoTime(QTime time)
{
    char buf[16];
    const int n = int(putTime(buf, detail::dateTimeToCell(QDate(), time)) - buf);
    return QString::fromLatin1(buf, n);
}

QString SqliteCell::isoDateTime(const QDateTime& value)
{
    char buf[32];
    const int n = formatDateCell(
        ValueKind::DateTime, detail::dateTimeToCell(value.date(), value.time()), buf);
    return QString::fromLatin1(buf, n);
}

bool SqliteCell::parseIsoTime(QStringView s, QTime& out)
{
    s = s.trimmed();
    // HH:MM[:SS[.S..]]
    if (s.size() < 5 || s[2] != u':')
        return false;
    bool ok = true;
    const int h = parseFixed(s, 0, 2, ok);
    const int mi = parseFixed(s, 3, 2, ok);
    int sec = 0, ms = 0;
    qsizetype i = 5;
    if (ok && i < s.size()) {
        if (s[i] != u':' || s.size() < i + 3)
            return false;
        sec = parseFixed(s, i + 1, 2, ok);
        i += 3;
        if (ok && i < s.size()) {
            if (s[i] != u'.' || s.size() == i + 1)
                return false;
            // Milliseconds from up to three fraction digits; further digits are dropped.
            int digits = 0;
            for (qsizetype j = i + 1; j < s.size(); ++j) {
                const QChar c = s[j];
                if (c < u'0' || c > u'9')
                    return false;
                if (digits < 3) {
                    ms = ms * 10 + (c.unicode() - u'0');
                    ++digits;
                }
            }
            while (digits++ < 3)
                ms *= 10;
        }
    }
    if (!ok)
        return false;
    const QTime t(h, mi, sec, ms);
    if (!t.isValid())
        return false;
    out = t;
    return true;
}

bool SqliteCell::parseIsoDateTime(QStringView s, QDateTime& out)
{
    s = s.trimmed();
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return false;
    bool ok = true;
    const int y = parseFixed(s, 0, 4, ok);
    const int m = parseFixed(s, 5, 2, ok);
    const int d = parseFixed(s, 8, 2, ok);
    if (!ok)
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (s.size() > 10) {
        if (s[10] != u' ' && s[10] != u'T')
            return false;
        if (!parseIsoTime(s.mid(11), time))
            return false;
    }
    out = QDateTime(date, time);
    return true;
}

void SqliteCell::result(sqlite3_context* ctx, const Field& field, RowId row, QByteArray& scratch)
{
    const RecordStore& s = *field.DataSet()->store();
    const int col = field.column();
    if (s.isNull(col, row)) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (field.Kind()) {
    case ValueKind::Integer:
        sqlite3_result_int64(ctx, s.int64At(col, row));
        return;
    case ValueKind::Boolean:
        sqlite3_result_int64(ctx, s.int64At(col, row) != 0 ? 1 : 0);
        return;
    case ValueKind::Float:
        sqlite3_result_double(ctx, s.doubleAt(col, row));
        return;
    case ValueKind::Currency:
        sqlite3_result_double(ctx, double(s.int64At(col, row)) / 10000.0);
        return;
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime: {
        char buf[32];
        const int n = formatDateCell(field.Kind(), s.int64At(col, row), buf);
        sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
        return;
    }
    case ValueKind::Text: {
        const TextRef t = s.textRef(col, row);
        if (t.utf8()) {
            sqlite3_result_text(ctx, t.length ? t.bytes() : "", int(t.length), SQLITE_TRANSIENT);
            return;
        }
        if (t.utf16()) {
            sqlite3_result_text16(ctx, t.data, int(t.length * 2), SQLITE_TRANSIENT);
            return;
        }
        const char* p = static_cast<const char*>(t.data);
        bool ascii = true;
        for (qsizetype i = 0; i < t.length && ascii; ++i)
            ascii = (static_cast<unsigned char>(p[i]) & 0x80) == 0;
        if (ascii) {
            sqlite3_result_text(ctx, t.length ? p : "", int(t.length), SQLITE_TRANSIENT);
            return;
        }
        // Latin-1 above 0x7F takes two bytes in UTF-8.
        scratch.resize(t.length * 2);
        char* out = scratch.data();
        for (qsizetype i = 0; i < t.length; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (c < 0x80) {
                *out++ = char(c);
            } else {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            }
        }
        sqlite3_result_text(
            ctx, scratch.constData(), int(out - scratch.constData()), SQLITE_TRANSIENT);
        return;
    }
    case ValueKind::Bytes: {
        const QByteArray& b = s.bytesAt(col, row);
        if (b.isEmpty())
            sqlite3_result_zeroblob(ctx, 0);
        else
            sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case ValueKind::Variant:
        resultVariant(ctx, s.variantAt(col, row));
        return;
    }
    sqlite3_result_null(ctx);
}

void SqliteCell::assign(Field& field, sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        field.Clear();
        return;
    case SQLITE_INTEGER:
        if (field.Kind() == ValueKind::Boolean)
            field.setAsBoolean(sqlite3_value_int64(value) != 0);
        else
            field.setAsLargeInt(sqlite3_value_int64(value));
        return;
    case SQLITE_FLOAT:
        field.setAsFloat(sqlite3_value_double(value));
        return;
    case SQLITE_BLOB: {
        const int n = sqlite3_value_bytes(value);
        field.setAsBytes(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), n));
        return;
    }
    default:
        break;
    }
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const QString text = QString::fromUtf8(p, sqlite3_value_bytes(value));
    switch (field.Kind()) {
    case ValueKind::Date:
    case ValueKind::DateTime: {
        QDateTime dt;
        if (parseIsoDateTime(text, dt)) {
            field.setAsDateTime(dt);
            return;
        }
        break;
    }
    case ValueKind::Time: {
        QTime t;
        if (parseIsoTime(text, t)) {
            field.setAsTime(t);
            return;
        }
        break;
    }
    default:
        break;
    }
    field.setAsString(text);
}

QVariant SqliteCell::toVariant(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value)));
    case SQLITE_BLOB: {
        const int n = sqlite3_value_bytes(value);
        if (n == 0)
            return QVariant(QByteArray(""));
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), n));
    }
    default:
        return QVariant();
    }
}

QVariant SqliteCell::columnValue(sqlite3_stmt* stmt, int column)
{
    return toVariant(sqlite3_column_value(stmt, column));
}

} // namespace plat
