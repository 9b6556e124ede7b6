#pragma once
// Dates and times as the run-time library writes and reads them.
//
// A date-time value in the library's numeric form (TDateTime) is a double: whole days since
// 30 December 1899, the fraction the time of day (for days before that date the fraction is
// still counted forward from midnight: -1.25 is 29 December 1899, 06:00). QDateTime values
// here carry no zone: their date() and time() are taken as they stand, and values made here
// are local time.

#include "platform/rtl/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <string>

namespace plat {

// 1899-12-30 00:00 is 0. An invalid QDateTime gives 0. Milliseconds are kept.
double DateTimeToDouble(const QDateTime& value);
double DateToDouble(QDate date);
// Rounded to the millisecond. Values outside years 1..9999 give an invalid QDateTime.
QDateTime DoubleToDateTime(double value);
// Splits a numeric date-time into its date and time of day; false outside years 1..9999.
bool DecodeDateTime(double value, QDate& date, QTime& time);

// Pattern specifiers (letter case does not matter): d dd (day), ddd dddd (short/long day
// name), ddddd dddddd (short/long date format), m mm (month, or minutes right after an h or
// hh), mmm mmmm (month names), yy yyyy, h hh, n nn, s ss, z zzz, t tt (short/long time
// format), am/pm a/p (12-hour clock, text as written), ampm (timeAMString/timePMString),
// aaa aaaa (day names), c (short date, then the long time unless it is midnight), "/" and
// ":" (the settings' separators), '...' and "..." literals; other characters are copied.
// An empty pattern means "c".
QString FormatDateTime(
    const QString& pattern, const QDateTime& value, const FormatSettings& fs = formatSettings());
QString FormatDateTime(
    const QString& pattern, double value, const FormatSettings& fs = formatSettings());
QString FormatDateTime(
    const QString& pattern, QDate date, QTime time, const FormatSettings& fs = formatSettings());

// FormatDateTime(pattern, date, midnight) appended as UTF-8, for a pattern of day, month and
// year numbers among ASCII separators (the usual short date formats); false, and nothing
// appended, for any other pattern.
bool AppendShortDate(std::string& utf8, const QString& pattern, QDate date,
    const FormatSettings& fs = formatSettings());

QString DateToStr(QDate date, const FormatSettings& fs = formatSettings());
QString TimeToStr(QTime time, const FormatSettings& fs = formatSettings());
QString DateTimeToStr(const QDateTime& value, const FormatSettings& fs = formatSettings());

// Reads two or three numbers separated by the settings' dateSeparator (blanks around them
// allowed). Their order (day/month/year, month/day/year or year/month/day) is the order in
// which d, m and y first appear in shortDateFormat. Without a year the current year is
// taken; a year of one or two digits falls in the twoDigitYearCenturyWindow (0: the current
// century). False for dates that do not exist (31/02) and for anything left over.
bool TryStrToDate(const QString& text, QDate& value, const FormatSettings& fs = formatSettings());
bool TryStrToDate(
    const QString& text, QDateTime& value, const FormatSettings& fs = formatSettings());
// hours[:minutes[:seconds[<decimalSeparator>milliseconds]]] with an optional AM/PM mark
// (the settings' texts or "AM"/"PM") before or after. False for an impossible time.
bool TryStrToTime(const QString& text, QTime& value, const FormatSettings& fs = formatSettings());
// A date, optionally followed by a time; or a time alone (on 30 December 1899).
bool TryStrToDateTime(
    const QString& text, QDateTime& value, const FormatSettings& fs = formatSettings());
bool TryStrToDateTime(
    const QString& text, double& value, const FormatSettings& fs = formatSettings());

// Throw ConvertError "'<text>' is not a valid date" (time, date and time).
QDate StrToDate(const QString& text, const FormatSettings& fs = formatSettings());
QTime StrToTime(const QString& text, const FormatSettings& fs = formatSettings());
QDateTime StrToDateTime(const QString& text, const FormatSettings& fs = formatSettings());

} // namespace plat
