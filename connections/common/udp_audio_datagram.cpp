/*
 * Builds and parses UDP audio datagrams and turns received ones into per-channel float blocks for
 * a sink. On the sending side udpAudioEncodeFloat() sizes the datagram, then writes header and
 * rows. On the receiving side configure() fixes what each source must send, and receive() checks a
 * datagram against it, tracks the packet counter and passes the samples through handOn() to the
 * caller's callback. The scratch block and the per-source counters are shared without a lock, so
 * configure() and receive() must not overlap on one receiver; only the statistics and the
 * concealment switch are atomic.
 */
#include "connections/common/udp_audio_datagram.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{

const char* const kPrefix = "UDP/IP audio stream - ";

// On a little-endian host the wire order is the memory order, so whole
// channels are copied; elsewhere every word is assembled byte by byte.
const bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The % operator keeps the sign of v, so a negative remainder is lifted by m: -1 modulo 1024 gives
// 1023, not -1. m must be positive.
int positiveModulo(long long v, int m)
{
    const long long r = v % m;
    return static_cast<int>(r < 0 ? r + m : r);
}

// The attribute lets the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it in this place on a definition.
void limited(tTovixAlgCoreMessageLimiter* psLimiter, int iLevel, const char* pcFormat, ...)
    __attribute__((format(printf, 3, 4)));

void limited(tTovixAlgCoreMessageLimiter* psLimiter, int iLevel, const char* pcFormat, ...)
{
    char text[256];
    // snprintf returns the prefix length, which is where the message text continues. The prefix is
    // far shorter than the buffer, so the remaining size stays positive; a longer message is cut
    // off, still terminated.
    const int iPrefix = std::snprintf(text, sizeof text, "%s", kPrefix);
    va_list args;
    va_start(args, pcFormat);
    std::vsnprintf(text + iPrefix, sizeof text - static_cast<size_t>(iPrefix), pcFormat, args);
    va_end(args);
    TovixAlgCoreMessageLimited(psLimiter, text, iLevel);
}

// Not rate-limited, unlike limited(): used for configuration errors and for header mismatches that
// make receive() return STOP.
void plain(int iLevel, const char* pcText)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s%s", kPrefix, pcText);
    TovixAlgCoreMessage(text, iLevel);
}

}  // namespace

void udpAudioPutInt32(uint8_t* p, int32_t iValue)
{
    // Shifts work on the unsigned value, so negative numbers are well defined: -2 is written as FE
    // FF FF FF.
    const uint32_t u = static_cast<uint32_t>(iValue);
    p[0] = static_cast<uint8_t>(u & 0xffu);
    p[1] = static_cast<uint8_t>((u >> 8) & 0xffu);
    p[2] = static_cast<uint8_t>((u >> 16) & 0xffu);
    p[3] = static_cast<uint8_t>((u >> 24) & 0xffu);
}

int32_t udpAudioGetInt32(const uint8_t* p)
{
    // Each byte is widened to uint32_t before its shift. Without that, a top byte of 0x80 or more
    // would be shifted into the sign bit of an int.
    const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(u);
}

void udpAudioWriteHeader(const UdpAudioHeader& h, uint8_t* pOut)
{
    // The order of this array is the wire order. It must match the offsets in
    // udpAudioReadHeader(), and pOut must have room for all 32 bytes.
    const int32_t fields[8] = {h.iSyncWord,    h.iProtocolVersion, h.iNumChannels,   h.iSamplesPerChannel,
                               h.iRingPosition, h.iErrorFlag,      h.iPacketCounter, h.iReserved};
    for (int i = 0; i < 8; i++)
        udpAudioPutInt32(pOut + 4 * i, fields[i]);
}

bool udpAudioReadHeader(const uint8_t* p, size_t n, UdpAudioHeader* psHeader)
{
    // This one length check covers all the fixed offsets below. Field values are not judged here;
    // receive() does that.
    if (p == nullptr || n < UDP_AUDIO_HEADER_SIZE || psHeader == nullptr)
        return false;
    psHeader->iSyncWord = udpAudioGetInt32(p);
    psHeader->iProtocolVersion = udpAudioGetInt32(p + 4);
    psHeader->iNumChannels = udpAudioGetInt32(p + 8);
    psHeader->iSamplesPerChannel = udpAudioGetInt32(p + 12);
    psHeader->iRingPosition = udpAudioGetInt32(p + 16);
    psHeader->iErrorFlag = udpAudioGetInt32(p + 20);
    psHeader->iPacketCounter = udpAudioGetInt32(p + 24);
    psHeader->iReserved = udpAudioGetInt32(p + 28);
    return true;
}

long udpAudioDatagramLength(int iNumChannels, int iSamplesPerChannel, int iElementSize)
{
    if (iNumChannels < 0 || iSamplesPerChannel < 0 || iElementSize < 0)
        return -1;
    // The sum is formed in long long before it is compared with the limit. Two channels of 480
    // floats give 32 + 2 x 480 x 4 = 3872; one channel takes at most 16368 floats (65504 bytes),
    // as one more would make 65508.
    const long long n = UDP_AUDIO_HEADER_SIZE + static_cast<long long>(iNumChannels) * iSamplesPerChannel * iElementSize;
    return n > UDP_AUDIO_MAX_DATAGRAM ? -1 : static_cast<long>(n);
}

float udpAudioReadFloat(const uint8_t* p, size_t n, size_t uOffset)
{
    uint8_t b[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4; i++)
        if (uOffset < n && n - uOffset > i)
            b[i] = p[uOffset + i];
    const uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                       (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    float f;
    // Copies the bit pattern; a pointer cast from uint32_t to float would break the aliasing
    // rules.
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// iWordsPerChannel counts floats, not elements, so a complex row needs twice the header's
// iSamplesPerChannel. That header field is written as given and not compared with it.
long udpAudioEncodeFloat(uint8_t* pOut, size_t uCapacity, const UdpAudioHeader& sHeader, const float* const* ppfRows,
                         int iWordsPerChannel)
{
    if (iWordsPerChannel < 0 || sHeader.iNumChannels < 0)
        return -1;
    const long n = udpAudioDatagramLength(sHeader.iNumChannels, iWordsPerChannel, 4);
    // Everything is checked before the first byte is written, so a refused call leaves pOut
    // untouched.
    if (n < 0 || static_cast<size_t>(n) > uCapacity || pOut == nullptr)
        return -1;
    udpAudioWriteHeader(sHeader, pOut);
    uint8_t* q = pOut + UDP_AUDIO_HEADER_SIZE;
    for (int c = 0; c < sHeader.iNumChannels; c++)
    {
        if (kLittleEndianHost)
        {
            std::memcpy(q, ppfRows[c], static_cast<size_t>(iWordsPerChannel) * 4);
            q += static_cast<size_t>(iWordsPerChannel) * 4;
            continue;
        }
        for (int k = 0; k < iWordsPerChannel; k++, q += 4)
        {
            uint32_t u;
            // The float travels as its bit pattern; udpAudioPutInt32() then puts the bytes into
            // wire order.
            std::memcpy(&u, &ppfRows[c][k], sizeof u);
            udpAudioPutInt32(q, static_cast<int32_t>(u));
        }
    }
    return n;
}

int udpAudioNextCounter(int iCounter, bool bAnalytics)
{
    if (!bAnalytics)
        return 0;
    // The counter wraps from 1023 to 0. Adding in long long keeps the increment from overflowing
    // for any int.
    return positiveModulo(static_cast<long long>(iCounter) + 1, UDP_AUDIO_COUNTER_MODULO);
}

int udpAudioLostPackets(int iStored, int iReceived)
{
    // The difference is taken modulo 1024, so it works across the wrap: stored 1022 and received 2
    // give -1021, hence 3 lost packets (1023, 0 and 1). Consecutive counters give 0, equal ones
    // 1023.
    return positiveModulo(static_cast<long long>(iReceived) - iStored - 1, UDP_AUDIO_COUNTER_MODULO);
}

bool UdpAudioReceiver::configure(int iProtocolVersion, int iElementSize, const std::vector<Source>& sources,
                                 bool bAnalytics, int iRingWordsPerChannel)
{
    // Cleared first, so after a refused configuration numSources() is 0 and receive() drops every
    // datagram. The statistics are not reset by a new configuration.
    m_sources.clear();
    m_firstChannel.clear();
    if (sources.empty() || (iElementSize != 4 && iElementSize != 8))
    {
        plain(TOVIX_MESSAGE_ERROR, "no source to receive from.");
        return false;
    }
    int iFirst = 0;
    size_t uLargest = 0;
    for (size_t j = 0; j < sources.size(); j++)
    {
        const Source& s = sources[j];
        const int iSize = s.iElementSize > 0 ? s.iElementSize : iElementSize;
        // receive() relies on this check: it casts the datagram length of a source to size_t
        // without testing for -1 again.
        if (s.iNumChannels < 1 || s.iSamplesPerChannel < 0 || (iSize != 4 && iSize != 8) ||
            udpAudioDatagramLength(s.iNumChannels, s.iSamplesPerChannel, iSize) < 0)
        {
            char text[160];
            std::snprintf(text, sizeof text, "source %d with %d channels of %d elements cannot be received.",
                          static_cast<int>(j), s.iNumChannels, s.iSamplesPerChannel);
            plain(TOVIX_MESSAGE_ERROR, text);
            m_sources.clear();
            m_firstChannel.clear();
            return false;
        }
        // Channels are numbered through all sources in order: sources with 2, 4 and 1 channels
        // start at sink channels 0, 2 and 6.
        m_firstChannel.push_back(iFirst);
        iFirst += s.iNumChannels;
        // Measured in floats, so a complex element counts twice. The block holds one channel of
        // the largest source.
        uLargest = std::max(uLargest, static_cast<size_t>(s.iSamplesPerChannel) * static_cast<size_t>(iSize / 4));
    }
    m_sources = sources;
    m_storedCounter.assign(sources.size(), 0);
    // Marks every source as not yet heard, so its first datagram only sets the counter and reports
    // no loss.
    m_firstPacket.assign(sources.size(), 1);
    // Allocated here so that receive() needs no memory later. At least one float is kept, even if
    // no source sends any elements.
    m_block.assign(std::max<size_t>(uLargest, 1), 0.0f);
    m_iProtocolVersion = iProtocolVersion;
    m_iElementSize = iElementSize;
    m_iRingWords = iRingWordsPerChannel;
    m_bAnalytics = bAnalytics;
    return true;
}

// Fills m_block for one channel at a time and offers it to the sink iCopies times before going on
// to the next channel. With bZeros set the datagram is never read, so its length does not matter.
bool UdpAudioReceiver::handOn(const uint8_t* p, size_t n, int iSource, int iCopies, bool bZeros, WriteBlock pfWrite,
                              void* pContext)
{
    const Source& s = m_sources[static_cast<size_t>(iSource)];
    const int iWords = s.iSamplesPerChannel * (elementSize(s) / 4);
    bool bAll = true;
    for (int c = 0; c < s.iNumChannels; c++)
    {
        float* pf = m_block.data();
        if (bZeros)
            std::fill(pf, pf + iWords, 0.0f);
        else
        {
            // Channels lie one after the other: with 480 floats each, channel 1 starts at byte 32
            // + 1920 = 1952.
            const size_t uBase = UDP_AUDIO_HEADER_SIZE + static_cast<size_t>(c) * static_cast<size_t>(iWords) * 4;
            const size_t uBytes = static_cast<size_t>(iWords) * 4;
            // The subtraction comes after uBase <= n, since it would wrap otherwise. A channel
            // that is not wholly inside the datagram takes the slower path, where the absent bytes
            // read as 0.
            if (kLittleEndianHost && uBase <= n && n - uBase >= uBytes)
                std::memcpy(pf, p + uBase, uBytes);  // the wire order is the host's
            else
                for (int k = 0; k < iWords; k++)
                    pf[k] = udpAudioReadFloat(p, n, uBase + static_cast<size_t>(k) * 4);
        }
        for (int r = 0; r < iCopies; r++)
            if (!pfWrite(pContext, m_firstChannel[static_cast<size_t>(iSource)] + c, pf, iWords))
            {
                // No room: the repetitions would not fit either.
                iBlocksDropped.fetch_add(1, std::memory_order_relaxed);
                // Only this channel's repetitions are given up; the remaining channels are still
                // offered to the sink. iBlocksDropped therefore rises by one per refusing channel,
                // whatever iCopies was.
                bAll = false;
                break;
            }
    }
    return bAll;
}

// The checks run from cheap to specific: header size, source index, sync word, then the configured
// format. DROPPED concerns this datagram only, whereas STOP means the peer is set up differently,
// so it is reported without a rate limit and not counted in iDropped.
UdpAudioReceiver::Result UdpAudioReceiver::receive(const uint8_t* p, size_t n, int iSource, WriteBlock pfWrite,
                                                   void* pContext)
{
    UdpAudioHeader h;
    if (!udpAudioReadHeader(p, n, &h))
    {
        limited(&m_shortLimiter, TOVIX_MESSAGE_WARNING, "incomplete header.");
        iDropped.fetch_add(1, std::memory_order_relaxed);
        return DROPPED;
    }
    if (iSource < 0 || iSource >= numSources() || pfWrite == nullptr)
    {
        iDropped.fetch_add(1, std::memory_order_relaxed);
        return DROPPED;
    }
    const size_t j = static_cast<size_t>(iSource);
    if (h.iSyncWord != UDP_AUDIO_SYNC_WORD)
    {
        limited(&m_syncLimiter, TOVIX_MESSAGE_WARNING, "sync lost.");
        iDropped.fetch_add(1, std::memory_order_relaxed);
        return DROPPED;
    }
    if (h.iProtocolVersion != m_iProtocolVersion)
    {
        plain(TOVIX_MESSAGE_ERROR, "protocol version mismatch.");
        return STOP;
    }
    const Source& s = m_sources[j];
    if (h.iNumChannels != s.iNumChannels)
    {
        plain(TOVIX_MESSAGE_ERROR, "receive channel count mismatch.");
        return STOP;
    }
    if (h.iSamplesPerChannel != s.iSamplesPerChannel)
    {
        plain(TOVIX_MESSAGE_ERROR, "receive packet size mismatch.");
        return STOP;
    }
    // Channel count and elements are those configured, so the promised
    // length is bounded.
    const size_t uPromised = static_cast<size_t>(udpAudioDatagramLength(s.iNumChannels, s.iSamplesPerChannel,
                                                                        elementSize(s)));
    // A flagged packet still yields one block of zeros per channel, so the sink receives as many
    // samples as for an intact one. The counter is not stored: with 5 stored, a flagged 6 and a
    // good 7, the 7 reports one lost packet.
    if (h.iErrorFlag != 0)
    {
        if (numSources() > 1)
            for (int c = 0; c < s.iNumChannels; c++)
                limited(&m_checksumLimiter, TOVIX_MESSAGE_WARNING, "checksum error.");
        else
            limited(&m_checksumLimiter, TOVIX_MESSAGE_WARNING, "checksum error.");
        handOn(p, n, iSource, 1, true, pfWrite, pContext);
        iAccepted.fetch_add(1, std::memory_order_relaxed);
        return ACCEPTED;
    }
    // Samples are taken only from a datagram of exactly the promised
    // length; its counter is not looked at either, so the next datagram
    // reports it as lost.
    if (n != uPromised)
    {
        limited(&m_lengthLimiter, TOVIX_MESSAGE_WARNING, "datagram of %zu bytes dropped, its header promises %zu.", n,
                uPromised);
        iDropped.fetch_add(1, std::memory_order_relaxed);
        return DROPPED;
    }
    int iLost = 0;
    if (m_bAnalytics)
    {
        // The field may hold any 32-bit value, so it is brought into 0..1023 before it is compared
        // or stored.
        const int iReceived = positiveModulo(h.iPacketCounter, UDP_AUDIO_COUNTER_MODULO);
        // The sender may have been running for long, so its first counter is taken as the starting
        // point and not as a gap.
        if (m_firstPacket[j])
        {
            m_storedCounter[j] = iReceived;
            m_firstPacket[j] = 0;
            char text[160];
            std::snprintf(text, sizeof text, "%sFirst packet received (source %i), counter initialized", kPrefix,
                          iSource);
            TovixAlgCoreMessage(text, TOVIX_MESSAGE_DEBUG);
        }
        else
        {
            const int iExpected = (m_storedCounter[j] + 1) % UDP_AUDIO_COUNTER_MODULO;
            if (iReceived != iExpected)
            {
                iLost = udpAudioLostPackets(m_storedCounter[j], iReceived);
                iLostPackets.fetch_add(iLost, std::memory_order_relaxed);
                iLossEvents.fetch_add(1, std::memory_order_relaxed);
                limited(&m_lostLimiter, TOVIX_MESSAGE_WARNING,
                        "%i packet(s) lost (source %i), expected packet: %i, received packet: %i", iLost, iSource,
                        iExpected, iReceived);
            }
            // Stores what was received and not what was expected, so one gap is reported once and
            // counting goes on from there.
            m_storedCounter[j] = iReceived;
        }
    }
    int iCopies = 1;
    if (iLost > 0 && bExperimentalConcealment.load(std::memory_order_relaxed))
    {
        // As many blocks as packets were sent, but never more than the ring
        // could hold: a forged counter jump cannot multiply one datagram.
        const int iWords = std::max(1, s.iSamplesPerChannel * (elementSize(s) / 4));
        const int iRoom = std::max(1, m_iRingWords / iWords);
        iCopies = std::min(iLost + 1, iRoom);
    }
    handOn(p, n, iSource, iCopies, false, pfWrite, pContext);
    iAccepted.fetch_add(1, std::memory_order_relaxed);
    return ACCEPTED;
}
