#pragma once
// A server table browsed a block at a time: the rows a view shows are read from the server in
// blocks of blockRows() (one statement per block, in the table's order or the sort asked for)
// and kept in a cache of at most windowRows() rows, the blocks used longest ago leaving
// first; a block that left is read again when it is shown again. The table may hold any
// number of rows: what is in memory stays bounded. The count is the server's (COUNT(*)),
// asked only when someone needs it.
//
// Order: the table's primary key (the order its rows are listed in), or a sort of the table's
// fields ("A;B:D", as DataSet::setIndexFieldNames reads it) that the server runs as ORDER BY,
// the key after it so that ties keep the table's order. The server sorts only where it gives
// the order a sort in memory gives (nulls first ascending and last descending, texts by their
// characters' codes, letter case kept): setSort refuses a case-insensitive sort.
//
// Edits are kept by the row's key, apart from the blocks, so they outlive the blocks that
// leave the cache and any change of order; value() shows them. An edited row keeps the place
// the server's values give it until the edit is saved. applyEdits writes exactly them
// (one UPDATE per edited row, the changed fields only, in one transaction) and forgets them;
// an UPDATE that reaches no row rolls everything back and keeps the edits. A table without a
// primary key can be read, not edited.
//
// A column fill is kept as a rule over the rows, not as an edit per row (a fill to the end of a
// million rows stays one rule): see "Fill rules" below.
//
// Main thread only; the connection must outlive the table.

#include "platform/db/FieldDefs.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

class Connection;
class DataSet;
class DataSetExpression;
class Field;
class MemTable;
class Query;

class PagedTable {
public:
    static constexpr int kDefaultBlockRows = 1000;
    static constexpr int kDefaultWindowRows = 20000;

    // The block and window sizes the settings give (values "GridBlockRows" and
    // "GridWindowRows" of section Software\Brenvale\Tessiro; the defaults when missing or
    // below 1).
    static int settingBlockRows();
    static int settingWindowRows();

    // table as the statements name it (quoted where the database needs it).
    PagedTable(Connection& connection, const QString& table);
    ~PagedTable();
    PagedTable(const PagedTable&) = delete;
    PagedTable& operator=(const PagedTable&) = delete;

    // Rows one statement reads (at least 1); taking effect at the next read.
    int blockRows() const { return m_blockRows; }
    void setBlockRows(int rows);
    // Rows the cache keeps at most (never below one block).
    int windowRows() const { return m_windowRows; }
    void setWindowRows(int rows);

    // Reads the table's structure, its key and its first block. DatabaseError as the server
    // gives it.
    void Open();
    bool Active() const { return m_active; }
    const QString& table() const { return m_table; }
    Connection& connection() const { return m_connection; }

    // The fields, as the first block read them (types from the catalog).
    const FieldDefs& fieldDefs() const { return m_defs; }
    int fieldCount() const { return m_defs.Count(); }
    // The field of column col of the first block (display formats, types); null when closed.
    Field* field(int col) const;
    int fieldIndex(const QString& name) const;
    // The primary key's fields; empty: the table cannot be edited.
    const QStringList& keyFields() const { return m_keyFields; }
    bool editable() const { return !m_keyCols.empty(); }

    // The rows of the table (the server's count, asked once per order and filter).
    int count();
    // Rows known without asking the server: the count when known, else the rows read so far
    // up to the end of the furthest block read (the table may have more).
    int knownRows() const;
    // Whether rows may follow knownRows().
    bool moreRows() const;
    // Reads the block after the furthest read; false when there was none.
    bool fetchNextBlock();

    // Cells of row (0-based, in the current order), reading its block when it is not in the
    // cache; null when the row is past the end. Edits kept show instead of the server's value.
    QVariant value(int row, int col);
    QString displayText(int row, int col);
    bool isNull(int row, int col);
    // Whether row's block is in the cache.
    bool cached(int row) const;
    // Rows the cache holds now.
    int cachedRows() const;
    // True while a read runs on a worker (the window stays live meanwhile): no other read can
    // start until it ends.
    bool busy() const;
    // Blocks read from the server since Open (tests and benchmarks).
    int blocksRead() const { return m_blocksRead; }

    // Keeps value for row's field col until applyEdits or cancelEdits. DataSetError when the
    // table has no key or the field is part of it.
    void setValue(int row, int col, const QVariant& value);
    bool edited(int row, int col);
    int editCount() const { return int(m_edits.size()); }
    void applyEdits();
    void cancelEdits();
    // Each kept edit: the row's key values (in keyFields() order) and the values by column.
    void forEachEdit(
        const std::function<void(const QVariantList& key, const std::map<int, QVariant>& values)>&
            visit) const;

    // A table whose rows are numbered 1, 2, ... in its order by column, which SELECT * does not
    // show (a spilled result's rowid): in that order a block is read by its numbers, and a sort
    // breaks ties by them. Before Open.
    void setRowNumbers(const QString& column) { m_rowNumbers = column; }
    // What the progress of a long read names (the table's name when empty).
    void setTitle(const QString& title) { m_title = title; }

    // The current sort ("" for the table's order).
    const QString& sort() const { return m_sort; }
    // Sorts on the server; false (nothing changed) when the server cannot give the same order
    // as a sort in memory. An unknown field throws DataSetError.
    bool setSort(const QString& spec);
    // The rows kept: an SQL condition over the table's fields, its values bound to its ":name"
    // parameters ("" for every row). The cache and the count are read again.
    void setWhere(const QString& condition, const QVariantMap& params = {});
    const QString& where() const { return m_where; }

    // The 0-based row of the first row at or after from whose field col, as text, satisfies
    // match; nullopt when none does. Reads block after block; progress(done, total) may stop
    // the search by returning false.
    std::optional<int> find(int col, int from, const std::function<bool(const QString&)>& match,
        const std::function<bool(qint64, qint64)>& progress = {});

private:
    // A fill's rows in one run of rows (a block).
    struct FillRows {
        bool done = false;
        std::vector<qint64> rank; // per row of the block: -1 not written, else k
        std::vector<QVariant> values; // expression fills: the value per row written
        qint64 end = 0; // rows written up to the end of the block (for the next block)
        bool endKnown = false;
    };

public:
    // A walk over every row in the current order, a block at a time, apart from the cache
    // (an export does not push the view's rows out): one statement whose result is read a
    // block at a time (the server sorts once), on a connection of the walk's own where the
    // database keeps one result per connection, so that the view may read its blocks
    // meanwhile. Each block comes as a memory table of the table's fields with the kept edits
    // in place of the server's values.
    class Walk {
    public:
        explicit Walk(PagedTable& table);
        ~Walk();
        // The next block; null after the last.
        MemTable* next();

    private:
        PagedTable& m_table;
        std::unique_ptr<Connection> m_connection;
        std::unique_ptr<Query> m_query;
        std::unique_ptr<MemTable> m_rows;
        bool m_done = false;
        qint64 m_walked = 0; // rows handed out before the block read last
        std::vector<FillRows> m_fillRows; // the fills over the block read last
    };

    // ---- Fill rules ----
    // A column fill from a record to the end of the table or for a number of records, in the
    // table's order (its key's) from that record, kept as a rule over the rows rather than as an
    // edit per row. Every reading of the rows (value, displayText, isNull, find, the Walk) shows
    // it, and applyEdits writes it. Its rows are the table's rows under the filter of the time it
    // was made. Edits and fills are layered in the order they were made: a later edit of a filled
    // cell wins over the fill, a later fill over the edits and fills before it; "only empty"
    // looks at the value the cell had when the fill was made (its earlier edits and fills in).
    struct Fill {
        int col = -1;
        bool onlyEmpty = false; // only the rows whose field is null then; they alone count
        qint64 rows = -1; // records visited from the first; -1: to the end
        // The value of the k-th row written (0-based); none: the expression gives it.
        std::function<QVariant(qint64 k)> series;
        // The same value on every row written (series(0)): where no other edit or fill is on
        // the field, one statement writes it.
        bool constant = false;
        // Without a series: the expression (of DataSetExpression) evaluated on each row written, on
        // the row's values of the time the fill was made; the value is the field's own
        // reading of the result.
        QString expression;
    };
    // Drops the sort (the fill walks the table's order) and keeps fill from row's record (a row
    // of the current order); returns the row that record holds in the table's order.
    // DataSetError when the table cannot be edited, the field is part of the key, or a fill of
    // only empty fields follows an expression fill of the same field (which may have left
    // fields empty that no server condition can name); an expression that does not compile
    // throws as DataSetExpression does. A count of 0 or less keeps nothing.
    int addFill(int row, Fill fill);
    int fillCount() const { return int(m_fills.size()); }
    // The columns some fill writes.
    std::vector<int> filledColumns() const;
    // The fills and the cells edited by hand: what applyEdits will write is there.
    bool hasChanges() const { return !m_edits.isEmpty() || !m_fills.empty(); }
    // Rows applyEdits wrote at its last call (tests).
    qint64 rowsWritten() const { return m_rowsWritten; }

    // ---- For the grid's commands ----
    // A dataset of the table's fields and no rows (display formats, field types, the filter
    // dialogs' field lists); null when closed.
    DataSet* structure() const;
    // Where the database is SQLite: the filter engine's functions (upper, lower with
    // Unicode case mapping; LIKE case-sensitive, by characters) on the table's connection,
    // so that a filter the server runs keeps the rows the same filter keeps in memory. False
    // for any other database.
    bool useFilterFunctions();

private:
    struct FillRule;
    struct Block {
        std::unique_ptr<Query> rows;
        quint64 used = 0;
        std::vector<FillRows> fills; // per fill rule, made as the rows are read
    };
    struct Edit {
        QVariantList key;
        std::map<int, QVariant> values;
        std::map<int, quint64> stamps; // when each value was kept (layered with the fills)
        std::map<int, QVariant> original; // the server's value when first edited
    };
    // How a run of rows stands to a fill's order: in the table's order under the fill's
    // filter, its first row at position first (0-based), with the rows written before it.
    struct RowsPlace {
        bool positional = false;
        qint64 first = 0;
        const QString* where = nullptr; // the filter of the order
        const QVariantMap* whereParams = nullptr;
        // Per fill, the rows written up to the end of the run just before, when known.
        std::vector<std::optional<qint64>> before;
    };
    static std::vector<std::optional<qint64>> endsOf(const std::vector<FillRows>& state);
    // The fills' rows of rows (one block), each computed on first use.
    FillRows& fillRows(
        std::vector<FillRows>& state, const Query& rows, size_t fill, const RowsPlace& place);
    // The value of rows' row pos at col with the layers stamped before `before` on it; set
    // false when no layer holds it (the server's value).
    QVariant layered(std::vector<FillRows>& state, const Query& rows, int pos, int col,
        quint64 before, const RowsPlace& place, bool* set = nullptr);
    RowsPlace placeOfBlock(int number);
    // SQL over the key: key op values (op one of < <= > >= =), its parameters added to params.
    QString keyCondition(const QString& op, const QVariantList& values, QVariantMap& params) const;
    QString fillWhere(const FillRule& f, QVariantMap& params) const;
    QString fillRange(const FillRule& f, QVariantMap& params) const;
    QString fillEmpty(const FillRule& f, QVariantMap& params) const;
    QString keyListCondition(const std::vector<QVariantList>& keys, QVariantMap& params) const;
    QString keyColumns() const;
    QString limitText(qint64 offset, qint64 rows) const;
    bool fillCompatible(const FillRule& f, const RowsPlace& place) const;
    QVariant fillScalar(const QString& sql, const QVariantMap& params);
    // seeks: a statement the server answers through the key's index at once, run here; any
    // other on a worker while the window stays live.
    std::unique_ptr<Query> fillQuery(
        const QString& sql, const QVariantMap& params, bool seeks = false);
    // Puts the fills and edits into out, a copy of rows.
    void fillWalkBlock(
        MemTable& out, const Query& rows, std::vector<FillRows>& state, const RowsPlace& place);
    // Writes the fills and the edits, or the edits alone, in the current transaction.
    void applyFills();
    void applyEditsOnly();
    static QString keyText(const QVariant& v);
    // A value kept for col (an edit, a fill) as the field displays its own.
    QString displayOf(int col, const QVariant& v);
    // Runs an UPDATE of the row of key; DatabaseError when the row is not there (MariaDB counts
    // only the rows it changed: a row given its own values is asked for).
    void writeRow(const QString& sql, const QVariantList& params, const QVariantList& key);

    Block& block(int number);
    std::unique_ptr<Query> readBlock(int number);
    std::unique_ptr<Query> readBlock(
        int number, const QVariant& afterKey, const QStringList& orderBy = {});
    // number -1: every row, without a limit.
    QString selectText(int number, const QVariant& afterKey, QVariantMap& params) const;
    QString orderText() const;
    // Whether blocks are read by the rows' numbers (the table's own order, every row).
    bool rowNumbered() const
    {
        return !m_rowNumbers.isEmpty() && m_sortKeys.empty() && m_where.trimmed().isEmpty();
    }
    QString sortKeyText(int col, bool descending) const;
    void evict();
    void reset();
    QString keyOf(const Query& rows, int pos) const;
    QVariantList keyValues(const Query& rows, int pos) const;
    const Edit* editOf(int row);
    QString quoted(const QString& name) const;
    const FieldDef& def(int col) const { return m_defs.items().at(size_t(col)); }

    Connection& m_connection;
    QString m_table;
    QString m_rowNumbers;
    QString m_title;
    int m_blockRows = kDefaultBlockRows;
    int m_windowRows = kDefaultWindowRows;
    bool m_active = false;
    FieldDefs m_defs;
    std::unique_ptr<MemTable> m_structure; // no rows: the fields of the table
    QStringList m_keyFields;
    std::vector<int> m_keyCols;
    struct SortKey {
        int col;
        bool descending;
    };
    std::vector<SortKey> m_sortKeys;
    QString m_sort;
    QString m_where;
    QVariantMap m_whereParams;

    std::map<int, Block> m_blocks;
    quint64 m_clock = 0;
    quint64 m_generation = 0; // advanced whenever the blocks are dropped
    int m_blocksRead = 0;
    std::optional<int> m_count;
    int m_furthest = -1; // the furthest block read
    bool m_endSeen = false; // a block shorter than blockRows was read
    int m_endRows = 0; // the rows up to the end, when seen
    QHash<QString, Edit> m_edits; // by the key's text

    // Fill rules.
    std::vector<std::unique_ptr<FillRule>> m_fills; // in the order they were made
    quint64 m_stamp = 0; // advanced by each edit and fill, to layer them
    std::unique_ptr<MemTable> m_display; // one record: kept values displayed by their field
    qint64 m_rowsWritten = 0;
};

} // namespace plat
