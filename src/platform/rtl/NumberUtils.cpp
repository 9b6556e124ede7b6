#include "NumberUtils.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/FloatDecimal.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace plat {

using detail::FloatDecimal;
using detail::toDecimal;

namespace {

inline bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

ConvertError invalidFloat(const QString& text)
{
    return ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

ConvertError invalidInteger(const QString& text)
{
    return ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Reads an integer as the run-time library's Val does, into the range [-maxNeg, maxPos] for
// decimal texts and [0, hexMax] (wrapped to signed) for hexadecimal ones.
bool scanInteger(const QString& text, quint64 maxPos, quint64 hexMax, qint64& out)
{
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    while (p < end && *p == QLatin1Char(' '))
        ++p;
    bool negative = false;
    if (p < end && (*p == QLatin1Char('-') || *p == QLatin1Char('+'))) {
        negative = *p == QLatin1Char('-');
        ++p;
    }
    bool hex = false;
    if (p < end && *p == QLatin1Char('$')) {
        hex = true;
        ++p;
    } else if (p < end && (*p == QLatin1Char('x') || *p == QLatin1Char('X'))) {
        hex = true;
        ++p;
    } else if (end - p >= 2 && *p == QLatin1Char('0')
        && (p[1] == QLatin1Char('x') || p[1] == QLatin1Char('X'))) {
        hex = true;
        p += 2;
    }
    if (p == end)
        return false;
    quint64 value = 0;
    if (hex) {
        for (; p < end; ++p) {
            const char16_t c = p->unicode();
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            if (value > (hexMax >> 4))
                return false;
            value = (value << 4) | quint64(digit);
        }
        // The hexadecimal text is the bit pattern of the type (hexMax is its unsigned range).
        qint64 v = hexMax == 0xFFFFFFFFull ? qint64(qint32(quint32(value))) : qint64(value);
        out = negative ? qint64(0 - quint64(v)) : v;
        return true;
    }
    const quint64 limit = negative ? maxPos + 1 : maxPos;
    for (; p < end; ++p) {
        if (!isDigit(*p))
            return false;
        const quint64 digit = p->unicode() - '0';
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    out = negative ? qint64(0 - value) : qint64(value);
    return true;
}

// Plain decimal text of d with only the digits it has (no exponent, no grouping).
QString plainText(const FloatDecimal& d, QChar decimal)
{
    if (d.count == 0)
        return QStringLiteral("0");
    QString out;
    out.reserve(d.count + 8);
    if (d.negative)
        out += QLatin1Char('-');
    if (d.exponent <= 0) {
        out += QLatin1Char('0');
        out += decimal;
        for (int i = d.exponent; i < 0; ++i)
            out += QLatin1Char('0');
        for (int i = 0; i < d.count; ++i)
            out += QLatin1Char(d.digits[i]);
        return out;
    }
    for (int i = 0; i < d.exponent; ++i)
        out += QLatin1Char(i < d.count ? d.digits[i] : '0');
    if (d.count > d.exponent) {
        out += decimal;
        for (int i = d.exponent; i < d.count; ++i)
            out += QLatin1Char(d.digits[i]);
    }
    return out;
}

// ---- FormatFloat -------------------------------------------------------------------------

struct Picture {
    int intPlaces = 0; // digit placeholders before the decimal point
    int minInt = 0; // from the first "0" before the point up to the point
    int maxDec = 0; // placeholders after the point
    int minDec = 0; // up to the last "0" after the point
    bool thousands = false;
    bool scientific = false;
    int expDigits = 0;
};

bool isExponentAt(QStringView s, qsizetype i)
{
    const QChar c = s[i];
    return (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < s.size()
        && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

Picture analyse(QStringView s)
{
    Picture pic;
    bool afterPoint = false;
    bool seenZero = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            ++i;
            while (i < s.size() && s[i] != c)
                ++i;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                ++pic.intPlaces;
                if (c == QLatin1Char('0'))
                    seenZero = true;
                if (seenZero)
                    ++pic.minInt;
            } else {
                ++pic.maxDec;
                if (c == QLatin1Char('0'))
                    pic.minDec = pic.maxDec;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            pic.thousands = true;
        } else if (!pic.scientific && isExponentAt(s, i)) {
            pic.scientific = true;
            i += 2;
            while (i < s.size() && s[i] == QLatin1Char('0')) {
                ++pic.expDigits;
                ++i;
            }
            --i;
            pic.expDigits = std::min(pic.expDigits, 4);
        }
    }
    return pic;
}

struct Digits {
    QVarLengthArray<char, 32> intPart;
    QVarLengthArray<char, 24> fracPart;
    int exponent = 0;
    bool zero = true;
};

Digits digitsFor(double absValue, const Picture& pic)
{
    Digits out;
    FloatDecimal d;
    int intCount;
    if (pic.scientific) {
        const int sig = std::max(1, pic.intPlaces + pic.maxDec);
        d = toDecimal(absValue, std::min(sig, 15));
        intCount = d.count > 0 ? pic.intPlaces : 0;
        out.exponent = d.count > 0 ? d.exponent - pic.intPlaces : 0;
    } else {
        d = toDecimal(absValue, 15, pic.maxDec);
        intCount = d.count > 0 ? std::max(d.exponent, 0) : 0;
    }
    out.zero = d.count == 0;
    for (int i = intCount; i < pic.minInt; ++i)
        out.intPart.append('0');
    for (int i = 0; i < intCount; ++i)
        out.intPart.append(i < d.count ? d.digits[i] : '0');
    // Fraction digit k is digit index (intCount or exponent) + k.
    const int base = pic.scientific ? intCount : d.exponent;
    int fracLen = pic.minDec;
    if (d.count > 0)
        fracLen = std::max(fracLen, std::min(pic.maxDec, d.count - base));
    for (int k = 0; k < fracLen; ++k) {
        const int i = base + k;
        out.fracPart.append(d.count > 0 && i >= 0 && i < d.count ? d.digits[i] : '0');
    }
    return out;
}

QString render(
    QStringView s, const Picture& pic, const Digits& dg, bool minus, const FormatSettings& fs)
{
    QString out;
    out.reserve(s.size() + dg.intPart.size() + 8);
    if (minus)
        out += QLatin1Char('-');
    const int intLen = int(dg.intPart.size());
    int intPos = 0;
    int placesLeft = pic.intPlaces;
    const bool group = pic.thousands && !fs.thousandSeparator.isNull() && !pic.scientific;
    auto emitInt = [&](int n) {
        for (int k = 0; k < n && intPos < intLen; ++k) {
            out += QLatin1Char(dg.intPart[intPos++]);
            const int remaining = intLen - intPos;
            if (group && remaining > 0 && remaining % 3 == 0)
                out += fs.thousandSeparator;
        }
    };
    bool afterPoint = false;
    int fracPos = 0;
    bool expDone = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            ++i;
            while (i < s.size() && s[i] != c)
                out += s[i++];
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                if (placesLeft == pic.intPlaces && intLen > pic.intPlaces)
                    emitInt(intLen - pic.intPlaces);
                if (intLen - intPos >= placesLeft)
                    emitInt(1);
                --placesLeft;
            } else if (fracPos < dg.fracPart.size()) {
                out += QLatin1Char(dg.fracPart[fracPos++]);
            }
        } else if (c == QLatin1Char('.')) {
            if (!afterPoint) {
                afterPoint = true;
                emitInt(intLen - intPos);
                if (!dg.fracPart.isEmpty())
                    out += fs.decimalSeparator;
            }
        } else if (c == QLatin1Char(',')) {
            // Only asks for grouping; written where the digits need it.
        } else if (!expDone && pic.scientific && isExponentAt(s, i)) {
            expDone = true;
            emitInt(intLen - intPos);
            out += c;
            const bool plus = s[i + 1] == QLatin1Char('+');
            i += 2;
            while (i < s.size() && s[i] == QLatin1Char('0'))
                ++i;
            --i;
            int e = dg.exponent;
            if (e < 0) {
                out += QLatin1Char('-');
                e = -e;
            } else if (plus) {
                out += QLatin1Char('+');
            }
            QString num = QString::number(e);
            for (qsizetype k = num.size(); k < pic.expDigits; ++k)
                out += QLatin1Char('0');
            out += num;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool TryStrToFloat(const QString& text, double& value, const FormatSettings& fs)
{
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    while (p < end && *p == QLatin1Char(' '))
        ++p;
    while (end > p && end[-1] == QLatin1Char(' '))
        --end;
    QVarLengthArray<char, 64> buf;
    if (p < end && (*p == QLatin1Char('-') || *p == QLatin1Char('+'))) {
        if (*p == QLatin1Char('-'))
            buf.append('-');
        ++p;
    }
    int mantissaDigits = 0;
    int intSignificant = 0; // integer digits after leading zeros
    int fracLeadingZeros = 0; // zeros right after the separator, when no integer digit counts
    bool inFraction = false;
    bool fracNonZeroSeen = false;
    for (; p < end; ++p) {
        if (isDigit(*p)) {
            const char ch = char(p->unicode());
            buf.append(ch);
            ++mantissaDigits;
            if (!inFraction) {
                if (intSignificant > 0 || ch != '0')
                    ++intSignificant;
            } else if (!fracNonZeroSeen) {
                if (ch == '0')
                    ++fracLeadingZeros;
                else
                    fracNonZeroSeen = true;
            }
        } else if (*p == fs.decimalSeparator && !inFraction) {
            buf.append('.');
            inFraction = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    long long exponent = 0;
    if (p < end && (*p == QLatin1Char('e') || *p == QLatin1Char('E'))) {
        buf.append('e');
        ++p;
        bool negExp = false;
        if (p < end && (*p == QLatin1Char('-') || *p == QLatin1Char('+'))) {
            negExp = *p == QLatin1Char('-');
            buf.append(char(p->unicode()));
            ++p;
        }
        int expDigits = 0;
        for (; p < end && isDigit(*p); ++p) {
            buf.append(char(p->unicode()));
            if (exponent < 100000)
                exponent = exponent * 10 + (p->unicode() - '0');
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
        if (negExp)
            exponent = -exponent;
    }
    if (p != end)
        return false;
    double v = 0;
    const auto res = std::from_chars(buf.constData(), buf.constData() + buf.size(), v);
    if (res.ptr != buf.constData() + buf.size())
        return false;
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is no value.
        const long long magnitude
            = exponent + (intSignificant > 0 ? intSignificant : -fracLeadingZeros);
        if (magnitude > 0)
            return false;
        v = buf[0] == '-' ? -0.0 : 0.0;
    } else if (res.ec != std::errc()) {
        return false;
    }
    value = v;
    return true;
}

double StrToFloat(const QString& text, const FormatSettings& fs)
{
    double v = 0;
    if (!TryStrToFloat(text, v, fs))
        throw invalidFloat(text);
    return v;
}

double StrToFloatDef(const QString& text, double defaultValue, const FormatSettings& fs)
{
    double v = 0;
    return TryStrToFloat(text, v, fs) ? v : defaultValue;
}

QString FloatToStr(double value, const FormatSettings& fs)
{
    return detail::formatGeneral(value, 15, 0, fs.decimalSeparator);
}

void AppendFloatToStr(std::string& utf8, double value, const FormatSettings& fs)
{
    QChar text[detail::kGeneralChars];
    const int n = detail::generalChars(value, 15, 0, fs.decimalSeparator, text);
    if (fs.decimalSeparator.unicode() >= 0x80) {
        utf8 += QStringView(text, n).toUtf8().toStdString();
        return;
    }
    for (int i = 0; i < n; ++i)
        utf8.push_back(char(text[i].unicode()));
}

QString FormatFloat(const QString& format, double value, const FormatSettings& fs)
{
    if (!std::isfinite(value))
        return detail::nonFiniteText(value);
    if (format.isEmpty())
        return FloatToStr(value, fs);

    // Up to three sections separated by ";" outside quotes.
    QStringView sections[3];
    int sectionCount = 0;
    {
        const QStringView all(format);
        qsizetype start = 0;
        QChar quote;
        for (qsizetype i = 0; i < all.size() && sectionCount < 2; ++i) {
            const QChar c = all[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char(';')) {
                sections[sectionCount++] = all.mid(start, i - start);
                start = i + 1;
            }
        }
        QStringView last = all.mid(start);
        if (sectionCount == 2) {
            // A fourth section, if any, is ignored.
            quote = QChar();
            for (qsizetype i = 0; i < last.size(); ++i) {
                const QChar c = last[i];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                    quote = c;
                } else if (c == QLatin1Char(';')) {
                    last = last.left(i);
                    break;
                }
            }
        }
        sections[sectionCount++] = last;
    }

    int index = value > 0 ? 0 : value < 0 ? 1 : 2;
    if (index >= sectionCount || sections[index].isEmpty())
        index = 0;
    bool minus = value < 0 && index == 0;
    Picture pic = analyse(sections[index]);
    Digits dg = digitsFor(std::fabs(value), pic);
    if (dg.zero && value != 0) {
        // Rounded away: the zero section, where there is one, and never a sign.
        minus = false;
        if (sectionCount == 3 && !sections[2].isEmpty() && index != 2) {
            index = 2;
            pic = analyse(sections[2]);
            dg = digitsFor(0.0, pic);
        }
    }
    return render(sections[index], pic, dg, minus, fs);
}

QString CurrToStr(double value, const FormatSettings& fs)
{
    if (!std::isfinite(value))
        return detail::nonFiniteText(value);
    FloatDecimal d = toDecimal(value, 18, 4);
    if (d.count == 0)
        d.negative = false;
    return plainText(d, fs.decimalSeparator);
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

bool TryStrToInt(const QString& text, int& value)
{
    qint64 v = 0;
    if (!scanInteger(text, quint64(std::numeric_limits<int>::max()), 0xFFFFFFFFull, v))
        return false;
    value = int(v);
    return true;
}

bool TryStrToInt64(const QString& text, qint64& value)
{
    return scanInteger(text, quint64(std::numeric_limits<qint64>::max()),
        std::numeric_limits<quint64>::max(), value);
}

int StrToInt(const QString& text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        throw invalidInteger(text);
    return v;
}

qint64 StrToInt64(const QString& text)
{
    qint64 v = 0;
    if (!TryStrToInt64(text, v))
        throw invalidInteger(text);
    return v;
}

int StrToIntDef(const QString& text, int defaultValue)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : defaultValue;
}

qint64 StrToInt64Def(const QString& text, qint64 defaultValue)
{
    qint64 v = 0;
    return TryStrToInt64(text, v) ? v : defaultValue;
}

int wtoi(const QString& text)
{
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    while (p < end && (*p == QLatin1Char(' ') || (p->unicode() >= 9 && p->unicode() <= 13)))
        ++p;
    bool negative = false;
    if (p < end && (*p == QLatin1Char('-') || *p == QLatin1Char('+'))) {
        negative = *p == QLatin1Char('-');
        ++p;
    }
    qint64 v = 0;
    for (; p < end && isDigit(*p); ++p) {
        if (v <= qint64(std::numeric_limits<int>::max()) + 1)
            v = v * 10 + (p->unicode() - '0');
    }
    if (negative)
        v = -v;
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace plat
