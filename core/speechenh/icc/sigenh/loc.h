#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_LOC_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_LOC_H
// Localisation of a seat's talker: for every mapped pair (i, k > i) of the
// seat's microphones the cross-spectrum X_i conj(X_k) is smoothed per bin,
// optionally whitened (PHAT), transformed back with an inverse real FFT of
// length N (the GCC order, at most the subband FFT length F) and the peak
// searched within +-fMaxDelay, refined with a parabola through three points.
// The signed delay in samples goes into the seat's ppfIccDelayEst[i][k-i-1]:
// for microphone k lagging microphone i by d samples the stored value is -d
// (the delay compensation then advances microphone k by d).
//
// With N < F the first N/2 + 1 bins of the F-point spectra give a GCC whose
// lag unit is F/N samples: estimates of both signs are scaled by F/N, and the
// peak search covers fMaxDelay * N / F lags, never more than N/2 - 1.
//
// Gates: with bUseVad the frame is used only while the seat's talker speaks
// alone; a pair with a long-term instationary microphone keeps its output;
// with bUseDirectionCheck an estimate is accepted only when the talker's
// direction (from the default pair mic0, mic1; front and back told apart by
// mic2 on a planar array) lies in the sector around the desired direction.
// Directions are in [0, 2 pi); for a microphone row (iArrayDimension 1) a
// desired direction behind the row is mirrored to the front, as the
// measured direction can only lie there.
//
// Per-pair tables are rectangular [M-1][M-1] (entry j of row i for the pair
// (i, i+j+1)); entries of unmapped pairs are unused.  Keys under the seat's
// prefix "CombpfRow<r>Pos<p>" (tables: the GCC order, read first; the
// settings).  Process allocates, locks and logs nothing.
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhCombpfLoc : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftOrder;           // F
    T_INT iMicPerTalker;       // M
    T_INT iLowerProcSbbBound;  // first bin that updates the cross-spectra
    T_INT iUpperProcSbbBound;  // bin after the last one
    T_INT iNumGccBins;         // min(N/2 + 1, K)
    T_BOOL** ppbLocMicMap;     // [M-1][M-1], fixed at init
    T_FLOAT fMaxDelay;         // samples, fMaxDelayMs * 0.001 * fs
    T_FLOAT fMaxDelayMs;
    T_INT iGccFftOrder;        // N
    T_INT iWeightType;         // 0 none, 1 PHAT
    T_FLOAT fFftSizeRatio;     // F / N
    T_FLOAT fCpsdSmooth;       // alpha per frame
    T_FLOAT fCpsdSmoothdBSec;
    T_INT iNumInterpPoints;    // 3
    T_INT iInterpOffset;       // 1
    T_FLOAT*** pppfLocInterpCoeff;        // [M-1][M-1][3] a0, a1, a2
    T_FLOAT*** pppfLocInterpCoeffNewton;  // [M-1][M-1][3] c0, c1, c2
    T_BOOL bUseVad;
    T_BOOL bUseDirectionCheck;
    T_INT* piDefaultMic;       // [3] mic0 < mic1 (< mic2)
    T_INT iArrayDimension;     // 0 one microphone, 1 a row, 2 planar
    T_FLOAT fMicDistance;      // m, mic0 to mic1
    T_FLOAT fDirection;        // rad, last measured
    T_FLOAT fDesiredBeamDirection;     // degrees
    T_FLOAT fDesiredBeamDirectionRad;
    T_FLOAT fMaxOpeningAngle;          // degrees
    T_FLOAT fHalfOpeningAngleRad;
    T_FLOAT fDelayToSine;      // 343 / (fMicDistance * fs)
    T_FLOAT fDirectionMax;     // rad in [0, 2 pi)
    T_FLOAT fDirectionMin;     // rad in [0, 2 pi)
    tTovixAlgCoreComplex*** pppcLocCpsdSmooth;  // [M-1][M-1][iNumGccBins]
    tTovixAlgCoreComplex*** pppcLocCpsdWeight;  // [M-1][M-1][N/2 + 1], bins from iNumGccBins on stay 0
    T_FLOAT*** pppfLocGcc;                      // [M-1][M-1][N]
    T_FLOAT*** pppfLocInterpYVal;               // [M-1][M-1][3]
    T_FLOAT** ppfDelayEstTemp;                  // [M-1][M-1] this frame's estimates, samples
    tTovixAlgCorePalFft* psFft;                 // real FFT of length N
    T_FLOAT fGccFftOrderRead;  // the order as the file gives it (init keeps powers of two up to F)
} tTovixAlgCoreSpeechenhIccSigenhCombpfLoc;

// Key "Combpf Loc", long name "Combpf Localization".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfLocGetType();
// Null on failure (also when the FFT set-up cannot be made).
tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* TovixAlgCoreSpeechenhIccSigenhCombpfLocInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iMicPerTalker, T_INT iRow,
    T_INT iPos);
// ppcMic [M][>= iUpperProcSbbBound]; pbInstatNoiseLongTerm [M];
// ppfIccDelayEst [M-1][M-1-i], entries keep their value until an estimate is
// accepted.
void TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* ps,
                                                    tTovixAlgCoreComplex** ppcMic, T_BOOL bVoiceActive,
                                                    T_INT iNumActiveTalkers, T_BOOL bVoiceActivityDetected,
                                                    const T_BOOL* pbInstatNoiseLongTerm, T_FLOAT** ppfIccDelayEst);
// Forms the sector limits from fDesiredBeamDirectionRad and
// fHalfOpeningAngleRad (init does; a tab that changes them calls it).
void TovixAlgCoreSpeechenhIccSigenhCombpfLocUpdateSector(tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfLocReset(tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* ps);
int TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* ps);

#endif
