#ifndef TOVIX_CORE_COMMON_DEESSER_HEAD_H
#define TOVIX_CORE_COMMON_DEESSER_HEAD_H
// What the time-domain and the frequency-domain de-esser are both made with:
// the runtime's module head (the switch, read by the owner, the memory
// context and the profiler record), the frame, and the voice band of each
// channel.  Each de-esser's struct derives from it, so ps->pbMale and the
// others are reached as before.
#include "core/runtime/module.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonDeEsserHead : tTovixAlgCoreModuleHead
{
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_BOOL* pbMale;  // [channels] 1: male band, 0: female band
} tTovixAlgCoreCommonDeEsserHead;

#endif
