// The UDP/IP audio stream module over loopback, against a Python peer that
// builds its datagrams on its own (udp_peer.py): sizes, counters, loss
// reports and concealment, several sources, fatal mismatches, refused
// settings, foreign senders, and the INI section through the reader.

#include "connections/udpip/udpip_audio.h"

#include "connections/common/ringbuffer.h"
#include "connections/common/ringbuffer_multichannel.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core_root_fixture.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support.h"

#include <QFileInfo>
#include <QProcess>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace udpip_audio_test
{

// Polls a condition until it holds or 20 s have passed.
bool waitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A port nobody listens on right now (the system's choice).
int freePort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

class Peer
{
public:
    Peer()
    {
        const QString script = QStringLiteral(TOVIX_SOURCE_DIR "/tests/connections/udpip/udp_peer.py");
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), {script});
        m_bStarted = m_process.waitForStarted(10000);
    }
    ~Peer()
    {
        if (m_bStarted)
        {
            command("quit");
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
        }
    }
    bool started() const { return m_bStarted; }
    // One command; the lines it answered, up to its "ok" (without it).
    std::vector<std::string> command(const std::string& text)
    {
        m_process.write((text + "\n").c_str());
        m_process.waitForBytesWritten(10000);
        std::vector<std::string> lines;
        if (text == "quit")
            return lines;
        for (;;)
        {
            const std::string line = readLine();
            if (line.empty() || line == "ok")
                return lines;
            lines.push_back(line);
        }
    }
    void write(const std::string& text)
    {
        m_process.write((text + "\n").c_str());
        m_process.waitForBytesWritten(10000);
    }
    std::string readLine()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(20000))
                return std::string();
        return m_process.readLine().trimmed().toStdString();
    }
    // One datagram; fpc floats per channel (-1: n).
    void send(const char* src, int port, int ver, int ch, int n, int counter, int base, int length = -1,
              int err = 0, int fpc = -1, unsigned sync = 0x42424242u)
    {
        std::ostringstream s;
        s << "send " << src << ' ' << port << ' ' << sync << ' ' << ver << ' ' << ch << ' ' << n << ' '
          << (fpc < 0 ? n : fpc) << ' ' << err << ' ' << counter << ' ' << base << ' ' << length;
        command(s.str());
    }

private:
    QProcess m_process;
    bool m_bStarted = false;
};

class UdpipAudioTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        ASSERT_TRUE(peer.started());
        portIn = freePort();
        portOut = freePort();
    }
    void TearDown() override
    {
        // A plot tree a test made goes before the signals it shows.
        delete getPlotterCategoryRoot();
        module.reset();
        CoreRootTest::TearDown();
    }
    // A module over the given connections.ini text (with the prefix).
    TovixConnectionsUdpipAudio* make(const std::string& ini, int iFrameshift = 60,
                                     TovixPlotterCategory* pCategory = nullptr)
    {
        writeConfigFile("connections.ini", ini);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("connections.ini");
        module.reset(new TovixConnectionsUdpipAudio(psRoot, psRootProfiler, psList, iFrameshift, 44100.0f, "Udpipaudio",
                                                    "Udpipaudio", 0, pCategory));
        if (psList != nullptr)
            TovixAlgCoreConfigFree(psList);
        return module.get();
    }
    std::string localPeer(const std::string& more = std::string()) const
    {
        return "Udpipaudio RemoteAddress = 127.0.0.1\nUdpipaudio PortIn = " + std::to_string(portIn) +
               "\nUdpipaudio PortOut = " + std::to_string(portOut) + "\n" + more;
    }
    // Starts the thread and waits until it listens.
    void start(TovixConnectionsUdpipAudio* m)
    {
        m->setAddressAndPorts(m->getRemoteAddressText(), QString::number(portOut), QString::number(portIn));
        m->startThread();
        ASSERT_TRUE(waitFor([&] { return m->isReceiving() && m->getPortIn() == portIn; }));
    }
    static int filled(TovixConnectionsCommonRingbufferMultichannel* ps, int c)
    {
        return TovixConnectionsCommonRingbufferMultichannel::filledCount(ps, c);
    }

    Peer peer;
    int portIn = 0;
    int portOut = 0;
    std::unique_ptr<TovixConnectionsUdpipAudio> module;
};


// Given a plot category, the module puts the scenario "UDP/IP audio" there:
// the fill levels of its rings (uplink: filled, smoothed, read position;
// downlink per channel: the same and the write position), a subband plot
// from 0 to 100 percent, which follows a datagram of the peer.  Without a
// category there is no scenario.
TEST_F(UdpipAudioTest, RingsShowTheirFillLevelsInTheCategorysScenario)
{
    EXPECT_EQ(make(localPeer())->plotScenario(), nullptr);
    module.reset();
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Connections"), nullptr, true, nullptr);
    TovixConnectionsUdpipAudio* m = make(localPeer(), 60, pCategory);
    const TovixPlotterScenario* pScenario = m->plotScenario();
    ASSERT_NE(pScenario, nullptr);
    EXPECT_EQ(pScenario->getName(), QStringLiteral("UDP/IP audio"));
    EXPECT_EQ(pScenario->getParent(), pCategory);
    EXPECT_EQ(pScenario->getPlotSetting(), TOVIX_PLOT_KIND_SUBBANDS);
    EXPECT_EQ(pScenario->getYAxisLinMin(), 0.0f);
    EXPECT_EQ(pScenario->getYAxisLinMax(), 100.0f);
    const TovixConnectionsCommonRingbuffer* psUp = m->uplinkTime();
    TovixConnectionsCommonRingbufferMultichannel* psDown = m->downlinkTime();
    ASSERT_NE(psUp, nullptr);
    ASSERT_NE(psDown, nullptr);
    const struct
    {
        const void* pv;
        const char* pcDescription;
    } asSignals[] = {{&psUp->fBufferFilledPercent, "Buffer (uplink, time domain) filled percent"},
                     {&psUp->fBufferFilledPercentSmoothed, nullptr},
                     {&psUp->fBufferReadOffsetPercent, nullptr},
                     // Per channel: the signal is the array's pointer.
                     {&psDown->pfBufferFilledPercent, "Buffer (downlink, time domain) filled percent"},
                     {&psDown->pfBufferFilledPercentSmoothed, nullptr},
                     {&psDown->pfBufferReadOffsetPercent, nullptr},
                     {&psDown->pfBufferWriteOffsetPercent, nullptr}};
    ASSERT_EQ(pScenario->getNumSignals(), 7);
    for (int k = 0; k < 7; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(pScenario->getSignal(k)->getData(), asSignals[k].pv);
        EXPECT_EQ(pScenario->getSignal(k)->displayMode, 0);  // linear
        if (asSignals[k].pcDescription != nullptr)
        {
            EXPECT_STREQ(pScenario->getSignal(k)->getDescription(), asSignals[k].pcDescription);
        }
    }
    start(m);
    peer.send("127.0.0.1", portIn, 1, 2, 60, 5, 100);
    // What the plot reads: the downlink's filled percent of each channel.
    const float* pfShown = *static_cast<float* const*>(pScenario->getSignal(3)->getData());
    const float fWant = 60.0f * 100.0f / float(m->iSizeBuffer);
    EXPECT_TRUE(waitFor([&] {
        return TovixAlgCoreFieldLoad(&pfShown[0]) == fWant && TovixAlgCoreFieldLoad(&pfShown[1]) == fWant;
    })) << TovixAlgCoreFieldLoad(&pfShown[0]) << " " << TovixAlgCoreFieldLoad(&pfShown[1]) << " of " << fWant;
}

// Defaults: 512-byte datagrams carry 60 frames of 2 channels both ways; the
// peer receives the block the producer put into the uplink ring with
// counter 1 (analytics on), and a datagram of the peer fills 60 frames of
// both downlink channels.
TEST_F(UdpipAudioTest, DefaultDatagramsCarrySixtyFramesOfTwoChannels)
{
    TovixConnectionsUdpipAudio* m = make(localPeer("Udpipaudio EnabledPacketLossAnalytics = true\n"));
    EXPECT_EQ(m->framesPerDatagramOut(), 60);
    EXPECT_EQ(m->expectedValuesIn(false, 0), 60);
    EXPECT_EQ(m->expectedValuesIn(false, 1), 60);
    EXPECT_EQ(m->iSizeBuffer, 88200);
    ASSERT_NE(m->uplinkTime(), nullptr);
    ASSERT_NE(m->downlinkTime(), nullptr);
    EXPECT_EQ(m->uplinkSpec(), nullptr);
    EXPECT_EQ(m->downlinkSpec(), nullptr);
    peer.command("listen " + std::to_string(portOut));
    start(m);

    TestRows<float> rows(2, 60, 0.0f);
    for (int k = 0; k < 60; k++)
    {
        rows.data[0][k] = static_cast<float>(k);
        rows.data[1][k] = static_cast<float>(1000 + k);
    }
    ASSERT_TRUE(TovixConnectionsCommonRingbuffer::write(m->uplinkTime(), rows.ptr(), 0));
    const std::vector<std::string> got = peer.command("recv 1");
    ASSERT_EQ(got.size(), 1u);
    // Length, sync, version, channels, frames, ring position, error, counter, reserved, first, last.
    EXPECT_EQ(got[0], "dgram 512 1111638594 1 2 60 60 0 1 0 0 1059");

    peer.send("127.0.0.1", portIn, 1, 2, 60, 5, 100);
    ASSERT_TRUE(waitFor([&] { return filled(m->downlinkTime(), 1) == 60; }));
    TestRows<float> in(2, 60, 0.0f);
    ASSERT_TRUE(TovixConnectionsCommonRingbufferMultichannel::read(m->downlinkTime(), in.ptr(), 0));
    for (int k = 0; k < 60; k++)
    {
        EXPECT_EQ(in.data[0][k], static_cast<float>(100 + k));
        EXPECT_EQ(in.data[1][k], static_cast<float>(164 + k));
    }
}

// Without loss analysis every sent counter is 0 and received counters are
// not looked at.
TEST_F(UdpipAudioTest, WithoutAnalyticsCountersAreZeroAndNotExamined)
{
    TovixConnectionsUdpipAudio* m = make(localPeer());
    peer.command("listen " + std::to_string(portOut));
    start(m);
    TestRows<float> rows(2, 60, 0.5f);
    for (int i = 0; i < 2; i++)
        ASSERT_TRUE(TovixConnectionsCommonRingbuffer::write(m->uplinkTime(), rows.ptr(), 0));
    const std::vector<std::string> got = peer.command("recv 2");
    ASSERT_EQ(got.size(), 2u);
    // Length, sync, version, channels, frames, ring position, error, counter, reserved, first, last.
    const char* const expected[] = {"dgram 512 1111638594 1 2 60 60 0 0 0 0.5 0.5",
                                    "dgram 512 1111638594 1 2 60 120 0 0 0 0.5 0.5"};
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_EQ(got[i], expected[i]);
    MessageCapture messages;
    for (int counter : {7, 3, 900})
        peer.send("127.0.0.1", portIn, 1, 2, 60, counter, 0);
    ASSERT_TRUE(waitFor([&] { return m->receiver().iAccepted.load() == 3; }));
    EXPECT_EQ(m->receiver().iLossEvents.load(), 0);
    EXPECT_FALSE(messages.contains("lost")) << messages.dump();
}

// The peer's counters 1022, 1023, 0, 1 are continuous; a fresh stream whose
// 1023 is followed by 5 reports 5 lost packets, expecting packet 0.
TEST_F(UdpipAudioTest, CounterWrapAndLossReport)
{
    TovixConnectionsUdpipAudio* m = make(localPeer("Udpipaudio EnabledPacketLossAnalytics = true\n"));
    start(m);
    MessageCapture messages;
    for (int counter : {1022, 1023, 0, 1})
        peer.send("127.0.0.1", portIn, 1, 2, 60, counter, 0);
    ASSERT_TRUE(waitFor([&] { return m->receiver().iAccepted.load() == 4; }));
    EXPECT_EQ(m->receiver().iLossEvents.load(), 0);
    EXPECT_TRUE(messages.contains("UDP/IP audio stream - First packet received (source 0), counter initialized",
                                  TOVIX_MESSAGE_DEBUG));

    TovixConnectionsUdpipAudio* fresh = make(localPeer("Udpipaudio EnabledPacketLossAnalytics = true\n"));
    start(fresh);
    for (int counter : {1023, 5})
        peer.send("127.0.0.1", portIn, 1, 2, 60, counter, 0);
    ASSERT_TRUE(waitFor([&] { return fresh->receiver().iAccepted.load() == 2; }));
    EXPECT_EQ(fresh->receiver().iLostPackets.load(), 5);
    EXPECT_TRUE(messages.contains(
        "UDP/IP audio stream - 5 packet(s) lost (source 0), expected packet: 0, received packet: 5",
        TOVIX_MESSAGE_WARNING))
        << messages.dump();
}

// With experimental concealment, the datagram after a gap of 3 is written
// 4 times, the one after it once; without, once each.
TEST_F(UdpipAudioTest, ExperimentalConcealmentRepeatsOncePerLostPacket)
{
    for (bool bExperimental : {true, false})
    {
        SCOPED_TRACE(bExperimental);
        TovixConnectionsUdpipAudio* m = make(localPeer("Udpipaudio EnabledPacketLossAnalytics = true\n"));
        *m->experimentalConcealmentFlag() = bExperimental ? 1 : 0;
        start(m);
        peer.send("127.0.0.1", portIn, 1, 2, 60, 1, 0);
        peer.send("127.0.0.1", portIn, 1, 2, 60, 5, 1000);
        peer.send("127.0.0.1", portIn, 1, 2, 60, 6, 2000);
        ASSERT_TRUE(waitFor([&] { return m->receiver().iAccepted.load() == 3; }));
        const int iBlocks = bExperimental ? 6 : 3;
        EXPECT_EQ(filled(m->downlinkTime(), 0), 60 * iBlocks);
        TestRows<float> in(2, 60, 0.0f);
        std::vector<float> firsts;
        while (TovixConnectionsCommonRingbufferMultichannel::read(m->downlinkTime(), in.ptr(), 0))
            firsts.push_back(in.data[0][0]);
        const std::vector<float> expected =
            bExperimental ? std::vector<float>{0, 1000, 1000, 1000, 1000, 2000} : std::vector<float>{0, 1000, 2000};
        EXPECT_EQ(firsts, expected);
    }
}

// Two sources of 2 and 1 channels: the second one's datagrams carry
// (512 - 32) / 1 / 4 = 120 frames and fill input channel 2; a sender that
// is no source, ahead of valid datagrams, is dropped without holding them
// up.
TEST_F(UdpipAudioTest, TwoSourcesOfTwoAndOneChannels)
{
    TovixConnectionsUdpipAudio* m = make(localPeer(
        "Udpipaudio MultipleSourcesEnabled = true\nUdpipaudio NumSources = 2\n"
        "Udpipaudio NumChannelsSource0 = 2\nUdpipaudio SourceAddressForSource0 = 127.0.0.2\n"
        "Udpipaudio SourceNameSource0 = \"A\"\n"
        "Udpipaudio NumChannelsSource1 = 1\nUdpipaudio SourceAddressForSource1 = 127.0.0.1\n"
        "Udpipaudio SourceNameSource1 = \"B\"\n"));
    EXPECT_EQ(m->getNumChannelsInTime(), 3);
    EXPECT_EQ(m->expectedValuesIn(false, 0), 60);
    EXPECT_EQ(m->expectedValuesIn(false, 2), 120);
    EXPECT_EQ(m->getSourceNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    start(m);
    peer.send("127.0.0.1", portIn, 1, 1, 120, 0, 500);
    ASSERT_TRUE(waitFor([&] { return filled(m->downlinkTime(), 2) == 120; }));
    EXPECT_EQ(filled(m->downlinkTime(), 0), 0);
    EXPECT_EQ(filled(m->downlinkTime(), 1), 0);
    peer.send("127.0.0.2", portIn, 1, 2, 60, 0, 0);
    ASSERT_TRUE(waitFor([&] { return filled(m->downlinkTime(), 1) == 60; }));
    EXPECT_EQ(m->foreignDatagrams(), 0);
}

TEST_F(UdpipAudioTest, ForeignSenderAheadOfValidDatagramsIsDropped)
{
    TovixConnectionsUdpipAudio* m = make(localPeer());
    start(m);
    // A wrong version: it would stop the module if it were looked at.
    peer.send("127.0.0.2", portIn, 9, 2, 60, 0, 0);
    peer.send("127.0.0.1", portIn, 1, 2, 60, 0, 0);
    peer.send("127.0.0.1", portIn, 1, 2, 60, 0, 0);
    ASSERT_TRUE(waitFor([&] { return m->receiver().iAccepted.load() == 2; }));
    EXPECT_EQ(m->foreignDatagrams(), 1);
    EXPECT_TRUE(m->isActive());
}

// The default remote address is the broadcast address: no sender is a
// source, and starting says that the stream goes to the whole network.
TEST_F(UdpipAudioTest, BroadcastDefaultAcceptsNoSenderAndIsReported)
{
    TovixConnectionsUdpipAudio* m =
        make("Udpipaudio PortIn = " + std::to_string(portIn) + "\nUdpipaudio PortOut = " + std::to_string(portOut) + "\n");
    EXPECT_EQ(m->getRemoteAddressText().toStdString(), "255.255.255.255");
    MessageCapture messages;
    start(m);
    peer.send("127.0.0.1", portIn, 1, 2, 60, 0, 0);
    ASSERT_TRUE(waitFor([&] { return m->foreignDatagrams() == 1; }));
    EXPECT_EQ(m->receiver().iAccepted.load(), 0);
    EXPECT_EQ(messages.count("sending to the broadcast address 255.255.255.255", TOVIX_MESSAGE_INFO), 1)
        << messages.dump();
}

// A wrong version, channel count or frame count stops the module (level 3);
// its thread ends.  A restart after Disconnect runs again.
TEST_F(UdpipAudioTest, HeaderMismatchStopsTheModule)
{
    struct Case
    {
        int ver, ch, n;
        const char* message;
    } cases[] = {{2, 2, 60, "UDP/IP audio stream - protocol version mismatch."},
                 {1, 3, 40, "UDP/IP audio stream - receive channel count mismatch."},
                 {1, 2, 59, "UDP/IP audio stream - receive packet size mismatch."}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        TovixConnectionsUdpipAudio* m = make(localPeer());
        start(m);
        MessageCapture messages;
        peer.send("127.0.0.1", portIn, c.ver, c.ch, c.n, 0, 0);
        ASSERT_TRUE(waitFor([&] { return m->isFinished(); }));
        EXPECT_FALSE(m->isActive());
        EXPECT_EQ(messages.count(c.message, TOVIX_MESSAGE_ERROR), 1) << messages.dump();
        m->stopThread();
        start(m);
        peer.send("127.0.0.1", portIn, 1, 2, 60, 0, 0);
        ASSERT_TRUE(waitFor([&] { return m->receiver().iAccepted.load() == 1; }));
    }
}

// A datagram of another length than its header promises is dropped with a
// rate-limited warning (short: ASan would see the over-read), and a damaged
// one gives zeros.
TEST_F(UdpipAudioTest, WrongLengthIsDroppedAndErrorFlagGivesZeros)
{
    TovixConnectionsUdpipAudio* m = make(localPeer());
    start(m);
    MessageCapture messages;
    peer.send("127.0.0.1", portIn, 1, 2, 60, 0, 0, 100);
    ASSERT_TRUE(waitFor([&] { return m->receiver().iDropped.load() == 1; }));
    EXPECT_EQ(filled(m->downlinkTime(), 0), 0);
    EXPECT_TRUE(messages.contains("UDP/IP audio stream - datagram of 100 bytes dropped, its header promises 512.",
                                  TOVIX_MESSAGE_WARNING))
        << messages.dump();
    peer.send("127.0.0.1", portIn, 1, 2, 60, 0, 7, -1, 1);
    ASSERT_TRUE(waitFor([&] { return filled(m->downlinkTime(), 1) == 60; }));
    TestRows<float> in(2, 60, 1.0f);
    ASSERT_TRUE(TovixConnectionsCommonRingbufferMultichannel::read(m->downlinkTime(), in.ptr(), 0));
    EXPECT_EQ(in.data[0][0], 0.0f);
    EXPECT_EQ(in.data[1][59], 0.0f);
    EXPECT_TRUE(m->isActive());
}

// Settings that leave no room: a source without channels and a packet
// smaller than one value per channel are refused with a warning (their
// datagrams are foreign), and the file's values are written back unchanged.
TEST_F(UdpipAudioTest, SourcesThatCannotBeReceivedAreRefused)
{
    struct Case
    {
        const char* name;
        std::string ini;
        int accepted;
        int channelsIn;
        bool sendsTime;
    } cases[] = {
        {"0-channel source",
         "Udpipaudio MultipleSourcesEnabled = true\nUdpipaudio NumSources = 2\nUdpipaudio NumChannelsSource0 = 2\n"
         "Udpipaudio SourceAddressForSource0 = 127.0.0.1\nUdpipaudio SourceAddressForSource1 = 127.0.0.2\n",
         1, 2, true},
        {"negative channels", "Udpipaudio NumChannelsInTime = -3\n", 0, -3, true},
        {"packet below the header", "Udpipaudio SizePacket = 20\n", 0, 2, false},
        {"packet of one value per channel too few", "Udpipaudio SizePacket = 39\n", 0, 2, false},
        {"just one value per channel", "Udpipaudio SizePacket = 40\n", 1, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        TovixConnectionsUdpipAudio* m = make(localPeer(c.ini));
        EXPECT_EQ(m->acceptedSourceCount(), c.accepted);
        EXPECT_EQ(m->getNumChannelsInTime(), c.channelsIn);
        EXPECT_EQ(m->uplinkTime() != nullptr, c.sendsTime);
        if (c.accepted == 0 || std::string(c.name) == "0-channel source")
        {
            EXPECT_GE(messages.count("UDP/IP audio: ", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        }
        const std::string text = m->writeIniSection().toStdString();
        if (std::string(c.name) == "negative channels")
        {
            EXPECT_NE(text.find("Udpipaudio NumChannelsInTime  = -3\r\n"), std::string::npos) << text;
        }
    }
}

// The section of connections.ini, read back: every key the reader takes
// comes back (also the protocol version, the frequency-domain counts and
// the source domains), and a hostile source name cannot change the file.
TEST_F(UdpipAudioTest, IniSectionRoundTrip)
{
    TovixConnectionsUdpipAudio* m = make(
        "Udpipaudio ProtocolVersion = 3\nUdpipaudio PortOut = 7001\nUdpipaudio PortIn = 7002\n"
        "Udpipaudio NumChannelsOutTime = 3\nUdpipaudio NumChannelsOutSpec = 1\nUdpipaudio SizeBuffer = 5000\n"
        "Udpipaudio SizePacket = 1056\nUdpipaudio ActiveErrConceal = true\nUdpipaudio MaxFrameReps = 4\n"
        "Udpipaudio EnabledPacketLossAnalytics = true\nUdpipaudio RemoteAddress = 10.1.2.3\n"
        "Udpipaudio MultipleSourcesEnabled = true\nUdpipaudio NumSources = 2\n"
        "Udpipaudio NumChannelsSource0 = 2\nUdpipaudio SourceAddressForSource0 = 10.1.2.4\n"
        "Udpipaudio NumChannelsSource1 = 1\nUdpipaudio SpecDomainSignalSource1 = true\n"
        "Udpipaudio SourceAddressForSource1 = 10.1.2.5\nUdpipaudio SourceNameSource1 = \"B; left\"\n");
    // A name the page could give: quote, percent sign, control character.
    m->setAddressAndPorts(QStringLiteral("10.1.2.9"), QStringLiteral("7003"), QStringLiteral("7004"));
    const QString text = m->writeIniSection();
    EXPECT_TRUE(text.startsWith(QStringLiteral("%---")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nUdpipaudio ActiveOnStartup    = false\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nUdpipaudio PortOut            = 7003\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nUdpipaudio RemoteAddress      = 10.1.2.9\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   Udpipaudio NumSources             = 2\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   Udpipaudio SourceNameSource        1 = \"B; left\"\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   Udpipaudio SpecDomainSignalSource  1 = true\r\n")));

    writeConfigFile("connections.ini", text.toStdString());
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("connections.ini");
    TovixConnectionsUdpipAudio back(psRoot, psRootProfiler, psList, 60, 44100.0f);
    TovixAlgCoreConfigFree(psList);
    EXPECT_EQ(back.iProtocolVersion, 3);
    EXPECT_EQ(back.getPortOut(), 7003);
    EXPECT_EQ(back.getPortIn(), 7004);
    EXPECT_EQ(back.getRemoteAddressText().toStdString(), "10.1.2.9");
    EXPECT_EQ(back.iNumChannelsOutTime, 3);
    EXPECT_EQ(back.iNumChannelsOutSpec, 1);
    EXPECT_EQ(back.iNumChannelsInTime, 2);
    EXPECT_EQ(back.iNumChannelsInSpec, 1);
    EXPECT_EQ(back.iSizeBuffer, 5000);
    EXPECT_EQ(back.iSizePacket, 1056);
    EXPECT_TRUE(back.isErrorConcealmentActive());
    EXPECT_EQ(back.getMaxFrameRepetitions(), 4);
    EXPECT_TRUE(back.bEnabledPacketLossAnalytics);
    EXPECT_EQ(back.getSourceNames(), (QStringList{QString(), QStringLiteral("B; left")}));
    EXPECT_EQ(back.expectedValuesIn(true, 0), (1056 - 32) / 1 / 8);
    EXPECT_EQ(back.expectedValuesIn(false, 1), (1056 - 32) / 2 / 4);
    EXPECT_EQ(back.writeIniSection(), text);
}

TEST_F(UdpipAudioTest, HostileSourceNamesCannotChangeTheFile)
{
    const std::string names[] = {"\"x = 1", "50 % off", "a;b", "tab\there", std::string(300, 'n')};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        std::string ini = "Udpipaudio MultipleSourcesEnabled = true\nUdpipaudio NumSources = 1\n"
                          "Udpipaudio NumChannelsSource0 = 1\nUdpipaudio SourceNameSource0 = \"";
        ini += name;
        ini += "\"\nUdpipaudio NumChannelsOutTime = 1\n";
        TovixConnectionsUdpipAudio* m = make(ini);
        const QString text = m->writeIniSection();
        writeConfigFile("connections.ini", text.toStdString());
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("connections.ini");
        TovixConnectionsUdpipAudio back(psRoot, psRootProfiler, psList, 60, 44100.0f);
        TovixAlgCoreConfigFree(psList);
        EXPECT_EQ(back.iNumChannelsOutTime, 1);
        EXPECT_EQ(back.getSourceChannels(), std::vector<int>{1});
        EXPECT_EQ(back.getSourceNames(), m->getSourceNames());
        for (const QChar ch : back.getSourceNames().value(0))
            EXPECT_NE(ch.category(), QChar::Other_Control);
        EXPECT_LE(back.getSourceNames().value(0).toUtf8().size(), 200);
        EXPECT_EQ(back.writeIniSection(), text);
    }
}

// An invalid remote address in the file and from the page.
TEST_F(UdpipAudioTest, InvalidAddresses)
{
    MessageCapture messages;
    TovixConnectionsUdpipAudio* m = make("Udpipaudio RemoteAddress = 300.1.1.1\n");
    EXPECT_EQ(m->getRemoteAddressText().toStdString(), "255.255.255.255");
    EXPECT_TRUE(messages.contains("Host address not valid, reset to \"255.255.255.255\".", TOVIX_MESSAGE_WARNING));
    m->setAddressAndPorts(QStringLiteral("no address"), QStringLiteral("x"), QStringLiteral("12"));
    EXPECT_TRUE(messages.contains("Please enter a valid host address, reset to old value internally.",
                                  TOVIX_MESSAGE_WARNING));
    const std::string text = m->writeIniSection().toStdString();
    EXPECT_NE(text.find("Udpipaudio RemoteAddress      = 255.255.255.255\r\n"), std::string::npos);
    EXPECT_NE(text.find("Udpipaudio PortOut            = 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("Udpipaudio PortIn             = 12\r\n"), std::string::npos);
}

// The peer sends 10,000 datagrams from 127.0.0.1 with a seeded loss
// schedule of about 1 % (bursts of at most 5) and junk from 127.0.0.2.
// The downlink ring holds exactly the delivered blocks plus one repetition
// per lost packet (experimental concealment), in order, and the loss
// reports equal the schedule.
TEST_F(UdpipAudioTest, TenThousandDatagramsWithASeededLossSchedule)
{
    TovixConnectionsUdpipAudio* m =
        make(localPeer("Udpipaudio EnabledPacketLossAnalytics = true\nUdpipaudio SizeBuffer = 1048576\n"));
    *m->experimentalConcealmentFlag() = 1;
    start(m);
    peer.write("schedule " + std::to_string(portIn) + " 20261216 10000 250");
    long delivered = 0;
    long junk = 0;
    std::vector<std::pair<int, int>> bursts;
    for (;;)
    {
        const std::string line = peer.readLine();
        ASSERT_FALSE(line.empty());
        std::istringstream s(line);
        std::string word;
        s >> word;
        if (word == "batch" || word == "done")
        {
            s >> delivered >> junk;
            // The peer goes on when this batch has arrived, so the socket's
            // queue never overflows.
            ASSERT_TRUE(waitFor([&] {
                return m->receiver().iAccepted.load() == delivered && m->foreignDatagrams() == junk;
            })) << line << " accepted " << m->receiver().iAccepted.load() << " foreign " << m->foreignDatagrams();
            if (word == "done")
                break;
            peer.write("go");
        }
        else if (word == "lost")
        {
            int first = 0;
            int length = 0;
            s >> first >> length;
            bursts.push_back({first, length});
        }
    }
    ASSERT_FALSE(bursts.empty());
    int iLost = 0;
    for (const auto& b : bursts)
        iLost += b.second;
    EXPECT_EQ(delivered, 10000 - iLost);
    EXPECT_EQ(m->receiver().iLossEvents.load(), static_cast<long long>(bursts.size()));
    EXPECT_EQ(m->receiver().iLostPackets.load(), iLost);
    EXPECT_EQ(m->receiver().iDropped.load(), 0);
    EXPECT_EQ(m->receiver().iBlocksDropped.load(), 0);

    // The blocks expected in the ring, by datagram index.
    std::vector<int> expected;
    size_t b = 0;
    for (int i = 0; i < 10000; i++)
    {
        if (b < bursts.size() && i == bursts[b].first)
        {
            i += bursts[b].second - 1;
            ++b;
            continue;
        }
        const int copies = b > 0 && i == bursts[b - 1].first + bursts[b - 1].second ? 1 + bursts[b - 1].second : 1;
        for (int r = 0; r < copies; r++)
            expected.push_back(i);
    }
    ASSERT_EQ(filled(m->downlinkTime(), 0), static_cast<int>(expected.size()) * 60);
    TestRows<float> in(2, 60, 0.0f);
    size_t n = 0;
    int iMismatches = 0;
    while (TovixConnectionsCommonRingbufferMultichannel::read(m->downlinkTime(), in.ptr(), 0))
    {
        ASSERT_LT(n, expected.size());
        for (int c = 0; c < 2; c++)
            for (int k = 0; k < 60; k++)
                if (in.data[c][k] != static_cast<float>(128 * expected[n] + 64 * c + k))
                    ++iMismatches;
        ++n;
    }
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(iMismatches, 0);
}

}  // namespace udpip_audio_test
