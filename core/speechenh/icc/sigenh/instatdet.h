#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_INSTATDET_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_INSTATDET_H
// Instationarity detection of one seat: wind buffets and contact noise reach
// one microphone much more strongly than its neighbours.  Every microphone's
// smoothed mel level (dB) is compared with the reference, the minimum over
// the seat's microphones after a slow offset compensation of the microphone
// gains (learned while a per-microphone VAD sees the microphone above its
// noise and residual feedback).  A coherence test between neighbouring
// microphones estimates wind noise.  Per frame it writes, for every
// microphone m: the instationary noise magnitude S[m][k], the comfort-noise
// decisions D[m][k] (widened by E bins above and E - 1 below each run), and
// the long-term decision L[m] (score above its threshold), which the seat
// hands to the microphone combination and the localisation.
//
// The wind detection range is kept inside the K bins the seat receives
// (K may be bandwidth-limited below N/2 + 1) with low <= high, in init and
// again in every frame (the tab writes the bins).  With the filterbank
// decimation of the ICC the K subbands are not uniformly spaced, so every
// frequency given in Hz here (wind range, comfort-noise extension, mel upper
// frequency K/N fs) is approximate in that mode.
//
// Keys under the seat's prefix "CombpfRow<r>Pos<p>" (one table).  Process
// allocates, locks and logs nothing.
#include "core/common/mel_filterbank.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftSize;          // N
    T_INT iNumMics;          // M
    T_FLOAT fNumMicsInv;
    T_INT iNumMelBands;      // B
    T_FLOAT fNumMelBandsInv;
    T_BOOL bActiveWindNoiseEst;
    T_FLOAT fWindEstPsdSmoothConst;          // dB/s
    T_FLOAT fWindEstPsdSmoothDecay;          // d per frame
    T_FLOAT fWindEstPsdNormSpeechThreshold;
    T_FLOAT fWindEstDetectRangeLowHz;
    T_INT iWindEstDetectRangeLowBin;
    T_FLOAT fWindEstDetectRangeHighHz;
    T_INT iWindEstDetectRangeHighBin;
    T_FLOAT fWindEstDetectRangeNorm;         // 1 / (high - low + 1)
    T_FLOAT fWindEstDetectThreshold;
    T_FLOAT fWindEstWeight;
    T_FLOAT fWindEstDetectThresholdSbb;
    T_BOOL bActiveOffsetCorr;
    T_FLOAT fOffsetVadMinSNR;                // dB
    T_FLOAT fOffsetVadMinSFR;                // dB
    T_FLOAT fOffsetVadActThreshold;          // fraction of the bands
    T_FLOAT fOffsetCorrChange;               // dB per frame
    T_FLOAT fOffsetCorrMaxCorr;              // dB
    T_FLOAT fSmoothingTimeConstant;          // dB/s
    T_FLOAT fSmoothing;                      // alpha per frame
    T_BOOL bPrevBandInstat;
    T_FLOAT fThresholdDiff;                  // dB
    T_FLOAT fComfortNoiseThreshold;          // dB
    T_INT iComfortNoiseExtension;            // bins
    T_FLOAT fInstatDetThreshold;             // dB
    T_FLOAT fScoreLowerLimit;
    T_FLOAT fScoreUpperLimit;
    T_FLOAT fScoreThreshold;
    T_FLOAT fScoreIncrement;                 // per frame
    T_FLOAT fScoreDecrement;                 // per frame
    tTovixAlgCoreComplex*** pppcCpsdSmooth;  // [M][M][K]; row i uses entries 0 .. M-1-i
    T_FLOAT** ppfCpsdSmoothAbs;              // [3][K] scratch
    T_FLOAT** ppfCpsdSmoothNorm;             // [M][K] 1 - normalised cross-spectrum
    T_FLOAT* pfWindNoiseDetect;              // [M]
    T_FLOAT** ppfWindNoiseMag;               // [M][K]
    T_FLOAT** ppfMicFeedbackRedMelMag;       // [M][K] |X|
    T_FLOAT** pfMicInMelMag;                 // [M][B] dB
    T_FLOAT** pfMicInMelMagSmoothed;         // [M][B] linear
    T_FLOAT** ppfNoiseMelMag;                // [M][B] dB
    T_FLOAT** ppfFeedbackMelMag;             // [M][B] dB
    T_FLOAT* pfMicMeanMelMag;                // [B] dB
    T_BOOL* pbVADperMic;                     // [M]
    T_FLOAT** ppfOffsetCorr;                 // [M][B] dB
    T_BOOL** ppbShortTermDecisionMel;        // [M][B]
    T_FLOAT* pfReferenceMelMag;              // [B] dB
    T_FLOAT* pfScore;                        // [M]
    tTovixAlgCoreCommonMelFilterbank* psMelfb;
    // As the file gives them (init turns them into the values above).
    T_FLOAT fOffsetVadActThresholdPercent;   // percent of the bands
    T_FLOAT fOffsetCorrChangedBs;            // dB/s
    T_INT iComfortNoiseExtensionHz;          // Hz
    T_FLOAT fScoreIncrementPercent;          // percent of the score range per second
    T_FLOAT fScoreDecrementPercent;          // percent of the score range per second
} tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet;

// Key "Combpf instatdet", long name "Combpf instationarity detection".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetGetType();
tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetInit(
    tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, const tTovixAlgCoreConfig* psConfig,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumSubbands, T_INT iNumMics, T_INT iRow,
    T_INT iPos);
// X [M][K] spectra, Nn and F [M][K] noise and residual-feedback magnitudes;
// out S [M][K], D [M][K], L [M].
void TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetProcess(tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* ps,
                                                          tTovixAlgCoreComplex** ppcMic, T_FLOAT** ppfNoiseEst,
                                                          T_FLOAT** ppfResFeedback, T_FLOAT** ppfInstatNoiseSpec,
                                                          T_BOOL** ppbInstatNoiseShortTerm,
                                                          T_BOOL* pbInstatNoiseLongTerm);
// Bins of the wind range from the Hz values, kept inside 0 .. K-1 with
// low <= high, and the range norm (init does; a tab that changes the Hz
// values calls it).
void TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetUpdateWindRange(tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetReset(tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* ps);

#endif
