#ifndef TOVIX_TESTS_CONNECTIONS_TCPIP_REMOTE_CLIENT_H
#define TOVIX_TESTS_CONNECTIONS_TCPIP_REMOTE_CLIENT_H

// A remote-control client in Python (remote_client.py) on loopback, driven
// from a test: each call writes one command line and waits for its answer
// while the test's event loop keeps running (queued signals, the main
// object's requests).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>

#include <string>

class RemoteClient
{
public:
    RemoteClient()
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(TOVIX_SOURCE_DIR "/tests/connections/tcpip/remote_client.py")});
        m_bStarted = m_process.waitForStarted(30000);
    }
    ~RemoteClient()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    bool started() const { return m_bStarted; }
    bool connectTo(int iPort) { return command("connect " + QByteArray::number(iPort)) == "ok"; }
    // The reply to the request ("" when nothing came); "error ..." on a
    // failure of the client.
    QByteArray send(const QByteArray& request) { return reply(command("send " + request.toHex())); }
    // Sends without waiting for a reply.
    bool write(const QByteArray& request) { return command("write " + request.toHex()) == "ok"; }
    // What arrives without a request.
    QByteArray read() { return reply(command("read")); }
    bool close() { return command("close") == "ok"; }
    // What has arrived by now, without waiting.
    QByteArray poll() { return reply(command("poll")); }
    // Opens iCount connections to the port and closes each at once.
    bool dead(int iCount, int iPort)
    {
        return command("dead " + QByteArray::number(iCount) + " " + QByteArray::number(iPort)) == "ok";
    }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QByteArray command(const QByteArray& line)
    {
        m_process.write(line + '\n');
        if (!QTest::qWaitFor([this] { return m_process.canReadLine(); }, 30000))
            return "error: no answer from the client";
        return m_process.readLine().trimmed();
    }
    static QByteArray reply(const QByteArray& answer)
    {
        if (!answer.startsWith("reply"))
            return answer;
        return QByteArray::fromHex(answer.mid(5).trimmed());
    }

    QProcess m_process;
    bool m_bStarted = false;
};

#endif
