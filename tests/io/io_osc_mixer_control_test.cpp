// The sound card's analog gain control driving the mixer through the
// connections' OSC connection: the connection's supported list decides, and
// each input gain reaches a loopback stand-in of the mixer as the bank and
// gain commands (bytes equal to the packet layer's encoding); on a JACK
// dummy server with eight inputs that the test script starts, with the card
// listed, the gains go out on every frame on which the gain control decides.

#include "io/io_osc_mixer_control.h"

#include "connections/manager/connections.h"
#include "connections/osc/osc_connection.h"
#include "connections/osc/osc_packet.h"
#include "connections/serial/serial_ports.h"
#include "core_fixture.h"
#include "scoped_env.h"
#include "core/runtime/message.h"
#include "io/io_manager.h"
#include "io/io_portaudio.h"
#include "test_support.h"

#include <QTest>

#include <pa_jack.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The sound card with eight inputs on the JACK dummy server (44.1 kHz,
// frame shift 64: 689.06 frames a second) with the analog gain control on
// for every input, deciding on every frame it may (no waiting time), and
// the card ("system") in the OSC connection's list.  The dummy inputs are
// silent, so every decision asks for the largest gain: the control decides
// on every second frame (a frame after a decision only measures) and then
// sends the bank and gain pair of each of the 8 inputs, 8 datagrams a frame
// on average, 5513 a second of the card.  Counted by a loopback receiver
// against the card's own buffer count over 2000 buffers, within 2 %; the
// card's xruns meanwhile are printed (a loaded machine delays the dummy
// server's cycle, so they are a figure, not a condition here).
TEST(IOOscMixerControlJack, EightInputGainsOnTheCardsFrames)
{
    const char* pcServer = std::getenv("TOVIX_JACK_EIGHT_INPUT_SERVER");
    std::string out;
    if (pcServer == nullptr || pcServer[0] == '\0')
        GTEST_SKIP() << "TOVIX_JACK_EIGHT_INPUT_SERVER is not set (the test script starts the JACK dummy servers)";
    if (runCommand(std::string("JACK_DEFAULT_SERVER='") + pcServer + "' jack_lsp 2>/dev/null", &out) != 0)
        GTEST_SKIP() << "no JACK server named " << pcServer << " is reachable";
    ScopedEnv useServer("JACK_DEFAULT_SERVER", pcServer);
    ScopedEnv noStart("JACK_NO_START_SERVER", "1");

    const int iSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(iSocket, 0);
    int iBuffer = 4 << 20;
    ::setsockopt(iSocket, SOL_SOCKET, SO_RCVBUF, &iBuffer, sizeof iBuffer);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(iSocket, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    ::getsockname(iSocket, reinterpret_cast<sockaddr*>(&a), &n);

    std::string aagc = "PA bAnalogGainControlEnabled = true\nPAAagc bActive = true\nPAAagc fTimeNoAction = 0\n";
    for (int c = 0; c < 8; c++)
        aagc += "PAAagc pbChannelActiveCh" + std::to_string(c) + " = true\n";
    TestCore test;
    ASSERT_TRUE(test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 64\niNumAudioIn = 8\n"
                                               "iNumHeadphoneOut = 2\n"},
                            {"io.ini", "eMasterIOType = PA\nbFileEnabled = false\nPA pcAudioDriver = JACK\n" + aagc},
                            {"connections.ini", "bOscEnabled = true\nOSC pcIP = 127.0.0.1\nOSC iPort = " +
                                                    std::to_string(ntohs(a.sin_port)) +
                                                    "\nOSC SupportedDevices = \"system\"\n"}}));
    MessageCapture messages;
    long long iFrames = 0, iDatagrams = 0, iXruns = 0;
    {
        TovixSerialPortList noPorts;
        TovixConnections manager(test.psRoot, test.psRootProfiler, nullptr, 64, 44100.0f, &noPorts);
        std::unique_ptr<IOOscMixerControl> mixer(IOOscMixerControl::fromConnections(&manager));
        ASSERT_NE(mixer, nullptr);
        // A JACK client name of this test's own.
        PaJack_SetClientName("tovix_osc_gains");
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        io.setSoundcardMixerControl(mixer.get());
        ASSERT_EQ(io.init(), 0) << messages.dump();
        const IOPortaudio* pa = dynamic_cast<const IOPortaudio*>(io.master());
        ASSERT_NE(pa, nullptr);
        ASSERT_EQ(pa->bAnalogGainControlEnabled, 1) << messages.dump();
        ASSERT_EQ(pa->iNumInputs, 8);
        io.startIOs();

        // Datagrams are drained while the card runs; the window is counted
        // in the card's buffers, after a start of 100.  A receiver that
        // stays empty for 100 polls in a row ends the wait.
        char acBuffer[256];
        const auto drain = [&](int iTimeoutMs) {
            long long k = 0;
            pollfd p = {iSocket, POLLIN, 0};
            while (::poll(&p, 1, iTimeoutMs) > 0 && ::recv(iSocket, acBuffer, sizeof acBuffer, 0) > 0)
            {
                k++;
                iTimeoutMs = 0;
            }
            return k;
        };
        int iIdle = 0;
        while (pa->callbackCount() < 100 && iIdle < 100)
            iIdle = drain(100) > 0 ? 0 : iIdle + 1;
        drain(0);
        const long long c0 = pa->callbackCount();
        const long long x0 = pa->xrunCount();
        const long long kWindow = 2000;
        iIdle = 0;
        while (pa->callbackCount() < c0 + kWindow && iIdle < 100)
        {
            const long long k = drain(100);
            iDatagrams += k;
            iIdle = k > 0 ? 0 : iIdle + 1;
        }
        iFrames = pa->callbackCount() - c0;
        iXruns = pa->xrunCount() - x0;
        iDatagrams += drain(0);
    }
    ::close(iSocket);
    ASSERT_GT(iFrames, 0) << messages.dump();
    const double dPerFrame = static_cast<double>(iDatagrams) / static_cast<double>(iFrames);
    std::printf("%lld datagrams in %lld buffers of the card: %.3f a frame, %.1f a second of the card (expected 8, "
                "%.1f); %lld xruns\n",
                iDatagrams, iFrames, dPerFrame, dPerFrame * 44100.0 / 64.0, 8.0 * 44100.0 / 64.0, iXruns);
    EXPECT_NEAR(dPerFrame / 8.0, 1.0, 0.02);
    EXPECT_FALSE(messages.contains("OSC control for soundcard not supported.", TOVIX_MESSAGE_WARNING))
        << messages.dump();
}
