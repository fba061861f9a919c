#ifndef TOVIX_CORE_COMMON_LIMITER_H
#define TOVIX_CORE_COMMON_LIMITER_H
// Limiter selector: builds the hybrid and/or the cubic soft limiter
// (keys "bHybridLimiterEnabled", "bCubicLimiterEnabled"), makes the default
// one ("iDefaultLimiter": 1 hybrid, 2 cubic) the only active one and runs the
// active ones in place on a frame, the cubic limiter first.  "bActiveLimiter"
// is the selector's switch, which the owner tests (the process does not);
// "SoftlimiterThreshold" and "HardlimiterThreshold" (dB) set the hybrid
// limiter, "MaxInputScale" and "MaxOutputScale" the cubic one.  All keys under the owner's key prefix.  Which limiter runs may be
// switched while processing runs (the two bActive bytes, read once per
// frame).
#include "core/common/limiter_cubic.h"
#include "core/common/limiter_hybrid.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_LIMITER_HYBRID = 1,
    TOVIX_LIMITER_CUBIC = 2
};

typedef struct tTovixAlgCoreCommonLimiter
{
    tTovixAlgCoreMemManagement* psMemManagement;  // own context "Lim"
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bActive;                               // "bActiveLimiter", tested by the owner
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fSampleRate;
    T_INT iDefaultLimiter;                        // TOVIX_LIMITER_*
    tTovixAlgCoreCommonLimiterCubic* psCubicLimiter;    // null when not built
    tTovixAlgCoreCommonLimiterHybrid* psHybridLimiter;  // null when not built
    T_BOOL bCubicLimiterEnabled;                  // the cubic limiter is built
    T_BOOL bHybridLimiterEnabled;                 // the hybrid limiter is built
} tTovixAlgCoreCommonLimiter;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonLimiterGetType();

tTovixAlgCoreCommonLimiter* TovixAlgCoreCommonLimiterInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                          T_INT iNumChannels, T_FLOAT fSampleRate,
                                                          const char* pcPrefix);
void TovixAlgCoreCommonLimiterProcess(tTovixAlgCoreCommonLimiter* psLimiter, T_FLOAT** ppfFrames);
int TovixAlgCoreCommonLimiterReset(tTovixAlgCoreCommonLimiter* psLimiter);
int TovixAlgCoreCommonLimiterFree(tTovixAlgCoreCommonLimiter* psLimiter);
T_BOOL TovixAlgCoreCommonLimiterGetActive(const tTovixAlgCoreCommonLimiter* psLimiter);

#endif
