#ifndef TOVIX_CORE_COMMON_INTERPOLATION_H
#define TOVIX_CORE_COMMON_INTERPOLATION_H
// Resamples every input channel at several rate factors (spreads) at once by
// windowed-sinc interpolation from an oversampled table, delivering whole
// output frames of R samples (zero, one or two per call, channel and spread).
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonInterpolation
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;            // R
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_INT iNumSpreads;            // S
    T_FLOAT fSpreadMax;
    T_FLOAT fSpreadMin;
    T_FLOAT* pfSpreads;           // [S] shared fields: a tab may change a factor while frames run
    T_INT iOversampling;          // L
    T_INT iNumTaps;               // T
    T_FLOAT* pfSiFunctionvalues;  // [L*T]
    T_FLOAT* pfHannWindow;        // [L*T]
    T_FLOAT** ppfSiValuesBuffer;  // [channels][T]
    T_FLOAT** ppfInputBuffer;     // [channels][T], newest at 0
    T_FLOAT*** pppfOutputBuffer;  // [channels][S][iOutputBufferAlloc]
    T_FLOAT** ppfDecCounter;      // [channels][S]
    T_INT** ppiStorCounter;       // [channels][S]
    T_INT iOutputBufferLength;
    T_INT iOverhangLength;
    T_INT iOutputBufferAlloc;     // allocated length: holds every sample a frame can leave behind
} tTovixAlgCoreCommonInterpolation;

// Key and arrays of the interpolation (it reads no configuration keys).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonInterpolationGetType();

tTovixAlgCoreCommonInterpolation* TovixAlgCoreCommonInterpolationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumSpreads, T_FLOAT fSpreadMax, T_FLOAT fSpreadMin,
    T_INT iOversampling, T_INT iNumTaps, T_INT iUnused);
// ppfIn [channels][R]; ppppfOut [channels][S][2][R]; ppiFrameCount
// [channels][S] accumulated; ppiFramesProduced [channels][S] written.
void TovixAlgCoreCommonInterpolationProcess(tTovixAlgCoreCommonInterpolation* ps, T_FLOAT** ppfIn,
                                            T_FLOAT**** ppppfOut, T_INT bRestart, T_INT** ppiFrameCount,
                                            T_INT** ppiFramesProduced);
int TovixAlgCoreCommonInterpolationReset(tTovixAlgCoreCommonInterpolation* ps);
int TovixAlgCoreCommonInterpolationFree(tTovixAlgCoreCommonInterpolation* ps);

#endif
