#pragma once
// A small HTTP/1.1 peer on 127.0.0.1 for tests of the clients that talk to web services (the
// Firebase database and identity calls): one request per connection, every request recorded
// as it came over the wire, answered on the main thread by a handler the test sets; with
// `silent` it reads requests and never answers, and an Answer with status 0 leaves that one
// request unanswered (a server that stalls).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace httppeer {

struct Recorded {
    QByteArray method;
    QByteArray target; // as sent: origin form, or absolute form through a proxy
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray path() const
    {
        QByteArray t = target;
        if (t.startsWith("http://")) {
            const int slash = t.indexOf('/', 7);
            t = slash < 0 ? QByteArray("/") : t.mid(slash);
        }
        const int q = t.indexOf('?');
        return q < 0 ? t : t.left(q);
    }
    QByteArray query() const
    {
        const int q = target.indexOf('?');
        return q < 0 ? QByteArray() : target.mid(q + 1);
    }
    QString queryValue(const QString& key) const
    {
        return QUrlQuery(QString::fromLatin1(query())).queryItemValue(key, QUrl::FullyDecoded);
    }
};

struct Answer {
    Answer(int s = 200, QByteArray b = {}, QList<QPair<QByteArray, QByteArray>> h = {})
        : status(s)
        , body(std::move(b))
        , headers(std::move(h))
    {
    }
    int status;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// HTTP/1.1 on 127.0.0.1, one request per connection. With `silent` it reads requests and
// never answers.
class HttpPeer : public QObject {
public:
    std::function<Answer(const Recorded&)> handler = [](const Recorded&) {
        return Answer { 200, "null" };
    };
    bool silent = false;
    QList<Recorded> requests;

    HttpPeer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(
                    socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Recorded request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                        lines[i].mid(colon + 1).trimmed());
            }
            const int length = request.headers.value("content-length", "0").toInt();
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            requests.append(request);
            if (silent)
                continue;
            const Answer answer = handler(request);
            if (answer.status == 0)
                continue;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
            bool hasType = false;
            for (const auto& [name, value] : answer.headers) {
                out += name + ": " + value + "\r\n";
                hasType = hasType || name.toLower() == "content-type";
            }
            if (!hasType)
                out += "Content-Type: application/json; charset=utf-8\r\n";
            out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n" + answer.body;
            socket->write(out);
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace httppeer
