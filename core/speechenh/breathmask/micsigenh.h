#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_MICSIGENH_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_MICSIGENH_H
// Microphone signal enhancement of the breathing mask: owns and orders the
// stages that clean the microphone spectra before they go to the radio
// uplink and the recognizer.  Per frame, each stage only when it exists and
// its own bActive is set: noise estimation (the common noise-estimation
// selector, key infix "SigenhMicsigenh"), residual feedback estimation,
// breathing detection, noise/feedback/breathing suppression (which writes
// the enhanced microphone 0 into radio uplink row 0 and recognizer row 0),
// spectral shifting; then, with the noise estimation built, the first
// frame-shift bins of every microphone's noise estimate into the caller's
// noise-estimate rows.
//
// The spectral compression is built and shown but has no per-frame
// operation.
//
// Keys (no prefix): "SigenhMicsisgenhActive" (spelled so),
// "SigenhMicsigenh{Breathdet,Noiseest,Feedbackest,Noisefeedbsupp,
// Specshift,Speccomp}Enabled".
#include "core/common/noiseest.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhBreathmaskBreathdet;
struct tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp;
struct tTovixAlgCoreSpeechenhBreathmaskSpecshift;
struct tTovixAlgCoreSpeechenhBreathmaskSpeccomp;
struct tTovixAlgCoreSpeechenhBreathmaskFeedbackest;

typedef struct tTovixAlgCoreSpeechenhBreathmaskMicsigenh
{
    T_BOOL bActive;  // "SigenhMicsisgenhActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bBreathdetEnabled;
    T_BOOL bFeedbackestEnabled;
    T_BOOL bNoisefeedbsuppEnabled;
    T_BOOL bNoiseestEnabled;
    T_BOOL bSpecshiftEnabled;
    T_BOOL bSpeccompEnabled;
    T_INT iFftSize;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMicIn;
    T_INT iNumLspIn;
    tTovixAlgCoreSpeechenhBreathmaskBreathdet* psBreathdet;
    tTovixAlgCoreCommonNoiseest* psNoiseest;
    tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* psNoisefeedbsupp;
    tTovixAlgCoreSpeechenhBreathmaskSpecshift* psSpecshift;
    tTovixAlgCoreSpeechenhBreathmaskSpeccomp* psSpeccomp;
    tTovixAlgCoreSpeechenhBreathmaskFeedbackest* psFeedbackest;
} tTovixAlgCoreSpeechenhBreathmaskMicsigenh;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType();

tTovixAlgCoreSpeechenhBreathmaskMicsigenh* TovixAlgCoreSpeechenhBreathmaskMicsigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumSubbands,
    T_INT iNumMicIn, T_INT iNumLspIn);
// ppcLspIn [refs][subbands]; ppcMicIn [mics][subbands] in place; row 0 of
// the radio uplink and recognizer spectra written by the suppression;
// ppfNoiseEst [mics][frameshift].  1 when the suppression ran and wrote
// those two rows, else 0.
T_BOOL TovixAlgCoreSpeechenhBreathmaskMicsigenhProcess(tTovixAlgCoreSpeechenhBreathmaskMicsigenh* ps,
                                                     tTovixAlgCoreComplex** ppcLspIn,
                                                     tTovixAlgCoreComplex** ppcMicIn,
                                                     tTovixAlgCoreComplex** ppcRadioOut,
                                                     tTovixAlgCoreComplex** ppcRecognizerOut, T_FLOAT** ppfNoiseEst);
int TovixAlgCoreSpeechenhBreathmaskMicsigenhReset(tTovixAlgCoreSpeechenhBreathmaskMicsigenh* ps);
int TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(tTovixAlgCoreSpeechenhBreathmaskMicsigenh* ps);

#endif
