#ifndef TOVIX_CORE_PAL_PAL_IIR_H
#define TOVIX_CORE_PAL_PAL_IIR_H
// Multichannel recursive filters with the channels in SIMD lanes.
//
// A recursion is bound by its own latency when one channel runs at a time;
// here W channels ("lanes") advance together, one vector per sample, and the
// sections of a cascade overlap (each a few samples behind the one before).
// Frames are rows of the memory manager: separate row pointers, only 4-byte
// aligned; the kernels move blocks of 64 samples between the rows and a
// lane-interleaved stack block (transposes in registers), so nothing is
// allocated or locked.
//
// Instruction sets are chosen at run time: SSE2 (4 lanes, every x86-64 CPU),
// AVX2 with FMA (8 lanes) and AVX-512F (16 lanes); the plain loops below
// (TovixPalBiquadCascadeReference, TovixPalAllpassChainReference) are the
// reference every path is checked against and run on other processors.
//
// Arithmetic.  In the default exact mode every path rounds each product and
// each sum in the order of the plain loops, so all instruction sets give the
// same bits as the reference.  The fused mode lets the AVX2 and AVX-512
// paths use fused multiply-adds (fewer roundings, a shorter recursion): it
// gives the same bits as the reference run with bFused, and differs from the
// exact mode by rounding only; instruction sets without FMA stay exact.
#include "core/runtime/types.h"

enum
{
    TOVIX_PAL_IIR_SCALAR = 0,  // the reference loops
    TOVIX_PAL_IIR_SSE2 = 1,    // 4 lanes
    TOVIX_PAL_IIR_AVX2 = 2,    // 8 lanes (remainders 4), where CPU and OS offer AVX2 and FMA
    TOVIX_PAL_IIR_AVX512 = 3   // 16 lanes (remainders 8 and 4), where CPU and OS offer AVX-512F
};

enum
{
    TOVIX_PAL_IIR_EXACT = 0,
    TOVIX_PAL_IIR_FUSED = 1
};

// Longest cascade the lane kernels run; longer ones take the reference loops.
enum { TOVIX_PAL_IIR_MAX_SECTIONS = 16 };

// The instruction set in force: the best one the machine offers, decided on
// the first call, unless limited.
int TovixPalIirGetIsa();
// Limits the kernels to at most the given set (tests and benchmarks run each
// path this way); returns the set in force afterwards.  Not for use while
// other threads run kernels.
int TovixPalIirLimitIsa(int iMaxIsa);
// TOVIX_PAL_IIR_EXACT (default) or TOVIX_PAL_IIR_FUSED; returns the mode in
// force before.  Not for use while other threads run kernels.
int TovixPalIirSetArithmetic(int iMode);
int TovixPalIirGetArithmetic();

// ------------------------------------------------------- biquad cascades
//
// Each section k of a lane computes, in direct form I,
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] -/+ a1 y[n-1] -/+ a2 y[n-2]
// summed left to right (exact mode), with subtracted denominator terms, or
// added ones with bAddDenominator.  Fused mode:
//   t = b0 x; t = fma(b1, x1, t); t = fma(b2, x2, t); t = fma(-/+a2, y2, t);
//   y = fma(-/+a1, y1, t).

// One channel of a cascade.  Lanes of one call share the section count but
// may differ in coefficients (a matrix of single-channel cascades).
typedef struct tTovixPalBiquadLane
{
    const T_FLOAT* pfIn;                   // input row
    T_FLOAT* pfOut;                        // output row; may be pfIn (in place)
    T_FLOAT* const* ppfMemIn;              // [sections] -> x[-1], x[-2]
    T_FLOAT* const* ppfMemOut;             // [sections] -> y[-1], y[-2]
    const T_FLOAT* const* ppfNumerator;    // [sections] -> b0, b1, b2
    const T_FLOAT* const* ppfDenominator;  // [sections] -> a1, a2
    T_FLOAT* pfDcMean;                     // running mean (bDcRemoval only)
} tTovixPalBiquadLane;

typedef struct tTovixPalBiquadJob
{
    T_INT iNumSections;     // 0 passes the input through (with expansion / decimation)
    T_INT iLen;             // samples at the filter rate
    T_BOOL bAddDenominator;
    T_BOOL bResetNonFinite;  // after the frame, a section whose y[-1] or y[-2] is not finite restarts from 0
    // Expansion: with iExpand = N > 1 the input row holds iLen / N samples;
    // each v becomes v * N followed by N - 1 zeros (bZeroInsertion) or N
    // copies of v.
    T_INT iExpand;
    T_BOOL bZeroInsertion;
    // Output: iDecimate 0 writes all iLen samples; iDecimate = N >= 1
    // writes only out[k] = y[iPhase + k N], k < iNumOut
    // (iPhase + (iNumOut - 1) N < iLen).
    T_INT iDecimate;
    T_INT iPhase;
    T_INT iNumOut;
    // DC removal before the cascade, per sample:
    //   m = (1 - d) x + d m;  x = x - m
    // with d = fDcSmoothing and the lane's running mean *pfDcMean.
    T_BOOL bDcRemoval;
    T_FLOAT fDcSmoothing;
    // Output y + m with DC removal, y + 0 without (the converter's form).
    T_BOOL bAddDcBack;
} tTovixPalBiquadJob;

// Runs the job on every lane.  No allocation, lock or message.
void TovixPalBiquadCascade(const tTovixPalBiquadJob* psJob, const tTovixPalBiquadLane* psLanes, int iNumLanes);
// The reference: one lane at a time, plain loops (bFused: std::fma as above).
void TovixPalBiquadCascadeReference(const tTovixPalBiquadJob* psJob, const tTovixPalBiquadLane* psLanes,
                                    int iNumLanes, bool bFused);

// ------------------------------------------------------ allpass equaliser
//
// A chain of allpass-based stages, in place, per lane in stage order:
//   low shelf   y = a (x - y1) + x1;                 out = x + g (x + y)
//   high shelf  y = a (x - y1) + x1;                 out = x + g (x - y)
//   peak        y = a (y2 - x) + b (x1 - y1) + x2;   out = x + g (x - y)
// (exact mode, left to right; fused: shelf y = fma(a, x - y1, x1),
// peak y = fma(b, x1 - y1, fma(a, y2 - x, x2)), out = fma(g, x -/+ y, x)).
// The memories hold the stage's input x and allpass output y (not out).
// After the frame a stage whose y[-1] (peak: or y[-2]) is not finite
// restarts from 0.

enum
{
    TOVIX_PAL_ALLPASS_LOW_SHELF = 0,
    TOVIX_PAL_ALLPASS_PEAK = 1,
    TOVIX_PAL_ALLPASS_HIGH_SHELF = 2
};

// One stage of one lane.  pfX null: the stage does not run in this lane (the
// samples pass unchanged, nothing is read or written).
typedef struct tTovixPalAllpassStage
{
    T_FLOAT fGain;   // g
    T_FLOAT fAlpha;  // a
    T_FLOAT fBeta;   // b (peak only)
    T_FLOAT* pfX;    // x[-1] (peak: x[-1], x[-2])
    T_FLOAT* pfY;    // y[-1] (peak: y[-1], y[-2])
} tTovixPalAllpassStage;

// ppfRows [iNumLanes][iLen] in place; piKinds [iNumStages]; psStages
// [stage * iNumLanes + lane].
void TovixPalAllpassChain(T_FLOAT* const* ppfRows, int iNumLanes, int iLen, const int* piKinds, int iNumStages,
                          const tTovixPalAllpassStage* psStages);
void TovixPalAllpassChainReference(T_FLOAT* const* ppfRows, int iNumLanes, int iLen, const int* piKinds,
                                   int iNumStages, const tTovixPalAllpassStage* psStages, bool bFused);

#endif
