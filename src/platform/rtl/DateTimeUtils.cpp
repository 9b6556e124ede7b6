/*
 * Converts dates and times between text, Qt's date and time types and a double that counts days
 * from 30 December 1899. Writing first breaks the value into Parts, then tries a fast writer for
 * plain numeric date patterns, and falls back on a general writer that can call itself for nested
 * formats. Reading moves a Scanner over the text: one routine takes the date, one the time, and a
 * third combines them. The Try functions set their result after the whole text has been accepted,
 * and the StrTo functions turn a refusal into ConvertError. Separators, names, nested formats and
 * the century window come from the FormatSettings passed in.
 */
#include "DateTimeUtils.h"

#include "platform/rtl/Error.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// Julian day of 30 December 1899, day 0 of the numeric form.
constexpr qint64 kEpochJulianDay = 2415019;

// The defaults are day 0 of the numeric form, 30 December 1899, a Saturday, at midnight. An
// invalid date or time leaves its fields at these values, so a lone time can still go through a
// pattern with date specifiers.
struct Parts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 6; // 0 = Sunday, as the name lists are ordered
};

Parts partsOf(QDate date, QTime time)
{
    Parts p;
    if (date.isValid()) {
        date.getDate(&p.year, &p.month, &p.day);
        // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and leaves the
        // other days as they are, matching the name lists.
        p.dayOfWeek = date.dayOfWeek() % 7;
    }
    if (time.isValid()) {
        p.hour = time.hour();
        p.minute = time.minute();
        p.second = time.second();
        p.msec = time.msec();
    }
    return p;
}

const char* const kShortMonths[12]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
const char* const kLongMonths[12] = { "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December" };
const char* const kShortDays[7] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
const char* const kLongDays[7]
    = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };

// Settings made without a constructor function carry no names; English ones stand in.
void appendName(
    QString& out, const QStringList& names, const char* const* fallback, int count, int index)
{
    // The list must have exactly count entries to be used, which keeps the 0-based index in range.
    // A partly filled list is passed over as a whole.
    if (names.size() == count)
        out += names.at(index);
    else
        out += QLatin1String(fallback[index]);
}

// digits is a minimum width, not a limit: 7 with 2 digits gives 07, while 1899 with 2 digits stays
// 1899. Digits are collected lowest first, padded with zeros at that end and then reversed.
void appendNumber(QString& out, int value, int digits)
{
    char buf[12];
    int n = 0;
    do {
        buf[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < digits && n < int(sizeof buf); ++i)
        buf[n++] = '0';
    std::reverse(buf, buf + n);
    out.append(QLatin1String(buf, n));
}

bool startsWithCi(QStringView f, qsizetype at, QLatin1String what)
{
    return f.mid(at).startsWith(what, Qt::CaseInsensitive);
}

// Walks the pattern one specifier at a time and appends to out. The depth limit also ends the
// recursion when a settings format refers to itself, such as a shortDateFormat that contains
// ddddd.
void appendFormat(QString& out, QStringView f, const Parts& p, const FormatSettings& fs, int depth)
{
    // Nested formats (ddddd, c, t) may nest once more, never deeper.
    if (depth > 2)
        return;
    // Holds the last letter specifier. Separators do not change it, so in hh:mm the m still sees
    // the h before it and becomes minutes. It is then stored as N, so a second mm after that is
    // the month.
    char16_t lastToken = u' ';
    const qsizetype n = f.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar starter = f[i++];
        char16_t token = starter.unicode();
        if (token >= u'a' && token <= u'z')
            token = char16_t(token - 32);
        if (token >= u'A' && token <= u'Z') {
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        // Consumes the rest of the run and returns its length, so it must be called once per
        // specifier. It compares with the starter exactly, so dD is two specifiers of one letter
        // each, although case does not matter for their meaning.
        auto getCount = [&] {
            int count = 1;
            while (i < n && f[i] == starter) {
                ++i;
                ++count;
            }
            return count;
        };
        switch (token) {
        case u'Y': {
            const int count = getCount();
            // One or two letters give the last two digits of the year, padded: 2005 is written 05.
            // Longer runs give at least four digits.
            if (count <= 2)
                appendNumber(out, p.year % 100, 2);
            else
                appendNumber(out, p.year, 4);
            break;
        }
        case u'M': {
            const int count = getCount();
            if (count <= 2)
                appendNumber(out, p.month, count);
            else if (count == 3)
                appendName(out, fs.shortMonthNames, kShortMonths, 12, p.month - 1);
            else
                appendName(out, fs.longMonthNames, kLongMonths, 12, p.month - 1);
            break;
        }
        case u'D': {
            const int count = getCount();
            if (count <= 2)
                appendNumber(out, p.day, count);
            else if (count == 3)
                appendName(out, fs.shortDayNames, kShortDays, 7, p.dayOfWeek);
            else if (count == 4)
                appendName(out, fs.longDayNames, kLongDays, 7, p.dayOfWeek);
            else if (count == 5)
                appendFormat(out, fs.shortDateFormat, p, fs, depth + 1);
            else
                appendFormat(out, fs.longDateFormat, p, fs, depth + 1);
            break;
        }
        case u'H': {
            // The run has to be consumed before the look-ahead, which starts at i and would
            // otherwise stop at once on the second h of hh.
            const int count = std::min(getCount(), 2);
            // A 12-hour clock when an am/pm mark follows before the next hour specifier.
            bool use12 = false;
            bool quoted = false;
            for (qsizetype j = i; j < n; ++j) {
                const QChar c = f[j];
                if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                    quoted = !quoted;
                } else if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
                    break;
                } else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A'))) {
                    // The first unquoted a settles the matter, even when it starts a day name such
                    // as aaa, which leaves the 24-hour clock in force.
                    use12 = startsWithCi(f, j, QLatin1String("am/pm"))
                        || startsWithCi(f, j, QLatin1String("a/p"))
                        || startsWithCi(f, j, QLatin1String("ampm"));
                    break;
                }
            }
            int h = p.hour;
            if (use12)
                h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
            appendNumber(out, h, count);
            break;
        }
        case u'N':
            appendNumber(out, p.minute, std::min(getCount(), 2));
            break;
        case u'S':
            appendNumber(out, p.second, std::min(getCount(), 2));
            break;
        case u'Z':
            appendNumber(out, p.msec, std::min(getCount(), 3));
            break;
        case u'T':
            appendFormat(
                out, getCount() == 1 ? fs.shortTimeFormat : fs.longTimeFormat, p, fs, depth + 1);
            break;
        case u'C':
            // The count does not matter here, but the call is needed to step over the whole run;
            // otherwise cc would write the date twice.
            getCount();
            appendFormat(out, fs.shortDateFormat, p, fs, depth + 1);
            // Milliseconds do not count: a time of 00:00:00.500 is written as the date alone.
            if (p.hour != 0 || p.minute != 0 || p.second != 0) {
                out += QLatin1Char(' ');
                appendFormat(out, fs.longTimeFormat, p, fs, depth + 1);
            }
            break;
        case u'A': {
            // i has already moved past the a, so the comparisons start one character back. Each
            // branch then sets i behind the text it matched. The four-letter aaaa has to be tested
            // before aaa, which is its prefix.
            const qsizetype at = i - 1;
            const bool pm = p.hour >= 12;
            if (startsWithCi(f, at, QLatin1String("am/pm"))) {
                // The mark is copied from the pattern, so its letter case is kept: with AM/PM an
                // afternoon hour takes the two characters from offset 3, PM. The ampm form below
                // takes the settings' texts instead.
                out += f.mid(pm ? at + 3 : at, 2);
                i = at + 5;
            } else if (startsWithCi(f, at, QLatin1String("a/p"))) {
                out += f[pm ? at + 2 : at];
                i = at + 3;
            } else if (startsWithCi(f, at, QLatin1String("ampm"))) {
                out += pm ? fs.timePMString : fs.timeAMString;
                i = at + 4;
            } else if (startsWithCi(f, at, QLatin1String("aaaa"))) {
                appendName(out, fs.longDayNames, kLongDays, 7, p.dayOfWeek);
                i = at + 4;
            } else if (startsWithCi(f, at, QLatin1String("aaa"))) {
                appendName(out, fs.shortDayNames, kShortDays, 7, p.dayOfWeek);
                i = at + 3;
            } else {
                out += starter;
            }
            break;
        }
        case u'/':
            // A null separator writes nothing, so the numbers on both sides stand directly
            // together.
            if (!fs.dateSeparator.isNull())
                out += fs.dateSeparator;
            break;
        case u':':
            if (!fs.timeSeparator.isNull())
                out += fs.timeSeparator;
            break;
        case u'\'':
        case u'"': {
            // Literal text runs to the next quote of the same kind, so the other kind can appear
            // inside it. Without a closing quote the rest of the pattern is literal.
            const qsizetype start = i;
            while (i < n && f[i] != starter)
                ++i;
            out += f.mid(start, i - start);
            if (i < n)
                ++i;
            break;
        }
        default:
            out += starter;
            break;
        }
    }
}

// ---- Reading -----------------------------------------------------------------------------

enum class DateOrder { MDY, DMY, YMD };

// The first of d, m, y (or e, the era year) in the pattern decides; MDY when none is there.
DateOrder dateOrder(const QString& pattern)
{
    for (QChar c : pattern) {
        // Clearing this bit maps ASCII lower-case letters to upper case, so dd.MM.yyyy gives DMY
        // and yyyy-MM-dd gives YMD.
        switch (c.toLatin1() & 0xDF) {
        case 'E':
        case 'Y':
            return DateOrder::YMD;
        case 'M':
            return DateOrder::MDY;
        case 'D':
            return DateOrder::DMY;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

// A cursor over text it does not own; the string must outlive it. A failed step may already have
// skipped blanks, so a caller that wants to try something else has to restore pos or start a new
// Scanner.
struct Scanner {
    QStringView s;
    qsizetype pos = 0;

    bool atEnd() const { return pos >= s.size(); }
    void blanks()
    {
        while (pos < s.size() && s[pos] == QLatin1Char(' '))
            ++pos;
    }
    // At most four digits are taken (the reading stops once the number reaches 1000).
    bool number(int& value, int& length)
    {
        blanks();
        const qsizetype start = pos;
        int v = 0;
        // The value ends the reading, not the digit count: 20241 stops after 2024, while 00012 is
        // read whole as 12 with length 5.
        while (pos < s.size() && s[pos].unicode() >= '0' && s[pos].unicode() <= '9' && v < 1000) {
            v = v * 10 + (s[pos].unicode() - '0');
            ++pos;
        }
        if (pos == start)
            return false;
        value = v;
        length = int(pos - start);
        return true;
    }
    bool character(QChar c)
    {
        const qsizetype before = pos;
        blanks();
        // When the separator is itself a blank, blanks() has just consumed it, so success is
        // judged by whether the position moved.
        if (c == QLatin1Char(' '))
            return pos > before;
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool text(const QString& t)
    {
        blanks();
        // An empty text is refused because it would match everywhere, and an unset AM text would
        // then mark each time as morning.
        if (t.isEmpty() || !s.mid(pos).startsWith(t, Qt::CaseInsensitive))
            return false;
        pos += t.size();
        return true;
    }
};

// Reads two numbers, and a third if another separator follows, then assigns them by the order in
// the settings. out is written on success alone, but the scanner has moved either way.
bool scanDate(Scanner& sc, QDate& out, const FormatSettings& fs)
{
    const DateOrder order = dateOrder(fs.shortDateFormat);
    const QChar sep = fs.dateSeparator;
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(sc.number(n1, l1) && sc.character(sep) && sc.number(n2, l2)))
        return false;
    int y = 0, m = 0, d = 0;
    if (sc.character(sep)) {
        if (!sc.number(n3, l3))
            return false;
        int yearLength = l3;
        switch (order) {
        case DateOrder::MDY:
            y = n3;
            m = n1;
            d = n2;
            break;
        case DateOrder::DMY:
            y = n3;
            m = n2;
            d = n1;
            break;
        case DateOrder::YMD:
            y = n1;
            m = n2;
            d = n3;
            yearLength = l1;
            break;
        }
        // The typed length decides, so 24 is completed to a century while 0024 stays the year 24.
        // With current year 2025 and a window of 50 the base is 1975: 80 becomes 1980, and 24
        // becomes 1924, which is below the base and so moves to 2024. With a window of 0 it stays
        // in the current century.
        if (yearLength <= 2) {
            const int centuryBase = QDate::currentDate().year() - fs.twoDigitYearCenturyWindow;
            y += centuryBase / 100 * 100;
            if (fs.twoDigitYearCenturyWindow > 0 && y < centuryBase)
                y += 100;
        }
    } else {
        y = QDate::currentDate().year();
        // Without a year, YMD and MDY both mean month first.
        if (order == DateOrder::DMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    // Accepts one separator after a full date, as in 31.12.2024. with a dot, and skips blanks, so
    // the position is now at the end of the text or at the start of a time.
    sc.character(sep);
    sc.blanks();
    if (y < 1 || y > 9999 || !QDate::isValid(y, m, d))
        return false;
    out = QDate(y, m, d);
    return true;
}

// Reads an hour with optional minutes, seconds and milliseconds, and a morning or afternoon mark
// on either side. The range test comes last, after the mark has shifted the hour, and out is set
// after it passes.
bool scanTime(Scanner& sc, QTime& out, const FormatSettings& fs)
{
    auto scanMark = [&](int& baseHour) {
        const qsizetype save = sc.pos;
        if (sc.text(fs.timeAMString) || sc.text(QStringLiteral("AM")))
            baseHour = 0;
        else if (sc.text(fs.timePMString) || sc.text(QStringLiteral("PM")))
            baseHour = 12;
        else
            sc.pos = save;
    };
    // -1 means no mark was found, 0 morning and 12 afternoon; the value is later added to the
    // hour.
    int baseHour = -1;
    scanMark(baseHour);
    if (baseHour >= 0)
        sc.blanks();
    int hour = 0, minute = 0, second = 0, msec = 0, length = 0;
    if (!sc.number(hour, length))
        return false;
    if (sc.character(fs.timeSeparator)) {
        if (!sc.number(minute, length))
            return false;
        if (sc.character(fs.timeSeparator)) {
            if (!sc.number(second, length))
                return false;
            // The digits are a count of milliseconds, not a decimal fraction: with a dot as
            // decimalSeparator, 10:20:30.5 is 5 milliseconds after 10:20:30. A separator without
            // digits after it is refused.
            if (sc.character(fs.decimalSeparator) && !sc.number(msec, length))
                return false;
        }
    }
    // A trailing mark is looked for only when none came first. In AM 10 PM the second mark is left
    // over, and the callers' end test refuses the text.
    if (baseHour < 0)
        scanMark(baseHour);
    // With a mark the hour must be 1 to 12, and 12 counts as 0 before the shift: 12 AM is 0, 12 PM
    // is 12 and 3 PM is 15.
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    sc.blanks();
    if (hour > 23 || minute > 59 || second > 59 || msec > 999)
        return false;
    out = QTime(hour, minute, second, msec);
    return true;
}

// Tries a date first. Once one has been read, the rest must be empty or a complete time, with no
// second attempt. On failure date and time may already be changed, so callers pass locals and copy
// them afterwards.
bool scanDateTime(const QString& text, QDate& date, QTime& time, const FormatSettings& fs)
{
    Scanner sc { text };
    sc.blanks();
    if (scanDate(sc, date, fs)) {
        time = QTime(0, 0);
        if (sc.atEnd())
            return true;
        QTime t;
        if (scanTime(sc, t, fs) && sc.atEnd()) {
            time = t;
            return true;
        }
        return false;
    }
    // The first scanner may have moved into the text, so the attempt at a lone time starts again
    // from the beginning. With a dot as date separator, 10:30 comes this way.
    Scanner timeOnly { text };
    QTime t;
    if (scanTime(timeOnly, t, fs) && timeOnly.atEnd()) {
        date = QDate(1899, 12, 30);
        time = t;
        return true;
    }
    return false;
}

double combine(QDate date, QTime time)
{
    const double days = double(date.toJulianDay() - kEpochJulianDay);
    const double t = time.isValid() ? time.msecsSinceStartOfDay() / double(kMsecsPerDay) : 0.0;
    // For days before day 0 the fraction is subtracted so that it still counts forward from
    // midnight: day -1 at 06:00 gives -1 - 0.25 = -1.25. DecodeDateTime undoes this.
    return days >= 0 ? days + t : days - t;
}

} // namespace

double DateTimeToDouble(const QDateTime& value)
{
    if (!value.isValid())
        return 0.0;
    return combine(value.date(), value.time());
}

double DateToDouble(QDate date)
{
    return date.isValid() ? double(date.toJulianDay() - kEpochJulianDay) : 0.0;
}

bool DecodeDateTime(double value, QDate& date, QTime& time)
{
    // Refuses NaN and infinity and bounds the product below, which then fits easily in 64 bits.
    // Year 9999 ends at day 2958465, inside this limit; the exact year test follows.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return false;
    // Rounding the whole value, not just the fraction, lets a time that rounds up to midnight
    // carry into the day: 1.9999999999 becomes 172800000 ms, which is day 2 at 00:00.
    const qint64 ms = std::llround(value * double(kMsecsPerDay));
    const qint64 days = ms / kMsecsPerDay;
    // The division cuts toward zero and the time comes from the magnitude: -1.25 is -108000000 ms,
    // giving day -1 and 21600000 ms, 06:00.
    const qint64 inDay = (ms < 0 ? -ms : ms) % kMsecsPerDay;
    const QDate d = QDate::fromJulianDay(kEpochJulianDay + days);
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return false;
    date = d;
    time = QTime::fromMSecsSinceStartOfDay(int(inDay));
    return true;
}

QDateTime DoubleToDateTime(double value)
{
    QDate date;
    QTime time;
    if (!DecodeDateTime(value, date, time))
        return {};
    return QDateTime(date, time);
}

namespace {

// A pattern of day, month and year numbers among separators (the usual short date formats),
// its characters handed to put one at a time; false for any other pattern, which the general
// writer takes (what was put is then of no use). Its output is the general writer's for these
// specifiers.
template <typename Put>
bool writeSimpleDate(QStringView f, const Parts& p, const FormatSettings& fs, Put&& put)
{
    // put takes characters in their final order and cannot reverse them, so the padding goes out
    // first and the digits follow from the back of the buffer.
    auto number = [&](int value, int digits) {
        char d[12];
        int k = 0;
        do {
            d[k++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 && k < 11);
        for (int i = k; i < digits; ++i)
            put(QLatin1Char('0'));
        while (k > 0)
            put(QLatin1Char(d[--k]));
    };
    // An empty pattern means c, which needs the general writer. The length limit also bounds what
    // simpleDate puts into its fixed buffer, so the two must be changed together.
    if (f.isEmpty() || f.size() > 24 || p.year < 0)
        return false;
    for (qsizetype i = 0; i < f.size();) {
        const char16_t c = f[i].unicode();
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run] == f[i])
            ++run;
        const char16_t up = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        if (up == u'D' || up == u'M') {
            // Names and the nested formats go the general way.
            if (run > 2)
                return false;
            // M can be taken as the month without looking back, because a pattern with an h, the
            // one case where it means minutes, is refused as a whole.
            number(up == u'D' ? p.day : p.month, int(run));
        } else if (up == u'Y') {
            if (run <= 2)
                number(p.year % 100, 2);
            else
                number(p.year, 4);
        } else if (c == u'/') {
            for (qsizetype k = 0; k < run; ++k)
                if (!fs.dateSeparator.isNull())
                    put(fs.dateSeparator);
        } else if ((up >= u'A' && up <= u'Z') || c == u'\'' || c == u'"' || c == u':') {
            // Other letters, quotes and the time separator have meanings that appendFormat
            // handles.
            return false;
        } else {
            for (qsizetype k = 0; k < run; ++k)
                put(f[i]);
        }
        i += run;
    }
    return true;
}

bool simpleDate(QString& out, QStringView f, const Parts& p, const FormatSettings& fs)
{
    // At most 24 specifiers of at most 4 characters each, and their separators.
    QChar buf[256];
    int n = 0;
    if (!writeSimpleDate(f, p, fs, [&](QChar c) { buf[n++] = c; }))
        return false;
    out = QString(buf, n);
    return true;
}

} // namespace

bool AppendShortDate(
    std::string& utf8, const QString& pattern, QDate date, const FormatSettings& fs)
{
    // Remembers the old length so that a refusal, which can come after some characters were put,
    // can be rolled back by the resize below.
    const size_t at = utf8.size();
    bool ascii = true;
    if (writeSimpleDate(pattern, partsOf(date, QTime(0, 0)), fs,
            [&](QChar c) {
                // A character from 0x80 up would need several bytes in UTF-8. The cast below may
                // cut it, but the flag then makes the function drop everything it appended.
                ascii = ascii && c.unicode() < 0x80;
                utf8.push_back(char(c.unicode()));
            })
        && ascii)
        return true;
    utf8.resize(at);
    return false;
}

QString FormatDateTime(const QString& pattern, QDate date, QTime time, const FormatSettings& fs)
{
    const Parts p = partsOf(date, time);
    // The fast writer leaves fast alone when it refuses, and the general writer starts from an
    // empty string.
    if (QString fast; simpleDate(fast, pattern, p, fs))
        return fast;
    QString out;
    out.reserve(pattern.size() + 16);
    appendFormat(out, pattern.isEmpty() ? QStringView(u"c") : QStringView(pattern), p, fs, 0);
    return out;
}

QString FormatDateTime(const QString& pattern, const QDateTime& value, const FormatSettings& fs)
{
    // An invalid value is written as 30 December 1899, midnight, through the defaults of Parts; it
    // does not give an empty text. The overload for double does the same for a value that does not
    // decode.
    if (!value.isValid())
        return FormatDateTime(pattern, QDate(), QTime(), fs);
    return FormatDateTime(pattern, value.date(), value.time(), fs);
}

QString FormatDateTime(const QString& pattern, double value, const FormatSettings& fs)
{
    QDate date;
    QTime time;
    if (!DecodeDateTime(value, date, time))
        return FormatDateTime(pattern, QDate(), QTime(), fs);
    return FormatDateTime(pattern, date, time, fs);
}

QString DateToStr(QDate date, const FormatSettings& fs)
{
    return FormatDateTime(QStringLiteral("ddddd"), date, QTime(0, 0), fs);
}

QString TimeToStr(QTime time, const FormatSettings& fs)
{
    return FormatDateTime(QStringLiteral("tt"), QDate(), time, fs);
}

QString DateTimeToStr(const QDateTime& value, const FormatSettings& fs)
{
    // The empty pattern stands for c, so the time is left out at midnight.
    return FormatDateTime(QString(), value, fs);
}

bool TryStrToDate(const QString& text, QDate& value, const FormatSettings& fs)
{
    Scanner sc { text };
    QDate d;
    // scanDate has already skipped trailing blanks, so these are accepted, while a time after the
    // date is refused. value keeps its old content on failure.
    if (!scanDate(sc, d, fs) || !sc.atEnd())
        return false;
    value = d;
    return true;
}

bool TryStrToDate(const QString& text, QDateTime& value, const FormatSettings& fs)
{
    QDate d;
    if (!TryStrToDate(text, d, fs))
        return false;
    value = QDateTime(d, QTime(0, 0));
    return true;
}

bool TryStrToTime(const QString& text, QTime& value, const FormatSettings& fs)
{
    Scanner sc { text };
    QTime t;
    if (!scanTime(sc, t, fs) || !sc.atEnd())
        return false;
    value = t;
    return true;
}

bool TryStrToDateTime(const QString& text, QDateTime& value, const FormatSettings& fs)
{
    QDate d;
    QTime t;
    if (!scanDateTime(text, d, t, fs))
        return false;
    value = QDateTime(d, t);
    return true;
}

bool TryStrToDateTime(const QString& text, double& value, const FormatSettings& fs)
{
    QDate d;
    QTime t;
    if (!scanDateTime(text, d, t, fs))
        return false;
    // A time alone sits on day 0, so the result is just its fraction: 06:00 gives 0.25.
    value = combine(d, t);
    return true;
}

QDate StrToDate(const QString& text, const FormatSettings& fs)
{
    QDate d;
    // The text is quoted in the message as it was given. The two functions below follow the same
    // scheme with their own Try function.
    if (!TryStrToDate(text, d, fs))
        throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return d;
}

QTime StrToTime(const QString& text, const FormatSettings& fs)
{
    QTime t;
    if (!TryStrToTime(text, t, fs))
        throw ConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return t;
}

QDateTime StrToDateTime(const QString& text, const FormatSettings& fs)
{
    QDateTime dt;
    if (!TryStrToDateTime(text, dt, fs))
        throw ConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return dt;
}

} // namespace plat
