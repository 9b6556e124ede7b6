#include "web/core/TThreadWGet.h"

#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "web/core/RemoteTableRequest.h"
#include "web/core/TAES256.h"
#include "web/core/TWebMemTable.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <memory>

namespace {
std::atomic<int> g_running { 0 };
} // namespace

int TThreadWGet::Running()
{
    return g_running.load();
}

TThreadWGet::TThreadWGet(std::weak_ptr<TWebMemTable*> owner, Request request)
    : OwnerTable(std::move(owner))
    , m_request(std::move(request))
{
    setAutoDelete(true);
}

void TThreadWGet::run()
{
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
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    const Request r = m_request;
    // The handle is locked on the main thread, where the table ends: a table gone by then
    // hears nothing, and a table queried anew drops a page of an older generation.
    QMetaObject::invokeMethod(
        app,
        [owner = OwnerTable, r, page, error] {
            if (const std::shared_ptr<TWebMemTable*> table = owner.lock())
                (*table)->MergePage(r.generation, r.slot, r.offset, r.timeout, page, error);
        },
        Qt::QueuedConnection);
}
