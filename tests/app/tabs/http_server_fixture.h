#ifndef TOVIX_TESTS_APP_TABS_HTTP_SERVER_FIXTURE_H
#define TOVIX_TESTS_APP_TABS_HTTP_SERVER_FIXTURE_H
// A small HTTP/1.1 server on 127.0.0.1 (a free port), or on another loopback
// address given, served by the test's own event loop: each path answers
// with its status and body.  One request per connection ("Connection:
// close").  Unknown paths get 404.

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class LoopbackHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        // Bytes of the body actually sent before the connection is closed
        // (-1: all of it); the header still announces the whole body.
        int sentBytes = -1;
    };

    explicit LoopbackHttpServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    bool isListening() const { return m_server.isListening(); }
    void route(const QString& path, const Reply& reply) { m_routes[path] = reply; }
    QUrl url(const QString& path) const;
    // Requests received for the path so far.
    int requests(const QString& path) const { return m_requests.value(path, 0); }

private:
    void answer(class QTcpSocket* pSocket, const QByteArray& request);

    QTcpServer m_server;
    QMap<QString, Reply> m_routes;
    QMap<QString, int> m_requests;
};

#endif
