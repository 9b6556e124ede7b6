#include "web/core/TThreadWGet.h"

#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "web/core/RemoteTableRequest.h"
#include "web/core/TAES256.h"
#include "web/core/TWebMemTable.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::atomic<int> g_running { 0 };

// The hand-back of the workers: each finished page waits here under a lock of the program's
// own, and a timer on the main thread, started from the worker by name (a call Qt queues and
// delivers itself), runs what waits. So nothing the worker built is read on the main thread
// except through that lock.
struct Inbox {
    std::mutex lock;
    std::vector<std::function<void()>> calls;
};

Inbox& inbox()
{
    static Inbox box;
    return box;
}

void drain()
{
    std::vector<std::function<void()>> calls;
    {
        const std::lock_guard<std::mutex> hold(inbox().lock);
        calls.swap(inbox().calls);
    }
    for (const std::function<void()>& call : calls)
        call();
}

} // namespace

QObject* TThreadWGet::Notifier()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, &drain);
    }
    return timer;
}

int TThreadWGet::Running()
{
    return g_running.load();
}

TThreadWGet::TThreadWGet(std::weak_ptr<TWebMemTable*> owner, Request request)
{
    // The pool hands this object to a thread under Qt's own lock; the worker takes what it
    // was given under this one.
    const std::lock_guard<std::mutex> hold(m_handover);
    OwnerTable = std::move(owner);
    m_request = std::move(request);
    setAutoDelete(true);
}

void TThreadWGet::run()
{
    {
        const std::lock_guard<std::mutex> hold(m_handover);
    }
    // Counted first, then the cancel is read: a table that cancelled and saw no worker
    // running is never reached by one that starts after.
    ++g_running;
    if (m_request.ticket)
        ++m_request.ticket->running;
    struct Done {
        Ticket* ticket;
        ~Done()
        {
            if (ticket)
                --ticket->running;
            --g_running;
        }
    } done { m_request.ticket.get() };
    if (m_request.ticket && m_request.ticket->cancelled)
        return;
    auto page = std::make_shared<plat::MemTable>();
    QString error;
    const QString what = QStringLiteral("the page at offset %1").arg(m_request.offset);
    try {
        QNetworkAccessManager client;
        const remotetable::Reply reply = remotetable::get(&client, m_request.url, m_request.timeout,
            what, m_request.secret, m_request.ticket ? &m_request.ticket->cancelled : nullptr);
        TAES256 cipher;
        cipher.SetKey(m_request.passPhrase);
        if (!remotetable::readReply(reply.body, m_request.form, &cipher, *page, error, what)
            && error.isEmpty())
            error = QStringLiteral("%1: the reply holds no rows").arg(what);
    } catch (const std::exception& e) {
        const auto* pe = dynamic_cast<const plat::Error*>(&e);
        error = pe ? pe->message() : QString::fromUtf8(e.what());
    }
    if (!error.isEmpty())
        page.reset();
    if (!m_request.notifier)
        return;
    const Request r = m_request;
    // The handle is locked on the main thread, where the table ends: a table gone by then
    // hears nothing, and a table queried anew drops a page of an older generation.
    {
        const std::lock_guard<std::mutex> hold(inbox().lock);
        inbox().calls.emplace_back([owner = OwnerTable, r, page, error] {
            if (const std::shared_ptr<TWebMemTable*> table = owner.lock())
                (*table)->MergePage(r.generation, r.slot, r.offset, r.timeout, page, error);
        });
    }
    QMetaObject::invokeMethod(r.notifier, "start", Qt::QueuedConnection);
}
