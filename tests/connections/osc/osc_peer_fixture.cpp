/*
 * Receives UDP datagrams on loopback and passes packets as hex text through a Python child
 * process. The constructor binds the socket, so datagrams queue in the kernel until receive()
 * drains them. If the socket or bind fails, the port stays 0. Decoding uses no socket state.
 */
#include "osc_peer_fixture.h"

#include <QProcess>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

OscTestPeer::OscTestPeer()
{
    m_iSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_iSocket < 0)
        return;
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Room for a burst of datagrams the test reads afterwards.
    int iBuffer = 4 << 20;
    ::setsockopt(m_iSocket, SOL_SOCKET, SO_RCVBUF, &iBuffer, sizeof iBuffer);
    // The zeroed sin_port makes the system pick a free port, which getsockname then reads back.
    if (::bind(m_iSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return;
    socklen_t n = sizeof a;
    ::getsockname(m_iSocket, reinterpret_cast<sockaddr*>(&a), &n);
    m_iPort = ntohs(a.sin_port);
}

OscTestPeer::~OscTestPeer()
{
    if (m_iSocket >= 0)
        ::close(m_iSocket);
}

std::vector<QByteArray> OscTestPeer::receive(int iCount, int iTimeoutMs)
{
    std::vector<QByteArray> out;
    char acBuffer[2048];
    while (static_cast<int>(out.size()) < iCount)
    {
        pollfd p = {m_iSocket, POLLIN, 0};
        // The timeout restarts per datagram: three at 5000 ms may take nearly 15 s. Expiry returns
        // what has arrived.
        if (::poll(&p, 1, iTimeoutMs) <= 0)
            break;
        const ssize_t n = ::recv(m_iSocket, acBuffer, sizeof acBuffer, 0);
        if (n < 0)
            break;
        out.emplace_back(acBuffer, static_cast<int>(n));
    }
    return out;
}

std::vector<std::string> decodeOscPackets(const std::vector<QByteArray>& packets)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TOVIX_SOURCE_DIR "/tests/connections/osc/osc_decode.py")});
    if (!p.waitForStarted(10000))
        return {};
    // Hex keeps NUL and newline bytes inside a packet from splitting its line.
    for (const QByteArray& b : packets)
        p.write(b.toHex() + "\n");
    // Signals end of input once the pending writes are out.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    std::vector<std::string> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            out.push_back(line.toStdString());
    return out;
}
