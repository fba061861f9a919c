#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_FEATUREEXTRACTION_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_FEATUREEXTRACTION_H
// Feature extraction of the tremor chain: per accelerometer and EMG channel
// the power spectrum of an iFftOrder-point analysis filterbank, smoothed
// recursively with 0.5 per frame, in dB, and its first bins from 0 Hz up to
// about 20 Hz (the tremor band, DC included).
//
// Configuration "neuro_tremor_analysis.ini", no prefix: "bActive",
// "iFftOrder" (default 2 x frameshift; even, between the frameshift and
// 65536, else the default with a warning).
#include "core/common/filterbank_analysis.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

typedef struct tTovixAlgCoreNeuroTremorAnalysisFeatureextraction
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bFilterbanksActive;                 // filterbanks made at init
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumAccChannels;
    T_INT iNumEmgChannels;
    T_INT iFftOrder;                           // FFT length in samples
    T_INT iNumBins;                            // iFftOrder / 2 + 1
    T_INT iNumShortenedBins;                   // kept 0-20 Hz band, 1 .. iNumBins
    tTovixAlgCoreComplex** ppcInEmg;           // [EMG][iFftOrder]
    T_FLOAT** ppfInputPsdEmg;                  // [EMG][bins]
    T_FLOAT** ppfSmoothedPsdEmg;               // [EMG][bins]
    T_FLOAT** ppfSmoothedLogPsdEmg;            // [EMG][bins] dB
    T_FLOAT** ppfSmoothedLogShortenedPsdEmg;   // [EMG][shortened] dB
    tTovixAlgCoreComplex** ppcInAcc;
    T_FLOAT** ppfInputPsdAcc;
    T_FLOAT** ppfSmoothedPsdAcc;
    T_FLOAT** ppfSmoothedLogPsdAcc;
    T_FLOAT** ppfSmoothedLogShortenedPsdAcc;
    tTovixAlgCoreCommonFilterbankAnalysis* psFilterbankEmg;  // null without EMG channels
    tTovixAlgCoreCommonFilterbankAnalysis* psFilterbankAcc;  // null without accelerometer channels
} tTovixAlgCoreNeuroTremorAnalysisFeatureextraction;

// Key "Featextr".
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisFeatureextractionGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroTremorAnalysisFeatureextractionSettings();

// Null when the module, a buffer or a filterbank cannot be made or a count
// is out of range (nothing left behind).
tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* TovixAlgCoreNeuroTremorAnalysisFeatureextractionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels);
// ppfAcc [acc][F], ppfEmg [EMG][F].
void TovixAlgCoreNeuroTremorAnalysisFeatureextractionProcess(tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* ps,
                                                             T_FLOAT** ppfAcc, T_FLOAT** ppfEmg);
// The same frame from power spectra another stage computed from the same
// rows with the same FFT length (the power test): the filterbanks do not
// run.  ppfPsdAcc [acc][bins], ppfPsdEmg [EMG][bins].
void TovixAlgCoreNeuroTremorAnalysisFeatureextractionProcessSpectra(
    tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* ps, T_FLOAT* const* ppfPsdAcc, T_FLOAT* const* ppfPsdEmg);
int TovixAlgCoreNeuroTremorAnalysisFeatureextractionFree(tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* ps);

#endif
