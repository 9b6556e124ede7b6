#pragma once
// Rows written into SQLite by statements of many rows each (INSERT ... VALUES (...),(...)...):
// SQLite runs one statement's set-up, cursor and clean-up for all of them. The rows' values are
// held in a buffer of their own until their statement runs, and bound from there as they are.
// A statement the database refuses is undone whole; its rows go again one at a time, so that
// the refused row is the one reported. Used by the batch move's table writer and by the
// thread that writes the held inserts of a query; only their sources include it.

#include <QString>
#include <QtGlobal>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace plat::detail {

// The rows of a statement of many rows: within the statement's limit of parameters, and a
// divisor of the usual blocks (200 rows of the batch move, 10,000 of the held inserts), so
// that no block ends with a short statement.
int sqliteRowsPerStatement(sqlite3* db, int columns);

// The values of held rows, a row's columns one after the other.
class SqliteHeldRows {
public:
    struct Cell {
        enum Kind : quint8 { Null, Text, Text16, Blob, Integer, Real } kind = Null;
        size_t offset = 0; // of a text or a blob, in the bytes
        size_t size = 0; // in bytes
        sqlite3_int64 integer = 0;
        double real = 0;
    };

    void null() { m_cells.emplace_back(); }
    void text(const char* data, size_t size) { bytes(Cell::Text, data, size, 1); }
    // UTF-16 of size bytes.
    void text16(const char* data, size_t size) { bytes(Cell::Text16, data, size, 2); }
    void blob(const char* data, size_t size) { bytes(Cell::Blob, data, size, 1); }
    void integer(sqlite3_int64 v)
    {
        Cell& c = m_cells.emplace_back();
        c.kind = Cell::Integer;
        c.integer = v;
    }
    void real(double v)
    {
        Cell& c = m_cells.emplace_back();
        c.kind = Cell::Real;
        c.real = v;
    }
    size_t cells() const { return m_cells.size(); }
    void reserve(size_t cells) { m_cells.reserve(cells); }
    void clear()
    {
        m_cells.clear();
        m_bytes.clear();
    }

    // Binds count cells from first to the parameters of stmt from 1 on and runs it once;
    // SQLite's result, and when it failed its message in message. The statement is reset,
    // its bindings cleared.
    int run(sqlite3_stmt* stmt, size_t first, size_t count, QString& message) const;

private:
    void bytes(Cell::Kind kind, const char* data, size_t size, size_t align)
    {
        while (m_bytes.size() % align)
            m_bytes.push_back('\0');
        Cell& c = m_cells.emplace_back();
        c.kind = kind;
        c.offset = m_bytes.size();
        c.size = size;
        m_bytes.append(data, size);
    }

    std::vector<Cell> m_cells;
    std::string m_bytes;
};

// The two statements of a table's rows: one row, and sqliteRowsPerStatement rows (none when
// that is 1). Finalised with the writer.
class SqliteRowWriter {
public:
    SqliteRowWriter() = default;
    ~SqliteRowWriter() { reset(); }
    SqliteRowWriter(const SqliteRowWriter&) = delete;
    SqliteRowWriter& operator=(const SqliteRowWriter&) = delete;

    // The statements of one row and of rowsPer rows (null when rowsPer is 1) of columns
    // values each; the writer finalises many, and one when it owns it.
    void set(sqlite3* db, int columns, sqlite3_stmt* one, bool ownsOne, sqlite3_stmt* many,
        int rowsPer) noexcept;
    void reset() noexcept;
    bool ready() const { return m_one != nullptr; }
    int rowsPer() const { return m_rowsPer; }

    // Writes count rows of held (from its first row): full statements of many rows, the rest
    // and the rows of a refused statement one at a time. inserted(n) for each n rows stored;
    // refused(row, message) for a refused row (0-based in held), which answers whether to go
    // on with the rows after it. A failure that ended the transaction (the disk full, say)
    // leaves nothing to go again into: every row of that statement is refused, and none is
    // written alone outside the transaction.
    template <class Inserted, class Refused>
    void write(const SqliteHeldRows& held, size_t count, Inserted inserted, Refused refused)
    {
        const size_t columns = size_t(m_columns);
        size_t r = 0;
        while (r < count) {
            if (m_many && count - r >= size_t(m_rowsPer)) {
                const size_t rows = size_t(m_rowsPer);
                QString message;
                if (held.run(m_many, r * columns, rows * columns, message) == SQLITE_DONE) {
                    inserted(rows);
                    r += rows;
                    continue;
                }
                if (sqlite3_get_autocommit(m_db)) {
                    for (size_t k = 0; k < rows; ++k)
                        if (!refused(r + k, message))
                            return;
                    r += rows;
                    continue;
                }
                for (size_t end = r + rows; r < end; ++r)
                    if (!one(held, r, inserted, refused))
                        return;
                continue;
            }
            if (!one(held, r, inserted, refused))
                return;
            ++r;
        }
    }

private:
    template <class Inserted, class Refused>
    bool one(const SqliteHeldRows& held, size_t r, Inserted& inserted, Refused& refused)
    {
        const size_t columns = size_t(m_columns);
        QString message;
        if (held.run(m_one, r * columns, columns, message) == SQLITE_DONE) {
            inserted(size_t(1));
            return true;
        }
        return refused(r, message);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_one = nullptr;
    sqlite3_stmt* m_many = nullptr;
    bool m_ownsOne = false;
    int m_columns = 0;
    int m_rowsPer = 1;
};

} // namespace plat::detail
