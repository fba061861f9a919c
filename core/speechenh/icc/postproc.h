#ifndef TOVIX_CORE_SPEECHENH_ICC_POSTPROC_H
#define TOVIX_CORE_SPEECHENH_ICC_POSTPROC_H
// ICC post-processing: turns the equalised loudspeaker spectra into the
// loudspeaker output frames (synthesis filterbank, peak equaliser, gain and
// delay with fades, ICC on/off and muting, audio effects, limiter) and
// re-analyses the finished frames for the feedback estimation (high-pass and
// analysis filterbank of the internal feedback path).
//
// User switch.  bIccOn, bMuteAll, bTurnOn, bTurnOff, bFadeIn, bFadeOut and
// pfGainsPerChannel (linear) are SAL parameters of this module's context
// ("Tovix.Algcore.Speechenh.Icc.Postproc.bFadeIn" ...); tabs, buttons and
// any client write them.  A request (bFadeIn, bFadeOut, with bTurnOn /
// bTurnOff) is taken by atomic exchange at the top of a frame and queued;
// fades run one after the other, each to its end.  While a fade runs the
// fade level (dB) is applied on top of pfGainsPerChannel, which is never
// rewritten by the fade: a gain set during a fade is the gain the fade ends
// on, and the INI text always sees the configured gains.  bFadeIn / bFadeOut
// read 1 from the request until the frame that takes it; iFadeRunning and
// iFadesCompleted tell a running fade and the fades that ended.  Requests of
// one direction taken while one of the same direction waits merge with it.
// A fade of 0 frames: a fade-out plays one frame at gain 0, then silence; a
// fade-in plays one frame 40 dB down, then the gains.
//
// Keys: see the table in postproc.cpp.  The synthesis filterbank's run
// switch is "ActivePostprocSynFB"; the reader also accepts
// "ActivePostprocSynFBLspOut" (the line written as "Active Postproc
// SynFBLspOut").
#include "core/common/biquad.h"
#include "core/common/channelstrip.h"
#include "core/common/delay.h"
#include "core/common/equalizer_peak.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/limiter_hybrid.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

// bActive (of the head): "ActivePostprocPreproc".
typedef struct tTovixAlgCoreSpeechenhIccPostprocPreproc : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_BOOL bEnabledHighpassLsp;
    T_BOOL bEnabledAnalysisFbLsp;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumLspOut;
    T_INT iNumBiquadsHighpass;  // "NumBiquadsHighpassMic"
    T_FLOAT** ppfLspOutAfterHpf;  // [iNumLspOut][iFrameshift]
    tTovixAlgCoreCommonBiquad* psHighpass;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFB;
} tTovixAlgCoreSpeechenhIccPostprocPreproc;

// bActive (of the head): "ActivePostproc", set by the ICC top.
typedef struct tTovixAlgCoreSpeechenhIccPostproc : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_BOOL bEnabledSynFBLspOut;
    T_BOOL bEnabledEqualizer;
    T_BOOL bEnabledAudioEffects;
    T_BOOL bEnabledLimiter;
    T_BOOL bEnabledGainDelay;
    T_BOOL bEnabledPreprocessing;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumLspOut;
    T_BOOL bIccOn;    // 0: every loudspeaker silent
    T_BOOL bTurnOff;  // switch off at the end of the next fade-out
    T_BOOL bTurnOn;   // switch on at the start of the next fade-in
    T_FLOAT* pfGainsPerChannel;  // [iNumLspOut] linear
    T_BOOL bMuteAll;             // "PostprocLoudspeakerMuteAll"
    T_BOOL* pbMuteChannel;       // [iNumLspOut] "PostprocLoudspeaker%dMute"
    T_FLOAT fMaxGain;            // dB
    T_FLOAT fMinGain;            // dB
    T_FLOAT* pfPrevGainsPerChannel;  // [iNumLspOut] gains when the running fade began
    // The loudspeakers' gains and delays as the configuration gives them
    // (read at init; the gains and the delay line take them checked).
    T_FLOAT* pfGainsIndB;    // [iNumLspOut] "PostprocLoudspeaker%dGain"
    T_FLOAT* pfDelaysInMs;   // [iNumLspOut] "PostprocLoudspeaker%dDelay"
    T_BOOL bFadeIn;   // request, taken (cleared) at the next frame boundary
    T_BOOL bFadeOut;
    T_FLOAT fFadeInStepDb;   // dB per frame (0 for a fade of 0 frames)
    T_FLOAT fFadeOutStepDb;
    T_INT iFadeInFrames;
    T_INT iFadeOutFrames;
    T_FLOAT fFadeRangeDb;  // 40
    T_INT iFadeCounter;    // frames into the running fade
    T_INT iNumDeEmphaseBiquads;
    T_BOOL bActiveGainDelay;  // "ActivePostprocGainDelay"
    T_BOOL bActiveGain;       // "ActivePostprocGain"
    T_FLOAT fFadeInTimeMs;    // "PostprocFadeInTime"
    T_FLOAT fFadeOutTimeMs;   // "PostprocFadeOutTime"
    T_FLOAT fMaxDelayMs;      // "PostprocMaxDelay"
    // Processing side's fade state (never written by clients).
    T_INT iFadeRunning;   // 0 none, 1 fade-in, 2 fade-out
    T_BOOL bPendingFadeIn;
    T_BOOL bPendingFadeOut;
    T_FLOAT fFadeLevelDb;  // applied on top of the gains while a fade runs
    T_INT iFadesCompleted;  // fades that ran to their end (for tests and tabs)
    tTovixAlgCoreCommonEqualizerPeak* psEqualizer;
    tTovixAlgCoreCommonChannelstrip* psAudioEffects;
    tTovixAlgCoreCommonLimiterHybrid* psLimiter;
    tTovixAlgCoreCommonDelay* psDelay;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynFB;
    tTovixAlgCoreSpeechenhIccPostprocPreproc* psPreproc;
} tTovixAlgCoreSpeechenhIccPostproc;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPostprocGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPostprocPreprocGetType();

tTovixAlgCoreSpeechenhIccPostproc* TovixAlgCoreSpeechenhIccPostprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_INT iFrameshift, T_INT iNumLspOut,
    T_FLOAT fSampleRate, T_BOOL bFeedback, T_BOOL bLowDelay, T_INT iNumDeEmphaseBiquads);
// ppcLspEqSpec [L][iNumBins] (bins from iNumSubbands on are overwritten with
// quiet noise), ppfLspOut [L][iFrameshift], ppcLspOutSpec and
// ppcLspOutUncorrSpec [L][iNumBins] written.
void TovixAlgCoreSpeechenhIccPostprocProcess(tTovixAlgCoreSpeechenhIccPostproc* ps, tTovixAlgCoreComplex** ppcLspEqSpec,
                                             T_FLOAT** ppfLspOut, tTovixAlgCoreComplex** ppcLspOutSpec,
                                             tTovixAlgCoreComplex** ppcLspOutUncorrSpec);
int TovixAlgCoreSpeechenhIccPostprocReset(tTovixAlgCoreSpeechenhIccPostproc* ps);
int TovixAlgCoreSpeechenhIccPostprocFree(tTovixAlgCoreSpeechenhIccPostproc* ps);
// Linear gain of loudspeaker i in this frame (configured gain times the fade
// level), for tabs and tests.
// Reads the limiter switch "ActivePostprocLimiter" and the thresholds
// "SoftlimiterThreshold", "HardlimiterThreshold" (dB) into a built limiter
// and updates its linear thresholds; nothing without a configuration.
void TovixAlgCoreSpeechenhIccPostprocReadLimiter(const tTovixAlgCoreConfig* psConfig,
                                                 tTovixAlgCoreCommonLimiterHybrid* psLimiter);
T_FLOAT TovixAlgCoreSpeechenhIccPostprocAppliedGain(const tTovixAlgCoreSpeechenhIccPostproc* ps, T_INT i);

tTovixAlgCoreSpeechenhIccPostprocPreproc* TovixAlgCoreSpeechenhIccPostprocPreprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumLspOut, T_BOOL bLowDelay, T_INT iNumPreEmphaseBiquads);
void TovixAlgCoreSpeechenhIccPostprocPreprocProcess(tTovixAlgCoreSpeechenhIccPostprocPreproc* ps, T_FLOAT** ppfLspOut,
                                                    tTovixAlgCoreComplex** ppcLspOutSpec);
int TovixAlgCoreSpeechenhIccPostprocPreprocReset(tTovixAlgCoreSpeechenhIccPostprocPreproc* ps);
int TovixAlgCoreSpeechenhIccPostprocPreprocFree(tTovixAlgCoreSpeechenhIccPostprocPreproc* ps);

#endif
