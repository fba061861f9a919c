#ifndef TOVIX_CORE_PAL_RANDOM_FAST_H
#define TOVIX_CORE_PAL_RANDOM_FAST_H
// A small, fast uniform generator that a module owns (xoshiro128+, 128 bits
// of state, about a nanosecond per draw).  The process-wide generators of
// random.h serve everyone through one unlocked state; a module that draws
// tens of thousands of values per frame (noise fills, random spectra) keeps
// its own state instead, which also makes its output reproducible for tests:
// seed it with TovixPalRngSeed.  Nothing here allocates or locks.
//
// Single draws come from one stream.  The fills draw from eight further
// streams side by side ("lanes"): float f of a fill (real part of bin f / 2
// for even f, imaginary part for odd f) is the next draw of lane f mod 8, and
// a fill of K bins steps every lane ceil(2K / 8) times, dropping the draws
// past its end.  The eight lanes step together in one vector register where
// the processor has AVX2; the plain loop gives the same bits.
#include <cstdint>

#include "core/runtime/types.h"

typedef struct tTovixPalRng
{
    uint32_t s[4];     // the stream of single draws
    uint32_t l[4][8];  // the fills' lanes: word w of lane j in l[w][j] (one vector register per word)
} tTovixPalRng;

// Expands a 64-bit seed into the single stream, then lanes 0 to 7
// (splitmix64), none of them all zero.
void TovixPalRngSeed(tTovixPalRng* psRng, uint64_t uSeed);
// A seed that differs for every call in this process (a counter through a
// mixing function), so that modules made one after another draw different
// sequences while a run stays reproducible.
uint64_t TovixPalRngNextSeed();

inline uint32_t TovixPalRngNextOf(uint32_t* s)
{
    const uint32_t uResult = s[0] + s[3];
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = (s[3] << 11) | (s[3] >> 21);
    return uResult;
}

inline uint32_t TovixPalRngNext(tTovixPalRng* psRng)
{
    return TovixPalRngNextOf(psRng->s);
}

inline T_FLOAT TovixPalRngSymmetricOf(uint32_t* s)
{
    return static_cast<T_FLOAT>(static_cast<int32_t>(TovixPalRngNextOf(s)) >> 8) * (1.0f / 8388608.0f);
}

// Uniform in [-1, 1): the top 24 bits, so every value is exact in float.
inline T_FLOAT TovixPalRngSymmetric(tTovixPalRng* psRng)
{
    return TovixPalRngSymmetricOf(psRng->s);
}

// Uniform noise in [-1e-10, 1e-10) in both parts of iCount bins.  Count <= 0
// does nothing.
void TovixPalRngSet1DComplexToTinyNoise(tTovixPalRng* psRng, tTovixAlgCoreComplex* pcVector, int iCount);
void TovixPalRngSet2DComplexToTinyNoise(tTovixPalRng* psRng, tTovixAlgCoreComplex** ppcMatrix, int iRows,
                                        int iCount);
// One-sided white-noise spectrum of iCount bins (a real FFT's bins): the
// first and last bin real with variance fA^2, the others with variance
// fA^2 / 2 in the real and fB^2 / 2 in the imaginary part, so that the mean
// power per bin is fA^2 when fA = fB (uniform values).  Count <= 0 does
// nothing.
void TovixPalRngSet1DComplexToRandomSpectrum(tTovixPalRng* psRng, tTovixAlgCoreComplex* pcVector, int iCount,
                                             T_FLOAT fA, T_FLOAT fB);

#endif
