#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_FREQSHIFT_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_FREQSHIFT_H
// Extended frequency shift of the decorrelation, three modes (ePfcType):
//   0 PFC_FreqShift: subband k moves by trunc(S[k] * N / fs) subbands and
//     turns by a rotation that advances 2 pi S[k] R / fs per frame (S the
//     quantised shift characteristic); iShiftControlStepsize rotations per
//     frame are renormalised round-robin when their magnitude leaves
//     1 +- fShiftControlMaxAberration; unreached bins hold tiny noise;
//   1 PFC_PhaseMod: up to five bands, each a constant shift (running phase)
//     plus a sinusoidal phase modulation of index amplitude / fPMFreq;
//   2 PFC_FreqSelPhaseMod: subband k gets the phase sin(modulator) * C[k] /
//     fPMFreq, C the frequency-selective characteristic (peak deviation, Hz).
// Characteristics: constant (shift only), linear k M / K, or S-shaped
// M / (1 + exp(-(k - m) a)), quantised to steps of Q (halves away from 0).
//
// The file's amplitudes stay in ppfPMShiftAmpHz (what a configuration
// written back holds); whoever changes one updates ppfPMShiftAmp as well.
//
// Mode 1 confines the band-limit subbands to the row (K - 1) and copies the
// input above the last band.  Every phase accumulator wraps both ways into
// [0, 2 pi).
//
// Threads: the tab writes ePfcType and the band values (single words,
// relaxed) while processing runs.  The characteristics are the builder's:
// init and the tab compute them in the struct, and
// TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCommit hands a copy of
// the applied curves and their rotation steps to the next frame boundary;
// the processing side reads only that copy, so a frame never sees a curve
// half recomputed.
#include "core/pal/random_fast.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum tTovixAlgCoreSpeechenhIccSplitterEqDecorrPfcType
{
    PFC_FreqShift = 0,
    PFC_PhaseMod = 1,
    PFC_FreqSelPhaseMod = 2
};

enum tTovixAlgCoreSpeechenhIccSplitterEqDecorrCharType
{
    Char_Constant = 0,
    Char_Linear = 1,
    Char_SShape = 2
};

// The characteristics as one frame uses them.
typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCurves
{
    T_INT iNumLoudspeakers;
    T_INT iNumSubbands;
    T_FLOAT** ppfShiftFactorCharacteristics;  // [lsp][subband] applied shift, Hz
    tTovixAlgCoreComplex** ppcShiftFactorUpdate;  // [lsp][subband] rotation per frame
    T_FLOAT** ppfFreqSelPMCharacteristics;    // [lsp][subband] applied peak deviation, Hz
    T_INT** ppiShiftTarget;                   // [lsp][subband] where the shift moves the subband, -1 out of the row
} tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCurves;

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumLoudspeakers;
    T_FLOAT fFramePeriod;
    T_FLOAT fBinsPerHz;
    T_INT ePfcType;
    T_INT* peShiftCharType;
    T_INT* peFreqSelPMCharType;
    T_INT iShiftControlStepsize;
    T_INT iShiftControlSubband;
    T_INT iShiftControlLsp;
    T_INT iNumPMShiftSubbands;
    T_FLOAT* pfShiftMax;
    T_FLOAT* pfFreqSelPMMax;
    T_FLOAT* pfShiftMid;
    T_FLOAT* pfFreqSelPMMid;
    T_INT* piShiftMidSb;
    T_INT* piFreqSelPMMidSb;
    T_FLOAT** ppfPMShiftFreqLimit;
    T_INT** ppiPMShiftFreqLimitSbb;
    T_FLOAT fPMFreq;
    T_FLOAT fPMPhaseUpdate;
    T_FLOAT fPMPhase;
    T_FLOAT fShiftControlMaxAberration;
    T_FLOAT fShiftControlUpperLimit;
    T_FLOAT fShiftControlLowerLimit;
    T_FLOAT* pfShiftQuant;
    T_FLOAT* pfFreqSelPMQuant;
    T_FLOAT* pfShiftSlope;
    T_FLOAT* pfFreqSelPMSlope;
    T_FLOAT** ppfShiftFactorCharacteristics;
    T_FLOAT** ppfShiftFactorDesCharacteristics;
    T_FLOAT** ppfFreqSelPMCharacteristics;
    T_FLOAT** ppfFreqSelPMDesCharacteristics;
    T_FLOAT** ppfPMShiftCenter;
    T_FLOAT** ppfPMShiftAmp;    // modulation index (amplitude / fPMFreq)
    T_FLOAT** ppfPMShiftAmpHz;  // configured amplitude in Hz, as the file holds it
    T_FLOAT** ppfPMFactor;
    T_FLOAT** ppfPMFactorUpdate;
    tTovixAlgCoreComplex** ppcShiftFactorUpdate;
    tTovixAlgCoreComplex** ppcShiftFactors;
    tTovixPalRng sRng;  // tiny noise of mode 0
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCurves> sCurvesSwap;
} tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift;

// Key "Freqshift", long name "Frequency shift".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftGetType();

tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift);
// Both characteristics of loudspeaker iLsp from its shape parameters.
void TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftComputeCharacteristics(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps, T_INT iLsp);
// Builder side (init, GUI thread): hands a copy of the applied
// characteristics and ppcShiftFactorUpdate to the next frame.  0, or 1 when
// the copy could not be allocated (the previous curves stay in use).
int TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCommit(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps);
// Spectra [lsp][subbands]; the input is only read.
void TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps,
                                                              tTovixAlgCoreComplex** ppcIn,
                                                              tTovixAlgCoreComplex** ppcOut);
// Rotations, modulator and band phases back to one step; 0.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftReset(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps);
int TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps);

#endif
