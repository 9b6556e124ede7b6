#pragma once
// The storage under every dataset: rows kept column by column in typed vectors, so that a
// cell of a number or date is 8 bytes in place and a short text (up to 14 Latin-1 or UTF-8
// bytes, or 7 UTF-16 units) is 16 bytes in place; longer texts go to one growing byte arena per
// column, blobs and nested datasets are QByteArray cells, variants QVariant cells. One bit per
// cell marks null.
//
// A text is kept in one of three encodings: Latin-1 when every character fits (ASCII always
// is), UTF-16 otherwise, or, when it was written as UTF-8 bytes (setUtf8: a text file's values),
// as those bytes, converted only when someone reads it as a string. Readers that can take
// bytes (the batch move, the native insert paths) take a UTF-8 or ASCII cell as it stands.
//
// Rows have stable ids (RowId); the natural order of the live rows is a vector of ids, so an
// insert in the middle moves 4-byte ids only. Ids of discarded rows are reused; a
// generation number per id tells old bookmarks apart.
//
// Several cursors (DataSets) may share one store; they register here so that a change made
// through one reaches the others. The change log lives here too, so clones share it.
//
// Readers that hold a text view (textRef) must not keep it past the next write to the
// column (the arena may move or be compacted).

#include "platform/db/FieldDef.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/PodVector.h"
#include "platform/db/RowId.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class DataSet;
enum class UpdateStatus;

// A text cell's characters in the store, valid until the next write to its column.
struct TextRef {
    enum Encoding : unsigned char { Latin1, Utf16, Utf8 };
    const void* data = nullptr;
    qsizetype length = 0; // code units of the encoding: bytes, or UTF-16 units
    Encoding encoding = Latin1;
    // Latin-1 bytes known to be ASCII (stored from UTF-8 that was): UTF-8 as they stand.
    bool ascii = false;
    bool latin1() const { return encoding == Latin1; }
    bool utf16() const { return encoding == Utf16; }
    bool utf8() const { return encoding == Utf8; }
    const char* bytes() const { return static_cast<const char*>(data); }
    const char16_t* units() const { return static_cast<const char16_t*>(data); }
    QAnyStringView view() const
    {
        switch (encoding) {
        case Latin1:
            return QAnyStringView(QLatin1StringView(bytes(), length));
        case Utf16:
            return QAnyStringView(QStringView(units(), length));
        case Utf8:
            break;
        }
        return QAnyStringView(QUtf8StringView(bytes(), length));
    }
    QString toString() const
    {
        switch (encoding) {
        case Latin1:
            return QString::fromLatin1(bytes(), length);
        case Utf16:
            return QString(reinterpret_cast<const QChar*>(data), length);
        case Utf8:
            break;
        }
        return QString::fromUtf8(bytes(), length);
    }
    // Whether the text's bytes are UTF-8 as they stand (UTF-8, or Latin-1 that is ASCII).
    bool isUtf8() const;
    // The text as UTF-8 appended to out.
    void appendUtf8(std::string& out) const;
};

class RecordStore {
public:
    enum RowState : quint8 {
        rsFree, // id available for reuse
        rsLive, // in the natural order
        rsPending, // a record being inserted, or the edit copy of a record
        rsLogged // kept for the change log only (original values, deleted records)
    };

    struct LogEntry {
        UpdateStatus kind;
        RowId row;
        RowId original;
        RowId next; // for a deleted record: the record that followed it, to put it back
    };

    explicit RecordStore(const FieldDefs& defs);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    const FieldDefs& defs() const { return m_defs; }
    int columnCount() const { return int(m_columns.size()); }
    StorageKind storageKind(int col) const { return m_columns[size_t(col)].kind; }

    // ---- Rows ----
    // A new row, all cells null, in state rsPending.
    RowId allocRow();
    // n new rows at the end (ids first .. first + n - 1), all cells null, in state rsLive and
    // not yet in the natural order; returns first. Ids given back are not reused here.
    RowId appendRows(size_t n);
    bool hasFreeRows() const { return !m_free.empty(); }
    // Gives the id back; the cells are cleared and the generation advances.
    void freeRow(RowId row);
    RowState rowState(RowId row) const { return RowState(m_state[row]); }
    void setRowState(RowId row, RowState s) { m_state[row] = s; }
    bool isLive(RowId row) const { return row < m_state.size() && m_state[row] == rsLive; }
    quint32 generation(RowId row) const { return row < m_gen.size() ? m_gen[row] : 0; }
    // Number of ids in use or free (the length of every column vector).
    RowId capacity() const { return RowId(m_state.size()); }
    // The live rows in natural order.
    std::vector<RowId>& order() { return m_order; }
    const std::vector<RowId>& order() const { return m_order; }
    // Copies every cell of from into to.
    void copyRow(RowId from, RowId to);
    // Exchanges every cell of a and b.
    void swapRows(RowId a, RowId b);
    // Every row gone, the log empty; cursors are not told. A small store keeps its memory for
    // the rows that come next (a table read a block at a time).
    void clear();
    // Reserves room for n more rows in every column.
    void reserve(size_t n);
    // Exchanges every row, with the natural order, with other, a store of the same column
    // kinds, so that rows written apart (on another thread) take the place of these at once;
    // each keeps its own log, logging and counters. False (nothing exchanged) when the kinds
    // differ or a log holds an entry.
    bool exchangeRows(RecordStore& other);

    // ---- Cells ----
    bool isNull(int col, RowId row) const
    {
        return (m_columns[size_t(col)].nulls[row >> 6] >> (row & 63)) & 1u;
    }
    void setNull(int col, RowId row);
    qint64 int64At(int col, RowId row) const { return m_columns[size_t(col)].ints[row]; }
    double doubleAt(int col, RowId row) const { return m_columns[size_t(col)].doubles[row]; }
    TextRef textRef(int col, RowId row) const;
    QString textAt(int col, RowId row) const { return textRef(col, row).toString(); }
    const QByteArray& bytesAt(int col, RowId row) const
    {
        return m_columns[size_t(col)].bytes[row];
    }
    const QVariant& variantAt(int col, RowId row) const
    {
        return m_columns[size_t(col)].variants[row];
    }
    void setInt64(int col, RowId row, qint64 v)
    {
        Column& c = m_columns[size_t(col)];
        c.ints[row] = v;
        c.nulls[row >> 6] &= ~(quint64(1) << (row & 63));
    }
    void setDouble(int col, RowId row, double v)
    {
        Column& c = m_columns[size_t(col)];
        c.doubles[row] = v;
        c.nulls[row >> 6] &= ~(quint64(1) << (row & 63));
    }
    void setText(int col, RowId row, QStringView v);
    // A text given as valid UTF-8 bytes, kept as it is (ASCII as Latin-1, which is the same).
    void setUtf8(int col, RowId row, const char* data, qsizetype size);
    void setBytes(int col, RowId row, const QByteArray& v);
    void setVariant(int col, RowId row, const QVariant& v);
    // The next value of an auto-increment column (1, 2, ...), kept above every value posted.
    qint64 nextAutoInc(int col);
    void noteAutoInc(int col, qint64 used);
    // Orders two cells: nulls first, then by value (texts by UTF-16 code units, optionally
    // ignoring case). Returns <0, 0, >0.
    int compare(int col, RowId a, RowId b, bool caseInsensitive) const;

    // Bytes the store holds (vectors' capacity, arenas, blob and variant payloads).
    size_t memoryBytes() const;

    // ---- Change log ----
    bool logging() const { return m_logging; }
    void setLogging(bool on) { m_logging = on; }
    const std::vector<LogEntry>& log() const { return m_log; }
    int liveLogCount() const { return m_liveLog; }
    // Index in log() of row's entry, -1 when it has none.
    int logIndexOf(RowId row) const { return m_logByRow.value(row, -1); }
    // Hooks called by the cursor when it posts or deletes; they decide what the log keeps
    // and free what it does not.
    void recordInserted(RowId row);
    // The edit copy holds the new values; after the call row holds them and copy is gone
    // (kept as the original values when the log needs them).
    void recordModified(RowId row, RowId copy);
    // row has left the natural order; next is the record that followed it.
    void recordDeleted(RowId row, RowId next);
    void removeLogEntry(int index);
    void clearLog();

    // ---- Cursors sharing this store ----
    std::vector<DataSet*>& cursors() { return m_cursors; }

private:
    struct TextCell {
        // Inline: b[0..13] code units, b[14] length, b[15] flags.
        // External: quint32 chunk at b[0..3], quint32 offset at b[4..7], quint32 length
        // (code units) at b[8..11], b[15] flags.
        alignas(8) unsigned char b[16];
    };
    // Long texts of one column, one growing buffer (see PodVector: growth moves no bytes).
    // A cell addresses its text by a 64-bit offset kept as two 32-bit halves.
    struct Arena {
        detail::PodVector<char> buf;
        size_t bytes = 0; // bytes handed out (live and garbage)
        char* allocate(size_t n, size_t align, quint32& chunk, quint32& offset);
        const char* at(quint32 chunk, quint32 offset) const
        {
            return buf.data() + ((size_t(chunk) << 32) | offset);
        }
        size_t capacity() const { return buf.capacity(); }
    };
    // tcAscii: one byte per character, each under 0x80 (a UTF-8 text that is ASCII), so that
    // a reader of UTF-8 takes the bytes without looking at each again.
    enum : unsigned char { tcExternal = 0x1, tcUtf16 = 0x2, tcUtf8 = 0x4, tcAscii = 0x8 };
    struct Column {
        StorageKind kind = StorageKind::Variant;
        detail::PodVector<quint64> nulls;
        detail::PodVector<qint64> ints;
        detail::PodVector<double> doubles;
        detail::PodVector<TextCell> texts;
        Arena arena;
        size_t garbage = 0;
        std::vector<QByteArray> bytes;
        std::vector<QVariant> variants;
        qint64 autoInc = 0;
    };

    void releaseCell(Column& c, RowId row);
    void storeBytes(Column& c, TextCell& cell, const char* data, size_t size, unsigned char flags);
    void compactArena(Column& c);
    static size_t externalBytes(const TextCell& cell);

    FieldDefs m_defs;
    std::vector<Column> m_columns;
    detail::PodVector<quint8> m_state;
    detail::PodVector<quint32> m_gen;
    std::vector<RowId> m_free;
    std::vector<RowId> m_order;

    bool m_logging = false;
    std::vector<LogEntry> m_log;
    QHash<RowId, int> m_logByRow;
    int m_liveLog = 0;

    std::vector<DataSet*> m_cursors;
};

} // namespace plat
