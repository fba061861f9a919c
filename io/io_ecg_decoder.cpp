#include "io/io_ecg_decoder.h"

#include <cstdint>

namespace
{

const char kStart = static_cast<char>(0xFC);
const char kEnd = static_cast<char>(0xFD);
const unsigned char kEscape = 0xFE;
const int kHeaderLength = 12;  // shortest frame with a header: 9 header bytes, 3 trailing
const int kValueLimit = 15000;

// Float arithmetic truncated toward zero, then to 16 bits.
float derived(float f)
{
    return static_cast<float>(static_cast<int16_t>(static_cast<int>(f)));
}

} // namespace

IOEcgDecoder::IOEcgDecoder(int iNumChannels)
    : m_iNumChannels(iNumChannels < MIN_CHANNELS ? MIN_CHANNELS
                                                 : (iNumChannels > MAX_CHANNELS ? MAX_CHANNELS : iNumChannels)),
      m_set(static_cast<size_t>(m_iNumChannels), 0.0f)
{
    electrodeConnected.assign(static_cast<size_t>(m_iNumChannels - 2), 0);
}

void IOEcgDecoder::feed(const QByteArray& bytes, const std::function<void(const float*)>& onSampleSet)
{
    m_buffer.append(bytes);
    for (;;)
    {
        const int f = m_buffer.indexOf(kStart);
        if (f < 0)
        {
            m_buffer.clear();  // nothing of a frame in it
            break;
        }
        if (f > 0)
            m_buffer.remove(0, f);  // the tail of a frame whose start we missed
        const int g = m_buffer.indexOf(kEnd, 1);
        if (g < 0)
            break;  // the frame goes on in the next read
        decodeFrame(m_buffer.constData(), g + 1, onSampleSet);
        m_buffer.remove(0, g + 1);
    }
    if (m_buffer.size() > MAX_BUFFER)
        m_buffer.clear();  // a start marker without an end: not a frame
}

void IOEcgDecoder::decodeFrame(const char* pcFrame, int iLength, const std::function<void(const float*)>& onSampleSet)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pcFrame);
    if (iLength < kHeaderLength)
        return;
    fPulse = static_cast<float>(p[6]);
    fBatteryLevel = static_cast<float>((p[7] >> 5) & 3);
    iElectrodeStatus = ((p[7] * 128) + p[8]) & 0x7FF;
    int iZeros = 0;
    for (size_t i = 0; i < electrodeConnected.size(); i++)
    {
        electrodeConnected[i] = ((iElectrodeStatus >> i) & 1) != 0;
        if (!electrodeConnected[i])
            ++iZeros;
    }
    iElectrodesConnected = 10 - iZeros;

    // Each frame starts a new sample set.
    m_iCurrentChannel = 1;
    bool bMarked = false;
    int iHigh = -1;  // first byte of a two-byte value, or -1
    for (int k = 9; k <= iLength - 4; k++)
    {
        if (k == 252 || k == 253)
            continue;
        unsigned b = p[k];
        if (!bMarked && b == kEscape)
        {
            bMarked = true;
            continue;
        }
        if (bMarked)
        {
            bMarked = false;
            if (b == 0xDC)
                b = 0xFC;
            else if (b == 0xDD)
                b = 0xFD;
            else if (b == 0xDE)
                b = 0xFE;
        }
        if (iHigh >= 0)
        {
            int v = iHigh * 256 + static_cast<int>(b);
            if (v & 0x4000)
                v -= 0x8000;
            iHigh = -1;
            storeValue(v, onSampleSet);
        }
        else if (b & 1)
            iHigh = static_cast<int>(b >> 1);
        else
        {
            int v = static_cast<int>(b >> 1);
            if (v & 0x40)
                v -= 0x80;
            storeValue(v, onSampleSet);
        }
    }
    // A two-byte value cut by the end of the data is dropped.
}

void IOEcgDecoder::storeValue(int v, const std::function<void(const float*)>& onSampleSet)
{
    if (m_iCurrentChannel < 1 || m_iCurrentChannel >= m_iNumChannels)
        m_iCurrentChannel = 1;
    // Implausibly large values keep the channel's previous value.
    if (v <= kValueLimit)
        m_set[static_cast<size_t>(m_iCurrentChannel)] = static_cast<float>(v);
    ++m_iCurrentChannel;
    if (m_iCurrentChannel == 3)
    {
        const float c1 = m_set[1], c2 = m_set[2];
        m_set[0] = derived(c1 - c2);
        m_set[5] = derived(0.5f * c2 - c1);
        m_set[3] = derived(0.5f * c1 - c2);
        m_set[4] = derived(0.5f * (c1 + c2));
        m_iCurrentChannel = 6;
    }
    if (m_iCurrentChannel >= m_iNumChannels)
    {
        if (onSampleSet)
            onSampleSet(m_set.data());
        m_iCurrentChannel = 1;
    }
}
