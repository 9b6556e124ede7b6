#include "RecordStore.h"

#include "platform/db/ByteScan.h"

#include "DataSet.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat {

namespace {

constexpr int kInlineLatin1 = 14;
constexpr int kInlineUtf16 = 7;
constexpr size_t kCompactMinGarbage = 64 * 1024;

bool fitsLatin1(QStringView v)
{
    const char16_t* p = v.utf16();
    const qsizetype n = v.size();
    char16_t acc = 0;
    for (qsizetype i = 0; i < n; ++i)
        acc |= p[i];
    return acc < 0x100;
}

} // namespace

RecordStore::RecordStore(const FieldDefs& defs)
    : m_defs(defs)
{
    m_columns.resize(size_t(defs.Count()));
    for (int i = 0; i < defs.Count(); ++i)
        m_columns[size_t(i)].kind = storageKindOf(defs[i].dataType);
}

RecordStore::~RecordStore() = default;

namespace {

// Room for want elements, grown by half at least: a table filled a block at a time reserves
// for every block, and an exact reserve each time would copy the whole column every block.
template <typename V> void reserveFor(V& v, size_t want)
{
    if (want > v.capacity())
        v.reserve(std::max(want, v.capacity() + v.capacity() / 2));
}

} // namespace

void RecordStore::reserve(size_t n)
{
    const size_t want = m_state.size() + n;
    reserveFor(m_state, want);
    reserveFor(m_gen, want);
    reserveFor(m_order, m_order.size() + n);
    for (Column& c : m_columns) {
        reserveFor(c.nulls, want / 64 + 1);
        switch (c.kind) {
        case StorageKind::Int64:
            reserveFor(c.ints, want);
            break;
        case StorageKind::Double:
            reserveFor(c.doubles, want);
            break;
        case StorageKind::Text:
            reserveFor(c.texts, want);
            break;
        case StorageKind::Bytes:
            reserveFor(c.bytes, want);
            break;
        case StorageKind::Variant:
            reserveFor(c.variants, want);
            break;
        }
    }
}

RowId RecordStore::allocRow()
{
    if (!m_free.empty()) {
        const RowId row = m_free.back();
        m_free.pop_back();
        m_state[row] = rsPending;
        return row;
    }
    const RowId row = RowId(m_state.size());
    m_state.push_back(rsPending);
    m_gen.push_back(0);
    const bool newWord = (row & 63) == 0;
    for (Column& c : m_columns) {
        if (newWord)
            c.nulls.push_back(~quint64(0));
        else
            c.nulls[row >> 6] |= quint64(1) << (row & 63);
        switch (c.kind) {
        case StorageKind::Int64:
            c.ints.push_back(0);
            break;
        case StorageKind::Double:
            c.doubles.push_back(0.0);
            break;
        case StorageKind::Text:
            c.texts.push_back(TextCell {});
            break;
        case StorageKind::Bytes:
            c.bytes.emplace_back();
            break;
        case StorageKind::Variant:
            c.variants.emplace_back();
            break;
        }
    }
    return row;
}

RowId RecordStore::appendRows(size_t n)
{
    const RowId first = RowId(m_state.size());
    const size_t total = m_state.size() + n;
    m_state.resizeUninitialized(total);
    std::memset(m_state.data() + first, rsLive, n);
    m_gen.resizeUninitialized(total);
    std::memset(m_gen.data() + first, 0, n * sizeof(quint32));
    const size_t words = (total + 63) / 64;
    for (Column& c : m_columns) {
        // Every new cell null: the bits from first on are set.
        const size_t had = c.nulls.size();
        c.nulls.resizeUninitialized(words);
        for (size_t w = had; w < words; ++w)
            c.nulls[w] = ~quint64(0);
        if ((first & 63) != 0 && had > 0)
            c.nulls[first >> 6] |= ~quint64(0) << (first & 63);
        switch (c.kind) {
        case StorageKind::Int64:
            c.ints.resizeUninitialized(total);
            std::memset(c.ints.data() + first, 0, n * sizeof(qint64));
            break;
        case StorageKind::Double:
            c.doubles.resizeUninitialized(total);
            std::memset(static_cast<void*>(c.doubles.data() + first), 0, n * sizeof(double));
            break;
        case StorageKind::Text:
            c.texts.resizeUninitialized(total);
            std::memset(static_cast<void*>(c.texts.data() + first), 0, n * sizeof(TextCell));
            break;
        case StorageKind::Bytes:
            c.bytes.resize(total);
            break;
        case StorageKind::Variant:
            c.variants.resize(total);
            break;
        }
    }
    return first;
}

void RecordStore::freeRow(RowId row)
{
    if (row >= m_state.size() || m_state[row] == rsFree)
        return;
    for (int col = 0; col < columnCount(); ++col)
        setNull(col, row);
    m_state[row] = rsFree;
    ++m_gen[row];
    m_free.push_back(row);
}

char* RecordStore::Arena::allocate(size_t n, size_t align, quint32& chunk, quint32& offset)
{
    bytes += n;
    const size_t at = (buf.size() + align - 1) & ~(align - 1);
    // Grown by half at least, so that a column of long texts is not reallocated per cell.
    if (at + n > buf.capacity())
        buf.reserve(std::max(at + n, std::max<size_t>(4096, buf.capacity() + buf.capacity() / 2)));
    buf.resizeUninitialized(at + n);
    chunk = quint32(at >> 32);
    offset = quint32(at & 0xFFFFFFFFu);
    return buf.data() + at;
}

size_t RecordStore::externalBytes(const TextCell& cell)
{
    if (!(cell.b[15] & tcExternal))
        return 0;
    quint32 len;
    std::memcpy(&len, cell.b + 8, sizeof len);
    return (cell.b[15] & tcUtf16) ? size_t(len) * 2 : size_t(len);
}

bool TextRef::isUtf8() const
{
    if (encoding == Utf8 || ascii)
        return true;
    if (encoding == Utf16)
        return false;
    return allAscii(bytes(), length);
}

void TextRef::appendUtf8(std::string& out) const
{
    switch (encoding) {
    case Utf8:
        out.append(bytes(), size_t(length));
        return;
    case Latin1: {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes());
        for (qsizetype i = 0; i < length; ++i) {
            const unsigned char c = p[i];
            if (c < 0x80) {
                out.push_back(char(c));
            } else {
                out.push_back(char(0xC0 | (c >> 6)));
                out.push_back(char(0x80 | (c & 0x3F)));
            }
        }
        return;
    }
    case Utf16: {
        const QByteArray b = QStringView(units(), length).toUtf8();
        out.append(b.constData(), size_t(b.size()));
        return;
    }
    }
}

void RecordStore::releaseCell(Column& c, RowId row)
{
    switch (c.kind) {
    case StorageKind::Int64:
        c.ints[row] = 0;
        break;
    case StorageKind::Double:
        c.doubles[row] = 0.0;
        break;
    case StorageKind::Text:
        c.garbage += externalBytes(c.texts[row]);
        c.texts[row] = TextCell {};
        break;
    case StorageKind::Bytes:
        c.bytes[row] = QByteArray();
        break;
    case StorageKind::Variant:
        c.variants[row] = QVariant();
        break;
    }
}

void RecordStore::setNull(int col, RowId row)
{
    Column& c = m_columns[size_t(col)];
    releaseCell(c, row);
    c.nulls[row >> 6] |= quint64(1) << (row & 63);
}

TextRef RecordStore::textRef(int col, RowId row) const
{
    const Column& c = m_columns[size_t(col)];
    const TextCell& cell = c.texts[row];
    TextRef ref;
    ref.encoding = (cell.b[15] & tcUtf16) ? TextRef::Utf16
        : (cell.b[15] & tcUtf8)           ? TextRef::Utf8
                                          : TextRef::Latin1;
    ref.ascii = (cell.b[15] & tcAscii) != 0;
    if (cell.b[15] & tcExternal) {
        quint32 chunk, off, len;
        std::memcpy(&chunk, cell.b, sizeof chunk);
        std::memcpy(&off, cell.b + 4, sizeof off);
        std::memcpy(&len, cell.b + 8, sizeof len);
        ref.data = c.arena.at(chunk, off);
        ref.length = len;
    } else {
        ref.data = cell.b;
        ref.length = cell.b[14];
    }
    return ref;
}

void RecordStore::setText(int col, RowId row, QStringView v)
{
    Column& c = m_columns[size_t(col)];
    TextCell& cell = c.texts[row];
    c.garbage += externalBytes(cell);
    const qsizetype n = v.size();
    const bool latin1 = fitsLatin1(v);
    TextCell nc {};
    if (latin1 && n <= kInlineLatin1) {
        for (qsizetype i = 0; i < n; ++i)
            nc.b[i] = static_cast<unsigned char>(v.utf16()[i]);
        nc.b[14] = static_cast<unsigned char>(n);
        nc.b[15] = 0;
    } else if (!latin1 && n <= kInlineUtf16) {
        std::memcpy(nc.b, v.utf16(), size_t(n) * 2);
        nc.b[14] = static_cast<unsigned char>(n);
        nc.b[15] = tcUtf16;
    } else {
        const size_t bytes = latin1 ? size_t(n) : size_t(n) * 2;
        quint32 chunk, off;
        char* dst = c.arena.allocate(bytes, latin1 ? 1 : 2, chunk, off);
        if (latin1) {
            const char16_t* src = v.utf16();
            for (qsizetype i = 0; i < n; ++i)
                dst[i] = static_cast<char>(src[i]);
        } else {
            std::memcpy(dst, v.utf16(), bytes);
        }
        const quint32 len32 = quint32(n);
        std::memcpy(nc.b, &chunk, sizeof chunk);
        std::memcpy(nc.b + 4, &off, sizeof off);
        std::memcpy(nc.b + 8, &len32, sizeof len32);
        nc.b[15] = static_cast<unsigned char>(tcExternal | (latin1 ? 0 : tcUtf16));
    }
    cell = nc;
    c.nulls[row >> 6] &= ~(quint64(1) << (row & 63));
    if (c.garbage > kCompactMinGarbage && c.garbage > c.arena.bytes / 2)
        compactArena(c);
}

void RecordStore::setUtf8(int col, RowId row, const char* data, qsizetype size)
{
    Column& c = m_columns[size_t(col)];
    TextCell& cell = c.texts[row];
    c.garbage += externalBytes(cell);
    storeBytes(c, cell, data, size_t(size), allAscii(data, size) ? tcAscii : tcUtf8);
    c.nulls[row >> 6] &= ~(quint64(1) << (row & 63));
    if (c.garbage > kCompactMinGarbage && c.garbage > c.arena.bytes / 2)
        compactArena(c);
}

// One byte per code unit (Latin-1 or UTF-8): inline when it fits, else in the arena.
void RecordStore::storeBytes(
    Column& c, TextCell& cell, const char* data, size_t size, unsigned char flags)
{
    TextCell nc {};
    if (size <= size_t(kInlineLatin1)) {
        if (size)
            std::memcpy(nc.b, data, size);
        nc.b[14] = static_cast<unsigned char>(size);
        nc.b[15] = flags;
    } else {
        quint32 chunk, off;
        char* dst = c.arena.allocate(size, 1, chunk, off);
        std::memcpy(dst, data, size);
        const quint32 len32 = quint32(size);
        std::memcpy(nc.b, &chunk, sizeof chunk);
        std::memcpy(nc.b + 4, &off, sizeof off);
        std::memcpy(nc.b + 8, &len32, sizeof len32);
        nc.b[15] = static_cast<unsigned char>(tcExternal | flags);
    }
    cell = nc;
}

void RecordStore::compactArena(Column& c)
{
    Arena fresh;
    const RowId cap = capacity();
    for (RowId row = 0; row < cap; ++row) {
        if (m_state[row] == rsFree)
            continue;
        TextCell& cell = c.texts[row];
        if (!(cell.b[15] & tcExternal))
            continue;
        quint32 chunk, off;
        std::memcpy(&chunk, cell.b, sizeof chunk);
        std::memcpy(&off, cell.b + 4, sizeof off);
        const size_t bytes = externalBytes(cell);
        quint32 nchunk, noff;
        char* dst = fresh.allocate(bytes, (cell.b[15] & tcUtf16) ? 2 : 1, nchunk, noff);
        std::memcpy(dst, c.arena.at(chunk, off), bytes);
        std::memcpy(cell.b, &nchunk, sizeof nchunk);
        std::memcpy(cell.b + 4, &noff, sizeof noff);
    }
    c.arena = std::move(fresh);
    c.garbage = 0;
}

void RecordStore::setBytes(int col, RowId row, const QByteArray& v)
{
    Column& c = m_columns[size_t(col)];
    c.bytes[row] = v;
    c.nulls[row >> 6] &= ~(quint64(1) << (row & 63));
}

void RecordStore::setVariant(int col, RowId row, const QVariant& v)
{
    Column& c = m_columns[size_t(col)];
    c.variants[row] = v;
    c.nulls[row >> 6] &= ~(quint64(1) << (row & 63));
}

qint64 RecordStore::nextAutoInc(int col)
{
    return ++m_columns[size_t(col)].autoInc;
}

void RecordStore::noteAutoInc(int col, qint64 used)
{
    Column& c = m_columns[size_t(col)];
    if (used > c.autoInc)
        c.autoInc = used;
}

void RecordStore::copyRow(RowId from, RowId to)
{
    for (Column& c : m_columns) {
        const bool null = (c.nulls[from >> 6] >> (from & 63)) & 1u;
        switch (c.kind) {
        case StorageKind::Int64:
            c.ints[to] = c.ints[from];
            break;
        case StorageKind::Double:
            c.doubles[to] = c.doubles[from];
            break;
        case StorageKind::Text:
            // The arena bytes are shared by both cells from now on; the old ones of `to`
            // become garbage.
            c.garbage += externalBytes(c.texts[to]);
            c.texts[to] = c.texts[from];
            break;
        case StorageKind::Bytes:
            c.bytes[to] = c.bytes[from];
            break;
        case StorageKind::Variant:
            c.variants[to] = c.variants[from];
            break;
        }
        if (null)
            c.nulls[to >> 6] |= quint64(1) << (to & 63);
        else
            c.nulls[to >> 6] &= ~(quint64(1) << (to & 63));
    }
}

void RecordStore::swapRows(RowId a, RowId b)
{
    for (Column& c : m_columns) {
        const bool na = (c.nulls[a >> 6] >> (a & 63)) & 1u;
        const bool nb = (c.nulls[b >> 6] >> (b & 63)) & 1u;
        switch (c.kind) {
        case StorageKind::Int64:
            std::swap(c.ints[a], c.ints[b]);
            break;
        case StorageKind::Double:
            std::swap(c.doubles[a], c.doubles[b]);
            break;
        case StorageKind::Text:
            std::swap(c.texts[a], c.texts[b]);
            break;
        case StorageKind::Bytes:
            c.bytes[a].swap(c.bytes[b]);
            break;
        case StorageKind::Variant:
            c.variants[a].swap(c.variants[b]);
            break;
        }
        const quint64 ma = quint64(1) << (a & 63), mb = quint64(1) << (b & 63);
        if (nb)
            c.nulls[a >> 6] |= ma;
        else
            c.nulls[a >> 6] &= ~ma;
        if (na)
            c.nulls[b >> 6] |= mb;
        else
            c.nulls[b >> 6] &= ~mb;
    }
}

void RecordStore::clear()
{
    constexpr RowId kKeepRows = 65536;
    const bool keep = capacity() <= kKeepRows;
    for (Column& c : m_columns) {
        if (keep && c.arena.capacity() <= (size_t(64) << 20)) {
            c.nulls.clearKeep();
            c.ints.clearKeep();
            c.doubles.clearKeep();
            c.texts.clearKeep();
            c.arena.buf.clearKeep();
            c.arena.bytes = 0;
            c.garbage = 0;
            c.bytes.clear();
            c.variants.clear();
            continue;
        }
        const StorageKind kind = c.kind;
        const qint64 autoInc = c.autoInc;
        c = Column {};
        c.kind = kind;
        c.autoInc = autoInc;
    }
    if (keep) {
        m_state.clearKeep();
        m_gen.clearKeep();
    } else {
        m_state.clear();
        m_gen.clear();
    }
    m_free.clear();
    m_order.clear();
    clearLog();
}

bool RecordStore::exchangeRows(RecordStore& other)
{
    if (&other == this)
        return true;
    if (other.m_columns.size() != m_columns.size() || !m_log.empty() || !other.m_log.empty())
        return false;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].kind != other.m_columns[i].kind)
            return false;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column& mine = m_columns[i];
        Column& theirs = other.m_columns[i];
        std::swap(mine.nulls, theirs.nulls);
        std::swap(mine.ints, theirs.ints);
        std::swap(mine.doubles, theirs.doubles);
        std::swap(mine.texts, theirs.texts);
        std::swap(mine.arena, theirs.arena);
        std::swap(mine.garbage, theirs.garbage);
        std::swap(mine.bytes, theirs.bytes);
        std::swap(mine.variants, theirs.variants);
    }
    std::swap(m_state, other.m_state);
    std::swap(m_gen, other.m_gen);
    std::swap(m_free, other.m_free);
    std::swap(m_order, other.m_order);
    return true;
}

int RecordStore::compare(int col, RowId a, RowId b, bool caseInsensitive) const
{
    const bool na = isNull(col, a), nb = isNull(col, b);
    if (na || nb)
        return int(nb) - int(na);
    const Column& c = m_columns[size_t(col)];
    switch (c.kind) {
    case StorageKind::Int64: {
        const qint64 x = c.ints[a], y = c.ints[b];
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case StorageKind::Double: {
        const double x = c.doubles[a], y = c.doubles[b];
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case StorageKind::Text:
        return QAnyStringView::compare(textRef(col, a).view(), textRef(col, b).view(),
            caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case StorageKind::Bytes: {
        const int r = c.bytes[a].compare(c.bytes[b]);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case StorageKind::Variant: {
        const QPartialOrdering o = QVariant::compare(c.variants[a], c.variants[b]);
        if (o == QPartialOrdering::Less)
            return -1;
        if (o == QPartialOrdering::Greater)
            return 1;
        if (o == QPartialOrdering::Equivalent)
            return 0;
        return c.variants[a].toString().compare(
            c.variants[b].toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    }
    return 0;
}

size_t RecordStore::memoryBytes() const
{
    size_t total = m_state.capacity() + m_gen.capacity() * sizeof(quint32)
        + m_free.capacity() * sizeof(RowId) + m_order.capacity() * sizeof(RowId);
    for (const Column& c : m_columns) {
        total += c.nulls.capacity() * sizeof(quint64) + c.ints.capacity() * sizeof(qint64)
            + c.doubles.capacity() * sizeof(double) + c.texts.capacity() * sizeof(TextCell)
            + c.arena.capacity() + c.bytes.capacity() * sizeof(QByteArray)
            + c.variants.capacity() * sizeof(QVariant);
        for (const QByteArray& b : c.bytes)
            if (!b.isNull())
                total += size_t(b.capacity()) + 16;
    }
    return total;
}

// ---- Change log ----

void RecordStore::recordInserted(RowId row)
{
    if (!m_logging)
        return;
    m_logByRow.insert(row, int(m_log.size()));
    m_log.push_back({ UpdateStatus::usInserted, row, kNoRow, kNoRow });
    ++m_liveLog;
}

void RecordStore::recordModified(RowId row, RowId copy)
{
    const int idx = m_logging ? logIndexOf(row) : -1;
    if (m_logging && idx < 0) {
        // Keep the values before the edit in the copy's id: one swap, no cell copy.
        swapRows(row, copy);
        m_state[copy] = rsLogged;
        m_logByRow.insert(row, int(m_log.size()));
        m_log.push_back({ UpdateStatus::usModified, row, copy, kNoRow });
        ++m_liveLog;
        return;
    }
    swapRows(row, copy);
    freeRow(copy);
}

void RecordStore::recordDeleted(RowId row, RowId next)
{
    if (!m_logging) {
        freeRow(row);
        return;
    }
    const int idx = logIndexOf(row);
    if (idx >= 0 && m_log[size_t(idx)].kind == UpdateStatus::usInserted) {
        removeLogEntry(idx);
        freeRow(row);
        return;
    }
    m_state[row] = rsLogged;
    if (idx >= 0) {
        LogEntry& e = m_log[size_t(idx)];
        e.kind = UpdateStatus::usDeleted;
        e.next = next;
        return;
    }
    m_logByRow.insert(row, int(m_log.size()));
    m_log.push_back({ UpdateStatus::usDeleted, row, row, next });
    ++m_liveLog;
}

void RecordStore::removeLogEntry(int index)
{
    LogEntry& e = m_log[size_t(index)];
    if (e.kind == UpdateStatus::usUnmodified)
        return;
    m_logByRow.remove(e.row);
    e.kind = UpdateStatus::usUnmodified;
    --m_liveLog;
    if (m_liveLog == 0) {
        m_log.clear();
        m_logByRow.clear();
    }
}

void RecordStore::clearLog()
{
    m_log.clear();
    m_logByRow.clear();
    m_liveLog = 0;
}

} // namespace plat
