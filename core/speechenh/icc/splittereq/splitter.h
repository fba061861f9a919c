#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_SPLITTER_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_SPLITTER_H
// Adaptive splitter: turns the talker spectra into loudspeaker spectra in
// two stages.  Distribution I adds every talker (times its loss-control
// factor) to the listener seats of its list; distribution II adds every
// listener, times the NDGC gain of (listener, slot, subband), to the
// loudspeaker of each of its slots.  A switched-off stage is replaced by a
// seat-order assignment: listener position p of every row takes the p-th
// talker seat in seat order; loudspeaker k takes the k-th listener seat;
// both wrap, and rows without seats are skipped (no seat at all: silence).
//
// Keys (no prefix): "EnabledLossControl", "EnabledMapTalkerToListener",
// "EnabledMapListenerSpeaker" (fixed after init), "ActiveMapTalkerToListener",
// "ActiveMapListenerSpeaker" (switched at run time), all default 1.
//
// The two maps belong to the owner (the splitter and equaliser), which
// checks every index when it reads them.  Switches are read once per frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/splittereq/losscontrol.h"
#include "core/speechenh/icc/splittereq/seatmap.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqSplitter
{
    T_BOOL bActive;
    T_BOOL bEnabledLossControl;
    T_BOOL bEnabledMapTalkerToListener;
    T_BOOL bEnabledMapListenerSpeaker;
    T_BOOL bActiveMapTalkerToListener;
    T_BOOL bActiveMapListenerSpeaker;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumLspOut;
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;    // not owned
    const T_INT* piNumListenersPerRow;  // not owned
    T_FLOAT** ppfLossControlAtt;        // [rows][talkers] linear factors, 1.0 at init
    tTovixAlgCoreSpeechenhIccLspsForListener** ppsLspsForListener;    // owner's map
    tTovixAlgCoreSpeechenhIccListenersForTalker** ppsListenersForTalker;  // owner's map
    tTovixAlgCoreComplex*** pppcListenerSpec;       // [rows][listeners][K]
    tTovixAlgCoreComplex*** pppcSplitterInSpecAtt;  // [rows][talkers][K]
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* psLosscontrol;  // null unless enabled
    // Seat-order fallbacks, fixed at init: per listener (row-major) the
    // talker seat it takes (row, position; row -1: none), per loudspeaker
    // the listener seat.
    T_INT* piFallbackTalkerRow;    // [listener seats]
    T_INT* piFallbackTalkerPos;    // [listener seats]
    T_INT* piFallbackListenerRow;  // [iNumLspOut]
    T_INT* piFallbackListenerPos;  // [iNumLspOut]
} tTovixAlgCoreSpeechenhIccSplitterEqSplitter;

// Key "Splitter", long name "Adaptive splitter".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqSplitterGetType();

tTovixAlgCoreSpeechenhIccSplitterEqSplitter* TovixAlgCoreSpeechenhIccSplitterEqSplitterInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreSpeechenhIccLspsForListener** ppsLspsForListener,
    tTovixAlgCoreSpeechenhIccListenersForTalker** ppsListenersForTalker, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumLspOut, T_INT iNumRows, const T_INT* piNumTalkersPerRow,
    const T_INT* piNumListenersPerRow);
// ppbVoiceActive [rows][talkers]; ppppfNdgcGain [rows][listeners][slot][K];
// pfExtraAttInDb [1]; pppcTalkerSpec [rows][talkers][K] read only;
// ppcLspSpec [iNumLspOut][K] written.
void TovixAlgCoreSpeechenhIccSplitterEqSplitterProcess(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps,
                                                       T_BOOL** ppbVoiceActive, T_FLOAT**** ppppfNdgcGain,
                                                       const T_FLOAT* pfExtraAttInDb,
                                                       tTovixAlgCoreComplex*** pppcTalkerSpec,
                                                       tTovixAlgCoreComplex** ppcLspSpec);
int TovixAlgCoreSpeechenhIccSplitterEqSplitterReset(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps);
int TovixAlgCoreSpeechenhIccSplitterEqSplitterFree(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps);

#endif
