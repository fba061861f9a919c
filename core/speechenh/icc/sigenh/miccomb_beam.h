#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_MICCOMB_BEAM_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_MICCOMB_BEAM_H
// Front of the beamforming combiner types (1 to 3) of a seat's microphone
// combination: the delay compensation aligns the seat's microphones on the
// talker with the localisation's pairwise delays (a phase shift per
// subband), optionally around the microphone nearest the middle of the delay
// spread; the fixed beamformer then picks the microphone with the best
// broadband SNR until the seat's talker has once been heard alone, and from
// then on sums the used, long-term stationary microphones with equal or
// SNR-dependent noise-equalised weights.  The magnitude spectra handed to the
// postfilter (residual feedback, residual echo, instationary noise) follow
// the same selection or weights.
//
// Sign convention: ppfIccDelayEst[i][j] is the delay of microphone i+j+1
// relative to microphone i in samples as the localisation stores it (a
// microphone lagging by d is stored as -d); bin k of a microphone with the
// applied delay d is multiplied by exp(-j 2 pi k d / N), so a stored -d
// advances the lagging microphone by d samples.
//
// K subbands, N FFT length, M microphones, U used microphones (table 0 of
// the combination's use tables), r = M / 2.  Keys carry the seat
// ("CombpfRow%dPos%dMiccomb...", empty prefix).  Process allocates, locks and
// logs nothing.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/sigenh/talker_activity.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftOrder;              // N
    T_INT iMicPerTalker;          // M
    T_INT iDelayRefMic;           // reference of the delay correction
    T_FLOAT fDelayCorrThreshold;  // samples a new reference must be nearer the middle by
    T_BOOL bDelayCorr;
    T_FLOAT* pfDelayMic;          // [M] applied delay per microphone, samples
    T_FLOAT* pfDelayDistance;     // [M] distance from the middle of the delay spread, samples
    tTovixAlgCoreComplex* pcDelayTerm;  // [K] phase term of the microphone being processed
    T_BOOL** ppbMiccombMicsUsed;  // borrowed; table 0 is used
} tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay;

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iWeightType;            // 0 equal weights, 1 SNR weights
    T_BOOL bBeamformingStarted;   // the seat's talker was heard alone once
    T_INT iFftOrder;
    T_INT iMicPerTalker;          // M
    T_INT iNumMicsUsed;           // U
    T_INT iRefMic;                // r
    T_BOOL** ppbMiccombMicsUsed;  // borrowed
    T_FLOAT* pfFixedbfSnrBBInst;  // [U] broadband SNR of the frame
    T_FLOAT* pfFixedbfSnrBB;      // [U] smoothed broadband SNR
    T_FLOAT* pfFixedbfSnrInstAvg; // [K]
    T_FLOAT* pfFixedbfNoiseAvg;   // [K] rms noise magnitude over the microphones
    T_FLOAT** pfFixedbfSnrInst;   // [U][K] normalised SNR weights of the frame
    T_FLOAT** pfFixedbfSnr;       // [U][K] smoothed SNR weights
    T_FLOAT** ppfWeightFilter;    // [U][K] applied weights
    T_FLOAT** ppfCalibFilter;     // [U][K] noise-equalising gains
    T_FLOAT** ppfNoiseMag;        // [U][K] noise magnitudes of noise frames
} tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf;

// Key "Miccomb Delay", long name "Miccomb Delay compensation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayGetType();
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iMicPerTalker, T_INT iRow,
    T_INT iPos, T_BOOL** ppbMicsUsed);
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayProcess(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay* ps,
                                                             tTovixAlgCoreComplex** ppcMic, T_FLOAT** ppfIccDelayEst,
                                                             tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay* ps);

// Key "Miccomb Fixedbf", long name "Miccomb Fixed beamformer".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfGetType();
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iMicPerTalker,
    T_INT iNumMicsUsed, T_BOOL** ppbMicsUsed, T_INT iRefMic, T_INT iRow, T_INT iPos);
// iNumMics (n) counts the used microphones that are not long-term
// instationary, fInvNumMics is 1/n; with n = 0 microphone r passes through.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfProcess(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
    tTovixAlgCoreComplex** ppcIn, T_FLOAT** ppfSmoothedMag, T_FLOAT** ppfNoiseEstMag,
    const T_BOOL* pbInstatNoiseLongTerm, tTovixAlgCoreComplex* pcOut, T_FLOAT** ppfResFeedback, T_FLOAT** ppfResEcho,
    T_FLOAT** ppfInstatNoiseSpec, T_FLOAT* pfInstatSpecMagTalker, T_FLOAT* pfResidualFeedbackEstMagTalker,
    T_FLOAT* pfResidualEchoEstMagTalker, T_BOOL bVoiceActive, T_BOOL** ppbInstatNoiseShortTerm,
    T_BOOL* pbComfortNoiseInjectionTalker, T_INT iNumMics, T_FLOAT fInvNumMics);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf* ps);

#endif
