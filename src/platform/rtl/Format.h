#pragma once
// The run-time library's Format: "%" [index ":"] ["-"] [width] ["." precision] type, where
// index, width and precision may be "*" (taken from the next argument, an integer).
//
//   d  integer; precision = minimum digits, zero padded after the sign
//   u  integer as unsigned (a negative 32-bit value wraps: -2 gives "4294967294")
//   x  integer in upper-case hexadecimal; precision as for d
//   f  fixed, precision decimals (default 2)
//   n  as f with thousands separators
//   m  money: currencyString placed by currencyFormat/negCurrFormat, precision default
//      currencyDecimals
//   e  scientific "-d.ddd...E+ddd", precision = significant digits (default 15)
//   g  general, precision = significant digits (default 15), trailing zeros dropped
//   s  text; precision = maximum length
//   %% a percent sign
//
// Type letters are case-insensitive. After "%n:x" the following unindexed specifier takes
// argument n+1. Width pads with blanks on the left ("-": on the right). Integer formats take
// integer arguments, float formats floating-point ones; "s" takes any argument (numbers as
// IntToStr/FloatToStr, booleans "True"/"False", dates as DateToStr/DateTimeToStr, a null
// variant as ""). A malformed specifier, an argument of the wrong kind or a missing argument
// throws ConvertError.

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <type_traits>

namespace plat {

QString Format(
    const QString& format, const QVariantList& args, const FormatSettings& fs = formatSettings());

namespace detail {

template <typename T> QVariant formatArg(const T& v)
{
    static_assert(!std::is_same_v<T, FormatSettings>,
        "pass settings through the QVariantList overload of Format");
    if constexpr (std::is_same_v<T, QVariant>)
        return v;
    else if constexpr (std::is_same_v<T, bool>)
        return QVariant(v);
    else if constexpr (std::is_same_v<T, QChar>)
        return QVariant(QString(v));
    else if constexpr (std::is_same_v<T, char>)
        return QVariant(QString(QLatin1Char(v)));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return sizeof(T) <= 4 ? QVariant(int(v)) : QVariant(qlonglong(v));
    else if constexpr (std::is_integral_v<T>)
        return sizeof(T) <= 4 ? QVariant(uint(v)) : QVariant(qulonglong(v));
    else if constexpr (std::is_floating_point_v<T>)
        return QVariant(double(v));
    else if constexpr (std::is_convertible_v<const T&, QString>)
        return QVariant(QString(v));
    else
        return QVariant::fromValue(v);
}

} // namespace detail

// Format(fmt, 1, "a", 2.5) with the process-wide settings.
template <typename... Args> QString Format(const QString& format, const Args&... args)
{
    return Format(format, QVariantList { detail::formatArg(args)... }, formatSettings());
}

} // namespace plat
