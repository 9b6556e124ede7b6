#pragma once
// A small HTTP/1.1 peer on 127.0.0.1 for tests of the clients that talk to web services
// (the Firebase database and identity calls): one request per connection, answered on the
// main thread by a handler the test sets, every request recorded.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <gtest/gtest.h>

namespace httppeer {

struct Recorded {
    QByteArray method;
    QByteArray path; // without the query
    QByteArray query;
    QByteArray body;
};

struct Answer {
    int status = 200;
    QByteArray body;
};

// HTTP/1.1 on 127.0.0.1, one request per connection, answered on the main thread.
class HttpPeer : public QObject {
public:
    std::function<Answer(const Recorded&)> handler = [](const Recorded&) {
        return Answer { 200, "null" };
    };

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
    QList<Recorded> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Recorded request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1).split('?').value(0);
        request.query = first.value(1).split('?').value(1);
        int length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "content-length")
                length = lines[i].mid(colon + 1).trimmed().toInt();
        }
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.clear();
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
        }
        const Answer answer = handler(request);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
        out += "Content-Type: application/json; charset=utf-8\r\n";
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n" + answer.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    mutable QMutex m_mutex;
    QList<Recorded> m_requests;
};

} // namespace httppeer
