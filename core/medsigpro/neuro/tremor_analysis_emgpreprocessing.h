#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_EMGPREPROCESSING_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_EMGPREPROCESSING_H
// EMG pre-processing of the tremor chain: a Butterworth high-pass cascade
// (2 sections at 50 Hz), a full-wave rectifier and a Butterworth low-pass
// cascade (2 sections at 30 Hz) turn raw EMG into an envelope.  Each stage
// has its switch; a cascade exists only when its switch was on at init.
//
// Threads.  The four filter settings belong to the builder side (init, the
// EMG tab): after changing them the builder calls
// TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingApplySettings, which
// designs the cascades on its own thread and publishes them; the processing
// thread takes a whole design over at its next frame (core/common/biquad.h)
// and never designs or allocates.  The stage switches are single bytes the
// tab writes and process reads once per frame (shared_field.h).
//
// Configuration "neuro_tremor_analysis.ini", no prefix: "bActive",
// "bRectificationEnabled", "bHighpassBiquadsEnabled",
// "bLowpassBiquadsEnabled" (defaults true for the three stages).
#include "core/common/biquad.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

typedef struct tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing
{
    T_BOOL bActive;                    // set by the tremor analysis after init
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bRectificationEnabled;
    T_BOOL bHighpassBiquadsEnabled;
    T_BOOL bLowpassBiquadsEnabled;
    T_FLOAT fSampleRate;               // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;                // EMG channels
    T_INT iNumLowpassBiquads;          // builder side: sections of the low-pass, 2
    T_INT iNumLowpassBiquadsApplied;   // value last designed, 0 before the first design
    T_INT iNumHighpassBiquads;         // builder side: sections of the high-pass, 2
    T_INT iNumHighpassBiquadsApplied;
    T_FLOAT fLowpassCutoff;            // Hz, 30
    T_FLOAT fLowpassCutoffApplied;
    T_FLOAT fHighpassCutoff;           // Hz, 50
    T_FLOAT fHighpassCutoffApplied;
    T_FLOAT** ppfEmgInput;             // [channels][F] copy of the input frame
    T_FLOAT** ppfEmgOutput;            // [channels][F] copy of the output frame
    tTovixAlgCoreCommonBiquad* psLowpassBiquad;   // null unless the low-pass was on at init
    tTovixAlgCoreCommonBiquad* psHighpassBiquad;  // null unless the high-pass was on at init
} tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing;

// Key "EMGpre", arrays and settings.
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingSettings();

// Null when the module cannot be made, the counts are out of range or an
// allocation fails (nothing is left behind).  The cascades are designed
// here.
tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels);
// Builder side: designs every existing cascade whose settings differ from
// the applied copies and publishes it for the next frame.  A cutoff outside
// (0, fs/2) or a section count outside 0..16 is refused with a warning (the
// cascade keeps its design).  0, or 1 when something was refused.
int TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingApplySettings(
    tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps);
// ppfIn [channels][F] (high-passed in place), ppfOut [channels][F].
void TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingProcess(tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps,
                                                            T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingReset(tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps);
int TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps);

#endif
