#ifndef TOVIX_CORE_COMMON_FLANGE_H
#define TOVIX_CORE_COMMON_FLANGE_H
// Flange of the audio-effects channel strip: a time-varying comb filter.
// Each channel is mixed with a copy of itself delayed by a fractional delay
// d(n) = (sin(2 pi f n / fs) * sweep + 1) * fMaxDelayHalf samples,
//   y(n) = (x(n) + depth * x(n - d(n))) / (1 + depth),
// the delayed value interpolated linearly between its two neighbours.
//
// The ring holds whole frames, at least the maximum delay (1280 samples)
// plus one frame, so that every delayed read lies in the past for any
// frameshift.  The sweep's time base is a 64-bit sample count and its phase
// is reduced modulo 2 pi in double precision, so it neither overflows nor
// loses precision in long runs; the phase stays tied to the absolute sample
// index, so a new frequency changes the running phase at once.
//
// Threads.  The tab writes fDepth, fMaxDelayHalf, fSweep, fFlangeFrequency
// and iFlangeType (single stores, no lock); the processing thread loads them
// once per frame and keeps the delay within 0 .. 1280 samples.
#include <cstdint>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_FLANGE_SINUSOIDAL = 0,
    TOVIX_FLANGE_MAX_DELAY = 1280  // samples: the largest delay the sweep reaches
};

typedef struct tTovixAlgCoreCommonFlange
{
    T_BOOL bActive;                     // key "Active"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;                // Hz
    T_INT iNumChannels;
    T_FLOAT fDepth;                     // weight of the delayed copy, >= 0
    T_FLOAT fMaxDelayHalf;              // half the maximum delay, samples, 0 .. 640
    T_FLOAT fFlangeFrequency;           // sweep frequency, Hz
    T_FLOAT fSweep;                     // sweep depth 0 .. 1
    T_INT iBufferLength;                // ring length per channel: whole frames >= 1280 + frameshift
    T_INT iWriteBlock;                  // frame slot that receives the next frame
    T_INT iReadBlock;                   // frame slot of the current frame (equals iWriteBlock)
    int64_t iFrameCounter;              // frames since init or reset: the sweep's time base
    T_INT iFlangeType;                  // 0 sinusoidal; other values pass the signal
    T_FLOAT** ppf2DBuffer;              // [channels][iBufferLength] delay ring
    T_FLOAT** ppfInSignal;              // [channels][frameshift] latest input frame (plots)
} tTovixAlgCoreCommonFlange;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFlangeGetType();

tTovixAlgCoreCommonFlange* TovixAlgCoreCommonFlangeInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfFrame [channels][frameshift], in place.  The profiler's measurement
// (0 without a profiler record).
T_FLOAT TovixAlgCoreCommonFlangeProcess(tTovixAlgCoreCommonFlange* psFlange, T_FLOAT** ppfFrame);
// Zeroes the ring, the input copy and the time base; the block stays.
int TovixAlgCoreCommonFlangeReset(tTovixAlgCoreCommonFlange* psFlange);
int TovixAlgCoreCommonFlangeFree(tTovixAlgCoreCommonFlange* psFlange);

#endif
