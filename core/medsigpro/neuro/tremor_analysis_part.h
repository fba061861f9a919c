#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_PART_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_PART_H
// Leading fields of a tremor-analysis stage that takes the accelerometer
// and EMG channels together: the common module head (switch, memory
// context, profiler record), then the rate and the channel counts its owner
// hands it.  The stage's struct derives from it, so each field keeps its
// name in the stage (ps->iNumEmgChannels).
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreNeuroTremorAnalysisPart
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumAccChannels;
    T_INT iNumEmgChannels;
} tTovixAlgCoreNeuroTremorAnalysisPart;

#endif
