#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_ACCPREPROCESSING_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_ACCPREPROCESSING_H
// Two stages of the tremor chain that hold their place without changing the
// signals: the accelerometer pre-processing copies its input frame to its
// output, the classification runs its profiler only (its output rows are
// never written).  Both read "bActive" from "neuro_tremor_analysis.ini".
#include "core/medsigpro/neuro/tremor_analysis_part.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;  // accelerometer channels
} tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing;

typedef struct tTovixAlgCoreNeuroTremorAnalysisClassification : tTovixAlgCoreNeuroTremorAnalysisPart
{
} tTovixAlgCoreNeuroTremorAnalysisClassification;

// Keys "ACCpre" and "Class".
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisAccpreprocessingGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisClassificationGetType();

// Null when the module cannot be made or a count is out of range.
tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing* TovixAlgCoreNeuroTremorAnalysisAccpreprocessingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfIn, ppfOut [channels][F].
void TovixAlgCoreNeuroTremorAnalysisAccpreprocessingProcess(tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing* ps,
                                                            T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreNeuroTremorAnalysisAccpreprocessingFree(tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing* ps);

tTovixAlgCoreNeuroTremorAnalysisClassification* TovixAlgCoreNeuroTremorAnalysisClassificationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels);
void TovixAlgCoreNeuroTremorAnalysisClassificationProcess(tTovixAlgCoreNeuroTremorAnalysisClassification* ps,
                                                          T_FLOAT** ppfAccOut, T_FLOAT** ppfEmgOut);
int TovixAlgCoreNeuroTremorAnalysisClassificationFree(tTovixAlgCoreNeuroTremorAnalysisClassification* ps);

#endif
