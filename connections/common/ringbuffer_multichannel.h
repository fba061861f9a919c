#ifndef TOVIX_CONNECTIONS_COMMON_RINGBUFFER_MULTICHANNEL_H
#define TOVIX_CONNECTIONS_COMMON_RINGBUFFER_MULTICHANNEL_H

// Ring of samples with one position pair and one hand-over count per channel
// (ring_count.h), so that the channels of a network stream can arrive
// independently.  Writes never wait (a receive thread is never held up by a
// slow reader); a block that does not fit is dropped.  A read with a time-out
// of 0 never waits or locks either.  With error concealment on, a read that
// finds no new block on a channel repeats that channel's last block, at most
// the maximum number of repetitions in a row, then gives zeros.
//
// One writer and one reader thread per channel; init, reset and free run
// while neither side does.  The statistics are written by both sides
// (relaxed, display only).  The concealment settings are changed by the
// owner's page while reads run (relaxed single words).
//
// The repeated block is a copy kept by the reader: the slots of the last
// block read belong to the writer again as soon as they are given back, so
// repeating them from the ring could mix in new, half-written samples.

#include "core/runtime/types.h"

class TovixRingPlot;
class TovixRingCount;
struct tTovixAlgCoreMemManagement;

struct TovixConnectionsCommonRingbufferMultichannel
{
    int iAllocStatus;   // 0 when the sample array was allocated (or none was asked for), 1 when not
    int iSampleType;    // 2 float (ppfBuffer), 3 complex (ppcBuffer), other: no samples
    int* piOffsetWrite; // per channel, the writer's
    int* piOffsetRead;  // per channel, the reader's
    int iNumChannels;
    int iSize;          // samples per channel
    int iReadBlock;     // count of every read
    int iWriteBlock;    // kept for the owner; writes take their count per call
    T_FLOAT* pfBufferFilledPercent;
    T_FLOAT* pfBufferReadOffsetPercent;
    T_FLOAT* pfBufferWriteOffsetPercent;
    T_FLOAT* pfBufferFilledPercentPrev;
    T_FLOAT* pfBufferFilledPercentSmoothed;
    T_FLOAT fSmoothFactor;                 // 0.001 per update
    T_FLOAT** ppfBuffer;                   // channels x size
    tTovixAlgCoreComplex** ppcBuffer;      // channels x size
    tTovixAlgCoreMemManagement* psMem;     // the ring's own context, owned
    TovixRingCount* psCounts;              // per channel: written, not yet read (owned array)
    T_BOOL bErrConceal;
    int* piNumFrameReps;                   // repetitions in a row per channel
    int iMaxFrameReps;
    T_FLOAT** ppfLastBlock;                // channels x read block: the block repeated under concealment
    float fSampleRate;
    int iFrameShift;
    char pcDescription[TOVIX_TEXT_SIZE];

    static TovixConnectionsCommonRingbufferMultichannel* init(
        TovixConnectionsCommonRingbufferMultichannel* psRing, const char* pcName, const char* pcDescription,
        int iFrameShift, float fSampleRate, tTovixAlgCoreMemManagement* psParentMem,
        TovixRingPlot* psPlot, int iNumChannels, int iSize, int iWriteBlock, int iSampleType,
        bool bErrConceal, int iMaxFrameReps, int iReadBlock);
    // iCount samples into channel iChannel; false (block dropped, ring
    // unchanged) when they do not fit now, or for a bad channel or count.
    static bool writeFloat(TovixConnectionsCommonRingbufferMultichannel* psRing, const T_FLOAT* pfSource, int iCount,
                           int iChannel);
    static bool writeComplex(TovixConnectionsCommonRingbufferMultichannel* psRing,
                             const tTovixAlgCoreComplex* pcSource, int iCount, int iChannel);
    // One read block per channel, waiting up to iTimeoutMs per channel; true
    // only when every channel delivered a new block.  Float rings.
    static bool read(TovixConnectionsCommonRingbufferMultichannel* psRing, T_FLOAT* const* ppfDestination,
                     int iTimeoutMs);
    static void reset(TovixConnectionsCommonRingbufferMultichannel* psRing);
    static void free(TovixConnectionsCommonRingbufferMultichannel* psRing);

    static bool isErrConcealActive(const TovixConnectionsCommonRingbufferMultichannel* psRing);
    static void setErrConcealActive(TovixConnectionsCommonRingbufferMultichannel* psRing, bool bActive);
    static int getMaxFrameReps(const TovixConnectionsCommonRingbufferMultichannel* psRing);
    static void setMaxFrameReps(TovixConnectionsCommonRingbufferMultichannel* psRing, int iMax);

    static void updateFillLevel(TovixConnectionsCommonRingbufferMultichannel* psRing, int iChannel);
    static void registerPlotSignals(TovixConnectionsCommonRingbufferMultichannel* psRing,
                                    TovixRingPlot* psPlot, const char* pcDescription, float fSampleRate,
                                    int iFrameShift);

    static int filledCount(const TovixConnectionsCommonRingbufferMultichannel* psRing, int iChannel);
    static int freeCount(const TovixConnectionsCommonRingbufferMultichannel* psRing, int iChannel);
};

#endif
