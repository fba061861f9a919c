// The UDP audio stream device on loopback sockets: crafted datagrams and
// their reactions, what the device sends, settings refused at init, a port
// already in use, addresses and ports re-applied while running, the io.ini
// section, and the whole frame road with the file master (bit-exact at the
// peer, and a one-minute soak both ways).

#include "io/io_udp.h"

#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "io/io_manager.h"
#include "core_fixture.h"
#include "test_support.h"

#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace io_io_udp_test {

namespace
{

bool waitFor(const std::function<bool()>& condition, int ms = 30000)
{
    return QTest::qWaitFor(condition, ms);
}

// A port nobody listens on at the moment.
int freePort()
{
    QUdpSocket s;
    if (!s.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return -1;
    return s.localPort();
}

int64_t g_clockNs = 1;
int64_t steppingClock()
{
    g_clockNs += 2000000000LL;
    return g_clockNs;
}

std::string datagram(int sync, int version, int channels, int samples, int error, int counter,
                     const std::vector<float>& payload)
{
    std::string s;
    for (int v : {sync, version, channels, samples, 0, error, counter, 0})
        s += littleEndian32(static_cast<uint32_t>(v));
    for (float f : payload)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        s += littleEndian32(u);
    }
    return s;
}

std::vector<float> ramp(int n, float start)
{
    std::vector<float> v;
    for (int i = 0; i < n; i++)
        v.push_back(start + static_cast<float>(i));
    return v;
}

// A device built directly (no manager) as a slave of a 44.1 kHz master with
// 60-sample frames, so one frame is one 512-byte packet of 2 channels.
class IOUdpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        portIn = freePort();
        portOut = freePort();
        ASSERT_GT(portIn, 0);
        ASSERT_GT(portOut, 0);
        ASSERT_TRUE(test.start({{"parameters.ini", "iNumAudioIn = 2\n"}}));
        TovixAlgCoreMessageSetClock(&steppingClock);
    }
    void TearDown() override
    {
        device.reset();
        TovixAlgCoreMessageSetClock(nullptr);
    }
    // Writes io.ini (the ports and extra keys) and initialises a new device.
    int make(const std::string& extra, int iFrameshift = 60)
    {
        device.reset();
        writeFileBytes(test.folder + "io.ini", "UDP iPortIn = " + std::to_string(portIn) + "\nUDP iPortOut = " +
                                                   std::to_string(portOut) + "\nUDP bPlotterEnabled = false\n" +
                                                   extra);
        device.reset(new IOUdp(test.psRoot, test.psRootProfiler, 44100.0f, static_cast<float>(iFrameshift)));
        return device->init();
    }
    void startActive()
    {
        const int before = device->connectionCount();
        device->start();
        device->activate();
        ASSERT_TRUE(waitFor([&] { return device->connectionCount() > before; }));
    }
    bool send(QUdpSocket& from, const std::string& d)
    {
        return from.writeDatagram(d.data(), static_cast<qint64>(d.size()), QHostAddress::LocalHost,
                                  static_cast<quint16>(portIn)) == static_cast<qint64>(d.size());
    }
    std::vector<std::vector<float>> readFrame()
    {
        std::vector<std::vector<float>> rows(static_cast<size_t>(device->iNumInputs),
                                             std::vector<float>(static_cast<size_t>(device->iFrameshift), -9.0f));
        std::vector<float*> p;
        for (auto& r : rows)
            p.push_back(r.data());
        device->readInputFrame(p.data());
        return rows;
    }

    TestCore test;
    std::unique_ptr<IOUdp> device;
    int portIn = 0;
    int portOut = 0;
};

}  // namespace

// Crafted datagrams from the peer (127.0.0.1) and from a foreign sender
// (127.0.0.2), each with its reaction: what reaches the receive ring, the
// message, and whether the stream goes on.
TEST_F(IOUdpTest, CraftedDatagramsGetTheirReactions)
{
    ASSERT_EQ(make("UDP bEnabledPacketLossAnalytics = true\n"), 0);
    startActive();
    ASSERT_EQ(device->connectionState(), IOUdp::CONNECTED);
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket foreign;
    ASSERT_TRUE(foreign.bind(QHostAddress(QStringLiteral("127.0.0.2")), quint16(0)));

    const std::vector<float> p = ramp(120, 1.0f);
    const std::vector<float> left(p.begin(), p.begin() + 60), right(p.begin() + 60, p.end());
    const std::vector<float> zeros(60, 0.0f);
    struct Case
    {
        const char* name;
        bool bForeign;
        std::string d;
        bool bCounted;                 // accepted or dropped by the receiver
        std::vector<float> left;       // first channel of the next frame ({} when none)
        const char* message;
        int level;
    };
    const int S = UDP_AUDIO_SYNC_WORD;
    const std::vector<Case> cases = {
        {"first", false, datagram(S, 1, 2, 60, 0, 1022, p), true, left,
         "UDP/IP audio stream - First packet received (source 0), counter initialized", TOVIX_MESSAGE_DEBUG},
        {"short", false, datagram(S, 1, 2, 60, 0, 0, {}).substr(0, 20), true, {},
         "UDP/IP audio stream - incomplete header.", TOVIX_MESSAGE_WARNING},
        {"bad sync", false, datagram(0x41424242, 1, 2, 60, 0, 1023, p), true, {},
         "UDP/IP audio stream - sync lost.", TOVIX_MESSAGE_WARNING},
        {"error flag", false, datagram(S, 1, 2, 60, 1, 1023, p), true, zeros,
         "UDP/IP audio stream - checksum error.", TOVIX_MESSAGE_WARNING},
        {"in sequence", false, datagram(S, 1, 2, 60, 0, 1023, p), true, left, "", 0},
        {"wrap with loss", false, datagram(S, 1, 2, 60, 0, 2, p), true, left,
         "UDP/IP audio stream - 2 packet(s) lost (source 0), expected packet: 0, received packet: 2",
         TOVIX_MESSAGE_WARNING},
        {"foreign", true, datagram(S, 1, 2, 60, 0, 3, ramp(120, 500.0f)), false, {}, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        const auto handled = [&] {
            return device->receiver().iAccepted.load() + device->receiver().iDropped.load();
        };
        const long long before = handled();
        ASSERT_TRUE(send(c.bForeign ? foreign : peer, c.d));
        if (!c.bForeign)
            ASSERT_TRUE(waitFor([&] { return handled() == before + 1; }));
        else
        {
            // A short datagram from the peer after it marks the end of the
            // case (datagrams on loopback arrive in the order sent): the
            // foreign one was not counted and left no message of its own.
            ASSERT_TRUE(send(peer, "marker"));
            ASSERT_TRUE(waitFor([&] { return handled() == before + 1; }));
            EXPECT_EQ(messages.count("incomplete header."), 1) << messages.dump();
            EXPECT_EQ(messages.entries().size(), 1u) << messages.dump();
        }
        const auto frame = readFrame();
        if (!c.left.empty())
        {
            EXPECT_EQ(frame[0], c.left);
            EXPECT_EQ(frame[1], c.left == zeros ? zeros : right);
        }
        else
            EXPECT_EQ(frame[0], zeros) << "nothing arrived";
        if (c.message[0] != '\0')
        {
            EXPECT_EQ(messages.count(c.message, c.level), 1) << messages.dump();
            EXPECT_EQ(messages.entries().size(), 1u) << messages.dump();
        }
        else if (!c.bForeign)
        {
            EXPECT_EQ(messages.entries().size(), 0u) << messages.dump();
        }
        EXPECT_TRUE(device->isStreamActive());
    }

    // Another protocol version is a configuration error: the stream stops
    // (nothing is received) until the next activation.
    MessageCapture messages;
    const long long accepted = device->receiver().iAccepted.load();
    ASSERT_TRUE(send(peer, datagram(S, 2, 2, 60, 0, 3, p)));
    ASSERT_TRUE(waitFor([&] { return !device->isStreamActive(); }));
    EXPECT_TRUE(messages.contains("UDP/IP audio stream - protocol version mismatch.", TOVIX_MESSAGE_ERROR));
    device->activate();
    ASSERT_TRUE(send(peer, datagram(S, 1, 2, 60, 0, 4, p)));
    ASSERT_TRUE(waitFor([&] { return device->receiver().iAccepted.load() == accepted + 1; }));
    EXPECT_EQ(readFrame()[0], left);
}

// The processing thread wakes the sending thread only when it sleeps:
// frames written before the thread runs wake nothing (the old way wrote the
// wake-up descriptor on every frame); a whole packet written while it sleeps
// wakes it once, and the packet leaves.
TEST_F(IOUdpTest, FramesWakeTheSenderOnlyWhenItSleeps)
{
    ASSERT_EQ(make("UDP iNumChannelsIn = 0\n", 64), 0);
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, static_cast<quint16>(portOut)));
    std::vector<float> a(64, 0.25f), b(64, -0.25f);
    float* rows[] = {a.data(), b.data()};
    for (int f = 0; f < 3; f++)
        ASSERT_TRUE(device->writeOutputFrame(rows));
    EXPECT_EQ(device->frameWakeups(), 0);
    startActive();
    // The three frames (192 samples) leave as three 60-sample packets.
    ASSERT_TRUE(waitFor([&] { return device->datagramsSent() == 3 && device->isSenderAsleep(); }));
    EXPECT_EQ(device->frameWakeups(), 0);
    // 12 samples are left; 64 more make a packet of 60 for the sleeping thread.
    ASSERT_TRUE(device->writeOutputFrame(rows));
    EXPECT_EQ(device->frameWakeups(), 1);
    ASSERT_TRUE(waitFor([&] { return device->datagramsSent() == 4; }));
    int received = 0;
    while (received < 4 && peer.waitForReadyRead(10000))
        while (peer.hasPendingDatagrams())
        {
            char d[2048];
            peer.readDatagram(d, sizeof d);
            ++received;
        }
    EXPECT_EQ(received, 4);
}

// What the device sends: 15 frames of 64 samples on 2 channels leave as 16
// datagrams of 512 bytes with 60 samples per channel, counters 1, 2, ... and
// the samples in order.
TEST_F(IOUdpTest, SendsWholePacketsInOrder)
{
    ASSERT_EQ(make("UDP bEnabledPacketLossAnalytics = true\nUDP iNumChannelsIn = 0\n", 64), 0);
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, static_cast<quint16>(portOut)));
    startActive();
    std::vector<float> a(64), b(64);
    float* rows[] = {a.data(), b.data()};
    for (int f = 0; f < 15; f++)
    {
        for (int n = 0; n < 64; n++)
        {
            a[static_cast<size_t>(n)] = static_cast<float>(f * 64 + n);
            b[static_cast<size_t>(n)] = -static_cast<float>(f * 64 + n);
        }
        ASSERT_TRUE(device->writeOutputFrame(rows));
    }
    std::vector<std::string> got;
    while (got.size() < 16 && peer.waitForReadyRead(10000))
        while (peer.hasPendingDatagrams())
        {
            std::string d(static_cast<size_t>(peer.pendingDatagramSize()), '\0');
            peer.readDatagram(&d[0], static_cast<qint64>(d.size()));
            got.push_back(d);
        }
    ASSERT_EQ(got.size(), 16u);
    EXPECT_FALSE(peer.waitForReadyRead(50));  // nothing more: the rest is no whole packet
    for (size_t k = 0; k < got.size(); k++)
    {
        SCOPED_TRACE(k);
        const std::string& d = got[k];
        ASSERT_EQ(d.size(), 512u);
        UdpAudioHeader h;
        ASSERT_TRUE(udpAudioReadHeader(reinterpret_cast<const uint8_t*>(d.data()), d.size(), &h));
        EXPECT_EQ(h.iSyncWord, UDP_AUDIO_SYNC_WORD);
        EXPECT_EQ(h.iNumChannels, 2);
        EXPECT_EQ(h.iSamplesPerChannel, 60);
        EXPECT_EQ(h.iPacketCounter, static_cast<int>(k) + 1);
        EXPECT_EQ(h.iErrorFlag, 0);
        const uint8_t* u = reinterpret_cast<const uint8_t*>(d.data());
        EXPECT_EQ(udpAudioReadFloat(u, d.size(), 32), static_cast<float>(k * 60));
        EXPECT_EQ(udpAudioReadFloat(u, d.size(), 32 + 59 * 4), static_cast<float>(k * 60 + 59));
        EXPECT_EQ(udpAudioReadFloat(u, d.size(), 32 + 60 * 4), -static_cast<float>(k * 60));
    }
}

// Settings the device refuses at init, each with its message.
TEST_F(IOUdpTest, RefusedSettings)
{
    struct Case
    {
        const char* ini;
        const char* message;
    };
    const Case cases[] = {
        {"UDP iSizePacket = 39\n", "iSizePacket = 39 leaves no room for one sample of every channel"},
        {"UDP iSizePacket = 70000\n", "iSizePacket = 70000 leaves no room"},
        {"UDP bMultipleSourcesEnabled = true\nUDP iNumSources = 2\nUDP iNumChannelsSource0 = 2\n",
         "Source 1 has no channels"},
        {"UDP iSizeBuffer = 10\n", "iSizeBuffer = 10 is smaller than a frame or a packet (60 samples)"},
        {"UDP iNumChannelsOut = -1\n", "Channel counts 2 in, -1 out are out of range"},
        // Source channel counts whose sum exceeds an int are refused, not
        // wrapped into a small total.
        {"UDP bMultipleSourcesEnabled = true\nUDP iNumSources = 3\nUDP iNumChannelsSource0 = 2147483647\n"
         "UDP iNumChannelsSource1 = 2147483647\nUDP iNumChannelsSource2 = 4\n",
         "Channel counts 2147483647 in, 2 out are out of range"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture messages;
        EXPECT_EQ(make(c.ini), -1);
        EXPECT_TRUE(messages.contains(c.message, TOVIX_MESSAGE_ERROR)) << messages.dump();
    }
    // An address that is no address is not refused: the peer becomes the
    // local loopback address, with a warning.
    {
        MessageCapture m;
        EXPECT_EQ(make("UDP pcRemoteAddress = 300.1.2.3\n"), 0);
        EXPECT_TRUE(m.contains("Host address \"300.1.2.3\" is not valid, reset to 127.0.0.1.", TOVIX_MESSAGE_WARNING))
            << m.dump();
        EXPECT_EQ(device->pendingRemoteAddress(), QStringLiteral("127.0.0.1"));
    }
    // A slave runs at the master's rate and frameshift whatever io.ini says:
    // its frames are the master's frame rows.
    EXPECT_EQ(make("UDP iFrameshift = 128\nUDP fSampleRate = 8000\n"), 0);
    EXPECT_EQ(device->iFrameshift, 60);
    EXPECT_EQ(device->fSampleRate, 44100.0f);
    EXPECT_EQ(device->bSampleRateConversion, 0);
    // A port that is no port is refused as well.
    portIn = 0;
    MessageCapture messages;
    EXPECT_EQ(make(""), -1);
    EXPECT_TRUE(messages.contains("UDP: Port 0 is out of range (1..65535).", TOVIX_MESSAGE_ERROR)) << messages.dump();
}

// A port somebody else listens on already: a level-3 message, and the state
// does not claim a connection.
TEST_F(IOUdpTest, PortInUseIsReported)
{
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress::AnyIPv4, static_cast<quint16>(portIn)));
    ASSERT_EQ(make(""), 0);
    MessageCapture messages;
    startActive();
    EXPECT_EQ(device->connectionState(), IOUdp::CONNECTION_FAILED);
    EXPECT_TRUE(messages.contains("UDP: Could not bind port " + std::to_string(portIn), TOVIX_MESSAGE_ERROR))
        << messages.dump();
}

// Address and ports re-applied while the device runs: the thread rebuilds
// both sockets; datagrams go to the new port and are received on the new
// one; an invalid address keeps the old one with the warning.
TEST_F(IOUdpTest, AddressAndPortsAreReappliedWhileRunning)
{
    ASSERT_EQ(make("UDP iNumChannelsOut = 1\n", 60), 0);
    startActive();
    const int newIn = freePort();
    const int newOut = freePort();
    QUdpSocket sink;
    ASSERT_TRUE(sink.bind(QHostAddress::LocalHost, static_cast<quint16>(newOut)));
    MessageCapture messages;
    const int before = device->connectionCount();
    device->applyConnectionSettings(QStringLiteral("no address"), QString::number(newOut), QString::number(newIn),
                                    true);
    EXPECT_EQ(messages.count("Please enter a valid host address, reset to old value internally.",
                             TOVIX_MESSAGE_WARNING),
              1);
    ASSERT_TRUE(waitFor([&] { return device->connectionCount() > before; }));
    EXPECT_EQ(device->portIn(), newIn);
    EXPECT_EQ(device->portOut(), newOut);
    EXPECT_EQ(device->pendingRemoteAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(device->connectionState(), IOUdp::CONNECTED);
    // Sending reaches the new port (one channel: 120 samples, two frames, a
    // packet).
    std::vector<float> a(60, 0.5f);
    float* rows[] = {a.data()};
    ASSERT_TRUE(device->writeOutputFrame(rows));
    ASSERT_TRUE(device->writeOutputFrame(rows));
    ASSERT_TRUE(sink.waitForReadyRead(10000));
    EXPECT_EQ(sink.pendingDatagramSize(), 32 + 4 * 120);
    // Receiving listens on the new port.
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const std::string d = datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 60, 0, 0, ramp(120, 3.0f));
    ASSERT_EQ(peer.writeDatagram(d.data(), static_cast<qint64>(d.size()), QHostAddress::LocalHost,
                                 static_cast<quint16>(newIn)),
              static_cast<qint64>(d.size()));
    ASSERT_TRUE(waitFor([&] { return device->receiver().iAccepted.load() == 1; }));
    EXPECT_EQ(readFrame()[0], ramp(60, 3.0f));
    // Port texts that are no ports keep the ports in use.
    device->applyConnectionSettings(QStringLiteral("127.0.0.1"), QStringLiteral("x"), QStringLiteral("70000"), false);
    EXPECT_TRUE(messages.contains("UDP: Please enter ports between 1 and 65535", TOVIX_MESSAGE_WARNING));
    EXPECT_NE(device->writeIni().indexOf(QStringLiteral("UDP iPortIn             = ") + QString::number(newIn)), -1);
}

// The io.ini section: written, read by a new device and written again gives
// the same text; several sources with their quoted names; the address typed
// on the page is written while the ports in use are.
TEST_F(IOUdpTest, IniSectionRoundTrips)
{
    const std::string ini = "UDP bMultipleSourcesEnabled = true\nUDP iNumSources = 2\n"
                            "UDP iNumChannelsSource0 = 2\nUDP pcSourceAddressForSource0 = 127.0.0.1\n"
                            "UDP pcSourceNameSource0 = \"left box\"\n"
                            "UDP iNumChannelsSource1 = 4\nUDP pcSourceAddressForSource1 = 127.0.0.3\n"
                            "UDP pcSourceNameSource1 = \"right box\"\n"
                            "UDP bActiveErrConceal = true\nUDP iMaxFrameReps = 3\nUDP iSizePacket = 601\n"
                            "UDP bEnabledPacketLossAnalytics = true\nUDP pcRemoteAddress = 127.0.0.5\n";
    ASSERT_EQ(make(ini), 0);
    EXPECT_EQ(device->iNumInputs, 6);
    EXPECT_EQ(device->pendingRemoteAddress(), QStringLiteral("127.0.0.5"));
    EXPECT_EQ(device->samplesPerPacketIn(0), 71);
    EXPECT_EQ(device->samplesPerPacketIn(2), 35);
    EXPECT_EQ(device->samplesPerChannelSent(), 71);
    device->setErrConcealActive(false);
    device->applyConnectionSettings(QStringLiteral("127.0.0.9"), QStringLiteral("1"), QStringLiteral("2"), false);
    const QString first = device->writeIni();
    const std::string s = first.toStdString();
    for (const char* line : {"UDP iPortIn             = ", "UDP pcRemoteAddress     = 127.0.0.9\r\n",
                             "UDP bActiveErrConceal   = false\r\n", "UDP iMaxFrameReps       = 3\r\n",
                             "   UDP iNumChannelsSource       1 = 4\r\n",
                             "   UDP pcSourceNameSource       1 = \"right box\"\r\n",
                             "   UDP pcSourceAddressForSource 1 = 127.0.0.3\r\n",
                             "UDP bEnabledPacketLossAnalytics = true\r\n"})
        EXPECT_NE(s.find(line), std::string::npos) << line << "\n" << s;
    EXPECT_NE(s.find("UDP iPortIn             = " + std::to_string(portIn) + "\r\n"), std::string::npos);
    device.reset();
    writeFileBytes(test.folder + "io.ini", s);
    IOUdp again(test.psRoot, test.psRootProfiler, 44100.0f, 60.0f);
    ASSERT_EQ(again.init(), 0);
    EXPECT_EQ(again.writeIni(), first);
}

namespace
{

// A core that copies its audio inputs to its headphone outputs.
void passThrough(tTovixAlgCore* psCore)
{
    const int F = psCore->sMainParams.iFrameshift;
    for (int c = 0; c < 2; c++)
        std::memcpy(psCore->sMainSignals.ppfHeadphoneOut[c], psCore->sMainSignals.ppfAudioIn[c],
                    sizeof(float) * static_cast<size_t>(F));
}

std::string le16(int v)
{
    std::string s(2, '\0');
    s[0] = static_cast<char>(v & 0xff);
    s[1] = static_cast<char>((v >> 8) & 0xff);
    return s;
}

std::string stereoWav(const std::vector<int16_t>& interleaved)
{
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::string s = "RIFF" + littleEndian32(36 + dataBytes) + "WAVEfmt " + littleEndian32(16) + le16(1) + le16(2) +
                    littleEndian32(44100) + littleEndian32(44100 * 4) + le16(4) + le16(16) + "data" +
                    littleEndian32(dataBytes);
    for (int16_t v : interleaved)
        s += le16(v);
    return s;
}

// The file master with a UDP slave, over a pass-through core.
class IOUdpRoadTest : public ::testing::Test
{
protected:
    void start(const std::string& fileKeys, const std::string& udpKeys)
    {
        portIn = freePort();
        portOut = freePort();
        ASSERT_TRUE(test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 64\niNumAudioIn = 2\n"
                                                   "iNumHeadphoneOut = 2\n"}}));
        for (int n = 0; n < kFileFrames; n++)
        {
            signal.push_back(static_cast<int16_t>((n * 37) % 65536 - 32768));
            signal.push_back(static_cast<int16_t>(32767 - (n * 53) % 65536));
        }
        writeFileBytes(test.folder + "in.wav", stereoWav(signal));
        writeFileBytes(test.folder + "io.ini",
                       "bPortaudioEnabled = false\neMasterIOType = FILE\nbUdpEnabled = true\n"
                       "FILE iNumChannelsIn = 2\nFILE pcFileDir0 = \"" + test.folder +
                           "\"\nFILE pcFileName0 = \"in.wav\"\nFILE pcFileDir1 = \"" + test.folder +
                           "\"\nFILE pcFileName1 = \"in.wav\"\nFILE bTimeSimulation = true\n" + fileKeys +
                           "UDP iPortIn = " + std::to_string(portIn) + "\nUDP iPortOut = " + std::to_string(portOut) +
                           "\nUDP bEnabledPacketLossAnalytics = true\n" + udpKeys);
    }
    static IOUdp* udpOf(IOManager& io) { return dynamic_cast<IOUdp*>(io.slaves().at(0)); }

    static const int kFileFrames = 64 * 200 + 17;
    TestCore test;
    std::vector<int16_t> signal;
    int portIn = 0;
    int portOut = 0;
};

}  // namespace

// One pass of the file at 4 x real time leaves through the UDP slave: the
// peer reassembles the datagrams into a stream that is 3 frames (192
// samples) of silence (the processing latency) followed by the file,
// bit-exactly.
TEST_F(IOUdpRoadTest, PeerReassemblesTheStreamBitExactly)
{
    start("FILE fFactorFasterThanRealtime = 4\nFILE bSingleIteration = true\n", "UDP iNumChannelsIn = 0\n");
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, static_cast<quint16>(portOut)));
    peer.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
    MessageCapture messages;
    std::vector<float> left, right;
    int counterErrors = 0;
    int expectedCounter = 1;
    {
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        ASSERT_EQ(io.init(), 0) << messages.dump();
        ASSERT_NE(udpOf(io), nullptr);
        io.setCoreProcess(&passThrough);
        setRealtimeProcessing(&io, true);
        io.startIOs();
        // 197 processed frames behind 3 silent ones: 213 whole packets.
        const size_t need = (192 + 197 * 64) / 60 * 60;
        while (left.size() < need && peer.waitForReadyRead(20000))
            while (peer.hasPendingDatagrams())
            {
                std::vector<char> d(static_cast<size_t>(peer.pendingDatagramSize()));
                peer.readDatagram(d.data(), static_cast<qint64>(d.size()));
                const uint8_t* u = reinterpret_cast<const uint8_t*>(d.data());
                UdpAudioHeader h;
                ASSERT_TRUE(udpAudioReadHeader(u, d.size(), &h));
                ASSERT_EQ(h.iSamplesPerChannel, 60);
                ASSERT_EQ(d.size(), 512u);
                counterErrors += h.iPacketCounter != expectedCounter;
                expectedCounter = udpAudioNextCounter(expectedCounter, true);
                for (int k = 0; k < 60; k++)
                {
                    left.push_back(udpAudioReadFloat(u, d.size(), 32 + 4 * static_cast<size_t>(k)));
                    right.push_back(udpAudioReadFloat(u, d.size(), 32 + 4 * static_cast<size_t>(60 + k)));
                }
            }
        setRealtimeProcessing(&io, false);
    }
    EXPECT_EQ(counterErrors, 0);
    ASSERT_GE(left.size(), static_cast<size_t>((192 + 197 * 64) / 60 * 60));
    int mismatches = 0;
    for (size_t n = 0; n < left.size() && n < 192 + 197 * 64; n++)
    {
        const float l = n < 192 ? 0.0f : signal[2 * (n - 192)] / 32768.0f;
        const float r = n < 192 ? 0.0f : signal[2 * (n - 192) + 1] / 32768.0f;
        mismatches += left[n] != l || right[n] != r;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();
}

// One minute of frames with UDP audio both ways, paced by the file master at
// four times real time (a quarter of the minute on the clock, four times the
// datagram rate of a real stream): a peer echoes every datagram back, the
// device receives its own stream again.  No
// datagram is counted lost or dropped, no frame is dropped, and after the
// first second no message is added.
TEST_F(IOUdpRoadTest, SoakBothWaysForOneMinute)
{
    start("FILE fFactorFasterThanRealtime = 4\n", "UDP iNumChannelsIn = 2\n");
    const int echoPort = portOut;
    std::atomic<bool> stop{false};
    std::atomic<long long> echoed{0};
    QUdpSocket echoSocket;
    ASSERT_TRUE(echoSocket.bind(QHostAddress::LocalHost, static_cast<quint16>(echoPort)));
    echoSocket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
    const int fd = static_cast<int>(echoSocket.socketDescriptor());
    const int target = portIn;
    std::thread echo([&] {
        std::vector<char> buf(65536);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(target));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        while (!stop.load())
        {
            pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n > 0 && ::sendto(fd, buf.data(), static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&to),
                                  sizeof to) == n)
                echoed.fetch_add(1);
        }
    });
    MessageCapture messages;
    size_t messagesAfterOneSecond = 0;
    long long received = 0;
    {
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        ASSERT_EQ(io.init(), 0) << messages.dump();
        IOUdp* udp = udpOf(io);
        io.setCoreProcess(&passThrough);
        setRealtimeProcessing(&io, true);
        io.startIOs();
        const long long oneSecond = 44100 / 64;
        EXPECT_TRUE(waitFor([&] { return io.framesRun() >= oneSecond; }, 60000));
        // The load warning may come before or after this point (a slow
        // build warns early): it is left out on both sides.
        messagesAfterOneSecond = messages.entries().size() -
                                 static_cast<size_t>(messages.count("Potential frame loss detected."));
        EXPECT_TRUE(waitFor([&] { return io.framesRun() >= 60 * oneSecond; }, 180000));
        received = udp->receiver().iAccepted.load();
        EXPECT_EQ(udp->receiver().iLostPackets.load(), 0);
        EXPECT_EQ(udp->receiver().iDropped.load(), 0);
        EXPECT_EQ(udp->receiver().iBlocksDropped.load(), 0);
        EXPECT_EQ(udp->framesDropped(), 0);
        EXPECT_EQ(io.lostFrames(), 0);
        // The profiler's one-time load warning (armed once per run) aside,
        // nothing was added.
        EXPECT_EQ(messages.entries().size() - static_cast<size_t>(messages.count("Potential frame loss detected.")),
                  messagesAfterOneSecond)
            << messages.dump();
        setRealtimeProcessing(&io, false);
    }
    stop.store(true);
    echo.join();
    // 16 datagrams per 15 frames for a minute, echoed and received.
    EXPECT_GT(received, 60 * 44100 / 60 * 95 / 100);
    EXPECT_GE(echoed.load(), received);
}

// The UDP device as master (single-threaded processing, so every frame
// callback is one processed frame): it warns that it does not keep a frame
// clock, runs one frame per batch of received datagrams however many
// samples they carry, and sends the processed frames back as whole packets.
TEST_F(IOUdpRoadTest, MasterRunsOneFramePerBatchOfDatagrams)
{
    portIn = freePort();
    portOut = freePort();
    ASSERT_TRUE(test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 64\niNumAudioIn = 2\n"
                                               "iNumHeadphoneOut = 2\n"},
                            {"io.ini", "bIsMultiThreaded = false\nbPortaudioEnabled = false\nbFileEnabled = false\n"
                                       "bUdpEnabled = true\neMasterIOType = UDP\nUDP iPortIn = " +
                                           std::to_string(portIn) + "\nUDP iPortOut = " + std::to_string(portOut) +
                                           "\n"}}));
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(portOut)));
    MessageCapture messages;
    const int kDatagrams = 32;
    int received = 0;
    {
        IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        ASSERT_EQ(io.init(), 0) << messages.dump();
        EXPECT_TRUE(messages.contains("UDP: is currently not properly working as Master IO!", TOVIX_MESSAGE_WARNING));
        IOUdp* udp = dynamic_cast<IOUdp*>(io.master());
        ASSERT_NE(udp, nullptr);
        io.setCoreProcess(&passThrough);
        io.startIOs();
        setRealtimeProcessing(&io, true);
        ASSERT_TRUE(waitFor([&] { return udp->connectionCount() > 0; }));
        for (int k = 0; k < kDatagrams; k++)
        {
            const std::string d = datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 60, 0, 0, ramp(120, static_cast<float>(k)));
            ASSERT_EQ(peer.writeDatagram(d.data(), static_cast<qint64>(d.size()), QHostAddress::LocalHost,
                                         static_cast<quint16>(portIn)),
                      static_cast<qint64>(d.size()));
            ASSERT_TRUE(waitFor([&] { return io.framesRun() == k + 1; })) << k;
        }
        // 32 frames of 64 samples leave as 34 whole packets of 60.
        while (received < 34 && peer.waitForReadyRead(10000))
            while (peer.hasPendingDatagrams())
            {
                peer.readDatagram(nullptr, 0);
                received++;
            }
        EXPECT_EQ(io.framesRun(), kDatagrams);
        setRealtimeProcessing(&io, false);
    }
    EXPECT_EQ(received, 34);
}

}  // namespace io_io_udp_test
