#pragma once
// One page of a paged remote-table query, fetched on a pool thread: the request is a copy
// taken on the main thread, the reply is read into a table of the worker's own, and the
// result goes back to the main thread through a queued call that finds its owner through a
// weak handle: the owner's end, or its generation token on a new query, makes it void.

#include "web/core/RemoteTableWire.h"

#include <QByteArray>
#include <QRunnable>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class QObject;
class TAES256;
class TWebMemTable;

class TThreadWGet : public QRunnable {
public:
    // What the workers of one paged query share with their table: the table cancels them
    // (a new query, its end) and, at its end, waits until none runs.
    struct Ticket {
        std::atomic<bool> cancelled { false };
        std::atomic<int> running { 0 };
    };
    struct Request {
        QByteArray url;
        remotetable::ReplyForm form;
        QString passPhrase; // the cipher's key, copied: the worker never reads the table
        QString secret; // masked in errors
        int offset = 0;
        int slot = 0;
        int timeout = 360000;
        quint64 generation = 0;
        std::shared_ptr<Ticket> ticket;
        QObject* notifier = nullptr; // Notifier(), taken on the main thread
    };
    // The main thread's receiver of the workers' hand-backs; made on the main thread.
    static QObject* Notifier();

    // owner: the table, reached only on the main thread and only while it lives.
    TThreadWGet(std::weak_ptr<TWebMemTable*> owner, Request request);
    void run() override;

    const Request& request() const { return m_request; }
    // Workers running now, in every table (diagnostics and tests).
    static int Running();

private:
    std::mutex m_handover;
    std::weak_ptr<TWebMemTable*> OwnerTable;
    Request m_request;
};
