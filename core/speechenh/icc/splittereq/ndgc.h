#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_NDGC_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_NDGC_H
// Noise-dependent gain control of the splitter and equaliser: gains per
// listener seat, loudspeaker slot and subband.  Until the control is built
// this stand-in keeps its signature: init creates the module (context
// "NDGC", profiler record, bActive 1) after checking its sizes, process
// writes nothing (the owner's gains and average keep their values), reset
// returns 0 and free releases everything.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/splittereq/seatmap.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqNDGC
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumMicInternal;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_INT iNumRows;
    const T_INT* piNumListenersPerRow;  // the ICC frame's table, not owned
    T_INT iNumRefMusic;
    tTovixAlgCoreSpeechenhIccLspsForListener** ppsLspsForListener;  // the owner's map, not owned
} tTovixAlgCoreSpeechenhIccSplitterEqNDGC;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType();

// Null for negative microphone, reference, row or subband counts, or when the
// module cannot be created.
tTovixAlgCoreSpeechenhIccSplitterEqNDGC* TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreSpeechenhIccLspsForListener** ppsLspsForListener,
    T_INT iNumMicInternal, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumRows, const T_INT* piNumListenersPerRow, T_INT iNumRefMusic);
// ppfMicMagnitudes [mics][subbands], ppcMusicReference [references][>= subbands],
// ppppfGains [rows][listeners][slots][subbands], pfAverageGainInDb [1].
void TovixAlgCoreSpeechenhIccSplitterEqNDGCProcess(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps,
                                                   T_FLOAT** ppfMicMagnitudes,
                                                   tTovixAlgCoreComplex** ppcMusicReference,
                                                   T_FLOAT**** ppppfGains, T_FLOAT* pfAverageGainInDb);
int TovixAlgCoreSpeechenhIccSplitterEqNDGCReset(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps);
int TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps);

#endif
