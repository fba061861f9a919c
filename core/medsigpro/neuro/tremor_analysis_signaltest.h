#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_SIGNALTEST_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_SIGNALTEST_H
// Signal test of the tremor chain: per channel (accelerometer channels
// first, then EMG) a 0/1 decision from up to three tests and a combiner.
// The zero test and the Kolmogorov-Smirnov test pass every channel; the
// power test passes a channel when more than fPowerThreshold of its frame
// power lies in the 0-20 Hz band (DC included, a strict comparison).  The
// combiner "And" (type 0) passes a channel when all three results are 1;
// a switched-off test leaves its vector at 0.
//
// Configuration "neuro_tremor_analysis.ini", no prefix: "bActive",
// "bZerotestEnabled", "bKStestEnabled", "bPowertestEnabled",
// "bCombinerEnabled"; the power test reads "iFftOrder" as the feature
// extraction does.  fPowerThreshold and iCombinationType have no key; the
// tabs write them (read once per frame, shared_field.h).
#include "core/common/filterbank_analysis.h"
#include "core/medsigpro/neuro/tremor_analysis_part.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

typedef struct tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iFftOrder;
    T_INT iNumBins;                          // iFftOrder / 2 + 1
    T_INT iNumAccChannels;
    T_INT iNumEmgChannels;
    T_FLOAT fPowerThreshold;                 // 0.9; written by the tab
    T_INT iNumShortenedBins;                 // kept 0-20 Hz band, 1 .. iNumBins
    tTovixAlgCoreComplex** ppcInEmg;         // [EMG][iFftOrder]
    T_FLOAT** ppfInputPsdEmg;                // [EMG][bins]
    T_FLOAT** ppfShortenedPsdEmg;            // [EMG][shortened]
    tTovixAlgCoreComplex** ppcInAcc;
    T_FLOAT** ppfInputPsdAcc;
    T_FLOAT** ppfShortenedPsdAcc;
    T_FLOAT* pfIntegralPsdEmg;               // [EMG] sum over all bins
    T_FLOAT* pfIntegralShortenedPsdEmg;      // [EMG] sum over the band, then divided by the full sum
    T_FLOAT* pfIntegralPsdAcc;
    T_FLOAT* pfIntegralShortenedPsdAcc;
    T_FLOAT* pfRatioEmg;                     // [EMG] low-band power ratio
    T_FLOAT* pfRatioAcc;
    tTovixAlgCoreCommonFilterbankAnalysis* psFilterbankEmg;
    tTovixAlgCoreCommonFilterbankAnalysis* psFilterbankAcc;
} tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest;

// The zero test and the KS test are the stage's fields alone; the
// combiner's iCombinationType: 0 = "And", the only type.
typedef struct tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest : tTovixAlgCoreNeuroTremorAnalysisPart
{
} tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest;
typedef tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest tTovixAlgCoreNeuroTremorAnalysisSignaltestKstest;

typedef struct tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner : tTovixAlgCoreNeuroTremorAnalysisPart
{
    T_INT iCombinationType;  // 0 = "And"; written by the tab
} tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner;

typedef struct tTovixAlgCoreNeuroTremorAnalysisSignaltest
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest* psZerotest;
    tTovixAlgCoreNeuroTremorAnalysisSignaltestKstest* psKstest;
    tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* psPowertest;
    tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* psCombiner;
    T_BOOL bKStestEnabled;
    T_BOOL bPowertestEnabled;
    T_BOOL bZerotestEnabled;
    T_BOOL bCombinerEnabled;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumAccChannels;
    T_INT iNumEmgChannels;
    T_INT* piZerotestOut;   // [acc + EMG]
    T_INT* piPowertestOut;  // [acc + EMG]
    T_INT* piKstestOut;     // [acc + EMG]
} tTovixAlgCoreNeuroTremorAnalysisSignaltest;

// Keys "Sigtest", "Zerotest", "KStest", "Pwrtest", "Comb".
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisSignaltestGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroTremorAnalysisSignaltestSettings();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestSettings();

// Every init: null when the module cannot be made or a count is out of
// range.  The signal test is null too when an enabled child fails (with its
// level-3 message; nothing left behind).
tTovixAlgCoreNeuroTremorAnalysisSignaltest* TovixAlgCoreNeuroTremorAnalysisSignaltestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels);
tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest* TovixAlgCoreNeuroTremorAnalysisSignaltestZerotestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels);
tTovixAlgCoreNeuroTremorAnalysisSignaltestKstest* TovixAlgCoreNeuroTremorAnalysisSignaltestKstestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels);
tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels);
tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels);

// piResult [acc + EMG].
void TovixAlgCoreNeuroTremorAnalysisSignaltestProcess(tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps,
                                                      T_FLOAT** ppfAcc, T_FLOAT** ppfEmg, T_INT* piResult);
void TovixAlgCoreNeuroTremorAnalysisSignaltestPassAll(tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest* ps,
                                                      T_FLOAT** ppfAcc, T_FLOAT** ppfEmg, T_INT* piResult);
void TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerProcess(tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* ps,
                                                              const T_INT* piZero, const T_INT* piKs,
                                                              const T_INT* piPower, T_INT* piResult);
void TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestProcess(tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* ps,
                                                               T_FLOAT** ppfAcc, T_FLOAT** ppfEmg, T_INT* piResult);
int TovixAlgCoreNeuroTremorAnalysisSignaltestReset(tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps);
int TovixAlgCoreNeuroTremorAnalysisSignaltestFree(tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps);
int TovixAlgCoreNeuroTremorAnalysisSignaltestZerotestFree(tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest* ps);
int TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerFree(tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* ps);
int TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestFree(tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* ps);

#endif
