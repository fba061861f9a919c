#include "core/pal/direct_spectrum.h"

#include <cmath>
#include <cstdint>

void TovixPalGetDftSpectrum1DFloat(const T_FLOAT* pfX, T_FLOAT* pfOut, T_BOOL bPower, T_INT iCount, T_INT n)
{
    // An empty frame has no energy (and nothing to divide by).
    const T_FLOAT g = (iCount > 0) ? 0.15915494f / static_cast<T_FLOAT>(iCount) : 0.0f;
    const int64_t iPeriod = 2 * static_cast<int64_t>(iCount);
    const T_FLOAT fStep = 3.1415927f / static_cast<T_FLOAT>(iCount > 0 ? iCount : 1);
    for (T_INT i = 0; i < n; i++)
    {
        T_FLOAT fC = 0.0f;
        T_FLOAT fS = 0.0f;
        // The phase i * j is reduced modulo one period in integers before it
        // becomes an angle: a single-precision product w * j loses about
        // 1e-4 rad of phase at the end of a 1024-sample frame.
        int64_t iPhase = 0;
        for (T_INT j = 0; j < iCount; j++)
        {
            const T_FLOAT fAngle = fStep * static_cast<T_FLOAT>(iPhase);
            fC += pfX[j] * std::cos(fAngle);
            fS += pfX[j] * std::sin(fAngle);
            iPhase += i;
            if (iPhase >= iPeriod)
            {
                iPhase %= iPeriod;
            }
        }
        const T_FLOAT fPower = (fS * g) * (fS * g) + (fC * g) * (fC * g);
        pfOut[i] = bPower ? fPower : std::sqrt(fPower + 1e-15f);
    }
}
