#ifndef TOVIX_CORE_UWSIGPRO_SONAR_MCH_CORR_H
#define TOVIX_CORE_UWSIGPRO_SONAR_MCH_CORR_H
// Multichannel correlation of the sonar ("MchCorr"), its matched filter: for
// every sent signal, Doppler-stretched copies of the delayed pulse (one per
// spread, factors fMin + (fMax - fMin) s / (spreads - 1), fMin alone for one
// spread) are built by the sinc interpolation in the first frames of the
// detection window (window frames 1 .. pulse frames + 1, the generated
// frames arriving through the sonar's hardware-delay line), followed by one
// zero frame at window frame pulse frames + N/R; the correlator correlates
// every receive beam with every copy.
//
// A factor below 1 compresses the copy (a closing target); the factors may
// come in either order (MaxTargetSpeed gives fDopplerFactorMax, which is
// below fDopplerFactorMin when MaxTargetSpeed is the larger speed).
#include "core/common/interpolation.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/sonar/correlator.h"

typedef struct tTovixAlgCoreSonarMultichannelCorrelation
{
    T_BOOL bActive;                      // "ActivateMultichannelCorrelation"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonInterpolation* psInterpolation;
    tTovixAlgCoreSonarCorrelation* psCorrelator;
    T_FLOAT fSampleRate;
    T_INT iFrameshift, iFftSize, iNumBins;
    T_INT iNumSpreads;
    T_FLOAT fDopplerFactorMax, fDopplerFactorMin;
    T_INT iOversamplingFactorSI, iNumSuperimposedSI;
    // trunc(largest factor + 1), at least 2: the interpolation delivers up
    // to two frames per call and channel.
    T_INT iMaxStretchedFrames;
    T_INT iFramesPerFft, iOverlap;
    T_INT iNumBeams, iNumSignals, iPulseFrames;
    T_INT iDetectionSamples, iDetectionFrames;
    T_INT iLowerBin, iUpperBin, iNumBandBins;
    T_BOOL bInterpolationEnabled, bCorrelatorEnabled;
    T_FLOAT**** ppppfSignalsOutFrames;   // [signals][spreads][iMaxStretchedFrames][R]
    T_INT** ppiFrameCount;               // [signals][spreads] since the window opened
    T_INT** ppiCalcFrame;                // [signals][spreads] of the last call
} tTovixAlgCoreSonarMultichannelCorrelation;

tTovixAlgCoreSonarMultichannelCorrelation* TovixAlgCoreSonarMultichannelCorrelationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumBeams, T_INT iNumSpreads, T_FLOAT fDopplerFactorMax,
    T_FLOAT fDopplerFactorMin, T_INT iOversamplingFactorSI, T_INT iNumSuperimposedSI, T_INT iDetectionSamples,
    T_INT iLowerBin, T_INT iUpperBin, T_INT iPulseFrames, T_INT iNumSignals, T_BOOL bLimitedCorr,
    T_BOOL bGaplessBeams, T_BOOL bPreventOverlapping);
// ppfGenFrames [signals][R] (delayed by the hardware delay), ppcBeams
// [beams][bins], d the window frame, ppppfOut [signals][spreads][beams][R];
// the rest as the correlator takes it.
void TovixAlgCoreSonarMultichannelCorrelationProcess(tTovixAlgCoreSonarMultichannelCorrelation* ps,
                                                     T_FLOAT** ppfGenFrames, tTovixAlgCoreComplex** ppcBeams, T_INT d,
                                                     T_FLOAT**** ppppfOut, const T_INT* piActiveSteerCount,
                                                     const T_INT* piActiveSteerDir, T_FLOAT fRxResolution,
                                                     T_FLOAT fTxResolution, T_INT iBeamformerType, T_BOOL bNormalize,
                                                     T_FLOAT fNormalizeValue, T_FLOAT fAngularWidth);
// 0 or the first child's error.
int TovixAlgCoreSonarMultichannelCorrelationReset(tTovixAlgCoreSonarMultichannelCorrelation* ps);
int TovixAlgCoreSonarMultichannelCorrelationFree(tTovixAlgCoreSonarMultichannelCorrelation* ps);

#endif
