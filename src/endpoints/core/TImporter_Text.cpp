// The delimited text reader: one pass of the delimited-text scanner over the mapped file
// (platform/db/DelimitedText.h: quotes, line ends, encodings) that applies the line options
// (skipped lines, the line filter, the separator repair, the header) and stages the values of
// every kept line per column as UTF-8; the destination table is built from the staged columns
// only once the whole file was read, with the types the values allow (analysed mode) or as
// wide strings of CVSFieldSize (string mode). No intermediate file is written. What the
// reading repaired or left out is told in the run log with its line.

#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TextBlockRecord.h"
#include "endpoints/core/UiPulse.h"
#include "platform/db/Abort.h"
#include "platform/db/DateCell.h"
#include "platform/db/DelimitedText.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "platform/db/PodVector.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/Cores.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

QString e74(const QString& message)
{
    return QStringLiteral("[E74] ") + plat::txt("TImporter_E74Error", "Errore:") + message;
}

bool containsBytes(const char* p, qsizetype n, const QByteArray& what)
{
    if (what.isEmpty())
        return true;
    return QByteArrayView(p, n).indexOf(QByteArrayView(what)) >= 0;
}

bool startsWithBytes(const char* p, qsizetype n, const QByteArray& what)
{
    return n >= what.size() && std::memcmp(p, what.constData(), size_t(what.size())) == 0;
}

// ---- Staged columns and what their values allow ----

// A growing array that moves no bytes when it grows large (the record store's vector).
template <class T> void appendTo(plat::detail::PodVector<T>& v, const T* p, size_t n)
{
    const size_t at = v.size();
    if (at + n > v.capacity())
        v.reserve(std::max(at + n, std::max<size_t>(1024, v.capacity() * 2)));
    v.resizeUninitialized(at + n);
    std::memcpy(v.data() + at, p, n * sizeof(T));
}

struct Column {
    plat::detail::PodVector<char> bytes;
    plat::detail::PodVector<quint32> ends; // end offset of each value; top bit: null
    qsizetype maxChars = 0;
    qint64 nonNull = 0;
    bool canInt = true; // fits 32 bits
    bool canInt64 = true;
    bool canFloat = true;
    char decimal = 0;
    bool canDate = true;
    int dateForm = 0; // 1 ISO, 2 the short date format
    bool canTime = true;
    bool canDateTime = true;
    int dateTimeForm = 0;

    static constexpr quint32 kNull = 0x80000000u;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "-12": an optional minus, digits, no leading zero (codes such as "0012" stay text).
bool intText(const char* p, qsizetype n, bool& fits32)
{
    qsizetype i = (n > 0 && p[0] == '-') ? 1 : 0;
    const qsizetype digits = n - i;
    if (digits < 1 || digits > 19)
        return false;
    if (p[i] == '0' && digits > 1)
        return false;
    for (qsizetype k = i; k < n; ++k)
        if (!isDigit(p[k]))
            return false;
    if (i == 1 && digits == 1 && p[1] == '0')
        return false;
    // Nineteen digits may lie beyond 64 bits; within them the number is kept exactly.
    if (digits == 19) {
        long long v = 0;
        if (std::from_chars(p, p + n, v).ec != std::errc())
            return false;
    }
    fits32 = false;
    if (digits <= 9) {
        fits32 = true;
    } else if (digits == 10) {
        long long v = 0;
        std::from_chars(p, p + n, v);
        fits32 = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    }
    return true;
}

// Digits alone (a sign before them) of a whole number no 64-bit integer holds.
bool beyond64Bits(const char* p, qsizetype n)
{
    qsizetype i = (n > 0 && (p[0] == '-' || p[0] == '+')) ? 1 : 0;
    while (i < n - 1 && p[i] == '0')
        ++i;
    if (n - i < 19)
        return false;
    for (qsizetype k = i; k < n; ++k)
        if (!isDigit(p[k]))
            return false;
    long long v = 0;
    return std::from_chars(p[0] == '+' ? p + 1 : p, p + n, v).ec != std::errc();
}

// "-12.5", "0,25", "1.5e3": digits with one decimal character ('.' or the settings'
// decimal separator) and an optional exponent (with '.' only).
bool floatText(const char* p, qsizetype n, char& decimal, char settingsDecimal)
{
    qsizetype i = (n > 0 && p[0] == '-') ? 1 : 0;
    const qsizetype intStart = i;
    while (i < n && isDigit(p[i]))
        ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && p[intStart] == '0'))
        return false;
    char dec = 0;
    if (i < n && (p[i] == '.' || (settingsDecimal && p[i] == settingsDecimal))) {
        dec = p[i];
        ++i;
        const qsizetype fs = i;
        while (i < n && isDigit(p[i]))
            ++i;
        if (i == fs)
            return false;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        if (dec && dec != '.')
            return false;
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-'))
            ++i;
        const qsizetype es = i;
        while (i < n && isDigit(p[i]))
            ++i;
        if (i == es)
            return false;
    }
    if (i != n)
        return false;
    decimal = dec;
    return true;
}

int num(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!isDigit(p[i]))
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "yyyy-mm-dd": its year, month and day, false when it is no such text.
bool isoParts(const char* p, qsizetype n, int& y, int& m, int& d)
{
    if (n != 10 || p[4] != '-' || p[7] != '-')
        return false;
    y = num(p, 4);
    m = num(p + 5, 2);
    d = num(p + 8, 2);
    return y >= 1 && m >= 0 && d >= 0;
}

QDate isoDate(const char* p, qsizetype n)
{
    int y = 0, m = 0, d = 0;
    return isoParts(p, n, y, m, d) ? QDate(y, m, d) : QDate();
}

// Whether isoDate gives a valid date, without making one.
bool isIsoDate(const char* p, qsizetype n)
{
    int y = 0, m = 0, d = 0;
    return isoParts(p, n, y, m, d) && QDate::isValid(y, m, d);
}

// "hh:mm" or "hh:mm:ss", optionally ".zzz".
QTime clockTime(const char* p, qsizetype n)
{
    if ((n != 5 && n != 8 && n != 12) || p[2] != ':')
        return {};
    const int h = num(p, 2), mi = num(p + 3, 2);
    int s = 0, ms = 0;
    if (n >= 8) {
        if (p[5] != ':')
            return {};
        s = num(p + 6, 2);
    }
    if (n == 12) {
        if (p[8] != '.')
            return {};
        ms = num(p + 9, 3);
    }
    if (h < 0 || mi < 0 || s < 0 || ms < 0)
        return {};
    return QTime(h, mi, s, ms);
}

bool shortDateLike(const char* p, qsizetype n, char dateSep)
{
    if (n < 6 || n > 10 || !dateSep)
        return false;
    int seps = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == dateSep)
            ++seps;
        else if (!isDigit(p[i]))
            return false;
    }
    return seps == 2;
}

QDate shortDate(const char* p, qsizetype n, char dateSep)
{
    if (!shortDateLike(p, n, dateSep))
        return {};
    QDate d;
    return plat::TryStrToDate(QString::fromLatin1(p, n), d) ? d : QDate();
}

// A date and a time separated by one blank or "T".
QDateTime dateTimeText(const char* p, qsizetype n, int& form, char dateSep)
{
    const char* sp = static_cast<const char*>(std::memchr(p, ' ', size_t(n)));
    if (!sp && n > 10 && p[10] == 'T')
        sp = p + 10;
    if (!sp)
        return {};
    const qsizetype dn = sp - p;
    QDate d = isoDate(p, dn);
    form = 1;
    if (!d.isValid()) {
        d = shortDate(p, dn, dateSep);
        form = 2;
    }
    if (!d.isValid())
        return {};
    const QTime t = clockTime(sp + 1, n - dn - 1);
    if (!t.isValid())
        return {};
    return QDateTime(d, t);
}

struct Settings {
    char decimal = 0; // the settings' decimal separator when it is ASCII and not '.'
    char dateSep = 0;
};

// The value without the blanks and control characters around it.
void trimBlanks(const char*& p, qsizetype& n)
{
    while (n > 0 && static_cast<unsigned char>(*p) <= ' ') {
        ++p;
        --n;
    }
    while (n > 0 && static_cast<unsigned char>(p[n - 1]) <= ' ')
        --n;
}

// One value of a column, without the blanks around it (blanks: how many there were, which
// count in its width). A value of blanks alone is text of that width and no other evidence.
void observe(Column& c, const char* p, qsizetype n, qsizetype blanks, const Settings& st)
{
    if (n == 0) {
        c.maxChars = std::max(c.maxChars, blanks);
        return;
    }
    ++c.nonNull;
    qsizetype chars = n + blanks;
    // Eight bytes at a time while they are ASCII, as most values are.
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, sizeof w);
        if (w & 0x8080808080808080ull)
            break;
    }
    bool ascii = true;
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) {
            ascii = false;
            if ((static_cast<unsigned char>(p[i]) & 0xC0) == 0x80)
                --chars;
        }
    if (chars > c.maxChars)
        c.maxChars = chars;
    if (!ascii) {
        c.canInt = c.canInt64 = c.canFloat = c.canDate = c.canTime = c.canDateTime = false;
        return;
    }
    if (c.canInt64 || c.canFloat) {
        bool fits32 = false;
        if (intText(p, n, fits32)) {
            c.canInt = c.canInt && fits32;
        } else {
            c.canInt = c.canInt64 = false;
            char dec = 0;
            // A whole number beyond 64 bits would lose digits as a double: the column keeps
            // its texts as written, and a conversion into a number refuses that one alone.
            if (beyond64Bits(p, n))
                c.canFloat = false;
            if (c.canFloat && floatText(p, n, dec, st.decimal)) {
                if (dec && c.decimal && dec != c.decimal)
                    c.canFloat = false;
                else if (dec)
                    c.decimal = dec;
            } else {
                c.canFloat = false;
            }
        }
    }
    if (c.canDate) {
        int form = 0;
        if (isIsoDate(p, n))
            form = 1;
        else if (shortDate(p, n, st.dateSep).isValid())
            form = 2;
        if (!form || (c.dateForm && c.dateForm != form))
            c.canDate = false;
        else
            c.dateForm = form;
    }
    if (c.canTime && !clockTime(p, n).isValid())
        c.canTime = false;
    if (c.canDateTime) {
        int form = 0;
        if (!dateTimeText(p, n, form, st.dateSep).isValid()
            || (c.dateTimeForm && c.dateTimeForm != form))
            c.canDateTime = false;
        else
            c.dateTimeForm = form;
    }
}

// What a later part of the file saw of a column, added to what the parts before it saw: the
// same as one look at all its values in order.
void mergeColumn(Column& into, const Column& later)
{
    into.maxChars = std::max(into.maxChars, later.maxChars);
    into.nonNull += later.nonNull;
    into.canInt = into.canInt && later.canInt;
    into.canInt64 = into.canInt64 && later.canInt64;
    into.canFloat = into.canFloat && later.canFloat
        && !(into.decimal && later.decimal && into.decimal != later.decimal);
    if (!into.decimal)
        into.decimal = later.decimal;
    into.canDate = into.canDate && later.canDate
        && !(into.dateForm && later.dateForm && into.dateForm != later.dateForm);
    if (!into.dateForm)
        into.dateForm = later.dateForm;
    into.canTime = into.canTime && later.canTime;
    into.canDateTime = into.canDateTime && later.canDateTime
        && !(into.dateTimeForm && later.dateTimeForm && into.dateTimeForm != later.dateTimeForm);
    if (!into.dateTimeForm)
        into.dateTimeForm = later.dateTimeForm;
}

plat::FieldType typeOf(const Column& c)
{
    using plat::FieldType;
    if (c.nonNull == 0)
        return FieldType::ftWideString;
    if (c.canInt)
        return FieldType::ftInteger;
    if (c.canInt64)
        return FieldType::ftLargeint;
    if (c.canFloat)
        return FieldType::ftFloat;
    if (c.canDate)
        return FieldType::ftDate;
    if (c.canDateTime)
        return FieldType::ftDateTime;
    if (c.canTime)
        return FieldType::ftTime;
    return FieldType::ftWideString;
}

// Writes one staged text into a text cell, cut to maxChars when that is above 0. Returns
// whether it was cut. The cell keeps the UTF-8 bytes as they are, converted when they are
// read; only a text that may be longer than maxChars is decoded here, to be cut.
bool writeText(plat::RecordStore& store, int col, plat::RowId row, const char* p, qsizetype n,
    int maxChars, std::vector<char16_t>& buf, QStringDecoder& dec)
{
    // No more bytes than maxChars: no more UTF-16 units either.
    if (maxChars <= 0 || n <= maxChars) {
        store.setUtf8(col, row, p, n);
        return false;
    }
    if (buf.size() < size_t(n) + 1)
        buf.resize(size_t(n) + 1);
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        if (b >= 0x80) {
            ascii = false;
            break;
        }
        buf[size_t(i)] = b;
    }
    qsizetype len = n;
    if (!ascii) {
        QChar* out = reinterpret_cast<QChar*>(buf.data());
        len = dec.appendToBuffer(out, QByteArrayView(p, n)) - out;
    }
    const bool cut = maxChars > 0 && len > maxChars;
    if (cut)
        len = maxChars;
    store.setText(col, row, QStringView(buf.data(), len));
    return cut;
}

} // namespace

// ---------------------------------------------------------------- the load

namespace {

// Every line of the file as one record of the field SCRIPT.
void loadScript(TImporter& imp, const plat::TextFileBytes& src, plat::MemTable& dest)
{
    constexpr int kWidth = 2000;
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    const char* const begin = src.data();
    const char* p = begin;
    const char* const end = p + src.size();
    UiPulse pulse(imp.ProgressBar);
    while (p < end) {
        const char* e = p;
        while (e < end && *e != '\n' && *e != '\r')
            ++e;
        lines.emplace_back(p - begin, e - p);
        if (e < end && *e == '\r')
            ++e;
        if (e < end && *e == '\n')
            ++e;
        p = e;
        pulse.tick(int((p - begin) * 100 / std::max<qsizetype>(src.size(), 1)));
    }
    dest.Close();
    dest.FieldDefs().Clear();
    dest.FieldDefs().Add(QStringLiteral("SCRIPT"), plat::FieldType::ftWideString, kWidth);
    dest.CreateDataSet();
    const std::vector<plat::RowId> rows = dest.BulkAppend(lines.size());
    plat::RecordStore& store = *dest.store();
    std::vector<char16_t> buf;
    QStringDecoder dec(QStringDecoder::Utf8);
    qsizetype cut = 0, firstCut = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (writeText(store, 0, rows[i], begin + lines[i].first, lines[i].second, kWidth, buf, dec)
            && cut++ == 0)
            firstCut = qsizetype(i) + 1;
    dest.EndBulkAppend();
    pulse.finish(100);
    if (cut)
        importer::logLine(imp,
            e74(QStringLiteral("%1 lines longer than %2 characters were cut (the first: line %3)")
                    .arg(cut)
                    .arg(kWidth)
                    .arg(firstCut)));
}

bool blankLine(const char* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) > ' ')
            return false;
    return true;
}

// A line of separators and blanks alone (a line of tabs in a file of tabs): every value of its
// record is empty.
bool separatorsOnly(const char* p, qsizetype n, const QByteArray& sep)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) > ' ' && !sep.contains(p[i]))
            return false;
    return true;
}

QString quotedLine(const QByteArray& text)
{
    return QStringLiteral("\u00AB") + QString::fromUtf8(text) + QStringLiteral("\u00BB");
}

// A file that still holds NUL bytes once its encoding is known (UTF-16 and UTF-32 are read
// as such) is no delimited text, whatever its size: it is refused, naming it, rather than
// loaded as columns of what its bytes happen to be.
void refuseBinary(const QString& fileName, const plat::TextProblems& problems)
{
    if (problems.count(plat::TextProblem::NulRemoved) == 0)
        return;
    throw plat::FileError(fileName,
        plat::Lang::tr(QStringLiteral("IDS_TXT_BINARY"),
            QStringLiteral("Il file %1 contiene byte NUL (riga %2): non è un file di testo "
                           "delimitato"))
            .arg(fileName, QString::number(problems.firstLine(plat::TextProblem::NulRemoved))));
}

// The reading problems in the run log, each kind in its words: the first ones with their
// line, then the count of all of them.
void logProblems(
    const TImporter& imp, const QString& fileName, const plat::TextProblems& problems, int nColumns)
{
    using plat::TextProblem;
    using plat::TextProblems;
    for (const TextProblem& p : problems.kept()) {
        const QString line = QString::number(p.line);
        switch (p.kind) {
        case TextProblem::UnclosedQuote:
            importer::logLine(imp,
                e74(QStringLiteral(
                    "%1 line %2: a quoted value is not closed; it ends with its line")
                        .arg(fileName, line)));
            break;
        case TextProblem::TextAfterQuote:
            importer::logLine(imp,
                e74(QStringLiteral("%1 line %2: the text after the closing quote of field %3 is "
                                   "kept in the value: %4")
                        .arg(fileName, line, QString::number(p.column + 1), quotedLine(p.text))));
            break;
        case TextProblem::QuotedLineBreak:
            importer::logLine(imp,
                e74(QStringLiteral("%1 line %2: a quoted value holds line ends; lines %2 to %3 "
                                   "are one record: %4")
                        .arg(fileName, line, QString::number(p.line + p.lineCount - 1),
                            quotedLine(p.text))));
            break;
        case TextProblem::NoSeparator:
            importer::logLine(imp,
                e74(QStringLiteral("%1 line %2: the line holds no separator and is not loaded: %3")
                        .arg(fileName, line, quotedLine(p.text))));
            break;
        case TextProblem::CutLastLine:
            importer::logLine(imp,
                e74(plat::Lang::tr(QStringLiteral("IDS_TXTLAST"),
                    QStringLiteral("%1 riga %2: l'ultima riga finisce senza fine riga con %3 campi "
                                   "su %4 (il file potrebbe essere troncato); i campi mancanti "
                                   "sono caricati vuoti: %5"))
                        .arg(fileName, line, QString::number(p.column), QString::number(nColumns),
                            quotedLine(p.text))));
            break;
        default: // told once for the whole file below
            break;
        }
    }
    auto more = [&](TextProblem::Kind kind, const char* what) {
        const qint64 n = problems.count(kind);
        if (n > TextProblems::kKeptPerKind)
            importer::logLine(imp,
                e74(QStringLiteral("%1: %2 lines in all %3 (the first: line %4)")
                        .arg(fileName, QString::number(n), QLatin1String(what),
                            QString::number(problems.firstLine(kind)))));
    };
    more(TextProblem::UnclosedQuote, "hold a quoted value that is not closed");
    more(TextProblem::TextAfterQuote, "hold text after a closing quote");
    more(TextProblem::QuotedLineBreak, "begin a quoted value that holds line ends");
    more(TextProblem::NoSeparator, "hold no separator and are not loaded");
    if (const qint64 n = problems.count(TextProblem::LegacyLine))
        importer::logLine(imp,
            e74(QStringLiteral(
                "%1: not valid UTF-8 from line %2: %3 lines are read as Windows-1252")
                    .arg(fileName, QString::number(problems.firstLine(TextProblem::LegacyLine)),
                        QString::number(n))));
    if (const qint64 n = problems.count(TextProblem::ExtraFields))
        importer::logLine(imp,
            e74(QStringLiteral("%1: %2 lines have more than %3 fields; the extra fields are "
                               "not loaded (the first: line %4)")
                    .arg(fileName, QString::number(n), QString::number(nColumns),
                        QString::number(problems.firstLine(TextProblem::ExtraFields)))));
    if (const qint64 n = problems.count(TextProblem::MissingFields))
        importer::logLine(imp,
            e74(plat::Lang::tr(QStringLiteral("IDS_TXTSHORT"),
                QStringLiteral("%1: %2 righe hanno meno di %3 campi; i campi mancanti sono "
                               "caricati vuoti (la prima: riga %4)"))
                    .arg(fileName, QString::number(n), QString::number(nColumns),
                        QString::number(problems.firstLine(TextProblem::MissingFields)))));
    // Blank lines hold no record: counted apart, under a code of their own, so that a user
    // finds every line of the file accounted for.
    if (const qint64 n = problems.count(TextProblem::BlankLine))
        importer::logLine(imp,
            QStringLiteral("[E75] ")
                + plat::Lang::tr(QStringLiteral("IDS_TXTBLANK"),
                    QStringLiteral("%1: %2 righe vuote non caricate (la prima: riga %3)"))
                      .arg(fileName, QString::number(n),
                          QString::number(problems.firstLine(TextProblem::BlankLine))));
    // A line of separators alone is a record of empty values, as the file has it; told under
    // a code of its own, apart from the blank lines that hold none.
    if (const qint64 n = problems.count(TextProblem::SeparatorLine))
        importer::logLine(imp,
            QStringLiteral("[E76] ")
                + plat::Lang::tr(QStringLiteral("IDS_TXTSEPONLY"),
                    QStringLiteral("%1: %2 righe di soli separatori caricate come record vuoti "
                                   "(la prima: riga %3)"))
                      .arg(fileName, QString::number(n),
                          QString::number(problems.firstLine(TextProblem::SeparatorLine))));
    if (const qint64 n = problems.count(TextProblem::RepairCut))
        importer::logLine(imp,
            e74(QStringLiteral("%1: the repair cut fields from %2 lines (the first: line %3)")
                    .arg(fileName, QString::number(n),
                        QString::number(problems.firstLine(TextProblem::RepairCut)))));
}

// The file's pages the scanner has passed are let go now and then, so that a large mapped file
// does not stay in memory as it is read.
constexpr qint64 kReleaseEvery = qint64(16) << 20;

// One delimited load, in its steps: the line pass (skipped lines, the keep test, the repair,
// the header, the values staged per column), then the table's structure, then its rows.
// Read a block at a time, the first pass only looks at the values (types, sizes, the count),
// and a second pass over the same lines stages and writes one block of records after another.
class DelimitedLoad {
public:
    DelimitedLoad(TImporter& imp, QString fileName, plat::TextFileBytes& src)
        : m_imp(imp)
        , m_fileName(std::move(fileName))
        , m_src(src)
        , m_delimited(importer::delimiterActive(imp.CSVTextDelimitaror))
        , m_sep(imp.CSVSeparator.isEmpty() ? QByteArray(1, '\0')
                                           : QString(imp.CSVSeparator.at(0)).toUtf8())
        , m_quote(m_delimited ? QString(imp.CSVTextDelimitaror.at(0)).toUtf8() : QByteArray())
        , m_scan(m_sep, m_quote)
        , m_lineScan(m_sep, m_quote)
        , m_sepText(imp.CSVSeparator.toUtf8())
        , m_filtering(importer::filterActive(imp.CSVTextFilter))
        , m_filterText(imp.CSVTextFilter.toUtf8())
        , m_delimFilter((imp.CSVTextDelimitaror + imp.CSVTextFilter).toUtf8())
        , m_pulse(imp.ProgressBar)
    {
        // The origin's texts are typed by the separators its phase's rules give them, so that
        // a number is not read by the program's ("1,234" with "," as thousands separator).
        plat::FormatSettings origin;
        const bool byOrigin = imp.GetTipoLista() == tlOrigine && imp.ImportManager
            && imp.ImportManager->OriginFormats(origin);
        const plat::FormatSettings& fs = byOrigin ? origin : plat::formatSettings();
        if (fs.decimalSeparator.unicode() < 0x80 && fs.decimalSeparator != QLatin1Char('.'))
            m_settings.decimal = char(fs.decimalSeparator.unicode());
        if (fs.dateSeparator.unicode() < 0x80)
            m_settings.dateSep = char(fs.dateSeparator.unicode());
    }

    plat::TextProblems& problems() { return m_problems; }
    // The text was taken unchecked and the line pass found every byte of it sound.
    bool textSound() const { return m_checkedAll && !m_unsound; }
    bool textUnsound() const { return m_unsound; }
    int columnCount() const { return m_nColumns; }
    qint64 records() const { return m_records; }

    // What the line pass does with each value: looks at it (the types and sizes it allows),
    // stages it for the table, or both (the whole load).
    void setPass(bool observe, bool stage)
    {
        m_observe = observe;
        m_stage = stage;
    }
    // The line pass over the whole file; false when no line was kept.
    bool readLines();
    // The table's structure and rows from the staged columns.
    void writeTable(plat::MemTable& dest);

    // Read a block at a time: the structure from what the first pass saw, then the line pass
    // again, maxRecords staged at a time (false once the file is done), each block's rows
    // written into the table in place of the previous block's.
    void createTable(plat::MemTable& dest);
    void beginLines();
    bool advance(qint64 maxRecords);
    // The staged records appended to the table; returns how many values were cut. With
    // keepStaged they stay staged (the block may be written again elsewhere).
    qint64 writeRows(plat::MemTable& dest, bool keepStaged = false);
    void addCutValues(qint64 n) { m_cutValues += n; }
    void logCutValues() const;
    // Forgets the staged records (a block read past).
    void dropStaged()
    {
        for (Column& c : m_columns) {
            c.bytes.clearKeep();
            c.ends.clearKeep();
        }
        m_records = 0;
    }
    void finishProgress() { m_pulse.finish(100); }

private:
    // One part of the file read by a thread of its own (the first pass only).
    struct Part {
        qsizetype begin = 0; // where its first record starts
        qsizetype end = 0; // where the records it took end (the next part's begin, if sound)
        plat::DelimitedTextScanner scan;
        std::vector<Column> columns;
        plat::TextProblems problems;
        std::string value;
        qint64 records = 0;
        int kept = 0; // lines kept
        qint64 lines = 0; // physical lines of its records
        std::atomic<qsizetype> at { 0 }; // progress, from begin
        Part(const QByteArray& sep, const QByteArray& quote)
            : scan(sep, quote)
        {
        }
    };

    bool advanceLines(qint64 maxRecords);
    bool readInParts();
    void readPart(Part& part, qsizetype limit) const;
    bool keep(const char* p, qsizetype n, int kept) const;
    void stageRecord(const plat::DelimitedTextScanner& scan, qint64 line,
        const plat::DelimitedTextScanner& original, std::vector<Column>& columns,
        plat::TextProblems& problems, std::string& scratch) const;
    QStringList fieldNames() const;

    TImporter& m_imp;
    const QString m_fileName;
    plat::TextFileBytes& m_src;
    const bool m_delimited;
    const QByteArray m_sep; // first character of CSVSeparator, UTF-8
    const QByteArray m_quote; // first character of the active delimiter; empty when none
    plat::DelimitedTextScanner m_scan;
    plat::DelimitedTextScanner m_lineScan; // the repaired lines
    const QByteArray m_sepText;
    const bool m_filtering;
    const QByteArray m_filterText;
    const QByteArray m_delimFilter;
    Settings m_settings;
    plat::TextProblems m_problems;
    UiPulse m_pulse;

    std::vector<Column> m_columns;
    std::vector<plat::FieldType> m_types; // the table's, once made
    bool m_observe = true;
    bool m_stage = true;
    int m_skip = 0;
    qint64 m_released = 0; // the mapped text before this offset has been let go
    bool m_checkedAll = false; // an unchecked text: every byte was looked at by the line pass
    mutable std::atomic<bool> m_unsound { false }; // ... and one of them needs a repair
    qint64 m_cutValues = 0;
    QStringList m_names; // the names list of the header (string mode)
    QStringList m_headerValues; // the header's values as parsed (analysed mode)
    int m_nColumns = 0;
    qint64 m_records = 0;
    std::string m_repaired;
    std::string m_value;
};

bool DelimitedLoad::keep(const char* p, qsizetype n, int kept) const
{
    const bool hasSep = containsBytes(p, n, m_sepText);
    if (hasSep && m_imp.CSVWithFieldNames && kept == 0)
        return true;
    if (!hasSep)
        return false;
    if (!m_filtering)
        return true;
    if (m_imp.CSVFiltroInizio)
        return startsWithBytes(p, n, m_filterText) || startsWithBytes(p, n, m_delimFilter);
    return containsBytes(p, n, m_filterText);
}

bool DelimitedLoad::readLines()
{
    beginLines();
    advance(0);
    return m_imp.NumRiga > 0 && m_nColumns > 0;
}

void DelimitedLoad::beginLines()
{
    m_checkedAll = false;
    m_unsound = false;
    m_imp.NumRiga = 0;
    m_skip = m_imp.IgnoreTextRowNum;
    m_names.clear();
    m_headerValues.clear();
    m_records = 0;
    m_released = 0;
    m_scan.setText(m_src.data(), m_src.size());
}

// Up to maxRecords records staged (0: no limit); true when it stopped at the limit.
bool DelimitedLoad::advance(qint64 maxRecords)
{
    // The first pass over a large file, past its first records (the skipped lines, the
    // header), reads the rest in parts on threads of their own.
    constexpr qint64 kHeadRecords = 1000;
    if (maxRecords == 0 && m_observe && !m_imp.CorreggiFileCSV && !m_imp.DisableCSVOptimize
        && m_src.size() >= TImporter::TextPartsFrom && plat::usableCores() > 1) {
        if (!advanceLines(kHeadRecords))
            return false;
        if (m_skip == 0 && m_records > 0 && readInParts())
            return false;
    }
    return advanceLines(maxRecords);
}

bool DelimitedLoad::advanceLines(qint64 maxRecords)
{
    TImporter& imp = m_imp;
    const qint64 start = m_records;
    while (!(maxRecords > 0 && m_records - start >= maxRecords) && m_scan.next()) {
        m_scan.reportProblems(m_problems);
        const qint64 recordLine = m_scan.line();
        const char* const lineStart = m_scan.recordData();
        const qsizetype lineLen = m_scan.recordSize();
        if (m_observe)
            m_pulse.tick(int(m_scan.position() * 100 / std::max<qsizetype>(m_src.size(), 1)));
        if (m_scan.offset() - m_released > kReleaseEvery) {
            m_src.releaseBefore(m_scan.offset());
            m_released = m_scan.offset();
        }

        if (m_skip > 0) {
            --m_skip;
            continue;
        }
        // A line without the separator is no record (the repair makes one of any later line);
        // unless it is blank, the log names it.
        if ((imp.NumRiga == 0 || !imp.CorreggiFileCSV)
            && !containsBytes(lineStart, lineLen, m_sepText)) {
            m_problems.add(blankLine(lineStart, lineLen) ? plat::TextProblem::BlankLine
                                                         : plat::TextProblem::NoSeparator,
                recordLine, m_scan.offset(), -1, lineStart, lineLen);
            continue;
        }
        if (imp.NumRiga == 0) {
            if (!keep(lineStart, lineLen, 0))
                continue;
            imp.NumSeparatori = imp.ContaSeparatori(QString::fromUtf8(lineStart, lineLen));
            m_nColumns = imp.NumSeparatori + 1;
            // The second pass of a block read keeps what the first saw of each column.
            if (m_types.empty()) {
                m_columns.clear();
                m_columns.resize(size_t(m_nColumns));
            }
            m_scan.setMaxCells(size_t(m_nColumns));
            m_lineScan.setMaxCells(size_t(m_nColumns));
        }
        const plat::DelimitedTextScanner* scan = &m_scan;
        const char* text = lineStart;
        qsizetype textLen = lineLen;
        if (imp.CorreggiFileCSV) {
            QString line = imp.formatCSV(QString::fromUtf8(lineStart, lineLen));
            const int cut = imp.CoreggiRigaSepCSV(line, imp.NumSeparatori);
            if (cut > 0)
                m_problems.add(plat::TextProblem::RepairCut, recordLine, m_scan.offset(), -1,
                    lineStart, lineLen);
            const QByteArray utf8 = line.toUtf8();
            m_repaired.assign(utf8.constData(), size_t(utf8.size()));
            text = m_repaired.data();
            textLen = qsizetype(m_repaired.size());
            m_lineScan.setText(text, textLen, recordLine);
            m_lineScan.next();
            scan = &m_lineScan;
        }
        if (imp.NumRiga == 0)
            imp.FitListaCampi(m_names, QString::fromUtf8(text, textLen), m_nColumns);
        if (!keep(text, textLen, imp.NumRiga))
            continue;
        ++imp.NumRiga;

        if (imp.NumRiga == 1 && imp.CSVWithFieldNames) {
            for (const plat::DelimitedCell& c : scan->cells())
                m_headerValues << QString::fromUtf8(scan->value(c, m_value)).trimmed();
            continue;
        }
        if (separatorsOnly(text, textLen, m_sepText))
            m_problems.add(plat::TextProblem::SeparatorLine, recordLine, m_scan.offset(), -1,
                lineStart, lineLen);
        stageRecord(*scan, recordLine, m_scan, m_columns, m_problems, m_value);
        ++m_records;
    }
    return maxRecords > 0 && m_records - start >= maxRecords;
}

// The rest of the first pass in parts, one thread each, every part starting after a line end.
// A part takes the records that start inside it; the records are sound when each part's last
// one ends exactly where the next part begins (a part that began inside a quoted value would
// not). What the parts saw and staged is then added in order, as one pass would have seen and
// staged it; false (nothing taken) when the parts do not meet, and the pass goes on line by
// line.
bool DelimitedLoad::readInParts()
{
    const char* const data = m_src.data();
    const qsizetype size = m_src.size();
    const qsizetype from = m_scan.position();
    // A text taken unchecked: the records read so far, and each part as it is read.
    const bool check = m_src.unchecked();
    if (check && !plat::TextFileBytes::soundText(data, from))
        m_unsound = true;
    const int threads = std::min(8, plat::usableCores());
    // Several parts a thread, each taken by the next thread free: a thread on a busy or shared
    // core reads fewer of them instead of holding up the rest.
    constexpr int kPartsPerThread = 4;
    constexpr qsizetype kLeastPart = qsizetype(1) << 20;
    const qsizetype wanted
        = std::clamp<qsizetype>((size - from) / kLeastPart, 1, threads * kPartsPerThread);
    std::vector<std::unique_ptr<Part>> parts;
    auto partAt = [&](qsizetype begin) {
        auto part = std::make_unique<Part>(m_sep, m_quote);
        part->begin = begin;
        part->columns.resize(size_t(m_nColumns));
        part->scan.setMaxCells(size_t(m_nColumns));
        return part;
    };
    for (qsizetype k = 0; k < wanted; ++k) {
        qsizetype begin = from + (size - from) / wanted * k;
        if (k > 0) {
            const void* nl = std::memchr(data + begin, '\n', size_t(size - begin));
            if (!nl)
                break;
            begin = static_cast<const char*>(nl) - data + 1;
        }
        if (begin >= size || (!parts.empty() && begin <= parts.back()->begin))
            continue;
        parts.push_back(partAt(begin));
    }
    if (parts.size() < 2)
        return false;
    const auto limitOf
        = [&](size_t k) { return k + 1 < parts.size() ? parts[k + 1]->begin : size; };
    // Parts read again (below) stand in for these; they are kept apart until the threads end,
    // since the progress shown meanwhile reads the parts.
    std::vector<std::unique_ptr<Part>> again(parts.size());
    const auto taken = [&](size_t k) -> Part& { return again[k] ? *again[k] : *parts[k]; };
    std::atomic<bool> failed { false };
    // Work on threads of its own while the window stays alive, showing the parts' progress.
    const auto onThreads = [&](int count, const std::function<void()>& work) {
        std::mutex mutex;
        std::condition_variable done;
        int finished = 0;
        std::vector<std::thread> running;
        running.reserve(static_cast<size_t>(count));
        for (int t = 0; t < count; ++t)
            running.emplace_back([&] {
                try {
                    work();
                } catch (...) {
                    failed = true;
                }
                const std::lock_guard<std::mutex> lock(mutex);
                ++finished;
                done.notify_one();
            });
        // Woken by the last thread to end, not only at the next pulse.
        for (std::unique_lock<std::mutex> lock(mutex); !done.wait_for(
                 lock, std::chrono::milliseconds(20), [&] { return finished == count; });) {
            lock.unlock();
            qsizetype at = from;
            for (const auto& part : parts)
                at += part->at.load(std::memory_order_relaxed);
            m_pulse.show(int(std::min(at, size) * 100 / std::max<qsizetype>(size, 1)));
            lock.lock();
        }
        for (std::thread& t : running)
            t.join();
    };
    std::atomic<size_t> next { 0 };
    onThreads(threads, [&] {
        for (size_t k; !failed && (k = next++) < parts.size();)
            readPart(*parts[k], limitOf(k));
    });
    if (failed)
        return false;
    // A part that began inside a record (a line end within quotes) is read again from where
    // the records before it end, up to the same limit; the one after it is checked against
    // that, and so on.
    bool meet = true;
    for (size_t k = 0; k + 1 < parts.size(); ++k)
        meet = meet && parts[k]->end == parts[k + 1]->begin;
    if (!meet) {
        onThreads(1, [&] {
            for (size_t k = 0; k + 1 < parts.size(); ++k)
                if (taken(k).end != parts[k + 1]->begin) {
                    again[k + 1] = partAt(taken(k).end);
                    readPart(*again[k + 1], limitOf(k + 1));
                }
        });
        if (failed)
            return false;
        for (size_t k = 0; k < parts.size(); ++k)
            if (again[k])
                parts[k] = std::move(again[k]);
    }
    if (m_stage)
        for (size_t i = 0; i < m_columns.size(); ++i) {
            size_t bytes = m_columns[i].bytes.size();
            size_t ends = m_columns[i].ends.size();
            for (const auto& part : parts) {
                bytes += part->columns[i].bytes.size();
                ends += part->columns[i].ends.size();
            }
            if (bytes >= Column::kNull)
                throw plat::FileError(m_fileName,
                    plat::txt(
                        "TImporter_ColumnTooLong", "%1: una colonna contiene più di 2 GB di testo")
                        .arg(m_fileName));
            m_columns[i].bytes.reserve(bytes);
            m_columns[i].ends.reserve(ends);
        }
    qint64 line = m_scan.line() + m_scan.lineCount();
    for (const auto& part : parts) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            Column& to = m_columns[i];
            Column& from = part->columns[i];
            mergeColumn(to, from);
            if (!m_stage)
                continue;
            // The part's staged values after those before it; its memory goes at once.
            const quint32 base = quint32(to.bytes.size());
            appendTo(to.bytes, from.bytes.data(), from.bytes.size());
            for (const quint32 end : from.ends)
                to.ends.push_back(((end & ~Column::kNull) + base) | (end & Column::kNull));
            from.bytes.clear();
            from.ends.clear();
        }
        m_problems.append(part->problems, line - 1, part->begin);
        m_records += part->records;
        m_imp.NumRiga += part->kept;
        line += part->lines;
    }
    m_src.releaseBefore(size);
    m_scan.setText(data + size, 0);
    m_checkedAll = check;
    return true;
}

// The records of one part: those that start before limit, looked at and staged as the line
// pass does with the records after the header.
void DelimitedLoad::readPart(Part& part, qsizetype limit) const
{
    const char* const data = m_src.data();
    plat::DelimitedTextScanner& scan = part.scan;
    scan.setText(data + part.begin, m_src.size() - part.begin);
    const qsizetype length = limit - part.begin;
    part.end = m_src.size();
    qsizetype released = 0;
    // A text taken unchecked is checked here, a step ahead of the records read (while its
    // bytes are at hand), in steps that end before a byte that starts a character.
    const bool check = m_src.unchecked();
    constexpr qsizetype kCheckStep = qsizetype(256) << 10;
    const char* const at = data + part.begin;
    qsizetype checkedTo = 0;
    const auto checkUpTo = [&](qsizetype to) {
        while (checkedTo < to && !m_unsound.load(std::memory_order_relaxed)) {
            qsizetype e = std::min(length, checkedTo + kCheckStep);
            for (qsizetype k = e; e < length && k > checkedTo && e - k < 4; --k)
                if ((static_cast<unsigned char>(at[k]) & 0xC0) != 0x80) {
                    e = k;
                    break;
                }
            if (!plat::TextFileBytes::soundText(at + checkedTo, e - checkedTo))
                m_unsound = true;
            checkedTo = e;
        }
    };
    while (scan.next()) {
        if (scan.offset() >= length) {
            part.end = part.begin + scan.offset();
            break;
        }
        if (check && scan.position() > checkedTo) {
            checkUpTo(std::min(length, scan.position() + kCheckStep));
            if (m_unsound)
                break; // what the pass saw is of no use: the text is read again once repaired
        }
        scan.reportProblems(part.problems);
        part.lines += scan.lineCount();
        // Several parts are read at once: each lets its pages go in smaller steps.
        if (scan.offset() - released > kReleaseEvery / 4) {
            m_src.releaseBetween(part.begin + released, part.begin + scan.offset());
            released = scan.offset();
            part.at.store(released, std::memory_order_relaxed);
        }
        const char* const text = scan.recordData();
        const qsizetype textLen = scan.recordSize();
        if (!containsBytes(text, textLen, m_sepText)) {
            part.problems.add(blankLine(text, textLen) ? plat::TextProblem::BlankLine
                                                       : plat::TextProblem::NoSeparator,
                scan.line(), scan.offset(), -1, text, textLen);
            continue;
        }
        if (!keep(text, textLen, 1))
            continue;
        ++part.kept;
        if (separatorsOnly(text, textLen, m_sepText))
            part.problems.add(
                plat::TextProblem::SeparatorLine, scan.line(), scan.offset(), -1, text, textLen);
        stageRecord(scan, scan.line(), scan, part.columns, part.problems, part.value);
        ++part.records;
    }
    if (check)
        checkUpTo(length);
    // A part shorter than the step lets its pages go here, or they would stay until every
    // part is read: a whole file's worth at once.
    m_src.releaseBetween(part.begin + released, part.begin + std::min(length, scan.position()));
    part.at.store(std::min(length, scan.position()), std::memory_order_relaxed);
}

// One record: a value per column; values past the last column are reported (with the record
// as read: original).
void DelimitedLoad::stageRecord(const plat::DelimitedTextScanner& scan, qint64 line,
    const plat::DelimitedTextScanner& original, std::vector<Column>& columns,
    plat::TextProblems& problems, std::string& scratch) const
{
    const std::vector<plat::DelimitedCell>& cells = scan.cells();
    bool extra = scan.extraValues();
    for (size_t i = size_t(m_nColumns); i < cells.size() && !extra; ++i)
        extra = cells[i].size > 0 || cells[i].tailSize > 0;
    if (extra)
        problems.add(plat::TextProblem::ExtraFields, line, original.offset(), m_nColumns,
            original.recordData(), original.recordSize());
    // A line with fewer values than the header is kept, as a line with more values is, with
    // its missing values empty; the log says so. (The values as read: the repair pads.)
    const qsizetype read = qsizetype(original.cells().size());
    if (read < m_nColumns) {
        const bool noLineEnd
            = original.atEnd() && original.offset() + original.recordSize() == original.position();
        problems.add(noLineEnd ? plat::TextProblem::CutLastLine : plat::TextProblem::MissingFields,
            line, original.offset(), int(read), original.recordData(), original.recordSize());
    }
    const bool analyse = m_observe && !m_imp.DisableCSVOptimize;
    const size_t present = cells.size();
    for (int i = 0; i < m_nColumns; ++i) {
        Column& col = columns[size_t(i)];
        const char* v = nullptr;
        qsizetype n = 0;
        if (size_t(i) < present) {
            const plat::DelimitedCell& c = cells[size_t(i)];
            const QByteArrayView value = scan.value(c, scratch);
            v = value.data();
            n = value.size();
        }
        if (n == 0) {
            if (m_stage)
                col.ends.push_back(quint32(col.bytes.size()) | Column::kNull);
            continue;
        }
        // The value is staged as it stands, its blanks included: whether they go is the
        // rules' choice (a copy that trims). Only what the value allows (a number, a date)
        // is judged without the blanks around it.
        if (m_stage) {
            appendTo(col.bytes, v, size_t(n));
            if (col.bytes.size() >= Column::kNull)
                throw plat::FileError(m_fileName,
                    plat::txt(
                        "TImporter_ColumnTooLong", "%1: una colonna contiene più di 2 GB di testo")
                        .arg(m_fileName));
            col.ends.push_back(quint32(col.bytes.size()));
        }
        if (analyse) {
            const char* t = v;
            qsizetype tn = n;
            trimBlanks(t, tn);
            observe(col, t, tn, n - tn, m_settings);
        }
    }
}

// The names of the columns; two of one name would make the table fail, so the later one is
// renamed (looked up in a set, so that a header of many thousand columns stays linear).
QStringList DelimitedLoad::fieldNames() const
{
    QStringList fieldNames;
    QSet<QString> taken;
    for (int i = 0; i < m_nColumns; ++i) {
        QString name;
        if (m_imp.CSVWithFieldNames)
            name = m_imp.DisableCSVOptimize ? m_names.value(i) : m_headerValues.value(i);
        if (name.trimmed().isEmpty())
            name = QStringLiteral("Field_") + QString::number(i);
        const QString base = name;
        for (int k = 1; taken.contains(name.toCaseFolded()); ++k)
            name = base + QLatin1Char('_') + QString::number(k);
        taken.insert(name.toCaseFolded());
        fieldNames << name;
    }
    return fieldNames;
}

void DelimitedLoad::writeTable(plat::MemTable& dest)
{
    createTable(dest);
    m_cutValues += writeRows(dest);
    m_pulse.finish(100);
    logCutValues();
}

void DelimitedLoad::createTable(plat::MemTable& dest)
{
    TImporter& imp = m_imp;
    const QStringList names = fieldNames();
    m_types.clear();
    dest.Close();
    dest.FieldDefs().Clear();
    for (int i = 0; i < m_nColumns; ++i) {
        const Column& c = m_columns[size_t(i)];
        plat::FieldType t = imp.DisableCSVOptimize ? plat::FieldType::ftWideString : typeOf(c);
        int size = 0;
        if (t == plat::FieldType::ftWideString)
            size = imp.DisableCSVOptimize ? imp.CVSFieldSize
                                          : int(std::max<qsizetype>(c.maxChars, imp.CVSFieldSize));
        dest.FieldDefs().Add(names[i], t, size);
        m_types.push_back(t);
    }
    dest.CreateDataSet();
}

// The staged records become the table's rows (appended), and the staged text is let go.
qint64 DelimitedLoad::writeRows(plat::MemTable& destTable, bool keepStaged)
{
    TImporter& imp = m_imp;
    plat::MemTable* const dest = &destTable;
    const std::vector<plat::FieldType>& types = m_types;
    dest->DisableControls();
    struct Enable {
        plat::MemTable* t;
        ~Enable() { t->EnableControls(); }
    } enable { dest };
    const std::vector<plat::RowId> rows = dest->BulkAppend(size_t(m_records));
    plat::RecordStore& store = *dest->store();
    // One column's cells from its staged texts; the values cut, counted. A column touches
    // only its own part of the store, so that columns may be written on threads of their own.
    const auto writeColumn = [&](int ci, std::vector<char16_t>& buf, QStringDecoder& dec) {
        qint64 cutValues = 0;
        char numBuf[64];
        Column& col = m_columns[size_t(ci)];
        const plat::FieldType t = types[size_t(ci)];
        quint32 start = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            const quint32 endRaw = col.ends[r];
            const quint32 e = endRaw & ~Column::kNull;
            const char* v = col.bytes.data() + start;
            qsizetype n = qsizetype(e - start);
            start = e;
            if (endRaw & Column::kNull)
                continue;
            // A number or a date is read without the blanks around it; blanks alone are none.
            if (t != plat::FieldType::ftWideString) {
                trimBlanks(v, n);
                if (n == 0)
                    continue;
            }
            switch (t) {
            case plat::FieldType::ftInteger:
            case plat::FieldType::ftLargeint: {
                long long x = 0;
                std::from_chars(v, v + n, x);
                store.setInt64(ci, rows[r], x);
                break;
            }
            case plat::FieldType::ftFloat: {
                const qsizetype m = std::min<qsizetype>(n, qsizetype(sizeof numBuf));
                std::memcpy(numBuf, v, size_t(m));
                for (qsizetype k = 0; k < m; ++k)
                    if (numBuf[k] == col.decimal)
                        numBuf[k] = '.';
                double x = 0;
                std::from_chars(numBuf, numBuf + m, x);
                store.setDouble(ci, rows[r], x);
                break;
            }
            case plat::FieldType::ftDate: {
                const QDate d
                    = col.dateForm == 1 ? isoDate(v, n) : shortDate(v, n, m_settings.dateSep);
                store.setInt64(ci, rows[r], plat::detail::dateTimeToCell(d, QTime(0, 0)));
                break;
            }
            case plat::FieldType::ftTime:
                store.setInt64(ci, rows[r], plat::detail::dateTimeToCell(QDate(), clockTime(v, n)));
                break;
            case plat::FieldType::ftDateTime: {
                int form = 0;
                const QDateTime dt = dateTimeText(v, n, form, m_settings.dateSep);
                store.setInt64(ci, rows[r], plat::detail::dateTimeToCell(dt.date(), dt.time()));
                break;
            }
            default:
                if (writeText(store, ci, rows[r], v, n,
                        imp.DisableCSVOptimize ? imp.CVSFieldSize : 0, buf, dec))
                    ++cutValues;
                break;
            }
        }
        if (keepStaged)
            return cutValues;
        if (!m_observe) { // a block: the next one needs the room again
            col.bytes.clearKeep();
            col.ends.clearKeep();
        } else {
            col.bytes.clear();
            col.ends.clear();
        }
        return cutValues;
    };
    // Many records: the columns on as many threads as the process may use cores (up to 8),
    // each thread taking the next column not taken yet.
    constexpr size_t kColumnsInPartsFrom = 4096;
    const int threads = std::min({ 8, plat::usableCores(), m_nColumns });
    qint64 cutInAll = 0;
    if (threads > 1 && rows.size() >= kColumnsInPartsFrom) {
        std::atomic<int> next { 0 };
        std::atomic<qint64> cut { 0 };
        std::vector<std::exception_ptr> failed(static_cast<size_t>(threads));
        std::vector<std::thread> running;
        running.reserve(static_cast<size_t>(threads));
        for (int t = 0; t < threads; ++t)
            running.emplace_back([&, t] {
                std::vector<char16_t> buf;
                QStringDecoder dec(QStringDecoder::Utf8);
                try {
                    for (int ci; (ci = next++) < m_nColumns;)
                        cut += writeColumn(ci, buf, dec);
                } catch (...) {
                    failed[size_t(t)] = std::current_exception();
                }
            });
        for (std::thread& t : running)
            t.join();
        cutInAll = cut.load();
        for (const std::exception_ptr& e : failed)
            if (e)
                std::rethrow_exception(e);
    } else {
        std::vector<char16_t> buf;
        QStringDecoder dec(QStringDecoder::Utf8);
        for (int ci = 0; ci < m_nColumns; ++ci)
            cutInAll += writeColumn(ci, buf, dec);
    }
    dest->EndBulkAppend();
    if (!keepStaged)
        m_records = 0;
    return cutInAll;
}

void DelimitedLoad::logCutValues() const
{
    if (m_cutValues)
        importer::logLine(m_imp,
            e74(QStringLiteral("%1: %2 values longer than %3 characters were cut")
                    .arg(m_fileName)
                    .arg(m_cutValues)
                    .arg(m_imp.CVSFieldSize)));
}

// The delimited load read a block at a time into the endpoint's table; it holds the file (mapped,
// its passed pages let go) and the load's state between blocks. The next block is read and
// written into a table of its own on another thread while the reader takes this one's records;
// its rows then take the place of the table's at once.
class DelimitedBlocks final : public TextBlocks {
public:
    DelimitedBlocks(TImporter& imp, const QString& fileName, int blockRows, plat::MemTable& table)
        : m_load(imp, fileName, m_src)
        , m_table(table)
        , m_blockRows(blockRows)
    {
    }

    plat::TextFileBytes& source() { return m_src; }
    DelimitedLoad& load() { return m_load; }

    // After the first pass: the table's structure, then the first block.
    void start()
    {
        m_total = m_load.records();
        m_load.finishProgress();
        m_load.createTable(m_table);
        m_next.FieldDefs() = m_table.FieldDefs();
        m_next.CreateDataSet();
        m_load.setPass(false, true);
        m_load.problems().clear(); // told by the first pass
        m_load.beginLines();
        nextBlock();
    }

    bool nextBlock() override
    {
        if (!m_more)
            return false;
        Ahead block;
        if (m_ahead.valid()) {
            block = m_ahead.get();
        } else {
            // The first block is read while the run waits for it; a short one lets the run
            // go on sooner, and the next (of the whole size) is read meanwhile.
            const bool first = m_before == 0 && m_inTable == 0;
            block.more = m_load.advance(
                first ? std::max<qint64>(1, m_blockRows / kFirstBlockPart) : m_blockRows);
            block.rows = m_load.records();
        }
        m_more = block.more;
        if (block.rows == 0)
            return false;
        show(block);
        // The next block is read, and written into a table of its own, while this one's
        // records are: the endpoint's table is not touched until the next call.
        if (m_more)
            m_ahead = std::async(std::launch::async, [this] { return readAhead(); });
        return true;
    }

    bool showRecord(qint64 record)
    {
        if (record > m_before - m_inTable && record <= m_before)
            return true;
        settle();
        m_load.beginLines();
        m_before = 0;
        m_inTable = 0;
        m_more = true;
        while (m_more) {
            Ahead block;
            block.more = m_load.advance(m_blockRows);
            block.rows = m_load.records();
            m_more = block.more;
            if (block.rows == 0)
                break;
            if (record <= m_before + block.rows) {
                show(block);
                return true;
            }
            m_load.dropStaged();
            m_before += block.rows;
        }
        return false;
    }

    qint64 records() const override { return m_total; }

    ~DelimitedBlocks() override { settle(); }

private:
    static constexpr qint64 kFirstBlockPart = 8;

    // A block read: whether more follow, its records (still staged), and, once written
    // into the next block's table, the values its writing cut.
    struct Ahead {
        bool more = false;
        qint64 rows = 0;
        bool written = false;
        qint64 cutValues = 0;
    };

    // On the read-ahead thread: the next block staged, and written into the next block's
    // table (the staged records are kept, in case that table's rows cannot take the place
    // of the endpoint's).
    Ahead readAhead()
    {
        Ahead block;
        block.more = m_load.advance(m_blockRows);
        block.rows = m_load.records();
        if (block.rows > 0) {
            if (!m_next.IsEmpty())
                m_next.EmptyDataSet();
            block.cutValues = m_load.writeRows(m_next, true);
            block.written = true;
        }
        return block;
    }

    // The block read ahead, if any, has ended; what it staged is forgotten.
    void settle() noexcept
    {
        if (!m_ahead.valid())
            return;
        try {
            m_ahead.get();
        } catch (...) {
            // Read again, with the error, by whoever reads on.
        }
        m_load.dropStaged();
    }

    // The block's rows become the table's records in place of the block before: those
    // written ahead are exchanged with the table's whole (no other cursor holds a record
    // of it in hand), the others are written from what was staged.
    void show(const Ahead& block)
    {
        if (!m_table.IsEmpty())
            m_table.EmptyDataSet();
        m_table.setRecNoBase(int(m_before));
        plat::RecordStore* store = m_table.store();
        if (block.written && store && store->capacity() == 0 && m_table.State() == plat::dsBrowse
            && store->exchangeRows(*m_next.store())) {
            m_table.DisableControls();
            m_table.EndBulkAppend();
            m_table.EnableControls();
            m_load.dropStaged();
            m_load.addCutValues(block.cutValues);
        } else {
            m_load.addCutValues(m_load.writeRows(m_table));
        }
        m_before += block.rows;
        m_inTable = block.rows;
        if (!m_more && !m_cutLogged) {
            m_cutLogged = true;
            m_load.logCutValues();
        }
    }

    plat::TextFileBytes m_src;
    DelimitedLoad m_load;
    plat::MemTable& m_table;
    // The next block's rows, written while the table's are read.
    plat::MemTable m_next;
    const qint64 m_blockRows;
    qint64 m_total = 0;
    qint64 m_before = 0; // records up to the end of the block in the table
    qint64 m_inTable = 0;
    bool m_more = true;
    bool m_cutLogged = false;
    std::future<Ahead> m_ahead; // the next block, being read
};

} // namespace

bool showTextRecord(TextBlocks& blocks, qint64 record)
{
    auto* delimited = dynamic_cast<DelimitedBlocks*>(&blocks);
    return delimited && delimited->showRecord(record);
}

void ImporterTableIO::EndTextBlocks()
{
    if (!m_textBlocks)
        return;
    m_textBlocks.reset();
    if (DataSet)
        DataSet->Close();
}

void ImporterTableIO::CaricaCSVTXT(const QString& FileName, plat::MemTable* dest)
{
    const QString fileName = plat::toPortablePath(FileName);
    if (!dest || !QFileInfo(fileName).isFile())
        return;
    NumSeparatori = 0;
    LinesLeftOut = 0;
    // A new load of the endpoint's own table ends a block read of it.
    const int blockRows = std::exchange(TextBlockRows, 0);
    if (dest == DataSet)
        m_textBlocks.reset();

    plat::TextFileBytes src;
    if (FileTextScript) {
        plat::TextProblems problems;
        src.open(fileName, plat::LegacyCodec::Windows1252, &problems);
        refuseBinary(fileName, problems);
        try {
            logProblems(self(), fileName, problems, 0);
            loadScript(self(), src, *dest);
        } catch (const plat::Abort&) {
            throw;
        } catch (const plat::Error& e) {
            importer::logLine(self(), e.message());
            throw plat::Abort();
        }
        return;
    }

    if (blockRows > 0 && dest == DataSet) {
        auto blocks = std::make_unique<DelimitedBlocks>(self(), fileName, blockRows, *dest);
        DelimitedLoad& load = blocks->load();
        plat::TextFileBytes& source = blocks->source();
        // The first pass reads every byte: it checks the text on its way.
        source.open(fileName, plat::LegacyCodec::Windows1252, &load.problems(), true);
        refuseBinary(fileName, load.problems());
        bool binary = false;
        try {
            load.setPass(true, false);
            bool kept = load.readLines();
            if (load.textSound()) {
                source.markChecked();
            } else if (source.unchecked()) {
                // Checked now, as the open would have checked it; a text the check repairs is
                // read again, after the repairs' problems.
                // (A pass that met a byte to repair stopped there.)
                plat::TextProblems repairs;
                if (source.checkNow(&repairs) || load.textUnsound()) {
                    load.problems() = std::move(repairs);
                    kept = load.readLines();
                }
            }
            LinesLeftOut = load.problems().count(plat::TextProblem::NoSeparator);
            binary = load.problems().count(plat::TextProblem::NulRemoved) > 0;
            if (!binary) {
                logProblems(self(), fileName, load.problems(), load.columnCount());
                if (!kept) {
                    plat::Ui::instance().warn(plat::txt(
                        "TImporter_CSVIsEmptyOrFileInUse", "CSV is empty or file in use"));
                    return;
                }
                if (OnFirstPassRead)
                    OnFirstPassRead();
                blocks->start();
            }
        } catch (const plat::Abort&) {
            throw;
        } catch (const plat::Error& e) {
            importer::logLine(self(), e.message());
            throw plat::Abort();
        }
        if (binary)
            refuseBinary(fileName, load.problems());
        m_textBlocks = std::move(blocks);
        return;
    }

    DelimitedLoad load(self(), fileName, src);
    src.open(fileName, plat::LegacyCodec::Windows1252, &load.problems());
    refuseBinary(fileName, load.problems());
    try {
        const bool kept = load.readLines();
        src.close();
        LinesLeftOut = load.problems().count(plat::TextProblem::NoSeparator);
        logProblems(self(), fileName, load.problems(), load.columnCount());
        if (!kept) {
            plat::Ui::instance().warn(
                plat::txt("TImporter_CSVIsEmptyOrFileInUse", "CSV is empty or file in use"));
            return;
        }
        load.writeTable(*dest);
    } catch (const plat::Abort&) {
        throw;
    } catch (const plat::Error& e) {
        importer::logLine(self(), e.message());
        throw plat::Abort();
    }
}
