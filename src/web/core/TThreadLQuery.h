#pragma once
// A prefetch block of the table-name form of a remote-table query: its SQL text is fetched
// on the main thread once the events queued before it ran, and its rows wait in the
// table's PrefetchTable until the user scrolls past the loaded rows. A block whose table has
// ended or was queried anew is dropped.

#include <QString>
#include <memory>

class TWebMemTable;

class TThreadLQuery {
public:
    TThreadLQuery(std::weak_ptr<TWebMemTable*> owner, quint64 generation, QString query);
    // Queues the fetch and frees this object once it ran.
    void Start();
    // The block fetched once this one is in (each fetch waits on the server while events
    // run, so blocks queued side by side could arrive out of order).
    void Then(std::unique_ptr<TThreadLQuery> next) { m_next = std::move(next); }
    const QString& Query() const { return m_query; }

private:
    // False when the block failed (told to the user) or its table is gone.
    bool Execute();

    std::weak_ptr<TWebMemTable*> OwnerTable;
    quint64 m_generation;
    QString m_query;
    std::unique_ptr<TThreadLQuery> m_next;
};
