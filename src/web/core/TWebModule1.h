#pragma once
// TWebModule1: the local listener of an OAuth2 browser step. It listens on the loopback
// address only, on the configured port or one of its own choosing, and only while a step
// waits (Expect .. Close). Each step names its callback path and its fresh `state`; only a
// request on that path with that state is the redirect: its query fields go to the step's
// handler, in the order of the query string, on the main thread, and the browser gets a page
// saying it may close. Any other request (another path, a missing or wrong state, a second
// redirect) gets an error page and changes nothing.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class TWebModule1Server;

class TWebModule1 : public QObject {
public:
    using Fields = QList<QPair<QString, QString>>;

    explicit TWebModule1(QObject* parent = nullptr);
    ~TWebModule1() override;

    // The port to listen on; 0: one the system chooses.
    quint16 Port = 0;

    // Starts listening for one redirect on path with state; returns the port bound. Throws
    // plat::Error when the port cannot be bound (in use, not allowed). A listener already
    // waiting is closed first.
    quint16 Expect(
        const QString& path, const QString& state, std::function<void(const Fields&)> done);
    // Stops listening; requests no longer reach anything.
    void Close();
    bool IsListening() const;
    QHostAddress address() const;
    quint16 port() const;
    // Requests answered with an error page since the last Expect.
    int Refused() const { return m_refused; }

    // The handler of every request: the redirect's fields when it is the one awaited (true),
    // nothing otherwise. `page` receives the page for the browser.
    bool WebModule1DefaultHandlerAction(const QString& path, const Fields& query, QByteArray& page);

private:
    std::unique_ptr<TWebModule1Server> m_server;
    QString m_path;
    QString m_state;
    std::function<void(const Fields&)> m_done;
    bool m_received = false;
    int m_refused = 0;
};
