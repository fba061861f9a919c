#ifndef TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_TALKINT_H
#define TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_TALKINT_H
// Talk intention: per microphone channel and frame, is the near-end speaker
// talking?  Permanently on: always.  Push to talk alone: the button state.
// Voice detection (alone, or with push to talk while the button is held):
// a bin counts as voice when 1 - min(d^2, 1) >= Voiceactivitythresh, with
//   d = Det / S x ratio
// (the noise estimator's detector estimate over its smoothed magnitude, times
// its estimate-to-instantaneous ratio); a channel talks when at least
// Subbandswithvoicethresh bins do.  A smoothed magnitude of 0 (or a value
// that is not a number) counts as no voice in that bin.  Without a noise
// estimator the voice detection finds nobody talking.
//
// Keys behind the owner's prefix ("TalkInt"): "Active", "Pushtotalkactive"
// (1), "Voiceactivitydetectionactive" (0), "Permanenton" (0),
// "Voiceactivitythresh" (0.75), "Subbandswithvoicethresh" (10).  The tab
// writes the button state, the three modes and the two thresholds while
// frames run (TovixAlgCoreFieldStore); process reads each once per frame.
#include "core/common/noiseest_advanced_robust.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/communication/underwater_telephony_stage.h"

typedef struct tTovixAlgCoreUnderwaterTelephonyTalkInt : tTovixAlgCoreUnderwaterTelephonyStage
{
    T_BOOL bPushToTalkPressed;
    T_BOOL Pushtotalkactive;
    T_BOOL Voiceactivitydetectionactive;
    T_BOOL Permanenton;
    T_FLOAT Voiceactivitythresh;
    T_INT Subbandswithvoicethresh;
    T_INT iNumVoiceSubbands;
    T_BOOL* ppbOut;  // [channels]
} tTovixAlgCoreUnderwaterTelephonyTalkInt;

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyTalkIntTable();

tTovixAlgCoreUnderwaterTelephonyTalkInt* TovixAlgCoreUnderwaterTelephonyTalkIntInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psList, const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
    T_INT iNumBins, T_INT iNumChannels);
// psNoiseEst may be null; pbTalkFlags [channels] receives ppbOut.
void TovixAlgCoreUnderwaterTelephonyTalkIntProcess(tTovixAlgCoreUnderwaterTelephonyTalkInt* ps,
                                                   const tTovixAlgCoreCommonNoiseestAdvancedRobust* psNoiseEst,
                                                   T_BOOL* pbTalkFlags);
int TovixAlgCoreUnderwaterTelephonyTalkIntReset(tTovixAlgCoreUnderwaterTelephonyTalkInt* ps);
int TovixAlgCoreUnderwaterTelephonyTalkIntFree(tTovixAlgCoreUnderwaterTelephonyTalkInt* ps);

#endif
