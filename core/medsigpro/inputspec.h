#ifndef TOVIX_CORE_MEDSIGPRO_INPUTSPEC_H
#define TOVIX_CORE_MEDSIGPRO_INPUTSPEC_H
// Input spectrum analyser: noise spectral density of selected raw ME inputs
// around chosen centre bins, at the input rate and with fine resolution.
// Each analysis takes one input channel through a long analysis filterbank
// with the 7-term flat-top window HFT144D (its history is a ring: a frame
// writes its samples over the oldest ones instead of moving the whole
// history) and extracts around each of its centre bins a band of nb bins as
// a one-sided PSD per Hz, |X|^2 * 2 / (S2 * fs), smoothed over time; a
// smoothed value that is not above 0 (or not a number) becomes 1e-15.  The
// results are for the tab and the plots only.
//
// Keys (file "medsigpro_mesigpro.ini", behind the module key "Inputspec"):
// "bActive", "iNumFft" (1..16), "iNumChAFft" (1..16), "iFftOrder" (a power
// of two, 16 .. 1048576), "fFrequencyAna" (Hz), "fSmoothingConstant" (0..1),
// "piChannelSelectionFft%d", "ppiCenterBinFft%dSub%d", "AnaFBbActive".
// The band width nb = ceil(fFrequencyAna / fs * N) is kept within 1 .. N/2
// (so that the replacement centre N/4 always holds a whole band).
#include "core/common/filterbank_analysis.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMagsigenhInputspec
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannelsIn;
    T_INT iFftOrder;              // FFT length
    T_INT iNumBins;               // N/2 + 1
    T_INT iNumFft;                // analyses
    T_INT iNumChAFft;             // centre bins per analysis
    T_FLOAT fFrequencyAna;        // Hz, band width
    T_INT iNumBinsBand;           // nb
    T_INT* piChannelSelection;    // [iNumFft]
    T_INT** ppiCenterBin;         // [iNumFft][iNumChAFft]
    T_FLOAT fSmoothingConstant;   // weight of the new value
    T_INT iReference;             // from the ME top's generator, no effect
    T_FLOAT fWindowSum;           // S1
    T_FLOAT fWindowSumSquares;    // S2
    T_FLOAT fEnbwHz;
    T_FLOAT fEnbwBins;
    T_FLOAT** ppfToAna;                      // [iNumFft][frameshift]
    tTovixAlgCoreComplex** ppcSpec;          // [iNumFft][bins]
    T_FLOAT*** pppfSpecCurrent;              // [iNumFft][iNumChAFft][nb]
    T_FLOAT*** pppfSpecSmoothed;             // [iNumFft][iNumChAFft][nb]
    tTovixAlgCoreComplex*** pppcSpecCurrent; // [iNumFft][iNumChAFft][nb]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonFilterbankAnalysis* psFbAna;
} tTovixAlgCoreMagsigenhInputspec;

const tTovixAlgCoreModuleType* TovixAlgCoreMagsigenhInputspecGetType();

tTovixAlgCoreMagsigenhInputspec* TovixAlgCoreMagsigenhInputspecInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const char* pcKey, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumChannelsIn,
                                                                    T_INT iReference);
// ppfIn [iNumChannelsIn][frameshift].
void TovixAlgCoreMagsigenhInputspecProcess(tTovixAlgCoreMagsigenhInputspec* ps, T_FLOAT** ppfIn);
int TovixAlgCoreMagsigenhInputspecReset(tTovixAlgCoreMagsigenhInputspec* ps);
int TovixAlgCoreMagsigenhInputspecFree(tTovixAlgCoreMagsigenhInputspec* ps);

#endif
