// UDP audio datagrams: the byte layout against hand-written little-endian
// bytes, the packet counter, and the receiver's reaction to every kind of
// datagram (well-formed, short, unsynchronised, mismatched, damaged, lost
// packets, several sources), with its messages and its bounds.

#include "connections/common/udp_audio_datagram.h"

#include "core/runtime/message.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace connections_common_udp_audio_datagram_test {

namespace
{

std::string bytes(const std::vector<int>& v)
{
    std::string s;
    for (int b : v)
        s.push_back(static_cast<char>(b));
    return s;
}

// Every limiter call is 2 s after the previous one: nothing is held back.
int64_t g_clockNs = 1;
int64_t steppingClock()
{
    g_clockNs += 2000000000LL;
    return g_clockNs;
}
// A clock that stands still: everything after the first message is held.
int64_t frozenClock()
{
    return 5;
}

struct Block
{
    int channel;
    std::vector<float> samples;
};

struct Sink
{
    std::vector<Block> blocks;
    int room = 1 << 30;  // blocks accepted before the sink is full
};

bool writeBlock(void* pContext, int iChannel, const float* pf, int n)
{
    Sink* s = static_cast<Sink*>(pContext);
    if (s->room <= 0)
        return false;
    s->room--;
    s->blocks.push_back({iChannel, std::vector<float>(pf, pf + n)});
    return true;
}

// A datagram: header fields, then the given words as float bits.
std::string datagram(int sync, int version, int channels, int samples, int error, int counter,
                     const std::vector<float>& payload)
{
    std::string s;
    for (int v : {sync, version, channels, samples, 7, error, counter, 0})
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
        v.push_back(start + 0.25f * static_cast<float>(i));
    return v;
}

UdpAudioReceiver::Result feed(UdpAudioReceiver& r, const std::string& d, int source, Sink& sink)
{
    return r.receive(reinterpret_cast<const uint8_t*>(d.data()), d.size(), source, &writeBlock, &sink);
}

class UdpAudioReceiverTest : public ::testing::Test
{
protected:
    void SetUp() override { TovixAlgCoreMessageSetClock(&steppingClock); }
    void TearDown() override { TovixAlgCoreMessageSetClock(nullptr); }
};

}  // namespace

// Header and payload bytes as written by hand: every field little-endian in
// the documented order; 1.0f is 00 00 80 3F and -2.5f is 00 00 20 C0.
TEST(UdpAudioDatagram, LayoutIsLittleEndianInTheDocumentedOrder)
{
    UdpAudioHeader h;
    h.iProtocolVersion = 1;
    h.iNumChannels = 2;
    h.iSamplesPerChannel = 1;
    h.iRingPosition = 0x01020304;
    h.iPacketCounter = 1023;
    const float c0[] = {1.0f};
    const float c1[] = {-2.5f};
    const float* rows[] = {c0, c1};
    uint8_t buffer[64];
    ASSERT_EQ(udpAudioEncodeFloat(buffer, sizeof buffer, h, rows, 1), 40);
    const std::string expected = bytes({0x42, 0x42, 0x42, 0x42, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                        4, 3, 2, 1, 0, 0, 0, 0, 0xff, 3, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0x80, 0x3f, 0, 0, 0x20, 0xc0});
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 40), expected);

    UdpAudioHeader back;
    EXPECT_FALSE(udpAudioReadHeader(buffer, 31, &back));
    ASSERT_TRUE(udpAudioReadHeader(buffer, 40, &back));
    EXPECT_EQ(back.iSyncWord, UDP_AUDIO_SYNC_WORD);
    EXPECT_EQ(back.iRingPosition, 0x01020304);
    EXPECT_EQ(back.iPacketCounter, 1023);
    EXPECT_EQ(udpAudioReadFloat(buffer, 40, 36), -2.5f);
    // Bytes beyond the datagram read as 0: of -2.5f only 00 00 20 remain.
    float partial;
    const uint32_t u = 0x00200000u;
    std::memcpy(&partial, &u, 4);
    EXPECT_EQ(udpAudioReadFloat(buffer, 39, 36), partial);
    EXPECT_EQ(udpAudioReadFloat(buffer, 40, 40), 0.0f);
    EXPECT_EQ(udpAudioReadFloat(buffer, 40, static_cast<size_t>(-2)), 0.0f);
    // Too small a buffer is refused.
    EXPECT_EQ(udpAudioEncodeFloat(buffer, 39, h, rows, 1), -1);
}

// Lengths: 512-byte packets of 2 channels carry 60 samples each; 601 bytes
// with 2 channels give 71 samples in 600 bytes; nothing beyond one UDP
// datagram.
TEST(UdpAudioDatagram, Lengths)
{
    EXPECT_EQ((512 - 32) / 2 / 4, 60);
    EXPECT_EQ(udpAudioDatagramLength(2, 60, 4), 512);
    EXPECT_EQ(udpAudioDatagramLength(2, (601 - 32) / 2 / 4, 4), 600);
    EXPECT_EQ(udpAudioDatagramLength(2, 10, 8), 192);
    EXPECT_EQ(udpAudioDatagramLength(0, 0, 4), 32);
    EXPECT_EQ(udpAudioDatagramLength(1, (65507 - 32) / 4, 4), 65504);
    EXPECT_EQ(udpAudioDatagramLength(1, 16370, 4), -1);
    EXPECT_EQ(udpAudioDatagramLength(-1, 1, 4), -1);
    EXPECT_EQ(udpAudioDatagramLength(1 << 20, 1 << 20, 4), -1);
}

// The sender's counter runs 1 .. 1023, 0, 1 with the analysis and stays 0
// without; lost packets count modulo 1024.
TEST(UdpAudioDatagram, PacketCounter)
{
    int c = 0;
    std::vector<int> seq;
    for (int i = 0; i < 1025; i++)
    {
        c = udpAudioNextCounter(c, true);
        seq.push_back(c);
    }
    EXPECT_EQ(seq[0], 1);
    EXPECT_EQ(seq[1022], 1023);
    EXPECT_EQ(seq[1023], 0);
    EXPECT_EQ(seq[1024], 1);
    EXPECT_EQ(udpAudioNextCounter(17, false), 0);
    struct
    {
        int stored, received, lost;
    } const cases[] = {{1023, 0, 0}, {1023, 2, 2}, {5, 5, 1023}, {0, 1, 0}, {10, 3, 1016}, {0, 0, 1023}};
    for (const auto& k : cases)
        EXPECT_EQ(udpAudioLostPackets(k.stored, k.received), k.lost) << k.stored << " -> " << k.received;
}

// One source of 2 channels with 3 samples each, loss analysis on: each kind
// of datagram with its result, blocks and message.
TEST_F(UdpAudioReceiverTest, EachDatagramGetsItsReaction)
{
    struct Case
    {
        const char* name;
        std::string datagram;
        UdpAudioReceiver::Result result;
        std::vector<Block> blocks;
        const char* message;  // "" for none
        int level;
    };
    const std::vector<float> p = ramp(6, 1.0f);
    const std::vector<Block> ok = {{0, {1.0f, 1.25f, 1.5f}}, {1, {1.75f, 2.0f, 2.25f}}};
    const std::vector<Block> zeros = {{0, {0, 0, 0}}, {1, {0, 0, 0}}};
    const std::string good = datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 3, 0, 1023, p);
    const std::vector<Case> cases = {
        {"first", good, UdpAudioReceiver::ACCEPTED, ok,
         "UDP/IP audio stream - First packet received (source 0), counter initialized", TOVIX_MESSAGE_DEBUG},
        {"wrap without loss", datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 3, 0, 0, p), UdpAudioReceiver::ACCEPTED, ok, "", 0},
        {"short", good.substr(0, 31), UdpAudioReceiver::DROPPED, {}, "UDP/IP audio stream - incomplete header.",
         TOVIX_MESSAGE_WARNING},
        {"bad sync", datagram(0x42424243, 1, 2, 3, 0, 1, p), UdpAudioReceiver::DROPPED, {},
         "UDP/IP audio stream - sync lost.", TOVIX_MESSAGE_WARNING},
        {"version", datagram(UDP_AUDIO_SYNC_WORD, 2, 2, 3, 0, 1, p), UdpAudioReceiver::STOP, {},
         "UDP/IP audio stream - protocol version mismatch.", TOVIX_MESSAGE_ERROR},
        {"channels", datagram(UDP_AUDIO_SYNC_WORD, 1, 3, 2, 0, 1, p), UdpAudioReceiver::STOP, {},
         "UDP/IP audio stream - receive channel count mismatch.", TOVIX_MESSAGE_ERROR},
        {"samples", datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 2, 0, 1, ramp(4, 0)), UdpAudioReceiver::STOP, {},
         "UDP/IP audio stream - receive packet size mismatch.", TOVIX_MESSAGE_ERROR},
        // Zero blocks of the expected length although the payload is short.
        {"error flag", datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 3, 1, 900, ramp(1, 9)), UdpAudioReceiver::ACCEPTED,
         zeros, "UDP/IP audio stream - checksum error.", TOVIX_MESSAGE_WARNING},
        {"in sequence", datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 3, 0, 1, p), UdpAudioReceiver::ACCEPTED, ok, "", 0},
        {"two lost", datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 3, 0, 4, p), UdpAudioReceiver::ACCEPTED, ok,
         "UDP/IP audio stream - 2 packet(s) lost (source 0), expected packet: 2, received packet: 4",
         TOVIX_MESSAGE_WARNING},
        // A datagram of another length than its header promises is
        // dropped whole: nothing is made up for missing samples, and its
        // counter is not taken (the next datagram reports the gap).
        {"short payload", datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 3, 0, 5, ramp(4, 1.0f)), UdpAudioReceiver::DROPPED,
         {}, "UDP/IP audio stream - datagram of 48 bytes dropped, its header promises 56.", TOVIX_MESSAGE_WARNING},
        {"long payload", datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 3, 0, 5, ramp(7, 1.0f)), UdpAudioReceiver::DROPPED,
         {}, "UDP/IP audio stream - datagram of 60 bytes dropped, its header promises 56.", TOVIX_MESSAGE_WARNING},
        {"after the dropped ones", datagram(UDP_AUDIO_SYNC_WORD, 1, 2, 3, 0, 6, p), UdpAudioReceiver::ACCEPTED, ok,
         "UDP/IP audio stream - 1 packet(s) lost (source 0), expected packet: 5, received packet: 6",
         TOVIX_MESSAGE_WARNING},
    };
    UdpAudioReceiver r;
    ASSERT_TRUE(r.configure(1, 4, {{2, 3}}, true, 300));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        Sink sink;
        EXPECT_EQ(feed(r, c.datagram, 0, sink), c.result);
        ASSERT_EQ(sink.blocks.size(), c.blocks.size());
        for (size_t i = 0; i < c.blocks.size(); i++)
        {
            EXPECT_EQ(sink.blocks[i].channel, c.blocks[i].channel);
            EXPECT_EQ(sink.blocks[i].samples, c.blocks[i].samples);
        }
        if (c.message[0] != '\0')
            EXPECT_EQ(messages.count(c.message, c.level), 1) << messages.dump();
        else
            EXPECT_EQ(messages.entries().size(), 0u) << messages.dump();
    }
    EXPECT_EQ(r.iLostPackets.load(), 3);
    EXPECT_EQ(r.iLossEvents.load(), 2);
}

// 1023 followed by 2 reports two lost packets and expects packet 0.
TEST_F(UdpAudioReceiverTest, CounterWrapWithLoss)
{
    UdpAudioReceiver r;
    ASSERT_TRUE(r.configure(1, 4, {{1, 1}}, true, 100));
    Sink sink;
    feed(r, datagram(UDP_AUDIO_SYNC_WORD, 1, 1, 1, 0, 1023, {1}), 0, sink);
    MessageCapture messages;
    feed(r, datagram(UDP_AUDIO_SYNC_WORD, 1, 1, 1, 0, 2, {1}), 0, sink);
    EXPECT_TRUE(messages.contains("2 packet(s) lost (source 0), expected packet: 0, received packet: 2",
                                  TOVIX_MESSAGE_WARNING))
        << messages.dump();
}

// A sender without the analysis sends 0 throughout: every datagram after
// the first counts 1023 lost packets.  Without the analysis at the receiver
// nothing is counted.
TEST_F(UdpAudioReceiverTest, CountersOnlyWithTheAnalysis)
{
    for (const bool analytics : {true, false})
    {
        UdpAudioReceiver r;
        ASSERT_TRUE(r.configure(1, 4, {{1, 1}}, analytics, 100));
        Sink sink;
        for (int i = 0; i < 3; i++)
            feed(r, datagram(UDP_AUDIO_SYNC_WORD, 1, 1, 1, 0, 0, {1}), 0, sink);
        EXPECT_EQ(r.iLostPackets.load(), analytics ? 2 * 1023 : 0);
        EXPECT_EQ(sink.blocks.size(), 3u);
    }
}

// Experimental concealment repeats the blocks of a datagram after a loss
// (lost + 1 in all), but a forged jump of 1000 packets writes no more blocks
// than the ring holds (600 / 60 = 10), and a full sink ends the repetitions.
TEST_F(UdpAudioReceiverTest, ConcealmentIsBoundedByTheRing)
{
    const std::vector<float> p = ramp(60, 0.0f);
    struct
    {
        int jumpTo;
        int room;
        size_t blocks;
    } const cases[] = {{3, 1000, 3}, {1000, 1000, 10}, {1000, 4, 4}};
    for (const auto& k : cases)
    {
        UdpAudioReceiver r;
        ASSERT_TRUE(r.configure(1, 4, {{1, 60}}, true, 600));
        r.bExperimentalConcealment.store(true);
        Sink sink;
        feed(r, datagram(UDP_AUDIO_SYNC_WORD, 1, 1, 60, 0, 0, p), 0, sink);
        sink.blocks.clear();
        sink.room = k.room;
        feed(r, datagram(UDP_AUDIO_SYNC_WORD, 1, 1, 60, 0, k.jumpTo, p), 0, sink);
        EXPECT_EQ(sink.blocks.size(), k.blocks) << k.jumpTo << " " << k.room;
    }
}

// Several sources: each source's blocks go to its own channels (source 1's
// first channel follows source 0's channels), and each source checks its own
// expectation; with several sources a damaged packet reports once per
// channel.
TEST_F(UdpAudioReceiverTest, SeveralSources)
{
    UdpAudioReceiver r;
    ASSERT_TRUE(r.configure(1, 4, {{2, 60}, {4, 30}}, false, 1000));
    EXPECT_EQ(r.firstChannel(1), 2);
    Sink sink;
    EXPECT_EQ(feed(r, datagram(UDP_AUDIO_SYNC_WORD, 1, 4, 30, 0, 0, ramp(120, 0)), 1, sink),
              UdpAudioReceiver::ACCEPTED);
    ASSERT_EQ(sink.blocks.size(), 4u);
    EXPECT_EQ(sink.blocks[0].channel, 2);
    EXPECT_EQ(sink.blocks[3].channel, 5);
    EXPECT_EQ(sink.blocks[3].samples[0], 90 * 0.25f);
    EXPECT_EQ(feed(r, datagram(UDP_AUDIO_SYNC_WORD, 1, 4, 30, 0, 0, ramp(120, 0)), 0, sink), UdpAudioReceiver::STOP);
    MessageCapture messages;
    feed(r, datagram(UDP_AUDIO_SYNC_WORD, 1, 4, 30, 1, 0, {}), 1, sink);
    EXPECT_EQ(messages.count("checksum error.", TOVIX_MESSAGE_WARNING), 4);
    // A source without channels cannot be received from.
    UdpAudioReceiver bad;
    EXPECT_FALSE(bad.configure(1, 4, {{2, 60}, {0, 0}}, false, 1000));
    // 0 samples against an expectation of 0: empty blocks pass.
    UdpAudioReceiver empty;
    ASSERT_TRUE(empty.configure(1, 4, {{1, 0}}, false, 100));
    Sink s2;
    EXPECT_EQ(feed(empty, datagram(UDP_AUDIO_SYNC_WORD, 1, 1, 0, 0, 0, {}), 0, s2), UdpAudioReceiver::ACCEPTED);
    ASSERT_EQ(s2.blocks.size(), 1u);
    EXPECT_TRUE(s2.blocks[0].samples.empty());
}

// A flood of bad datagrams leaves one message per second, not one per
// datagram.
TEST(UdpAudioReceiverLimit, RepeatedWarningsAreRateLimited)
{
    TovixAlgCoreMessageSetClock(&frozenClock);
    UdpAudioReceiver r;
    ASSERT_TRUE(r.configure(1, 4, {{1, 1}}, false, 100));
    MessageCapture messages;
    Sink sink;
    for (int i = 0; i < 1000; i++)
    {
        feed(r, "short", 0, sink);
        feed(r, datagram(7, 1, 1, 1, 0, 0, {1}), 0, sink);
    }
    TovixAlgCoreMessageSetClock(nullptr);
    EXPECT_EQ(messages.count("incomplete header."), 1);
    EXPECT_EQ(messages.count("sync lost."), 1);
    EXPECT_EQ(r.iDropped.load(), 2000);
}

}  // namespace connections_common_udp_audio_datagram_test
