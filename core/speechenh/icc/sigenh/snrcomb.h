#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_SNRCOMB_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_SNRCOMB_H
// SNR-based combination (combiner type 0 of a seat's microphone
// combination): one quality score per microphone, in dB, moved by a fixed
// step per frame towards the mean mel-band SNR while the seat's talker speaks
// and lowered while the microphone is flagged long-term instationary; the
// microphone with the best score (with hysteresis) is passed through, and in
// subbands where it is hit by short-term instationary noise the best
// undisturbed microphone stands in.  The magnitudes of the chosen microphone
// go with it; a comfort-noise flag per subband marks disturbed output.
//
// K subbands, M microphones, L mel bands, R frameshift, fs sample rate.
// Keys carry the seat ("CombpfRow%dPos%dMiccombSnrcomb...", empty prefix).
//
// The mel-band weights of the quality score are handed over at frame
// boundaries: a tab sets pfFeatureWeights and then commits them; the next
// frame takes the whole committed set.  Process allocates, locks and logs
// nothing.
#include "core/common/mel_filterbank.h"
#include "core/common/noisered.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/sigenh/talker_activity.h"
#include "core/speechenh/icc/sigenh/value_set.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftOrder;
    T_INT iMicPerTalker;    // M
    T_INT iMethod;          // 1 adaptive, otherwise the standard microphone stays
    T_INT iActiveMicPerTalker;
    T_FLOAT** ppfFeatures;       // [M][L] band SNRs in dB, clamped
    T_FLOAT* pfFeatureWeights;   // [L] the builder's copy (init, tabs)
    T_BOOL* pbSpeechActivity;    // [M]
    T_FLOAT fActMinSnr;          // linear (key in dB)
    T_FLOAT fActThresholdSnr;    // % of the bands
    T_FLOAT fActThresholdBands;  // L * % / 100
    T_FLOAT* pfQualityScore;     // [M] dB
    T_FLOAT fQualityMinSnr;      // dB
    T_FLOAT fQualityMaxSnr;      // dB
    T_FLOAT fScoreSmoothing;     // dB per frame (key in dB/s)
    T_FLOAT fInstatPenalty;      // dB per frame (key in dB/s)
    T_FLOAT fHysteresisFactor;   // 10^(-dB/10)
    T_FLOAT fHysteresisSnr;      // dB
    T_INT iNumMelBands;          // L
    T_FLOAT fInvNumMelBands;
    T_BOOL bBinReplacement;
    T_FLOAT fComfortNoiseScore;
    T_INT iComfortNoiseStartFrames;
    T_FLOAT** ppfMicSmoothedMel;  // [M][L]
    T_FLOAT** ppfFeedbackestMel;  // [M][L]
    T_FLOAT** ppfNoiseestMel;     // [M][L]
    tTovixAlgCoreCommonMelFilterbank* psMelfb;
    tTovixAlgCoreCommonNoiseredFeedbackSupp* psNoisered;
    T_INT iRow, iPos;
    // The weights in use by process.
    tTovixSigenhValueSetSwap sWeightsSwap;
    // As the file gives them (init turns them into the values above, the
    // suppression's go to psNoisered when a list is read).
    T_FLOAT fActMinSnrdB;            // dB
    T_FLOAT fScoreSmoothingdBs;      // dB/s
    T_FLOAT fInstatPenaltydBs;       // dB/s
    T_BOOL bNoiseFeedbackSupp;
    T_BOOL bNoiseSupp;
    T_BOOL bFeedbSupp;
    T_FLOAT fOverestNoisedB;
    T_FLOAT fOverestFeedbdB;
    T_FLOAT fSpectralFloordB;
} tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb;

// Key "Miccomb snrcomb", long name "Miccomb SNR-based combination".  Tables
// (under the seat's prefix "CombpfRow<r>Pos<p>"): the settings, the mel-band
// weights.
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombGetType();

// Null on failure.  NumMelBands outside 1 .. max(1, K / 2) is replaced
// (level-2 warning): more bands than that leave mel bands without a bin.
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iMicPerTalker, T_INT iRow, T_INT iPos);
// Builder side (not the processing thread): hands pfFeatureWeights over to
// the next frame as one set.  0, or 1 when the set could not be allocated
// (the frames keep the previous one).
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombCommitFeatureWeights(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps);
// The talker-activity record is handed but not read.  Comfort flags need the
// core's frame counter above the first half second.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombProcess(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
    T_BOOL bVoiceActive, tTovixAlgCoreComplex** ppcMic, tTovixAlgCoreComplex* pcMiccombOut, T_FLOAT** ppfSmoothedMag,
    T_FLOAT** ppfNoiseEstMag, T_BOOL** ppbInstatNoiseShortTerm, const T_BOOL* pbInstatNoiseLongTerm,
    T_FLOAT** ppfResFeedback, T_FLOAT** ppfResEcho, T_FLOAT** ppfInstatNoiseSpec, T_FLOAT* pfInstatSpecMagTalker,
    T_FLOAT* pfResidualFeedbackEstMagTalker, T_FLOAT* pfResidualEchoEstMagTalker,
    T_BOOL* pbComfortNoiseInjectionTalker);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps);

#endif
