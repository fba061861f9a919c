#ifndef TOVIX_IO_IO_ECG_DECODER_H
#define TOVIX_IO_IO_ECG_DECODER_H

// Decoder of the ECG recorder's serial byte stream.
//
// A frame runs from a start marker 0xFC to the next end marker 0xFD:
// position 6 holds the pulse (beats per minute), position 7 the battery level
// (bits 5-6) and electrode bits 7-10 (bits 0-3), position 8 electrode bits
// 0-6; the sample values lie at positions 9 up to length - 4 (positions 252
// and 253 carry none), escaped (0xFE marks the next byte: 0xDC, 0xDD, 0xDE
// stand for 0xFC, 0xFD, 0xFE).  A byte with its lowest bit 0 is a 7-bit
// value, one with its lowest bit 1 starts a 15-bit value completed by the
// next byte (both two's complement).  The values fill channels 1, 2, 6, 7 ...
// of a sample set; channels 0, 3, 4 and 5 are derived from 1 and 2.
//
// Reads of a serial line end anywhere: bytes after the last complete frame
// wait for the next read (at most MAX_BUFFER bytes are kept), bytes before a
// start marker are skipped.  Every index stays inside the frame.

#include <QByteArray>

#include <functional>
#include <vector>

class IOEcgDecoder
{
public:
    enum
    {
        MAX_BUFFER = 65536,
        MIN_CHANNELS = 6,
        MAX_CHANNELS = 12
    };
    // iNumChannels from MIN_CHANNELS to MAX_CHANNELS (clamped).
    explicit IOEcgDecoder(int iNumChannels);

    // Appends a read and decodes every complete frame in the buffer; each
    // complete sample set goes to onSampleSet (iNumChannels values).
    void feed(const QByteArray& bytes, const std::function<void(const float*)>& onSampleSet);
    // Decodes one frame (from its start marker to its end marker).
    void decodeFrame(const char* pcFrame, int iLength, const std::function<void(const float*)>& onSampleSet);

    int numChannels() const { return m_iNumChannels; }
    int bufferedBytes() const { return m_buffer.size(); }
    // Header fields of the last frame with a header.
    float fPulse = 0.0f;
    float fBatteryLevel = 0.0f;
    int iElectrodeStatus = 0;  // 11 bits
    int iElectrodesConnected = 0;
    // Contact per electrode C1, C2, C3, C4, C5, C6, N, F, R, L (channels - 2).
    std::vector<char> electrodeConnected;

private:
    void storeValue(int v, const std::function<void(const float*)>& onSampleSet);

    int m_iNumChannels;
    int m_iCurrentChannel = 1;
    std::vector<float> m_set;
    QByteArray m_buffer;
};

#endif
