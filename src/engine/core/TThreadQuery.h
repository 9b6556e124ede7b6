#pragma once
// TThreadQuery: the statement of one query rule (before post, kind 43, or after post, kind
// 44) run in a worker thread, so that a slow statement does not hold the record loop.
//
// The statement runs on a connection of the thread's own to the database of the endpoint
// the rule chose; values of the record reach it only as bound parameters (named
// parameters ":name", bound from params by name). After the statement has run, the line
// "thread:" + the running count + "QueryBeforePost:" (or "QueryAfterPost:") + the text goes
// to the manager's log; a statement that fails logs
// "error thread:[E51-<record>] Query...: <text>: <reason> Record [Org.<phase>].(<n>)"
// instead. An endpoint that is not a database connection runs nothing and still logs its
// line. Start it with RunThreads::start, which counts its end with a line in the run log.

#include "engine/core/WorkerThread.h"

#include <QVariantMap>

class TThreadQuery : public WorkerThread {
public:
    // importer: the endpoint whose database runs the text (origin or destination, the
    // caller's choice); may be null. Everything is copied here, on the calling thread; the
    // log is the manager's MemoInfo, the record the run's current origin record.
    TThreadQuery(TImportManager* Manager, TImporter* Importer, const QString& SQL,
        const QVariantMap& Params = {}, bool AfterPost = false,
        const RunRecords* Records = nullptr);

    const QString& SQL() const { return m_sql; }
    QString Description() const override;
    bool CountsOutWithLog() const override { return true; }

protected:
    void Execute() override;

private:
    QString label() const;

    QPointer<TImportManager> m_manager;
    QString m_sql;
    QVariantMap m_params;
    bool m_afterPost = false;
};
