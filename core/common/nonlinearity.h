#ifndef TOVIX_CORE_COMMON_NONLINEARITY_H
#define TOVIX_CORE_COMMON_NONLINEARITY_H
// Static nonlinearity of the audio-effects channel strip: a memoryless
// waveshaper per channel with automatic level handling.  Per sample s of
// channel c (aP, aM the per-sample smoothing coefficients):
//   in  += (|s| - in) aP;            s /= in + 1e-15     (power adjustment)
//   s = curve(s)                      polynomial, sigmoid or s + w |s|
//   mean += (s - mean) aM;            s -= mean           (mean removal)
//   out += (|s| - out) aP, out >= 1e-15;  s *= in / out   (power adjustment)
//   clip to [-1, 1] unless the curve type is 0.
// The three estimates run whatever the switches say.
//
// Rates are configured in dB/s and stored as per-sample coefficients
// a = 1 - 10^(-r / 20 / fs).  The polynomial has at least two coefficients
// (c0 + c1 x is always evaluated), so a smaller "PolynomialMaxOrder" is
// raised to 2 with a warning.
//
// Threads.  The tab writes types, switches, orders, coefficients and both
// rates with single stores; the processing thread loads the per-channel
// settings once per frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_NONLIN_NONE = 0,
    TOVIX_NONLIN_POLYNOMIAL = 1,
    TOVIX_NONLIN_SIGMOID = 2,
    TOVIX_NONLIN_ADDABS = 3
};

// The polynomial coefficients the processing thread evaluates: a copy of
// ppfPolyCoeffs built on the builder's thread and taken over at the top of a
// process call, so that a frame never mixes old and new coefficients.
typedef struct tTovixAlgCoreCommonNonlinearityPoly
{
    T_INT iNumChannels;
    T_INT iMaxOrder;
    T_FLOAT** ppfCoeffs;      // [max(channels, 1)][iMaxOrder]
    unsigned int uGeneration; // commits before this one (0: the one from Init)
} tTovixAlgCoreCommonNonlinearityPoly;

typedef struct tTovixAlgCoreCommonNonlinearity
{
    T_BOOL bActive;                                // key "Active%sNonlinearity" (prefix inside)
    tTovixAlgCoreMemManagement* psMemManagement;   // own context "Nonlin"
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fSampleRate;                           // Hz
    T_INT* peNonlinType;                           // [channels] TOVIX_NONLIN_*; negative: no curve
    T_BOOL* pbPowerAdjustment;                     // [channels]
    T_BOOL* pbActiveMeanRemoval;                   // [channels]
    T_FLOAT fTimeConstantPowerEstimation;          // per-sample coefficient (file: dB/s)
    T_FLOAT fTimeConstantMeanEstimation;           // per-sample coefficient (file: dB/s)
    T_INT iPolynomialMaxOrder;                     // coefficients allocated per channel, >= 2
    T_INT* piPolyOrder;                            // [channels] coefficients used, <= max
    T_FLOAT** ppfPolyCoeffs;                       // [channels][max order] c0, c1, ...; editing table,
                                                   // reaches processing by CommitPolynomial
    T_FLOAT** ppfSigmoidCoeffs;                    // [channels][2] slope for x <= 0, x > 0
    T_FLOAT* pfAddabsCoeffs;                       // [channels] weight w of |x| (tab only)
    T_FLOAT* pfInputMag;                           // [channels] tracked input magnitude
    T_FLOAT* pfOutputMag;                          // [channels] tracked output magnitude
    T_FLOAT* pfOutputMean;                         // [channels] tracked output mean
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonNonlinearityPoly> sPolySwap;
    unsigned int uPolyGeneration;                  // builder side: commits so far
} tTovixAlgCoreCommonNonlinearity;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNonlinearityGetType();

tTovixAlgCoreCommonNonlinearity* TovixAlgCoreCommonNonlinearityInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    const char* pcPrefix, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumChannels);
// Builder side (a tab, a remote command; one at a time): hands the present
// ppfPolyCoeffs to the processing thread, which takes them at its next frame.
// 0, or 1 when the copy cannot be allocated (the previous coefficients stay).
int TovixAlgCoreCommonNonlinearityCommitPolynomial(tTovixAlgCoreCommonNonlinearity* psNonlin);
// ppfFrame [channels][iNumSamples], in place.
void TovixAlgCoreCommonNonlinearityProcess(tTovixAlgCoreCommonNonlinearity* psNonlin, T_FLOAT** ppfFrame,
                                           T_INT iNumSamples);
// Magnitudes to 0.1, mean to 0.  Returns 0.
int TovixAlgCoreCommonNonlinearityReset(tTovixAlgCoreCommonNonlinearity* psNonlin);
int TovixAlgCoreCommonNonlinearityFree(tTovixAlgCoreCommonNonlinearity* psNonlin);

// The curves exactly as the process applies them (the tab's plot uses them).
// c0 + c1 x + ... + c(n-1) x^(n-1); n below 2 counts as 2.
void TovixAlgCoreCommonNonlinearityPolynomial(T_FLOAT* pfValue, T_INT iNumCoeffs, const T_FLOAT* pfCoeffs);
// 2 / (exp(-k x) + 1) - 1 with k = pfCoeffs[1] for x > 0, else pfCoeffs[0].
T_FLOAT TovixAlgCoreCommonNonlinearitySigmoid(T_FLOAT* pfValue, const T_FLOAT* pfCoeffs);
// x + w |x|.
void TovixAlgCoreCommonNonlinearityAddAbs(T_FLOAT* pfValue, T_FLOAT fWeight);

#endif
