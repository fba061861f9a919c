#ifndef TOVIX_CORE_SPEECHENH_ICC_PHONESTATEDET_H
#define TOVIX_CORE_SPEECHENH_ICC_PHONESTATEDET_H
// Phone state detection: watches two selected phone channels and their noise
// estimates and commands the state-driven mixer.  Four stages, each with its
// enable key:
//   VAD ("Vad"): per channel a smoothed L1 magnitude, a Wiener-like gain
//     1 - N^2 o / M^2 (floored at 0) and its mean as the voice activity;
//     speech when any channel reaches the threshold or is in its grace period;
//   voice-activity analysis ("Vaana"): the channel with the largest activity
//     above the threshold while speech lasts;
//   noise analysis ("Noiseana"): in speech pauses, spatial noise when the
//     mean difference of the log mel levels or of the smoothed phases of
//     channels 0 and 1 exceeds its threshold;
//   state analysis (phonestateana.h): the scenario machine.
// Without the VAD the other three are off.
//
// Guards: a bin whose smoothed magnitude is 0 has gain 0 (0/0 is no speech);
// "VadMaxVADFreq" and "NoiseanaMaxFreq" are limited to half the sample rate,
// so no stage reads past the last bin; a VAD that evaluates no bin reports
// activity 0.  The phase is atan2(re, im) and phases are compared as they
// are, without unwrapping.
//
// Keys (no prefix): "ActivePhonesigenhStatedet", "EnabledStatedetVad",
// "EnabledStatedetVadAnalysis", "EnabledStatedetNoiseAnalysis",
// "EnabledStatedetStateAnalysis", "ActiveStatedetVad", "VadOverestdB",
// "VadSmoothingdBps", "VadActivityThreshold", "VadMaxVADFreq",
// "VadGracePeriod", "ActiveStatedetVaana", "ActiveStatedetNoiseana",
// "NoiseanaNumMelBands", "NoiseanaMaxFreq", "NoiseanaMagThreshold",
// "NoiseanaPhaseThreshold", "NoiseanaSmoothingMagdBps",
// "NoiseanaSmoothingPhaseRadps".
//
// The tabs write thresholds and speeds while processing runs: the file value
// first, the derived per-frame value last; processing reads the derived
// value once per frame.
#include "core/common/mel_filterbank.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/phonemixer.h"
#include "core/speechenh/icc/phonestateana.h"

typedef struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iNumChannels;
    T_FLOAT fOverestimation;       // 10^(fOverestdB / 10)
    T_FLOAT fOverestdB;
    T_FLOAT fSmoothingdBps;
    T_FLOAT fSmoothingFactor;      // 1 - 10^(-fSmoothingdBps R / (20 fs))
    T_FLOAT fActivityThreshold;
    T_FLOAT fMaxVADFreq;           // Hz, at most fs / 2
    T_INT iMaxVADBin;              // bins evaluated, at most K
    T_INT iGracePeriod;            // frames
    T_INT* piFramesWithNoSpeech;   // [C]
    T_FLOAT** ppfWienerFilter;     // [C][K]
    T_FLOAT** ppfPhoneMag;         // [C][K]
} tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad;

typedef struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVaana : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iNumChannels;
    const T_FLOAT* pfActivityThreshold;  // the VAD's threshold, or null
} tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVaana;

typedef struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iNumChannels;
    T_INT iNumMelBands;
    T_FLOAT fMaxFreq;              // Hz, at most fs / 2
    T_BOOL bSmoothing;             // always 1
    T_FLOAT fSmoothingMag;         // 1 - 10^(-fSmoothingMagdBps R / (20 fs))
    T_FLOAT fSmoothingMagdBps;
    T_FLOAT fSmoothingPhase;       // 1 - R fSmoothingPhaseRadps / fs
    T_FLOAT fSmoothingPhaseRadps;
    T_FLOAT fMagThreshold;
    T_FLOAT fPhaseThreshold;
    T_FLOAT** ppfPhoneInMel;       // [C][B]
    T_FLOAT** ppfTemp;             // [C][B]
    T_FLOAT* pfTemp;               // [B]
    T_FLOAT fDeltaSignal;
    T_FLOAT* pfDeltaPhase;         // [K]
    T_FLOAT fDeltaPhase;
    T_FLOAT** ppfPhoneMag;         // [C][K]
    T_FLOAT** ppfPhonePhase;       // [C][K]
    tTovixAlgCoreCommonMelFilterbank* psMelFilterbank;
} tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana;

typedef struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedet : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iNumChannels;
    T_BOOL bVadEnabled;
    T_BOOL bVadAnalysisEnabled;
    T_BOOL bNoiseAnalysisEnabled;
    T_BOOL bStateAnalysisEnabled;
    T_FLOAT* pfVoiceActivity;      // [C]
    T_BOOL bGeneralActivity;
    T_INT iActiveChannel;          // -1 none
    T_BOOL bSpatialNoise;
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* psVad;
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVaana* psVaana;
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* psNoiseana;
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* psStateana;
    tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer;
} tTovixAlgCoreSpeechenhIccPhonesigenhStatedet;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhStatedetGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaGetType();

tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* TovixAlgCoreSpeechenhIccPhonesigenhStatedetInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iNumChannels);
// ppcSpectra [C][>= K], ppfNoise [C][>= K].
void TovixAlgCoreSpeechenhIccPhonesigenhStatedetProcess(tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* ps,
                                                        tTovixAlgCoreComplex** ppcSpectra, T_FLOAT** ppfNoise);
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetReset(tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* ps);
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetFree(tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* ps);

tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels);
void TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadProcess(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* ps,
                                                           T_FLOAT** ppfNoise, tTovixAlgCoreComplex** ppcSpectra,
                                                           T_FLOAT* pfVoiceActivity, T_BOOL* pbSpeech);
T_FLOAT* TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadGetThreshold(
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* ps);
// Settings the tab changes: the file value, then the derived one.
void TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetOverestimation(
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* ps, T_FLOAT fDb);
void TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetSmoothing(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* ps,
                                                               T_FLOAT fDbps);
void TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetMaxFreq(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* ps,
                                                             T_FLOAT fHz);
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadReset(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* ps);
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadFree(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* ps);

tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVaana* TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels, const T_FLOAT* pfActivityThreshold);
void TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaProcess(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVaana* ps,
                                                             const T_FLOAT* pfVoiceActivity, T_INT* piActiveChannel);
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaReset(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVaana* ps);
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaFree(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVaana* ps);

tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels);
void TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaProcess(
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* ps, tTovixAlgCoreComplex** ppcSpectra,
    T_BOOL* pbSpatialNoise);
void TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaSetSmoothingMag(
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* ps, T_FLOAT fDbps);
void TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaSetSmoothingPhase(
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* ps, T_FLOAT fRadps);
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaReset(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* ps);
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaFree(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* ps);

#endif
