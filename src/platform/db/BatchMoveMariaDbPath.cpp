// The table writer's path on MariaDB: the rows of a block go in LOAD DATA LOCAL INFILE fed
// from memory (MariaDbLoad.h), in parts of a few MB. A part's statement starts with its first
// row and reads the rows while the move writes them (the server never waits for a part to
// fill); the next part fills while one answers. The first part of a block is taken back with
// the block, a later one has a savepoint of its own. The block's cells are kept until the load
// has answered:
//   - stored with no warning: done;
//   - refused (an error, a warning, a row missing): what the load stored is taken back (the
//     block's own start, or a savepoint when other rows of the block are already in) and the
//     rows go again through multi-row INSERTs, which store what an INSERT stores and report
//     each refused row with its number and the database's message;
//   - local files refused by the server or the client: nothing ran; these rows and every later
//     one take the multi-row INSERTs.
// Rows holding binary values go through the INSERTs too (their bytes are not text).

#include "platform/db/BatchMoveTablePaths.h"
#include "platform/db/Connection.h"
#include "platform/db/MariaDbLoad.h"

#include <QVariant>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace plat::detail {

namespace {

class LoadDataPath : public BatchTablePath, private PendingWrites {
public:
    explicit LoadDataPath(const BatchTableTarget& t)
        : m_t(t)
        , m_sql(mariadb::loadDataSql(t.table, t.columns))
    {
    }
    ~LoadDataPath() override
    {
        // Rows nobody confirmed are taken back: the transaction must not keep them unchecked.
        if (!m_loading)
            return;
        const bool own = m_loadingOwn;
        forget();
        try {
            if (own) {
                exec("ROLLBACK TO SAVEPOINT calpurna_bm_load");
                exec("RELEASE SAVEPOINT calpurna_bm_load");
            } else {
                m_t.restartBlock();
            }
        } catch (...) {
        }
    }
    QString name() const override
    {
        return m_local ? QStringLiteral("load-data") : QStringLiteral("multi-row");
    }
    void beginBlock() override
    {
        settle();
        if (m_fallback)
            m_fallback->beginBlock();
        m_sentInBlock = false;
    }
    void writeRow(const BatchCell* const* cells, qint64 rowNo) override
    {
        if (!m_local) {
            fallback().writeRow(cells, rowNo);
            return;
        }
        const size_t n = size_t(m_t.columns.size());
        bool binary = false;
        for (size_t i = 0; i < n && !binary; ++i)
            binary = cells[i]->kind == BatchCell::Value
                && cells[i]->value.typeId() == QMetaType::QByteArray;
        // A chunk is all text or all INSERTs: a row of the other kind ends it.
        if (m_writing->closed() || (binary != m_writing->binary && !m_writing->rowNos.empty()))
            endChunk();
        Chunk& w = *m_writing;
        w.binary = binary;
        w.keep(cells, n, rowNo);
        if (!binary) {
            w.writeLine(cells, n);
            // The rows go as soon as the connection is free: the first of a chunk starts its
            // statement, which reads the lines while the next ones are written. A statement
            // that ended before its chunk did has failed: its rows go again at once.
            if (m_loading && m_loading->done.load(std::memory_order_acquire))
                settle();
            if (!m_loading && m_local && !w.rowNos.empty())
                start(w);
        }
        if (w.bytes() >= kLoadBytes)
            endChunk();
    }
    void flush() override
    {
        if (m_local && !m_writing->rowNos.empty())
            endChunk();
        settle();
        if (m_fallback)
            m_fallback->flush();
    }
    void discard() noexcept override
    {
        forget();
        m_chunks[0].clear();
        m_chunks[1].clear();
        if (m_fallback)
            m_fallback->discard();
    }

private:
    // Rows per LOAD DATA at most (by the bytes they hold); a block with more sends several.
    static constexpr size_t kLoadBytes = size_t(8) << 20;
    static constexpr qint32 kNullCell = -1;
    static constexpr qint32 kValueCell = -2;
    struct KeptCell {
        quint32 offset; // into the arena, or into values for a value
        qint32 size; // bytes of a text, or kNullCell, kValueCell
    };
    // The rows of one LOAD DATA, kept until it has answered: a refusal sends them again. Its
    // text is read by the statement while the rows come.
    struct Chunk {
        std::vector<KeptCell> kept;
        std::string arena;
        std::vector<QVariant> values;
        std::vector<qint64> rowNos;
        bool binary = false; // its rows go through the INSERTs
        mariadb::LoadStream text;
        std::atomic<bool> done { false }; // its statement has answered

        void keep(const BatchCell* const* cells, size_t n, qint64 rowNo)
        {
            for (size_t i = 0; i < n; ++i) {
                const BatchCell& c = *cells[i];
                if (c.isNull()) {
                    kept.push_back({ 0, kNullCell });
                } else if (c.kind == BatchCell::Text) {
                    kept.push_back({ quint32(arena.size()), qint32(c.size) });
                    arena.append(c.text, size_t(c.size));
                } else {
                    kept.push_back({ quint32(values.size()), kValueCell });
                    values.push_back(c.value);
                }
            }
            rowNos.push_back(rowNo);
        }
        void writeLine(const BatchCell* const* cells, size_t n)
        {
            for (size_t i = 0; i < n; ++i) {
                const BatchCell& c = *cells[i];
                if (c.isNull())
                    text.null();
                else if (c.kind == BatchCell::Text)
                    text.text(c.text, size_t(c.size));
                else
                    text.value(c.value);
            }
            text.endLine();
        }
        size_t bytes() const
        {
            return arena.size() + kept.size() * sizeof(KeptCell) + values.size() * sizeof(QVariant);
        }
        bool closed() const { return text.closed(); }
        void clear() noexcept
        {
            kept.clear();
            arena.clear();
            values.clear();
            rowNos.clear();
            binary = false;
            text.reset();
            done.store(false, std::memory_order_relaxed);
        }
    };

    void exec(const char* sql) { m_t.connection->ExecSQL(QString::fromLatin1(sql)); }

    // The INSERTs are prepared when rows first need them: most moves never do, and the
    // statement of many rows costs the server the parse of thousands of markers, before the
    // first load, on every session.
    BatchTablePath& fallback()
    {
        if (!m_fallback)
            m_fallback = makeMultiRowPath(m_t);
        return *m_fallback;
    }

    Chunk& other(const Chunk& c) { return &c == &m_chunks[0] ? m_chunks[1] : m_chunks[0]; }

    // The chunk written so far takes no more rows: its statement reads to its end, and the
    // next rows go to the other chunk (free, since only one chunk is ever loading).
    void endChunk()
    {
        Chunk& w = *m_writing;
        if (w.binary || !m_local) {
            settle();
            toFallback(w);
            return;
        }
        if (m_loading != &w) {
            settle();
            if (m_local)
                start(w);
            else {
                toFallback(w);
                return;
            }
        }
        w.text.close();
        m_writing = &other(w);
    }

    // The statement of chunk c starts on a thread of its own and reads its lines as they are
    // written. The connection is told, so that whatever uses it meanwhile ends the chunk where
    // it is, waits for the load to end, and for its answer when it runs a statement.
    void start(Chunk& c)
    {
        // Other rows of the block are in already: this load gets a savepoint of its own; the
        // block's first is taken back with the block.
        m_loadingOwn = m_sentInBlock;
        m_sentInBlock = true;
        if (m_loadingOwn)
            exec("SAVEPOINT calpurna_bm_load");
        st_mysql* handle = mariadb::handleOf(*m_t.connection);
        m_t.connection->setPendingWrites(this);
        m_loading = &c;
        m_flying = true;
        c.done.store(false, std::memory_order_relaxed);
        m_thread = std::thread([this, handle, &c] {
            try {
                m_outcome = mariadb::load(handle, m_sql, c.text);
            } catch (...) {
                m_outcome.kind = mariadb::LoadOutcome::Refused;
                m_outcome.message = QStringLiteral("MariaDB: the rows could not be sent");
            }
            c.done.store(true, std::memory_order_release);
        });
    }

    // The statement running, if any, reads no further than the lines written, and ends.
    void join() noexcept
    {
        if (!m_flying)
            return;
        m_loading->text.close();
        m_thread.join();
        m_flying = false;
    }

    // The load running, if any, has answered and its outcome is taken.
    void settle()
    {
        if (!m_loading)
            return;
        join();
        Chunk& c = *m_loading;
        m_loading = nullptr;
        m_t.connection->clearPendingWrites(this);
        answered(m_outcome, m_loadingOwn, c);
    }

    // The load running ends with its rows unconfirmed: their transaction is going.
    void forget() noexcept
    {
        if (!m_loading)
            return;
        join();
        m_loading->clear();
        m_loading = nullptr;
        m_t.connection->clearPendingWrites(this);
    }

    void answered(const mariadb::LoadOutcome& out, bool own, Chunk& chunk)
    {
        if (out.kind == mariadb::LoadOutcome::Loaded) {
            // The savepoint stays: the next load's moves it (a savepoint of the same name
            // replaces it), and the block's end or commit drops it with those before.
            m_t.job->blockInserted += chunk.text.lines();
            chunk.clear();
            return;
        }
        if (out.kind == mariadb::LoadOutcome::NoLocalFiles) {
            m_local = false;
            if (own)
                exec("RELEASE SAVEPOINT calpurna_bm_load");
        } else if (own) {
            exec("ROLLBACK TO SAVEPOINT calpurna_bm_load");
            exec("RELEASE SAVEPOINT calpurna_bm_load");
        } else {
            m_t.restartBlock();
        }
        toFallback(chunk);
        // Without local files the rows written since go the same way, in their order.
        if (!m_local && &chunk != m_writing && !m_writing->rowNos.empty())
            toFallback(*m_writing);
    }

    // The kept rows through the INSERTs, which report the refused ones.
    void toFallback(Chunk& chunk)
    {
        m_sentInBlock = true;
        const size_t n = size_t(m_t.columns.size());
        std::vector<BatchCell> cells(n);
        std::vector<const BatchCell*> ptrs(n);
        for (size_t i = 0; i < n; ++i)
            ptrs[i] = &cells[i];
        for (size_t r = 0; r < chunk.rowNos.size(); ++r) {
            for (size_t i = 0; i < n; ++i) {
                const KeptCell& k = chunk.kept[r * n + i];
                BatchCell& c = cells[i];
                c.text = nullptr;
                c.size = 0;
                c.value = QVariant();
                if (k.size == kNullCell) {
                    c.kind = BatchCell::Null;
                } else if (k.size == kValueCell) {
                    c.kind = BatchCell::Value;
                    c.value = chunk.values[k.offset];
                } else {
                    c.kind = BatchCell::Text;
                    c.text = chunk.arena.data() + k.offset;
                    c.size = k.size;
                }
            }
            fallback().writeRow(ptrs.data(), chunk.rowNos[r]);
        }
        fallback().flush();
        chunk.clear();
    }

    // Any statement of the connection while a load runs takes its answer first; a rollback
    // or a close forgets its rows with the transaction.
    void sendPending() override { settle(); }
    void dropPending() noexcept override { forget(); }
    void waitForStatement() noexcept override { join(); }

    BatchTableTarget m_t;
    std::unique_ptr<BatchTablePath> m_fallback; // made by fallback()
    QByteArray m_sql;
    bool m_local = true;
    bool m_sentInBlock = false;
    Chunk m_chunks[2];
    Chunk* m_writing = &m_chunks[0]; // the chunk the rows go to
    Chunk* m_loading = nullptr; // the chunk whose statement runs or has not been answered
    bool m_loadingOwn = false; // m_loading has a savepoint of its own
    std::thread m_thread;
    bool m_flying = false; // the thread runs, or has ended and is not joined yet
    mariadb::LoadOutcome m_outcome;
};

} // namespace

std::unique_ptr<BatchTablePath> makeLoadDataPath(const BatchTableTarget& t)
{
    return std::make_unique<LoadDataPath>(t);
}

} // namespace plat::detail
