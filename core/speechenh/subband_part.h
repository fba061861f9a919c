#ifndef TOVIX_CORE_SPEECHENH_SUBBAND_PART_H
#define TOVIX_CORE_SPEECHENH_SUBBAND_PART_H
// Leading fields of a speech-enhancement part that works on subband
// spectra: the common module head (switch, memory context, profiler
// record), then the sizes its owner hands it.  The part's struct derives
// from it, so each field keeps its name in the part (ps->iNumSubbands) and
// the head stays where the module functions read it.
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhSubbandPart
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;
} tTovixAlgCoreSpeechenhSubbandPart;

#endif
