#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_AEQC_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_AEQC_H
// Automatic equaliser control: per talker seat a real gain filter G with
// parabolic notches against narrowband peaks (feedback whistles).
//
// Two detectors cut into the same filter every frame: a slow one on the
// slowly smoothed magnitude normalised by its neighbourhood (notch depth
// interpolated between two thresholds) and a fast one against the mean of
// four neighbours (fixed depth).  Without new peaks the attenuation 1 - G
// shrinks at fFilterSmoothConstdBs per second.
//
// Parameters: the dB/Hz fields and their linear counterparts below belong to
// the builder (init, the tab).  After changing them the builder calls
// ...AeqcCommit, which copies every value the processing needs (with
// piMaWinLen) into a new set; process takes the set over at the top of its
// next call, so a frame never sees half of a change.  Process reads only the
// set, the smoothed spectra and bActive (once per frame).
//
// Guards beyond the plain formulas: equal slow thresholds give the high
// depth (no 0 * inf), the window is at least one subband, a neighbourhood sum
// below 1e-20 gives the normalised value 1, and the smoothed magnitudes are
// floored (slow at 1e-10, fast flushed to 0 below 1e-20) so that silence
// produces no denormals.
#include <cstdint>

#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// What the processing thread uses; built by Commit.
typedef struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcSet
{
    T_FLOAT fSmoothConstSlowUp;
    T_FLOAT fSmoothConstSlowDown;
    T_INT iMaSize;
    T_FLOAT fPeakThresholdLow;
    T_FLOAT fPeakThresholdHigh;
    T_FLOAT fSmoothedNormFilterFactor;
    T_FLOAT fSmoothConstFast;
    T_FLOAT fPeakThresholdFast;
    T_FLOAT fNotchDepthLow;
    T_FLOAT fNotchDepthHigh;
    T_FLOAT fMaxNotchDepthFast;
    T_FLOAT fNotchDepthSlope;
    T_FLOAT fMinFilterGain;
    T_FLOAT fNotchWidth;
    T_FLOAT fNotchWidthInv;
    T_FLOAT fFilterSmoothConst;
    T_INT iNumSubbands;
    T_FLOAT* pfMaWinLen;  // [K] neighbourhood lengths as floats
} tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcSet;

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;  // the parent's table, not copied
    T_FLOAT fFramePeriod;             // s
    T_FLOAT fBinsPerHz;
    T_FLOAT fSmoothConstSlowUpdBs;
    T_FLOAT fSmoothConstSlowDowndBs;
    T_FLOAT fSmoothConstSlowUp;       // 1 - 10^(-x T / 20)
    T_FLOAT fSmoothConstSlowDown;     // 10^(-x T / 20)
    T_FLOAT fMaSizeHz;                // half width of the neighbourhood
    T_INT iMaSize;                    // M, subbands, at least 1
    T_FLOAT fPeakThresholdLow;
    T_FLOAT fPeakThresholdHigh;
    T_FLOAT fPeakThresholdLowdB;
    T_FLOAT fPeakThresholdHighdB;
    T_FLOAT fSmoothedNormFilterFactor;
    T_INT* piMaWinLen;                // [K] neighbours of subband k inside [0, K - 1]
    T_FLOAT fSmoothConstFastdBs;
    T_FLOAT fSmoothConstFast;
    T_FLOAT fPeakThresholdFast;       // linear magnitude difference
    T_FLOAT fPeakThresholdFastdB;
    T_FLOAT fNotchDepthLow;
    T_FLOAT fNotchDepthLowdB;
    T_FLOAT fNotchDepthHigh;
    T_FLOAT fNotchDepthHighdB;
    T_FLOAT fMaxNotchDepthFast;
    T_FLOAT fMaxNotchDepthFastdB;
    T_FLOAT fNotchDepthSlope;         // 0 when the thresholds are equal
    T_FLOAT fMinFilterGain;
    T_FLOAT fMaxNotchAttdB;
    T_FLOAT fNotchWidthHz;
    T_FLOAT fNotchWidth;              // W, subbands, not rounded
    T_FLOAT fNotchWidthInv;
    T_FLOAT fFilterSmoothConstdBs;
    T_FLOAT fFilterSmoothConst;
    T_FLOAT*** pppfSigInSmoothSlow;   // [R][S_i][K] Ss, starts at 0.01
    T_FLOAT*** pppfSigInSmoothFast;   // [R][S_i][K] Sf, starts at 0
    T_FLOAT*** pppfSigInSmoothNorm;   // [R][S_i][K] N, subband 0 stays 0
    T_FLOAT* pfEqFilterInst;          // [K + 8] work: filter of the seat in hand (notch blocks)
    T_FLOAT* pfAeqcInAbs;             // [K] work: input magnitudes of the seat in hand
    uint64_t* puPeakCandidate;        // [K / 64 + 1] work: bit k % 64 of word k / 64 marks a subband a detector may take
    T_FLOAT* pfNotchCentre;           // [K] work: centre of the notch a peak at k would cut
    T_INT* piNotchFirst;              // [K] work: its first subband
    T_INT* piNotchLast;               // [K] work: its last subband
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcSet> sSwap;
} tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc;

// Key "Aeqc", long name "Automatic equalizer control".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcGetType();

tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift);
// X talker spectra (read), Y filtered spectra, G filters (read and written,
// carried across frames), D peak decisions; all [R][S_i][K].
void TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcProcess(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* ps,
                                                           tTovixAlgCoreComplex*** pppcIn,
                                                           tTovixAlgCoreComplex*** pppcFiltered,
                                                           T_FLOAT*** pppfEqFilter, T_BOOL*** pppbPeakDec);
// Ss back to 0.01, Sf to 0; returns 0.
int TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcReset(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* ps);
int TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* ps);

// Builder side (init, GUI thread): recomputes what follows from the other
// fields (iMaSize and piMaWinLen from fMaSizeHz, fNotchDepthSlope) and hands
// a copy of every processing value to the next frame.  0, or 1 when the set
// could not be allocated (the previous values stay in use).
int TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcCommit(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* ps);

// (high - low) / (thHigh - thLow), or 0 when the thresholds are not apart.
T_FLOAT TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcSlope(T_FLOAT fDepthLow, T_FLOAT fDepthHigh,
                                                            T_FLOAT fThresholdLow, T_FLOAT fThresholdHigh);

#endif
