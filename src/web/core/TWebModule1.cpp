/*
 * Runs a loopback HTTP server that waits for one browser redirect at a time. Expect binds a fresh
 * server and stores the path, state and callback of the step. A request then goes through
 * handleRequest, which turns the query into name and value pairs, lets the module judge them, and
 * sends the resulting page with status 200 or 400. The first request that matches sets m_received
 * and runs the callback; later ones are refused. Close stops the listening and drops the callback
 * but keeps m_server, which lives until the next Expect or the destructor.
 */
#include "web/core/TWebModule1.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

// Every request goes to the module's one action; a request that is not the redirect is
// answered there too, so there is no "missing" route.
class TWebModule1Server : public QAbstractHttpServer {
public:
    explicit TWebModule1Server(TWebModule1* module)
        : m_module(module)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        TWebModule1::Fields fields;
        const QUrlQuery query(request.url());
        // Full decoding turns an escaped %26 inside a value into a plain &, after the pairs have
        // been split. Repeated names stay as separate entries.
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            fields.append({ name, value });
        QByteArray page;
        const bool accepted
            = m_module->WebModule1DefaultHandlerAction(request.url().path(), fields, page);
        // The step's callback has already run by now, so this server must still exist even if the
        // callback called Close.
        makeResponder(request, socket)
            .write(page, "text/html; charset=utf-8",
                accepted ? QHttpServerResponder::StatusCode::Ok
                         : QHttpServerResponder::StatusCode::BadRequest);
        return true;
    }
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        handleRequest(request, socket);
    }

private:
    TWebModule1* m_module;
};

namespace {

QByteArray pageOf(const QString& title, const QString& text)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body><p>%2</p></body></html>")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

} // namespace

TWebModule1::TWebModule1(QObject* parent)
    : QObject(parent)
{
}

TWebModule1::~TWebModule1() = default;

quint16 TWebModule1::Expect(
    const QString& path, const QString& state, std::function<void(const Fields&)> done)
{
    // Drops the old callback before anything can throw: if the port cannot be bound, no earlier
    // step is left waiting.
    Close();
    m_server.reset();
    auto server = std::make_unique<TWebModule1Server>(this);
    // The server owns the socket, so the throw below frees both.
    auto* tcp = new QTcpServer(server.get());
    if (!tcp->listen(QHostAddress::LocalHost, Port))
        throw plat::Error(plat::txt("TWebModule1_Port",
            "Impossibile attendere la risposta del browser sulla porta %1 di 127.0.0.1: %2")
                              .arg(Port)
                              .arg(tcp->errorString()));
    server->bind(tcp);
    m_server = std::move(server);
    m_path = path.isEmpty() ? QStringLiteral("/") : path;
    m_state = state;
    m_done = std::move(done);
    m_received = false;
    m_refused = 0;
    return tcp->serverPort();
}

void TWebModule1::Close()
{
    if (!m_server)
        return;
    // No new connection is taken; the server object stays until the next step, so that the
    // page of the request being answered still reaches the browser.
    for (QTcpServer* tcp : m_server->servers())
        tcp->close();
    // Without a callback the action refuses even a request on a connection accepted before the
    // close.
    m_done = nullptr;
}

bool TWebModule1::IsListening() const
{
    // A server object alone proves nothing, since Close keeps it; its sockets have to be asked.
    if (!m_server)
        return false;
    for (QTcpServer* tcp : m_server->servers())
        if (tcp->isListening())
            return true;
    return false;
}

QHostAddress TWebModule1::address() const
{
    return m_server && !m_server->servers().isEmpty() ? m_server->servers().first()->serverAddress()
                                                      : QHostAddress();
}

quint16 TWebModule1::port() const
{
    return m_server && !m_server->servers().isEmpty() ? m_server->servers().first()->serverPort()
                                                      : 0;
}

bool TWebModule1::WebModule1DefaultHandlerAction(
    const QString& path, const Fields& query, QByteArray& page)
{
    const QString title = QStringLiteral("Calpurna");
    QString state;
    bool hasState = false;
    // There is no early exit, so with state=a&state=b the last value, b, is the one compared.
    for (const auto& [name, value] : query)
        if (name == QLatin1String("state")) {
            state = value;
            hasState = true;
        }
    const bool awaited = m_done && !m_received && path == m_path && hasState && !m_state.isEmpty()
        && state == m_state;
    if (!awaited) {
        ++m_refused;
        page = pageOf(title,
            plat::txt("TWebModule1_Refused",
                "Questa richiesta non è la risposta attesa dall'autorizzazione e viene ignorata."));
        return false;
    }
    // Set before the callback runs, so a second redirect arriving while it works is refused.
    m_received = true;
    page = pageOf(title,
        plat::txt("TWebModule1_Done", "Autorizzazione ricevuta: questa pagina può essere chiusa."));
    // A copy is called because the callback may call Close, which clears m_done while the function
    // is still running.
    const auto done = m_done;
    done(query);
    return true;
}
