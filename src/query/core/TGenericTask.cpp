/*
 * Reloads one source in three steps that share the task's fields without a lock, so they must not
 * overlap: the constructor copies the settings, Invoke reads with them into m_rows or records
 * m_error, and Apply moves the outcome to the source. The caller has to wait for the worker to
 * finish before it calls Apply. The source is held by plain pointer and must outlive Apply.
 */
#include "query/core/TGenericTask.h"

#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SharedRows.h"
#include "platform/db/SqlIdentifier.h"
#include "query/core/TGeneric.h"

TGenericTask::TGenericTask(TGeneric* source, QString name)
    : m_source(source)
    , m_name(std::move(name))
{
    // A null source, or one of another kind, keeps Kind::None, for which Invoke reads nothing and
    // Apply reports success.
    if (!source)
        return;
    if (source->MasterDriver == QLatin1String("QVREST") && source->WebTable) {
        m_kind = Kind::Remote;
        m_restName = source->RestName;
        m_restProfile = source->ProfiloRest;
        m_compress = source->WebTable->Compress;
        m_table = source->Name;
    } else if (source->Query && source->Query->connection()) {
        m_kind = Kind::Database;
        m_driver = source->Query->connection()->DriverName();
        m_params = source->Query->connection()->Params();
        // Name is the table's real name; SQLName may have been changed by SetAlias and need not
        // exist on the server.
        m_table = source->Name;
    }
}

TGenericTask::~TGenericTask() = default;

// No standard exception leaves the worker: its text waits in m_error until Apply. m_rows is set
// last in each branch, so a failed read never leaves half a table there.
void TGenericTask::Invoke()
{
    try {
        if (m_kind == Kind::Database) {
            // Declared before the query, the connection is destroyed after it.
            plat::Connection connection;
            connection.setDriverName(m_driver);
            connection.setParams(m_params);
            connection.Open();
            plat::Query q(&connection);
            q.setSQL(QStringLiteral("SELECT * FROM ")
                + plat::quoteQualifiedName(plat::sqlSyntaxOf(m_driver), m_table));
            q.Open();
            auto rows = std::make_unique<plat::MemTable>();
            plat::ShareRows(*rows, q);
            q.Close();
            q.Unprepare();
            m_rows = std::move(rows);
        } else if (m_kind == Kind::Remote) {
            std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
            web->Compress = m_compress;
            web->FitsRest(m_restName, m_restProfile);
            const QString sql
                = QStringLiteral("SELECT * FROM ") + TImporter::RemoteTableName(m_table);
            if (!web->wGet(sql, true))
                throw plat::Error(web->LastError());
            auto rows = std::make_unique<plat::MemTable>();
            if (web->Table() && web->Table()->Active())
                rows->CopyDataSet(*web->Table());
            m_rows = std::move(rows);
        }
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
    }
}

bool TGenericTask::Apply(QString* error)
{
    if (!m_error.isEmpty()) {
        if (error)
            *error = m_error;
        return false;
    }
    // Also the way out of a second call, since the rows are released after the first success.
    if (!m_rows || !m_source)
        return true;
    try {
        if (m_kind == Kind::Database && m_source->Query) {
            // The source's query is the table's own and writes what is posted into it: the
            // rows it already holds are taken into memory only, never inserted again.
            plat::Query& q = *m_source->Query;
            // The order matters: caching goes on before the copy, and the pending changes are
            // committed before the former mode returns, or the copied rows would count as new ones
            // to write.
            const bool cached = q.CachedUpdates();
            q.setCachedUpdates(true);
            q.CopyDataSet(*m_rows);
            q.CommitUpdates();
            q.setCachedUpdates(cached);
            q.First();
        } else if (m_kind == Kind::Remote && m_source->WebTable && m_source->WebTable->Table()) {
            // Keeps the source's statement in step with the rows it is about to receive, which are
            // the whole table.
            m_source->RestSQL
                = QStringLiteral("SELECT * FROM ") + TImporter::RemoteTableName(m_table);
            m_source->WebTable->Table()->CopyDataSet(*m_rows);
            m_source->WebTable->Table()->First();
        }
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    m_rows.reset();
    return true;
}
