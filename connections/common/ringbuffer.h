#ifndef TOVIX_CONNECTIONS_COMMON_RINGBUFFER_H
#define TOVIX_CONNECTIONS_COMMON_RINGBUFFER_H

// Ring of sample blocks between two threads, one write and one read position
// for all channels: a device, network or file thread on one side, the audio
// or processing side on the other.  Two counting semaphores hand the slots
// over (filled: written and not yet read; free: writable), so neither side
// locks; every device-side call passes a time-out of 0 and never waits.
//
// One writer thread and one reader thread.  The write position belongs to
// the writer, the read position to the reader; init, reset and free run
// while neither side does.  The fill statistics are written by both sides
// (relaxed, display only) and registered with the signal abstraction layer.
//
// The owner allocates the struct, calls init, and releases it after free.
// Positions, sizes and blocks count samples per channel.

#include <atomic>

#include "core/runtime/types.h"

class QSemaphore;
class TovixPlotterScenario;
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
    QSemaphore* pqFilled;                  // owned, starts at 0
    QSemaphore* pqFree;                    // owned, starts at size
    // Samples published by the writer and slots given back by the reader,
    // counted once more with release/acquire order so that the hand-over of
    // the sample slots is visible to race checkers, which do not see inside
    // the semaphores.
    std::atomic<unsigned> uWritten;
    std::atomic<unsigned> uConsumed;
    float fSampleRate;                     // given to the registered statistics
    int iFrameShift;
    char pcDescription[TOVIX_TEXT_SIZE];

    // Null only when psRing is null.  The ring's context is created under
    // psParentMem (key pcName, long name pcDescription); iSize 0 means 128.
    // The statistics are added to psScenario when it is given.
    static TovixConnectionsCommonRingbuffer* init(TovixConnectionsCommonRingbuffer* psRing, const char* pcName,
                                                  const char* pcDescription, int iFrameShift, float fSampleRate,
                                                  tTovixAlgCoreMemManagement* psParentMem,
                                                  TovixPlotterScenario* psScenario, int iNumChannels, int iSize,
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
    static void registerPlotSignals(TovixConnectionsCommonRingbuffer* psRing, TovixPlotterScenario* psScenario,
                                    const char* pcDescription, float fSampleRate, int iFrameShift);

    // Samples written and not yet read, slots free (semaphore counts).
    static int filledCount(const TovixConnectionsCommonRingbuffer* psRing);
    static int freeCount(const TovixConnectionsCommonRingbuffer* psRing);
};

#endif
