#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_EQBFS_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_EQBFS_H
// Equaliser-based frequency shift: fills every notch of the automatic
// equaliser control with the talker spectrum moved up iShift subbands,
// turned by a phasor that advances by the matching phase step (once per
// talker seat), weighted by the attenuation 1 - G at the target and by
// fEqualizerWeightFactor.  Output O = Y + fill-in.
//
// Parameters: fShiftHz, fShiftLimitHz and fEqualizerWeightFactor (with
// iShift, iShiftLimit, cPhaseStep) belong to the builder (init, the tab).
// ...EqbfsCommit hands them to the next frame as one set; a new shift also
// restarts the phasor at the new phase step there.  cPhasor is processing
// state.  The phasor is renormalised after every step.
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsSet
{
    T_INT iShift;
    T_INT iShiftLimit;
    T_FLOAT fEqualizerWeightFactor;
    tTovixAlgCoreComplex cPhaseStep;
    T_BOOL bRestartPhasor;  // the shift changed: cPhasor = cPhaseStep when taken over
} tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsSet;

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;  // the parent's table
    T_FLOAT fFramePeriod;             // s
    T_FLOAT fBinsPerHz;
    T_FLOAT fPhasorUpperLimit;        // 1.0002
    T_FLOAT fPhasorLowerLimit;        // 1.0002 as well: every step is renormalised
    T_FLOAT fShiftHz;
    T_INT iShift;                     // subbands, rounded half away from zero
    T_FLOAT fShiftLimitHz;
    T_INT iShiftLimit;                // lowest source subband, truncated
    T_FLOAT fEqualizerWeightFactor;
    tTovixAlgCoreComplex cPhaseStep;  // (cos, sin)(2 pi fShiftHz T)
    tTovixAlgCoreComplex cPhasor;     // processing state
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsSet> sSwap;
} tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs;

// Key "Eqbfs", long name "Equalizer based freqshift".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsGetType();

tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift);
// X talker spectra, Y filtered spectra, O output, G filters, D peak
// decisions, all [R][S_i][K]; writes O only.
void TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsProcess(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps,
                                                            tTovixAlgCoreComplex*** pppcIn,
                                                            tTovixAlgCoreComplex*** pppcFiltered,
                                                            tTovixAlgCoreComplex*** pppcOut, T_FLOAT*** pppfEqFilter,
                                                            T_BOOL*** pppbPeakDec);
// cPhasor back to the phase step in use; returns 0.
int TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsReset(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps);
int TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps);

// Builder side: derives iShift, iShiftLimit and cPhaseStep from the Hz
// fields and hands them with the weight to the next frame; bRestartPhasor
// restarts the phasor there.  0, or 1 when the set could not be allocated.
int TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsCommit(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* ps,
                                                          bool bRestartPhasor);

#endif
