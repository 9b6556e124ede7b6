// The delimited text reader: one pass over the mapped file that applies the line options
// (skipped lines, the line filter, the separator repair, the header) and splits every kept
// line into its values, which are staged per column as UTF-8; the destination table is built
// from the staged columns only once the whole file was read, with the types the values allow
// (analysed mode) or as wide strings of CVSFieldSize (string mode). No intermediate file is
// written.

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/UiPulse.h"
#include "platform/db/Abort.h"
#include "platform/db/DateCell.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <charconv>
#include <cstring>
#include <limits>

namespace {

constexpr QChar kBel = QChar(0x0007);

void logLine(const TImporter& imp, const QString& line, bool flush = true)
{
    if (imp.ImportManager)
        if (TMemoReport* memo = imp.ImportManager->GetMemoInfo())
            memo->AddR(line, flush);
}

QString e74(const QString& message)
{
    return QStringLiteral("[E74] Error:") + message;
}

bool delimiterActive(const QString& d)
{
    return !d.isEmpty() && d != QString(kBel);
}
bool filterActive(const QString& f)
{
    return !f.isEmpty() && f.at(0) != kBel;
}

// ---- The file as UTF-8 bytes ----

struct SourceText {
    QFile file;
    QByteArray owned; // the converted text when the file was not UTF-8 as it stands
    const char* data = nullptr;
    qsizetype size = 0;
    qsizetype nulsRemoved = 0;
};

// Opens, maps and decodes the file by the text-file rule. A file mostly made of NUL bytes
// without a BOM is UTF-16 written without its mark; other NUL bytes are dropped (and
// counted) so that they never reach a value.
void openSource(SourceText& src, const QString& fileName)
{
    src.file.setFileName(fileName);
    if (!src.file.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName,
            QStringLiteral("Cannot open file %1: %2").arg(fileName, src.file.errorString()));
    qint64 size = src.file.size();
    const char* data = nullptr;
    if (size > 0)
        data = reinterpret_cast<const char*>(src.file.map(0, size));
    if (!data) {
        src.owned = src.file.readAll();
        if (src.file.error() != QFileDevice::NoError)
            throw plat::FileError(fileName,
                QStringLiteral("Cannot read file %1: %2").arg(fileName, src.file.errorString()));
        data = src.owned.constData();
        size = src.owned.size();
    }
    const QByteArray raw = QByteArray::fromRawData(data, qsizetype(size));
    QByteArray converted;
    bool isConverted = false;
    if (raw.startsWith("\xEF\xBB\xBF")) {
        data += 3;
        size -= 3;
    } else if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
        converted = plat::decodeText(raw).toUtf8();
        isConverted = true;
    } else {
        qsizetype nulEven = 0, nulOdd = 0;
        for (const char* p = static_cast<const char*>(std::memchr(data, 0, size_t(size))); p;
             p = static_cast<const char*>(std::memchr(p + 1, 0, size_t(data + size - p - 1)))) {
            ((p - data) & 1 ? nulOdd : nulEven)++;
            if (p + 1 >= data + size)
                break;
        }
        const qsizetype nuls = nulEven + nulOdd;
        if (nuls > 0 && nuls * 3 >= size && (nulOdd > nulEven * 4 || nulEven > nulOdd * 4)) {
            QStringDecoder dec(
                nulOdd > nulEven ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            converted = QString(dec(raw)).toUtf8();
            isConverted = true;
        } else {
            if (nuls > 0) {
                converted.reserve(qsizetype(size) - nuls);
                for (qsizetype i = 0; i < qsizetype(size); ++i)
                    if (data[i] != 0)
                        converted.append(data[i]);
                src.nulsRemoved = nuls;
                isConverted = true;
            }
            const QByteArray& check = isConverted ? converted : raw;
            if (!plat::isValidUtf8(check.constData(), check.size())) {
                converted = plat::decodeLegacy(check).toUtf8();
                isConverted = true;
            }
        }
    }
    if (isConverted) {
        src.owned = converted;
        data = src.owned.constData();
        size = src.owned.size();
    }
    src.data = data;
    src.size = qsizetype(size);
}

// ---- Splitting lines and values ----

struct Cell {
    const char* data;
    qsizetype size;
    bool quoted;
    bool doubled; // holds doubled quotes that stand for one
};

struct Scanner {
    QByteArray sep; // first character of CSVSeparator, UTF-8
    QByteArray quote; // first character of the active delimiter, UTF-8; empty when none
    unsigned char cls[256] {}; // 1 separator lead, 2 quote lead, 3 CR, 4 LF

    void init(const QByteArray& s, const QByteArray& q)
    {
        sep = s;
        quote = q;
        std::memset(cls, 0, sizeof cls);
        cls[static_cast<unsigned char>('\r')] = 3;
        cls[static_cast<unsigned char>('\n')] = 4;
        if (!sep.isEmpty())
            cls[static_cast<unsigned char>(sep[0])] = 1;
        if (!quote.isEmpty())
            cls[static_cast<unsigned char>(quote[0])] = 2;
    }

    static bool at(const char* p, const char* end, const QByteArray& seq)
    {
        const qsizetype n = seq.size();
        return n > 0 && end - p >= n
            && (n == 1 ? *p == seq[0] : std::memcmp(p, seq.constData(), size_t(n)) == 0);
    }

    // Splits the record that starts at p into cells and returns where the next record
    // starts. lineEnd receives the end of the record's text (before its line end). With
    // quoteAware a quoted value may hold line ends; without it every value ends with the
    // physical line. unterminated is set when a quoted value ran to the end of the text;
    // lineBreaks counts the line ends inside quoted values.
    const char* record(const char* p, const char* fileEnd, std::vector<Cell>& cells,
        const char*& lineEnd, bool quoteAware, bool& unterminated, int& lineBreaks) const
    {
        cells.clear();
        unterminated = false;
        const char* end = fileEnd;
        if (!quoteAware) {
            const char* e = p;
            while (e < end && *e != '\n' && *e != '\r')
                ++e;
            end = e;
        }
        auto afterLineEnd = [fileEnd](const char* q) {
            if (q < fileEnd && *q == '\r')
                ++q;
            if (q < fileEnd && *q == '\n')
                ++q;
            return q;
        };
        const qsizetype sepLen = sep.size();
        const qsizetype qLen = quote.size();
        for (;;) {
            // Blanks before an opening quote belong to no value.
            const char* s = p;
            while (s < end && (*s == ' ' || *s == '\t') && cls[static_cast<unsigned char>(*s)] != 1)
                ++s;
            if (qLen && at(s, end, quote)) {
                const char* v = s + qLen;
                const char* q = v;
                bool doubled = false;
                const char* close = nullptr;
                while (q < end) {
                    const char* hit
                        = static_cast<const char*>(std::memchr(q, quote[0], size_t(end - q)));
                    if (!hit)
                        break;
                    if (!at(hit, end, quote)) {
                        q = hit + 1;
                        continue;
                    }
                    if (at(hit + qLen, end, quote)) {
                        doubled = true;
                        q = hit + 2 * qLen;
                        continue;
                    }
                    close = hit;
                    break;
                }
                if (!close) {
                    unterminated = true;
                    const char* e = end;
                    if (e > v && e[-1] == '\r')
                        --e;
                    cells.push_back({ v, e - v, true, doubled });
                    lineEnd = end;
                    return afterLineEnd(end);
                }
                for (const char* c = v; c < close; ++c)
                    if (*c == '\n')
                        ++lineBreaks;
                cells.push_back({ v, close - v, true, doubled });
                p = close + qLen;
                // Text between the closing quote and the separator is not part of the value.
                while (p < end && cls[static_cast<unsigned char>(*p)] < 3 && !at(p, end, sep))
                    ++p;
            } else {
                const char* v = p;
                while (p < end) {
                    const unsigned char c = cls[static_cast<unsigned char>(*p)];
                    if (c == 0 || c == 2) {
                        ++p;
                        continue;
                    }
                    if (c >= 3 || sepLen == 1 || at(p, end, sep))
                        break;
                    ++p;
                }
                cells.push_back({ v, p - v, false, false });
            }
            if (p < end && at(p, end, sep)) {
                p += sepLen;
                continue;
            }
            lineEnd = p;
            return afterLineEnd(p);
        }
    }
};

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

struct Column {
    std::string bytes;
    std::vector<quint32> ends; // end offset of each value; top bit: null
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
    if (digits < 1 || digits > 18)
        return false;
    if (p[i] == '0' && digits > 1)
        return false;
    for (qsizetype k = i; k < n; ++k)
        if (!isDigit(p[k]))
            return false;
    if (i == 1 && digits == 1 && p[1] == '0')
        return false;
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

QDate isoDate(const char* p, qsizetype n)
{
    if (n != 10 || p[4] != '-' || p[7] != '-')
        return {};
    const int y = num(p, 4), m = num(p + 5, 2), d = num(p + 8, 2);
    if (y < 1 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d);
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

void observe(Column& c, const char* p, qsizetype n, const Settings& st)
{
    ++c.nonNull;
    qsizetype chars = n;
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i)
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
        if (isoDate(p, n).isValid())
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
// whether it was cut.
bool writeText(plat::RecordStore& store, int col, plat::RowId row, const char* p, qsizetype n,
    int maxChars, std::vector<char16_t>& buf, QStringDecoder& dec)
{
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
void loadScript(TImporter& imp, SourceText& src, plat::MemTable& dest)
{
    constexpr int kWidth = 2000;
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    const char* p = src.data;
    const char* const end = p + src.size;
    UiPulse pulse(imp.ProgressBar);
    while (p < end) {
        const char* e = p;
        while (e < end && *e != '\n' && *e != '\r')
            ++e;
        lines.emplace_back(p - src.data, e - p);
        if (e < end && *e == '\r')
            ++e;
        if (e < end && *e == '\n')
            ++e;
        p = e;
        pulse.tick(int((p - src.data) * 100 / std::max<qsizetype>(src.size, 1)));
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
        if (writeText(
                store, 0, rows[i], src.data + lines[i].first, lines[i].second, kWidth, buf, dec)
            && cut++ == 0)
            firstCut = qsizetype(i) + 1;
    dest.EndBulkAppend();
    pulse.finish(100);
    if (cut)
        logLine(imp,
            e74(QStringLiteral("%1 lines longer than %2 characters were cut (the first: line %3)")
                    .arg(cut)
                    .arg(kWidth)
                    .arg(firstCut)));
}

} // namespace

void TImporter::CaricaCSVTXT(const QString& FileName, plat::MemTable* dest)
{
    const QString fileName = plat::toPortablePath(FileName);
    if (!dest || !QFileInfo(fileName).isFile())
        return;
    NumSeparatori = 0;

    SourceText src;
    openSource(src, fileName);
    if (src.nulsRemoved)
        logLine(*this,
            e74(QStringLiteral("%1: %2 NUL characters removed")
                    .arg(fileName)
                    .arg(src.nulsRemoved)));

    if (FileTextScript) {
        try {
            loadScript(*this, src, *dest);
        } catch (const plat::Abort&) {
            throw;
        } catch (const plat::Error& e) {
            logLine(*this, e.message());
            throw plat::Abort();
        }
        return;
    }

    const bool delimited = delimiterActive(CSVTextDelimitaror);
    Scanner scan;
    scan.init(CSVSeparator.isEmpty() ? QByteArray(1, '\0') : QString(CSVSeparator.at(0)).toUtf8(),
        delimited ? QString(CSVTextDelimitaror.at(0)).toUtf8() : QByteArray());
    const QByteArray sepText = CSVSeparator.toUtf8();
    const bool filtering = filterActive(CSVTextFilter);
    const QByteArray filterText = CSVTextFilter.toUtf8();
    const QByteArray delimFilter = (CSVTextDelimitaror + CSVTextFilter).toUtf8();

    Settings st;
    const plat::FormatSettings& fs = plat::formatSettings();
    if (fs.decimalSeparator.unicode() < 0x80 && fs.decimalSeparator != QLatin1Char('.'))
        st.decimal = char(fs.decimalSeparator.unicode());
    if (fs.dateSeparator.unicode() < 0x80)
        st.dateSep = char(fs.dateSeparator.unicode());

    auto keep = [&](const char* p, qsizetype n, int kept) {
        const bool hasSep = containsBytes(p, n, sepText);
        if (hasSep && CSVWithFieldNames && kept == 0)
            return true;
        if (!hasSep)
            return false;
        if (!filtering)
            return true;
        if (CSVFiltroInizio)
            return startsWithBytes(p, n, filterText) || startsWithBytes(p, n, delimFilter);
        return containsBytes(p, n, filterText);
    };

    std::vector<Column> columns;
    QStringList names; // the names list of the header (string mode)
    QStringList headerValues; // the header's values as parsed (analysed mode)
    int nColumns = 0;
    qint64 records = 0;
    qint64 extraLines = 0, firstExtraLine = 0, repairCuts = 0, firstRepairLine = 0;
    std::vector<Cell> cells;
    std::string scratch; // a repaired line, or a value with doubled quotes
    std::string unescaped;

    const char* p = src.data;
    const char* const end = p + src.size;
    int skip = IgnoreTextRowNum;
    NumRiga = 0;
    qint64 lineNo = 1;
    UiPulse pulse(ProgressBar);

    try {
        while (p < end) {
            const qint64 recordLine = lineNo;
            const char* lineEnd = nullptr;
            bool unterminated = false;
            int breaks = 0;
            const char* next = scan.record(p, end, cells, lineEnd, true, unterminated, breaks);
            if (unterminated) {
                // A quote left open would swallow the rest of the file: the record is read
                // up to the end of its physical line instead, and the log says so.
                next = scan.record(p, end, cells, lineEnd, false, unterminated, breaks = 0);
                logLine(*this,
                    e74(QStringLiteral(
                        "%1 line %2: a quoted value is not closed; it ends with its line")
                            .arg(fileName)
                            .arg(recordLine)));
            }
            const char* lineStart = p;
            lineNo += 1 + breaks;
            p = next;
            pulse.tick(int((p - src.data) * 100 / std::max<qsizetype>(src.size, 1)));
            qsizetype lineLen = lineEnd - lineStart;
            if (lineLen > 0 && lineStart[lineLen - 1] == '\r')
                --lineLen;

            if (skip > 0) {
                --skip;
                continue;
            }
            if (NumRiga == 0) {
                if (!keep(lineStart, lineLen, 0))
                    continue;
                NumSeparatori = ContaSeparatori(QString::fromUtf8(lineStart, lineLen));
                nColumns = NumSeparatori + 1;
                columns.assign(size_t(nColumns), Column());
            }
            const char* text = lineStart;
            qsizetype textLen = lineLen;
            if (CorreggiFileCSV) {
                QString line = formatCSV(QString::fromUtf8(lineStart, lineLen));
                const int cut = CoreggiRigaSepCSV(line, NumSeparatori);
                if (cut > 0 && repairCuts++ == 0)
                    firstRepairLine = recordLine;
                const QByteArray utf8 = line.toUtf8();
                scratch.assign(utf8.constData(), size_t(utf8.size()));
                text = scratch.data();
                textLen = qsizetype(scratch.size());
                const char* le = nullptr;
                bool u = false;
                int b = 0;
                scan.record(text, text + textLen, cells, le, true, u, b);
            }
            if (NumRiga == 0)
                FitListaCampi(names, QString::fromUtf8(text, textLen), nColumns);
            if (!keep(text, textLen, NumRiga))
                continue;
            ++NumRiga;

            if (NumRiga == 1 && CSVWithFieldNames) {
                for (const Cell& c : cells)
                    headerValues << QString::fromUtf8(c.data, c.size).trimmed();
                continue;
            }
            // One record: a value per column; values past the last column are reported.
            bool extra = false;
            for (size_t i = nColumns; i < cells.size(); ++i)
                if (cells[i].size > 0)
                    extra = true;
            if (extra && extraLines++ == 0)
                firstExtraLine = recordLine;
            for (int i = 0; i < nColumns; ++i) {
                Column& col = columns[size_t(i)];
                const char* v = nullptr;
                qsizetype n = 0;
                if (size_t(i) < cells.size()) {
                    const Cell& c = cells[size_t(i)];
                    v = c.data;
                    n = c.size;
                    if (!c.quoted) {
                        while (n > 0 && static_cast<unsigned char>(*v) <= ' ') {
                            ++v;
                            --n;
                        }
                        while (n > 0 && static_cast<unsigned char>(v[n - 1]) <= ' ')
                            --n;
                    } else if (c.doubled) {
                        unescaped.clear();
                        const QByteArray& q = scan.quote;
                        for (qsizetype k = 0; k < n; ++k) {
                            unescaped.push_back(v[k]);
                            if (k + 2 * q.size() <= n && Scanner::at(v + k, v + n, q)
                                && Scanner::at(v + k + q.size(), v + n, q)) {
                                unescaped.append(v + k + 1, size_t(q.size() - 1));
                                k += 2 * q.size() - 1;
                            }
                        }
                        v = unescaped.data();
                        n = qsizetype(unescaped.size());
                    }
                }
                if (n == 0) {
                    col.ends.push_back(quint32(col.bytes.size()) | Column::kNull);
                    continue;
                }
                col.bytes.append(v, size_t(n));
                if (col.bytes.size() >= Column::kNull)
                    throw plat::FileError(fileName,
                        QStringLiteral("%1: a column holds more than 2 GB of text").arg(fileName));
                col.ends.push_back(quint32(col.bytes.size()));
                if (!DisableCSVOptimize)
                    observe(col, v, n, st);
            }
            ++records;
        }
        src.file.close();

        if (NumRiga == 0 || nColumns == 0) {
            plat::Ui::instance().warn(QStringLiteral("CSV is empty or file in use"));
            return;
        }
        if (extraLines)
            logLine(*this,
                e74(QStringLiteral("%1: %2 lines have more than %3 fields; the extra fields are "
                                   "not loaded (the first: line %4)")
                        .arg(fileName)
                        .arg(extraLines)
                        .arg(nColumns)
                        .arg(firstExtraLine)));
        if (repairCuts)
            logLine(*this,
                e74(QStringLiteral("%1: the repair cut fields from %2 lines (the first: line %3)")
                        .arg(fileName)
                        .arg(repairCuts)
                        .arg(firstRepairLine)));

        // The structure.
        QStringList fieldNames;
        for (int i = 0; i < nColumns; ++i) {
            QString name;
            if (CSVWithFieldNames)
                name = DisableCSVOptimize ? names.value(i) : headerValues.value(i);
            if (name.trimmed().isEmpty())
                name = QStringLiteral("Field_") + QString::number(i);
            // Two columns of one name would make the table fail: the later one is renamed.
            const QString base = name;
            for (int k = 1; fieldNames.contains(name, Qt::CaseInsensitive); ++k)
                name = base + QLatin1Char('_') + QString::number(k);
            fieldNames << name;
        }
        plat::FieldDefs defs;
        std::vector<plat::FieldType> types;
        for (int i = 0; i < nColumns; ++i) {
            const Column& c = columns[size_t(i)];
            plat::FieldType t = DisableCSVOptimize ? plat::FieldType::ftWideString : typeOf(c);
            int size = 0;
            if (t == plat::FieldType::ftWideString)
                size = DisableCSVOptimize ? CVSFieldSize
                                          : int(std::max<qsizetype>(c.maxChars, CVSFieldSize));
            defs.Add(fieldNames[i], t, size);
            types.push_back(t);
        }

        // The rows.
        dest->Close();
        dest->FieldDefs().Clear();
        for (const plat::FieldDef& d : defs)
            dest->FieldDefs().Add(d);
        dest->CreateDataSet();
        dest->DisableControls();
        struct Enable {
            plat::MemTable* t;
            ~Enable() { t->EnableControls(); }
        } enable { dest };
        const std::vector<plat::RowId> rows = dest->BulkAppend(size_t(records));
        plat::RecordStore& store = *dest->store();
        std::vector<char16_t> buf;
        QStringDecoder dec(QStringDecoder::Utf8);
        qint64 cutValues = 0;
        char numBuf[64];
        for (int ci = 0; ci < nColumns; ++ci) {
            Column& col = columns[size_t(ci)];
            const plat::FieldType t = types[size_t(ci)];
            quint32 start = 0;
            for (size_t r = 0; r < rows.size(); ++r) {
                const quint32 endRaw = col.ends[r];
                const quint32 e = endRaw & ~Column::kNull;
                const char* v = col.bytes.data() + start;
                const qsizetype n = qsizetype(e - start);
                start = e;
                if (endRaw & Column::kNull)
                    continue;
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
                    const QDate d = col.dateForm == 1 ? isoDate(v, n) : shortDate(v, n, st.dateSep);
                    store.setInt64(ci, rows[r], plat::detail::dateTimeToCell(d, QTime(0, 0)));
                    break;
                }
                case plat::FieldType::ftTime:
                    store.setInt64(
                        ci, rows[r], plat::detail::dateTimeToCell(QDate(), clockTime(v, n)));
                    break;
                case plat::FieldType::ftDateTime: {
                    int form = 0;
                    const QDateTime dt = dateTimeText(v, n, form, st.dateSep);
                    store.setInt64(ci, rows[r], plat::detail::dateTimeToCell(dt.date(), dt.time()));
                    break;
                }
                default:
                    if (writeText(store, ci, rows[r], v, n, DisableCSVOptimize ? CVSFieldSize : 0,
                            buf, dec))
                        ++cutValues;
                    break;
                }
            }
            std::string().swap(col.bytes);
            std::vector<quint32>().swap(col.ends);
        }
        dest->EndBulkAppend();
        pulse.finish(100);
        if (cutValues)
            logLine(*this,
                e74(QStringLiteral("%1: %2 values longer than %3 characters were cut")
                        .arg(fileName)
                        .arg(cutValues)
                        .arg(CVSFieldSize)));
    } catch (const plat::Abort&) {
        throw;
    } catch (const plat::Error& e) {
        logLine(*this, e.message());
        throw plat::Abort();
    }
}
