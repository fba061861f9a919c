#ifndef TOVIX_BENCH_CORE_PAL_PAL_REFERENCE_BENCH_H
#define TOVIX_BENCH_CORE_PAL_PAL_REFERENCE_BENCH_H

// Plain loops that the vector-layer members are measured against, compiled
// three times: without the vectoriser (palref), with it (palrefvec), and with
// it for x86-64-v3 (palrefv3, the peer of the kernels that run AVX2).

#include "core/runtime/types.h"

#define PALREF_DECLARE(ns) \
    namespace ns { \
    void copy(const float* src, float* dst, int n); \
    void add(const float* src, float* dst, int n); \
    void mul(const float* a, const float* b, float* dst, int n); \
    void multAcc(const float* a, const float* b, float* acc, int n); \
    void cmul(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* dst, int n); \
    void cmultAcc(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* acc, int n); \
    void cmultAccConj(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* acc, int n); \
    void magnitude(const tTovixAlgCoreComplex* src, float* dst, int n); \
    void power(const tTovixAlgCoreComplex* src, float* dst, int n); \
    float sum(const float* x, int n); \
    float maxIndex(const float* x, int n, int* index); \
    void thresholdGT(float* x, int n, float value, float level); \
    }

PALREF_DECLARE(palref)     // vectoriser off
PALREF_DECLARE(palrefvec)  // vectoriser on
PALREF_DECLARE(palrefv3)   // vectoriser on, x86-64-v3 (AVX2, FMA) without fused multiply-adds: call only where
                           // the CPU has them
PALREF_DECLARE(palrefv3fused)  // the same with fused multiply-adds (another arithmetic)


#endif
