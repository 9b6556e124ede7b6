#pragma once
// How date and time cells are kept: milliseconds since 30 December 1899 00:00 on the
// calendar, with no time zone (a wall-clock value, as the data-access library keeps it).
// A time of day alone lies on that first day. The library's numeric form (days, fraction
// the time of day counted forward from midnight even before 1899-12-30) converts exactly.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace plat::detail {

inline constexpr qint64 kMsPerDay = 86400000;
inline constexpr qint64 kEpochJulianDay = 2415019; // 1899-12-30

inline qint64 dateTimeToCell(QDate date, QTime time)
{
    const qint64 days = date.isValid() ? date.toJulianDay() - kEpochJulianDay : 0;
    return days * kMsPerDay + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

inline qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// date as Qt::ISODate writes it ("yyyy-MM-dd"), without the string formatting: years 0 to
// 9999 only; false (nothing written) for any other date.
inline bool isoDateBytes(QDate date, char (&out)[10])
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (!date.isValid() || y < 0 || y > 9999)
        return false;
    const int digits[]
        = { y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10 };
    const int at[] = { 0, 1, 2, 3, 5, 6, 8, 9 };
    for (int i = 0; i < 8; ++i)
        out[at[i]] = char('0' + digits[i]);
    out[4] = out[7] = '-';
    return true;
}

inline QDate cellDate(qint64 v)
{
    return QDate::fromJulianDay(floorDiv(v, kMsPerDay) + kEpochJulianDay);
}

inline QTime cellTime(qint64 v)
{
    return QTime::fromMSecsSinceStartOfDay(int(v - floorDiv(v, kMsPerDay) * kMsPerDay));
}

inline QDateTime cellToDateTime(qint64 v)
{
    return QDateTime(cellDate(v), cellTime(v));
}

// The library's numeric date-time of a cell.
inline double cellToNumeric(qint64 v)
{
    const qint64 days = floorDiv(v, kMsPerDay);
    const double frac = double(v - days * kMsPerDay) / double(kMsPerDay);
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

// False when the value is not finite or outside years 1..9999.
inline bool numericToCell(double d, qint64& out)
{
    if (!std::isfinite(d) || d < -693594.0 || d >= 2958466.0)
        return false;
    const double days = std::trunc(d);
    const double frac = std::fabs(d - days);
    out = qint64(days) * kMsPerDay + qint64(std::llround(frac * double(kMsPerDay)));
    return true;
}

} // namespace plat::detail

#include "platform/db/FieldType.h"
#include "platform/rtl/DateTimeUtils.h"

namespace plat::detail {

// Reads a date, time or date-time text into a cell without building a QDateTime: the
// settings' short date and long time forms first, then ISO 8601 ("2024-12-31",
// "2024-12-31T08:30:00", "2024-12-31 08:30:00.250"), as databases and JSON write them.
inline bool textToCell(const QString& text, ValueKind kind, qint64& out)
{
    if (kind == ValueKind::Time) {
        QTime t;
        if (TryStrToTime(text, t)) {
            out = dateTimeToCell(QDate(), t);
            return true;
        }
    } else if (kind == ValueKind::Date) {
        QDate d;
        if (TryStrToDate(text, d)) {
            out = dateTimeToCell(d, QTime());
            return true;
        }
    }
    double numeric = 0;
    if (TryStrToDateTime(text, numeric) && numericToCell(numeric, out)) {
        if (kind == ValueKind::Date)
            out = floorDiv(out, kMsPerDay) * kMsPerDay;
        else if (kind == ValueKind::Time)
            out -= floorDiv(out, kMsPerDay) * kMsPerDay;
        return true;
    }
    const QString t = text.trimmed();
    if (t.size() < 10)
        return false;
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid())
        return false;
    QTime tm(0, 0);
    if (t.size() > 10) {
        if (t[10] != u'T' && t[10] != u' ')
            return false;
        QString rest = t.mid(11);
        if (rest.endsWith(u'Z'))
            rest.chop(1);
        tm = QTime::fromString(rest, rest.contains(u'.') ? Qt::ISODateWithMs : Qt::ISODate);
        if (!tm.isValid())
            return false;
    }
    out = dateTimeToCell(
        kind == ValueKind::Time ? QDate() : d, kind == ValueKind::Date ? QTime() : tm);
    return true;
}

} // namespace plat::detail
