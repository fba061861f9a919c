#ifndef TOVIX_CORE_UWSIGPRO_SONAR_FILTERBANKS_H
#define TOVIX_CORE_UWSIGPRO_SONAR_FILTERBANKS_H
// The sonar's two filterbanks, thin wrappers of the common ones without
// configuration of their own:
// - preprocessing and analysis ("Pre_analy_fb"): hydrophone frames
//   [channels][R] to spectra [channels][N/2 + 1] for the receive beamformer,
//   square-root Hann window, no pre-emphasis;
// - postprocessing and synthesis ("Synthesis_fb"): projector spectra to
//   projector frames, the common synthesis window.
// The square-root Hann window of the sonar (its squares summing to R) is
// also given to the correlator's synthesis filterbank and to the sonar's
// "Beamformer time domain" filterbank.  An analysis and synthesis pair with
// N = 2R delays by R samples.  Neither module has a reset of its own.
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSonarPreprocFilterbank
{
    T_BOOL bActive;                      // "ActivatePreprocAndAnalysisFilterbank"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift, iFftSize;
    T_INT iNumBins;                      // N/2 + 1
    T_INT iNumHydrophones;
    T_BOOL bAnalysisEnabled;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnalysis;  // "Hydrophone input"
} tTovixAlgCoreSonarPreprocFilterbank;

typedef struct tTovixAlgCoreSonarSynthesisFilterbank
{
    T_BOOL bActive;                      // "ActivatePostprocAndAnalysisFilterbank"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift, iNumProjectors, iFftSize;
    T_BOOL bSynthesisEnabled;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynthesis;  // "Hydrophone output"
} tTovixAlgCoreSonarSynthesisFilterbank;

// w[i] = sqrt((cos(2 pi (i + 1) / (N + 1) - pi) + 1) / 2), scaled so that
// the squares sum to iFrameshift.
void TovixAlgCoreSonarSqrtHannWindow(T_FLOAT* pfWindow, T_INT iLength, T_INT iFrameshift);
// Gives a synthesis filterbank of window length N that window (also its
// copy scaled by 1/N).
void TovixAlgCoreSonarSetSynthesisWindow(tTovixAlgCoreCommonFilterbankSynthesis* psFb);
// A synthesis filterbank without configuration, window length N, with the
// sonar's window; null on failure.
tTovixAlgCoreCommonFilterbankSynthesis* TovixAlgCoreSonarSynthesisWithSqrtHann(tTovixAlgCoreMemManagement* psMem,
                                                                               tTovixAlgCoreProfiler* psProfiler,
                                                                               const char* pcDescription,
                                                                               T_INT iFftSize, T_INT iFrameshift,
                                                                               T_FLOAT fSampleRate, T_INT iChannels);

tTovixAlgCoreSonarPreprocFilterbank* TovixAlgCoreSonarPreprocFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                            T_INT iFftSize, T_INT iNumHydrophones);
// ppfIn [hydrophones][R], ppcSpectra [hydrophones][N/2 + 1].  With no
// channel the spectra keep their content.
void TovixAlgCoreSonarPreprocFilterbankProcess(tTovixAlgCoreSonarPreprocFilterbank* ps, T_FLOAT** ppfIn,
                                               tTovixAlgCoreComplex** ppcSpectra);
int TovixAlgCoreSonarPreprocFilterbankFree(tTovixAlgCoreSonarPreprocFilterbank* ps);

tTovixAlgCoreSonarSynthesisFilterbank* TovixAlgCoreSonarSynthesisFilterbankInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumProjectors,
    T_INT iFftSize, T_INT iFrameshift, T_FLOAT fSampleRate);
// ppcSpectra [projectors][N/2 + 1], ppfOut [projectors][R].
void TovixAlgCoreSonarSynthesisFilterbankProcess(tTovixAlgCoreSonarSynthesisFilterbank* ps,
                                                 tTovixAlgCoreComplex** ppcSpectra, T_FLOAT** ppfOut);
int TovixAlgCoreSonarSynthesisFilterbankFree(tTovixAlgCoreSonarSynthesisFilterbank* ps);

#endif
