#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_H
// Frequency-shift equaliser combination, the first stage of the splitter and
// equaliser: per talker seat the automatic equaliser control cuts notches
// against narrowband peaks into the filter G and filters the spectrum, then
// the equaliser-based frequency shift fills the notches with a shifted copy.
// It owns the arrays the two children share ([rows][talkers of the row][K]):
// the filtered spectra Y, the filters G (carried across frames, 1 = no
// attenuation) and the peak decisions D.  A child that was not built or is
// switched off is replaced by a copy (and G = 1 for the control).
//
// Keys (no prefix): "EnabledFseqcombAeqc", "EnabledFseqcombEqbfs" (decide at
// init which child exists), "ActiveFseqcombAeqc", "ActiveFseqcombEqbfs"
// (their run switches).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/splittereq/fseqcomb_aeqc.h"
#include "core/speechenh/icc/splittereq/fseqcomb_eqbfs.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb
{
    T_BOOL bActive;
    T_BOOL bEnabledAeqc;
    T_BOOL bEnabledEqbfs;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;  // the ICC frame's table, not owned
    tTovixAlgCoreComplex*** pppcTalkerSignalFiltered;  // Y
    T_FLOAT*** pppfEqFilter;                           // G, starts at 1
    T_BOOL*** pppbPeakDec;                             // D of the present frame
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* psAeqc;    // when built
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* psEqbfs;  // when built
} tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFseqcombGetType();

// Null when the sizes cannot be used, an array cannot be allocated or a
// child cannot be created (with its message).
tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift);
// pppcIn (read only), pppcOut [rows][talkers of the row][subbands].
void TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps,
                                                       tTovixAlgCoreComplex*** pppcIn,
                                                       tTovixAlgCoreComplex*** pppcOut);
// G back to 1, then the children's resets; 0 or the first child's error.
int TovixAlgCoreSpeechenhIccSplitterEqFseqcombReset(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps);
int TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps);

#endif
