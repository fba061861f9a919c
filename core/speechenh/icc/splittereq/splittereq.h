#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_H
// ICC splitter and equaliser: the stage between the per-seat signal
// enhancement and the time-domain post-processing.  Per frame it runs, each
// when created and switched on, the frequency-shift equaliser combination
// (talker spectra), the noise-dependent gain control (gains per listener
// seat, loudspeaker slot and subband), the adaptive splitter (talkers to
// listeners to loudspeakers), the frequency-domain equaliser, the de-esser
// and the decorrelation.  A stage that does not run is replaced by a copy or
// a fixed seat-order feed, so the chain always produces loudspeaker spectra.
//
// Keys of "speechenh_icc.ini" (no prefix): the enable keys decide once, at
// init, which sub-modules exist; the activity keys set their bActive bytes,
// which a tab may switch while processing runs (read once per frame).  The
// de-esser reads its own keys behind "DeEsserFd".
//
// Seat maps: every listener seat has loudspeaker slots
// ("ListenerRow%dPos%dNumLoudspeakers", "ListenerRow%dPos%dLoudspeaker%d";
// by default one slot, and the k-th listener seat in seat order is served by
// loudspeaker k mod iNumLspOut); every talker seat has listener seats that
// hear it ("TalkerRow%dPos%dNumListeners", "TalkerRow%dPos%dListener%dRow",
// "...Pos"; by default row 0 position 0).  Values out of range are replaced
// with a warning naming the value used; negative counts and indices are
// refused the same way; a listener entry whose row has no listener seats is
// dropped with a warning.
//
// Every key is read through the module's tables: the seat maps' counts as
// entries over all seats; the loudspeaker slots of a listener seat and the
// listener entries of a talker seat under the seat's prefix
// ("ListenerRow%dPos%d", "TalkerRow%dPos%d") through the view that
// TovixAlgCoreSpeechenhIccSplitterEqSelectSeat points at the seat.
//
// Process allocates, locks and logs nothing.
#include "core/common/deesser_fd.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/splittereq/decorr.h"
#include "core/speechenh/icc/splittereq/fseqcomb.h"
#include "core/speechenh/icc/splittereq/freqeq.h"
#include "core/speechenh/icc/splittereq/ndgc.h"
#include "core/speechenh/icc/splittereq/seatmap.h"
#include "core/speechenh/icc/splittereq/splitter.h"

// One seat's lists as the seat tables see them (see
// TovixAlgCoreSpeechenhIccSplitterEqSelectSeat).
typedef struct tTovixAlgCoreSpeechenhIccSplitterEqSeatView
{
    T_INT* piLsps;  // listener seat: its loudspeaker slots
    T_INT iNumLsps;
    T_INT* piListenerRow;  // talker seat: its listener entries
    T_INT* piListenerPos;
    T_INT iNumListeners;
} tTovixAlgCoreSpeechenhIccSplitterEqSeatView;

typedef struct tTovixAlgCoreSpeechenhIccSplitterEq
{
    T_BOOL bActive;
    T_BOOL bEnabledFreqshiftEqComb;
    T_BOOL bEnabledNoiseDepGainControl;
    T_BOOL bEnabledSplitter;
    T_BOOL bEnabledFreqEqualizer;
    T_BOOL bEnabledDecorrelation;
    T_BOOL bEnabledDeEsserFd;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMicInternal;
    T_INT iNumRefMusic;
    T_INT iNumLspOut;
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;    // the ICC frame's table, not copied
    const T_INT* piNumListenersPerRow;  // the ICC frame's table, not copied
    // Switches of the neighbouring modules that decide, at init, whether the
    // stages here can run (their own keys, read once).
    T_BOOL bEnabledSigenh;
    T_BOOL bEnabledSigenhNoiseest;
    T_BOOL bEnabledMagnitudeEq;
    T_BOOL bEnabledPhaseEq;
    tTovixAlgCoreSpeechenhIccLspsForListener** ppsLspsForListener;        // [rows][listeners], rows of the block below
    tTovixAlgCoreSpeechenhIccListenersForTalker** ppsListenersForTalker;  // [rows][talkers], rows of the block below
    tTovixAlgCoreSpeechenhIccLspsForListener* psListenerSeats;  // every listener seat, row after row
    tTovixAlgCoreSpeechenhIccListenersForTalker* psTalkerSeats;  // every talker seat, row after row
    tTovixAlgCoreSpeechenhIccSplitterEqSeatView sView;
    T_FLOAT**** ppppfNdgcGain;             // [rows][listeners][slots][K]; null for a seat without slots
    T_FLOAT* pfAverageNdgcGainInDb;        // [1]
    tTovixAlgCoreComplex** ppcSplitterEqLspInternal;  // [iNumLspOut][K]
    tTovixAlgCoreComplex*** pppcFseqcombOutSpec;      // [rows][talkers][K]
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* psFseqcomb;
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* psNdgc;
    tTovixAlgCoreSpeechenhIccSplitterEqSplitter* psSplitter;
    tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* psFreqEq;
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr;
    tTovixAlgCoreCommonDeEsserFd* psDeEsserFd;
    // Seat-order feed when the splitter does not run: per loudspeaker the
    // talker seat (row -1: no talker seat at all, silence).
    T_INT* piCyclicTalkerRow;  // [iNumLspOut]
    T_INT* piCyclicTalkerPos;  // [iNumLspOut]
} tTovixAlgCoreSpeechenhIccSplitterEq;

// Key "Splittereq", long name "Splitter and equalizer"; the enable keys' table.
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqGetType();

// Points the seat view's listener part at listener seat (iRow, iPos)
// (bTalker false) or its talker part at talker seat (iRow, iPos) (the other
// part stays) and writes the seat's key prefix to pcPrefix
// (iSize bytes; the reader's spelling, or with bWritten the one a file
// writes, blanks inside); 0, or -1 for a seat that does not exist (that
// part empty, prefix untouched).
int TovixAlgCoreSpeechenhIccSplitterEqSelectSeat(tTovixAlgCoreSpeechenhIccSplitterEq* ps, bool bTalker, int iRow,
                                                 int iPos, bool bWritten, char* pcPrefix, int iSize);

// psConfig: the loaded "speechenh_icc.ini" or null (defaults).  Null on
// failure; a failing sub-module is reported at level 3 and everything made so
// far is released.
tTovixAlgCoreSpeechenhIccSplitterEq* TovixAlgCoreSpeechenhIccSplitterEqInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder,
    T_INT iNumSubbands, T_INT iNumMicInternal, T_INT iNumLspOut, T_INT iNumRows, const T_INT* piNumTalkersPerRow,
    const T_INT* piNumListenersPerRow, T_INT iNumRefMusic);
// ppfMicMagnitudes [mics][K]; ppbVoiceActive [rows][talkers];
// pbDecorrNoiseInjection [K]; pppcTalkerSigEnhSpec [rows][talkers][K];
// ppcMusicReference [references][>= K]; outputs [iNumLspOut][>= K] (the
// first K bins written).
void TovixAlgCoreSpeechenhIccSplitterEqProcess(tTovixAlgCoreSpeechenhIccSplitterEq* ps, T_FLOAT** ppfMicMagnitudes,
                                               T_BOOL** ppbVoiceActive, const T_BOOL* pbDecorrNoiseInjection,
                                               tTovixAlgCoreComplex*** pppcTalkerSigEnhSpec,
                                               tTovixAlgCoreComplex** ppcMusicReference,
                                               tTovixAlgCoreComplex** ppcLspEqSpec,
                                               tTovixAlgCoreComplex** ppcLspOutUncorrSpec);
// 0.
int TovixAlgCoreSpeechenhIccSplitterEqReset(tTovixAlgCoreSpeechenhIccSplitterEq* ps);
// The deinit result (0 on success).
int TovixAlgCoreSpeechenhIccSplitterEqFree(tTovixAlgCoreSpeechenhIccSplitterEq* ps);

#endif
