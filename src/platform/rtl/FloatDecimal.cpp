#include "FloatDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plat::detail {

namespace {

constexpr int kMaxDigits = 18;

void appendDigits(QString& out, const FloatDecimal& d, int from, int to)
{
    for (int i = from; i < to; ++i)
        out += QLatin1Char(i < d.count ? d.digits[i] : '0');
}

void appendExponent(QString& out, int exp, bool plusSign, int minDigits)
{
    out += QLatin1Char('E');
    if (exp < 0) {
        out += QLatin1Char('-');
        exp = -exp;
    } else if (plusSign) {
        out += QLatin1Char('+');
    }
    char buf[8];
    int n = 0;
    do {
        buf[n++] = char('0' + exp % 10);
        exp /= 10;
    } while (exp > 0);
    for (int i = n; i < minDigits; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(buf[--n]);
}

// Integer digits of d (exponent > 0 places them), grouped by thousands when asked.
void appendIntegerPart(QString& out, const FloatDecimal& d, QChar thousands)
{
    if (d.count == 0 || d.exponent <= 0) {
        out += QLatin1Char('0');
        return;
    }
    const int n = d.exponent;
    for (int i = 0; i < n; ++i) {
        out += QLatin1Char(i < d.count ? d.digits[i] : '0');
        const int left = n - 1 - i;
        if (!thousands.isNull() && left > 0 && left % 3 == 0)
            out += thousands;
    }
}

// The digits of |v| when its shortest form that reads back as v has at most `precision`
// (at most 15) significant digits. Those are the digits the 18-digit expansion rounds to:
// the two forms lie within 1.2e-16 |v| of each other, less than half a unit of the 15th
// digit, so the 16th digit of the expansion rounds it back onto the shorter form.
// d takes the first n digits of raw without their trailing zeros, the point exponent places
// from the first; false (d untouched) when no digit is left.
bool takeDigits(FloatDecimal& d, const char* raw, int n, int exponent)
{
    while (n > 0 && raw[n - 1] == '0')
        --n;
    if (n == 0)
        return false;
    std::copy(raw, raw + n, d.digits);
    d.count = n;
    d.exponent = exponent;
    return true;
}

bool shortDecimal(double v, int precision, FloatDecimal& d)
{
    // Most values a file holds have a few decimals: n / 10^k for a whole n of at most
    // `precision` digits reads back as v (there is no other such decimal: two would be a unit
    // of the 15th digit apart, more than v's neighbours are).
    static constexpr double kTens[]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    const double a = std::fabs(v);
    const double limit = kTens[precision];
    for (int k = 0; k < 16; ++k) {
        // Rounded by a cast (the test below makes any wrong guess harmless).
        const double x = a * kTens[k];
        if (x >= limit)
            break;
        const double n = double(qint64(x + 0.5));
        if (n / kTens[k] != a)
            continue;
        char text[20];
        const auto res = std::to_chars(text, text + sizeof text, quint64(n));
        const int count = int(res.ptr - text);
        return takeDigits(d, text, count, count - k);
    }
    char buf[40];
    const auto res
        = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const char* p = buf;
    int n = 0;
    while (p < res.ptr && *p != 'e') {
        if (*p != '.') {
            if (n == precision)
                return false;
            d.digits[n++] = *p;
        }
        ++p;
    }
    int exp10 = 0;
    if (p < res.ptr) {
        ++p;
        std::from_chars(*p == '+' ? p + 1 : p, res.ptr, exp10);
    }
    while (n > 0 && d.digits[n - 1] == '0')
        --n;
    d.count = n;
    d.exponent = exp10 + 1;
    return n > 0;
}

} // namespace

FloatDecimal toDecimal(double v, int precision, int decimals)
{
    FloatDecimal d;
    d.negative = std::signbit(v);
    if (v == 0.0)
        return d;
    precision = std::clamp(precision, 1, kMaxDigits);
    if (decimals < 0 && precision <= 15 && shortDecimal(v, precision, d))
        return d;
    d.count = 0;
    d.exponent = 0;

    // 18 significant digits, correctly rounded from the binary value: "d.ddd...e+XX".
    char buf[64];
    const auto res = std::to_chars(
        buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, kMaxDigits - 1);
    char raw[kMaxDigits];
    raw[0] = buf[0];
    int n = 1;
    const char* p = buf + 1;
    if (*p == '.')
        ++p;
    while (p < res.ptr && *p != 'e' && n < kMaxDigits)
        raw[n++] = *p++;
    while (p < res.ptr && *p != 'e')
        ++p;
    int exp10 = 0;
    if (p < res.ptr) {
        ++p;
        std::from_chars(*p == '+' ? p + 1 : p, res.ptr, exp10);
    }
    int exponent = exp10 + 1;

    int keep = precision;
    if (decimals >= 0)
        keep = std::min(keep, exponent + decimals);
    if (keep < 0)
        return d;
    if (keep < n) {
        const bool up = raw[keep] >= '5';
        n = keep;
        if (up) {
            int i = n - 1;
            while (i >= 0 && raw[i] == '9') {
                raw[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++raw[i];
            } else {
                // All nines (or nothing kept): the value becomes the next power of ten.
                raw[0] = '1';
                n = 1;
                ++exponent;
            }
        }
    }
    takeDigits(d, raw, n, exponent);
    return d;
}

QString nonFiniteText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return {};
}

int generalChars(double v, int precision, int minExpDigits, QChar decimal, QChar* out)
{
    int n = 0;
    auto put = [&](const char* text) {
        while (*text)
            out[n++] = QLatin1Char(*text++);
    };
    if (std::isnan(v)) {
        put("NAN");
        return n;
    }
    if (std::isinf(v)) {
        put(v < 0 ? "-INF" : "INF");
        return n;
    }
    const FloatDecimal d = toDecimal(v, precision);
    if (d.count == 0) {
        put("0");
        return n;
    }
    auto digits = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            out[n++] = QLatin1Char(i < d.count ? d.digits[i] : '0');
    };
    if (d.negative)
        out[n++] = QLatin1Char('-');
    if (d.exponent > std::clamp(precision, 1, kMaxDigits) || d.exponent < -3) {
        out[n++] = QLatin1Char(d.digits[0]);
        if (d.count > 1) {
            out[n++] = decimal;
            digits(1, d.count);
        }
        out[n++] = QLatin1Char('E');
        int exp = d.exponent - 1;
        if (exp < 0) {
            out[n++] = QLatin1Char('-');
            exp = -exp;
        }
        char buf[8];
        int e = 0;
        do {
            buf[e++] = char('0' + exp % 10);
            exp /= 10;
        } while (exp > 0);
        for (int i = e; i < std::min(minExpDigits, 8); ++i)
            out[n++] = QLatin1Char('0');
        while (e > 0)
            out[n++] = QLatin1Char(buf[--e]);
        return n;
    }
    if (d.exponent <= 0) {
        out[n++] = QLatin1Char('0');
        out[n++] = decimal;
        for (int i = d.exponent; i < 0; ++i)
            out[n++] = QLatin1Char('0');
        digits(0, d.count);
        return n;
    }
    digits(0, d.exponent);
    if (d.count > d.exponent) {
        out[n++] = decimal;
        digits(d.exponent, d.count);
    }
    return n;
}

QString formatGeneral(double v, int precision, int minExpDigits, QChar decimal)
{
    QChar out[kGeneralChars];
    return QString(out, generalChars(v, precision, minExpDigits, decimal, out));
}

QString formatFixed(double v, int decimals, QChar decimal, QChar thousands)
{
    if (!std::isfinite(v))
        return nonFiniteText(v);
    if (std::fabs(v) >= 1e18)
        return formatExponent(v, 15, 3, decimal);
    decimals = std::clamp(decimals, 0, 18);
    const FloatDecimal d = toDecimal(v, kMaxDigits, decimals);
    QString out;
    out.reserve(32);
    // A value that rounds to zero is written without a sign.
    if (d.negative && d.count > 0)
        out += QLatin1Char('-');
    appendIntegerPart(out, d, thousands);
    if (decimals > 0) {
        out += decimal;
        // Fraction digit k (0-based) is digit index exponent + k.
        for (int k = 0; k < decimals; ++k) {
            const int i = d.exponent + k;
            out += QLatin1Char(d.count > 0 && i >= 0 && i < d.count ? d.digits[i] : '0');
        }
    }
    return out;
}

QString formatExponent(double v, int precision, int minExpDigits, QChar decimal)
{
    if (!std::isfinite(v))
        return nonFiniteText(v);
    precision = std::clamp(precision, 1, kMaxDigits);
    const FloatDecimal d = toDecimal(v, precision);
    QString out;
    out.reserve(precision + 8);
    if (d.negative && d.count > 0)
        out += QLatin1Char('-');
    out += QLatin1Char(d.count > 0 ? d.digits[0] : '0');
    if (precision > 1) {
        out += decimal;
        appendDigits(out, d, 1, precision);
    }
    appendExponent(out, d.count > 0 ? d.exponent - 1 : 0, true, minExpDigits);
    return out;
}

} // namespace plat::detail
