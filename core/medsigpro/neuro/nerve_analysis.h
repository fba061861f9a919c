#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_NERVE_ANALYSIS_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_NERVE_ANALYSIS_H
// Nerve analysis of the neurology module: ENG rows followed by MNG rows at
// the nerve path's rate.  A trigger generator makes the stimulus pulses
// (its rows become the medical outputs); the nerve channels are cleaned
// (pre-processing), averaged over the trigger edges and the conduction speed
// is estimated from two of the averaged channels.  The filterbank and the
// localisation exist as nodes only.
//
// Configuration "neuro_nerve_analysis.ini", empty prefix: "bActive",
// "bNeuroPrepro", "bNeuroAverage", "bNeuroFilterbank", "bNeuroNerveconsp",
// "bNeuroNerveloca", "bNeuroSiggen", "iNumSiggenOut"; the children read
// their own keys from the same file, the trigger generator under
// "Nerv_ana.Triggen".
//
// A child whose init fails (its level-3 message) makes the whole init fail:
// everything made so far is freed and the init returns null, so that no
// caller can run a tree with missing parts.
#include "core/common/siggen_triggen.h"
#include "core/medsigpro/neuro/nerve_analysis_averaging.h"
#include "core/medsigpro/neuro/nerve_analysis_nerveconductionspeed.h"
#include "core/medsigpro/neuro/nerve_analysis_preprocessing.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

typedef struct tTovixAlgCoreNeuroNerveAnalysisSignalgeneration
{
    T_BOOL bActive;                  // "Siggen.bActive"; set by the nerve analysis after init
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;              // 1
    T_BOOL bNeuroSiggen;             // the generator exists
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonSiggenTriggen* psTriggerGenerator;
} tTovixAlgCoreNeuroNerveAnalysisSignalgeneration;

typedef struct tTovixAlgCoreNeuroNerveAnalysisPlaceholder
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumEngChannels;
    T_INT iNumMngChannels;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreNeuroNerveAnalysisPlaceholder;

typedef struct tTovixAlgCoreNeuroNerveAnalysis
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreNeuroNerveAnalysisPreprocessing* psPreprocessing;
    tTovixAlgCoreNeuroNerveAnalysisPlaceholder* psFilterbank;
    tTovixAlgCoreNeuroNerveAnalysisAveraging* psAveraging;
    tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* psNerveconductionspeed;
    tTovixAlgCoreNeuroNerveAnalysisPlaceholder* psLocalization;
    tTovixAlgCoreNeuroNerveAnalysisSignalgeneration* psSignalgeneration;
    T_BOOL bNeuroPrepro;
    T_BOOL bNeuroFilterbank;
    T_BOOL bNeuroAverage;
    T_BOOL bNeuroNerveconsp;
    T_BOOL bNeuroSiggen;
    T_BOOL bNeuroNerveloca;
    T_FLOAT fSampleRate;               // nerve-path rate
    T_INT iFrameshift;
    T_INT iNumNerveChannels;           // ENG + MNG
    T_INT iNumMedOut;
    T_INT iNumEngChannels;
    T_INT iNumMngChannels;
    T_INT iNumSiggenOut;               // rows of the generator output, 1 ... 64
    T_FLOAT** ppfEngPreproIn;          // [ENG][F]
    T_FLOAT** ppfMngPreproIn;          // [MNG][F]
    T_FLOAT** ppfMedPreproToAveraging; // [ENG + MNG][F]
    T_FLOAT** ppfEngPreproToAveraging; // row views
    T_FLOAT** ppfMngPreproToAveraging;
    T_FLOAT** ppfSiggenOut;            // [iNumSiggenOut][F], trigger pulses in row 0
    T_FLOAT** ppfMedAveragingToNSC;    // [ENG + MNG][F]
    T_FLOAT** ppfEngAveragingToNSC;    // row views
    T_FLOAT** ppfMngAveragingToNSC;
} tTovixAlgCoreNeuroNerveAnalysis;

// Key "Nerv_ana.", arrays and the parameter set of the switches.
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroNerveAnalysisGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisSettings();

// Null when the struct cannot be made or a switched-on child fails.
tTovixAlgCoreNeuroNerveAnalysis* TovixAlgCoreNeuroNerveAnalysisInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                    T_INT iNumEngChannels, T_INT iNumMngChannels,
                                                                    T_INT iNumMedOut);
// ppfIn [ENG + MNG][F] (ENG first); ppfMedOut [iNumMedOut][F]: the first
// min(iNumSiggenOut, iNumMedOut) generator rows, zeros after them.
void TovixAlgCoreNeuroNerveAnalysisProcess(tTovixAlgCoreNeuroNerveAnalysis* ps, T_FLOAT** ppfIn,
                                           T_FLOAT** ppfMedOut);
int TovixAlgCoreNeuroNerveAnalysisReset(tTovixAlgCoreNeuroNerveAnalysis* ps);
int TovixAlgCoreNeuroNerveAnalysisFree(tTovixAlgCoreNeuroNerveAnalysis* ps);

// Parameter set of the signal generation ("Siggen.bActive", "bNeuroSiggen").
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisSignalgenerationSettings();
// The signal generation: one trigger generator of one channel, key
// pcParentKey + "Triggen", made when "bNeuroSiggen" is on.
tTovixAlgCoreNeuroNerveAnalysisSignalgeneration* TovixAlgCoreNeuroNerveAnalysisSignalgenerationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const char* pcParentKey);
void TovixAlgCoreNeuroNerveAnalysisSignalgenerationProcess(tTovixAlgCoreNeuroNerveAnalysisSignalgeneration* ps,
                                                           T_FLOAT** ppfOut);
int TovixAlgCoreNeuroNerveAnalysisSignalgenerationReset(tTovixAlgCoreNeuroNerveAnalysisSignalgeneration* ps);
int TovixAlgCoreNeuroNerveAnalysisSignalgenerationFree(tTovixAlgCoreNeuroNerveAnalysisSignalgeneration* ps);

// Placeholders: nodes without processing (reset is a plain 0).
tTovixAlgCoreNeuroNerveAnalysisPlaceholder* TovixAlgCoreNeuroNerveAnalysisFilterbankInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumEngChannels, T_INT iNumMngChannels);
tTovixAlgCoreNeuroNerveAnalysisPlaceholder* TovixAlgCoreNeuroNerveAnalysisLocalizationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumEngChannels, T_INT iNumMngChannels);
int TovixAlgCoreNeuroNerveAnalysisPlaceholderFree(tTovixAlgCoreNeuroNerveAnalysisPlaceholder* ps);

#endif
