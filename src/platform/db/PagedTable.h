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
    };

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
    struct Block {
        std::unique_ptr<Query> rows;
        quint64 used = 0;
    };
    struct Edit {
        QVariantList key;
        std::map<int, QVariant> values;
    };

    Block& block(int number);
    std::unique_ptr<Query> readBlock(int number);
    std::unique_ptr<Query> readBlock(
        int number, const QVariant& afterKey, const QStringList& orderBy = {});
    // number -1: every row, without a limit.
    QString selectText(int number, const QVariant& afterKey, QVariantMap& params) const;
    QString orderText() const;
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
};

} // namespace plat
