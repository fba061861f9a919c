#ifndef TOVIX_CORE_SPEECHENH_ICC_PREPROC_H
#define TOVIX_CORE_SPEECHENH_ICC_PREPROC_H
// ICC pre-processing, the first stage of the ICC frame: signal analysis of
// the microphone and reference frames, 100 Hz high-passes (in place on the
// caller's frames), analysis filterbanks, the internal microphone channels
// (fixed beamformer, or a copy of the first microphones), the microphone
// calibration and the reference selection into feedback/echo and music
// references.  A stage that does not run leaves quiet noise (uniform in
// [-1e-10, 1e-10) per component) where it would have written spectra.
//
// Keys (no prefix): "Enabled..." per child (fixed at init), "Active..." run
// switches read after each child, "HighpassMicNumBiquads" and its siblings,
// "PreEmphaseNumBiquads", "EnabledPhonesigenh" (without phone signal
// enhancement the phone high-pass and filterbank are not needed),
// "PreProcRefSigSelFbEcRefOut%dInMap" / "PreProcRefSigSelMusicRefOut%dInMap".
// The fixed beamformer's run switch is "ActivePreprocFixedbf"; the reader
// also accepts "ActivePreprocBeamformer", as files written earlier carry it.
#include "core/common/biquad.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/sigsel.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/calibration.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/preproc_fixedbf.h"
#include "core/speechenh/icc/sigana.h"

typedef struct tTovixAlgCoreSpeechenhIccPreproc : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_BOOL bEnabledHighpassMic;
    T_BOOL bEnabledHighpassRef;
    T_BOOL bEnabledHighpassPhone;
    T_BOOL bEnabledSignalAnaMic;
    T_BOOL bEnabledSignalAnaRef;
    T_BOOL bEnabledAnaFBMic;
    T_BOOL bEnabledAnaFBRef;
    T_BOOL bEnabledAnaFBPhone;
    T_BOOL bEnabledCalibration;
    T_BOOL bEnabledRefSigSel;
    T_BOOL bEnabledBeamform;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumMicIn;
    T_INT iNumMicInternal;
    T_INT iNumRefIn;
    T_INT iNumPhoneIn;
    T_INT iHighpassMicNumBiquads;
    T_INT iHighpassRefNumBiquads;
    T_INT iHighpassPhoneNumBiquads;
    T_INT iPreEmphaseNumBiquads;
    T_BOOL bEnabledPhonesigenh;  // read only to decide the phone stages
    const T_INT* piNumRefSigSelOutChannels;  // [2]: echo-and-feedback, music reference outputs (the ICC top's counts)
    tTovixAlgCoreSpeechenhIccSiganaResults* psMicAnalysis;  // the ICC top's records
    tTovixAlgCoreSpeechenhIccSiganaResults* psRefAnalysis;
    tTovixAlgCoreComplex** ppcMicSpecAna;  // [iNumMicIn][iNumBins]
    tTovixAlgCoreComplex** pppcRefSigSelIn[1];  // the caller's rows, set at process time
    tTovixAlgCoreSpeechenhIccSigana* psSiganaMic;
    tTovixAlgCoreSpeechenhIccSigana* psSiganaRef;
    tTovixAlgCoreCommonBiquad* psHighpassMic;
    tTovixAlgCoreCommonBiquad* psHighpassRef;
    tTovixAlgCoreCommonBiquad* psHighpassPhone;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFBMic;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFBRef;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFBPhone;
    tTovixAlgCoreSpeechenhIccCalibration* psCalibration;
    tTovixAlgCoreCommonSigsel* psRefSigSel;
    tTovixAlgCoreSpeechenhIccFixedbf* psFixedbf;
} tTovixAlgCoreSpeechenhIccPreproc;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPreprocGetType();

// Null after the level-3 message of the child that failed.
tTovixAlgCoreSpeechenhIccPreproc* TovixAlgCoreSpeechenhIccPreprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreSpeechenhIccSiganaResults* psMicAnalysis,
    tTovixAlgCoreSpeechenhIccSiganaResults* psRefAnalysis, T_INT iFftSize, T_INT iNumSubbands, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumMicInternal, T_INT iNumRefIn, T_INT iNumPhoneIn,
    T_BOOL bLowDelay, T_INT iPreEmphaseNumBiquads, const T_INT* piNumReferenceInternal);
// Frames [channels][iFrameshift] (high-passed in place); spectra out as the
// ICC top's buffers: microphones [iNumMicInternal][iNumSubbands], phone
// [iNumPhoneIn][iNumBins], references [iNumRefIn][iNumBins], internal
// references [2][piNumReferenceInternal[g]][iNumBins].
void TovixAlgCoreSpeechenhIccPreprocProcess(tTovixAlgCoreSpeechenhIccPreproc* ps, T_FLOAT** ppfMic, T_FLOAT** ppfRef,
                                            T_FLOAT** ppfPhone, tTovixAlgCoreComplex** ppcMicInSpec,
                                            tTovixAlgCoreComplex** ppcPhoneInSpec,
                                            tTovixAlgCoreComplex** ppcReferenceSpec,
                                            tTovixAlgCoreComplex*** pppcReferenceSpecInternal);
int TovixAlgCoreSpeechenhIccPreprocReset(tTovixAlgCoreSpeechenhIccPreproc* ps);
int TovixAlgCoreSpeechenhIccPreprocFree(tTovixAlgCoreSpeechenhIccPreproc* ps);

#endif
