#ifndef TOVIX_CORE_COMMON_SNREST_H
#define TOVIX_CORE_COMMON_SNREST_H

// SNR estimation from separately available speech and noise signals: both
// sets of N channels go through one analysis filterbank (2N channels), their
// magnitudes are smoothed (one smoothing group each), and each bin where the
// smoothed speech magnitude exceeds the activity threshold gets the ratio
// speech / noise of the smoothed magnitudes (a linear magnitude ratio, not a
// power ratio); the other bins count as 1.  The mean over the bins is kept
// per channel.
//
// Keys, all under "<prefix>Snrest": "eSnrEstimationType" ("InputSpectra",
// "InputTimeSignals"), "Active", "bAnaFBEnabled", "bNoiseEstEnabled",
// "bSnrCalcEnabled", "iFftOrder", "fSpeechActivityThresholddB" and the
// smoothing's keys.

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonFilterbankAnalysis;
struct tTovixAlgCoreCommonSmoothing;

typedef enum
{
    TOVIX_SNREST_INPUT_SPECTRA = 0,
    TOVIX_SNREST_INPUT_TIME_SIGNALS = 1
} tTovixAlgCoreCommonSnrestType;

typedef struct tTovixAlgCoreCommonSnrestCalc
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_INT iNumChannels;                   // N
    T_FLOAT fSampleRate;
    T_INT iNumBins;
    T_FLOAT fSpeechActivityThresholddB;   // as read
    T_FLOAT fSpeechActivityThreshold;     // linear magnitude, 10^(dB/20); the tab edits this one
    T_FLOAT** ppfSpeechSmoothedMag;       // [N][bins]
    T_FLOAT** ppfNoiseSmoothedMag;        // [N][bins]
    T_FLOAT** ppfSnrEst;                  // [N][bins] linear magnitude ratio
    T_FLOAT* pfSnrEstMean;                // [N]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonSmoothing* psSmoothing;  // group 0 speech, group 1 noise
} tTovixAlgCoreCommonSnrestCalc;

typedef struct tTovixAlgCoreCommonSnrest
{
    T_BOOL bActive;
    T_INT eSnrEstimationType;   // tTovixAlgCoreCommonSnrestType; decides the tab's pages only
    T_BOOL bAnaFBEnabled;
    T_BOOL bSnrCalcEnabled;
    T_BOOL bNoiseEstEnabled;    // kept with the configuration only
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fSampleRate;
    T_INT iFftOrder;
    T_INT iNumBins;             // iFftOrder / 2 + 1
    T_FLOAT** ppfAnaFbInput;                 // [2N][R]: speech rows, then noise rows
    tTovixAlgCoreComplex** ppcAnaFbOutput;   // [2N][bins]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonFilterbankAnalysis* psAnaFB;  // null when not enabled
    tTovixAlgCoreCommonSnrestCalc* psSnrCalc;               // null when not enabled
} tTovixAlgCoreCommonSnrest;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSnrestGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreCommonSnrestCalcGetType();
// Names of the types as the file writes them.
const char* TovixAlgCoreCommonSnrestTypeName(T_INT eType);

tTovixAlgCoreCommonSnrest* TovixAlgCoreCommonSnrestInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                        T_INT iNumChannels, T_FLOAT fSampleRate,
                                                        const char* pcKeyPrefix);
// ppfSpeech, ppfNoise [N][R].
void TovixAlgCoreCommonSnrestProcess(tTovixAlgCoreCommonSnrest* ps, T_FLOAT** ppfSpeech, T_FLOAT** ppfNoise);
int TovixAlgCoreCommonSnrestReset(tTovixAlgCoreCommonSnrest* ps);
int TovixAlgCoreCommonSnrestFree(tTovixAlgCoreCommonSnrest* ps);

tTovixAlgCoreCommonSnrestCalc* TovixAlgCoreCommonSnrestCalcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                T_INT iFrameshift, T_INT iNumChannels,
                                                                T_FLOAT fSampleRate, T_INT iNumBins,
                                                                const char* pcKeyName);
// Spectra rows [N][bins] each.  A smoothed noise magnitude below 1e-10 is
// taken as 1e-10, so every estimate is finite.
void TovixAlgCoreCommonSnrestCalcProcess(tTovixAlgCoreCommonSnrestCalc* ps, tTovixAlgCoreComplex** ppcSpeech,
                                         tTovixAlgCoreComplex** ppcNoise);
int TovixAlgCoreCommonSnrestCalcReset(tTovixAlgCoreCommonSnrestCalc* ps);
int TovixAlgCoreCommonSnrestCalcFree(tTovixAlgCoreCommonSnrestCalc* ps);

#endif
