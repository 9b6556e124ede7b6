#pragma once
// Decimal digits of a double, rounded as the run-time library rounds: the shortest
// correctly rounded 18-digit expansion, then half away from zero at the asked position.
// Shared by FloatToStr, FormatFloat and Format so that all three round alike.

#include <QChar>
#include <QString>

namespace plat::detail {

// value = 0.d1 d2 ... dcount x 10^exponent; no trailing zero digits. A value that rounds
// to zero has count 0 and exponent 0; negative keeps the sign of the input either way.
struct FloatDecimal {
    bool negative = false;
    int exponent = 0;
    int count = 0;
    char digits[20] = {};
};

// |v| rounded to at most `precision` significant digits (1..18) and, when decimals >= 0,
// to at most `decimals` digits after the decimal point. v must be finite.
FloatDecimal toDecimal(double v, int precision, int decimals = -1);

// "NAN", "INF", "-INF" for a non-finite value; an empty text otherwise.
QString nonFiniteText(double v);

// General form: fixed notation unless the value has more than `precision` integer digits or
// is below 0.0001, then d.dddE[-]x with at least minExpDigits exponent digits. Trailing zeros
// are dropped.
QString formatGeneral(double v, int precision, int minExpDigits, QChar decimal);
// The same into out, which holds kGeneralChars characters; gives their count.
constexpr int kGeneralChars = 64;
int generalChars(double v, int precision, int minExpDigits, QChar decimal, QChar* out);

// Fixed form with exactly `decimals` digits after the separator; thousands (null = none)
// groups the integer digits. Values of 1e18 and beyond fall back to the exponent form.
QString formatFixed(double v, int decimals, QChar decimal, QChar thousands);

// Scientific form d.ddd...E+xxx with `precision` significant digits in all.
QString formatExponent(double v, int precision, int minExpDigits, QChar decimal);

} // namespace plat::detail
