#ifndef TOVIX_CORE_COMMON_LIMITER_HYBRID_H
#define TOVIX_CORE_COMMON_LIMITER_HYBRID_H
// Hybrid limiter of time-domain frames (full scale 1.0), sample by sample
// and in place: a peak envelope e per channel (attack 40000 dB/s, release
// 1000 dB/s) scales the sample by soft / e while e lies above the soft
// threshold, and the result is clipped at the hard threshold.
//
// Non-finite input samples are taken as 0 before they reach the envelope,
// so one NaN or Inf cannot stop the soft gain for good; frames that held
// any are reported through a rate limit ("Limiter: detected undefined
// number", "Limiter: detected infinite number"), never once per sample.
//
// The struct is not listed in any memory context; pfShortTermMag belongs to
// the context given to init.  Whoever changes fSoftThreshold or
// fHardThreshold recomputes the matching linear factor, which process reads
// once per frame (as the coefficients and bActive).
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonLimiterHybrid
{
    tTovixAlgCoreMemManagement* psMemManagement;  // the owner's context (holds pfShortTermMag)
    T_BOOL bActive;                               // 1 after init; owners run process only while set
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fAttack;                              // envelope attack rate, dB/s
    T_FLOAT fRelease;                             // envelope release rate, dB/s
    T_FLOAT fSoftThreshold;                       // dB below full scale
    T_FLOAT fHardThreshold;                       // dB below full scale
    T_FLOAT* pfShortTermMag;                      // [channels] envelope, carried across frames
    T_FLOAT fAttackCoeff;                         // 1 - 10^(-attack/20/fs)
    T_FLOAT fReleaseCoeff;                        // 1 - 10^(-release/20/fs)
    T_FLOAT fSoftThresholdLin;                    // 10^(-soft/20)
    T_FLOAT fHardThresholdLin;                    // 10^(-hard/20)
    T_FLOAT fSampleRate;                          // Hz
    tTovixAlgCoreMessageLimiter sUndefinedLimiter;  // reports of NaN input
    tTovixAlgCoreMessageLimiter sInfiniteLimiter;   // reports of infinite input
} tTovixAlgCoreCommonLimiterHybrid;

// Array and the threshold parameters ("SoftlimiterThreshold",
// "HardlimiterThreshold", dB), read by the limiter selector.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonLimiterHybridGetType();

tTovixAlgCoreCommonLimiterHybrid* TovixAlgCoreCommonLimiterHybridInit(tTovixAlgCoreMemManagement* psMem,
                                                                      T_INT iFrameshift, T_INT iNumChannels,
                                                                      T_FLOAT fSampleRate);
// 10^(-dB/20) in single precision, as the linear thresholds are kept.
T_FLOAT TovixAlgCoreCommonLimiterHybridThresholdLin(T_FLOAT fThresholdInDb);
// Recomputes both linear thresholds from the thresholds in dB.
void TovixAlgCoreCommonLimiterHybridUpdateThresholds(tTovixAlgCoreCommonLimiterHybrid* psLimiter);
void TovixAlgCoreCommonLimiterHybridProcess(tTovixAlgCoreCommonLimiterHybrid* psLimiter, T_FLOAT** ppfFrames);
int TovixAlgCoreCommonLimiterHybridReset(tTovixAlgCoreCommonLimiterHybrid* psLimiter);
int TovixAlgCoreCommonLimiterHybridFree(tTovixAlgCoreCommonLimiterHybrid* psLimiter);

#endif
