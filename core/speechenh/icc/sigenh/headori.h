#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_HEADORI_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_HEADORI_H
// Head orientation estimation of one seat: the feature front end only.  The
// seat's microphone spectra go through a recursive Wiener noise reduction
// (signal magnitudes Sm, noise magnitudes Nn), their magnitudes (|re| + |im|)
// are smoothed at 300 dB/s, mapped to B mel bands and turned into dB: one
// mel spectrum in dB per microphone and frame, ppfMicMelEnhSmoothedMagdB.
// No mapping from these features to an azimuth exists, so both output
// angles are 0 after every processed frame.  The seat calls process only in
// frames in which its talker speaks.
//
// With the ICC's filterbank decimation the K subbands are not uniformly
// spaced, so the mel bands (upper frequency K/N fs) are approximate there.
//
// Key "CombpfRow%dPos%dHeadOriEstNumMelBands" (empty prefix), checked so that
// every mel band has weight (no -inf feature).  The noise reduction's switch,
// overestimation and spectral floor, which its tab edits, are read under the
// seat's prefix as well ("ActiveSigenhCombpfRow%dPos%dHeadOriEstNoisered",
// "...HeadOriEstNoiseredOverestNoiseIndB" -60 .. 20 dB,
// "...HeadOriEstNoiseredSpectralFloorIndB" 0 .. 80 dB); without them the noise
// reduction keeps its own defaults.  Process allocates, locks and logs
// nothing.
//
// The noise reduction's spectral floor that process applies is handed over
// at frame boundaries: a tab sets psNoisered->pfSpectralFloor (the builder's
// copy) and then commits it; the next frame takes the whole committed set.
#include "core/common/mel_filterbank.h"
#include "core/common/noisered.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/sigenh/value_set.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftSize;           // N
    T_INT iNumMics;           // M
    T_INT iNumMelBands;       // B
    T_FLOAT fMagSmoothTimeConst;  // dB/s, 300
    T_FLOAT fMagSmoothing;        // alpha per frame
    tTovixAlgCoreComplex** ppcMicEnhSpec;      // [M][K] noise-reduced spectra
    T_FLOAT** ppfMicEnhMag;                    // [M][K] stays 0
    T_FLOAT** ppfMicEnhSmoothedMag;            // [M][K]
    T_FLOAT** ppfMicMelEnhSmoothedMag;         // [M][B]
    T_FLOAT** ppfMicMelEnhSmoothedMagdB;       // [M][B] the features
    T_FLOAT* pfMicsMelPowerRatio;              // [B] stays 0
    tTovixAlgCoreCommonNoiseredWienerRec* psNoisered;
    tTovixAlgCoreCommonMelFilterbank* psMelfb;
    tTovixSigenhValueSetSwap sFloorSwap;       // the floor [K] in use by process
} tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest;

// Key "Headorientationest", long name "Head orientation estimation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestGetType();
tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestInit(
    tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, const tTovixAlgCoreConfig* psConfig,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumSubbands, T_INT iNumMics, T_INT iRow,
    T_INT iPos);
// X [M][K], Sm and Nn [M][K]; pfAngles [2] set to 0.
void TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestProcess(
    tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* ps, tTovixAlgCoreComplex** ppcMic,
    T_FLOAT** ppfSmoothedMag, T_FLOAT** ppfNoiseEstMag, T_FLOAT* pfAngles);
// Builder side (not the processing thread): hands the noise reduction's
// pfSpectralFloor over to the next frame as one set.  0, or 1 when the set
// could not be allocated (the frames keep the previous one).
int TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestCommitSpectralFloor(
    tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestReset(tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestFree(tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* ps);

#endif
