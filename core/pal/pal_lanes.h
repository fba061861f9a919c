#ifndef TOVIX_CORE_PAL_PAL_LANES_H
#define TOVIX_CORE_PAL_PAL_LANES_H
// Lanes of eight floats for the per-subband passes of the processing
// modules, and the instruction set those passes run in.
//
// A module writes its passes once, as plain loops the compiler vectorises or
// in the vector types below, with the same float operations per element as
// its scalar tails (no fused multiply-add, no reordering), so every result
// is the same to the bit whatever the width.  The module's frame is compiled
// twice: for every x86-64 (eight lanes become two SSE2 registers) and with
// TOVIX_PAL_LANES_AVX2_FN (one register; AVX2 brings no fused multiply-add),
// and TovixPalLanesIsa() chooses at run time like the vector layer.
// Everything a frame calls is forced inline (TOVIX_PAL_LANES_INLINE) so that
// each copy carries its own instructions.  A choice of lanes m ? a : b is a
// blend, a < b ? a : b the minimum instruction, a > b ? a : b the maximum.
// Vectors go by reference between functions: by value, the plain copy's
// calling convention would differ from the AVX2 one.
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/runtime/types.h"

enum
{
    TOVIX_PAL_LANES_PLAIN = 0,  // every x86-64 (SSE2), or plain code elsewhere
    TOVIX_PAL_LANES_AVX2 = 1
};
// The set in force: the best one of this processor unless limited.
int TovixPalLanesIsa();
// Limits every module's passes to at most the given set (tests and
// benchmarks run each path this way); returns the set in force afterwards.
// Not for use while another thread processes frames.
int TovixPalLanesLimitIsa(int iMaxIsa);

#if defined(__x86_64__)
#define TOVIX_PAL_LANES_HAVE_AVX2 1
#define TOVIX_PAL_LANES_AVX2_FN __attribute__((target("avx2")))
#endif
#define TOVIX_PAL_LANES_INLINE inline __attribute__((always_inline))
typedef float tLanes __attribute__((vector_size(32)));
typedef T_INT tLaneInts __attribute__((vector_size(32)));
// The same, at any float's address.
typedef float tLanesAt __attribute__((vector_size(32), aligned(4), may_alias));
typedef T_INT tLaneIntsAt __attribute__((vector_size(32), aligned(4), may_alias));
const T_INT kLanes = 8;
#define TOVIX_LANES_LOAD(p) (*reinterpret_cast<const tLanesAt*>(p))
#define TOVIX_LANES_STORE(p, v) (*reinterpret_cast<tLanesAt*>(p) = (v))
#define TOVIX_LANES_STORE_INTS(p, v) (*reinterpret_cast<tLaneIntsAt*>(p) = (v))
#define TOVIX_LANES_SPLAT(x) tLanes{x, x, x, x, x, x, x, x}
#define TOVIX_LANES_SPLAT_INTS(x) tLaneInts{x, x, x, x, x, x, x, x}
#define TOVIX_LANES_IOTA tLaneInts{0, 1, 2, 3, 4, 5, 6, 7}

// Lane rearrangements of the complex passes (real and imaginary parts side
// by side), for float and int lanes alike: each of the low four lanes twice
// (a gain per subband over both parts of four subbands), each of the high
// four twice, and the two lanes of every pair swapped (re, im -> im, re).
// __builtin_shufflevector is understood by g++ 12 and by clang.  Macros
// rather than functions: a function returning a 32-byte vector would change
// its ABI between the AVX and the plain translation units.
#define lanesTwiceLow(v) __builtin_shufflevector((v), (v), 0, 0, 1, 1, 2, 2, 3, 3)
#define lanesTwiceHigh(v) __builtin_shufflevector((v), (v), 4, 4, 5, 5, 6, 6, 7, 7)
#define lanesSwapPairs(v) __builtin_shufflevector((v), (v), 1, 0, 3, 2, 5, 4, 7, 6)

// Bit i set for each lane i whose mask is set.
TOVIX_PAL_LANES_INLINE uint64_t laneBits(const tLaneInts& m)
{
#if defined(__SSE2__)
    __m128 lo, hi;
    std::memcpy(&lo, &m, sizeof lo);
    std::memcpy(&hi, reinterpret_cast<const char*>(&m) + sizeof lo, sizeof hi);
    return static_cast<uint64_t>(_mm_movemask_ps(lo) | (_mm_movemask_ps(hi) << 4));
#else
    uint64_t u = 0;
    for (int i = 0; i < kLanes; ++i)
        u |= static_cast<uint64_t>(m[i] != 0) << i;
    return u;
#endif
}

// Lanes set where the eight flags from pb on are not 0.
TOVIX_PAL_LANES_INLINE void flagLanes(const T_BOOL* pb, tLaneInts& m)
{
    typedef T_BOOL tFlags __attribute__((vector_size(8)));
    tFlags f;
    std::memcpy(&f, pb, sizeof f);
    m = __builtin_convertvector(f, tLaneInts) != TOVIX_LANES_SPLAT_INTS(0);
}

#endif
