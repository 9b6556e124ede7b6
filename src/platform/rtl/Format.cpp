#include "Format.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FloatDecimal.h"
#include "platform/rtl/NumberUtils.h"

#include <cmath>

namespace plat {

namespace {

// Widths and precisions beyond this are taken as this; no real format asks for more.
constexpr int kMaxWidth = 4096;

[[noreturn]] void invalidFormat(QStringView spec)
{
    throw ConvertError(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(spec));
}

[[noreturn]] void missingArgument(QStringView spec)
{
    throw ConvertError(QStringLiteral("No argument for format '%1'").arg(spec));
}

enum class IntKind { None, Signed32, Signed64, Unsigned32, Unsigned64 };

IntKind intKind(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
        return v.typeId() == QMetaType::Long && sizeof(long) == 8 ? IntKind::Signed64
                                                                  : IntKind::Signed32;
    case QMetaType::LongLong:
        return IntKind::Signed64;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return IntKind::Unsigned32;
    case QMetaType::ULong:
        return sizeof(unsigned long) == 8 ? IntKind::Unsigned64 : IntKind::Unsigned32;
    case QMetaType::ULongLong:
        return IntKind::Unsigned64;
    default:
        return IntKind::None;
    }
}

bool isFloat(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::Float;
}

QString toText(const QVariant& v, const FormatSettings& fs)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(v.toDouble(), fs);
    case QMetaType::QDate:
        return DateToStr(v.toDate(), fs);
    case QMetaType::QTime:
        return TimeToStr(v.toTime(), fs);
    case QMetaType::QDateTime:
        return DateTimeToStr(v.toDateTime(), fs);
    default:
        break;
    }
    switch (intKind(v)) {
    case IntKind::Unsigned32:
    case IntKind::Unsigned64:
        return QString::number(v.toULongLong());
    case IntKind::Signed32:
    case IntKind::Signed64:
        return QString::number(v.toLongLong());
    case IntKind::None:
        break;
    }
    return v.toString();
}

void padDigits(QString& digits, int precision)
{
    if (precision > digits.size())
        digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
}

QString money(double v, int decimals, const FormatSettings& fs)
{
    static const char* const kNegative[16] = { "($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$",
        "1$-", "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)" };
    static const char* const kPositive[4] = { "$1", "1$", "$ 1", "1 $" };
    QString number = detail::formatFixed(v, decimals, fs.decimalSeparator, fs.thousandSeparator);
    const bool negative = number.startsWith(QLatin1Char('-'));
    if (negative)
        number.remove(0, 1);
    const char* layout = negative ? kNegative[std::clamp(fs.negCurrFormat, 0, 15)]
                                  : kPositive[std::clamp(fs.currencyFormat, 0, 3)];
    QString out;
    out.reserve(number.size() + fs.currencyString.size() + 3);
    for (const char* p = layout; *p; ++p) {
        if (*p == '$')
            out += fs.currencyString;
        else if (*p == '1')
            out += number;
        else
            out += QLatin1Char(*p);
    }
    return out;
}

// The text of one argument for a conversion of type (upper case) with its precision (-1:
// none given); spec is the format's text, for the error of a wrong argument.
QString argumentText(
    char16_t type, const QVariant& arg, int precision, const FormatSettings& fs, QStringView spec)
{
    QString text;
    switch (type) {
    case u'D': {
        const IntKind k = intKind(arg);
        if (k == IntKind::None)
            invalidFormat(spec);
        if (k == IntKind::Unsigned64) {
            text = QString::number(arg.toULongLong());
            padDigits(text, precision);
        } else {
            const qint64 v = arg.toLongLong();
            text = QString::number(v < 0 ? 0 - quint64(v) : quint64(v));
            padDigits(text, precision);
            if (v < 0)
                text.prepend(QLatin1Char('-'));
        }
        break;
    }
    case u'U':
    case u'X': {
        const IntKind k = intKind(arg);
        if (k == IntKind::None)
            invalidFormat(spec);
        quint64 v = arg.toULongLong();
        if (k == IntKind::Signed32 || k == IntKind::Unsigned32)
            v = quint32(arg.toLongLong());
        else if (k == IntKind::Signed64)
            v = quint64(arg.toLongLong());
        text = type == u'U' ? QString::number(v) : QString::number(v, 16).toUpper();
        padDigits(text, precision);
        break;
    }
    case u'E':
    case u'F':
    case u'G':
    case u'N':
    case u'M': {
        if (!isFloat(arg))
            invalidFormat(spec);
        const double v = arg.toDouble();
        if (type == u'E')
            text = detail::formatExponent(
                v, precision < 0 ? 15 : std::min(precision, 18), 3, fs.decimalSeparator);
        else if (type == u'G')
            text = detail::formatGeneral(
                v, precision < 0 ? 15 : std::min(precision, 18), 3, fs.decimalSeparator);
        else if (type == u'F')
            text = detail::formatFixed(
                v, precision < 0 ? 2 : std::min(precision, 18), fs.decimalSeparator, QChar());
        else if (type == u'N')
            text = detail::formatFixed(v, precision < 0 ? 2 : std::min(precision, 18),
                fs.decimalSeparator, fs.thousandSeparator);
        else
            text = std::isfinite(v)
                ? money(v, precision < 0 ? fs.currencyDecimals : std::min(precision, 18), fs)
                : detail::nonFiniteText(v);
        break;
    }
    case u'S':
        text = toText(arg, fs);
        if (precision >= 0 && precision < text.size())
            text.truncate(precision);
        break;
    default:
        invalidFormat(spec);
    }
    return text;
}

} // namespace

QString Format(const QString& format, const QVariantList& args, const FormatSettings& fs)
{
    const QStringView f(format);
    const qsizetype n = f.size();
    QString out;
    out.reserve(n + 16 * args.size());
    qsizetype argIndex = 0;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype percent = f.indexOf(QLatin1Char('%'), i);
        if (percent < 0) {
            out += f.mid(i);
            break;
        }
        out += f.mid(i, percent - i);
        const qsizetype start = percent;
        i = percent + 1;
        auto specText = [&] { return f.mid(start, std::min(i + 1, n) - start); };
        if (i >= n)
            invalidFormat(specText());
        if (f[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        auto nextArg = [&]() -> const QVariant& {
            if (argIndex >= args.size())
                missingArgument(specText());
            return args.at(argIndex++);
        };
        // A number or "*"; -1 when neither is there.
        auto readNumber = [&]() -> int {
            if (i < n && f[i] == QLatin1Char('*')) {
                ++i;
                const QVariant& a = nextArg();
                if (intKind(a) == IntKind::None)
                    invalidFormat(specText());
                return int(std::clamp<qint64>(a.toLongLong(), 0, kMaxWidth));
            }
            if (i >= n || f[i].unicode() < '0' || f[i].unicode() > '9')
                return -1;
            qint64 v = 0;
            while (i < n && f[i].unicode() >= '0' && f[i].unicode() <= '9') {
                v = std::min<qint64>(v * 10 + (f[i].unicode() - '0'), 1 << 30);
                ++i;
            }
            return int(v);
        };

        bool left = false;
        int width = -1;
        if (i < n && f[i] == QLatin1Char('-')) {
            left = true;
            ++i;
            width = readNumber();
        } else {
            const int first = readNumber();
            if (first >= 0 && i < n && f[i] == QLatin1Char(':')) {
                argIndex = first;
                ++i;
                if (i < n && f[i] == QLatin1Char('-')) {
                    left = true;
                    ++i;
                }
                width = readNumber();
            } else {
                width = first;
            }
        }
        int precision = -1;
        if (i < n && f[i] == QLatin1Char('.')) {
            ++i;
            precision = std::max(readNumber(), 0);
        }
        if (i >= n)
            invalidFormat(specText());
        const char16_t type = f[i].toUpper().unicode();
        const QVariant& arg = nextArg();
        const QString text = argumentText(type, arg, precision, fs, specText());
        ++i;
        width = std::min(width, kMaxWidth);
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            out += left ? text + pad : pad + text;
        } else {
            out += text;
        }
    }
    return out;
}

} // namespace plat
