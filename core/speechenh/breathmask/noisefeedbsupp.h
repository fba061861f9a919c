#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_NOISEFEEDBSUPP_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_NOISEFEEDBSUPP_H
// Noise, feedback and breathing suppression of the breathing mask: per
// microphone and subband, with R the reference magnitude (the noise
// estimation's smoothed magnitude, or |X| without it),
//   G_nf = max(floor_nf, 1 - (o_n N^2 / (max(0.5, G_prev) + 1e-10) + o_f F^2) / R^2)
//   G_b  = max(floor_b,  1 - o_b B^2 / R^2)
// and the spectrum is multiplied by G_nf G_b (G_prev: last frame's product).
// A term whose estimator is absent or inactive, or whose switch is off, is
// 0.  A bin with R = 0 (or a gain that is not a number) takes its floor when
// its term is positive and 1 otherwise, so no NaN reaches an output.  The
// enhanced microphone 0 is copied to row 0 of the radio uplink and
// recognizer outputs.
// Keys (no prefix): "SigenhMicsigenhNoisefeedbsuppActive",
// "SigenhMicsigenhNoiseFeedbSuppOverest{Noise,Feedback,Breathing}dB",
// "SigenhMicsigenhNoiseFeedbSuppSpectralFloor{Breathing,NoiseFeedback}dB".
#include "core/common/noiseest.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/subband_part.h"

struct tTovixAlgCoreSpeechenhBreathmaskFeedbackest;
struct tTovixAlgCoreSpeechenhBreathmaskBreathdet;

typedef struct tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp : tTovixAlgCoreSpeechenhSubbandPart
{
    T_INT iNumMics;
    T_INT iNumLsps;
    T_FLOAT fOverestNoise;       // linear power factor (file dB)
    T_FLOAT fOverestBreathing;
    T_FLOAT fOverestFeedback;
    T_FLOAT fFloorBreathing;     // linear amplitude (file: dB of attenuation)
    T_FLOAT fFloorNoiseFeedback;
    tTovixAlgCoreCommonNoiseest* psNoiseest;                   // set by the frame; may be null
    tTovixAlgCoreSpeechenhBreathmaskFeedbackest* psFeedbackest;
    tTovixAlgCoreSpeechenhBreathmaskBreathdet* psBreathdet;
    T_BOOL bNoiseSupp;
    T_BOOL bFeedbackSupp;
    T_BOOL bBreathingSupp;
    T_FLOAT** ppfMicPsd;                  // [M][K] reference magnitude R
    T_FLOAT** ppfAttFactorBreath;         // [M][K]
    T_FLOAT** ppfAttFactorNoiseFeedback;  // [M][K] combined gain after a frame
    // The configured values as read (dB; floors as attenuations), converted
    // once at init into the linear fields above.
    T_FLOAT fOverestNoiseDb;
    T_FLOAT fOverestFeedbackDb;
    T_FLOAT fOverestBreathingDb;
    T_FLOAT fFloorBreathingDb;
    T_FLOAT fFloorNoiseFeedbackDb;
} tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppGetType();

tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumMics, T_INT iNumLsps);
// ppcMic [M][K] in place; row 0 of ppcRadioOut and ppcRecognizerOut (each
// may be null) receives microphone 0.  N, S, F, B [M][K]: noise estimate,
// smoothed magnitudes, feedback and breathing estimates (null when absent;
// a term is used only when its estimator is set and active).
void TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppProcess(tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* ps,
                                                          tTovixAlgCoreComplex** ppcMic,
                                                          tTovixAlgCoreComplex** ppcRadioOut,
                                                          tTovixAlgCoreComplex** ppcRecognizerOut,
                                                          T_FLOAT* const* ppfN, T_FLOAT* const* ppfS,
                                                          T_FLOAT* const* ppfF, T_FLOAT* const* ppfB);
int TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppReset(tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* ps);
int TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppFree(tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* ps);

#endif
