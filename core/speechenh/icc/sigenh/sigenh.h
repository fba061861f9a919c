#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_SIGENH_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_SIGENH_H
// ICC signal enhancement: turns the cabin's microphone spectra into one
// enhanced spectrum per seat (row, position) and keeps one voice-activity
// flag per seat.  Children, each created when its "EnabledSigenh..." key
// allows: the noise estimation over all microphones, the advanced
// localisation, one combiner-and-postfilter chain per seat, the talker signal
// selection (external talker inputs in place of seats) and the voice activity
// detection over the seats' outputs, whose flags the next frame reads.
//
// The seats take their smoothed magnitudes and noise estimates from the
// noise estimation, so it is always created with the seat chains (a file
// that disables it gets a level-2 warning).  Without the seat chains, or for
// a seat switched off, seat n (counted row by row) receives microphone
// n mod iNumMicInternal.  Per-seat tables are [row][seat] with as many seats
// per row as the widest row has.  Only the first iNumSubbands bins of every
// spectrum are read or written.  Process allocates, locks and logs nothing.
#include "core/common/noiseest.h"
#include "core/common/sigsel.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/locadv.h"
#include "core/speechenh/icc/sigenh/talker_activity.h"
#include "core/speechenh/icc/sigenh/vad.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenh : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_BOOL bEnabledNoiseest;
    T_BOOL bEnabledLocAdv;
    T_BOOL bEnabledCombPost;
    T_BOOL bEnabledVad;
    T_BOOL bEnabledTalkerSigSel;
    T_INT iFftOrder;
    T_INT iNumMicInternal;
    T_INT iNumRows;
    T_INT iNumExternalTalker;
    const T_INT* piNumTalkersPerRow;    // borrowed, fixed from init to free
    const T_INT* piNumListenersPerRow;  // borrowed, not used here
    T_INT iRowSelected;
    T_INT iPosSelected;
    T_INT** ppiActMicPerTalkerGlobal;   // borrowed, not used here
    tTovixAlgCoreSpeechenhIccSigenhTalkerActivity sTalkerActivity;
    tTovixAlgCoreCommonNoiseest* psNoiseest;
    tTovixAlgCoreSpeechenhIccSigenhLocadv* psLocadv;
    tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf;  // [row][seat]
    tTovixAlgCoreCommonSigsel* psTalkerSigSel;
    tTovixAlgCoreSpeechenhIccSigenhVad* psVad;
    T_INT iMaxSeatsPerRow;  // width of the per-seat tables
} tTovixAlgCoreSpeechenhIccSigenh;

// Key "Sigenh", long name "Signal enhancement".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhGetType();

tTovixAlgCoreSpeechenhIccSigenh* TovixAlgCoreSpeechenhIccSigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder,
    T_INT iNumSubbands, T_INT iNumMicInternal, T_INT iNumRows, T_INT iNumExternalTalker,
    const T_INT* piNumTalkersPerRow, const T_INT* piNumListenersPerRow, T_INT** ppiActMicPerTalkerGlobal);
// Microphone spectra and estimates [iNumMicInternal][K]; external talkers
// [iNumExternalTalker][K]; seat outputs [row][seat][K]; voice flags
// [row][seat], read at the start and written at the end of the frame.
void TovixAlgCoreSpeechenhIccSigenhProcess(tTovixAlgCoreSpeechenhIccSigenh* ps,
                                           tTovixAlgCoreComplex** ppcMicFeedbackCancSpec,
                                           T_FLOAT** ppfResidualFeedbackEstSpec, T_FLOAT** ppfResiudalEchoEstSpec,
                                           tTovixAlgCoreComplex** ppcExtTalkSpec,
                                           tTovixAlgCoreComplex*** pppcTalkerSigEnhSpec, T_BOOL** ppbVoiceActive);
int TovixAlgCoreSpeechenhIccSigenhReset(tTovixAlgCoreSpeechenhIccSigenh* ps);
int TovixAlgCoreSpeechenhIccSigenhFree(tTovixAlgCoreSpeechenhIccSigenh* ps);

#endif
