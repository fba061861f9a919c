#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_POSTPROC_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_POSTPROC_H
// Breathing-mask post-processing: two frequency-domain gain controls on the
// loudspeaker spectra (the noise-dependent one first, then the automatic
// one; both are the common AGC), three synthesis filterbanks (loudspeaker,
// radio uplink, recognizer) whose de-emphasis inverts the pre-processing's
// pre-emphasis, peak equalisers on the loudspeaker frames and on radio frame
// 0, a per-channel gain and the limiters of the loudspeaker and radio
// frames.
//
// When the synthesis does not run (not built, or switched off) the output
// frames are zeroed first: the equalisers, the gain and the limiters then
// work on silence instead of on the last frame again.
//
// Gain stage: "PostprocGainLsp%d" and "PostprocGainRadio%d" are decibels of
// power, the factor applied to the samples is 10^(x/10) (so 3 means
// x1.9953 in amplitude, +6 dB).
//
// Keys (no prefix): "PostprocActive", "PostprocSynfbEnabled",
// "PostprocLimiterEnabled", "PostprocGainEnabled", "PostprocAgcEnabled",
// "PostprocNdgcEnabled", "PostprocTdEqLoudspEnabled",
// "PostprocTdEqRadioEnabled", "WindowLengthSynthesisFilterbank",
// "PostprocSynfbActive", "PostprocAgcActive", "PostprocNdgcActive",
// "PostprocGainActive", and the keys of the common modules (the limiter's
// under "PostprocLimiter", its cubic limiter's scales among them).
#include "core/common/agc.h"
#include "core/common/equalizer_peak.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/limiter.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhBreathmaskPostprocGain
{
    T_BOOL bActive;  // "PostprocGainActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumLspOut;
    T_INT iNumRadioOut;
    T_FLOAT* pfGain;       // [iNumLspOut] linear factors (tab-written)
    T_FLOAT* pfGainRadio;  // [iNumRadioOut] linear factors (tab-written)
} tTovixAlgCoreSpeechenhBreathmaskPostprocGain;

// Placeholder made with each gain control; never processed.
typedef struct tTovixAlgCoreSpeechenhBreathmaskPostprocVad
{
    T_BOOL bActive;  // always 0
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumBins;
    T_FLOAT fSampleRate;
    T_INT iNumLspOut;
    T_INT iNumRadioOut;
} tTovixAlgCoreSpeechenhBreathmaskPostprocVad;

typedef struct tTovixAlgCoreSpeechenhBreathmaskPostproc
{
    T_BOOL bActive;  // "PostprocActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bTdEqLoudspEnabled;
    T_BOOL bTdEqRadioEnabled;
    T_BOOL bAgcEnabled;
    T_BOOL bLimiterEnabled;
    T_BOOL bSynfbEnabled;
    T_BOOL bNdgcEnabled;
    T_BOOL bGainEnabled;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iWindowLengthSynthesisFilterbank;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumLspOut;
    T_INT iNumRadioOut;
    T_INT iNumRecognizerOut;
    T_BOOL bLowDelayProcessingEnabled;
    T_INT iNumPreDeEmphaseBiquads;
    T_FLOAT pfDeEmphaseCoeffs[5];
    tTovixAlgCoreCommonLimiter* psLimiterLsp;
    tTovixAlgCoreCommonLimiter* psLimiterRadio;
    tTovixAlgCoreCommonAgc* psNdgc;
    tTovixAlgCoreCommonAgc* psAgc;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynFbLsp;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynFbRadio;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynFbRecognizer;
    tTovixAlgCoreCommonEqualizerPeak* psTdEqLoudsp;
    tTovixAlgCoreCommonEqualizerPeak* psTdEqRadio;
    tTovixAlgCoreSpeechenhBreathmaskPostprocVad* psAgcVad;
    tTovixAlgCoreSpeechenhBreathmaskPostprocVad* psNdgcVad;
    tTovixAlgCoreSpeechenhBreathmaskPostprocGain* psGain;
} tTovixAlgCoreSpeechenhBreathmaskPostproc;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskPostprocGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskPostprocGainGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskPostprocVadGetType();

tTovixAlgCoreSpeechenhBreathmaskPostproc* TovixAlgCoreSpeechenhBreathmaskPostprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumBins, T_INT iFrameshift, T_INT iNumLspOut,
    T_INT iNumRadioOut, T_INT iNumRecognizerOut, T_FLOAT fSampleRate, T_INT iNumPreDeEmphaseBiquads,
    T_BOOL bLowDelay);
// Spectra [rows][iNumBins] (the loudspeaker spectra are changed by the gain
// controls), frames [rows][iFrameshift] written; the noise estimate is
// accepted and not used.
void TovixAlgCoreSpeechenhBreathmaskPostprocProcess(tTovixAlgCoreSpeechenhBreathmaskPostproc* ps,
                                                    tTovixAlgCoreComplex** ppcLspOut,
                                                    tTovixAlgCoreComplex** ppcRadioOut,
                                                    tTovixAlgCoreComplex** ppcRecognizerOut, T_FLOAT** ppfLspOut,
                                                    T_FLOAT** ppfRadioOut, T_FLOAT** ppfRecognizerOut,
                                                    T_FLOAT** ppfNoiseEst);
int TovixAlgCoreSpeechenhBreathmaskPostprocReset(tTovixAlgCoreSpeechenhBreathmaskPostproc* ps);
int TovixAlgCoreSpeechenhBreathmaskPostprocFree(tTovixAlgCoreSpeechenhBreathmaskPostproc* ps);

tTovixAlgCoreSpeechenhBreathmaskPostprocGain* TovixAlgCoreSpeechenhBreathmaskPostprocGainInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_INT iNumLspOut, T_INT iNumRadioOut,
    T_FLOAT fSampleRate);
void TovixAlgCoreSpeechenhBreathmaskPostprocGainProcess(tTovixAlgCoreSpeechenhBreathmaskPostprocGain* ps,
                                                        T_FLOAT** ppfLspOut, T_FLOAT** ppfRadioOut);
int TovixAlgCoreSpeechenhBreathmaskPostprocGainFree(tTovixAlgCoreSpeechenhBreathmaskPostprocGain* ps);

tTovixAlgCoreSpeechenhBreathmaskPostprocVad* TovixAlgCoreSpeechenhBreathmaskPostprocVadInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_INT iNumBins, T_INT iNumLspOut, T_INT iNumRadioOut,
    T_FLOAT fSampleRate, const char* pcName);
int TovixAlgCoreSpeechenhBreathmaskPostprocVadFree(tTovixAlgCoreSpeechenhBreathmaskPostprocVad* ps);

#endif
