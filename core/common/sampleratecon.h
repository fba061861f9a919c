#ifndef TOVIX_CORE_COMMON_SAMPLERATECON_H
#define TOVIX_CORE_COMMON_SAMPLERATECON_H
// Integer-rate sample-rate converter: the down direction filters a high-rate
// frame with a fixed elliptic anti-alias cascade and decimates it, the up
// direction expands a low-rate frame (zero insertion or repetition) and
// filters it with the same cascade.  Rates 1, 2, 3, 4, 5, 32 and 344.  With
// submodule subsampling each call converts one part of a longer low-rate
// frame.  Sections add their denominator terms:
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2].
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// The coefficients the processing thread filters with: a copy of a
// converter's editing tables (ppfFilterNumerator, ppfFilterDenominator),
// built on the builder's thread and taken over at the top of a process
// call, so that an edit never reaches the cascade half written.
typedef struct tTovixAlgCoreCommonSrcCoefficients
{
    T_INT iNumBiquads;
    T_FLOAT** ppfNumerator;    // [sections][3] b0, b1, b2
    T_FLOAT** ppfDenominator;  // [sections][2] a1, a2 (added)
} tTovixAlgCoreCommonSrcCoefficients;
typedef tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonSrcCoefficients> tTovixAlgCoreCommonSrcCoefficientSwap;

// Builder side: frees the sets that came back, copies the tables into a new
// set and publishes it for the next frame boundary.  0, or 1 when the set
// cannot be allocated (the previous one stays, with a message).
int TovixAlgCoreCommonSrcCoefficientsPublish(tTovixAlgCoreCommonSrcCoefficientSwap* psSwap,
                                             tTovixAlgCoreMemManagement* psMem, T_FLOAT** ppfNumerator,
                                             T_FLOAT** ppfDenominator, int iNumBiquads);
// Processing side, at the top of a process call: the set to filter with
// (a published one is taken over and the one used before handed back).
const tTovixAlgCoreCommonSrcCoefficients* TovixAlgCoreCommonSrcCoefficientsTake(
    tTovixAlgCoreCommonSrcCoefficientSwap* psSwap);
// Teardown (no processing running): frees every set still held.
void TovixAlgCoreCommonSrcCoefficientsDrain(tTovixAlgCoreCommonSrcCoefficientSwap* psSwap,
                                            tTovixAlgCoreMemManagement* psMem);

typedef struct tTovixAlgCoreCommonSampleratecon
{
    T_BOOL bActiveUp;
    T_BOOL bActiveDown;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfilerUp;
    tTovixAlgCoreProfiler* psProfilerDown;
    T_INT iConversionRate;
    T_FLOAT fSampleRateHigh;
    T_FLOAT fSampleRateLow;
    T_INT iFrameshiftLow;
    T_INT iFrameshiftHigh;
    T_INT iNumChannelsDown;
    T_INT iNumChannelsUp;
    T_INT iNumBiquads;
    T_INT iSubsamplingFactor;
    T_INT iSubsamplingIndex;
    T_BOOL bZeroInsertion;
    T_INT iCounter;                  // cleared by reset; not used by the converter
    T_FLOAT*** pppfInputPrevDown;    // [down channels][sections][2]
    T_FLOAT*** pppfOutputPrevDown;
    T_FLOAT*** pppfInputPrevUp;      // [up channels][sections][2]
    T_FLOAT*** pppfOutputPrevUp;
    T_FLOAT* pfTempSignal1;          // [iFrameshiftHigh]
    T_FLOAT* pfTempSignal2;
    T_FLOAT** ppfFilterNumerator;    // [sections][3] editing table (builder side)
    T_FLOAT** ppfFilterDenominator;  // [sections][2] editing table (builder side)
    tTovixAlgCoreCommonSrcCoefficientSwap sCoefficientSwap;  // what the cascade runs with
} tTovixAlgCoreCommonSampleratecon;

// Key and arrays of the converter (it reads no configuration keys).  Its
// two profiler records, one per direction, are its own.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonSamplerateconGetType();

tTovixAlgCoreCommonSampleratecon* TovixAlgCoreCommonSamplerateconInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshiftHigh,
    T_INT iFrameshiftLow, T_FLOAT fSampleRateHigh, T_FLOAT fSampleRateLow, T_INT iNumChannelsDown,
    T_INT iNumChannelsUp, T_INT iNumBiquads);
T_BOOL TovixAlgCoreCommonSamplerateconProcessDown(tTovixAlgCoreCommonSampleratecon* ps, float** ppfIn,
                                                  float** ppfOut);
void TovixAlgCoreCommonSamplerateconProcessUp(tTovixAlgCoreCommonSampleratecon* ps, float** ppfIn, float** ppfOut);
// Builder side: publishes the editing tables (after edits) for the next
// frame.  0, or 1 when the set cannot be allocated.
int TovixAlgCoreCommonSamplerateconCommit(tTovixAlgCoreCommonSampleratecon* ps);
int TovixAlgCoreCommonSamplerateconReset(tTovixAlgCoreCommonSampleratecon* ps);
int TovixAlgCoreCommonSamplerateconFree(tTovixAlgCoreCommonSampleratecon* ps);
T_BOOL TovixAlgCoreCommonSamplerateconGetActiveDown(const tTovixAlgCoreCommonSampleratecon* ps);
T_BOOL TovixAlgCoreCommonSamplerateconIsRateSupported(int iRate);
T_BOOL TovixAlgCoreCommonSamplerateconIsRateSupportedForFrameshift(int iRate, int iFrameshift);
T_BOOL TovixAlgCoreCommonSamplerateconSubsample(float** ppfIn, float** ppfOut, int* piSlot, int iFactor,
                                                int iPartLength, int iInputLength, int iNumChannels);
void TovixAlgCoreCommonSamplerateconHoldUp(float** ppfIn, float** ppfOut, int iSlot, int iFactor, int iPartLength,
                                           int iOutputLength, int iNumChannels);

// Shared with the converter with fractional stage: the section count of the
// stored elliptic filter of rate N (0 when there is none), and the filling of
// tables of that many sections.  1 when no table exists (tables untouched).
int TovixAlgCoreCommonSamplerateconTableSections(int iRate);
int TovixAlgCoreCommonSamplerateconFillTable(int iRate, T_FLOAT** ppfNumerator, T_FLOAT** ppfDenominator);
// The cascade (added denominators) over iLen samples of pfIn into pfOut with
// the section memories [sections][2]; ping-pong between pfWork1/pfWork2.
void TovixAlgCoreCommonSamplerateconCascade(const T_FLOAT* pfIn, T_FLOAT* pfOut, int iLen, int iSections,
                                            T_FLOAT** ppfNumerator, T_FLOAT** ppfDenominator, T_FLOAT** ppfMemIn,
                                            T_FLOAT** ppfMemOut, T_FLOAT* pfWork1, T_FLOAT* pfWork2);

#endif
