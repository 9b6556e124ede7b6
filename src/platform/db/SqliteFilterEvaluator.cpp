#include "SqliteFilterEvaluator.h"

#include "DataSet.h"
#include "DataSetEvalConnection.h"
#include "FilterRewriter.h"

#include "platform/rtl/Error.h"

#include <sqlite3.h>

namespace plat {

namespace {

class SqliteCompiledFilter : public CompiledFilter {
public:
    SqliteCompiledFilter(const QString& text, DataSet& dataSet)
        : m_text(text)
        , m_conn(dataSet)
    {
        const QString expr = FilterRewriter::rewrite(text, dataSet);
        const QString table = QString::fromLatin1(DataSetEvalConnection::kTable);
        const QString& rowid = m_conn.rowidName();
        m_accept = m_conn.prepare(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 AND (%3)").arg(table, rowid, expr),
            text);
        try {
            m_scan = m_conn.prepare(
                QStringLiteral("SELECT %2 FROM %1 WHERE (%3)").arg(table, rowid, expr), text);
        } catch (...) {
            sqlite3_finalize(m_accept);
            throw;
        }
    }

    ~SqliteCompiledFilter() override
    {
        sqlite3_finalize(m_accept);
        sqlite3_finalize(m_scan);
    }

    bool accepts(DataSet&, RowId row) override
    {
        sqlite3_reset(m_accept);
        sqlite3_bind_int64(m_accept, 1, sqlite3_int64(row));
        const int rc = sqlite3_step(m_accept);
        if (rc == SQLITE_ROW) {
            sqlite3_reset(m_accept);
            return true;
        }
        if (rc == SQLITE_DONE)
            return false;
        m_conn.throwError(m_text);
    }

    void filterRows(
        DataSet&, const std::vector<RowId>& candidates, std::vector<RowId>& out) override
    {
        // The dataset is building its view: the scan must walk the candidates, never the
        // cursor.
        struct ScanGuard {
            DataSetEvalConnection& conn;
            ~ScanGuard() { conn.setScanRows(nullptr); }
        } guard { m_conn };
        m_conn.setScanRows(&candidates);
        sqlite3_reset(m_scan);
        int rc;
        while ((rc = sqlite3_step(m_scan)) == SQLITE_ROW)
            out.push_back(RowId(sqlite3_column_int64(m_scan, 0)));
        if (rc != SQLITE_DONE)
            m_conn.throwError(m_text);
        sqlite3_reset(m_scan);
    }

private:
    QString m_text;
    DataSetEvalConnection m_conn;
    sqlite3_stmt* m_accept = nullptr;
    sqlite3_stmt* m_scan = nullptr;
};

} // namespace

std::unique_ptr<CompiledFilter> SqliteFilterEvaluator::compile(
    const QString& text, DataSet& dataSet)
{
    return std::make_unique<SqliteCompiledFilter>(text, dataSet);
}

void installSqliteFilterEvaluator()
{
    if (!std::dynamic_pointer_cast<SqliteFilterEvaluator>(defaultFilterEvaluator()))
        setDefaultFilterEvaluator(std::make_shared<SqliteFilterEvaluator>());
}

} // namespace plat
