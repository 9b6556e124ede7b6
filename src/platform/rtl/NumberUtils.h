#pragma once
// Number conversions of the run-time library: texts to numbers and back with the
// separators of a FormatSettings. The defaults use the process-wide formatSettings().
//
// Rounding is half away from zero on the decimal digits (FloatToStr and FormatFloat keep at
// most 15 significant digits), so 0.125 formatted with "0.00" gives "0.13".

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <string>

namespace plat {

// Reads blanks, an optional sign, digits with at most one decimal separator (that of the
// settings; a "." is no separator where "," is) and an optional exponent (E or e, optional
// sign, digits), then blanks. No thousands separators. False when anything else is there,
// when there is no digit, or when the value is out of the double range.
bool TryStrToFloat(const QString& text, double& value, const FormatSettings& fs = formatSettings());
// As TryStrToFloat; throws ConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text, const FormatSettings& fs = formatSettings());
double StrToFloatDef(
    const QString& text, double defaultValue, const FormatSettings& fs = formatSettings());

// General form with 15 significant digits: "1234.5", "0.0001", "1E-5", "1.5E20", "INF", "NAN".
QString FloatToStr(double value, const FormatSettings& fs = formatSettings());
// FloatToStr's text appended to utf8 as UTF-8.
void AppendFloatToStr(std::string& utf8, double value, const FormatSettings& fs);

// Picture format: "0" digit, "#" optional digit, "." decimal separator, "," thousands
// grouping, "E+00"/"E-00" exponent, '...' and "..." literals, and up to three sections
// "positive;negative;zero" (an empty or missing section uses the first, the first then
// prefixing "-" to a negative value). An empty format gives FloatToStr.
QString FormatFloat(
    const QString& format, double value, const FormatSettings& fs = formatSettings());

// A currency value (four decimals kept) in general form: 1234.5 gives "1234,5" in Italian.
QString CurrToStr(double value, const FormatSettings& fs = formatSettings());

QString IntToStr(qint64 value);

// Integers as the run-time library reads them: leading blanks, an optional sign, decimal
// digits, or hexadecimal after "$", "0x" or "x"; nothing may follow. Hexadecimal texts may
// use the whole unsigned range of the type (so "$FFFFFFFF" is -1 as a 32-bit integer).
bool TryStrToInt(const QString& text, int& value);
bool TryStrToInt64(const QString& text, qint64& value);
// Throw ConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString& text);
qint64 StrToInt64(const QString& text);
int StrToIntDef(const QString& text, int defaultValue);
qint64 StrToInt64Def(const QString& text, qint64 defaultValue);

// The C library's lenient reading (_wtoi): leading white space, an optional sign, the digits
// up to the first other character; 0 when there are none. Values beyond the 32-bit range are
// clamped. Used where stored texts are read "as a number, 0 otherwise".
int wtoi(const QString& text);

} // namespace plat
