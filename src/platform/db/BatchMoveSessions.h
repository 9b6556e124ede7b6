#pragma once
// Rows into one PostgreSQL or MariaDB table through several sessions at once. The move's
// blocks are gathered into chunks of whole blocks; each chunk goes to the next free session
// (a few wait their turn while every session is busy, so that the move need not), which sends
// it in a transaction of its own (COPY, LOAD DATA: the table writer's fast path) on a thread
// of its own. The move starts once one session is open; the others take chunks as they open.
// The chunks commit in the order of the rows: a session whose chunk the server has taken
// waits until every earlier chunk is committed before it commits, so that whatever moment the
// run ends at (a failure, a stop, the process killed) the table holds a prefix of whole
// blocks, as with one session.
//
// A chunk the server refuses is sent again block by block once every earlier chunk is
// committed, each block committed, up to the block that fails again, which is the failed
// block (failedBlockFirstRow): the table then holds the same rows as one session leaves. The
// later chunks are rolled back, and the move fails with the refused row's number and message
// as one session's does. The rows the move reports as written at a block's end are those it
// handed over; committedRows tells what is committed.
//
// Each session opens with the driver and parameters of the first (the run's connection) and
// takes its settings: client encoding, date style, time zone, search path (PostgreSQL);
// character sets, collation, time zone and sql_mode (MariaDB), read on the first at open().

#include "platform/db/BatchMove.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace plat {

class BatchMoveSessionLogins;
class Connection;

class BatchMoveSessionsWriter : public BatchMoveWriter {
public:
    // first: the run's open connection to the table's database; sessions: at least 2.
    BatchMoveSessionsWriter(Connection& first, QString tableName, int sessions);
    ~BatchMoveSessionsWriter() override;
    BatchMoveSessionsWriter(const BatchMoveSessionsWriter&) = delete;
    BatchMoveSessionsWriter& operator=(const BatchMoveSessionsWriter&) = delete;

    // A chunk ends at the end of the first block after it holds this many bytes.
    size_t ChunkBytes = size_t(2) << 20;
    // On the move's thread, as chunks commit: the number of the last row committed (of the
    // rows read) and the rows committed so far.
    std::function<void(qint64 lastRow, qint64 rows)> OnCommitted;

    int sessions() const { return m_sessions; }
    // Sessions logged in ahead (of the first's driver and parameters), which open() takes:
    // those beyond the sessions asked for end, and more log in when they are fewer.
    void takeLogins(std::shared_ptr<BatchMoveSessionLogins> logins);

    QStringList fieldNames() override;
    void open(BatchMoveJob& job) override;
    void beginBlock() override;
    void writeRow(const BatchCell* const* cells, qint64 rowNo) override;
    void commitBlock() override;
    void rollbackBlock() noexcept override;
    void finishMove() override;
    void close() override;
    qint64 committedRows() const override { return m_committedRows; }
    qint64 failedBlockFirstRow() const override { return m_failedBlockFirst; }

private:
    friend class BatchMoveSessionLogins;
    struct Shared;
    struct Chunk;
    std::unique_ptr<Chunk> newChunk();
    void dispatch();
    void dispatchShared();
    void poll();
    void tellCommitted();
    [[noreturn]] void throwFailure();
    void stopSessions() noexcept;

    Connection& m_first;
    QString m_table;
    int m_sessions = 2;
    BatchMoveJob* m_job = nullptr;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<BatchMoveSessionLogins> m_logins;
    std::unique_ptr<Chunk> m_chunk;
    // Where the open block began in m_chunk (to take it back) and its first row.
    size_t m_blockKept = 0, m_blockText = 0, m_blockValues = 0, m_blockRows = 0;
    qint64 m_blockFirstRow = 0;
    qint64 m_committedRows = 0;
    qint64 m_lastCommittedRow = 0;
    qint64 m_failedBlockFirst = 0;
};

// The logins of the sessions of a writer that may follow, made on their own threads while the
// run does other work (reads its origin), so that the writer finds its sessions open. Each
// thread, once its login ended, waits for the writer (takeLogins) or for the end of this,
// which closes the connections nobody took. A login that failed is made again, at the
// writer's start, as it would have been.
class BatchMoveSessionLogins {
public:
    // first: the run's open connection; sessions: the logins.
    BatchMoveSessionLogins(Connection& first, int sessions);
    ~BatchMoveSessionLogins();
    BatchMoveSessionLogins(const BatchMoveSessionLogins&) = delete;
    BatchMoveSessionLogins& operator=(const BatchMoveSessionLogins&) = delete;

    // Waits until every login ended: how many are connected (0 once a writer took them).
    int connected();

private:
    friend class BatchMoveSessionsWriter;
    // Ends the threads, closing the connections nobody took.
    void end() noexcept;
    std::shared_ptr<BatchMoveSessionsWriter::Shared> m_shared;
};

// What about a table keeps it to one session (its rows would differ, or the others could
// not write it): none, or the first that holds.
enum class SingleSessionCause {
    None,
    UniqueKey, // a primary key or a unique index
    SelfReference, // a foreign key to itself
    ServerNumbered, // a column the server numbers (serial, identity, auto_increment)
    Trigger,
    Temporary, // a temporary table (other sessions cannot see it)
    View,
    Rule, // a PostgreSQL rule
    Unreadable, // its catalog could not be read
};
// Reads the table's catalog on c (PostgreSQL or MariaDB; None on any other driver).
SingleSessionCause singleSessionCause(Connection& c, const QString& tableName);
// The connections the server has free for this user now (its limit less those open, and the
// user's and the database's own limits where set), ownSessions of those open counted as free
// (the run's logins ahead); -1 when it cannot be told.
int freeConnections(Connection& c, int ownSessions = 0);

} // namespace plat
