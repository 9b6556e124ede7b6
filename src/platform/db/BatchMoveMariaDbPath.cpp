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

#include <string>
#include <vector>

namespace plat::detail {

namespace {

class LoadDataPath : public BatchTablePath {
public:
    explicit LoadDataPath(const BatchTableTarget& t)
        : m_t(t)
        , m_fallback(makeMultiRowPath(t))
        , m_sql(mariadb::loadDataSql(t.table, t.columns))
    {
    }
    QString name() const override
    {
        return m_local ? QStringLiteral("load-data") : QStringLiteral("multi-row");
    }
    void beginBlock() override
    {
        m_fallback->beginBlock();
        m_sentInBlock = false;
    }
    void writeRow(const BatchCell* const* cells, qint64 rowNo) override
    {
        if (!m_local) {
            m_fallback->writeRow(cells, rowNo);
            return;
        }
        keep(cells, rowNo);
        if (m_arena.size() + m_kept.size() * 4 >= kLoadBytes)
            send(true);
    }
    void flush() override
    {
        if (!m_rowNos.empty())
            send(false);
        m_fallback->flush();
    }
    void discard() noexcept override
    {
        clearKept();
        m_fallback->discard();
    }

private:
    // Rows per LOAD DATA at most (by the bytes they hold); a block with more sends several.
    static constexpr size_t kLoadBytes = size_t(4) << 20;
    static constexpr qint64 kNullCell = -1;
    static constexpr qint64 kValueCell = -2;
    struct KeptCell {
        size_t offset; // into the arena, or into m_values for a value
        qint64 size; // bytes of a text, or kNullCell, kValueCell
    };

    void keep(const BatchCell* const* cells, qint64 rowNo)
    {
        const size_t n = size_t(m_t.columns.size());
        for (size_t i = 0; i < n; ++i) {
            const BatchCell& c = *cells[i];
            if (c.isNull()) {
                m_kept.push_back({ 0, kNullCell });
            } else if (c.kind == BatchCell::Text) {
                m_kept.push_back({ m_arena.size(), c.size });
                m_arena.append(c.text, size_t(c.size));
            } else {
                m_binary = m_binary || c.value.typeId() == QMetaType::QByteArray;
                m_kept.push_back({ m_values.size(), kValueCell });
                m_values.push_back(c.value);
            }
        }
        m_rowNos.push_back(rowNo);
    }

    void clearKept() noexcept
    {
        m_kept.clear();
        m_arena.clear();
        m_values.clear();
        m_rowNos.clear();
        m_binary = false;
        m_text.clear();
    }

    void exec(const char* sql) { m_t.connection->ExecSQL(QString::fromLatin1(sql)); }

    void send(bool more)
    {
        if (!m_local || m_binary) {
            toFallback();
            return;
        }
        m_text.clear();
        const size_t n = size_t(m_t.columns.size());
        for (size_t k = 0; k < m_kept.size(); ++k) {
            const KeptCell& c = m_kept[k];
            if (c.size == kNullCell)
                m_text.null();
            else if (c.size == kValueCell)
                m_text.value(m_values[c.offset]);
            else
                m_text.text(m_arena.data() + c.offset, size_t(c.size));
            if ((k + 1) % n == 0)
                m_text.endLine();
        }
        // Other rows of the block are in already: this load gets a savepoint of its own.
        const bool own = more || m_sentInBlock;
        m_sentInBlock = true;
        if (own)
            exec("SAVEPOINT calpurna_bm_load");
        const mariadb::LoadOutcome out = mariadb::load(*m_t.connection, m_sql, m_text);
        if (out.kind == mariadb::LoadOutcome::Loaded) {
            if (own)
                exec("RELEASE SAVEPOINT calpurna_bm_load");
            m_t.job->blockInserted += m_text.lines();
            clearKept();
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
        toFallback();
    }

    // The kept rows through the INSERTs, which report the refused ones.
    void toFallback()
    {
        m_sentInBlock = true;
        const size_t n = size_t(m_t.columns.size());
        std::vector<BatchCell> cells(n);
        std::vector<const BatchCell*> ptrs(n);
        for (size_t i = 0; i < n; ++i)
            ptrs[i] = &cells[i];
        for (size_t r = 0; r < m_rowNos.size(); ++r) {
            for (size_t i = 0; i < n; ++i) {
                const KeptCell& k = m_kept[r * n + i];
                BatchCell& c = cells[i];
                c.text = nullptr;
                c.size = 0;
                c.value = QVariant();
                if (k.size == kNullCell) {
                    c.kind = BatchCell::Null;
                } else if (k.size == kValueCell) {
                    c.kind = BatchCell::Value;
                    c.value = m_values[k.offset];
                } else {
                    c.kind = BatchCell::Text;
                    c.text = m_arena.data() + k.offset;
                    c.size = k.size;
                }
            }
            m_fallback->writeRow(ptrs.data(), m_rowNos[r]);
        }
        m_fallback->flush();
        clearKept();
    }

    BatchTableTarget m_t;
    std::unique_ptr<BatchTablePath> m_fallback;
    QByteArray m_sql;
    bool m_local = true;
    bool m_sentInBlock = false;
    bool m_binary = false;
    std::vector<KeptCell> m_kept;
    std::string m_arena;
    std::vector<QVariant> m_values;
    std::vector<qint64> m_rowNos;
    mariadb::LoadText m_text;
};

} // namespace

std::unique_ptr<BatchTablePath> makeLoadDataPath(const BatchTableTarget& t)
{
    return std::make_unique<LoadDataPath>(t);
}

} // namespace plat::detail
