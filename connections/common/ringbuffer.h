#ifndef TOVIX_CONNECTIONS_COMMON_RINGBUFFER_H
#define TOVIX_CONNECTIONS_COMMON_RINGBUFFER_H

// Ring of sample blocks between two threads, one write and one read position
// for all channels: a device, network or file thread on one side, the audio
// or processing side on the other.  One atomic count hands the slots over
// (ring_count.h): a call with a time-out of 0 never waits or locks; only a
// side that passes a time-out above 0 may sleep.
//
// One writer thread and one reader thread.  The write position belongs to
// the writer, the read position to the reader; init, reset and free run
// while neither side does.  The fill statistics are written by both sides
// (relaxed, display only) and registered with the signal abstraction layer.
//
// The owner allocates the struct, calls init, and releases it after free.
// Positions, sizes and blocks count samples per channel.

#include "core/runtime/types.h"

class TovixRingPlot;
class TovixRingCount;
struct tTovixAlgCoreMemManagement;

enum
{
    TOVIX_RING_DEFAULT_SIZE = 128,  // samples per channel when 0 is asked for
    TOVIX_RING_FLOAT = 2,           // sample type of float rings
    TOVIX_RING_COMPLEX = 3          // complex rings (any type but 2 for the single ring)
};

struct TovixConnectionsCommonRingbuffer
{
    int iAllocStatus;   // 0 when the sample array was allocated, 1 when not
    int iWritePos;      // next slot to write (writer's; others read it relaxed)
    int iReadPos;       // next slot to read (reader's)
    int iNumChannels;
    int iSize;          // samples per channel
    int iWriteBlock;    // default count of write
    int iReadBlock;     // count of every read
    int iSampleType;    // TOVIX_RING_FLOAT: ppfBuffer; otherwise complex ppcBuffer
    T_FLOAT fBufferFilledPercent;
    T_FLOAT fBufferReadOffsetPercent;
    T_FLOAT fSmoothState;                  // previous smoothed fill level
    T_FLOAT fBufferFilledPercentSmoothed;
    T_FLOAT fSmoothFactor;                 // 0.001 per update
    T_FLOAT** ppfBuffer;                   // channels x size
    tTovixAlgCoreComplex** ppcBuffer;      // channels x size
    tTovixAlgCoreMemManagement* psMem;     // the ring's own context, owned
    TovixRingCount* psCount;               // owned: samples written, not yet read
    float fSampleRate;                     // given to the registered statistics
    int iFrameShift;
    char pcDescription[TOVIX_TEXT_SIZE];

    // Null only when psRing is null.  The ring's context is created under
    // psParentMem (key pcName, long name pcDescription); iSize 0 means 128.
    // The statistics are registered and handed to psPlot when it is given.
    static TovixConnectionsCommonRingbuffer* init(TovixConnectionsCommonRingbuffer* psRing, const char* pcName,
                                                  const char* pcDescription, int iFrameShift, float fSampleRate,
                                                  tTovixAlgCoreMemManagement* psParentMem,
                                                  TovixRingPlot* psPlot, int iNumChannels, int iSize,
                                                  int iWriteBlock, int iReadBlock, int iSampleType);
    // Copies iCount samples of every row (0: the write block) into the ring.
    // false, with the ring unchanged (the block dropped), when there is no
    // room within iTimeoutMs, or when the count is negative or larger than
    // the ring.
    static bool write(TovixConnectionsCommonRingbuffer* psRing, const T_FLOAT* const* ppfSource, int iTimeoutMs,
                      int iCount = 0);
    // One read block of every row; false with the rows zeroed when no block
    // arrives within iTimeoutMs.  Float rings.
    static bool read(TovixConnectionsCommonRingbuffer* psRing, T_FLOAT* const* ppfDestination, int iTimeoutMs);
    // As read for complex rings; a missing block is tiny noise (+-1e-10).
    static bool readComplex(TovixConnectionsCommonRingbuffer* psRing, tTovixAlgCoreComplex* const* ppcDestination,
                            int iTimeoutMs);
    // Empties the ring and zeroes its samples; the smoothed level takes one
    // step toward 0.  Neither side may run meanwhile.
    static void reset(TovixConnectionsCommonRingbuffer* psRing);
    static void free(TovixConnectionsCommonRingbuffer* psRing);

    static void updateFillLevel(TovixConnectionsCommonRingbuffer* psRing);
    static void registerPlotSignals(TovixConnectionsCommonRingbuffer* psRing, TovixRingPlot* psPlot,
                                    const char* pcDescription, float fSampleRate, int iFrameShift);

    // Samples written and not yet read, slots free.
    static int filledCount(const TovixConnectionsCommonRingbuffer* psRing);
    static int freeCount(const TovixConnectionsCommonRingbuffer* psRing);
};

#endif
