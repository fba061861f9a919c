#ifndef TOVIX_CORE_PAL_PAL_SCALE_AVX2_H
#define TOVIX_CORE_PAL_PAL_SCALE_AVX2_H
// The AVX2 scaled copy of the vector layer (d[i] = g * s[i]), inline so that
// a module whose frame runs in AVX2 code can take it into its own loop.  Call
// it only where tovixpal::avx2InForce() holds.
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

#include "core/pal/pal_primitives.h"

#define TOVIX_PAL_HAVE_SCALE_AVX2 1

namespace tovixpal {

// Eight values per register, the rest one by one; d may be s.
inline TOVIX_PAL_AVX2 void scaleAvx2(const T_FLOAT* s, T_FLOAT* d, T_FLOAT g, int n)
{
    const __m256 vg = _mm256_set1_ps(g);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(d + i, _mm256_mul_ps(vg, _mm256_loadu_ps(s + i)));
    for (; i < n; i++)
        d[i] = g * s[i];
}

}  // namespace tovixpal
#endif

#endif
