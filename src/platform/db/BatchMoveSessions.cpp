#include "platform/db/BatchMoveSessions.h"

#include "platform/db/BatchMoveSQLWriter.h"
#include "platform/db/BatchMoveTablePaths.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"

#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace plat {

namespace {

constexpr qint32 kNullCell = -1;
constexpr qint32 kValueCell = -2;

// A cell of a kept row: a text at offset of its size in the chunk's text, null, or the value
// at offset in the chunk's values.
struct KeptCell {
    quint32 offset;
    qint32 size;
};

// A statement that gives a new session one of the first session's settings.
struct Setting {
    QString sql;
    QVariantList values;
};

std::vector<Setting> sessionSettings(Connection& first)
{
    std::vector<Setting> out;
    switch (first.driver().kind) {
    case DriverKind::PostgreSQL: {
        const QList<QVariantList> rows
            = first.queryRows(QStringLiteral("SELECT current_setting('client_encoding'), "
                                             "current_setting('DateStyle'), "
                                             "current_setting('TimeZone'), "
                                             "current_setting('search_path'), "
                                             "current_setting('IntervalStyle')"));
        if (!rows.isEmpty())
            out.push_back({ QStringLiteral("SELECT set_config('client_encoding', ?, false), "
                                           "set_config('DateStyle', ?, false), "
                                           "set_config('TimeZone', ?, false), "
                                           "set_config('search_path', ?, false), "
                                           "set_config('IntervalStyle', ?, false)"),
                rows.front() });
        break;
    }
    case DriverKind::MySQL: {
        const QList<QVariantList> rows = first.queryRows(
            QStringLiteral("SELECT @@SESSION.character_set_client, "
                           "@@SESSION.character_set_connection, @@SESSION.collation_connection, "
                           "@@SESSION.time_zone, @@SESSION.sql_mode"));
        if (!rows.isEmpty())
            out.push_back({ QStringLiteral("SET SESSION character_set_client = ?, "
                                           "character_set_connection = ?, "
                                           "collation_connection = ?, time_zone = ?, sql_mode = ?"),
                rows.front() });
        break;
    }
    default:
        break;
    }
    return out;
}

// MariaDB sessions open and close one at a time: Qt's MySQL driver counts its connections
// in a plain static, which several threads would update at once. PostgreSQL's driver keeps
// nothing of the kind, so its sessions open side by side, each paying its own login.
std::mutex& openingMutex()
{
    static std::mutex m;
    return m;
}

std::unique_lock<std::mutex> driverLock(DriverKind kind)
{
    if (kind == DriverKind::PostgreSQL)
        return {};
    return std::unique_lock<std::mutex>(openingMutex());
}

// Chunks handed over beyond one a session: the move goes on gathering the next ones while
// every session is busy, so that a session that commits finds its next chunk ready.
constexpr int kQueuedChunks = 2;

} // namespace

struct BatchMoveSessionsWriter::Chunk {
    qint64 seq = 0;
    // The rows' cells, or (PostgreSQL) none: text then holds the rows' COPY lines, made as
    // the move writes them, which the session sends as they are.
    std::vector<KeptCell> kept;
    std::string text;
    std::vector<QVariant> values;
    std::vector<qint64> rowNos;
    // The end (in rows) and the first row of each whole block.
    std::vector<size_t> blockEnds;
    std::vector<qint64> blockFirst;
    // The end of each whole block in text.
    std::vector<size_t> blockBytes;

    size_t bytes() const
    {
        return text.size() + kept.size() * sizeof(KeptCell) + values.size() * sizeof(QVariant)
            + rowNos.size() * sizeof(qint64);
    }
    // Empty again, its buffers kept for the next chunk.
    void clear() noexcept
    {
        kept.clear();
        text.clear();
        values.clear();
        rowNos.clear();
        blockEnds.clear();
        blockFirst.clear();
        blockBytes.clear();
    }
};

struct BatchMoveSessionsWriter::Shared {
    static constexpr qint64 kNone = std::numeric_limits<qint64>::max();

    // Set before the threads start, read-only afterwards.
    QString driver;
    DriverKind kind = DriverKind::MySQL;
    QStringList params;
    // Set (under the mutex) before the sessions start, read-only afterwards: for sessions
    // logged in ahead, when the writer takes them.
    QString table;
    QStringList fields;
    int commitCount = 200;
    // The chunks hold COPY lines, not cells.
    bool copyLines = false;
    std::vector<Setting> settings;
    // The sessions that write: the threads from this one on end without writing (logins
    // ahead beyond those the writer asked for).
    int sessions = 0;

    std::mutex mutex;
    // The writer has set what the sessions write and how (always, for sessions it started
    // itself); until then a thread logged in ahead waits.
    bool started = true;
    // Logins ahead that ended, and those connected.
    int loginsEnded = 0;
    int loggedIn = 0;
    std::condition_variable changed;
    std::deque<std::unique_ptr<Chunk>> queue;
    // Chunks done with, emptied, for the move to fill again (their memory already in use).
    std::vector<std::unique_ptr<Chunk>> spare;
    // Chunks handed over and not yet done (committed, refused or dropped).
    int outstanding = 0;
    int opened = 0;
    int reported = 0;
    QString openFailure;
    bool closing = false;
    // Sessions drop what they have not committed and end (the move went away unsettled).
    bool abandon = false;
    qint64 nextSeq = 0;
    qint64 committedSeq = 0;
    qint64 committedRows = 0;
    qint64 lastRow = 0;
    // Each commit since the move last looked (its last row, the rows committed by then), so
    // that every commit is told, however many came between two looks.
    std::vector<std::pair<qint64, qint64>> commits;
    qint64 failedSeq = kNone;
    QString failure;
    QString failedStatement;
    qint64 failedRow = 0;
    qint64 failedBlockFirst = 0;
    std::vector<std::thread> threads;

    // One session's life, on its thread (the index-th).
    void run(int index);
    // A login made before the writer starts, on the session's thread: the connection, or null
    // when it failed (the session then logs in as it would have).
    std::unique_ptr<Connection> loginAhead() const;
    // Blocks [from, to) of the chunk into the open block of w.
    void writeBlocks(BatchMoveSQLWriter& w, const Chunk& c, size_t from, size_t to) const;
    // The chunk is settled (committed, refused or dropped): it goes back to the spares.
    void done(std::unique_ptr<Chunk> chunk)
    {
        --outstanding;
        if (chunk && spare.size() < size_t(sessions) + size_t(kQueuedChunks)) {
            chunk->clear();
            spare.push_back(std::move(chunk));
        }
        changed.notify_all();
    }
};

void BatchMoveSessionsWriter::Shared::writeBlocks(
    BatchMoveSQLWriter& w, const Chunk& c, size_t fromBlock, size_t toBlock) const
{
    if (toBlock <= fromBlock)
        return;
    const size_t from = fromBlock > 0 ? c.blockEnds[fromBlock - 1] : 0;
    const size_t to = c.blockEnds[toBlock - 1];
    if (copyLines) {
        const size_t start = fromBlock > 0 ? c.blockBytes[fromBlock - 1] : 0;
        if (!w.writeCopyLines(c.text.data() + start, c.blockBytes[toBlock - 1] - start,
                qint64(to - from), c.blockFirst[fromBlock]))
            throw DataSetError(QStringLiteral("The session's table writer takes no COPY lines"));
        return;
    }
    const size_t columns = size_t(fields.size());
    std::vector<BatchCell> cells(columns);
    std::vector<const BatchCell*> ptrs(columns);
    for (size_t i = 0; i < columns; ++i)
        ptrs[i] = &cells[i];
    for (size_t row = from; row < to; ++row) {
        for (size_t i = 0; i < columns; ++i) {
            const KeptCell& k = c.kept[row * columns + i];
            BatchCell& cell = cells[i];
            cell.text = nullptr;
            cell.size = 0;
            if (cell.value.isValid())
                cell.value = QVariant();
            if (k.size == kNullCell) {
                cell.kind = BatchCell::Null;
            } else if (k.size == kValueCell) {
                cell.kind = BatchCell::Value;
                cell.value = c.values[k.offset];
            } else {
                cell.kind = BatchCell::Text;
                cell.text = c.text.data() + k.offset;
                cell.size = k.size;
            }
        }
        w.writeRow(ptrs.data(), c.rowNos[row]);
    }
}

std::unique_ptr<Connection> BatchMoveSessionsWriter::Shared::loginAhead() const
{
    try {
        const std::unique_lock<std::mutex> opening = driverLock(kind);
        auto c = std::make_unique<Connection>();
        c->setDriverName(driver);
        c->setParams(params);
        c->Open();
        return c;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void BatchMoveSessionsWriter::Shared::run(int index)
{
    std::unique_ptr<Connection> connection;
    std::unique_ptr<BatchMoveSQLWriter> writer;
    BatchMoveJob job;
    qint64 refusedRow = 0;
    bool ahead = false;
    {
        const std::lock_guard<std::mutex> l(mutex);
        ahead = !started;
    }
    if (ahead) {
        connection = loginAhead();
        std::unique_lock<std::mutex> l(mutex);
        ++loginsEnded;
        if (connection)
            ++loggedIn;
        changed.notify_all();
        changed.wait(l, [&] { return started || closing; });
        if (!started || index >= sessions) {
            l.unlock();
            const std::unique_lock<std::mutex> closingLock = driverLock(kind);
            connection.reset();
            return;
        }
    }
    try {
        const std::unique_lock<std::mutex> opening = driverLock(kind);
        if (!connection) {
            connection = std::make_unique<Connection>();
            connection->setDriverName(driver);
            connection->setParams(params);
            connection->Open();
        }
        for (const Setting& s : settings)
            connection->queryRows(s.sql, s.values);
        job.fieldNames = fields;
        job.mode = BatchMoveMode::dmAppend;
        job.commitCount = commitCount;
        job.reportFailedRowsTo(&refusedRow);
        writer = std::make_unique<BatchMoveSQLWriter>(*connection, table);
        writer->open(job);
    } catch (const std::exception& e) {
        {
            const std::unique_lock<std::mutex> closing = driverLock(kind);
            writer.reset();
            connection.reset();
        }
        const std::lock_guard<std::mutex> l(mutex);
        ++reported;
        if (openFailure.isEmpty())
            openFailure = QString::fromUtf8(e.what());
        changed.notify_all();
        return;
    }
    {
        const std::lock_guard<std::mutex> l(mutex);
        ++opened;
        ++reported;
        changed.notify_all();
    }

    for (;;) {
        std::unique_ptr<Chunk> chunk;
        {
            std::unique_lock<std::mutex> l(mutex);
            changed.wait(l, [&] { return closing || !queue.empty(); });
            if (queue.empty())
                break;
            chunk = std::move(queue.front());
            queue.pop_front();
            if (chunk->seq > failedSeq || abandon) {
                done(std::move(chunk));
                continue;
            }
        }
        const size_t rows = chunk->rowNos.size();
        bool sent = false;
        try {
            writer->beginBlock();
            writeBlocks(*writer, *chunk, 0, chunk->blockEnds.size());
            writer->sendBlock();
            sent = true;
        } catch (const std::exception&) {
            writer->rollbackBlock();
        }
        {
            std::unique_lock<std::mutex> l(mutex);
            changed.wait(l, [&] {
                return committedSeq == chunk->seq - 1 || failedSeq < chunk->seq || abandon;
            });
            if (failedSeq < chunk->seq || abandon) {
                l.unlock();
                if (sent)
                    writer->rollbackBlock();
                l.lock();
                done(std::move(chunk));
                continue;
            }
        }
        // Every earlier chunk is committed: this one's turn.
        if (sent) {
            try {
                writer->commitBlock();
                const std::lock_guard<std::mutex> l(mutex);
                committedSeq = chunk->seq;
                committedRows += qint64(rows);
                lastRow = chunk->rowNos.back();
                if (rows > 0)
                    commits.emplace_back(lastRow, committedRows);
                done(std::move(chunk));
                continue;
            } catch (const std::exception&) {
                writer->rollbackBlock();
            }
        }
        // Refused: block by block, each committed, up to the block refused again.
        size_t from = 0;
        bool failed = false;
        for (size_t b = 0; b < chunk->blockEnds.size() && !failed; ++b) {
            const size_t to = chunk->blockEnds[b];
            refusedRow = 0;
            try {
                writer->beginBlock();
                writeBlocks(*writer, *chunk, b, b + 1);
                writer->commitBlock();
                const std::lock_guard<std::mutex> l(mutex);
                committedRows += qint64(to - from);
                if (to > from) {
                    lastRow = chunk->rowNos[to - 1];
                    commits.emplace_back(lastRow, committedRows);
                }
                changed.notify_all();
            } catch (const std::exception& e) {
                writer->rollbackBlock();
                const auto* db = dynamic_cast<const DatabaseError*>(&e);
                const std::lock_guard<std::mutex> l(mutex);
                failed = true;
                failedSeq = chunk->seq;
                failure = QString::fromUtf8(e.what());
                if (const auto* err = dynamic_cast<const Error*>(&e))
                    failure = err->message();
                failedStatement = db ? db->statement() : QString();
                failedRow = refusedRow;
                failedBlockFirst = chunk->blockFirst[b];
            }
            from = to;
        }
        const std::lock_guard<std::mutex> l(mutex);
        if (!failed)
            committedSeq = chunk->seq;
        done(std::move(chunk));
    }
    writer.reset();
    try {
        if (connection && connection->InTransaction())
            connection->Rollback();
    } catch (...) {
    }
    const std::unique_lock<std::mutex> closing = driverLock(kind);
    connection.reset();
}

BatchMoveSessionsWriter::BatchMoveSessionsWriter(Connection& first, QString tableName, int sessions)
    : m_first(first)
    , m_table(std::move(tableName))
    , m_sessions(std::max(2, sessions))
{
}

BatchMoveSessionsWriter::~BatchMoveSessionsWriter()
{
    stopSessions();
}

QStringList BatchMoveSessionsWriter::fieldNames()
{
    if (!m_first.Connected())
        m_first.Open();
    QStringList names;
    for (const ColumnInfo& c : m_first.fields(m_table))
        names << c.name;
    if (names.isEmpty())
        m_first.fail(QStringLiteral("Table %1 not found or without columns").arg(m_table));
    return names;
}

void BatchMoveSessionsWriter::takeLogins(std::shared_ptr<BatchMoveSessionLogins> logins)
{
    m_logins = std::move(logins);
}

void BatchMoveSessionsWriter::open(BatchMoveJob& job)
{
    // A refused row the move would skip needs the row-by-row resend of one session.
    if (job.hasErrorHandler())
        throw DataSetError(QStringLiteral("Several sessions cannot skip refused rows"));
    m_job = &job;
    if (!m_first.Connected())
        m_first.Open();
    // The sessions logged in ahead with the first's driver and parameters, when there are
    // any: their threads write. (Others end here.)
    std::shared_ptr<Shared> shared;
    if (m_logins && m_logins->m_shared && m_logins->m_shared->driver == m_first.DriverName()
        && m_logins->m_shared->params == m_first.Params())
        shared = std::move(m_logins->m_shared);
    m_logins.reset();
    const bool ahead = shared != nullptr;
    if (!ahead) {
        shared = std::make_shared<Shared>();
        shared->driver = m_first.DriverName();
        shared->kind = m_first.driver().kind;
        shared->params = m_first.Params();
    }
    std::vector<Setting> settings = sessionSettings(m_first);
    m_shared = shared;
    {
        // (The threads are all made before any of them looks at the list.)
        const std::lock_guard<std::mutex> l(shared->mutex);
        shared->table = m_table;
        shared->fields = job.fieldNames;
        shared->commitCount = job.commitCount;
        shared->copyLines = shared->kind == DriverKind::PostgreSQL;
        shared->settings = std::move(settings);
        shared->sessions = m_sessions;
        shared->started = true;
        for (int i = int(shared->threads.size()); i < m_sessions; ++i)
            shared->threads.emplace_back([shared, i] { shared->run(i); });
        shared->changed.notify_all();
    }
    // The move starts once one session is open: the others join as they open. The sessions
    // that open carry the move; none: it cannot start.
    std::unique_lock<std::mutex> l(shared->mutex);
    shared->changed.wait(l, [&] { return shared->opened > 0 || shared->reported == m_sessions; });
    if (shared->opened == 0) {
        const QString why = shared->openFailure;
        l.unlock();
        stopSessions();
        throw DatabaseError(why);
    }
    l.unlock();
    m_chunk = newChunk();
    m_committedRows = 0;
    m_lastCommittedRow = 0;
    m_failedBlockFirst = 0;
}

void BatchMoveSessionsWriter::beginBlock()
{
    m_blockKept = m_chunk->kept.size();
    m_blockText = m_chunk->text.size();
    m_blockValues = m_chunk->values.size();
    m_blockRows = m_chunk->rowNos.size();
    m_blockFirstRow = 0;
}

void BatchMoveSessionsWriter::writeRow(const BatchCell* const* cells, qint64 rowNo)
{
    Chunk& c = *m_chunk;
    if (c.rowNos.size() == m_blockRows)
        m_blockFirstRow = rowNo;
    const qsizetype columns = m_job->fieldNames.size();
    if (m_shared->copyLines) {
        detail::appendCopyLine(c.text, cells, columns);
        c.rowNos.push_back(rowNo);
        return;
    }
    for (qsizetype i = 0; i < columns; ++i) {
        const BatchCell& cell = *cells[i];
        if (cell.isNull()) {
            c.kept.push_back({ 0, kNullCell });
        } else if (cell.kind == BatchCell::Text) {
            c.kept.push_back({ quint32(c.text.size()), qint32(cell.size) });
            c.text.append(cell.text, size_t(cell.size));
        } else {
            c.kept.push_back({ quint32(c.values.size()), kValueCell });
            c.values.push_back(cell.value);
        }
    }
    c.rowNos.push_back(rowNo);
}

void BatchMoveSessionsWriter::commitBlock()
{
    Chunk& c = *m_chunk;
    const size_t rows = c.rowNos.size() - m_blockRows;
    if (rows > 0) {
        c.blockEnds.push_back(c.rowNos.size());
        c.blockFirst.push_back(m_blockFirstRow);
        c.blockBytes.push_back(c.text.size());
        m_job->blockInserted += qint64(rows);
    }
    m_blockRows = c.rowNos.size();
    m_blockKept = c.kept.size();
    m_blockText = c.text.size();
    m_blockValues = c.values.size();
    if (c.bytes() >= ChunkBytes)
        dispatch();
    poll();
}

// A chunk to fill: a spare one, or a new one with room for a whole chunk's rows (the room
// is only reserved: the pages come as they are written).
std::unique_ptr<BatchMoveSessionsWriter::Chunk> BatchMoveSessionsWriter::newChunk()
{
    {
        const std::lock_guard<std::mutex> l(m_shared->mutex);
        if (!m_shared->spare.empty()) {
            std::unique_ptr<Chunk> c = std::move(m_shared->spare.back());
            m_shared->spare.pop_back();
            return c;
        }
    }
    auto c = std::make_unique<Chunk>();
    c->text.reserve(ChunkBytes);
    c->kept.reserve(ChunkBytes / sizeof(KeptCell) / 2);
    return c;
}

// Hands the chunk's whole blocks to the sessions, once there is room for it among those
// handed over: the sessions' own and a few queued.
void BatchMoveSessionsWriter::dispatch()
{
    if (m_chunk->blockEnds.empty())
        return;
    Shared& s = *m_shared;
    {
        std::unique_lock<std::mutex> l(s.mutex);
        s.changed.wait(l, [&] {
            return s.outstanding < m_sessions + kQueuedChunks || s.failedSeq != Shared::kNone;
        });
        if (s.failedSeq != Shared::kNone)
            return;
        m_chunk->seq = ++s.nextSeq;
        s.queue.push_back(std::move(m_chunk));
        ++s.outstanding;
        s.changed.notify_all();
    }
    m_chunk = newChunk();
    m_blockKept = m_blockText = m_blockValues = m_blockRows = 0;
}

void BatchMoveSessionsWriter::tellCommitted()
{
    std::vector<std::pair<qint64, qint64>> commits;
    {
        const std::lock_guard<std::mutex> l(m_shared->mutex);
        commits.swap(m_shared->commits);
    }
    for (const auto& [last, rows] : commits) {
        m_committedRows = rows;
        m_lastCommittedRow = last;
        if (OnCommitted)
            OnCommitted(last, rows);
    }
}

void BatchMoveSessionsWriter::poll()
{
    tellCommitted();
    bool failed = false;
    {
        const std::lock_guard<std::mutex> l(m_shared->mutex);
        failed = m_shared->failedSeq != Shared::kNone;
    }
    if (failed)
        throwFailure();
}

void BatchMoveSessionsWriter::throwFailure()
{
    Shared& s = *m_shared;
    QString message, statement;
    qint64 row = 0;
    {
        // The chunks after the refused one are dropped: the table is settled once they are.
        std::unique_lock<std::mutex> l(s.mutex);
        s.changed.wait(l, [&] { return s.outstanding == 0; });
        message = s.failure;
        statement = s.failedStatement;
        row = s.failedRow;
        m_failedBlockFirst = s.failedBlockFirst;
    }
    tellCommitted();
    const QString prefix = QStringLiteral("Row %1: ").arg(row);
    if (row > 0 && message.startsWith(prefix))
        m_job->rowFailed(row, message.mid(prefix.size()));
    throw DatabaseError(message, statement);
}

void BatchMoveSessionsWriter::rollbackBlock() noexcept
{
    if (!m_shared || !m_chunk)
        return;
    try {
        bool failed = false;
        {
            const std::lock_guard<std::mutex> l(m_shared->mutex);
            failed = m_shared->failedSeq != Shared::kNone;
        }
        // The open block is not written; the whole blocks before it are, as with one session.
        Chunk& c = *m_chunk;
        c.kept.resize(m_blockKept);
        c.text.resize(m_blockText);
        c.values.resize(m_blockValues);
        c.rowNos.resize(m_blockRows);
        while (!c.blockEnds.empty() && c.blockEnds.back() > c.rowNos.size()) {
            c.blockEnds.pop_back();
            c.blockFirst.pop_back();
            c.blockBytes.pop_back();
        }
        if (!failed)
            dispatch();
        {
            std::unique_lock<std::mutex> l(m_shared->mutex);
            m_shared->changed.wait(l, [&] { return m_shared->outstanding == 0; });
            if (m_shared->failedSeq != Shared::kNone)
                m_failedBlockFirst = m_shared->failedBlockFirst;
        }
        tellCommitted();
    } catch (...) {
    }
}

// The move's last chunk, its whole blocks shared out among the sessions: the move ends when
// the last of them commits, sooner than one session alone would send them all.
void BatchMoveSessionsWriter::dispatchShared()
{
    const size_t blocks = m_chunk->blockEnds.size();
    const size_t pieces = std::min(blocks, size_t(m_sessions));
    if (pieces < 2) {
        dispatch();
        return;
    }
    const std::unique_ptr<Chunk> whole = std::move(m_chunk);
    const size_t columns = size_t(m_job->fieldNames.size());
    size_t block = 0;
    size_t row = 0;
    for (size_t p = 0; p < pieces; ++p) {
        m_chunk = newChunk();
        Chunk& c = *m_chunk;
        for (const size_t until = blocks * (p + 1) / pieces; block < until; ++block) {
            c.blockFirst.push_back(whole->blockFirst[block]);
            if (m_shared->copyLines) {
                const size_t start = block > 0 ? whole->blockBytes[block - 1] : 0;
                c.text.append(whole->text, start, whole->blockBytes[block] - start);
                for (; row < whole->blockEnds[block]; ++row)
                    c.rowNos.push_back(whole->rowNos[row]);
                c.blockEnds.push_back(c.rowNos.size());
                c.blockBytes.push_back(c.text.size());
                continue;
            }
            for (; row < whole->blockEnds[block]; ++row) {
                for (size_t i = 0; i < columns; ++i) {
                    const KeptCell& k = whole->kept[row * columns + i];
                    if (k.size == kNullCell) {
                        c.kept.push_back(k);
                    } else if (k.size == kValueCell) {
                        c.kept.push_back({ quint32(c.values.size()), kValueCell });
                        c.values.push_back(whole->values[k.offset]);
                    } else {
                        c.kept.push_back({ quint32(c.text.size()), k.size });
                        c.text.append(whole->text, k.offset, size_t(k.size));
                    }
                }
                c.rowNos.push_back(whole->rowNos[row]);
            }
            c.blockEnds.push_back(c.rowNos.size());
            c.blockBytes.push_back(c.text.size());
        }
        // The piece stands as a chunk of whole blocks, no block open in it.
        m_blockKept = c.kept.size();
        m_blockText = c.text.size();
        m_blockValues = c.values.size();
        m_blockRows = c.rowNos.size();
        dispatch();
    }
}

void BatchMoveSessionsWriter::finishMove()
{
    dispatchShared();
    {
        std::unique_lock<std::mutex> l(m_shared->mutex);
        m_shared->changed.wait(
            l, [&] { return m_shared->outstanding == 0 || m_shared->failedSeq != Shared::kNone; });
    }
    poll();
}

void BatchMoveSessionsWriter::close()
{
    stopSessions();
}

void BatchMoveSessionsWriter::stopSessions() noexcept
{
    if (!m_shared)
        return;
    {
        const std::lock_guard<std::mutex> l(m_shared->mutex);
        m_shared->closing = true;
        // What is still handed over was never settled by the move: nothing of it is made final.
        if (m_shared->outstanding > 0)
            m_shared->abandon = true;
        m_shared->changed.notify_all();
    }
    for (std::thread& t : m_shared->threads)
        if (t.joinable())
            t.join();
    m_shared->threads.clear();
    try {
        tellCommitted();
    } catch (...) {
    }
    m_shared.reset();
}

namespace {

SingleSessionCause readCause(Connection& c, const QString& tableName)
{
    const DriverKind kind = c.driver().kind;
    const SqlSyntax syntax = sqlSyntaxOf(kind);
    if (kind == DriverKind::PostgreSQL) {
        const QList<QVariantList> rows = c.queryRows(
            QStringLiteral(
                "SELECT c.relkind::text, c.relpersistence::text, "
                "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid "
                "AND (i.indisunique OR i.indisprimary)), "
                "EXISTS (SELECT 1 FROM pg_constraint f WHERE f.conrelid = c.oid "
                "AND f.confrelid = c.oid AND f.contype = 'f'), "
                "EXISTS (SELECT 1 FROM pg_attribute a LEFT JOIN pg_attrdef d "
                "ON d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE a.attrelid = c.oid "
                "AND a.attnum > 0 AND NOT a.attisdropped AND (a.attidentity <> '' "
                "OR pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%')), "
                "EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid "
                "AND NOT t.tgisinternal), "
                "EXISTS (SELECT 1 FROM pg_rewrite r WHERE r.ev_class = c.oid "
                "AND r.rulename <> '_RETURN') "
                "FROM pg_class c WHERE c.oid = ?::regclass"),
            { catalogTableName(syntax, tableName) });
        if (rows.isEmpty())
            return SingleSessionCause::Temporary;
        const QVariantList& r = rows.front();
        const QString relkind = r.value(0).toString();
        // A foreign key to the table itself refers to a unique key of it: it is the reason.
        if (r.value(3).toBool())
            return SingleSessionCause::SelfReference;
        if (r.value(2).toBool())
            return SingleSessionCause::UniqueKey;
        if (r.value(4).toBool())
            return SingleSessionCause::ServerNumbered;
        if (r.value(5).toBool())
            return SingleSessionCause::Trigger;
        if (r.value(1).toString() == QLatin1String("t"))
            return SingleSessionCause::Temporary;
        if (relkind == QLatin1String("v") || relkind == QLatin1String("m"))
            return SingleSessionCause::View;
        if (r.value(6).toBool())
            return SingleSessionCause::Rule;
        return SingleSessionCause::None;
    }
    if (kind != DriverKind::MySQL)
        return SingleSessionCause::None;
    const QStringList parts = splitQualifiedName(syntax, tableName);
    const QString table = unquoteIdentifier(syntax, parts.value(parts.size() - 1));
    const QString schema = parts.size() > 1
        ? unquoteIdentifier(syntax, parts.value(parts.size() - 2))
        : c.ExecSQLScalar(QStringLiteral("SELECT DATABASE()")).toString();
    const QVariantList where { schema, table };
    auto count = [&](const QString& sql) { return c.ExecSQLScalar(sql, where).toLongLong() > 0; };
    const QList<QVariantList> type
        = c.queryRows(QStringLiteral("SELECT TABLE_TYPE FROM information_schema.TABLES "
                                     "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?"),
            where);
    if (count(QStringLiteral("SELECT COUNT(*) FROM information_schema.KEY_COLUMN_USAGE "
                             "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? "
                             "AND REFERENCED_TABLE_SCHEMA = TABLE_SCHEMA "
                             "AND REFERENCED_TABLE_NAME = TABLE_NAME")))
        return SingleSessionCause::SelfReference;
    if (count(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS "
                             "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? AND NON_UNIQUE = 0")))
        return SingleSessionCause::UniqueKey;
    if (count(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS "
                             "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? "
                             "AND EXTRA LIKE '%auto_increment%'")))
        return SingleSessionCause::ServerNumbered;
    if (count(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS "
                             "WHERE EVENT_OBJECT_SCHEMA = ? AND EVENT_OBJECT_TABLE = ?")))
        return SingleSessionCause::Trigger;
    // The catalog does not list a temporary table (or lists it as one).
    const QString tableType = type.isEmpty() ? QString() : type.front().value(0).toString();
    if (type.isEmpty() || tableType.contains(QLatin1String("TEMPORARY"), Qt::CaseInsensitive))
        return SingleSessionCause::Temporary;
    if (tableType.contains(QLatin1String("VIEW"), Qt::CaseInsensitive))
        return SingleSessionCause::View;
    return SingleSessionCause::None;
}

} // namespace

SingleSessionCause singleSessionCause(Connection& c, const QString& tableName)
{
    try {
        return readCause(c, tableName);
    } catch (const Error&) {
        return SingleSessionCause::Unreadable;
    }
}

BatchMoveSessionLogins::BatchMoveSessionLogins(Connection& first, int sessions)
{
    auto shared = std::make_shared<BatchMoveSessionsWriter::Shared>();
    shared->driver = first.DriverName();
    shared->kind = first.driver().kind;
    shared->params = first.Params();
    shared->started = false;
    m_shared = shared;
    try {
        const std::lock_guard<std::mutex> l(shared->mutex);
        for (int i = 0; i < sessions; ++i)
            shared->threads.emplace_back([shared, i] { shared->run(i); });
    } catch (...) {
        // A thread that cannot start: those that did end, and nothing logs in ahead.
        end();
        throw;
    }
}

BatchMoveSessionLogins::~BatchMoveSessionLogins()
{
    end();
}

void BatchMoveSessionLogins::end() noexcept
{
    if (!m_shared)
        return;
    {
        const std::lock_guard<std::mutex> l(m_shared->mutex);
        m_shared->closing = true;
        m_shared->changed.notify_all();
    }
    for (std::thread& t : m_shared->threads)
        if (t.joinable())
            t.join();
    m_shared.reset();
}

int BatchMoveSessionLogins::connected()
{
    if (!m_shared)
        return 0;
    std::unique_lock<std::mutex> l(m_shared->mutex);
    m_shared->changed.wait(
        l, [&] { return m_shared->loginsEnded == int(m_shared->threads.size()); });
    return m_shared->loggedIn;
}

int freeConnections(Connection& c, int ownSessions)
{
    const DriverKind kind = c.driver().kind;
    try {
        if (kind == DriverKind::PostgreSQL) {
            const QList<QVariantList> rows = c.queryRows(QStringLiteral(
                "SELECT current_setting('max_connections')::int "
                "- current_setting('superuser_reserved_connections')::int "
                "- (SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend'), "
                "(SELECT rolconnlimit FROM pg_roles WHERE rolname = current_user), "
                "(SELECT count(*) FROM pg_stat_activity WHERE usename = current_user "
                "AND backend_type = 'client backend'), "
                "(SELECT datconnlimit FROM pg_database WHERE datname = current_database()), "
                "(SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                "AND backend_type = 'client backend')"));
            if (rows.isEmpty())
                return -1;
            const QVariantList& r = rows.front();
            qint64 free = r.value(0).toLongLong();
            if (r.value(1).toLongLong() >= 0)
                free = std::min(free, r.value(1).toLongLong() - r.value(2).toLongLong());
            if (r.value(3).toLongLong() >= 0)
                free = std::min(free, r.value(3).toLongLong() - r.value(4).toLongLong());
            return int(std::max<qint64>(0, free + ownSessions));
        }
        if (kind == DriverKind::MySQL) {
            const QList<QVariantList> rows = c.queryRows(QStringLiteral(
                "SELECT @@max_connections - (SELECT VARIABLE_VALUE FROM "
                "information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'THREADS_CONNECTED'), "
                "@@max_user_connections, (SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                "WHERE USER = SUBSTRING_INDEX(CURRENT_USER(), '@', 1))"));
            if (rows.isEmpty())
                return -1;
            const QVariantList& r = rows.front();
            qint64 free = r.value(0).toLongLong();
            if (r.value(1).toLongLong() > 0)
                free = std::min(free, r.value(1).toLongLong() - r.value(2).toLongLong());
            return int(std::max<qint64>(0, free + ownSessions));
        }
    } catch (const Error&) {
    }
    return -1;
}

} // namespace plat
