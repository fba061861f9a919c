#include "core/pal/random_fast.h"

#include <atomic>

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
}  // namespace

void TovixPalRngSeed(tTovixPalRng* psRng, uint64_t uSeed)
{
    uint64_t u = uSeed;
    uint32_t* ppu[2] = {psRng->s, psRng->t};
    for (uint32_t* pu : ppu)
    {
        const uint64_t a = splitmix64(&u);
        const uint64_t b = splitmix64(&u);
        pu[0] = static_cast<uint32_t>(a);
        pu[1] = static_cast<uint32_t>(a >> 32);
        pu[2] = static_cast<uint32_t>(b);
        pu[3] = static_cast<uint32_t>(b >> 32);
        if ((pu[0] | pu[1] | pu[2] | pu[3]) == 0u)
            pu[0] = 1u;
    }
}

uint64_t TovixPalRngNextSeed()
{
    uint64_t u = g_uSeedCounter.fetch_add(1, std::memory_order_relaxed);
    return splitmix64(&u);
}

namespace
{
// Both streams in local state for a fill, written back at its end.
struct Lanes
{
    explicit Lanes(tTovixPalRng* ps) : psRng(ps), r(*ps) {}
    ~Lanes() { *psRng = r; }
    tTovixPalRng* psRng;
    tTovixPalRng r;
};
}  // namespace

void TovixPalRngSet1DComplexToTinyNoise(tTovixPalRng* psRng, tTovixAlgCoreComplex* pcVector, int iCount)
{
    const T_FLOAT fScale = 1e-10f;
    Lanes l(psRng);
    for (int i = 0; i < iCount; ++i)
    {
        pcVector[i].re = TovixPalRngSymmetricOf(l.r.s) * fScale;
        pcVector[i].im = TovixPalRngSymmetricOf(l.r.t) * fScale;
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
    Lanes l(psRng);
    pcVector[0].re = TovixPalRngSymmetricOf(l.r.s) * fA1;
    pcVector[0].im = 0.0f;
    for (int i = 1; i < iCount - 1; ++i)
    {
        pcVector[i].re = TovixPalRngSymmetricOf(l.r.s) * fAi;
        pcVector[i].im = TovixPalRngSymmetricOf(l.r.t) * fBi;
    }
    if (iCount > 1)
    {
        pcVector[iCount - 1].re = TovixPalRngSymmetricOf(l.r.t) * fA1;
        pcVector[iCount - 1].im = 0.0f;
    }
}
