#ifndef TOVIX_CORE_COMMON_SAMPLERATECON_V2_H
#define TOVIX_CORE_COMMON_SAMPLERATECON_V2_H
// Sample-rate converter for ratios that are integers or lie within 5 % of an
// integer: an integer stage (elliptic tables, Butterworth fallback) and, for
// the remaining mismatch, a first-order allpass interpolation that inserts or
// drops samples.  Each call converts up to iFrameshiftIn samples per channel
// and returns the number of output samples, at most iFrameshiftOut.
#include "core/common/sampleratecon.h"
#include "core/pal/random.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonSamplerateconV2
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    // Fields filled by the design, iConversionType .. fDcSmoothing.
    T_INT iConversionType;       // 0 integer up (+fractional after), 1 integer down (+fractional before), 2 fractional only
    // 0 inserts samples, non-zero drops samples (the fractional stage lowers
    // the rate); 2 until the design chooses.
    union { T_INT bFractionalSkip; T_INT bAsrcDown; };
    T_INT iConversionRate;       // N
    // The input side is the one a tab calls external (the rate and frameshift
    // given at init), the output side the internal one (its frameshift from
    // the design); each value under both names.
    union { T_FLOAT fSampleRateIn; T_FLOAT fSampleRateExternal; };
    union { T_FLOAT fSampleRateOut; T_FLOAT fSampleRateInternal; };
    union { T_INT iFrameshiftIn; T_INT iFrameshiftExternal; };   // largest input block per call
    union { T_INT iFrameshiftOut; T_INT iFrameshiftInternal; };  // largest output block per call
    T_INT iTempLength;
    T_INT iDecimationPhase;
    T_INT iNumChannels;
    T_INT iNumBiquads;
    T_BOOL bZeroInsertion;
    union { T_BOOL bAllpassInterpolation; T_BOOL bAsrcActive; };  // the fractional stage is in use
    T_FLOAT fMaxDeviation;
    T_FLOAT fDeviation;
    T_INT iFracInLength;
    T_INT iFracOutLength;
    T_FLOAT fFracPosition;       // mu
    T_INT iFracOutCount;
    T_INT iFracInIndex;
    T_INT iFracOutIndex;
    T_BOOL bOutputMargin;
    T_FLOAT fMarginFactor;
    T_FLOAT fDeviationWithMargin;
    T_FLOAT fFracStep;
    T_BOOL bDcRemoval;
    T_FLOAT fDcSmoothing;
    // Arrays.
    T_FLOAT*** pppfInputPrev;    // [channels][sections][2]
    T_FLOAT*** pppfOutputPrev;
    T_FLOAT* pfTempSignal1;      // [iTempLength]
    T_FLOAT* pfTempSignal2;
    T_FLOAT** ppfFilterNumerator;    // [sections][3] editing table (builder side)
    T_FLOAT** ppfFilterDenominator;  // [sections][2], added; editing table (builder side)
    T_FLOAT** ppfIntermediateStageBuffer;  // [channels][iTempLength]
    T_FLOAT* pfAsrcInPrev;       // [channels]
    T_FLOAT* pfAsrcOutPrev;      // [channels]
    T_FLOAT* pfDcVec;            // [iTempLength]
    T_FLOAT* pfRecMean;          // [channels]
    tTovixAlgCoreCommonSrcCoefficientSwap sCoefficientSwap;  // what the cascade runs with
    // The tiny noise that stands for a silent channel's output: drawn from a
    // state of the converter's own, as converters run in pool jobs side by
    // side; seeded at init and reset, so silence converts the same each time.
    tTovixPalRandomState sNoise;
} tTovixAlgCoreCommonSamplerateconV2;

// Key and arrays of the converter (it reads no configuration keys).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonSamplerateconV2GetType();

tTovixAlgCoreCommonSamplerateconV2* TovixAlgCoreCommonSamplerateconV2Init(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_FLOAT fSampleRateIn,
    T_FLOAT fSampleRateOut, T_INT iFrameshift, T_INT iNumChannels, T_BOOL bOutputMargin, T_BOOL bDcRemoval);
// 1 fractional stage needed, 0 integer ratio, -1 equal rates, -4 mismatch too
// large.  Fills the design fields of psRecord when given.
int TovixAlgCoreCommonSamplerateconV2Design(T_FLOAT fSampleRateOut, T_FLOAT fSampleRateIn, T_INT iFrameshift,
                                            T_INT iNumChannels, T_BOOL bOutputMargin, T_BOOL bDcRemoval,
                                            tTovixAlgCoreCommonSamplerateconV2* psRecord);
int TovixAlgCoreCommonSamplerateconV2Process(tTovixAlgCoreCommonSamplerateconV2* ps, T_INT iCount, float** ppfIn,
                                             float** ppfOut);
// Builder side: publishes the editing tables (after edits) for the next
// frame.  0, or 1 when the set cannot be allocated.
int TovixAlgCoreCommonSamplerateconV2Commit(tTovixAlgCoreCommonSamplerateconV2* ps);
int TovixAlgCoreCommonSamplerateconV2Reset(tTovixAlgCoreCommonSamplerateconV2* ps);
int TovixAlgCoreCommonSamplerateconV2Free(tTovixAlgCoreCommonSamplerateconV2* ps);
int TovixAlgCoreCommonSamplerateconV2ProcessUp(tTovixAlgCoreCommonSamplerateconV2* ps, T_INT iCount, float** ppfIn,
                                               float** ppfOut);
int TovixAlgCoreCommonSamplerateconV2ProcessDown(tTovixAlgCoreCommonSamplerateconV2* ps, T_INT iCount, float** ppfIn,
                                                 float** ppfOut);
int TovixAlgCoreCommonSamplerateconV2ProcessFractional(tTovixAlgCoreCommonSamplerateconV2* ps, T_INT iCount,
                                                       float** ppfIn, float** ppfOut);

#endif
