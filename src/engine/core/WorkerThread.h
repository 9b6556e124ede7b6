#pragma once
// WorkerThread: what the threads of a run (TThreadQuery, TThreadFB, TThreadFBDelete) share.
// A thread is made on the main thread, handed to RunThreads::start, runs its work
// once and is deleted on the main thread after its end has been counted.
//
// Everything the work needs is copied in the constructor, on the main thread: the worker
// never reads an endpoint, a dataset or the manager. Statements run on a connection of the
// worker's own, opened in the worker with the driver and parameters of the endpoint's
// connection (Qt Sql connections belong to the thread that opened them), so the record loop
// keeps its connection to itself. Log lines are handed to the main thread as queued calls;
// the worker never touches the log. A failure ends the work with an error line that names
// the record; it is never thrown out of the thread. The first failure of a manager's threads
// is also kept, on the main thread, until the run takes it (TakeFailure): a run whose
// workers failed ends as failed.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

class TImportManager;
struct RunRecords;
class TImporter;
class TMemoReport;
namespace plat {
class Connection;
} // namespace plat

class WorkerThread : public QThread {
public:
    ~WorkerThread() override;

    // The record the thread works for, as its log lines show it.
    int RecordIndex() const { return m_index; }
    // " Record [Org.<phase>].(<n>)" for the origin record of the run when the thread was
    // made; empty when the run had no origin dataset. Error lines end with it, so that the
    // log can go to the record.
    const QString& RecordRef() const { return m_recordRef; }
    // The work in one line, for the log when a wait gives up on the thread.
    virtual QString Description() const = 0;
    // Query threads are counted out with a line in the run log (unless silent); the
    // Firebase threads without one.
    virtual bool CountsOutWithLog() const { return false; }
    // Whether statements run: the endpoint was a database connection when the thread was
    // made.
    bool HasDatabase() const { return m_hasDatabase; }

    // The error line of the first failure of manager's threads since the last call, and
    // forgets it; empty when none failed. Main thread only.
    static QString TakeFailure(const TImportManager* manager);

protected:
    // log may be null (no line is then written). dbSide, when it is a database connection
    // (driver class "CON" with a connection), lends its driver and parameters; null or any
    // other endpoint runs no statement. index is the record as log lines show it.
    // records: the run's, whose current origin record and phase the log lines name.
    WorkerThread(TImportManager* manager, TMemoReport* log, TImporter* dbSide, int index,
        const RunRecords* records);

    // The work, in the worker thread. Failures are logged by the work itself; anything it
    // lets through is logged by the thread as "error thread:[E51-<index>] ...".
    virtual void Execute() = 0;

    // Runs call on the main thread, later (a queued call).
    static void OnMainThread(std::function<void()> call);
    // Appends the line to the log on the main thread.
    void Log(const QString& line) const;
    // The error line "error thread:[<code>-<index>] <what>: <reason>" + RecordRef().
    void LogError(const QString& code, const QString& what, const QString& reason) const;
    // A new connection with the endpoint's driver and parameters, opened; it belongs to the
    // worker thread and closes when freed. Throws plat::DatabaseError.
    std::unique_ptr<plat::Connection> OpenPrivateConnection() const;

private:
    void run() final;

    const TImportManager* m_manager = nullptr; // compared only, never read from the worker
    QPointer<TMemoReport> m_log;
    int m_index = 0;
    QString m_recordRef;
    bool m_hasDatabase = false;
    QString m_driverName;
    QStringList m_params;
};
