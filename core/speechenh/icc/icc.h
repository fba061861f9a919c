#ifndef TOVIX_CORE_SPEECHENH_ICC_ICC_H
#define TOVIX_CORE_SPEECHENH_ICC_ICC_H
// In-car communication (ICC) top: owns the subband buffers between the ICC's
// parts and runs them once per ICC frame in a fixed chain: pre-processing,
// feedback estimation, signal enhancement per seat, splitter and equaliser,
// post-processing with the synthesis filterbank, phone post-processing.
// Each part can be switched off in "speechenh_icc.ini"; a part that is off
// (or not built yet: phone signal enhancement) is bridged with a plain copy, zeros
// or quiet noise (uniform in [-1e-10, 1e-10) per component), so the parts
// after it always see defined spectra.
//
// Sizes: every buffer is sized at init from the FFT length ("IccFftOrder"),
// the processed subbands (from "IccProcessingBandwidth" or the decimation
// grid), the channel counts and the seat rows.  A count of 0 switches the
// parts that depend on it off with a level-2 warning; a negative count or
// one that would size an unusable buffer is refused (level 3, init fails).
//
// Keys: one key per setting.  The reader also accepts the other spelling of
// three settings as files written earlier carry them: "EnabledPostprocPhone"
// for "EnabledPostProcPhone", "ActiveSynFBPhone" for "ActivePhonePreproc" and
// "ActivePreprocBeamformer" for "ActivePreprocFixedbf".  The hardware
// buttons are created by "EnabledHwButtons", the key the ICC text writes.
//
// Threads: processing thread only; tabs and SAL clients write run switches
// and the post-processing's requests, each read once per frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/phonepostproc.h"
#include "core/speechenh/icc/phonesigenh.h"
#include "core/speechenh/icc/postproc.h"
#include "core/speechenh/icc/preproc.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "core/speechenh/icc/splittereq/splittereq.h"

struct tTovixAlgCoreSpeechenhIccAddoutput;
struct tTovixAlgCoreSpeechenhIccFctest;

// bActive (of the head): "ActiveICC"; iNumSubbands: the processed subbands.
typedef struct tTovixAlgCoreSpeechenhIcc : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_BOOL bEnabledPreproc;
    T_BOOL bEnabledFeedbackest;
    T_BOOL bEnabledSigenh;
    T_BOOL bEnabledSplitterEq;
    T_BOOL bEnabledPostproc;
    T_BOOL bEnabledAdditionalOutputs;
    T_BOOL bEnabledFeedbackCancellationTest;
    T_BOOL bEnabledPhonesigenh;
    T_BOOL bEnabledPostProcPhone;
    T_BOOL bEnabledHwbuttons;
    T_INT iFftOrder;
    T_INT iNumBins;  // iFftOrder / 2 + 1
    T_BOOL bLowDelayFilterbanks;
    T_FLOAT fNetworkSampleRateExternal;  // kept for other users of the struct
    T_INT iNetworkFrameshiftExternal;    // kept for other users of the struct
    T_FLOAT fProcessingBandwidth;        // Hz
    T_INT iNumMicIn;
    T_INT iNumMicInternal;
    T_INT iNumRefIn;
    T_INT iNumPhoneIn;
    T_INT iNumLspOut;
    T_INT iNumNetworkOut;
    T_INT iNumRecognizerOut;
    T_INT iNumPhoneLspOut;
    T_INT iNumExternalTalker;
    T_INT iNumRefFbEc;              // feedback/echo references as read (piNumReferenceInternal[0])
    T_INT iNumRefMusic;             // music references as read (piNumReferenceInternal[1])
    T_INT* piNumReferenceInternal;  // [2]: feedback/echo references, music references
    T_INT iNumRows;                 // seat rows
    T_INT* piNumTalkersPerRow;      // [iNumRows]
    T_INT* piNumListenersPerRow;    // [iNumRows]
    T_INT iPreDeEmphaseNumBiquads;
    T_INT** ppiActMicPerTalkerGlobal;  // [rows][talkers of the row], filled by the parts
    T_BOOL bFbDecEnabled;
    T_FLOAT fMainCutoffFreq;
    T_FLOAT fDecFactor;
    T_INT iNumNeighboringBins;
    T_BOOL bDemoMode;
    tTovixAlgCoreSpeechenhIccSiganaResults sMicAnalysis;
    tTovixAlgCoreSpeechenhIccSiganaResults sRefAnalysis;
    // Subband buffers [rows][bins].
    tTovixAlgCoreComplex** ppcReferenceSpec;            // [iNumRefIn][iNumBins]
    tTovixAlgCoreComplex*** pppcReferenceSpecInternal;  // [2][piNumReferenceInternal[g]][iNumBins]
    tTovixAlgCoreComplex** ppcMicInSpec;                // [iNumMicInternal][iNumSubbands]
    tTovixAlgCoreComplex** ppcExtTalkSpec;              // [iNumExternalTalker][iNumBins]
    tTovixAlgCoreComplex** ppcPhoneInSpec;              // [iNumPhoneIn][iNumBins]
    tTovixAlgCoreComplex** ppcPhoneSigEnhSpec;          // [iNumPhoneLspOut][iNumBins]
    tTovixAlgCoreComplex** ppcMicFeedbackCancSpec;      // [iNumMicInternal][iNumSubbands]
    tTovixAlgCoreComplex*** pppcTalkerSigEnhSpec;       // [rows][talkers][iNumSubbands]
    tTovixAlgCoreComplex** ppcLspEqSpec;                // [iNumLspOut][iNumBins]
    tTovixAlgCoreComplex** ppcLspOutSpec;               // [iNumLspOut][iNumBins]
    tTovixAlgCoreComplex** ppcLspOutUncorrSpec;         // [iNumLspOut][iNumBins]
    T_FLOAT** ppfResidualFeedbackEstSpec;               // [iNumMicInternal][iNumSubbands]
    T_FLOAT** ppfResiudalEchoEstSpec;                   // [iNumMicInternal][iNumSubbands]
    T_BOOL bEchoThresholdExceeded;
    T_BOOL** ppbVoiceActive;        // [rows][talkers]
    T_BOOL* pbDecorrNoiseInjection;  // [iNumSubbands]
    T_FLOAT** ppfNoiseEstMag;  // the signal enhancement's noise estimation, or null
    T_FLOAT** ppfSmoothedMag;
    // Parts (null when not created).
    tTovixAlgCoreSpeechenhIccPreproc* psPreproc;
    tTovixAlgCoreSpeechenhIccFeedbackest* psFeedbackest;
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh;
    tTovixAlgCoreSpeechenhIccSplitterEq* psSplitterEq;
    tTovixAlgCoreSpeechenhIccPostproc* psPostproc;
    tTovixAlgCoreSpeechenhIccPhonepostproc* psPostprocPhone;
    tTovixAlgCoreSpeechenhIccPhonesigenh* psPhonesigenh;
    struct tTovixAlgCoreSpeechenhIccAddoutput* psAddoutput;
    struct tTovixAlgCoreSpeechenhIccFctest* psFctest;
    struct tTovixAlgCoreSpeechenhIccHwbuttons* psHwbuttons;
    // Talkers over all rows (the splitter bridge's cycle).
    T_INT iNumTalkersTotal;
} tTovixAlgCoreSpeechenhIcc;

// Key "Icc", long name "In-car communication".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccGetType();
// The run switch "Active<part>" the frame reads into a built part's bActive
// (the first member of every part), under the part's name as prefix.
const tTovixAlgCoreParamTable* TovixAlgCoreSpeechenhIccPartSwitchTable();

// The given counts, frame shift and rate are the defaults of the keys; the
// caller reads the counts, frame shift and rate back afterwards.
tTovixAlgCoreSpeechenhIcc* TovixAlgCoreSpeechenhIccInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumRefIn,
                                                        T_INT iNumPhoneIn, T_INT iNumLspOut, T_INT iNumPhoneOut,
                                                        T_INT iNumRecognizerOut);
// Time-domain frames [channels][iFrameshift] at fSampleRate; the microphone,
// reference and phone frames are high-passed in place by the
// pre-processing.  The four outputs are written.
void TovixAlgCoreSpeechenhIccProcess(tTovixAlgCoreSpeechenhIcc* ps, T_FLOAT** ppfMic, T_FLOAT** ppfRef,
                                     T_FLOAT** ppfPhone, T_FLOAT** ppfLspOut, T_FLOAT** ppfNetworkOut,
                                     T_FLOAT** ppfRecognizerOut, T_FLOAT** ppfPhoneLspOut);
int TovixAlgCoreSpeechenhIccReset(tTovixAlgCoreSpeechenhIcc* ps);
int TovixAlgCoreSpeechenhIccFree(tTovixAlgCoreSpeechenhIcc* ps);

#endif
