#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_PREPROC_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_PREPROC_H
// Breathing-mask pre-processing: per signal group (loudspeaker reference,
// microphones, radio downlink, TTS) a 100 Hz Butterworth high-pass in place
// and an analysis filterbank whose pre-emphasis is the fixed section
// 1 - 1.1980879 z^-1 + 0.28101024 z^-2 (the post-processing's de-emphasis
// is its exact inverse).  The TTS group runs at the TTS frame shift and
// rate with the main FFT length, so all spectra have the same bin count.
// When the main rate is a whole multiple of the TTS rate that the common
// converter supports (and the frame shifts span the same time), the TTS
// frames are first brought up to the main rate and analysed exactly like
// the main groups, so a TTS spectrum's bin k lies at the frequency of every
// other spectrum's bin k (bTtsAtMainRate); otherwise they are analysed at
// the TTS rate and the top maps their bins onto the main grid.
//
// Keys (no prefix): "PreprocActive", "PreprocAnaFBEnabled",
// "PreprocHighpass{Lsp,Mic,Radio,Tts}Enabled", "PreprocAnafbActive" (the
// reference filterbank's switch, which stands for all four); each high-pass
// reads its own cascade keys under "PreprocHighpass{Lsp,Mic,Radio,Tts}".
#include "core/common/biquad.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/sampleratecon.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Pre-emphasis section b0, b1, b2, a1, a2.
extern const T_FLOAT kTovixBreathmaskPreEmphase[5];
// De-emphasis section b0, b1, b2, a1, a2 (the inverse of the pre-emphasis).
extern const T_FLOAT kTovixBreathmaskDeEmphase[5];

typedef struct tTovixAlgCoreSpeechenhBreathmaskPreproc
{
    T_BOOL bActive;  // "PreprocActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bHighpassLspEnabled;
    T_BOOL bHighpassMicEnabled;
    T_BOOL bHighpassRadioEnabled;
    T_BOOL bHighpassTtsEnabled;
    T_BOOL bAnaFbEnabled;
    T_INT iFftSize;
    T_INT iNumBins;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_FLOAT fSampleRateTts;
    T_INT iFrameshiftTts;
    T_INT iNumMicIn;
    T_INT iNumLspIn;
    T_INT iNumRadioIn;
    T_INT iNumTtsIn;
    T_INT iNumPreDeEmphaseBiquads;
    T_BOOL bLowDelayProcessingEnabled;
    T_FLOAT pfPreEmphaseCoeffs[5];
    T_INT iNumHighpassBiquads;
    tTovixAlgCoreCommonBiquad* psHighpassLsp;
    tTovixAlgCoreCommonBiquad* psHighpassMic;
    tTovixAlgCoreCommonBiquad* psHighpassRadio;
    tTovixAlgCoreCommonBiquad* psHighpassTts;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFbLsp;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFbMic;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFbRadio;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFbTts;
    T_BOOL bTtsAtMainRate;                     // TTS analysed at the main rate (see above)
    tTovixAlgCoreCommonSampleratecon* psUpTts;  // TTS up to the main rate, or null
    T_FLOAT** ppfTtsUp;                        // [iNumTtsIn][iFrameshift] TTS frames at the main rate
} tTovixAlgCoreSpeechenhBreathmaskPreproc;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskPreprocGetType();

tTovixAlgCoreSpeechenhBreathmaskPreproc* TovixAlgCoreSpeechenhBreathmaskPreprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumBins, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFrameshiftTts, T_FLOAT fSampleRateTts, T_INT iNumLspIn, T_INT iNumMicIn, T_INT iNumRadioIn,
    T_INT iNumTtsIn, T_BOOL bLowDelay, T_INT iNumPreDeEmphaseBiquads, T_INT iNumHighpassBiquads);
// Time frames filtered in place; the spectra [rows][iNumBins] are written
// while the analysis runs (else they keep their contents).
void TovixAlgCoreSpeechenhBreathmaskPreprocProcess(tTovixAlgCoreSpeechenhBreathmaskPreproc* ps, T_FLOAT** ppfLspIn,
                                                   T_FLOAT** ppfMicIn, T_FLOAT** ppfRadioIn, T_FLOAT** ppfTtsIn,
                                                   tTovixAlgCoreComplex** ppcLspIn, tTovixAlgCoreComplex** ppcMicIn,
                                                   tTovixAlgCoreComplex** ppcRadioIn, tTovixAlgCoreComplex** ppcTtsIn);
int TovixAlgCoreSpeechenhBreathmaskPreprocReset(tTovixAlgCoreSpeechenhBreathmaskPreproc* ps);
int TovixAlgCoreSpeechenhBreathmaskPreprocFree(tTovixAlgCoreSpeechenhBreathmaskPreproc* ps);

#endif
