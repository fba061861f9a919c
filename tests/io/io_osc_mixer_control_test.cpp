// The sound card's analog gain control driving the mixer through the
// connections' OSC connection: the connection's supported list decides, and
// each input gain reaches a loopback stand-in of the mixer as the bank and
// gain commands (bytes equal to the packet layer's encoding).

#include "io/io_osc_mixer_control.h"

#include "connections/manager/connections.h"
#include "connections/osc/osc_connection.h"
#include "connections/osc/osc_packet.h"
#include "connections/serial/serial_ports.h"
#include "core_fixture.h"
#include "io/io_portaudio.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

QByteArray oscMixerMessage(const char* pcAddress, float fValue)
{
    OSCMessage m(QString::fromLatin1(pcAddress));
    m.addArgument(QVariant(fValue));
    return m.toByteArray();
}

}  // namespace

TEST(IOOscMixerControl, AnalogGainsReachTheMixerThroughTheOscConnection)
{
    const int iSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(iSocket, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(iSocket, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    ::getsockname(iSocket, reinterpret_cast<sockaddr*>(&a), &n);

    TestCore test;
    ASSERT_TRUE(test.start({{"connections.ini", "bOscEnabled = true\nOSC pcIP = 127.0.0.1\nOSC iPort = " +
                                                    std::to_string(ntohs(a.sin_port)) +
                                                    "\nOSC SupportedDevices = \"system,Other card\"\n"}}));
    {
        TovixSerialPortList noPorts;
        TovixConnections manager(test.psRoot, test.psRootProfiler, nullptr, 64, 44100.0f, &noPorts);
        std::unique_ptr<IOOscMixerControl> mixer(IOOscMixerControl::fromConnections(&manager));
        ASSERT_NE(mixer, nullptr);
        EXPECT_TRUE(mixer->isSoundcardSupported(QStringLiteral("system")));
        EXPECT_TRUE(mixer->isSoundcardSupported(QStringLiteral("Other card")));
        EXPECT_FALSE(mixer->isSoundcardSupported(QStringLiteral("ASIO Fireface USB")));
        EXPECT_FALSE(mixer->isSoundcardSupported(QString()));

        IOPortaudio pa(test.psRoot, test.psRootProfiler, mixer.get());
        float gains[] = {0.0f, 1.0f, 0.5f, 10.0f};
        pa.mpfGains = gains;
        pa.iNumInputs = 4;
        pa.sendAnalogGains();
        pa.mpfGains = nullptr;
        pa.iNumInputs = 0;

        std::vector<QByteArray> got;
        char acBuffer[256];
        pollfd p = {iSocket, POLLIN, 0};
        while (got.size() < 6 && ::poll(&p, 1, 5000) > 0)
        {
            const ssize_t r = ::recv(iSocket, acBuffer, sizeof acBuffer, 0);
            ASSERT_GT(r, 0);
            got.emplace_back(acBuffer, static_cast<int>(r));
        }
        ASSERT_EQ(got.size(), 6u);
        const float fHalfDb = 20.0f * std::log10(0.5f);
        const QByteArray expected[] = {
            oscMixerMessage("/setBankStart", 1.0f), oscMixerMessage("/2/gain", 0.0f),
            oscMixerMessage("/setBankStart", 2.0f), oscMixerMessage("/2/gain", fHalfDb / 65.0f),
            oscMixerMessage("/setBankStart", 3.0f), oscMixerMessage("/2/gain", 20.0f / 65.0f),
        };
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(got[i].toHex(' ').toStdString(), expected[i].toHex(' ').toStdString()) << i;

    }
    ::close(iSocket);
}

TEST(IOOscMixerControl, NoConnectionsOrNoOscGiveNone)
{
    EXPECT_EQ(IOOscMixerControl::fromConnections(nullptr), nullptr);
    TestCore test;
    ASSERT_TRUE(test.start({{"connections.ini", "bTcpipEnabled = false\n"}}));
    TovixSerialPortList noPorts;
    TovixConnections manager(test.psRoot, test.psRootProfiler, nullptr, 64, 44100.0f, &noPorts);
    EXPECT_EQ(IOOscMixerControl::fromConnections(&manager), nullptr);
}
