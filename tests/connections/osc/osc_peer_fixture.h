#ifndef TOVIX_TESTS_CONNECTIONS_OSC_OSC_PEER_FIXTURE_H
#define TOVIX_TESTS_CONNECTIONS_OSC_OSC_PEER_FIXTURE_H

// A mixer stand-in for the OSC tests: a UDP socket on 127.0.0.1 (a port the
// system chooses) that collects datagrams, and the independent decoder
// (osc_decode.py) that turns them into "address|tags|values" lines.

#include <QByteArray>

#include <string>
#include <vector>

class OscTestPeer
{
public:
    OscTestPeer();
    ~OscTestPeer();
    OscTestPeer(const OscTestPeer&) = delete;
    OscTestPeer& operator=(const OscTestPeer&) = delete;

    int port() const { return m_iPort; }
    // Up to iCount datagrams, each waited for at most iTimeoutMs.
    std::vector<QByteArray> receive(int iCount, int iTimeoutMs = 5000);

private:
    int m_iSocket = -1;
    int m_iPort = 0;
};

// The decoder's line for each packet, in order.
std::vector<std::string> decodeOscPackets(const std::vector<QByteArray>& packets);

#endif
