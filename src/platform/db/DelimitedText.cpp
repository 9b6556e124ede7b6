#include "platform/db/DelimitedText.h"

#include "platform/db/ByteScan.h"

#include "platform/rtl/Cores.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace plat {

// ---------------------------------------------------------------- problems

void TextProblems::add(TextProblem::Kind kind, qint64 line, qint64 offset, int column,
    const char* text, qsizetype size, qint64 lineCount)
{
    if (m_counts[kind]++ == 0)
        m_first[kind] = line;
    if (m_counts[kind] > kKeptPerKind)
        return;
    TextProblem p;
    p.kind = kind;
    p.line = line;
    p.offset = offset;
    p.column = column;
    p.lineCount = lineCount;
    for (qsizetype i = 0; i < size && p.text.size() < TextProblem::kTextBytes; ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            break;
        if (text[i] != 0)
            p.text.append(text[i]);
    }
    m_kept.push_back(std::move(p));
}

void TextProblems::append(const TextProblems& later, qint64 lineShift, qint64 offsetShift)
{
    std::array<qint64, TextProblem::KindCount> kept = m_counts;
    for (const TextProblem& p : later.m_kept) {
        if (kept[p.kind]++ >= kKeptPerKind)
            continue;
        m_kept.push_back(p);
        m_kept.back().line += lineShift;
        m_kept.back().offset += offsetShift;
    }
    for (int k = 0; k < TextProblem::KindCount; ++k) {
        if (m_counts[k] == 0 && later.m_counts[k] > 0)
            m_first[k] = later.m_first[k] + lineShift;
        m_counts[k] += later.m_counts[k];
    }
}

qint64 TextProblems::total() const
{
    qint64 n = 0;
    for (const qint64 c : m_counts)
        n += c;
    return n;
}

void TextProblems::clear()
{
    m_counts.fill(0);
    m_first.fill(0);
    m_kept.clear();
}

// ---------------------------------------------------------------- the file's bytes

namespace {

bool startsWith(const char* data, qsizetype size, const char* prefix, qsizetype n)
{
    return size >= n && std::memcmp(data, prefix, size_t(n)) == 0;
}

// Where the line holding offset starts.
const char* lineStartOf(const char* data, const char* at)
{
    while (at > data && at[-1] != '\n')
        --at;
    return at;
}

} // namespace

TextFileBytes::TextFileBytes() = default;
TextFileBytes::~TextFileBytes() = default;

namespace {

constexpr qsizetype kCheckChunk = qsizetype(8) << 20;
// A text of this size or more is checked in parts, on threads of their own.
constexpr qsizetype kCheckInPartsFrom = qsizetype(16) << 20;
constexpr qsizetype kPartChunk = qsizetype(1) << 20;

using Release = std::function<void(const char* from, const char* upTo)>;

// The first NUL byte, looked for a chunk at a time.
const char* firstNul(const char* data, qsizetype size, const Release& release)
{
    for (qsizetype at = 0; at < size; at += kCheckChunk) {
        const qsizetype n = std::min(kCheckChunk, size - at);
        if (const void* p = std::memchr(data + at, 0, size_t(n)))
            return static_cast<const char*>(p);
        if (release)
            release(data + at, data + at + n);
    }
    return nullptr;
}

// Valid UTF-8 throughout, checked a chunk at a time; a chunk ends before a byte that starts a
// character, so no character is split.
bool validUtf8(const char* data, qsizetype size, const Release& release)
{
    qsizetype at = 0;
    while (at < size) {
        qsizetype end = std::min(size, at + kCheckChunk);
        while (end < size && end > at && (static_cast<unsigned char>(data[end]) & 0xC0) == 0x80)
            --end;
        if (end == at)
            end = std::min(size, at + kCheckChunk);
        if (!isValidUtf8(data + at, end - at))
            return false;
        if (release)
            release(data + at, data + end);
        at = end;
    }
    return true;
}

// Where a part of the text may end: before the byte at or below at that starts a character.
qsizetype characterStart(const char* data, qsizetype size, qsizetype at)
{
    const qsizetype from = at;
    while (at < size && at > 0 && from - at < 4
        && (static_cast<unsigned char>(data[at]) & 0xC0) == 0x80)
        --at;
    return from - at < 4 ? at : from;
}

struct TextCheck {
    bool nul = false; // a NUL byte somewhere
    bool utf8 = true; // valid UTF-8 throughout
};

// The NUL and UTF-8 checks of a large text at once, on threads of their own that each take
// the next chunk in turn (a thread on a busy core takes fewer); once a chunk holds a NUL byte
// or invalid UTF-8, no more are taken.
TextCheck checkInParts(const char* data, qsizetype size, const Release& release)
{
    const int threads = std::min(8, plat::usableCores());
    const qsizetype chunks = (size + kPartChunk - 1) / kPartChunk;
    // A chunk ends before a byte that starts a character, so no character is split.
    const auto bound = [&](qsizetype k) {
        return k >= chunks ? size : characterStart(data, size, k * kPartChunk);
    };
    std::atomic<qsizetype> next { 0 };
    std::atomic<bool> nul { false };
    std::atomic<bool> invalid { false };
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&] {
            for (qsizetype k; !nul && !invalid && (k = next++) < chunks;) {
                const qsizetype at = bound(k);
                const qsizetype end = bound(k + 1);
                if (end <= at)
                    continue;
                if (std::memchr(data + at, 0, size_t(end - at)))
                    nul = true;
                else if (!isValidUtf8(data + at, end - at))
                    invalid = true;
                else if (release)
                    release(data + at, data + end);
            }
        });
    for (std::thread& t : running)
        t.join();
    return { nul.load(), !invalid.load() };
}

} // namespace

QByteArrayView TextFileBytes::decode(const char* data, qsizetype size, LegacyCodec legacy,
    QByteArray& owned, TextProblems* problems, TextEncoding* encoding, const Release& release)
{
    TextEncoding enc = TextEncoding::Utf8;
    QByteArray converted;
    bool isConverted = false;
    bool noNul = false; // the text was looked through and holds no NUL byte
    bool knownUtf8 = false; // ... and is valid UTF-8 throughout
    if (startsWith(data, size, "\xEF\xBB\xBF", 3)) {
        data += 3;
        size -= 3;
        enc = TextEncoding::Utf8Bom;
    } else if (startsWith(data, size, "\xFF\xFE\0\0", 4)
        || startsWith(data, size, "\0\0\xFE\xFF", 4)) {
        const bool le = data[0] == '\xFF';
        QStringDecoder dec(le ? QStringDecoder::Utf32LE : QStringDecoder::Utf32BE);
        converted = QString(dec(QByteArrayView(data + 4, size - 4))).toUtf8();
        isConverted = true;
        enc = le ? TextEncoding::Utf32LE : TextEncoding::Utf32BE;
    } else if (startsWith(data, size, "\xFF\xFE", 2) || startsWith(data, size, "\xFE\xFF", 2)) {
        converted = decodeText(QByteArray::fromRawData(data, size), legacy, &enc).toUtf8();
        isConverted = true;
    } else {
        if (size >= kCheckInPartsFrom && plat::usableCores() > 1) {
            const TextCheck check = checkInParts(data, size, release);
            noNul = !check.nul;
            knownUtf8 = noNul && check.utf8;
        }
        // A file mostly made of NUL bytes on one side is UTF-16 written without its mark.
        qsizetype nulEven = 0, nulOdd = 0;
        std::array<qsizetype, 4> nulAt {}; // by the byte's place in a four-byte unit
        for (const char* p = noNul ? nullptr : firstNul(data, size, release); p;) {
            ((p - data) & 1 ? nulOdd : nulEven)++;
            ++nulAt[size_t((p - data) & 3)];
            ++p;
            p = p < data + size
                ? static_cast<const char*>(std::memchr(p, 0, size_t(data + size - p)))
                : nullptr;
        }
        const qsizetype nuls = nulEven + nulOdd;
        noNul = noNul || nuls == 0;
        // UTF-32 without its mark: the high byte of every unit is NUL, and the next one of
        // nearly every unit (a character of the first plane).
        const qsizetype units = size / 4;
        const bool le32
            = units > 0 && size % 4 == 0 && nulAt[3] == units && nulAt[2] * 10 >= units * 9;
        const bool be32
            = units > 0 && size % 4 == 0 && nulAt[0] == units && nulAt[1] * 10 >= units * 9;
        if (le32 || be32) {
            QStringDecoder dec(le32 ? QStringDecoder::Utf32LE : QStringDecoder::Utf32BE);
            QString text = dec(QByteArrayView(data, size));
            if (!dec.hasError()) {
                converted = text.toUtf8();
                isConverted = true;
                enc = le32 ? TextEncoding::Utf32LE : TextEncoding::Utf32BE;
            }
        }
        if (!isConverted && nuls > 0 && nuls * 3 >= size
            && (nulOdd > nulEven * 4 || nulEven > nulOdd * 4)) {
            const bool le = nulOdd > nulEven;
            QStringDecoder dec(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            converted = QString(dec(QByteArrayView(data, size))).toUtf8();
            isConverted = true;
            enc = le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        }
    }
    if (isConverted) {
        owned = std::move(converted);
        data = owned.constData();
        size = owned.size();
    }

    // NUL bytes never reach a value: they are removed, counted and their lines named.
    const char* nul = nullptr;
    if (isConverted)
        nul = static_cast<const char*>(std::memchr(data, 0, size_t(size)));
    else if (!noNul)
        nul = firstNul(data, size, release);
    if (nul) {
        QByteArray clean;
        clean.reserve(size);
        const char* const end = data + size;
        const char* from = data;
        qint64 line = 1;
        const char* counted = data;
        while (nul) {
            clean.append(from, nul - from);
            if (problems) {
                line += std::count(counted, nul, '\n');
                counted = nul;
                if (problems->count(TextProblem::NulRemoved) < TextProblems::kKeptPerKind) {
                    const char* ls = lineStartOf(data, nul);
                    const char* le
                        = static_cast<const char*>(std::memchr(nul, '\n', size_t(end - nul)));
                    problems->add(
                        TextProblem::NulRemoved, line, nul - data, -1, ls, (le ? le : end) - ls);
                } else {
                    problems->add(TextProblem::NulRemoved, line, nul - data, -1, nullptr, 0);
                }
            }
            from = nul + 1;
            nul = from < end ? static_cast<const char*>(std::memchr(from, 0, size_t(end - from)))
                             : nullptr;
        }
        clean.append(from, end - from);
        owned = std::move(clean);
        data = owned.constData();
        size = owned.size();
        isConverted = true;
    }

    // Lines that are not UTF-8 are read in the legacy code page, each one on its own, so
    // that a file mixing the two loses neither.
    if (!knownUtf8 && !validUtf8(data, size, isConverted ? Release() : release)) {
        QByteArray mixed;
        mixed.reserve(size + size / 8);
        const char* p = data;
        const char* const end = data + size;
        qint64 line = 1;
        while (p < end) {
            const char* le = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* next = le ? le + 1 : end;
            if (isValidUtf8(p, next - p)) {
                mixed.append(p, next - p);
            } else {
                const QByteArray utf8
                    = decodeLegacy(QByteArray::fromRawData(p, next - p), legacy).toUtf8();
                if (problems)
                    problems->add(
                        TextProblem::LegacyLine, line, p - data, -1, utf8.constData(), utf8.size());
                mixed.append(utf8);
            }
            p = next;
            ++line;
        }
        owned = std::move(mixed);
        data = owned.constData();
        size = owned.size();
        if (enc == TextEncoding::Utf8)
            enc = TextEncoding::Legacy;
    }
    if (encoding)
        *encoding = enc;
    return QByteArrayView(data, size);
}

void TextFileBytes::open(
    const QString& fileName, LegacyCodec legacy, TextProblems* problems, bool checkLater)
{
    close();
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::ReadOnly))
        throw FileError(fileName,
            plat::txt("DelimitedText_CannotOpen", "Impossibile aprire il file %1: %2")
                .arg(fileName, m_file.errorString()));
    const qint64 size = m_file.size();
    const char* data = nullptr;
    if (size > 0) {
        m_map = m_file.map(0, size);
        data = reinterpret_cast<const char*>(m_map);
    }
    QByteArray read;
    qsizetype n = qsizetype(size);
    if (!data) { // not mappable (a pipe, a special file): read it whole instead
        read = m_file.readAll();
        if (m_file.error() != QFileDevice::NoError)
            throw FileError(fileName,
                plat::txt("DelimitedText_CannotRead", "Impossibile leggere il file %1: %2")
                    .arg(fileName, m_file.errorString()));
        data = read.constData();
        n = read.size();
    }
    m_legacy = legacy;
    // A large file the reader checks on its way: taken as it stands, unless a byte order mark
    // says it is to be converted.
    if (checkLater && m_map && n >= kCheckInPartsFrom && plat::usableCores() > 1
        && !startsWith(data, n, "\xEF\xBB\xBF", 3) && !startsWith(data, n, "\xFF\xFE", 2)
        && !startsWith(data, n, "\xFE\xFF", 2)) {
        m_data = data;
        m_size = n;
        m_encoding = TextEncoding::Utf8;
        m_unchecked = true;
        return;
    }
    take(data, n, std::move(read), problems);
}

bool TextFileBytes::checkNow(TextProblems* problems)
{
    if (!m_unchecked)
        return false;
    m_unchecked = false;
    const char* const before = m_data;
    const qsizetype size = m_size;
    take(reinterpret_cast<const char*>(m_map), size, QByteArray(), problems);
    return m_data != before || m_size != size;
}

bool TextFileBytes::soundText(const char* data, qsizetype size)
{
    return size <= 0 || (!std::memchr(data, 0, size_t(size)) && isValidUtf8(data, size));
}

void TextFileBytes::take(const char* data, qsizetype n, QByteArray read, TextProblems* problems)
{
    QByteArray owned;
    // The checks read the whole file: the mapped pages they passed are let go as they go.
    const QByteArrayView text = decode(data, n, m_legacy, owned, problems, &m_encoding,
        [this](const char* from, const char* upTo) { releaseMapped(from, upTo); });
    if (!owned.isNull() && text.data() == owned.constData()) {
        m_owned = std::move(owned);
        m_data = m_owned.constData();
        if (m_map) // the converted copy is read instead
            m_file.unmap(const_cast<uchar*>(m_map));
        m_map = nullptr;
    } else if (!read.isNull()) {
        m_owned = std::move(read);
        m_data = m_owned.constData() + (text.data() - data);
    } else {
        m_data = text.data();
    }
    m_size = text.size();
}

void TextFileBytes::close()
{
    if (m_file.isOpen())
        m_file.close(); // also unmaps
    m_map = nullptr;
    m_owned.clear();
    m_data = nullptr;
    m_size = 0;
    m_unchecked = false;
}

void TextFileBytes::releaseBefore(qsizetype offset)
{
    if (m_data && offset > 0)
        releaseMapped(reinterpret_cast<const char*>(m_map), m_data + std::min(offset, m_size));
}

void TextFileBytes::releaseBetween(qsizetype from, qsizetype to)
{
    if (m_data && from < to)
        releaseMapped(m_data + std::max<qsizetype>(from, 0), m_data + std::min(to, m_size));
}

void TextFileBytes::releaseMapped(const char* from, const char* upTo)
{
#ifdef Q_OS_UNIX
    if (!m_map)
        return;
    const auto* base = reinterpret_cast<const char*>(m_map);
    const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
    const qsizetype first = ((from - base) + page - 1) / page * page;
    const qsizetype last = (upTo - base) / page * page;
    if (last > first)
        madvise(const_cast<uchar*>(m_map) + first, size_t(last - first), MADV_DONTNEED);
#else
    Q_UNUSED(from);
    Q_UNUSED(upTo);
#endif
}

// ---------------------------------------------------------------- the scanner

namespace {

inline bool at(const char* p, const char* end, const QByteArray& seq)
{
    const qsizetype n = seq.size();
    return n > 0 && end - p >= n
        && (n == 1 ? *p == seq[0] : std::memcmp(p, seq.constData(), size_t(n)) == 0);
}

} // namespace

DelimitedTextScanner::DelimitedTextScanner(QByteArray separator, QByteArray quote)
    : m_sep(std::move(separator))
    , m_quote(std::move(quote))
{
    m_stop[static_cast<unsigned char>('\r')] = 2;
    m_stop[static_cast<unsigned char>('\n')] = 3;
    if (!m_sep.isEmpty())
        m_stop[static_cast<unsigned char>(m_sep[0])] = 1;
}

void DelimitedTextScanner::setText(const char* data, qsizetype size, qint64 firstLine)
{
    m_begin = m_pos = data;
    m_end = data + size;
    m_noQuoteFrom = nullptr;
    m_failedFrom = nullptr;
    m_recordStart = m_recordEnd = data;
    m_cells.clear();
    m_nextLine = m_line = firstLine;
    m_lineCount = 1;
    m_work = 0;
}

bool DelimitedTextScanner::next()
{
    if (m_pos >= m_end)
        return false;
    scan();
    return true;
}

// Reads the record at m_pos. A quoted value may hold line ends; one that is never closed
// would swallow the rest of the text, so it ends with its physical line instead (and so does
// the record). Nothing is read twice.
void DelimitedTextScanner::scan()
{
    const char* p = m_pos;
    const char* const end = m_end;
    m_cells.clear();
    m_unclosed = false;
    m_tailColumn = -1;
    m_extra = false;
    qint64 breaks = 0;
    qint64 work = 0; // added to m_work once, so that the loop keeps it in a register
    const qsizetype sepLen = m_sep.size();
    const qsizetype qLen = m_quote.size();
    const char qLead = qLen ? m_quote[0] : 0;
    const char sepLead = sepLen ? m_sep[0] : 0;
    int column = 0;
    for (;; ++column) {
        DelimitedCell cell;
        const char* s = p;
        if (qLen && s < end && (*s == ' ' || *s == '\t')) {
            // Blanks before an opening quote belong to no value.
            while (s < end && (*s == ' ' || *s == '\t') && !(sepLen && *s == sepLead))
                ++s;
        }
        if (qLen && s < end && *s == qLead && at(s, end, m_quote)) {
            const char* v = s + qLen;
            const char* q = v;
            const char* close = nullptr;
            while (q < end) {
                // Past the start of a search that failed every quote comes in doubled pairs,
                // so a search that stands outside a run of quotes there fails as well.
                if (m_failedFrom && q >= m_failedFrom && !at(q, end, m_quote))
                    break;
                if (m_noQuoteFrom && q >= m_noQuoteFrom)
                    break;
                const char* hit = static_cast<const char*>(std::memchr(q, qLead, size_t(end - q)));
                work += (hit ? hit : end) - q;
                if (!hit) {
                    if (!m_noQuoteFrom || q < m_noQuoteFrom)
                        m_noQuoteFrom = q;
                    break;
                }
                if (!at(hit, end, m_quote)) {
                    q = hit + 1;
                    continue;
                }
                if (at(hit + qLen, end, m_quote)) {
                    cell.doubled = true;
                    q = hit + 2 * qLen;
                    continue;
                }
                close = hit;
                break;
            }
            cell.quoted = true;
            cell.data = v;
            if (!close) {
                if (!m_failedFrom || v < m_failedFrom)
                    m_failedFrom = v;
                m_unclosed = true;
                const char* le = v;
                while (le < end && *le != '\n' && *le != '\r')
                    ++le;
                work += le - v;
                cell.size = le - v;
                p = le;
            } else {
                // Line ends inside the value: LF, and CR not followed by LF.
                for (const char* c = firstOfBytes(v, close, '\n', '\r'); c < close;
                     c = firstOfBytes(c + 1, close, '\n', '\r'))
                    if (*c == '\n' || c + 1 >= close || c[1] != '\n')
                        ++breaks;
                work += close - v;
                cell.size = close - v;
                p = close + qLen;
                const char* t = p;
                while (p < end) {
                    const unsigned char k = m_stop[static_cast<unsigned char>(*p)];
                    if (k >= 2 || (k == 1 && at(p, end, m_sep)))
                        break;
                    ++p;
                }
                work += p - t;
                const char* te = p;
                while (te > t && (te[-1] == ' ' || te[-1] == '\t'))
                    --te;
                if (te > t) {
                    cell.tail = t;
                    cell.tailSize = te - t;
                    if (m_tailColumn < 0)
                        m_tailColumn = column;
                }
            }
        } else {
            const char* v = p;
            for (;;) {
                p = firstOfBytes(p, end, sepLen ? sepLead : '\n', '\r', '\n');
                if (p < end && sepLen > 1 && m_stop[static_cast<unsigned char>(*p)] == 1
                    && !at(p, end, m_sep)) {
                    ++p;
                    continue;
                }
                break;
            }
            work += p - v;
            cell.data = v;
            cell.size = p - v;
        }
        if (m_maxCells == 0 || m_cells.size() < m_maxCells)
            m_cells.push_back(cell);
        else if (cell.size > 0 || cell.tailSize > 0)
            m_extra = true;
        if (p < end && at(p, end, m_sep)) {
            p += sepLen;
            continue;
        }
        break;
    }
    m_work += work;
    m_recordStart = m_pos;
    m_recordEnd = p;
    if (p < m_end && *p == '\r')
        ++p;
    if (p < m_end && *p == '\n')
        ++p;
    m_pos = p;
    m_line = m_nextLine;
    m_lineCount = 1 + breaks;
    m_nextLine += m_lineCount;
}

QByteArrayView DelimitedTextScanner::builtValue(
    const DelimitedCell& cell, std::string& scratch) const
{
    scratch.clear();
    const char* v = cell.data;
    const qsizetype n = cell.size;
    const qsizetype qLen = m_quote.size();
    if (cell.doubled) {
        for (qsizetype k = 0; k < n; ++k) {
            if (k + 2 * qLen <= n && at(v + k, v + n, m_quote)
                && at(v + k + qLen, v + n, m_quote)) {
                scratch.append(v + k, size_t(qLen));
                k += 2 * qLen - 1;
                continue;
            }
            scratch.push_back(v[k]);
        }
    } else {
        scratch.append(v, size_t(n));
    }
    scratch.append(cell.tail, size_t(cell.tailSize));
    return QByteArrayView(scratch.data(), qsizetype(scratch.size()));
}

void DelimitedTextScanner::reportProblems(TextProblems& problems) const
{
    const qsizetype n = recordSize();
    if (m_unclosed)
        problems.add(TextProblem::UnclosedQuote, m_line, offset(), -1, m_recordStart, n);
    if (m_tailColumn >= 0)
        problems.add(TextProblem::TextAfterQuote, m_line, offset(), m_tailColumn, m_recordStart, n);
    if (m_lineCount > 1)
        problems.add(
            TextProblem::QuotedLineBreak, m_line, offset(), -1, m_recordStart, n, m_lineCount);
}

} // namespace plat
