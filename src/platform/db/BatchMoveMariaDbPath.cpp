// The table writer's path on MariaDB: the rows of a block go in LOAD DATA LOCAL INFILE fed
// from memory (MariaDbLoad.h). The block's cells are kept until the load has answered:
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
#include <string>
#include <thread>
#include <vector>

namespace plat::detail {

namespace {

class LoadDataPath : public BatchTablePath, private PendingWrites {
public:
    explicit LoadDataPath(const BatchTableTarget& t)
        : m_t(t)
        , m_fallback(makeMultiRowPath(t))
        , m_sql(mariadb::loadDataSql(t.table, t.columns))
    {
    }
    ~LoadDataPath() override
    {
        // Rows nobody confirmed are taken back: the transaction must not keep them unchecked.
        if (!m_answerDue)
            return;
        join();
        m_answerDue = false;
        m_t.connection->clearPendingWrites(this);
        try {
            exec("ROLLBACK TO SAVEPOINT calpurna_bm_load");
            exec("RELEASE SAVEPOINT calpurna_bm_load");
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
        m_fallback->beginBlock();
        m_sentInBlock = false;
    }
    void writeRow(const BatchCell* const* cells, qint64 rowNo) override
    {
        if (!m_local) {
            m_fallback->writeRow(cells, rowNo);
            return;
        }
        m_open.keep(cells, size_t(m_t.columns.size()), rowNo);
        if (m_open.arena.size() + m_open.kept.size() * 4 >= kLoadBytes)
            send(true);
    }
    void flush() override
    {
        if (!m_open.rowNos.empty())
            send(false);
        settle();
        m_fallback->flush();
    }
    void discard() noexcept override
    {
        forget();
        m_open.clear();
        m_fallback->discard();
    }

private:
    // Rows per LOAD DATA at most (by the bytes they hold); a block with more sends several.
    static constexpr size_t kLoadBytes = size_t(4) << 20;
    static constexpr qint64 kNullCell = -1;
    static constexpr qint64 kValueCell = -2;
    struct KeptCell {
        size_t offset; // into the arena, or into values for a value
        qint64 size; // bytes of a text, or kNullCell, kValueCell
    };
    // The rows of one LOAD DATA, kept until it has answered: a refusal sends them again.
    struct Chunk {
        std::vector<KeptCell> kept;
        std::string arena;
        std::vector<QVariant> values;
        std::vector<qint64> rowNos;
        bool binary = false;
        mariadb::LoadText text;

        void keep(const BatchCell* const* cells, size_t n, qint64 rowNo)
        {
            for (size_t i = 0; i < n; ++i) {
                const BatchCell& c = *cells[i];
                if (c.isNull()) {
                    kept.push_back({ 0, kNullCell });
                } else if (c.kind == BatchCell::Text) {
                    kept.push_back({ arena.size(), c.size });
                    arena.append(c.text, size_t(c.size));
                } else {
                    binary = binary || c.value.typeId() == QMetaType::QByteArray;
                    kept.push_back({ values.size(), kValueCell });
                    values.push_back(c.value);
                }
            }
            rowNos.push_back(rowNo);
        }
        void makeText(size_t n)
        {
            text.clear();
            for (size_t k = 0; k < kept.size(); ++k) {
                const KeptCell& c = kept[k];
                if (c.size == kNullCell)
                    text.null();
                else if (c.size == kValueCell)
                    text.value(values[c.offset]);
                else
                    text.text(arena.data() + c.offset, size_t(c.size));
                if ((k + 1) % n == 0)
                    text.endLine();
            }
        }
        void clear() noexcept
        {
            kept.clear();
            arena.clear();
            values.clear();
            rowNos.clear();
            binary = false;
            text.clear();
        }
    };

    void exec(const char* sql) { m_t.connection->ExecSQL(QString::fromLatin1(sql)); }

    // The open chunk goes to the server. Every chunk but a block's last is loaded on a thread
    // while the next one fills; the one before it has answered first, so the connection only
    // ever runs one statement.
    void send(bool more)
    {
        if (!m_local || m_open.binary) {
            settle();
            toFallback(m_open);
            return;
        }
        m_open.makeText(size_t(m_t.columns.size()));
        settle();
        if (!m_local) {
            toFallback(m_open);
            return;
        }
        // Other rows of the block are in already: this load gets a savepoint of its own.
        const bool own = more || m_sentInBlock;
        m_sentInBlock = true;
        if (own)
            exec("SAVEPOINT calpurna_bm_load");
        if (more) {
            std::swap(m_open, m_flight);
            m_open.clear();
            fly();
            return;
        }
        answered(mariadb::load(*m_t.connection, m_sql, m_open.text), own, m_open);
    }

    // The load of m_flight starts on a thread of its own. The connection is told, so that
    // whatever uses it meanwhile waits for the load to end, and a statement for its answer.
    void fly()
    {
        m_t.connection->setPendingWrites(this);
        st_mysql* handle = mariadb::handleOf(*m_t.connection);
        m_answerDue = true;
        m_flying = true;
        m_thread = std::thread([this, handle] {
            try {
                m_flightOutcome = mariadb::load(handle, m_sql, m_flight.text);
            } catch (...) {
                m_flightOutcome.kind = mariadb::LoadOutcome::Refused;
                m_flightOutcome.message = QStringLiteral("MariaDB: the rows could not be sent");
            }
        });
    }

    void join() noexcept
    {
        if (!m_flying)
            return;
        m_thread.join();
        m_flying = false;
    }

    // The load in flight, if any, has answered and its outcome is taken.
    void settle()
    {
        if (!m_answerDue)
            return;
        join();
        m_answerDue = false;
        m_t.connection->clearPendingWrites(this);
        answered(m_flightOutcome, true, m_flight);
    }

    // The load in flight ends with its rows unconfirmed: their transaction is going.
    void forget() noexcept
    {
        join();
        if (m_answerDue) {
            m_answerDue = false;
            m_t.connection->clearPendingWrites(this);
        }
        m_flight.clear();
    }

    void answered(const mariadb::LoadOutcome& out, bool own, Chunk& chunk)
    {
        if (out.kind == mariadb::LoadOutcome::Loaded) {
            if (own)
                exec("RELEASE SAVEPOINT calpurna_bm_load");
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
            m_fallback->writeRow(ptrs.data(), chunk.rowNos[r]);
        }
        m_fallback->flush();
        chunk.clear();
    }

    // Any statement of the connection while a load is in flight takes its answer first; a
    // rollback or a close forgets its rows with the transaction.
    void sendPending() override { settle(); }
    void dropPending() noexcept override { forget(); }
    void waitForStatement() noexcept override { join(); }

    BatchTableTarget m_t;
    std::unique_ptr<BatchTablePath> m_fallback;
    QByteArray m_sql;
    bool m_local = true;
    bool m_sentInBlock = false;
    Chunk m_open;
    Chunk m_flight;
    std::thread m_thread;
    bool m_flying = false; // the thread runs, or has ended and is not joined yet
    bool m_answerDue = false; // the load's outcome is not taken yet
    mariadb::LoadOutcome m_flightOutcome;
};

} // namespace

std::unique_ptr<BatchTablePath> makeLoadDataPath(const BatchTableTarget& t)
{
    return std::make_unique<LoadDataPath>(t);
}

} // namespace plat::detail
