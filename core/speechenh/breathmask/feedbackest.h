#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_FEEDBACKEST_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_FEEDBACKEST_H
// Residual feedback estimation of the breathing mask: per loudspeaker and
// microphone a fixed path model (pre-delay in frames, coupling per subband,
// exponential decay) applied to the L1 magnitudes of the loudspeaker
// reference spectra:
//   est[l][m][k] = coupling[l][m][k] * |X_l(n - d_lm)|_1[k] + decay * est[l][m][k]
// summed over the loudspeakers per microphone (ppfFeedbackEstMic).
// The model of pair (l, m) comes from "parameters/residual_feedback_lsp%d_mic%d.par"
// ("PreDelay" ms, "CouplingFactor<k>" dB, "ReverberationTime<k>" ms).
// Pre-delays are capped at 1 s; every decay factor is below 1: a missing
// decay key takes the decay of a 100 ms reverberation, keys that would not
// decay (>= 0 dB/s, reverberation times <= 0) are refused with a warning.
// Keys (no prefix): "SigenhMicsigenhFeedbackestActive",
// "SigenhMicsigenhFeedbackestReverberationActive",
// "SigenhMicsigenhFeedbackestDecayFactorLsp%iMic%i" (dB/s).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/subband_part.h"

typedef struct tTovixAlgCoreSpeechenhBreathmaskFeedbackest : tTovixAlgCoreSpeechenhSubbandPart
{
    T_INT iNumMics;
    T_INT iNumLsps;
    T_INT* piPosInDelay;          // [L]
    T_INT** ppiDelayInFrames;     // [L][M]
    T_INT* piMaxDelay;            // [L] ring length: 2 x largest delay + 1
    T_BOOL bReverberation;
    T_FLOAT** ppfDecayFactor;     // [L][M] per frame (reverberation off)
    T_FLOAT*** pppfDecayFactor;   // [L][M][K] per frame (reverberation on)
    T_FLOAT*** pppfCouplingFactor;       // [L][M][K] linear
    T_FLOAT*** pppfLspPsdBuffer;         // [L][longest ring][K]
    T_FLOAT*** pppfFeedbackEstLspToMic;  // [L][M][K]
    T_FLOAT** ppfFeedbackEstMic;         // [M][K]
    T_INT iLongestRing;
} tTovixAlgCoreSpeechenhBreathmaskFeedbackest;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskFeedbackestGetType();

tTovixAlgCoreSpeechenhBreathmaskFeedbackest* TovixAlgCoreSpeechenhBreathmaskFeedbackestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumMics, T_INT iNumLsps);
// ppcLsp [L][K].
void TovixAlgCoreSpeechenhBreathmaskFeedbackestProcess(tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps,
                                                       tTovixAlgCoreComplex** ppcLsp);
int TovixAlgCoreSpeechenhBreathmaskFeedbackestReset(tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps);
int TovixAlgCoreSpeechenhBreathmaskFeedbackestFree(tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps);

#endif
