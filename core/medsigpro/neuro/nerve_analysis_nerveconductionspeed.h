#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_NERVE_ANALYSIS_NERVECONDUCTIONSPEED_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_NERVE_ANALYSIS_NERVECONDUCTIONSPEED_H
// Nerve conduction speed: two sensors fDistance cm apart along a nerve see
// the same travelling response at different times.  Two channels (the first
// two input rows, or a signal selection's two outputs) are collected in a
// window of one period of fMinFrequency rounded up to whole frames; from the
// second completed window on they are cross-correlated and the lag of the
// largest value over every lag the correlation gives, -(L-1) ... L-1, is the
// travel time fDelay (s; ties keep the smaller lag).  With the correlation's
// convention a second channel that lags the first by D samples gives
// fDelay = -D / fs.  fConductionSpeed = fDistance / 100 / fDelay in m/s
// (signed like fDelay); a window whose delay is 0 has no speed: bSpeedValid
// is cleared and fConductionSpeed is 0, never an infinite value.
//
// Configuration "neuro_nerve_analysis.ini" (empty prefix):
// "bSigSelNCSEnabled", "bXCorrNCSEnabled", "fMinFrequency" (default 10 Hz,
// the averaging reads the same key with its own default), "fDistance" (cm,
// default 30, 0 ... 50).  The selection reads its keys under
// "NCSSignalSelMedInput".  The tab writes fDistance while processing runs
// (read once per window).
#include "core/common/crosscorrelation.h"
#include "core/common/sigsel.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

typedef struct tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;              // Hz
    T_INT iNumEngChannels;
    T_INT iNumMngChannels;
    T_BOOL bSigSelNCSEnabled;         // the two channels come from the selection
    T_BOOL bXCorrNCSEnabled;          // the tab shows the correlation page
    T_FLOAT fMinFrequency;            // Hz
    T_INT iNumBlocks;                 // windows completed since init
    T_FLOAT fDelay;                   // s, lag of the correlation maximum
    T_INT iWritePos;
    T_INT iNumFrames;
    T_INT iBufferLength;              // L, samples per window
    T_FLOAT fDistance;                // cm, default 30 (file, then the tab)
    T_FLOAT fConductionSpeed;         // m/s; 0 while bSpeedValid is clear
    T_BOOL bSpeedValid;               // the last window gave a delay other than 0
    T_INT iMaxLag;                    // lags the result row has room for: L
    T_FLOAT** ppfSigSelToXcorr;       // [2][F] the two channels of the frame
    T_FLOAT** ppfSignalBuffer;        // [2][L] the window
    T_FLOAT** ppfCrossCorrSignal;     // [1][2 L + 1]; entry k: lag k - iZeroLag
    T_INT iZeroLag;                   // entry of lag 0
    T_INT iNumLags;                   // entries written: 2 L - 1
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonSigsel* psSigsel;
    tTovixAlgCoreCommonCrosscorrelation* psCrossCorrelation;
} tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed;

// Key "Nerv cond. speed", arrays and the parameter set.
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedSettings();

// Null (with a level-3 message) for a refused fMinFrequency, fewer than two
// input channels without the selection, or a child or array that cannot be
// made.
tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumEngChannels, T_INT iNumMngChannels);
// ppfIn [ENG + MNG][F].
void TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedProcess(tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps,
                                                               T_FLOAT** ppfIn);
// Clears the correlation result; the window, the count, the delay and the
// speed stay.
int TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedReset(tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps);
int TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedFree(tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps);

#endif
