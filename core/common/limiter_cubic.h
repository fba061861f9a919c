#ifndef TOVIX_CORE_COMMON_LIMITER_CUBIC_H
#define TOVIX_CORE_COMMON_LIMITER_CUBIC_H
// Cubic soft limiter of time-domain frames, memoryless and in place: with
// input scale I and output scale O, x maps to O (u - u^3/3), u = x / I,
// inside -I .. I and to -+2/3 O outside; continuous, odd and monotonic.
// A sample that is not a number leaves as 0 (reported through a rate
// limit).  The struct is not listed in any memory context; it has no state
// (its reset is TovixAlgCoreNoOp).  The scales may be stored while
// processing runs and are read once per frame.
//
// Keys (under the owner's prefix): "MaxInputScale", "MaxOutputScale".
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonLimiterCubic
{
    tTovixAlgCoreMemManagement* psMemManagement;  // the owner's context
    T_BOOL bActive;                               // 0 after init
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fMaxInputScale;                       // I, default 1
    T_FLOAT fMaxOutputScale;                      // O, default 1
    tTovixAlgCoreMessageLimiter sUndefinedLimiter;  // reports of NaN input
} tTovixAlgCoreCommonLimiterCubic;

// The module's type; its table holds the scales.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonLimiterCubicGetType();

tTovixAlgCoreCommonLimiterCubic* TovixAlgCoreCommonLimiterCubicInit(tTovixAlgCoreMemManagement* psMem,
                                                                    T_INT iFrameshift, T_INT iNumChannels,
                                                                    T_FLOAT fSampleRate);
// The curve at one input value (the process applies it to every sample).
T_FLOAT TovixAlgCoreCommonLimiterCubicCurve(T_FLOAT fX, T_FLOAT fInputScale, T_FLOAT fOutputScale);
void TovixAlgCoreCommonLimiterCubicProcess(tTovixAlgCoreCommonLimiterCubic* psLimiter, T_FLOAT** ppfFrames);
int TovixAlgCoreCommonLimiterCubicFree(tTovixAlgCoreCommonLimiterCubic* psLimiter);

#endif
