#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGANA_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGANA_H
// ICC signal analysis: per channel of the microphone or reference frames a
// smoothed mean, min/max tracking over blocks, short- and long-term mean
// magnitudes, the crest factor, clipping counts, a slow noise-floor tracker,
// voice activity and a diagnosis that marks a channel available or not.
// Every smoothing factor is 1 - 10^(-T R / (20 fs)) for its key value T
// (the memory decays by T dB per second; R frame shift, fs rate).
//
// Keys with K = "Mic" (kind 0) or "Ref" (kind 1):
// "EnabledPreprocSignalAna"K<measure>, "ActivePreprocSignalAna"K<measure>
// and "SignalAna"K<setting>.  A measure whose input does not exist (voice
// activity without the noise estimate, the crest factor without the
// magnitudes or the tracker) is switched off with a warning; divisions
// by a zero magnitude give 0.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Results per channel; the ICC top holds one record for the microphones and
// one for the references.  The analysis allocates the first thirteen arrays
// in its own context, the calibration the last (and pbChannelAvailable when
// there is no microphone analysis).
typedef struct tTovixAlgCoreSpeechenhIccSiganaResults
{
    T_FLOAT* pfMean;
    T_FLOAT* pfMaxMag;
    T_FLOAT* pfVad;
    T_FLOAT* pfPeakMin;
    T_FLOAT* pfPeakMax;
    T_FLOAT* pfCrestFac;
    T_FLOAT* pfCrestfactorIfVad;
    T_FLOAT* pfShortTermMag;
    T_FLOAT* pfLongTermMag;
    T_FLOAT* pfClippingDet;
    T_BOOL* pbMean;
    T_BOOL* pbClipping;
    T_BOOL* pbChannelAvailable;
    T_FLOAT** ppfCalibrationFactor;  // [internal microphones][subbands]
} tTovixAlgCoreSpeechenhIccSiganaResults;

typedef struct tTovixAlgCoreSpeechenhIccSigana
{
    T_BOOL bActive;
    T_BOOL bActiveMean;
    T_BOOL bActiveMinMax;
    T_BOOL bActiveMagnitudeEst;
    T_BOOL bActiveCrestFac;
    T_BOOL bActiveClipping;
    T_BOOL bActiveNoiseEst;
    T_BOOL bActiveVAD;
    T_BOOL bActiveDiagnosis;
    T_BOOL bEnabledMean;
    T_BOOL bEnabledMinMax;
    T_BOOL bEnabledMagnitudeEst;
    T_BOOL bEnabledCrestFac;
    T_BOOL bEnabledClipping;
    T_BOOL bEnabledNoiseEst;
    T_BOOL bEnabledVAD;
    T_BOOL bEnabledDiagnosis;
    // The probability-density estimate is not available yet: init never
    // sets these, the GUI and the INI text show and write them.
    T_BOOL bEnabledProbDensEst;
    T_BOOL bActiveProbDensEst;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_FLOAT fInvFrameshift;
    T_INT iNumChannels;
    T_INT iKind;  // 0 microphones, 1 references
    T_FLOAT fSmoothingTimeConstantMean;  // dB/s
    T_FLOAT fSmoothingFactorMean;
    T_FLOAT fMinMaxResolutionTime;  // s
    T_FLOAT fMinMaxTrackingTime;    // s
    T_INT iMinMaxFramesPerBlock;
    T_INT iMinMaxFrameCount;
    T_INT iMinMaxNumBlocks;
    T_INT iMinMaxBlockIndex;
    T_FLOAT** ppfPeakMaxInResolutionTime;  // [channel][blocks]
    T_FLOAT** ppfPeakMinInResolutionTime;
    T_FLOAT fShortTermMagFactor;
    T_FLOAT fLongTermMagFactor;
    T_FLOAT fShortTermMagTimeconst;  // dB/s
    T_FLOAT fLongTermMagTimeconst;   // dB/s
    T_FLOAT* pfNoiseEst;             // [channel]
    T_FLOAT fNoiseEstIncrease;       // dB/s
    T_FLOAT fNoiseEstDecrease;       // dB/s
    T_FLOAT fNoiseEstIncFactor;      // per frame
    T_FLOAT fNoiseEstDecFactor;
    T_FLOAT fCrestFactorSmoothingFactor;
    T_FLOAT fSmoothingTimeConstantCrestfactor;  // dB/s
    T_FLOAT fVadDistanceLin;
    T_FLOAT fVadDistance;  // dB
    T_FLOAT fClippingLimit;
    T_INT iClippingAllowedMistakes;
    T_INT** ppiClippingInResolutionTime;  // [channel][blocks]
    T_INT iClippingBlockIndex;
    T_INT iClippingFrameCount;
    T_INT iClippingFramesPerBlock;
    T_INT iClippingNumBlocks;
    T_FLOAT fClippingResolutionTime;  // s
    T_FLOAT fClippingTrackingTime;    // s
    T_FLOAT fMeanLimit;
    T_FLOAT fShortTermMagMinLim;  // dB
    T_FLOAT fShortTermMagMinLimLin;
    T_FLOAT** ppfSigOptForPlot;  // [channel][iFrameshift]
    tTovixAlgCoreSpeechenhIccSiganaResults* psResults;  // not owned
} tTovixAlgCoreSpeechenhIccSigana;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSiganaGetType();

// Null on failure (level-3 message).  pcKey / pcLongName: "Sigana mic" /
// "Signal analysis microphone" and the like.
tTovixAlgCoreSpeechenhIccSigana* TovixAlgCoreSpeechenhIccSiganaInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreSpeechenhIccSiganaResults* psResults, const char* pcKey,
    const char* pcLongName, T_INT iNumChannels, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iKind);
// Frames [channel][iFrameshift] (read only).
void TovixAlgCoreSpeechenhIccSiganaProcess(tTovixAlgCoreSpeechenhIccSigana* ps, T_FLOAT** ppfFrames);
int TovixAlgCoreSpeechenhIccSiganaReset(tTovixAlgCoreSpeechenhIccSigana* ps);
int TovixAlgCoreSpeechenhIccSiganaFree(tTovixAlgCoreSpeechenhIccSigana* ps);

#endif
