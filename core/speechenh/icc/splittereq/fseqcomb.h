#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_H
// Frequency-shift equaliser combination of the splitter and equaliser, per
// talker seat.  Until the combination is built this stand-in keeps its
// signature: init creates the module (context "Fseqcomb", profiler record,
// bActive 1), process passes the talker spectra through unchanged, reset
// returns 0 and free releases everything.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;  // the ICC frame's table, not owned
    T_INT iFftOrder;
    T_INT iNumSubbands;
} tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFseqcombGetType();

// Null when the sizes cannot be used or the module cannot be created.
tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift);
// pppcIn, pppcOut [rows][talkers of the row][subbands].
void TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps,
                                                       tTovixAlgCoreComplex*** pppcIn,
                                                       tTovixAlgCoreComplex*** pppcOut);
int TovixAlgCoreSpeechenhIccSplitterEqFseqcombReset(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps);
int TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps);

#endif
