#pragma once
// A query result too large to keep in memory, kept in a file instead: past a bound of rows
// (the setting "GridResultRows"), the rows go to a private SQLite database of this process
// (mode 0600, in the session's temporary folder) as they are read, and the grid browses them a
// block at a time through a PagedTable over that file, so that whatever the result's size the
// rows in memory stay a window of them. The file is removed when the last view of it goes; the
// files a crashed session left are removed by the next session's first spill.
//
// The file keeps each row under its number (SQLite's rowid, 1 on, in the result's order): a
// block is read by its numbers, and a sort breaks ties by them, as the memory sort keeps the
// order of equal rows. Texts compare by their characters' codes there (BINARY), NULLs first:
// the file's sort is the memory sort's. A result in the file is read-only.
//
// Writing (create, append, finish) may run on a worker; a view is the main thread's.

#include "platform/db/FieldDefs.h"
#include "platform/db/RowId.h"

#include <QString>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

class Connection;
class DataSet;
class PagedTable;

class SpillView;

class ResultSpill : public std::enable_shared_from_this<ResultSpill> {
public:
    static constexpr int kDefaultResultRows = 100000;
    // The rows a result keeps in memory before it goes to a file (value "GridResultRows" of
    // section Software\Brenvale\Tessiro; the default when missing or below 1).
    static int settingResultRows();

    // A new file for rows of the fields defs (names made unique, as the file's columns must
    // be), for a result whose rows in memory stay within bound: a view keeps no more in its
    // window. FileError or DatabaseError when it cannot be made.
    static std::shared_ptr<ResultSpill> create(const FieldDefs& defs, int bound);
    ~ResultSpill();
    ResultSpill(const ResultSpill&) = delete;
    ResultSpill& operator=(const ResultSpill&) = delete;

    // Appends the rows ids of rows (a dataset of the fields given to create), in that order.
    // Reads the storage only (no cursor moves): rows may be shown meanwhile, not changed.
    void append(const DataSet& rows, const std::vector<RowId>& ids);
    // After the last append: the rows are in the file, ready to be read.
    void finish();
    qint64 rows() const { return m_rows; }
    const QString& fileName() const { return m_fileName; }

    // A view of the finished file: a table browsed a block at a time on a connection of its
    // own (several views may read one file, each with its own order). Main thread.
    // DatabaseError when the file cannot be read.
    std::unique_ptr<SpillView> open();

    // The files of sessions that ended without removing theirs (their process is gone).
    static void removeStale();

private:
    ResultSpill(const FieldDefs& defs, int bound);
    void exec(const char* sql);
    void closeWriter() noexcept;

    FieldDefs m_defs;
    QString m_fileName;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr; // one row
    sqlite3_stmt* m_insertMany = nullptr; // m_manyRows rows
    int m_manyRows = 0;
    QString m_rowName; // how the file's statements name a row's number
    qint64 m_rows = 0;
    int m_bound = 0;
    bool m_finished = false;
};

// A view of a spilled result (ResultSpill::open); the file lives while a view does.
class SpillView {
public:
    ~SpillView();
    SpillView(const SpillView&) = delete;
    SpillView& operator=(const SpillView&) = delete;
    PagedTable& table() const { return *m_table; }
    const std::shared_ptr<ResultSpill>& spill() const { return m_spill; }

private:
    friend class ResultSpill;
    SpillView() = default;
    std::shared_ptr<ResultSpill> m_spill;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<PagedTable> m_table;
};

} // namespace plat
