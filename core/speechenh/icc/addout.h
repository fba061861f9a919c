#ifndef TOVIX_CORE_SPEECHENH_ICC_ADDOUT_H
#define TOVIX_CORE_SPEECHENH_ICC_ADDOUT_H
// Additional outputs of the ICC: the phone (network uplink) outputs and the
// recognizer outputs.  Per frame every output spectrum is mixed from
// selected ICC spectra (outmixer.h), the phone spectra may pass the speaker
// separation (spksep.h), and each group is synthesised by a filterbank of
// its own and may pass a hybrid limiter.
//
// Outputs 0 .. iNumPhoneOut - 1 are the phone outputs, the following
// iNumRecognizerOut the recognizer outputs; keys name an output by its kind
// word ("Phone", "Recog") and its number within the kind.  Keys (no prefix):
// the enables "EnabledAddOutMixer" ..., "ActiveAddOutMixer",
// "AddOutNumberOfMixerInputChannels", "AddOutActive%s%d", "AddOutGain%s%d"
// (dB), the mixer's selection keys, "ActiveSynFbPhoneOut",
// "ActiveSynFbRecognizerOut", the post-processing's de-emphasis keys
// "DeEmphaseBiquad%d..." (shared), "ActiveLimiterPhone",
// "ActiveLimiterRecognizer" and the four limiter thresholds in dB below full
// scale ("SoftlimiterPhoneThreshold", ...), which set the limiter's dB
// fields and its linear factors together.
//
// Threads: processing thread; the tabs write bActive, bActiveAddOutMixer,
// the children's bActive bytes, pbOutputActive, pfOutputGain and the
// selection table as single words, read once per use.
#include "core/common/filterbank_synthesis.h"
#include "core/common/limiter_hybrid.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

struct tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep;

// Planes of ppiAllSelectionParams.
enum
{
    TOVIX_ADDOUT_PLANE_INPUT_ACTIVE = 0,
    TOVIX_ADDOUT_PLANE_INPUT_TYPE = 1,
    TOVIX_ADDOUT_PLANE_SELECTION_MODE = 2,
    TOVIX_ADDOUT_PLANE_MIC_NUMBER = 3,
    TOVIX_ADDOUT_PLANE_TALKER_ROW = 4,
    TOVIX_ADDOUT_PLANE_TALKER_POS = 5,
    TOVIX_ADDOUT_PLANE_LSP_NUMBER = 6,
    TOVIX_ADDOUT_NUM_PLANES = 7,
    // Mixer inputs per output accepted from the file (sizes the table).
    TOVIX_ADDOUT_MAX_MIXER_INPUTS = 64,
    // The module type's table of the selection keys, one entry per plane in
    // plane order (outmixer.h).
    TOVIX_ADDOUT_SELECTION_TABLE = 2,
    // The table of the run switches (the module's, the synthesis
    // filterbanks') and their entries.
    TOVIX_ADDOUT_SWITCHES_TABLE = 3,
    TOVIX_ADDOUT_SWITCH_MODULE = 0,
    TOVIX_ADDOUT_SWITCH_SYNFB_PHONE = 1,
    TOVIX_ADDOUT_SWITCH_SYNFB_RECOGNIZER = 2
};

// bActive (of the head): "ActiveAdditionalOutputs" (the ICC frame's switch of
// this part, read at the end of init); iNumSubbands: the processed subbands
// (columns of the ICC spectra).
typedef struct tTovixAlgCoreSpeechenhIccAddoutput : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_BOOL bEnabledAddOutMixer;
    T_BOOL bEnabledAddOutSpeakerSep;
    T_BOOL bEnabledLimiterPhone;
    T_BOOL bEnabledLimiterRecognizer;
    T_BOOL bEnabledSynFbPhoneOut;
    T_BOOL bEnabledSynFbRecognizerOut;
    T_BOOL bActiveAddOutMixer;
    T_INT iFftSize;
    T_INT iNumBins;      // iFftSize / 2 + 1
    T_INT iNumMicInternal;
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;  // the ICC top's table
    T_INT iNumLspOut;
    T_INT iNumPhoneOut;
    T_INT iNumRecognizerOut;
    T_INT iNumOutputs;  // iNumPhoneOut + iNumRecognizerOut
    T_INT** ppiActMicPerTalkerGlobal;  // the ICC top's, kept only
    T_INT iNumMixerInputs;
    T_BOOL* pbOutputActive;  // [iNumOutputs]
    T_FLOAT* pfOutputGain;   // [iNumOutputs] linear
    // Views of pbOutputActive and pfOutputGain by kind: the phone outputs
    // first, then the recognizer outputs (set with the arrays).
    T_BOOL* pbPhoneOutputActive;
    T_BOOL* pbRecogOutputActive;
    T_FLOAT* pfPhoneOutputGain;
    T_FLOAT* pfRecogOutputGain;
    T_INT*** ppiAllSelectionParams;  // [7][iNumOutputs][iNumMixerInputs]
    // Views of the planes of ppiAllSelectionParams.
    T_INT** ppiInputActive;
    T_INT** ppiInputType;
    T_INT** ppiSelectionMode;
    T_INT** ppiSelectionMicNumber;
    T_INT** ppiSelectionTalkerRow;
    T_INT** ppiSelectionTalkerPos;
    T_INT** ppiSelectionLspNumber;
    tTovixAlgCoreComplex** ppcIccPhoneOutSpec;       // [max(1, iNumPhoneOut)][iNumBins]
    tTovixAlgCoreComplex** ppcIccRecognizerOutSpec;  // [max(1, iNumRecognizerOut)][iNumBins]
    struct tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* psSpeakerSep;
    tTovixAlgCoreCommonLimiterHybrid* psLimiterPhone;
    tTovixAlgCoreCommonLimiterHybrid* psLimiterRecognizer;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynFbPhoneOut;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynFbRecognizerOut;
} tTovixAlgCoreSpeechenhIccAddoutput;

// Key "Addoutput", long name "Additional signal output".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccAddoutputGetType();

tTovixAlgCoreSpeechenhIccAddoutput* TovixAlgCoreSpeechenhIccAddoutputInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_BOOL bLowDelay, T_INT iNumDeEmphaseBiquads, T_INT iNumMicInternal, T_INT iNumRows,
    const T_INT* piNumTalkersPerRow, T_INT iNumLspOut, T_INT iNumPhoneOut, T_INT iNumRecognizerOut,
    T_INT** ppiActMicPerTalkerGlobal);
// Spectra as the ICC top holds them: ppcMicInSpec and ppcMicFeedbackCancSpec
// [iNumMicInternal][iNumSubbands], pppcTalkerSigEnhSpec
// [rows][talkers][iNumSubbands], ppcLspOutUncorrSpec [iNumLspOut][>= iNumSubbands];
// time outputs [iNumPhoneOut][iFrameshift] and [iNumRecognizerOut][iFrameshift].
void TovixAlgCoreSpeechenhIccAddoutputProcess(tTovixAlgCoreSpeechenhIccAddoutput* ps,
                                              tTovixAlgCoreComplex** ppcMicInSpec,
                                              tTovixAlgCoreComplex** ppcMicFeedbackCancSpec,
                                              tTovixAlgCoreComplex*** pppcTalkerSigEnhSpec,
                                              tTovixAlgCoreComplex** ppcLspOutUncorrSpec, T_FLOAT** ppfPhoneOut,
                                              T_FLOAT** ppfRecognizerOut);
int TovixAlgCoreSpeechenhIccAddoutputReset(tTovixAlgCoreSpeechenhIccAddoutput* ps);
int TovixAlgCoreSpeechenhIccAddoutputFree(tTovixAlgCoreSpeechenhIccAddoutput* ps);

// Kind word and number within the kind of output n.
const char* TovixAlgCoreSpeechenhIccAddoutputKind(const tTovixAlgCoreSpeechenhIccAddoutput* ps, T_INT n);
T_INT TovixAlgCoreSpeechenhIccAddoutputNumberInKind(const tTovixAlgCoreSpeechenhIccAddoutput* ps, T_INT n);

#endif
