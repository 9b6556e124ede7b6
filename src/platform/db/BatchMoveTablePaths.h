#pragma once
// Internal to the table writer: one way of sending a block of rows to a table. Transactions
// are the writer's; a path sends rows and, when the database refuses one, reports it through
// the job (which throws to abort).

#include "platform/db/BatchMove.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

class Connection;

namespace detail {

struct BatchTableTarget {
    Connection* connection = nullptr;
    QString table; // ready for SQL text: every part quoted (catalogTableName)
    QStringList columns; // quoted column names, in the job's field order
    BatchMoveJob* job = nullptr;
    int rowsPerStatement = 500;
    // The largest statement the server takes (MariaDB's max_allowed_packet); 0: no limit
    // known. A multi-row statement stays below it.
    qint64 maxStatementBytes = 0;
    // The writer's hooks to undo the open block and open it again (a path that must resend
    // a refused block row by row).
    std::function<void()> restartBlock;
    // PostgreSQL ends a transaction at the first refused statement: statements that may fail
    // run under a savepoint of their own when an error handler may skip rows.
    bool rowSavepoints = false;
    // Each block is a savepoint of a transaction the writer did not open (false: each block is
    // a transaction of the writer's own).
    bool blockSavepoints = false;
    // A path may write on a thread of its own (SQLite).
    bool writerThread = true;
    // Firebird's Qt driver ties a prepared statement to the transaction it was prepared in:
    // statements are prepared again at the start of every block.
    bool prepareEachBlock = false;
    // Firebird's Qt driver writes a null bound to a NOT NULL column as the type's empty
    // value (an empty text, a zero): the columns (in the job's field order) whose null the
    // path refuses itself, as the other databases refuse it, with the message (empty: none).
    std::vector<QString> nullRefusals;
};

class BatchTablePath {
public:
    virtual ~BatchTablePath();
    virtual QString name() const = 0;
    // The block's transaction has started.
    virtual void beginBlock() { }
    virtual void writeRow(const BatchCell* const* cells, qint64 rowNo) = 0;
    // Rows as COPY lines made elsewhere (appendCopyLine), rows of them, the first numbered
    // firstRowNo and the others after it; false, with nothing written, where the path
    // takes its rows by writeRow only.
    virtual bool writeCopyLines(
        const char* /*lines*/, size_t /*size*/, qint64 /*rows*/, qint64 /*firstRowNo*/)
    {
        return false;
    }
    // Sends what the block still holds (bulk paths); refused rows go to the job.
    virtual void flush() { }
    // The block was rolled back: forget what it held.
    virtual void discard() noexcept { }
    // The path sets, ends and rolls back the blocks' savepoints itself, in order with its rows
    // (beginBlock, flush, discard), where the writer would run them on the connection.
    virtual bool writesBlocks() const { return false; }
    // See BatchMoveWriter::settle.
    virtual void settle() { }
    // See BatchMoveWriter::commitBehind (only where the blocks are savepoints of the
    // caller's transaction).
    virtual bool commitBehind() { return false; }
};

QString insertSql(const BatchTableTarget& t, int rows);

class SqliteHeldRows;
// The cell held as the SQLite paths bind it (texts as they are, numbers as numbers, dates in
// the text the record-by-record path stores).
void holdSqliteCell(SqliteHeldRows& held, const BatchCell& c);
// The statement of sql on the SQLite paths' handle; a statement SQLite refuses fails the
// target's connection with SQLite's message and the text.
sqlite3_stmt* prepareSqlite(sqlite3* db, const BatchTableTarget& t, const QByteArray& sql);

std::unique_ptr<BatchTablePath> makeSqlitePath(const BatchTableTarget& t);
// The SQLite path whose statements, savepoints included, run on a thread of its own.
std::unique_ptr<BatchTablePath> makeSqliteThreadPath(const BatchTableTarget& t);
std::unique_ptr<BatchTablePath> makePgCopyPath(const BatchTableTarget& t);
// The COPY text line (text format, NULL as \N) of a row's cells, as the COPY path sends it.
void appendCopyLine(std::string& out, const BatchCell* const* cells, qsizetype columns);
std::unique_ptr<BatchTablePath> makeMultiRowPath(const BatchTableTarget& t);
std::unique_ptr<BatchTablePath> makeLoadDataPath(const BatchTableTarget& t);
std::unique_ptr<BatchTablePath> makePreparedPath(const BatchTableTarget& t);
std::unique_ptr<BatchTablePath> makeKeyedPath(const BatchTableTarget& t);

} // namespace detail
} // namespace plat
