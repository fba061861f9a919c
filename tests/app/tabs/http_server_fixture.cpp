/*
 * Answers HTTP requests from callbacks of the event loop, so a caller has to let that loop run
 * while it waits. Each connection gathers its bytes in a property of its own socket until the
 * header is complete; then the request is counted by path and the routed reply, or a 404, is
 * written. Routes are looked up at that moment, so they must be set before the request arrives.
 */
#include "http_server_fixture.h"

#include <QHostAddress>
#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer(const QHostAddress& address)
{
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* pSocket = m_server.nextPendingConnection())
        {
            QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
            QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket] {
                // The request is complete with its empty line; a GET has no body.
                QByteArray buffer = pSocket->property("request").toByteArray() + pSocket->readAll();
                pSocket->setProperty("request", buffer);
                if (buffer.contains("\r\n\r\n") && !pSocket->property("answered").toBool())
                {
                    // Set before answering, so later bytes on this socket cannot cause a second
                    // reply.
                    pSocket->setProperty("answered", true);
                    answer(pSocket, buffer);
                }
            });
        }
    });
    m_server.listen(address, 0);
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://%1:%2%3")
                    .arg(m_server.serverAddress().toString())
                    .arg(m_server.serverPort())
                    .arg(path));
}

void LoopbackHttpServer::answer(QTcpSocket* pSocket, const QByteArray& request)
{
    // "GET /x.bin HTTP/1.1" gives the path as its second word.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
    m_requests[path] += 1;
    Reply reply;
    if (m_routes.contains(path))
        reply = m_routes.value(path);
    else
    {
        reply.status = 404;
        reply.body = "<html><body>Not found</body></html>";
        reply.contentType = "text/html";
    }
    const QByteArray reason = reply.status == 200 ? "OK" : (reply.status == 404 ? "Not Found" : "Error");
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reason + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // Taken from the whole body even if sentBytes cuts it.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    pSocket->write(head);
    pSocket->write(reply.sentBytes < 0 ? reply.body : reply.body.left(reply.sentBytes));
    // Closes only after the pending bytes are written.
    pSocket->disconnectFromHost();
}
