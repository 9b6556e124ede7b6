#include "engine/core/WorkerThread.h"

#include "engine/core/RunRecords.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>

#include <mutex>

namespace {

QString recordRefOf(const RunRecords* records)
{
    if (!records || !records->orgDs || !records->orgDs->Active())
        return {};
    return QStringLiteral(" Record [Org.") + records->phase + QStringLiteral("].(")
        + QString::number(records->orgDs->RecNo()) + QLatin1Char(')');
}

// The first failure of each manager's threads, kept on the main thread until its run takes
// it. A manager that is gone leaves an entry nobody asks for, which the next manager at the
// same address takes over at its first run start (it takes the failure once before it runs).
QHash<const TImportManager*, QString>& failures()
{
    static QHash<const TImportManager*, QString> map;
    return map;
}

} // namespace

QString WorkerThread::TakeFailure(const TImportManager* manager)
{
    return failures().take(manager);
}

WorkerThread::WorkerThread(TImportManager* manager, TMemoReport* log, TImporter* dbSide, int index,
    const RunRecords* records)
    : m_manager(manager)
    , m_log(log)
    , m_index(index)
    , m_recordRef(recordRefOf(records))
{
    if (dbSide && dbSide->DriverKind() == endpoint::Driver::Connection && dbSide->GetConnection()) {
        const plat::Connection& source = *dbSide->GetConnection();
        m_hasDatabase = true;
        m_driverName = source.DriverName();
        m_params = source.Params();
    }
}

WorkerThread::~WorkerThread() = default;

void WorkerThread::run()
{
    try {
        Execute();
    } catch (const plat::Error& e) {
        LogError(QStringLiteral("E51"), Description(), e.message());
    } catch (const std::exception& e) {
        LogError(QStringLiteral("E51"), Description(), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogError(QStringLiteral("E51"), Description(), QStringLiteral("unknown error"));
    }
}

void WorkerThread::OnMainThread(std::function<void()> call)
{
    // The application object lives as long as the event loop that delivers the call; the
    // call itself checks, on the main thread, that what it touches still exists.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Qt hands the call over under a lock of its own; this one, taken on both sides, is the
    // same hand-over made in the open, so that a checker of threads sees the call made on
    // this thread before it runs on the main one.
    static std::mutex handOver;
    {
        const std::lock_guard lock(handOver);
    }
    QMetaObject::invokeMethod(
        app,
        [call = std::move(call)] {
            {
                const std::lock_guard lock(handOver);
            }
            call();
        },
        Qt::QueuedConnection);
}

void WorkerThread::Log(const QString& line) const
{
    if (m_log.isNull())
        return;
    OnMainThread([log = m_log, line] {
        if (log)
            log->AddR(line);
    });
}

void WorkerThread::LogError(const QString& code, const QString& what, const QString& reason) const
{
    const QString line = QStringLiteral("error thread:[") + code + QLatin1Char('-')
        + QString::number(m_index) + QStringLiteral("] ") + what + QStringLiteral(": ") + reason
        + m_recordRef;
    Log(line);
    if (m_manager)
        OnMainThread([manager = m_manager, line] {
            QString& first = failures()[manager];
            if (first.isEmpty())
                first = line;
        });
}

std::unique_ptr<plat::Connection> WorkerThread::OpenPrivateConnection() const
{
    auto connection = std::make_unique<plat::Connection>();
    connection->setLoginPrompt(false);
    connection->setDriverName(m_driverName);
    connection->setParams(m_params);
    connection->Open();
    return connection;
}
