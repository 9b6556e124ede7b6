/*
 * Runs one SQL statement on a private connection in a worker thread, then posts a log line to the
 * main thread. A database error is logged with the statement and ends the thread before that line.
 * When the origin has no database the statement is skipped, but the line is still posted.
 */
#include "engine/core/TThreadQuery.h"

#include "engine/core/RunRecords.h"

#include "engine/core/RunThreads.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

namespace {

// Called while the thread object is being built, so the number stays that of the record current
// then; 0 means no open origin dataset.
int originRecord(const RunRecords* records)
{
    if (!records || !records->orgDs || !records->orgDs->Active())
        return 0;
    return records->orgDs->RecNo();
}

} // namespace

TThreadQuery::TThreadQuery(TImportManager* Manager, TImporter* Importer, const QString& SQL,
    const QVariantMap& Params, bool AfterPost, const RunRecords* Records)
    : WorkerThread(
        Manager, Manager ? Manager->MemoInfo : nullptr, Importer, originRecord(Records), Records)
    , m_manager(Manager)
    , m_sql(SQL)
    , m_params(Params)
    , m_afterPost(AfterPost)
{
}

QString TThreadQuery::label() const
{
    return m_afterPost ? QStringLiteral("QueryAfterPost:") : QStringLiteral("QueryBeforePost:");
}

QString TThreadQuery::Description() const
{
    return label() + m_sql + RecordRef();
}

void TThreadQuery::Execute()
{
    if (HasDatabase()) {
        try {
            const std::unique_ptr<plat::Connection> connection = OpenPrivateConnection();
            connection->ExecSQL(m_sql, m_params);
        } catch (const plat::Error& e) {
            LogError(QStringLiteral("E51"), label() + m_sql, e.message());
            return;
        }
    }
    // The count is read when the line arrives on the main thread, where it changes.
    OnMainThread([manager = m_manager, text = label() + m_sql] {
        // The lambda holds copies of the manager pointer and the text, not this, so it does not
        // need the thread object. With a count of 3 the line starts "thread:3QueryAfterPost:".
        if (manager && manager->MemoInfo)
            manager->MemoInfo->AddR(
                QStringLiteral("thread:") + QString::number(manager->Threads().count()) + text);
    });
}
