#ifndef TOVIX_CORE_COMMON_CROSSCORRELATION_H
#define TOVIX_CORE_COMMON_CROSSCORRELATION_H

// Cross-correlation of two equally long real sequences over a range of lags,
// computed in the frequency domain (zero padding to F >= 2N + 1 makes the
// circular correlation linear).  The result array of the caller holds
// 2 * iMaxLag + 1 floats; entry k holds lag k - (L - 1) with
// L = min(iMaxLag, F / 2), so the zero lag sits at entry L - 1.  Entries from
// 2L - 1 on are not written.  A positive lag t pairs x1[m + t] with x2[m]:
// x2 equal to x1 delayed by D samples peaks at lag -D.
//
// No state is kept between calls; the scratch buffers make one instance
// usable by one thread at a time.

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCorePalFft;

// Normalisations of the result.
enum
{
    TOVIX_CROSSCORR_NORM_NONE = 0,
    TOVIX_CROSSCORR_NORM_LENGTH = 1,    // divided by N
    TOVIX_CROSSCORR_NORM_UNBIASED = 2,  // divided by the number of products N - |t|
    TOVIX_CROSSCORR_NORM_ENERGY = 3     // divided by |x1| * |x2|; all zeros when a norm is 0
};

typedef struct tTovixAlgCoreCommonCrosscorrelation
{
    T_BOOL bActive;  // for users that keep one; init leaves it false, process never reads it
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;        // F, the smallest power of two >= 2N + 1
    T_INT iFftType;        // 1: real transform
    T_INT iSeqLength;      // N
    T_INT eNormalisation;  // TOVIX_CROSSCORR_NORM_*; other values: none
    T_FLOAT* pfLags;       // [2 * iMaxLag + 1] unbiased weights, entry k for the lag of result entry k
    T_INT iMaxLag;
    // The four work rows start on 64-byte boundaries inside their blocks
    // (below), so that the transforms run on them without staging copies.
    T_FLOAT* pfInputSeqTime;                 // [F] zero-padded time buffer; samples N ... F-1 stay 0
    tTovixAlgCoreComplex* pcInputSeq1Freq;   // [F/2 + 1]
    tTovixAlgCoreComplex* pcInputSeq2Freq;   // [F/2 + 1]; once multiplied out, it holds the inverse's F samples
    tTovixAlgCoreComplex* pcResult;          // [F/2 + 1] cross spectrum (consumed by the inverse)
    struct tTovixAlgCorePalFft* psFft;
    // The allocations behind the rows above, under the rows' names:
    // [F + 16] floats and [F/2 + 1 + 8] bins.
    T_FLOAT* pfInputSeqTimeBlock;
    tTovixAlgCoreComplex* pcInputSeq1FreqBlock;
    tTovixAlgCoreComplex* pcInputSeq2FreqBlock;
    tTovixAlgCoreComplex* pcResultBlock;
} tTovixAlgCoreCommonCrosscorrelation;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonCrosscorrelationGetType();

// iMaxLag < 0 means F / 2.  Null (with a message) for N < 1 or iMaxLag 0,
// and null when a set-up or an allocation fails.
tTovixAlgCoreCommonCrosscorrelation* TovixAlgCoreCommonCrosscorrelationInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                                            T_INT iSeqLength, T_INT eNormalisation,
                                                                            T_INT iMaxLag, T_INT iFrameshift,
                                                                            T_FLOAT fSampleRate);
// pfSeq1, pfSeq2: N samples each (may be the same array); pfResult: 2 * iMaxLag + 1.
void TovixAlgCoreCommonCrosscorrelationProcess(tTovixAlgCoreCommonCrosscorrelation* ps, const T_FLOAT* pfSeq1,
                                               const T_FLOAT* pfSeq2, T_FLOAT* pfResult);
// Zero lag's entry in the result: L - 1.
T_INT TovixAlgCoreCommonCrosscorrelationZeroLagIndex(const tTovixAlgCoreCommonCrosscorrelation* ps);
int TovixAlgCoreCommonCrosscorrelationFree(tTovixAlgCoreCommonCrosscorrelation* ps);

#endif
