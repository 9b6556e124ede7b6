#pragma once
// TGenericTask: the background reload of one table source when the query model switches to
// local SQL. The reload reads the whole table again on a worker thread, over a database
// connection (or a remote-table client) of its own, so that sources sharing the origin's
// connection never use it from several threads at once. What it read is handed to the source
// on the main thread (Apply), which also shows its error; the source itself is never touched
// by the worker.
//
// The task is made on the main thread (it takes the source's connection settings there),
// runs Invoke once on a worker, then Apply on the main thread. Sources that are neither a
// database table nor a remote table have nothing to reload: their task does nothing.

#include <QString>
#include <QStringList>
#include <future>
#include <memory>

class TGeneric;

namespace plat {
class MemTable;
}

class TGenericTask {
public:
    TGenericTask(TGeneric* source, QString name);
    ~TGenericTask();
    TGenericTask(const TGenericTask&) = delete;
    TGenericTask& operator=(const TGenericTask&) = delete;

    // The worker's part: reads the table into a table of the task's own.
    void Invoke();
    // The main thread's part: the source takes the rows read. False with *error when the
    // reload failed (the source keeps its rows).
    bool Apply(QString* error);

    TGeneric* Source() const { return m_source; }
    const QString& Name() const { return m_name; }

private:
    enum class Kind { None, Database, Remote };
    TGeneric* m_source;
    QString m_name;
    Kind m_kind = Kind::None;
    QString m_driver;
    QStringList m_params;
    QString m_table;
    QString m_restName;
    QString m_restProfile;
    bool m_compress = true;
    std::unique_ptr<plat::MemTable> m_rows;
    QString m_error;
};

// A started reload: its task and the worker running it.
struct GenericReload {
    std::unique_ptr<TGenericTask> task;
    std::future<void> done;
};
