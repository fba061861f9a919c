#include "core/pal/random_fast.h"

#include <atomic>

#include "core/pal/pal_primitives.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TOVIX_RNG_X86 1
#include <immintrin.h>
#endif

namespace
{
uint64_t splitmix64(uint64_t* pu)
{
    uint64_t z = (*pu += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::atomic<uint64_t> g_uSeedCounter(0x5EEDull);

// Two splitmix64 outputs as the four words of one xoshiro128+ state, never
// all zero (the one state the generator cannot leave).
void seedWords(uint64_t* pu, uint32_t* pw0, uint32_t* pw1, uint32_t* pw2, uint32_t* pw3)
{
    const uint64_t a = splitmix64(pu);
    const uint64_t b = splitmix64(pu);
    *pw0 = static_cast<uint32_t>(a);
    *pw1 = static_cast<uint32_t>(a >> 32);
    *pw2 = static_cast<uint32_t>(b);
    *pw3 = static_cast<uint32_t>(b >> 32);
    if ((*pw0 | *pw1 | *pw2 | *pw3) == 0u)
        *pw0 = 1u;
}
}  // namespace

void TovixPalRngSeed(tTovixPalRng* psRng, uint64_t uSeed)
{
    uint64_t u = uSeed;
    seedWords(&u, &psRng->s[0], &psRng->s[1], &psRng->s[2], &psRng->s[3]);
    uint32_t(*l)[8] = psRng->l;
    for (int j = 0; j < 8; ++j)
        seedWords(&u, &l[0][j], &l[1][j], &l[2][j], &l[3][j]);
}

uint64_t TovixPalRngNextSeed()
{
    uint64_t u = g_uSeedCounter.fetch_add(1, std::memory_order_relaxed);
    return splitmix64(&u);
}

namespace
{
// Steps all eight lanes iSteps times and writes draw j of step i to
// pf[8 i + j]: its top 24 bits as a signed value times 2^-23 (exact), then
// times fEven for even j and fOdd for odd j (the one rounding).
typedef void (*LanesFn)(uint32_t (*l)[8], T_FLOAT* pf, int iSteps, T_FLOAT fEven, T_FLOAT fOdd);

void lanesPlain(uint32_t (*l)[8], T_FLOAT* pf, int iSteps, T_FLOAT fEven, T_FLOAT fOdd)
{
    // An even and an odd lane at a time: two independent chains of updates
    // overlap in the processor.
    for (int j = 0; j < 8; j += 2)
    {
        uint32_t a[4] = {l[0][j], l[1][j], l[2][j], l[3][j]};
        uint32_t b[4] = {l[0][j + 1], l[1][j + 1], l[2][j + 1], l[3][j + 1]};
        for (int i = 0; i < iSteps; ++i)
        {
            pf[8 * i + j] = TovixPalRngSymmetricOf(a) * fEven;
            pf[8 * i + j + 1] = TovixPalRngSymmetricOf(b) * fOdd;
        }
        for (int k = 0; k < 4; ++k)
        {
            l[k][j] = a[k];
            l[k][j + 1] = b[k];
        }
    }
}

#if defined(TOVIX_RNG_X86)
__attribute__((target("avx2"))) void lanesAvx2(uint32_t (*l)[8], T_FLOAT* pf, int iSteps, T_FLOAT fEven,
                                               T_FLOAT fOdd)
{
    __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l[0]));
    __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l[1]));
    __m256i s2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l[2]));
    __m256i s3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l[3]));
    const __m256 vUnit = _mm256_set1_ps(1.0f / 8388608.0f);
    const __m256 vScale = _mm256_setr_ps(fEven, fOdd, fEven, fOdd, fEven, fOdd, fEven, fOdd);
    for (int i = 0; i < iSteps; ++i)
    {
        const __m256i r = _mm256_add_epi32(s0, s3);
        const __m256i t = _mm256_slli_epi32(s1, 9);
        s2 = _mm256_xor_si256(s2, s0);
        s3 = _mm256_xor_si256(s3, s1);
        s1 = _mm256_xor_si256(s1, s2);
        s0 = _mm256_xor_si256(s0, s3);
        s2 = _mm256_xor_si256(s2, t);
        s3 = _mm256_or_si256(_mm256_slli_epi32(s3, 11), _mm256_srli_epi32(s3, 21));
        const __m256 q = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srai_epi32(r, 8)), vUnit);
        _mm256_storeu_ps(pf + 8 * i, _mm256_mul_ps(q, vScale));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(l[0]), s0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(l[1]), s1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(l[2]), s2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(l[3]), s3);
}
#endif

LanesFn lanesInForce()
{
#if defined(TOVIX_RNG_X86)
    if (TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2)
        return lanesAvx2;
#endif
    return lanesPlain;
}

T_FLOAT* floatsOf(tTovixAlgCoreComplex* pc)
{
    return reinterpret_cast<T_FLOAT*>(pc);
}
}  // namespace

void TovixPalRngSet1DComplexToTinyNoise(tTovixPalRng* psRng, tTovixAlgCoreComplex* pcVector, int iCount)
{
    if (iCount <= 0)
        return;
    const T_FLOAT fScale = 1e-10f;
    const LanesFn pfLanes = lanesInForce();
    const int iFloats = 2 * iCount;
    const int iFull = iFloats / 8;
    T_FLOAT* pf = floatsOf(pcVector);
    pfLanes(psRng->l, pf, iFull, fScale, fScale);
    const int iRest = iFloats - 8 * iFull;
    if (iRest > 0)
    {
        T_FLOAT pfLast[8];
        pfLanes(psRng->l, pfLast, 1, fScale, fScale);
        for (int j = 0; j < iRest; ++j)
            pf[8 * iFull + j] = pfLast[j];
    }
}

void TovixPalRngSet2DComplexToTinyNoise(tTovixPalRng* psRng, tTovixAlgCoreComplex** ppcMatrix, int iRows,
                                        int iCount)
{
    for (int r = 0; r < iRows; ++r)
        TovixPalRngSet1DComplexToTinyNoise(psRng, ppcMatrix[r], iCount);
}

void TovixPalRngSet1DComplexToRandomSpectrum(tTovixPalRng* psRng, tTovixAlgCoreComplex* pcVector, int iCount,
                                             T_FLOAT fA, T_FLOAT fB)
{
    if (iCount <= 0)
        return;
    // Uniform in [-sqrt 3, sqrt 3): variance 1.
    const T_FLOAT fSqrt3 = 1.7320508f;
    const T_FLOAT fHalf = 0.70710677f;  // interior bins carry their power in two parts
    const T_FLOAT fA1 = fSqrt3 * fA;
    const T_FLOAT fAi = fSqrt3 * fA * fHalf;
    const T_FLOAT fBi = fSqrt3 * fB * fHalf;
    const LanesFn pfLanes = lanesInForce();
    T_FLOAT* pf = floatsOf(pcVector);
    const int iFloats = 2 * iCount;
    const int iSteps = (iFloats + 7) / 8;
    // The first and the last step hold the real edge bins: their draws are
    // taken unscaled and scaled here per bin (times 1 is exact, so each value
    // still has one rounding); the steps between hold interior bins only.
    const auto edgeStep = [&](int iStep) {
        T_FLOAT pfDraws[8];
        pfLanes(psRng->l, pfDraws, 1, 1.0f, 1.0f);
        for (int j = 0; j < 8 && 8 * iStep + j < iFloats; ++j)
        {
            const int f = 8 * iStep + j;
            const int k = f / 2;
            const bool bEdge = k == 0 || k == iCount - 1;
            if ((f & 1) == 0)
                pf[f] = pfDraws[j] * (bEdge ? fA1 : fAi);
            else
                pf[f] = bEdge ? 0.0f : pfDraws[j] * fBi;
        }
    };
    edgeStep(0);
    if (iSteps > 1)
    {
        pfLanes(psRng->l, pf + 8, iSteps - 2, fAi, fBi);
        edgeStep(iSteps - 1);
    }
}
