// The table writer's SQLite path whose statements run on a thread of its own: the move holds
// each statement's rows and hands them on, and the thread binds and runs them, with the
// savepoint that opens each block and the release that ends it, in the order the move gave
// them. The move's thread then does no SQLite work of its own: reading, the rules and holding
// the values go on while the database writes.
//
// A refused row stops the thread where it is, in its block, whose savepoint stays open; the
// rows handed after it are not written. The move hears of it at its next call (a row, a
// block, the connection's next statement or commit): the path tells the refused block's first
// row and the rows written before it, then reports the row, which aborts the move (the path
// is used only without an error handler), and the move's rollback takes the refused block
// back to its savepoint. The thread has the connection to itself while it writes: every
// other use of the connection waits for what was handed (PendingWrites), and a rollback of
// the transaction drops it.
//
// The move's commit every second may run on the thread too (commitBehind): a COMMIT after the
// rows handed before it, then a BEGIN, so that the move reads and converts on while SQLite
// waits for the disk. The connection's transaction goes on as far as it knows; what is
// stored in the end is the same, since a refusal stops the thread before any later commit:
// the blocks before the refused one are in the open transaction, and the move's closing
// commit makes them final as it does when it commits itself. A COMMIT that fails takes back
// what it would have made final, and is told as a block refused late from the first block
// after the commit before it.

#include "platform/db/BatchMoveTablePaths.h"
#include "platform/db/Connection.h"
#include "platform/db/NativeText.h"
#include "platform/db/SqliteRows.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace plat::detail {

namespace {

// Statements handed on and not yet written, at most: the move waits for the thread beyond,
// until half of them are written. The thread, once idle, waits for a few to be handed (or for
// the move to wait for it), so that neither side wakes the other for every statement.
constexpr size_t kQueuedPieces = 128;
constexpr size_t kWakePieces = 8;

const char kSavepoint[] = "SAVEPOINT calpurna_bm_block";
const char kRelease[] = "RELEASE SAVEPOINT calpurna_bm_block";
const char kRollbackTo[] = "ROLLBACK TO SAVEPOINT calpurna_bm_block";
const char kCommit[] = "COMMIT";
const char kBegin[] = "BEGIN";
const char kRollback[] = "ROLLBACK";

class SqliteThreadPath : public BatchTablePath, private PendingWrites {
public:
    explicit SqliteThreadPath(const BatchTableTarget& t)
        : m_t(t)
        , m_columns(int(t.columns.size()))
    {
        m_db = native::handleOf<sqlite3>(*t.connection, "sqlite3*");
        if (!m_db)
            t.connection->fail(QStringLiteral("The connection offers no sqlite3* handle"));
        try {
            sqlite3_stmt* one = prepare(insertSql(m_t, 1).toUtf8());
            const int rowsPer = sqliteRowsPerStatement(m_db, m_columns);
            sqlite3_stmt* many = nullptr;
            if (rowsPer > 1) {
                try {
                    many = prepare(insertSql(m_t, rowsPer).toUtf8());
                } catch (...) {
                    sqlite3_finalize(one);
                    throw;
                }
            }
            m_writer.set(m_db, m_columns, one, true, many, rowsPer);
            m_savepoint = prepare(kSavepoint);
            m_release = prepare(kRelease);
            m_rollbackTo = prepare(kRollbackTo);
            m_commit = prepare(kCommit);
            m_begin = prepare(kBegin);
            m_rollback = prepare(kRollback);
        } catch (...) {
            finalize();
            throw;
        }
        m_building = newPiece();
    }

    ~SqliteThreadPath() override
    {
        // What was handed is written, as the move's thread would have written it already; a
        // refusal no one heard of leaves the transaction unable to commit.
        drain();
        if (m_failed.load(std::memory_order_acquire) && !m_reported && m_registered)
            m_t.connection->markTransactionIncomplete(m_message);
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_work.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_registered)
            m_t.connection->clearPendingWrites(this);
        finalize();
    }

    QString name() const override { return QStringLiteral("sqlite3"); }
    bool writesBlocks() const override { return true; }

    void beginBlock() override
    {
        checkFailure();
        if (!m_registered) {
            m_t.connection->setPendingWrites(this);
            m_registered = true;
        }
        m_savepointDue = true;
        m_blockFirstRow = m_t.job->blockFirstRow;
        // The connection committed (or began) on its own, which waited for the thread: what
        // was written before is final.
        if (const quint64 serial = m_t.connection->transactionSerial(); serial != m_serial) {
            m_serial = serial;
            m_insertedCommitted = m_insertedDone;
            m_uncommittedFirstRow = 0;
        }
    }

    void writeRow(const BatchCell* const* cells, qint64 rowNo) override
    {
        checkFailure();
        Piece& p = *m_building;
        for (int i = 0; i < m_columns; ++i)
            holdSqliteCell(p.values, *cells[i]);
        p.rowNos.push_back(rowNo);
        if (int(p.rowNos.size()) >= m_writer.rowsPer())
            hand(false);
    }

    void flush() override
    {
        hand(true);
        checkFailure();
    }

    void settle() override
    {
        drain();
        checkFailure();
    }

    bool commitBehind() override
    {
        checkFailure();
        if (!m_registered)
            return false;
        m_commitDue = true;
        hand(false);
        return true;
    }

    void discard() noexcept override
    {
        m_building->clear();
        m_savepointDue = false;
        drain();
        // The thread is idle: the open block (the refused one, or the one the move rolls back)
        // goes back to its savepoint.
        if (m_savepointOpen) {
            step(m_rollbackTo);
            step(m_release);
            m_savepointOpen = false;
        }
        m_failed.store(false, std::memory_order_relaxed);
        m_reported = false;
    }

private:
    struct Piece {
        SqliteHeldRows values;
        std::vector<qint64> rowNos;
        bool savepoint = false; // the block opens before the rows
        bool release = false; // and ends after them
        bool commit = false; // the transaction commits after them, and a new one begins
        qint64 blockFirstRow = 0;
        void clear()
        {
            values.clear();
            rowNos.clear();
            savepoint = false;
            release = false;
            commit = false;
        }
    };

    std::unique_ptr<Piece> newPiece() const
    {
        auto p = std::make_unique<Piece>();
        p->values.reserve(size_t(m_writer.rowsPer()) * size_t(m_columns));
        p->rowNos.reserve(size_t(m_writer.rowsPer()));
        return p;
    }

    sqlite3_stmt* prepare(const QByteArray& sql) { return prepareSqlite(m_db, m_t, sql); }

    void finalize() noexcept
    {
        m_writer.reset();
        for (sqlite3_stmt* s :
            { m_savepoint, m_release, m_rollbackTo, m_commit, m_begin, m_rollback })
            sqlite3_finalize(s);
        m_savepoint = m_release = m_rollbackTo = m_commit = m_begin = m_rollback = nullptr;
    }

    // Runs a statement without rows; SQLite's result.
    static int step(sqlite3_stmt* stmt) noexcept
    {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc;
    }

    // The statement's rows held so far go to the thread, with the block's savepoint when it
    // has not been set yet, (end) the block's release, and the commit asked for.
    void hand(bool end)
    {
        Piece& p = *m_building;
        p.savepoint = std::exchange(m_savepointDue, false);
        p.release = end;
        p.commit = std::exchange(m_commitDue, false);
        p.blockFirstRow = m_blockFirstRow;
        if (p.rowNos.empty() && !p.savepoint && !p.release && !p.commit)
            return;
        const auto rows = qint64(p.rowNos.size());
        std::unique_ptr<Piece> next;
        bool wake = false;
        {
            std::unique_lock lock(m_mutex);
            if (m_queue.size() >= kQueuedPieces) {
                m_roomWanted = true;
                m_done.wait(lock, [this] {
                    return m_queue.size() <= kQueuedPieces / 2
                        || m_failed.load(std::memory_order_relaxed);
                });
                m_roomWanted = false;
            }
            // After a refusal nothing more is written: the move hears of it below.
            if (m_failed.load(std::memory_order_relaxed)) {
                p.clear();
                return;
            }
            m_queue.push_back(std::move(m_building));
            wake = m_idle && m_queue.size() >= kWakePieces;
            if (!m_spare.empty()) {
                next = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        if (wake)
            m_work.notify_one();
        m_building = next ? std::move(next) : newPiece();
        // Counted as the move hands them: a refusal aborts the move, which then counts only
        // what the thread wrote before the refused block.
        m_t.job->blockInserted += rows;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }

    // Waits until the thread has written what was handed (or stopped at a refusal).
    void drain() noexcept
    {
        std::unique_lock lock(m_mutex);
        if (m_queue.empty() && !m_busy)
            return;
        m_draining = true;
        m_work.notify_one();
        m_done.wait(lock, [this] { return m_queue.empty() && !m_busy; });
        m_draining = false;
    }

    // A refusal the move has not heard of yet is reported (it throws).
    void checkFailure()
    {
        if (!m_failed.load(std::memory_order_acquire) || m_reported)
            return;
        drain();
        m_reported = true;
        m_t.job->blockRefusedLate(m_failedBlockFirstRow, m_insertedBefore);
        if (m_failedRow > 0)
            m_t.job->rowFailed(m_failedRow, m_message);
        m_t.connection->fail(
            m_t.connection->driver().caption + QStringLiteral(": ") + m_message, m_failedSql);
    }

    void run()
    {
        for (;;) {
            std::unique_ptr<Piece> p;
            bool wake = false;
            {
                std::unique_lock lock(m_mutex);
                if (m_queue.empty()) {
                    m_idle = true;
                    m_work.wait(lock, [this] {
                        return m_quit || m_queue.size() >= kWakePieces
                            || (m_draining && !m_queue.empty());
                    });
                    m_idle = false;
                    if (m_queue.empty())
                        return;
                }
                p = std::move(m_queue.front());
                m_queue.pop_front();
                m_busy = true;
            }
            if (!m_failed.load(std::memory_order_relaxed))
                write(*p);
            p->clear();
            {
                const std::lock_guard lock(m_mutex);
                m_spare.push_back(std::move(p));
                m_busy = false;
                wake = (m_draining && m_queue.empty())
                    || (m_roomWanted
                        && (m_queue.size() <= kQueuedPieces / 2
                            || m_failed.load(std::memory_order_relaxed)));
            }
            if (wake)
                m_done.notify_all();
        }
    }

    // On the thread: the piece's savepoint, rows, release and commit.
    void write(const Piece& p)
    {
        if (p.savepoint) {
            if (step(m_savepoint) != SQLITE_DONE) {
                statementFailed(kSavepoint, p.blockFirstRow);
                return;
            }
            m_savepointOpen = true;
            m_openBlockFirstRow = p.blockFirstRow;
            m_insertedInBlock = 0;
            if (m_uncommittedFirstRow == 0)
                m_uncommittedFirstRow = p.blockFirstRow;
        }
        bool refused = false;
        m_writer.write(
            p.values, p.rowNos.size(), [this](size_t n) { m_insertedInBlock += qint64(n); },
            [&](size_t r, const QString& message) {
                refused = true;
                m_failedRow = p.rowNos[r];
                m_message = message;
                m_failedBlockFirstRow = m_openBlockFirstRow;
                m_insertedBefore = m_insertedDone;
                m_failed.store(true, std::memory_order_release);
                return false;
            });
        if (refused)
            return;
        if (p.release) {
            if (step(m_release) != SQLITE_DONE) {
                statementFailed(kRelease, m_openBlockFirstRow);
                return;
            }
            m_savepointOpen = false;
            m_insertedDone += m_insertedInBlock;
            m_insertedInBlock = 0;
        }
        if (p.commit)
            commit();
    }

    // On the thread, between blocks: the transaction commits and the next one begins.
    void commit()
    {
        if (step(m_commit) != SQLITE_DONE) {
            // Nothing since the last commit is final: it is taken back (SQLite may have
            // kept the transaction open), and the connection's transaction goes on empty.
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            if (sqlite3_get_autocommit(m_db) == 0)
                step(m_rollback);
            step(m_begin);
            m_failedRow = 0;
            m_message = QStringLiteral("commit failed: ") + message;
            m_failedSql = QString::fromLatin1(kCommit);
            m_failedBlockFirstRow = m_uncommittedFirstRow;
            m_insertedBefore = m_insertedCommitted;
            m_insertedDone = m_insertedCommitted;
            m_failed.store(true, std::memory_order_release);
            return;
        }
        m_insertedCommitted = m_insertedDone;
        m_uncommittedFirstRow = 0;
        if (step(m_begin) != SQLITE_DONE)
            statementFailed(kBegin, 0);
    }

    void statementFailed(const char* sql, qint64 blockFirstRow)
    {
        m_failedRow = 0;
        m_message = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_failedSql = QString::fromLatin1(sql);
        m_failedBlockFirstRow = blockFirstRow;
        m_insertedBefore = m_insertedDone;
        m_failed.store(true, std::memory_order_release);
    }

    // PendingWrites: every other use of the connection comes after what was handed.
    void sendPending() override
    {
        drain();
        checkFailure();
    }
    void waitForStatement() noexcept override { drain(); }
    // The transaction ends without them (the connection has unregistered the path).
    void dropPending() noexcept override
    {
        m_registered = false;
        m_building->clear();
        m_savepointDue = false;
        {
            std::unique_lock lock(m_mutex);
            for (auto& p : m_queue) {
                p->clear();
                m_spare.push_back(std::move(p));
            }
            m_queue.clear();
            m_draining = true;
            m_done.wait(lock, [this] { return !m_busy; });
            m_draining = false;
        }
        m_savepointOpen = false;
    }

    BatchTableTarget m_t;
    int m_columns = 0;
    sqlite3* m_db = nullptr;
    SqliteRowWriter m_writer;
    sqlite3_stmt* m_savepoint = nullptr;
    sqlite3_stmt* m_release = nullptr;
    sqlite3_stmt* m_rollbackTo = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
    bool m_registered = false;

    // The move's side.
    std::unique_ptr<Piece> m_building;
    bool m_savepointDue = false;
    bool m_commitDue = false;
    quint64 m_serial = 0; // of the connection's transaction the last block began in
    qint64 m_blockFirstRow = 0;
    bool m_reported = false;

    std::mutex m_mutex;
    std::condition_variable m_work; // the thread waits for pieces
    std::condition_variable m_done; // the move waits for room, or for the thread to be idle
    std::deque<std::unique_ptr<Piece>> m_queue;
    std::vector<std::unique_ptr<Piece>> m_spare;
    bool m_busy = false; // the thread is writing a piece
    bool m_idle = false; // the thread waits for pieces
    bool m_draining = false; // the move waits for the thread to be idle
    bool m_roomWanted = false; // the move waits for room
    bool m_quit = false;
    std::thread m_thread;

    // The thread's side, read by the move once the thread is idle.
    std::atomic<bool> m_failed { false };
    bool m_savepointOpen = false;
    qint64 m_openBlockFirstRow = 0;
    qint64 m_insertedInBlock = 0;
    qint64 m_insertedDone = 0; // in the blocks released
    qint64 m_insertedCommitted = 0; // in the blocks committed on the thread
    qint64 m_uncommittedFirstRow = 0; // of the first block since the thread's last commit
    qint64 m_failedRow = 0; // 0: a statement of the blocks failed
    qint64 m_failedBlockFirstRow = 0;
    qint64 m_insertedBefore = 0;
    QString m_message;
    QString m_failedSql;
};

} // namespace

std::unique_ptr<BatchTablePath> makeSqliteThreadPath(const BatchTableTarget& t)
{
    return std::make_unique<SqliteThreadPath>(t);
}

} // namespace plat::detail
