#ifndef TOVIX_CONNECTIONS_COMMON_UDP_AUDIO_DATAGRAM_H
#define TOVIX_CONNECTIONS_COMMON_UDP_AUDIO_DATAGRAM_H

// UDP audio datagrams: a 32-byte header (UdpAudioHeader) followed by the
// elements of every channel, one channel after the other.  Every header
// field is a 32-bit signed integer and every element a 32-bit IEEE float (a
// complex element is two of them, real part first), all little-endian.
// Header fields are assembled byte by byte and whole channels are copied
// with memcpy on a little-endian host (word by word elsewhere), so nothing
// depends on the alignment of the datagram buffer; every read is bounded by
// the datagram's length.
//
//   offset  0  sync word 0x42424242 ("BBBB")
//           4  protocol version
//           8  channel count
//          12  elements per channel
//          16  the sender's send-ring read position (read and ignored)
//          20  error flag (0; anything else marks a damaged packet)
//          24  packet counter 0..1023 (0 throughout without loss analysis)
//          28  reserved (0)
//          32  channel 0's elements, channel 1's, ...
//
// There is no handshake, acknowledgement or retransmission; a receiver sees
// loss only through the packet counter.
//
// The receiver (UdpAudioReceiver) is shared by every UDP audio stream: it
// checks one datagram of a known source (the caller has matched the sender's
// address and dropped foreign traffic before anything is parsed) and hands
// each channel's block to a sink.  It never allocates or locks after
// configure; its per-datagram warnings are rate-limited, so a peer cannot
// grow the message list without bound.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/runtime/message.h"

enum
{
    UDP_AUDIO_HEADER_SIZE = 32,
    UDP_AUDIO_SYNC_WORD = 0x42424242,
    UDP_AUDIO_COUNTER_MODULO = 1024,
    UDP_AUDIO_MAX_DATAGRAM = 65507  // largest UDP payload over IPv4
};

struct UdpAudioHeader
{
    int32_t iSyncWord = UDP_AUDIO_SYNC_WORD;
    int32_t iProtocolVersion = 1;
    int32_t iNumChannels = 0;
    int32_t iSamplesPerChannel = 0;
    int32_t iRingPosition = 0;
    int32_t iErrorFlag = 0;
    int32_t iPacketCounter = 0;
    int32_t iReserved = 0;
};

void udpAudioPutInt32(uint8_t* p, int32_t iValue);
int32_t udpAudioGetInt32(const uint8_t* p);
// The 32 header bytes.
void udpAudioWriteHeader(const UdpAudioHeader& sHeader, uint8_t* pOut);
// False (header untouched) when fewer than 32 bytes are given.
bool udpAudioReadHeader(const uint8_t* p, size_t n, UdpAudioHeader* psHeader);
// 32 + channels x elements x element size, or -1 when a count is negative
// or the datagram would not fit into one UDP datagram.
long udpAudioDatagramLength(int iNumChannels, int iSamplesPerChannel, int iElementSize);
// The float at byte offset uOffset of a datagram of n bytes; bytes beyond
// the datagram read as 0.
float udpAudioReadFloat(const uint8_t* p, size_t n, size_t uOffset);
// Header and the rows (iNumChannels rows of iWordsPerChannel floats each,
// taken from the header's channel count) into pOut; the datagram's length,
// or -1 when it does not fit into uCapacity bytes.
long udpAudioEncodeFloat(uint8_t* pOut, size_t uCapacity, const UdpAudioHeader& sHeader, const float* const* ppfRows,
                         int iWordsPerChannel);
// The sender's next counter: 1, 2, ..., 1023, 0, 1, ... with loss analysis,
// 0 without.
int udpAudioNextCounter(int iCounter, bool bAnalytics);
// Packets lost between a stored and a received counter (0..1023).
int udpAudioLostPackets(int iStored, int iReceived);

class UdpAudioReceiver
{
public:
    struct Source
    {
        int iNumChannels;        // expected channel count (at least 1)
        int iSamplesPerChannel;  // expected elements per channel
        int iElementSize = 0;    // 4 (float) or 8 (complex) for this source; 0: the receiver's
    };
    // Takes one channel's block (iWords floats); false when it has no room
    // for it now (the block is dropped).
    typedef bool (*WriteBlock)(void* pContext, int iChannel, const float* pfBlock, int iWords);

    // A datagram that carries samples must be exactly 32 + channels x
    // elements x element size bytes long; any other length is dropped with
    // a rate-limited warning (a short one would leave samples the peer
    // never sent, a long one is not what the header says).
    enum Result
    {
        ACCEPTED = 0,  // blocks handed on (zeros for a damaged packet)
        DROPPED = 1,   // short, unsynchronised, of the wrong length: nothing handed on
        STOP = 2       // header does not match the configuration: receiving stops
    };

    // Element size 4 (float) or 8 (complex); iRingWordsPerChannel bounds the
    // blocks one datagram may repeat (experimental concealment).  False with
    // a level-3 message for a configuration the receiver cannot check
    // against (no source, a source without channels, a datagram beyond UDP's
    // limit).
    bool configure(int iProtocolVersion, int iElementSize, const std::vector<Source>& sources, bool bAnalytics,
                   int iRingWordsPerChannel);
    // One datagram of source iSource (0 .. sources - 1).
    Result receive(const uint8_t* p, size_t n, int iSource, WriteBlock pfWrite, void* pContext);

    int numSources() const { return static_cast<int>(m_sources.size()); }
    int firstChannel(int iSource) const { return m_firstChannel[static_cast<size_t>(iSource)]; }
    // Packet-loss analysis state is kept per source and lives as long as the
    // configuration.
    std::atomic<bool> bExperimentalConcealment{false};

    // Statistics (any thread may read them).
    std::atomic<long long> iAccepted{0};
    std::atomic<long long> iDropped{0};
    std::atomic<long long> iLostPackets{0};
    std::atomic<long long> iLossEvents{0};     // counter gaps seen (each reports its lost packets)
    std::atomic<long long> iBlocksDropped{0};  // a sink had no room

private:
    int elementSize(const Source& s) const { return s.iElementSize > 0 ? s.iElementSize : m_iElementSize; }
    bool handOn(const uint8_t* p, size_t n, int iSource, int iCopies, bool bZeros, WriteBlock pfWrite,
                void* pContext);

    std::vector<Source> m_sources;
    std::vector<int> m_firstChannel;
    std::vector<int> m_storedCounter;
    std::vector<char> m_firstPacket;
    std::vector<float> m_block;
    int m_iProtocolVersion = 1;
    int m_iElementSize = 4;
    int m_iRingWords = 0;
    bool m_bAnalytics = false;
    tTovixAlgCoreMessageLimiter m_shortLimiter = {0, 0, 0};
    tTovixAlgCoreMessageLimiter m_syncLimiter = {0, 0, 0};
    tTovixAlgCoreMessageLimiter m_lostLimiter = {0, 0, 0};
    tTovixAlgCoreMessageLimiter m_checksumLimiter = {0, 0, 0};
    tTovixAlgCoreMessageLimiter m_lengthLimiter = {0, 0, 0};
};

#endif
