#ifndef TOVIX_CORE_COMMON_SPECTRALWGT_H
#define TOVIX_CORE_COMMON_SPECTRALWGT_H

// Spectral weighting with the A, B and C curves of sound level meters
// (amplitude factors per bin, about 1 at 1 kHz, bin 0 weighted by 1e-15).

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_SPECTRALWGT_A = 0,
    TOVIX_SPECTRALWGT_B = 1,
    TOVIX_SPECTRALWGT_C = 2,
    TOVIX_SPECTRALWGT_NUM_CURVES = 3
};

typedef struct tTovixAlgCoreCommonSpectralwgt
{
    T_BOOL bActive;                   // for the owner; process does not consult it
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fSampleRate;
    T_INT iNumBins;                   // K = N/2 + 1
    T_INT iNumCurves;                 // 3
    T_INT iIndxSelectedWeightCurve;   // 0 A, 1 B, 2 C (a tab may change it between frames)
    T_FLOAT** ppfWeightCurves;        // [3][K]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreCommonSpectralwgt;

// Key, arrays and parameters of the weighting: "Active" and
// "iIndxSelectedWeightCurve" under "<prefix>Spectralwgt", which is also the
// module key.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonSpectralwgtGetType();

tTovixAlgCoreCommonSpectralwgt* TovixAlgCoreCommonSpectralwgtInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  T_INT iFrameshift, T_INT iNumChannels,
                                                                  T_FLOAT fSampleRate, T_INT iNumBins,
                                                                  const char* pcPrefix);
// ppfBins [channels][K], weighted in place by the selected curve.  A
// selection outside 0 ... 2 leaves the bins unchanged.
void TovixAlgCoreCommonSpectralwgtProcess(tTovixAlgCoreCommonSpectralwgt* psWgt, T_FLOAT** ppfBins);
int TovixAlgCoreCommonSpectralwgtFree(tTovixAlgCoreCommonSpectralwgt* psWgt);
// Amplitude factor of a curve at f Hz (single precision), the value the
// table holds for a bin at that frequency.
T_FLOAT TovixAlgCoreCommonSpectralwgtCurve(T_INT iCurve, T_FLOAT fFrequency);

#endif
