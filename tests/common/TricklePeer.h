#pragma once
// An HTTP/1.1 server on 127.0.0.1 that answers slowly, for the tests of the limits the
// program's HTTP clients wait under: after the status line and headers (a Content-Length of
// `length`) it sends one byte every `stepMs` until the body is complete; with `stepMs` 0 it
// sends the headers and then nothing (a server that stalls), and with `hold` it reads the
// request and answers nothing at all. Runs on the thread that made it, by its event loop.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace tricklepeer {

class TricklePeer : public QObject {
public:
    qint64 length = 1000;
    int stepMs = 100;
    bool hold = false;
    int requests = 0; // requests whose headers arrived

    TricklePeer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    if (buffer->isEmpty() || !buffer->contains("\r\n\r\n"))
                        return;
                    buffer->clear();
                    ++requests;
                    if (!hold)
                        answer(socket);
                });
            }
        });
    }

    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void answer(QTcpSocket* socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n");
        if (stepMs <= 0)
            return;
        auto* timer = new QTimer(socket);
        auto* sent = new qint64(0);
        QObject::connect(timer, &QObject::destroyed, [sent] { delete sent; });
        QPointer<QTcpSocket> guard(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [this, guard, timer, sent] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            guard->write(" ");
            if (++*sent >= length) {
                timer->stop();
                guard->disconnectFromHost();
            }
        });
        timer->start(stepMs);
    }

    QTcpServer m_server;
};

} // namespace tricklepeer
