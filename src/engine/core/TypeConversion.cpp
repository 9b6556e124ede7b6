#include "engine/core/TypeConversion.h"

#include "endpoints/core/ProjectLink.h"
#include "engine/core/EngineShared.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/StringUtils.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using plat::Field;
using plat::FieldType;
using plat::FormatSettings;

namespace {

constexpr double kMsPerDay = 86400000.0;

// A date (whole days) and a time of day as one numeric date-time; before 30 December 1899
// the fraction still counts forward from midnight.
double withTime(double day, QTime time)
{
    const double fraction = time.msecsSinceStartOfDay() / kMsPerDay;
    return day >= 0 ? day + fraction : day - fraction;
}

// A field's value as text: numbers with the program's separators, dates under the origin
// settings, anything else as the field gives it.
QString valueText(const Field& f, const FormatSettings& program, const FormatSettings& origin)
{
    if (f.IsNull())
        return QString();
    switch (f.Kind()) {
    case plat::ValueKind::Integer:
        return QString::number(f.AsLargeInt());
    case plat::ValueKind::Float:
    case plat::ValueKind::Currency:
        return plat::FloatToStr(f.AsFloat(), program);
    case plat::ValueKind::Date:
    case plat::ValueKind::Time:
    case plat::ValueKind::DateTime:
        return TypeConversion::DateTimeText(f, origin);
    default:
        return f.AsString();
    }
}

} // namespace

// ---- Numbers ----

namespace {

// A number text taken apart, as the ASCII text std::from_chars reads: an optional "-", the
// digits of the whole part (thousands separators gone), "." and the fraction's digits, "e"
// and the exponent.
struct NumberParts {
    QVarLengthArray<char, 64> ascii;
    qsizetype wholeDigits = 0;
    bool fraction = false; // a fraction digit other than 0
    bool exponent = false;
};

bool isBlank(QChar c)
{
    return c.isSpace();
}

bool allBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), isBlank);
}

// The length of a currency sign at i: the settings' currency string, or one character that
// Unicode counts as a currency symbol; 0 when there is none.
qsizetype currencyAt(QStringView t, qsizetype i, const FormatSettings& fs)
{
    if (i >= t.size())
        return 0;
    const QString& own = fs.currencyString;
    if (!own.isEmpty() && t.mid(i).startsWith(own))
        return own.size();
    return t[i].category() == QChar::Symbol_Currency ? 1 : 0;
}

bool isThousands(QChar c, QChar separator)
{
    if (c == separator)
        return true;
    // A blank as separator: the blanks that do not break a line stand for it too.
    return separator == QLatin1Char(' ')
        && (c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009));
}

// The number of the whole text under fs: an optional sign, digits with the decimal separator
// of fs and, between groups of three digits of the whole part, its thousands separator, an
// optional exponent, a currency sign before or after (with or without blanks), blanks around.
// Nothing else.
bool numberParts(QStringView text, const FormatSettings& fs, NumberParts& out)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    const QStringView t = text.mid(b, e - b);
    const qsizetype n = t.size();
    const QChar decimal = fs.decimalSeparator;
    const QChar thousands = fs.thousandSeparator == decimal ? QChar() : fs.thousandSeparator;
    auto digitAt = [&](qsizetype k) { return k < n && engine::isDigit(t[k]); };
    auto put = [&](QChar c) { out.ascii.append(char(c.unicode())); };
    qsizetype i = 0;
    bool signSeen = false;
    bool currencySeen = false;
    auto sign = [&]() {
        if (signSeen || i >= n || (t[i] != QLatin1Char('-') && t[i] != QLatin1Char('+')))
            return;
        signSeen = true;
        if (t[i] == QLatin1Char('-'))
            out.ascii.append('-');
        ++i;
    };
    sign();
    if (const qsizetype c = currencyAt(t, i, fs)) {
        currencySeen = true;
        i += c;
        while (i < n && isBlank(t[i]))
            ++i;
        sign();
    }
    // The whole part, in groups of three after the first when the separator is used.
    const qsizetype wholeStart = i;
    while (digitAt(i))
        put(t[i++]);
    out.wholeDigits = i - wholeStart;
    if (!thousands.isNull() && out.wholeDigits > 0 && out.wholeDigits <= 3) {
        while (i < n && isThousands(t[i], thousands) && digitAt(i + 1) && digitAt(i + 2)
            && digitAt(i + 3) && !digitAt(i + 4)) {
            put(t[i + 1]);
            put(t[i + 2]);
            put(t[i + 3]);
            out.wholeDigits += 3;
            i += 4;
        }
    }
    qsizetype fractionDigits = 0;
    if (i < n && t[i] == decimal) {
        ++i;
        out.ascii.append('.');
        for (; digitAt(i); ++i, ++fractionDigits) {
            put(t[i]);
            out.fraction = out.fraction || t[i] != QLatin1Char('0');
        }
    }
    if (out.wholeDigits == 0 && fractionDigits == 0)
        return false;
    // In plain form: "0" before a fraction alone, no separator after a whole part alone.
    if (out.wholeDigits == 0)
        out.ascii.insert(out.ascii.begin() + (out.ascii[0] == '-' ? 1 : 0), '0');
    else if (fractionDigits == 0 && out.ascii.back() == '.')
        out.ascii.removeLast();
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype k = i + 1;
        if (k < n && (t[k] == QLatin1Char('-') || t[k] == QLatin1Char('+')))
            ++k;
        const qsizetype digits = k;
        while (digitAt(k))
            ++k;
        // Not an exponent: what follows may still be a currency sign.
        if (k > digits) {
            out.ascii.append('e');
            for (qsizetype x = i + 1; x < k; ++x)
                put(t[x]);
            out.exponent = true;
            i = k;
        }
    }
    if (i < n && !currencySeen) {
        qsizetype k = i;
        while (k < n && isBlank(t[k]))
            ++k;
        if (const qsizetype c = currencyAt(t, k, fs))
            i = k + c;
    }
    return i == n;
}

// The parts' text with the decimal separator of fs, as plat::TryStrToFloat reads it under fs.
QString plainText(const NumberParts& p, const FormatSettings& fs)
{
    QString out;
    out.reserve(p.ascii.size() + 1);
    for (const char c : p.ascii) {
        if (c == '.')
            out += fs.decimalSeparator;
        else
            out += QLatin1Char(c);
    }
    return out;
}

// The parts as a double: false when the number lies beyond a double's range (a number too
// small for one reads as 0, as plat::TryStrToFloat reads it).
bool doubleOf(const NumberParts& p, const FormatSettings& fs, double& value)
{
    const char* begin = p.ascii.constData();
    const char* end = begin + p.ascii.size();
    double v = 0;
    const auto [at, ec] = std::from_chars(begin, end, v);
    if (ec == std::errc() && at == end) {
        value = v;
        return true;
    }
    // Out of range either way: the run-time library tells overflow from underflow.
    return plat::TryStrToFloat(plainText(p, fs), value, fs);
}

// The parts as a whole number that fits 64 bits, read exactly.
bool wholeOf(const NumberParts& p, const FormatSettings& fs, qint64& value)
{
    if (!p.exponent && !p.fraction) {
        const char* begin = p.ascii.constData();
        const char* end = begin + p.ascii.size();
        const char* stop = std::find(begin, end, '.');
        qint64 v = 0;
        const auto [at, ec] = std::from_chars(begin, stop, v);
        if (ec != std::errc() || at != stop)
            return false;
        value = v;
        return true;
    }
    double v = 0;
    if (!doubleOf(p, fs, v) || std::trunc(v) != v || !(std::fabs(v) < 9.2e18))
        return false;
    value = qint64(v);
    return true;
}

// Whether an integer field holds v (the ranges the field's own setters check; SQLite's
// integers hold 64 bits whatever their types): a value outside them is refused with its
// record, never left to fail the run.
bool integerFits(const Field& target, qint64 v)
{
    if (target.DataSet() && target.DataSet()->WideIntegers())
        return true;
    using enum plat::FieldType;
    switch (target.DataType()) {
    case ftSmallint:
        return v >= -32768 && v <= 32767;
    case ftInteger:
    case ftAutoInc:
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    case ftWord:
        return v >= 0 && v <= 65535;
    case ftShortint:
        return v >= -128 && v <= 127;
    case ftByte:
        return v >= 0 && v <= 255;
    case ftLongWord:
        return v >= 0 && v <= 4294967295LL;
    default:
        return true;
    }
}

} // namespace

QString TypeConversion::FixFloatString(const QString& text, const FormatSettings& fs)
{
    NumberParts parts;
    if (numberParts(text, fs, parts))
        return plainText(parts, fs);
    if (allBlank(text))
        return QStringLiteral("0");
    return text;
}

TypeConversion::NumberText TypeConversion::ReadNumber(
    const QString& text, const FormatSettings& fs, double& value)
{
    if (allBlank(text)) {
        value = 0;
        return NumberText::Empty;
    }
    NumberParts parts;
    if (!numberParts(text, fs, parts) || !doubleOf(parts, fs, value))
        return NumberText::NotANumber;
    return NumberText::Number;
}

TypeConversion::NumberText TypeConversion::ReadWholeNumber(
    const QString& text, const FormatSettings& fs, qint64& value)
{
    if (allBlank(text)) {
        value = 0;
        return NumberText::Empty;
    }
    NumberParts parts;
    if (!numberParts(text, fs, parts) || !wholeOf(parts, fs, value))
        return NumberText::NotANumber;
    return NumberText::Number;
}

bool TypeConversion::CheckNumber(const QString& text, const FormatSettings& fs)
{
    qsizetype i = 0;
    if (!text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+'))) {
        if (text.size() == 1)
            return false;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!engine::isDigit(c) && c != QLatin1Char(',') && c != QLatin1Char('.')
            && c != fs.decimalSeparator)
            return false;
    }
    return true;
}

// ---- Dates ----

QString TypeConversion::FixDateString(const QString& text, const FormatSettings& fs)
{
    const QChar sep = fs.dateSeparator;
    if (text.contains(sep))
        return text;
    const QString& pattern = text.size() <= 6 ? fs.shortDateFormat : fs.longDateFormat;
    QString letters;
    for (const QChar c : pattern)
        if (c.isLetter())
            letters += c.toUpper();
    if (letters.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() + 4);
    QChar last = letters[0];
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i < letters.size()) {
            if (letters[i] != last) {
                out += sep;
                last = letters[i];
            }
        }
        out += text[i];
    }
    return out;
}

bool TypeConversion::TryStrToDateE(const QString& text, double& value, const FormatSettings& fs)
{
    if (fs.dateSeparator == QLatin1Char(' ')) {
        auto piece = [&](int start, int length, int& out) {
            if (text.size() < start + length)
                return false;
            int v = 0;
            for (int i = start; i < start + length; ++i) {
                if (!engine::isDigit(text[i]))
                    return false;
                v = v * 10 + (text[i].unicode() - '0');
            }
            out = v;
            return true;
        };
        const QString pattern = fs.longDateFormat.toUpper();
        int y = 0, m = 0, d = 0;
        bool ok = false;
        if (pattern == QLatin1String("YYYYMMDD"))
            ok = piece(0, 4, y) && piece(4, 2, m) && piece(6, 2, d);
        else if (pattern == QLatin1String("DDMMYYYY"))
            ok = piece(0, 2, d) && piece(2, 2, m) && piece(4, 4, y);
        if (!ok || y < 1 || !QDate::isValid(y, m, d))
            return false;
        value = plat::DateToDouble(QDate(y, m, d));
        return true;
    }
    QDate date;
    if (!plat::TryStrToDate(FixDateString(text, fs), date, fs))
        return false;
    value = plat::DateToDouble(date);
    return true;
}

bool TypeConversion::TryStrToDateTFormat(
    const QString& text, double& value, const FormatSettings& fs)
{
    double v = 0;
    if (!plat::TryStrToDateTime(text.left(19), v, fs))
        return false;
    value = v;
    return true;
}

bool TypeConversion::ReadDateTime(const QString& text, double& value, const FormatSettings& fs)
{
    if (TryStrToDateE(text, value, fs))
        return true;
    if (fs.dateSeparator != QLatin1Char(' ')) {
        const QString t = plat::Trim(text);
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        double day = 0;
        QTime time;
        if (blank > 0 && TryStrToDateE(t.left(blank), day, fs)
            && plat::TryStrToTime(t.mid(blank + 1).trimmed(), time, fs)) {
            value = withTime(day, time);
            return true;
        }
    }
    return ReadIsoDateTime(text, value);
}

namespace {

// The number written by exactly `length` digits of t from `at`; false when t is shorter or one
// of them is no digit.
bool fixedDigits(const QString& t, qsizetype at, qsizetype length, int& out)
{
    if (at + length > t.size())
        return false;
    int v = 0;
    for (qsizetype i = at; i < at + length; ++i) {
        if (!engine::isDigit(t[i]))
            return false;
        v = v * 10 + (t[i].unicode() - '0');
    }
    out = v;
    return true;
}

} // namespace

bool TypeConversion::ReadIsoDateTime(const QString& text, double& value)
{
    const QString t = plat::Trim(text);
    const qsizetype n = t.size();
    auto number
        = [&](qsizetype at, qsizetype length, int& out) { return fixedDigits(t, at, length, out); };
    int y = 0, mo = 0, d = 0;
    if (n < 10 || !number(0, 4, y) || t[4] != QLatin1Char('-') || !number(5, 2, mo)
        || t[7] != QLatin1Char('-') || !number(8, 2, d) || y < 1 || !QDate::isValid(y, mo, d))
        return false;
    const double day = plat::DateToDouble(QDate(y, mo, d));
    if (n == 10) {
        value = day;
        return true;
    }
    // The time of day after "T" or one blank: hh:mm, hh:mm:ss or hh:mm:ss.zzz (one to three
    // digits of a second's fraction).
    int h = 0, mi = 0, sec = 0, ms = 0;
    if ((t[10] != QLatin1Char('T') && t[10] != QLatin1Char(' ')) || !number(11, 2, h) || n < 16
        || t[13] != QLatin1Char(':') || !number(14, 2, mi))
        return false;
    qsizetype i = 16;
    if (i < n) {
        if (t[i] != QLatin1Char(':') || !number(i + 1, 2, sec))
            return false;
        i += 3;
        if (i < n) {
            const qsizetype digits = n - i - 1;
            if (t[i] != QLatin1Char('.') || digits < 1 || digits > 3 || !number(i + 1, digits, ms))
                return false;
            for (qsizetype k = digits; k < 3; ++k)
                ms *= 10;
            i = n;
        }
    }
    if (!QTime::isValid(h, mi, sec, ms))
        return false;
    value = withTime(day, QTime(h, mi, sec, ms));
    return true;
}

bool TypeConversion::ReadTimeOfDay(const QString& text, double& value, const FormatSettings& fs)
{
    const QString t = plat::Trim(text);
    QTime time;
    if (!t.isEmpty() && plat::TryStrToTime(t, time, fs)) {
        value = withTime(0, time);
        return true;
    }
    const qsizetype n = t.size();
    auto number
        = [&](qsizetype at, qsizetype length, int& out) { return fixedDigits(t, at, length, out); };
    qsizetype i = n > 0 && t[0] == QLatin1Char('T') ? 1 : 0;
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (number(i, 2, h) && i + 2 < n && t[i + 2] == QLatin1Char(':') && number(i + 3, 2, mi)) {
        i += 5;
        if (i < n && t[i] == QLatin1Char(':')) {
            if (!number(i + 1, 2, sec))
                return false;
            i += 3;
            if (i < n && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
                qsizetype digits = 0;
                while (i + 1 + digits < n && engine::isDigit(t[i + 1 + digits]))
                    ++digits;
                if (digits < 1)
                    return false;
                // Beyond the millisecond the digits are dropped.
                number(i + 1, std::min<qsizetype>(digits, 3), ms);
                for (qsizetype k = digits; k < 3; ++k)
                    ms *= 10;
                i += 1 + digits;
            }
        }
        // The zone: the time is kept as written.
        int zh = 0, zm = 0;
        if (i + 1 == n && t[i] == QLatin1Char('Z'))
            i = n;
        else if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
            && number(i + 1, 2, zh)) {
            const qsizetype rest = n - (i + 3);
            if (rest == 0 || (rest == 3 && t[i + 3] == QLatin1Char(':') && number(i + 4, 2, zm))
                || (rest == 2 && number(i + 3, 2, zm)))
                i = n;
        }
        if (i == n && QTime::isValid(h, mi, sec, ms) && zh < 24 && zm < 60) {
            value = withTime(0, QTime(h, mi, sec, ms));
            return true;
        }
        return false;
    }
    double when = 0;
    if (!ReadDateTime(t, when, fs))
        return false;
    value = when;
    return true;
}

QString TypeConversion::DateTimeText(const Field& field, const FormatSettings& fs)
{
    if (field.IsNull())
        return QString();
    const QDate epoch(1899, 12, 30);
    switch (field.Kind()) {
    case plat::ValueKind::Time:
        return plat::FormatDateTime(fs.longTimeFormat, epoch, field.AsTime(), fs);
    case plat::ValueKind::Date:
        return plat::FormatDateTime(fs.shortDateFormat, field.AsDate(), QTime(0, 0), fs);
    case plat::ValueKind::DateTime: {
        const QDate date = field.AsDate();
        const QTime time = field.AsTime();
        QString out = plat::FormatDateTime(fs.shortDateFormat, date, QTime(0, 0), fs);
        if (time.isValid() && time.msecsSinceStartOfDay() != 0)
            out += QLatin1Char(' ') + plat::FormatDateTime(fs.longTimeFormat, date, time, fs);
        return out;
    }
    default: {
        const QDateTime dt = field.AsDateTime();
        QString out = plat::FormatDateTime(fs.shortDateFormat, dt.date(), QTime(0, 0), fs);
        if (dt.time().msecsSinceStartOfDay() != 0)
            out += QLatin1Char(' ')
                + plat::FormatDateTime(fs.longTimeFormat, dt.date(), dt.time(), fs);
        return out;
    }
    }
}

// ---- Booleans ----

bool TypeConversion::BoolText(const QString& text, bool acceptSi)
{
    if (text == QLatin1String("1"))
        return true;
    const QString up = plat::UpperCase(text);
    return up == QLatin1String("TRUE") || up == QLatin1String("YES")
        || (acceptSi && up == QLatin1String("SI"));
}

// ---- Field to field ----

bool TypeConversion::PatternPresent(const QString& pattern)
{
    return !pattern.isEmpty() && pattern != QLatin1String("0") && pattern != QLatin1String(" ");
}

QString TypeConversion::Trimmed(const QString& text, bool trim)
{
    return trim ? plat::Trim(text) : text;
}

QString TypeConversion::Cut(const QString& text, int size, bool trim)
{
    const QString head = text.left(size);
    return trim ? plat::Trim(head) : plat::TrimRight(head);
}

TypeConversion::Result TypeConversion::Convert(const Field& target, const Field& source,
    const Options& o, const FormatSettings& origin, const FormatSettings& program)
{
    const FieldType tt = target.DataType();
    const FieldType st = source.DataType();
    const int tc = ProjectLink::GetTipoCampo(tt);
    const int sc = ProjectLink::GetTipoCampo(st);
    const int size = target.Size();
    const bool isNumber = sc == 1 || sc == 5;

    auto joined = [&](const QString& x) {
        if (o.after && !target.IsNull())
            return valueText(target, program, origin) + QLatin1Char(' ') + x;
        if (o.before && !target.IsNull())
            return x + QLatin1Char(' ') + valueText(target, program, origin);
        return x;
    };
    auto assign = [](Setter setter, QVariant value) {
        Result r;
        r.outcome = Outcome::Assign;
        r.setter = setter;
        r.value = std::move(value);
        return r;
    };
    auto cutTo = [&](QString text, const QString& whole) {
        Result r = assign(Setter::AsText, std::move(text));
        r.cut = true;
        r.sourceText = whole;
        return r;
    };
    auto failed = [](Outcome outcome, QString text) {
        Result r;
        r.outcome = outcome;
        r.sourceText = std::move(text);
        return r;
    };
    // A copy that trims a text of blanks alone stores what an empty field stores: nothing.
    auto blanksAlone = [&](const QString& text) {
        return o.trim && !text.isEmpty() && !o.before && !o.after && allBlank(text);
    };
    auto formatted
        = [&]() { return plat::Format(o.pattern, QVariantList { source.AsVariant() }, program); };

    if (tt == st) {
        if (sc == 0) {
            const QString s = source.AsString();
            const bool blobTarget = plat::isMemoType(tt) || plat::isBlobType(tt);
            if (!blobTarget && size > 0 && s.size() > size)
                return cutTo(joined(Cut(s, size, o.trim)), s);
            return blanksAlone(s) ? assign(Setter::AsVariant, QVariant())
                                  : assign(Setter::AsVariant, joined(Trimmed(s, o.trim)));
        }
        const bool usePattern
            = PatternPresent(o.pattern) && !(o.pattern.size() > 1 && o.pattern[1] == QChar(0x0005));
        if (usePattern)
            return assign(Setter::AsVariant, formatted());
        if ((o.after || o.before) && !target.IsNull())
            return assign(
                Setter::AsVariant, joined(Trimmed(valueText(source, program, origin), o.trim)));
        return assign(Setter::AsVariant, source.AsVariant());
    }

    switch (tc) {
    case 2: {
        if (sc == 2)
            return assign(Setter::AsVariant, source.AsVariant());
        if (sc != 0 && !isNumber)
            return Result {};
        if (sc == 0)
            return ConvertText(target, source.AsString(), origin);
        const QString s = valueText(source, program, origin);
        double when = 0;
        if (!ReadDateTime(s, when, origin))
            return failed(Outcome::InvalidDate, s);
        return assign(Setter::AsDate, when);
    }
    case 0: {
        if (sc == 0) {
            const QString s = source.AsString();
            const bool memo = tt == FieldType::ftMemo || tt == FieldType::ftWideMemo
                || tt == FieldType::ftFmtMemo;
            if (!memo && size > 0 && s.size() > size)
                return cutTo(joined(Cut(s, size, o.trim)), s);
            if (blanksAlone(s))
                return assign(Setter::AsVariant, QVariant());
            return assign(Setter::AsText, joined(Trimmed(s, o.trim)));
        }
        // A number or a date written as a text longer than the field is cut as a text is,
        // and told: the stored value is no longer the origin's.
        const bool memo = plat::isMemoType(tt) || plat::isBlobType(tt);
        const QString text = isNumber && PatternPresent(o.pattern)
            ? formatted()
            : CopyText(source, origin, program);
        if (!memo && size > 0 && !source.IsNull() && text.size() > size)
            return cutTo(joined(Cut(text, size, o.trim)), text);
        return assign(Setter::AsText, joined(text));
    }
    case 1:
    case 5: {
        if (sc == 2)
            return assign(Setter::AsVariant, source.AsVariant());
        // An integer field would keep a number with a fraction rounded, which is another
        // number: it is refused as a text that is no number is.
        const bool wholeTarget = target.Kind() == plat::ValueKind::Integer;
        if (isNumber) {
            if (!wholeTarget || source.IsNull())
                return assign(Setter::AsFloat, source.AsFloat());
            // An integer goes as its 64 bits (a double holds 53); one the field's type does
            // not hold is refused as a text that is no number is.
            if (source.Kind() == plat::ValueKind::Integer) {
                const qint64 whole = source.AsLargeInt();
                if (!integerFits(target, whole))
                    return failed(Outcome::InvalidNumber, source.AsString());
                return assign(Setter::AsVariant, QVariant(qlonglong(whole)));
            }
            const double v = source.AsFloat();
            if (std::trunc(v) != v)
                return failed(Outcome::InvalidNumber, plat::FloatToStr(v, origin));
            if (!(std::fabs(v) < 9.2e18) || !integerFits(target, qint64(v)))
                return failed(Outcome::InvalidNumber, plat::FloatToStr(v, origin));
            return assign(Setter::AsVariant, QVariant(qlonglong(v)));
        }
        if (sc != 0)
            return Result {};
        return ConvertText(target, source.AsString(), origin);
    }
    case 3:
        if (sc == 0)
            return assign(Setter::AsBoolean, BoolText(source.AsString(), false));
        if (isNumber)
            return assign(Setter::AsBoolean, !source.IsNull() && source.AsLargeInt() == 1);
        if (sc == 3)
            return assign(Setter::AsBoolean, source.AsBoolean());
        return Result {};
    default:
        return Result {};
    }
}

TypeConversion::Result TypeConversion::ConvertText(
    const Field& target, const QString& s, const FormatSettings& origin)
{
    Result r;
    auto assign = [&r](Setter setter, QVariant value) {
        r.outcome = Outcome::Assign;
        r.setter = setter;
        r.value = std::move(value);
        return r;
    };
    auto failed = [&r, &s](Outcome outcome) {
        r.outcome = outcome;
        r.sourceText = s;
        return r;
    };
    switch (ProjectLink::GetTipoCampo(target.DataType())) {
    case 2: {
        double when = 0;
        // A time field reads a time of day, as the origin writes it or by ISO 8601.
        if (target.Kind() == plat::ValueKind::Time) {
            if (!ReadTimeOfDay(s, when, origin))
                return failed(Outcome::InvalidDate);
            return assign(Setter::AsDate, when);
        }
        if (!ReadDateTime(s, when, origin))
            return failed(Outcome::InvalidDate);
        return assign(Setter::AsDate, when);
    }
    case 1:
    case 5: {
        // An integer field would keep a number with a fraction rounded, which is another
        // number: it is refused as a text that is no number is.
        const bool wholeTarget = target.Kind() == plat::ValueKind::Integer;
        if (allBlank(s))
            return assign(Setter::AsFloat, 0.0);
        NumberParts parts;
        double v = 0;
        if (!numberParts(s, origin, parts) || !doubleOf(parts, origin, v))
            return failed(Outcome::InvalidNumber);
        if (!wholeTarget)
            return assign(Setter::AsFloat, v);
        // A whole number into an integer field keeps every digit (a double holds 53 bits);
        // one that no 64-bit integer holds, or that the field's type does not, is refused
        // with its record as the origin wrote it.
        qint64 whole = 0;
        if (!wholeOf(parts, origin, whole) || !integerFits(target, whole))
            return failed(Outcome::InvalidNumber);
        return assign(Setter::AsVariant, QVariant(qlonglong(whole)));
    }
    default:
        return r;
    }
}

bool TypeConversion::CopiesTextAsValue(const Field& target, const Field& source)
{
    using plat::ValueKind;
    if (ProjectLink::GetTipoCampo(source) != 0 || source.Kind() != ValueKind::Text)
        return false;
    switch (ProjectLink::GetTipoCampo(target)) {
    case 1:
    case 5:
        return target.Kind() == ValueKind::Integer || target.Kind() == ValueKind::Float
            || target.Kind() == ValueKind::Currency;
    case 2:
        return target.Kind() == ValueKind::Date || target.Kind() == ValueKind::DateTime;
    default:
        return false;
    }
}

bool TypeConversion::CopiesAsText(const Field& target, const Field& source)
{
    using plat::ValueKind;
    if (ProjectLink::GetTipoCampo(target) != 0 || target.Kind() != ValueKind::Text)
        return false;
    switch (ProjectLink::GetTipoCampo(source)) {
    case 1:
    case 5:
        return source.Kind() == ValueKind::Integer || source.Kind() == ValueKind::Float
            || source.Kind() == ValueKind::Currency;
    case 2:
        return source.Kind() == ValueKind::Date || source.Kind() == ValueKind::Time
            || source.Kind() == ValueKind::DateTime;
    default:
        return false;
    }
}

QString TypeConversion::CopyText(
    const Field& source, const FormatSettings& origin, const FormatSettings& program)
{
    if (ProjectLink::GetTipoCampo(source) == 2)
        return DateTimeText(source, origin);
    return valueText(source, program, origin);
}

void TypeConversion::AppendCopyText(std::string& utf8, const Field& source,
    const FormatSettings& origin, const FormatSettings& program)
{
    // A date in the usual short formats, written straight as DateTimeText would write it.
    if (source.Kind() == plat::ValueKind::Date && ProjectLink::GetTipoCampo(source) == 2
        && !source.IsNull()
        && plat::AppendShortDate(utf8, origin.shortDateFormat, source.AsDate(), origin))
        return;
    if (ProjectLink::GetTipoCampo(source) != 2 && !source.IsNull()) {
        switch (source.Kind()) {
        case plat::ValueKind::Integer: {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, source.AsLargeInt()).ptr;
            utf8.append(digits, end);
            return;
        }
        case plat::ValueKind::Float:
        case plat::ValueKind::Currency:
            plat::AppendFloatToStr(utf8, source.AsFloat(), program);
            return;
        default:
            break;
        }
    }
    const QString text = CopyText(source, origin, program);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            utf8 += QStringView(text).mid(i).toUtf8().toStdString();
            return;
        }
        utf8.push_back(char(c));
    }
}

namespace {

// The text types a copy carries as its text: not the fixed-size ones, whose texts the field
// pads.
bool textCopyType(FieldType type)
{
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftWideString:
    case FieldType::ftMemo:
    case FieldType::ftWideMemo:
    case FieldType::ftFmtMemo:
        return true;
    default:
        return false;
    }
}

// The UTF-16 length of valid UTF-8.
qsizetype utf16Length(const char* text, qsizetype size)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The ASCII characters QChar::isSpace counts as blanks.
bool asciiBlank(unsigned char b)
{
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

} // namespace

bool TypeConversion::CopiesTextAsText(const Field& target, const Field& source)
{
    return textCopyType(target.DataType()) && textCopyType(source.DataType())
        && target.Kind() == plat::ValueKind::Text && source.Kind() == plat::ValueKind::Text;
}

int TypeConversion::TextCopyLimit(const Field& target)
{
    return plat::isSizedTextType(target.DataType()) ? qMax(0, target.Size()) : 0;
}

namespace {

// What a copy that trims keeps of a UTF-8 text: false for nothing (blanks alone), else the
// bounds of the trimmed text. A text longer than limit (above 0) is kept whole for its cut.
bool trimmedBounds(const char* text, qsizetype size, int limit, qsizetype& b, qsizetype& e)
{
    b = 0;
    e = size;
    // Longer than the field (in UTF-16 units, as the field counts): the cut trims it.
    if (size == 0 || (limit > 0 && size > limit && utf16Length(text, size) > limit))
        return true;
    // Blanks alone (as QChar::isSpace has them, non-ASCII ones too) store nothing.
    bool blanks = true;
    bool ascii = true;
    for (qsizetype i = 0; i < size && blanks; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            ascii = false;
        else if (!asciiBlank(c))
            blanks = false;
    }
    if (blanks && (ascii || allBlank(QString::fromUtf8(text, size))))
        return false;
    // Trim takes every character up to U+0020, each one byte in UTF-8.
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
        --e;
    return true;
}

} // namespace

bool TypeConversion::TrimmedTextBounds(
    const char* text, qsizetype size, int limit, qsizetype& begin, qsizetype& end)
{
    return trimmedBounds(text, size, limit, begin, end);
}

bool TypeConversion::AppendTextCopy(std::string& utf8, const Field& source, bool trim, int limit)
{
    plat::TextRef ref;
    if (!source.currentText(ref))
        return true;
    qsizetype b = 0;
    qsizetype e = 0;
    // UTF-8 as it stands: only the part kept is copied.
    if (ref.isUtf8()) {
        if (!trim) {
            utf8.append(ref.bytes(), size_t(ref.length));
            return true;
        }
        if (!trimmedBounds(ref.bytes(), ref.length, limit, b, e))
            return false;
        utf8.append(ref.bytes() + b, size_t(e - b));
        return true;
    }
    const size_t from = utf8.size();
    ref.appendUtf8(utf8);
    if (!trim)
        return true;
    if (!trimmedBounds(utf8.data() + from, qsizetype(utf8.size() - from), limit, b, e)) {
        utf8.resize(from);
        return false;
    }
    utf8.resize(from + size_t(e));
    utf8.erase(from, size_t(b));
    return true;
}

void TypeConversion::Assign(Field& field, const Result& r)
{
    switch (r.setter) {
    case Setter::AsText:
        field.setAsString(r.value.toString());
        return;
    case Setter::AsVariant:
        field.setAsVariant(r.value);
        return;
    case Setter::AsFloat:
        field.setAsFloat(r.value.toDouble());
        return;
    case Setter::AsBoolean:
        field.setAsBoolean(r.value.toBool());
        return;
    case Setter::AsDate:
        field.setAsFloat(r.value.toDouble());
        return;
    }
}

QVariant TypeConversion::AsVariant(const Result& r)
{
    if (r.setter == Setter::AsDate)
        return QVariant(plat::DoubleToDateTime(r.value.toDouble()));
    return r.value;
}
