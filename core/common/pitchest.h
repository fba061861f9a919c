#ifndef TOVIX_CORE_COMMON_PITCHEST_H
#define TOVIX_CORE_COMMON_PITCHEST_H

// Pitch estimation by the autocorrelation method: per channel and frame the
// frame is centre-clipped, its energy-normalised autocorrelation is taken,
// and the highest value between the lags of the highest and the lowest
// allowed pitch gives the pitch (refined by a parabola) when it reaches
// fPeakHeight of the zero-lag value; otherwise the channel reports -1.
//
// A frame of N samples has an autocorrelation only for lags below N, so the
// lowest pitch that can be found is about fs / (N - 1); the embedding module
// buffers frames when it needs lower pitches (init warns when fFreqMin is out
// of reach).  The four parameters are plain fields a tab may change between
// frames.

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonCrosscorrelation;

typedef struct tTovixAlgCoreCommonPitchest
{
    T_BOOL bActive;
    T_INT iFrameshift;        // N, samples per frame and per autocorrelation
    T_FLOAT fSampleRate;
    T_FLOAT fClipLevel;       // clipping level of the channel clipped last
    T_FLOAT fClipThreshold;   // relative to the frame's largest sample value
    T_FLOAT fFreqMax;         // Hz
    T_FLOAT fFreqMin;         // Hz
    T_INT iLagMax;            // end of the lag search (exclusive), set every frame
    T_INT iLagMin;            // first searched lag, set every frame
    T_INT iNumChannels;       // C
    T_FLOAT fPeakHeight;      // smallest accepted peak relative to the zero-lag value
    T_FLOAT** ppfMicIn;       // [C][N] input copy, centre-clipped in place
    T_FLOAT** ppfAcfOut;      // [C][2K + 1] autocorrelation, K the correlation's iMaxLag
    T_FLOAT* pfPitchOut;      // [C] Hz, -1 when none
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonCrosscorrelation* psCrosscorrelation;
} tTovixAlgCoreCommonPitchest;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonPitchestGetType();

tTovixAlgCoreCommonPitchest* TovixAlgCoreCommonPitchestInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                            T_INT iNumChannels);
// ppfInput [C][N]; pfPitch [C] receives Hz or -1.
void TovixAlgCoreCommonPitchestProcess(tTovixAlgCoreCommonPitchest* ps, T_FLOAT** ppfInput, T_FLOAT* pfPitch);
int TovixAlgCoreCommonPitchestFree(tTovixAlgCoreCommonPitchest* ps);

#endif
