#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_COMBPF_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_COMBPF_H
// Combiner and postfilter of one seat: selects the seat's microphones (a
// main array of iMicPerTalker microphones and optional reference arrays),
// runs instationarity detection, localisation, head orientation estimation,
// the microphone combination and the postfilter in this order, and always
// writes the seat's output spectrum: a child that is absent or inactive is
// replaced by a fixed fallback (copies, zeros or tiny noise).
//
// Sizes from the file are checked before they size anything (level-2
// warnings with replacements): MicPerTalker 1 .. microphones, NumRefArray
// 0 .. microphones, each reference array's microphone count 1 .. microphones.
// Without a selection the seat takes the microphone block of its place in the
// seat sequence (row by row, positions in order).  A seat whose microphone
// combination does not run counts zero in the talker-activity record.
// Process allocates, locks and logs nothing.
#include "core/common/sigsel.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/sigenh/headori.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "core/speechenh/icc/sigenh/loc.h"
#include "core/speechenh/icc/sigenh/miccomb.h"
#include "core/speechenh/icc/sigenh/post.h"
#include "core/speechenh/icc/sigenh/talker_activity.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpf : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_BOOL bEnabledInstatdet;
    T_BOOL bEnabledMiccomb;
    T_BOOL bEnabledLoc;
    T_BOOL bEnabledSigSel;
    T_BOOL bEnabledHeadOriEstSigSel;
    T_BOOL bEnabledPost;
    T_BOOL bEnabledHeadOriEst;
    T_INT iFftOrder;
    T_INT iMicPerTalker;   // M
    T_INT iNumMicInternal;
    T_INT iRow, iPos;
    T_INT iSeatIndex;      // place of the seat in the seat sequence
    T_INT iMiccombType;
    // A combiner type chosen in the GUI and not yet taken over (-1: none).
    // Written by the GUI thread, taken by the processing thread at the start
    // of the next process call or reset, so that no frame mixes two types.
    T_INT iMiccombTypePending;
    T_INT iNumRefArray;
    T_INT* piNumMicPerRefArray;  // [iNumRefArray + 1]; [0] = M
    T_INT* piMicPerRefArrayKeyed;  // piNumMicPerRefArray + 1: the reference arrays, as their keys count them
    // The selections' channel maps of the reference arrays, as their keys
    // count them (the selection's ppiChannelMapping + 1); null without the
    // selection.
    T_INT** ppiSigSelRefMapKeyed;
    T_INT** ppiHeadOriEstSigSelRefMapKeyed;
    T_INT iMaxMicPerArray;       // width of the per-array tables
    // Per-array tables are [array][microphone][subband], iMaxMicPerArray
    // microphones wide; array a uses piNumMicPerRefArray[a] of them.
    tTovixAlgCoreComplex*** ppppcMicSignalselOut;
    T_FLOAT*** pppfSmoothedMagSignalselOut;
    T_FLOAT*** pppfNoiseEstMagSignalselOut;
    T_FLOAT*** pppfResFeedbackSignalselOut;
    T_FLOAT*** pppfResEchoSignalselOut;
    tTovixAlgCoreComplex*** pppcMicHeadOriEstSignalselOut;
    T_FLOAT*** pppfHeadOriEstSmoothedMagSignalselOut;
    T_FLOAT*** pppfHeadOriEstNoiseEstMagSignalselOut;
    T_FLOAT** ppfInstatNoiseSpec;       // [M][K]
    T_BOOL* pbInstatNoiseLongTerm;      // [M]
    T_BOOL** ppbInstatNoiseShortTerm;   // [M][K]
    T_FLOAT** ppfIccDelayEst;           // row i of M - 1 rows: M - 1 - i delays
    T_FLOAT* pfHeadOriEstOutAngels;     // [2]
    T_BOOL* pbComfortNoiseInjectionTalker;  // [K]
    T_FLOAT* pfInstatSpecMagTalker;         // [K]
    T_FLOAT* pfResidualEchoEstMagTalker;    // [K]
    T_FLOAT* pfResidualFeedbackEstMagTalker;  // [K]
    tTovixAlgCoreComplex* pcMiccombOut;     // [K]
    T_FLOAT* pfMiccombResinterfestOut;      // [K]
    tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* psInstatdet;
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* psLoc;
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* psMiccomb;
    tTovixAlgCoreSpeechenhIccSigenhCombpfPost* psPost;
    tTovixAlgCoreCommonSigsel* psSigSel;
    tTovixAlgCoreCommonSigsel* psHeadOriEstSigSel;
    tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* psHeadOriEst;
} tTovixAlgCoreSpeechenhIccSigenhCombpf;

// Key "CombpfRow%iPos%i", long name "Combiner and postfilter row%i pos%i".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfGetType();

tTovixAlgCoreSpeechenhIccSigenhCombpf* TovixAlgCoreSpeechenhIccSigenhCombpfInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumMicInternal, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iRow, T_INT iPos);
// Inputs [iNumMicInternal][K]; pcOut [K] is always written.
void TovixAlgCoreSpeechenhIccSigenhCombpfProcess(tTovixAlgCoreSpeechenhIccSigenhCombpf* ps,
                                                 tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
                                                 tTovixAlgCoreComplex** ppcMic, T_FLOAT** ppfResEcho,
                                                 T_FLOAT** ppfResFeedback, T_FLOAT** ppfSmoothedMag,
                                                 T_FLOAT** ppfNoiseEstMag, T_BOOL bVoiceActive,
                                                 tTovixAlgCoreComplex* pcOut);
// GUI thread: asks for combiner type iType (0 .. 3) from the next frame on.
// A later request replaces one that has not been taken yet.
void TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(tTovixAlgCoreSpeechenhIccSigenhCombpf* ps, T_INT iType);
// The type the seat runs with from the next frame on: the pending request
// when there is one, otherwise the current type.  For tabs and writers.
T_INT TovixAlgCoreSpeechenhIccSigenhCombpfNextType(const tTovixAlgCoreSpeechenhIccSigenhCombpf* ps);
// Processing thread (process and reset call it first): takes a pending type
// over into the seat, its microphone combination and the copies of the
// blocking matrix, the interference canceller and the residual interference
// estimation, sets the blocking-signal counts and their reciprocal, clears the
// adaptation control's talker detection and derives the postfilter's five
// overestimation factors from the type's dB row.  Nothing without a request.
void TovixAlgCoreSpeechenhIccSigenhCombpfApplyPendingType(tTovixAlgCoreSpeechenhIccSigenhCombpf* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfReset(tTovixAlgCoreSpeechenhIccSigenhCombpf* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfFree(tTovixAlgCoreSpeechenhIccSigenhCombpf* ps);

#endif
