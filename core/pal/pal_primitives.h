#ifndef TOVIX_CORE_PAL_PAL_PRIMITIVES_H
#define TOVIX_CORE_PAL_PAL_PRIMITIVES_H

// The primitives beneath the vector layer: small loops with a status result
// that refuse what the members must not run (a length <= 0, a null vector),
// and the failure report the members issue when a primitive refuses.
//
// The loops are written so that g++ -O3 vectorises them with unaligned loads
// (rows of arrays from the memory manager are only 4-byte aligned).  They
// never allocate, lock or log; only the failure report does, and it is
// rate-limited per call site so that a member called with a bad length every
// frame cannot fill the message list.
//
// Vectors given to one primitive must not overlap, except that the in-place
// primitives (suffix _I) may be given the same vector twice.

#include <cstdint>

#include "core/pal/pal_isa.h"
#include "core/runtime/message.h"
#include "core/runtime/types.h"

// Status results (0 ok, negative refused).
enum
{
    TOVIX_PAL_STS_NO_ERR = 0,
    TOVIX_PAL_STS_SIZE_ERR = -6,
    TOVIX_PAL_STS_NULL_PTR_ERR = -8
};

// The five wordings of a failure report.
enum TovixPalFailureForm
{
    TOVIX_PAL_FAILURE_A = 0,   // "... in function X() !"
    TOVIX_PAL_FAILURE_A2 = 1,  // "... in function  X() !"  (two blanks)
    TOVIX_PAL_FAILURE_B = 2,   // "... in function X()!"
    TOVIX_PAL_FAILURE_C = 3,   // "... in funciton X()!"
    TOVIX_PAL_FAILURE_D = 4    // "...failed!" without a name
};

// Rate limit of one call site's failure reports.  Zero-initialised statics
// are ready to use.
typedef struct tTovixPalFailureLimiter
{
    tTovixAlgCoreMessageLimiter sLimiter;
    int32_t iGeneration;
} tTovixPalFailureLimiter;

// Writes the failure text of the form and name into the buffer; returns 0
// when it fit.
int TovixPalFormatFailureText(char* pcBuffer, int iSize, int iForm, const char* pcName);

// Reports a refused primitive at level 3 (Error), at most once a second per
// limiter, with the number of reports held back.
void TovixPalReportFailure(tTovixPalFailureLimiter* psLimiter, int iForm, const char* pcName);

// Lets the next report of every call site through at once (tests).
void TovixPalResetFailureLimiters();

// Runs a primitive call and reports a non-zero status through a limiter of
// this call site.
#define TOVIX_PAL_RUN(form, name, call)                                   \
    do                                                                    \
    {                                                                     \
        static tTovixPalFailureLimiter s_sPalLimiter;                     \
        if ((call) != TOVIX_PAL_STS_NO_ERR)                               \
            TovixPalReportFailure(&s_sPalLimiter, (form), (name));        \
    } while (0)

// Instruction sets the per-bin complex kernels run on.
enum
{
    TOVIX_PAL_ISA_PLAIN = 0,  // plain loops (other processors)
    TOVIX_PAL_ISA_SSE2 = 1,   // two complex values per register, every x86-64 CPU
    TOVIX_PAL_ISA_AVX2 = 2    // four values per register, where CPU and OS offer AVX2
};

// The instruction set in force: the best one the machine offers, decided on
// the first call, unless limited.  Every set gives bit-identical results.
int TovixPalGetIsa();

// Limits the complex kernels to at most the given set (tests run each path
// this way); returns the set in force afterwards.  Not for use while other
// threads run members.
int TovixPalLimitIsa(int iMaxIsa);

// Register widths of the signal selection's row copies where
// the AVX2 kernels are in force; decided once as the program starts.
enum
{
    TOVIX_PAL_COPY_AVX2 = 0,  // 32-byte pieces
    TOVIX_PAL_COPY_WIDE = 1   // 64-byte pieces, where TOVIX_PAL_CPU_WIDE_STORES is set
};
// The width in force, and a limit on it (tests, benchmarks) returning the
// width in force afterwards.  Not for use while other threads copy.
int TovixPalGetCopyWidth();
int TovixPalLimitCopyWidth(int iMaxWidth);

// ------------------------------------------------------------ the loops

// Local helpers shared by several members are forced inline, so that each
// member compiles to the loop it had when written out on its own.
#define TOVIX_PAL_INLINE inline __attribute__((always_inline))
// Functions compiled for AVX2 carry this attribute (g++ and clang alike); the
// rest of the program targets the x86-64 baseline, and these run only after
// the CPU check.  No FMA: every set rounds each product before the sum, as
// the plain loops do, so every set gives the same bits.
#define TOVIX_PAL_AVX2 __attribute__((target("avx2")))
// The 64-byte row copies (wideCopiesInForce()).
#define TOVIX_PAL_WIDE __attribute__((target("avx2,avx512f")))

namespace tovixpal {

inline int check(int iLen, const void* pv0)
{
    if (!pv0)
        return TOVIX_PAL_STS_NULL_PTR_ERR;
    return iLen <= 0 ? TOVIX_PAL_STS_SIZE_ERR : TOVIX_PAL_STS_NO_ERR;
}
inline int check(int iLen, const void* pv0, const void* pv1)
{
    if (!pv0 || !pv1)
        return TOVIX_PAL_STS_NULL_PTR_ERR;
    return iLen <= 0 ? TOVIX_PAL_STS_SIZE_ERR : TOVIX_PAL_STS_NO_ERR;
}
inline int check(int iLen, const void* pv0, const void* pv1, const void* pv2)
{
    if (!pv0 || !pv1 || !pv2)
        return TOVIX_PAL_STS_NULL_PTR_ERR;
    return iLen <= 0 ? TOVIX_PAL_STS_SIZE_ERR : TOVIX_PAL_STS_NO_ERR;
}

// Complex vectors are handled as float vectors of twice the length where
// the operation treats both parts alike.
inline const T_FLOAT* flt(const tTovixAlgCoreComplex* p) { return reinterpret_cast<const T_FLOAT*>(p); }
inline T_FLOAT* flt(tTovixAlgCoreComplex* p) { return reinterpret_cast<T_FLOAT*>(p); }

template <typename T>
inline int set(T* __restrict pDst, int iLen, T value)
{
    if (const int s = check(iLen, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pDst[i] = value;
    return TOVIX_PAL_STS_NO_ERR;
}

template <typename T>
inline int copy(const T* __restrict pSrc, T* __restrict pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pDst[i] = pSrc[i];
    return TOVIX_PAL_STS_NO_ERR;
}

// Element-wise loops without checks, vectorised by g++ at the baseline; the
// members inline them for their common case.  No vector may overlap another.
inline void addLoop(const T_FLOAT* __restrict pSrc, T_FLOAT* __restrict pSrcDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pSrcDst[i] += pSrc[i];
}
inline void mulLoop(const T_FLOAT* __restrict pA, const T_FLOAT* __restrict pB, T_FLOAT* __restrict pDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pDst[i] = pA[i] * pB[i];
}
inline void mulInPlaceLoop(const T_FLOAT* __restrict pSrc, T_FLOAT* __restrict pSrcDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pSrcDst[i] *= pSrc[i];
}
inline void addProductLoop(const T_FLOAT* __restrict pA, const T_FLOAT* __restrict pB, T_FLOAT* __restrict pAcc,
                           int iLen)
{
    for (int i = 0; i < iLen; i++)
        pAcc[i] += pA[i] * pB[i];
}

int setComplex(tTovixAlgCoreComplex* pDst, int iLen, T_FLOAT re, T_FLOAT im);
int move32f(const T_FLOAT* pSrc, T_FLOAT* pDst, int iLen);
int flip32f(const T_FLOAT* pSrc, T_FLOAT* pDst, int iLen);
int abs32f(const T_FLOAT* pSrc, T_FLOAT* pDst, int iLen);
int sqr32f(const T_FLOAT* pSrc, T_FLOAT* pDst, int iLen);
int sqrt32f(const T_FLOAT* pSrc, T_FLOAT* pDst, int iLen);
int thresholdGTVal32f_I(T_FLOAT* pSrcDst, int iLen, T_FLOAT fLevel, T_FLOAT fValue);
int thresholdLTVal32f_I(T_FLOAT* pSrcDst, int iLen, T_FLOAT fLevel, T_FLOAT fValue);
int addC32f_I(T_FLOAT fValue, T_FLOAT* pSrcDst, int iLen);
int subCRev32f_I(T_FLOAT* pSrcDst, T_FLOAT fValue, int iLen);              // x = value - x
int mulC32f(const T_FLOAT* pSrc, T_FLOAT fValue, T_FLOAT* pDst, int iLen);  // in place when pSrc == pDst
int mulC64f(const double* pSrc, double dValue, double* pDst, int iLen);     // in place when pSrc == pDst
int add32f_I(const T_FLOAT* pSrc, T_FLOAT* pSrcDst, int iLen);
int add32f(const T_FLOAT* pA, const T_FLOAT* pB, T_FLOAT* pDst, int iLen);
int add64f_I(const double* pSrc, double* pSrcDst, int iLen);
int sub32f_I(const T_FLOAT* pSrc, T_FLOAT* pSrcDst, int iLen);              // x = x - src
int sub32f(const T_FLOAT* pA, const T_FLOAT* pB, T_FLOAT* pDst, int iLen);  // dst = b - a
int mul32f_I(const T_FLOAT* pSrc, T_FLOAT* pSrcDst, int iLen);
int mul32f(const T_FLOAT* pA, const T_FLOAT* pB, T_FLOAT* pDst, int iLen);
int div32f(const T_FLOAT* pDivisors, const T_FLOAT* pDividends, T_FLOAT* pDst, int iLen);  // in place allowed
int addProduct32f(const T_FLOAT* pA, const T_FLOAT* pB, T_FLOAT* pAcc, int iLen);
int addProductC32f(const T_FLOAT* pSrc, T_FLOAT fValue, T_FLOAT* pAcc, int iLen);
int or32u_I(const T_INT* pSrc, T_INT* pSrcDst, int iLen);
int add32fc(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, tTovixAlgCoreComplex* pDst, int iLen);
int sub32fc(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, tTovixAlgCoreComplex* pDst,
            int iLen);  // dst = a - b; pDst may be pA or pB
int mul32fc(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, tTovixAlgCoreComplex* pDst,
            int iLen);  // dst = a * b; pDst may be pA or pB
int addProduct32fc(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, tTovixAlgCoreComplex* pAcc,
                   int iLen);
// ------------------------------------------------ kernels chosen at run time

// The instruction set in force for the layer's kernels (one relaxed load once
// decided).  The choice itself lives in pal_primitives.cpp, which makes it
// when the program starts.
extern tTovixPalIsaChoice g_sKernelIsa;
inline int isa() { return TovixPalIsaInForce(&g_sKernelIsa); }
// True when the AVX2 kernels are in force; false before the choice is made,
// when the plain loops (the same bits) run.  One load and no call, so that a
// member's common case needs no stack frame.
inline bool avx2InForce() { return TovixPalIsaState(&g_sKernelIsa) == TOVIX_PAL_ISA_AVX2 + 1; }

// Row copies through 64-byte registers: only where avx2InForce() holds too
// (a kernel limit below AVX2 turns them off as well).
extern tTovixPalIsaChoice g_sCopyWidth;
inline bool wideCopiesInForce() { return TovixPalIsaState(&g_sCopyWidth) == TOVIX_PAL_COPY_WIDE + 1; }

typedef void (*ComplexMulFn)(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* d,
                             int n, const T_INT* map);
typedef void (*ComplexMacFn)(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* acc,
                             int n, const T_INT* map, T_FLOAT scale);
typedef void (*ComplexSmoothFn)(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b,
                                tTovixAlgCoreComplex* acc, int n, T_FLOAT decay, T_FLOAT weight);
typedef void (*ComplexMacRowsSumFn)(const tTovixAlgCoreComplex* const* a, const tTovixAlgCoreComplex* const* b,
                                    int rows, tTovixAlgCoreComplex* acc, int n, const T_INT* map);
typedef void (*ComplexMacRowsFn)(const tTovixAlgCoreComplex* const* a, const tTovixAlgCoreComplex* b,
                                 tTovixAlgCoreComplex* const* acc, int rows, int n, const T_INT* map);
typedef void (*ComplexMacRowsSumAbsFn)(const tTovixAlgCoreComplex* const* a, const tTovixAlgCoreComplex* const* b,
                                       int rows, tTovixAlgCoreComplex* acc, tTovixAlgCoreComplex* mag, int n);
typedef void (*ComplexPowerFn)(const tTovixAlgCoreComplex* s, T_FLOAT* d, int n);

// One instruction set's complex kernels: mul[conj][mapped], mac[conj][mapped].
struct ComplexKernelSet
{
    ComplexMulFn mul[2][2];
    ComplexMacFn mac[2][2];
    ComplexMacFn macScaled;
    ComplexSmoothFn smooth;
    ComplexMacRowsSumFn macRowsSumConj[2];  // [mapped]
    ComplexMacRowsFn macRows[2];            // [mapped]
    ComplexMacRowsSumAbsFn macRowsSumConjAbs;
    ComplexPowerFn power[2];                // [root]
};

// The kernels by the stored state of the choice (TovixPalIsaState): the
// plain ones before the choice is made (every set gives the same bits), then
// those of each TOVIX_PAL_ISA_* set (sets this processor family lacks hold
// the plain kernels).
extern const ComplexKernelSet* const g_apComplexKernels[4];

inline const ComplexKernelSet& complexKernels() { return *g_apComplexKernels[TovixPalIsaState(&g_sKernelIsa)]; }

// Per-bin complex kernels without checks: a length <= 0 does nothing.  Inline
// so that a member reaches its kernel in one indirect jump.
// dst[i] = a[map ? map[i] : i] * b[i], or * conj(b[i]) with bConj; without a
// map, dst may be a or b.
inline void complexMul(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, tTovixAlgCoreComplex* pDst,
                       int iLen, const T_INT* piMap, bool bConj)
{
    if (iLen > 0)
        complexKernels().mul[bConj][piMap != nullptr](pA, pB, pDst, iLen, piMap);
}
// acc[i] += a[map ? map[i] : i] * b[i], or * conj(b[i]) with bConj.
inline void complexMulAcc(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, tTovixAlgCoreComplex* pAcc,
                          int iLen, const T_INT* piMap, bool bConj)
{
    if (iLen > 0)
        complexKernels().mac[bConj][piMap != nullptr](pA, pB, pAcc, iLen, piMap, 1.0f);
}
// acc[i] += scale * (a[i] * b[i]).
inline void complexMulAccScaled(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, T_FLOAT fScale,
                                tTovixAlgCoreComplex* pAcc, int iLen)
{
    if (iLen > 0)
        complexKernels().macScaled(pA, pB, pAcc, iLen, nullptr, fScale);
}
// acc[i] += a_r[map ? map[i] : i] * conj(b_r[i]) summed over the rows r =
// 0 .. rows-1 in order: the bits of one complexMulAcc call per row.
inline void complexMulAccRowsConj(const tTovixAlgCoreComplex* const* ppA, const tTovixAlgCoreComplex* const* ppB,
                                  int iRows, tTovixAlgCoreComplex* pAcc, int iLen, const T_INT* piMap)
{
    if (iLen > 0 && iRows > 0)
        complexKernels().macRowsSumConj[piMap != nullptr](ppA, ppB, iRows, pAcc, iLen, piMap);
}
// As complexMulAccRowsConj without a map, and mag[i] += |re| + |im| of b_r[i]
// summed over the rows in order (the same value in both parts of mag[i]).
inline void complexMulAccRowsConjAbs(const tTovixAlgCoreComplex* const* ppA, const tTovixAlgCoreComplex* const* ppB,
                                     int iRows, tTovixAlgCoreComplex* pAcc, tTovixAlgCoreComplex* pMag, int iLen)
{
    if (iLen > 0 && iRows > 0)
        complexKernels().macRowsSumConjAbs(ppA, ppB, iRows, pAcc, pMag, iLen);
}
// acc_r[i] += a_r[map ? map[i] : i] * b[i] for every row r: the bits of one
// complexMulAcc call per row.  No acc row may overlap another row or b.
inline void complexMulAccRows(const tTovixAlgCoreComplex* const* ppA, const tTovixAlgCoreComplex* pB,
                              tTovixAlgCoreComplex* const* ppAcc, int iRows, int iLen, const T_INT* piMap)
{
    if (iLen > 0 && iRows > 0)
        complexKernels().macRows[piMap != nullptr](ppA, pB, ppAcc, iRows, iLen, piMap);
}
// acc[i] = decay * acc[i] + weight * (a[i] * conj(b[i])).
inline void complexSmoothConj(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB,
                              tTovixAlgCoreComplex* pAcc, int iLen, T_FLOAT fDecay, T_FLOAT fWeight)
{
    if (iLen > 0)
        complexKernels().smooth(pA, pB, pAcc, iLen, fDecay, fWeight);
}
// dst[i] = re^2 + im^2 of src[i], or its square root with bRoot.
inline void complexPower(const tTovixAlgCoreComplex* pSrc, T_FLOAT* pDst, int iLen, bool bRoot)
{
    if (iLen > 0)
        complexKernels().power[bRoot](pSrc, pDst, iLen);
}
int magnitude32fc(const tTovixAlgCoreComplex* pSrc, T_FLOAT* pDst, int iLen);
int sum32f(const T_FLOAT* pSrc, int iLen, T_FLOAT* pfSum);
int max32f(const T_FLOAT* pSrc, int iLen, T_FLOAT* pfMax);
int min32f(const T_FLOAT* pSrc, int iLen, T_FLOAT* pfMin);
int maxIndx32f(const T_FLOAT* pSrc, int iLen, T_FLOAT* pfMax, int* piIndex);
int minIndx32f(const T_FLOAT* pSrc, int iLen, T_FLOAT* pfMin, int* piIndex);
int meanStdDev32f(const T_FLOAT* pSrc, int iLen, T_FLOAT* pfMean, T_FLOAT* pfStdDev);

} // namespace tovixpal

#endif
