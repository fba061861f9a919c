#ifndef TOVIX_CORE_UWSIGPRO_SONAR_RX_BEAMFORMER_H
#define TOVIX_CORE_UWSIGPRO_SONAR_RX_BEAMFORMER_H
// Receive beamformer of the sonar ("RxBf"): frequency-domain delay and sum
// of the hydrophone spectra over the processed band,
//   beam[b][k] = sum_e hyd[e][k] w_e s_be exp(-j 2 pi k tau_be / N),
// k = iLowerBin .. iUpperBin (the other bins 0), tau_be the delay in samples
// of element e toward beam b (the receive array setup), w_e the spatial
// window normalised to sum 1, s_be the element shadowing when it is on.
// Beams fan out around broadside in steps of the angular resolution (beam
// (B - 1) / 2 at 0 degrees).  Beam power: sum over the band of |beam|^2
// divided by N/2 + 1.  Every factor is computed at init; Process allocates
// nothing.
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/common/array.h"

typedef struct tTovixAlgCoreSonarReceiveBeamformer
{
    T_BOOL bActive;                       // "ActivateReceiveBeamformer"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift, iFftSize;
    T_INT iNumHydrophones;
    T_FLOAT fSoundVelocity;               // m/s
    T_INT iNumBeams;
    T_FLOAT fAngularResolution, fFanWidth;  // degrees
    T_INT iNumBins;
    T_FLOAT fPowerScale;                  // 1 / iNumBins
    T_INT iLowerBin, iUpperBin, iNumBandBins;
    T_INT iWindowType;
    tTovixAlgCoreUwsigproCommonArrayParams* psArray;  // the receive array setup's (not owned)
    T_FLOAT* pfSpatialWindow;             // [hydrophones]
    T_FLOAT** ppfTau;                     // [beams][hydrophones] samples
    tTovixAlgCoreComplex*** pppcDelay;    // [beams][hydrophones][bins]
    tTovixAlgCoreComplex*** pppcWeightedDelay;  // [beams][hydrophones][bins]
} tTovixAlgCoreSonarReceiveBeamformer;

// Null on failure (bins outside the spectrum, tables, array functions).
tTovixAlgCoreSonarReceiveBeamformer* TovixAlgCoreSonarReceiveBeamformerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    tTovixAlgCoreUwsigproCommonArray* psArray, T_INT iNumHydrophones, T_FLOAT fSoundVelocity,
    T_FLOAT fAngularResolution, T_INT iNumBeams, T_INT iNumBins, T_INT iFftSize, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iLowerBin, T_INT iUpperBin, T_FLOAT fFanWidth, T_INT iWindowType);
// pfPower [beams], ppcHyd [hydrophones][bins], ppcBeams [beams][bins].
void TovixAlgCoreSonarReceiveBeamformerProcess(tTovixAlgCoreSonarReceiveBeamformer* ps, T_FLOAT* pfPower,
                                               tTovixAlgCoreComplex** ppcHyd, tTovixAlgCoreComplex** ppcBeams);
// 0 or the array functions' error.
int TovixAlgCoreSonarReceiveBeamformerCalcWeightedDelays(T_FLOAT** ppfElementPositions,
                                                         tTovixAlgCoreSonarReceiveBeamformer* ps);
int TovixAlgCoreSonarReceiveBeamformerFree(tTovixAlgCoreSonarReceiveBeamformer* ps);

#endif
