#ifndef TOVIX_CORE_COMMON_OFFSET_REMOVAL_H
#define TOVIX_CORE_COMMON_OFFSET_REMOVAL_H
// Removes a slowly varying offset from every channel: the output is the input
// minus the mean of the last M frame means (M frames cover
// "Detrendinglength" seconds, at least one frame).  The running sum is
// replaced once per ring cycle by a freshly accumulated sum so that rounding
// error cannot build up.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonOffsetRemoval
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fInvFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_FLOAT fDetrendinglength;      // s; read at init, a new value needs a new instance
    T_INT iHistoryIndex;
    T_INT iNumFrames;               // M >= 1
    T_FLOAT fInvNumFrames;
    T_FLOAT** ppfHighpassBuffer;    // [channels][M] frame means / M
    T_FLOAT* pfHighpassMean;        // [channels] running sum = offset estimate
    T_FLOAT* pfHighpassMeanBackground;  // [channels] sum of the current cycle
} tTovixAlgCoreCommonOffsetRemoval;

// Key, arrays and parameters of the offset removal: "Detrendinglength" in
// seconds (no prefix).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonOffsetRemovalGetType();

tTovixAlgCoreCommonOffsetRemoval* TovixAlgCoreCommonOffsetRemovalInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      const tTovixAlgCoreConfig* psConfig,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                      T_INT iNumChannels);
void TovixAlgCoreCommonOffsetRemovalProcess(tTovixAlgCoreCommonOffsetRemoval* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreCommonOffsetRemovalReset(tTovixAlgCoreCommonOffsetRemoval* ps);
int TovixAlgCoreCommonOffsetRemovalFree(tTovixAlgCoreCommonOffsetRemoval* ps);

#endif
