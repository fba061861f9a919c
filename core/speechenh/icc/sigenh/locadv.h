#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_LOCADV_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_LOCADV_H
// Advanced localisation of the signal-enhancement top: A arrays of M
// microphones each, one local geometry shared by all arrays.  Microphone i of
// the top goes to array i / M, place i mod M.
//
// Delay estimation, per pair (j, j+1+l) of every array: the cross-spectrum
// X_j conj(X_{j+1+l}) is smoothed per bin, weighted by PHAT (1/|S|) or, for
// exactly two arrays, by PHAT-MX (1/(|S_a| + alpha |S_b|)), and transformed
// back with an inverse real FFT of length N (the subband FFT length; bins
// from K on count as 0).  The peak within +-Lmax = (l+1) D lags must pass an
// energy-ratio test and a smoothed peak-lag histogram test; a parabola
// through three points refines it.  The trusted path difference in metres
// is tau / fs * c: positive when microphone j is farther from the source.
//
// Position estimation, per array and frame: with more than three trusted
// pairs a search starts from a far-field estimate on the line y = initial y;
// one Gauss-Newton step of the conic (hyperbola) residuals per frame, with
// delay locking, an iteration limit, a box per array, optional lagging with
// a jump limit; from the accepted position the expected delay of every
// pair in samples.
//
// Sizes that index are bounded at init (level-2 warnings with
// replacements): M at most the microphones per array (iNumMicInternal / A,
// at least 2), and (M - 1) D < N/2 so that every searched lag lies inside
// the N-point GCC.  The FFT set-up is made at init only.  With the ICC's
// filterbank decimation the K subbands are not uniformly spaced bins, so the
// delays (which assume bins k fs / N) are approximate in that mode.
//
// Keys "Locadv..." (empty prefix).  Per-pair tables are rectangular
// [M-1][M-1] (entry l of row j for the pair (j, j+1+l)).  Process
// allocates, locks and logs nothing.
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhLocadv : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftOrder;
    T_INT iNumMicsPerArray;    // M
    T_INT iNumMicPairs;        // P = M (M - 1) / 2
    T_INT iNumMicInternal;
    T_FLOAT fLocSoundVelocity;  // c, m/s
    T_INT iArrayNumber;         // A
    T_FLOAT fCpsdSmoothConstantdBSec;
    T_FLOAT fCpsdSmoothFactor;  // beta
    T_INT iMaxDiscreteDelay;    // D
    T_INT iGccWeightType;       // 0 PHAT-MX (two arrays), 1 PHAT
    T_FLOAT fCrossMixtureWeightFactor;
    T_INT iGccLength;           // N
    T_INT iReliabilityTest1PeakIndexLimit;
    T_FLOAT fReliabilityTest1ThresholdFactor;
    T_FLOAT fReliabilityTest2Threshold;
    T_FLOAT fReliabilityTest2SmoothConstantdBSec;
    T_FLOAT fReliabilityTest2SmoothFactor;  // gamma
    T_FLOAT** ppfLocadvMicPos;   // [2][M] x, y in metres
    T_FLOAT fMicDistanceSquared;
    T_FLOAT** ppfLocadvIniPos;   // [A][2]
    T_FLOAT** ppfLocadvPMl;      // [2][P]
    T_FLOAT** ppfLocadvPMj;      // [2][P]
    T_FLOAT* pfLocadvXm;
    T_FLOAT* pfLocadvYm;
    T_FLOAT* pfLocadvXp;
    T_FLOAT* pfLocadvYp;
    T_FLOAT* pfLocadvZm;
    T_FLOAT* pfLocadvZp;
    T_FLOAT fLocMaximumSpatialIterationStep;
    T_INT iLocDelayLockCounterValue;
    T_INT iLocMaximumIterations;
    T_FLOAT** ppfLocadvPosLimits;  // [A][4] x max, x min, y max, y min
    T_BOOL bLocPositionSmoothEnabled;
    T_FLOAT fLocPositionSmoothFactor;  // lambda; 1 with lagging off
    T_FLOAT fLocPositionSmoothConstantdBPerSecond;
    T_FLOAT fLocMaximumPositionVariance;
    tTovixAlgCoreComplex*** ppcLocadvSigsel;         // [A][M][K]
    T_FLOAT* pfLocadvBuffer;                         // [P]
    T_FLOAT** ppfPseudInvBuffer;                     // [2][2]
    tTovixAlgCoreComplex* pcLocadvCPSDTemp;          // [K]
    T_FLOAT** ppfLocadvPsdTemp;                      // [A][K] magnitudes of the current pair's cross-spectra
    T_FLOAT** ppfLocadvWeightFunc;                   // [A][K]
    tTovixAlgCoreComplex**** ppppcLocadvCpsdSmoothedTemp;  // [A][M-1][M-1][K]
    tTovixAlgCoreComplex** ppcLocadvCpsdWeight;      // [A][N/2 + 1], bins from K on stay 0
    T_FLOAT** ppfLocadvGcc;                          // [A][N]
    T_FLOAT**** ppppfLocadvGccSmoothedTemp;          // [A][M-1][M-1][2 (M-1) D + 1]; pair l uses 2 (l+1) D + 1
    T_FLOAT* pfLocadvCoefficients;                   // [3]
    T_FLOAT*** pppfLocadvDelays;                     // [A][M-1][M-1] metres
    T_INT* piLocadvDelayCount;                       // [A]
    T_FLOAT** ppfLocadvNEMat;                        // [2][P]
    T_FLOAT* pfLocadvEVec;                           // [P]
    T_FLOAT** ppfLocadvFactMat;                      // [6][P]
    T_FLOAT* pfLocadvDelayVector;                    // [P]
    T_FLOAT** ppfLocadvPosVectors;                   // [A][2]
    T_INT*** pppiLocadvDelayFound;                   // [A][M-1][M-1]
    T_FLOAT* piLocadvDelayFoundVec;                  // [P] 1.0 or 0.0
    T_FLOAT** ppfLocadvPInvert;                      // [P][2]
    T_FLOAT fItStepNorm;
    T_FLOAT** ppfLocadvSmoothPos;                    // [A][2]
    T_INT* piLocadvCounter;                          // [A]
    T_BOOL* pbLocadvGetNewDelays;                    // [A]
    T_FLOAT fPosDeviation;
    T_FLOAT** ppfLocadvActualPos;                    // [A][2] accepted positions
    T_FLOAT* pfLocadItstep;                          // [2]
    T_BOOL* pbLocadvIterActive;                      // [A]
    T_FLOAT*** ppfLocadvDelaysOut;                   // [A][M-1][M-1] expected delays, samples
    tTovixAlgCorePalFft* psFft;                      // real FFT of length N
} tTovixAlgCoreSpeechenhIccSigenhLocadv;

// Key "Locadv", long name "Advanced localization".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhLocadvGetType();
tTovixAlgCoreSpeechenhIccSigenhLocadv* TovixAlgCoreSpeechenhIccSigenhLocadvInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumMicInternal);
// ppcMic [iNumMicInternal][K].
void TovixAlgCoreSpeechenhIccSigenhLocadvProcess(tTovixAlgCoreSpeechenhIccSigenhLocadv* ps, tTovixAlgCoreComplex** ppcMic);
// The position stage of process on its own: for every array in order, a
// search start from this frame's trusted delays (pppfLocadvDelays,
// pppiLocadvDelayFound, piLocadvDelayCount) and one step.
void TovixAlgCoreSpeechenhIccSigenhLocadvEstimatePositions(tTovixAlgCoreSpeechenhIccSigenhLocadv* ps);
int TovixAlgCoreSpeechenhIccSigenhLocadvReset(tTovixAlgCoreSpeechenhIccSigenhLocadv* ps);
int TovixAlgCoreSpeechenhIccSigenhLocadvFree(tTovixAlgCoreSpeechenhIccSigenhLocadv* ps);

#endif
