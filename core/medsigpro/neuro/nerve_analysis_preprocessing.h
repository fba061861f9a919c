#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_NERVE_ANALYSIS_PREPROCESSING_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_NERVE_ANALYSIS_PREPROCESSING_H
// Nerve pre-processing: every nerve channel (ENG rows, then MNG rows) loses
// its slowly varying offset, passes a Butterworth low-pass cascade and a
// second-order notch at the mains frequency.  Each stage is created only
// when its switch is on at init and can be paused at run time through the
// child's bActive; a stage that does not run passes its input through.
//
// Configuration "neuro_nerve_analysis.ini", read once at init with an empty
// prefix: "Prepro.bActive", "bDetrendEnabled", "bLowpassEnabled",
// "Prepro.NumBiquads", "Prepro.Cutoff", "bNotchEnabled", "fWidthNotch",
// "fDamplingNotch", "fCenterNotch".  The low-pass cascade reads its own keys
// under "Prepro." (so the section count and cutoff reach it directly), the
// notch cascade under "Prepro.2"; the notch's first section is then
// overwritten with the peak design below.
#include "core/common/biquad.h"
#include "core/common/offset_removal.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

typedef struct tTovixAlgCoreNeuroNerveAnalysisPreprocessing
{
    T_BOOL bActive;                    // set by the nerve analysis after init
    T_INT iFrameshift;
    T_FLOAT fSampleRate;               // Hz
    T_INT iNumEngChannels;
    T_INT iNumMngChannels;
    T_INT iNumChannels;                // ENG + MNG
    T_BOOL bDetrendEnabled;            // offset removal present
    T_BOOL bLowpassEnabled;            // low-pass cascade present
    T_BOOL bNotchEnabled;              // notch present
    T_INT iNumBiquadsLowpass;          // sections handed to the low-pass cascade
    T_FLOAT fCutoffLowpass;            // Hz, handed to the low-pass cascade
    T_INT iNumBiquadsNotch;            // 1
    T_FLOAT fCenterNotch;              // Hz
    T_FLOAT fWidthNotch;               // Hz, width measured at V * sqrt(2)
    T_FLOAT fDamplingNotch;            // V, linear gain at the centre (< 1 notch, > 1 peak)
    T_FLOAT** ppfMedIn;                // [channels][F] input copy, ENG rows then MNG rows
    T_FLOAT** ppfMedDetrendToLowpass;  // [channels][F] offset-removal output
    T_FLOAT** ppfEngDetrendToLowpass;  // row view: ENG part
    T_FLOAT** ppfMngDetrendToLowpass;  // row view: MNG part
    T_FLOAT** ppfMedLowpassToNotch;    // [channels][F] low-pass output, notched in place
    T_FLOAT** ppfEngLowpassToNotch;    // row view
    T_FLOAT** ppfMngLowpassToNotch;    // row view
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonOffsetRemoval* psOffsetRemoval;
    tTovixAlgCoreCommonBiquad* psLowpass;
    tTovixAlgCoreCommonBiquad* psNotch;
} tTovixAlgCoreNeuroNerveAnalysisPreprocessing;

// Second-order peak section with gain V at fc and width fb (measured where
// the gain is V * sqrt(2) for a notch), in double precision: b0, b1, b2, a1,
// a2 of y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.  V = 1 is the identity.
void TovixAlgCoreNeuroNerveNotchDesign(double dSampleRate, double dCenter, double dWidth, double dGain,
                                       double pdCoeffs[5]);

// Key "Prepro.", arrays and the parameter set (keys above).
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroNerveAnalysisPreprocessingGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisPreprocessingSettings();

// Null when the struct cannot be made or a stage's init fails (with its
// level-3 message); nothing is left behind then.
tTovixAlgCoreNeuroNerveAnalysisPreprocessing* TovixAlgCoreNeuroNerveAnalysisPreprocessingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumEngChannels, T_INT iNumMngChannels);
// ppfEngIn [ENG][F], ppfMngIn [MNG][F], ppfOut [ENG + MNG][F] (ENG first).
void TovixAlgCoreNeuroNerveAnalysisPreprocessingProcess(tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps,
                                                        T_FLOAT** ppfEngIn, T_FLOAT** ppfMngIn, T_FLOAT** ppfOut);
int TovixAlgCoreNeuroNerveAnalysisPreprocessingReset(tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps);
int TovixAlgCoreNeuroNerveAnalysisPreprocessingFree(tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps);

#endif
