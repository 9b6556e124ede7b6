#pragma once
// The table writer of the batch move: rows into a table on a Connection, in one transaction
// per block (see BatchMove). The append modes take the fastest path the driver has:
//   SQLite       a prepared INSERT on the native sqlite3 handle (inside a transaction the writer
//                did not open, and without an error handler, run by a thread of its own with
//                the blocks' savepoints, while the move goes on: a refused row is reported at
//                the writer's next call, and the move then tells the refused block);
//   PostgreSQL   COPY FROM STDIN through libpq (text format, NULL as \N); a block the
//                server refuses is sent again row by row, each under a savepoint, to find
//                and report the refused rows;
//   MariaDB      LOAD DATA LOCAL INFILE fed from memory, one per block (a block the server
//                stores with any warning is taken back and goes again as INSERTs, which
//                report the refused rows); where the server or the client refuses local
//                files, multi-row INSERTs with bound values, each below the server's
//                max_allowed_packet (NULL stays NULL, never '');
//   others       a prepared INSERT through Qt Sql (Firebird, ODBC).
// The key modes (update, append-update, delete) run prepared SELECT / UPDATE / INSERT /
// DELETE statements by the key fields through Qt Sql on every driver (on PostgreSQL each
// row under a savepoint, so that a refused row does not end the transaction). They are the
// statements of SqlCommandBuilder, as for the updatable query: a null key cell matches by
// "IS NULL".
//
// Values are bound or escaped by the driver's rules, never spliced into SQL text; field names
// are the catalog's and always quoted. The table name is quoted part by part as the catalog
// holds it (catalogTableName: an unquoted part in the database's folding case).
// Text cells go to the database as text, which converts them to the column's type.

#include "platform/db/BatchMove.h"

#include <memory>
#include <string>

namespace plat {

class Connection;
class Field;

namespace detail {
class BatchTablePath;
}

class BatchMoveSQLWriter : public BatchMoveWriter {
public:
    BatchMoveSQLWriter(Connection& connection, QString tableName);
    ~BatchMoveSQLWriter() override;

    // Rows per INSERT statement on the multi-row path (capped by the driver's placeholder
    // limit).
    int RowsPerStatement = 500;
    // False: every driver takes the Qt Sql prepared-statement path.
    bool UseFastPath = true;
    // SQLite's statements run on a thread of their own where a refusal may be told late (see
    // makeSqliteThreadPath); false: on the move's thread (tests compare the two).
    static bool SqliteThread;

    QStringList fieldNames() override;
    QStringList defaultKeyFields() override;
    void open(BatchMoveJob& job) override;
    void beginBlock() override;
    void writeRow(const BatchCell* const* cells, qint64 rowNo) override;
    void commitBlock() override;
    void settle() override;
    bool commitBehind() override;
    void rollbackBlock() noexcept override;
    void close() override;
    // Sends what the open block still holds, refused rows reported, without committing it
    // (commitBlock then only commits).
    void sendBlock();
    // The COPY path: rows given as their COPY lines (detail::appendCopyLine), the first
    // numbered firstRowNo and the others after it; false, nothing written, on another path.
    bool writeCopyLines(const char* lines, size_t size, qint64 rows, qint64 firstRowNo);

    // The path in use, for logs and tests: "sqlite3", "copy", "load-data", "multi-row",
    // "prepared", "keyed" (MariaDB's "load-data" turns into "multi-row" when the server
    // refuses local files).
    QString pathName() const;

private:
    Connection& m_connection;
    QString m_table;
    std::unique_ptr<detail::BatchTablePath> m_path;
    QString m_pathName;
    bool m_ownTransaction = false;
};

// The text PostgreSQL's COPY path sends for the value of a field of an integer, floating-point
// or date kind (digits; the fewest digits, with '.', that read back as the same double;
// "yyyy-MM-dd"), appended to out, so that the value can travel as a text cell made where the
// origin is read; false, with nothing appended, for a null field or a field of another kind.
bool appendCopyValueText(std::string& out, const Field& field);
// Whether the field's kind is one appendCopyValueText writes.
bool hasCopyValueText(const Field& field);

} // namespace plat
