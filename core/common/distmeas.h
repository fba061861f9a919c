#ifndef TOVIX_CORE_COMMON_DISTMEAS_H
#define TOVIX_CORE_COMMON_DISTMEAS_H

// Talker distance from the frames of a microphone array: how far the talker
// is from the closest microphone (m) and which microphone that is.  While
// speech is active (a smoothed level above fProportionSignalToNoise times the
// noise estimate in some channel) the pairwise cross-correlations are
// smoothed per sample; the lag of each pair's maximum gives the path
// differences.  Two algorithms turn them into a distance: the level
// algorithm (level ratio of the closest and the farthest microphone with
// their path difference) and multilateration, called the "GPS algorithm" in
// the configuration (direction and range from the path differences to three
// further microphones).  Their results are smoothed and weighted.
//
// Multilateration: the three path differences to the closest microphone
// leave two candidate directions (the roots of a quadratic), and both fit the
// measured differences exactly.  The root is chosen by the orientation of
// the array as seen from the closest microphone, the sign of
// u0 . (u1 x u2) for the unit vectors towards the next three microphones:
// + for a positive orientation, - for a negative one (either for a flat
// arrangement, where both roots give the same range).  A mirrored array with
// a mirrored talker therefore gives the same distance.  Which side of the
// array the talker is on cannot be told from four microphones: a talker on
// the side the orientation does not select can give the other root's range
// (often outside the accepted range, which then keeps the last distance).
//
// Configuration: "parksigpro.ini" in the configuration folder, keys under
// "DISTMEAS" (rates in dB/s, each kept with its per-frame constant
// 1 - 10^(-x/20 R/fs)).  Speech activity needs the noise estimation: init
// refuses "bNoiseestimationEnabled = false".

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonBiquad;
struct tTovixAlgCoreCommonNoiseest;

typedef struct tTovixAlgCoreCommonDistmeas
{
    T_BOOL bActive;               // set by the embedding module
    T_INT iFrameshift;            // N
    T_FLOAT fSampleRate;
    T_INT iNumChannels;           // M microphones
    T_FLOAT fSpeedOfSound;        // m/s
    T_INT iNumDim;                // coordinates per position; only 3
    T_FLOAT fMaxMicDistance;      // m, largest distance of two microphones
    T_INT iMaxLag;                // L, samples
    T_INT iCorrMemIndex;
    T_BOOL bSpeechAct;
    T_INT iIndexClosestMic;
    T_INT iIndexFarestMic;
    T_FLOAT fAveragedArgMaxCorr;  // largest smoothed lag, samples
    T_FLOAT fPathDiffInMeters;
    T_FLOAT fEstDistMetBasic;     // level algorithm, m
    T_FLOAT fEstDistMetGps;       // multilateration, m
    T_FLOAT fCounterSecActivitySinceStart;
    T_FLOAT fDistToClosestMicMin;
    T_FLOAT fDistToClosestMicMax;
    T_BOOL bBandpassFilterEnabled;
    T_FLOAT fBiquadBandpassCutoffLow;
    T_FLOAT fBiquadBandpassCutoffHigh;
    T_BOOL bNoiseestimationEnabled;
    T_FLOAT fProportionSignalToNoise;
    T_FLOAT fSmCorrDuringActivitydBperSecond;
    T_FLOAT fSmCorrDuringActivity;
    T_FLOAT fDecreaseCorrDuringNoActivitydBperSecond;
    T_FLOAT fDecreaseCorrDuringNoActivity;
    T_FLOAT fSmCorrArgMaxLagBeginningdBperSecond;
    T_FLOAT fSmCorrArgMaxLagBeginning;
    T_FLOAT fSmCorrArgMaxLagProgressdBperSecond;
    T_FLOAT fSmCorrArgMaxLagProgress;
    T_FLOAT fSmPowerDuringActivityBeginningdBperSecond;
    T_FLOAT fSmPowerDuringActivityBeginning;
    T_FLOAT fSmPowerDuringActivityProgressdBperSecond;
    T_FLOAT fSmPowerDuringActivityProgress;
    T_BOOL bLevelAlgorithmEnabled;
    T_BOOL bGpsAlgorithmEnabled;
    T_FLOAT fWeightingLevelAlgorithm;
    T_FLOAT fWeightingGpsAlgorithm;
    T_FLOAT fMinimalPowerProportionClosestToFarestMic;
    T_FLOAT fMaximalDetectableDistanceValue;
    T_FLOAT fSmDistanceValueLevelAlgorithmBeginningdBperSecond;
    T_FLOAT fSmDistanceValueLevelAlgorithmBeginning;
    T_FLOAT fSmDistanceValueLevelAlgorithmProgressdBperSecond;
    T_FLOAT fSmDistanceValueLevelAlgorithmProgress;
    T_FLOAT fLastDistance;
    T_FLOAT fSmDistanceValueGpsAlgorithmBeginningdBperSecond;
    T_FLOAT fSmDistanceValueGpsAlgorithmBeginning;
    T_FLOAT fSmDistanceValueGpsAlgorithmProgressdBperSecond;
    T_FLOAT fSmDistanceValueGpsAlgorithmProgress;
    T_FLOAT fCounterMaxSecSinceStart;
    T_FLOAT fCounterMaxSecActivitySinceStart;
    T_FLOAT** ppfInputFiltered;   // [M][N]
    T_FLOAT** ppfInAbs;           // [M][N]
    T_FLOAT** ppfMeanAbs;         // [M][1]
    T_FLOAT** ppfPosition;        // [M][iNumDim] m
    T_FLOAT* pfDistance;          // [M-1]
    T_FLOAT** ppfUnitVector;      // [M-1][iNumDim]
    T_FLOAT** ppfCorrMem;         // [M][2L+1]
    T_FLOAT*** pppfCorr;          // [M][M][2L+1]
    T_FLOAT*** pppfCorrNorm;      // [M][M][2L+1]
    T_FLOAT*** pppfCorrMax;       // [M][M][2L+1]
    T_FLOAT** ppfCorrArgMaxLag;   // [M][M] samples
    T_FLOAT* pfPowerDuringActivity;  // [M]
    T_FLOAT* pfMaxAcfLag;         // [M-1]
    T_FLOAT* pfTimeDiff;          // [M-1]
    T_FLOAT* pfPathDiff;          // [M-1]
    // Scratch of the correlation update, rebuilt from the ring in every
    // active frame: per channel the frame newest first, then the 2L samples
    // before it (newest first), then zeros, so that the lags of a pair read
    // one ascending run.
    T_FLOAT** ppfHistory;         // [M][N + 2L + 8]
    T_FLOAT* pfCorrRow;           // [2L+1 rounded up to 8] one pair's lags, padded
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonBiquad* psBandpass;      // null unless enabled at init
    struct tTovixAlgCoreCommonNoiseest* psNoiseest;    // null unless enabled at init
} tTovixAlgCoreCommonDistmeas;

// Parameter sets: the dimension, the positions ("ppfPosition%d%d") and the
// settings, all under "DISTMEAS".
const tTovixAlgCoreModuleType* TovixAlgCoreCommonDistmeasGetType();
// Recomputes the per-frame constants from the dB/s fields.
void TovixAlgCoreCommonDistmeasUpdateConstants(tTovixAlgCoreCommonDistmeas* ps);

tTovixAlgCoreCommonDistmeas* TovixAlgCoreCommonDistmeasInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                            T_INT iNumChannels);
// As Init, with the configuration given (null: none) instead of loading
// "parksigpro.ini".
tTovixAlgCoreCommonDistmeas* TovixAlgCoreCommonDistmeasInitWith(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                T_INT iNumChannels);
// ppfInput [M][N]; *pfDistance is read (the previous output) and written;
// *piClosestMic receives the closest microphone.
void TovixAlgCoreCommonDistmeasProcess(tTovixAlgCoreCommonDistmeas* ps, T_FLOAT** ppfInput, T_FLOAT* pfDistance,
                                       T_INT* piClosestMic);
int TovixAlgCoreCommonDistmeasReset(tTovixAlgCoreCommonDistmeas* ps);
int TovixAlgCoreCommonDistmeasFree(tTovixAlgCoreCommonDistmeas* ps);

#endif
