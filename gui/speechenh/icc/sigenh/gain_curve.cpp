/*
 * Fills the caller's buffer with the gain over an SNR grid. The recursive kinds feed a point's
 * gain into the next one, so their result depends on the walking direction.
 */
#include "gui/speechenh/icc/sigenh/gain_curve.h"

#include <cmath>

namespace
{
T_FLOAT gainAt(int i, int n, T_FLOAT fBeta, T_FLOAT fFloor, T_FLOAT g)
{
    const T_FLOAT x = static_cast<T_FLOAT>(i) * 20.0f / static_cast<T_FLOAT>(n);
    const T_FLOAT fSnr = std::pow(10.0f, x / 10.0f);
    T_FLOAT G = 1.0f - fBeta / (g * fSnr);
    if (G < fFloor)
        G = fFloor;
    return G;
}
}  // namespace

void sigenhGainCurve(T_FLOAT fBeta, T_FLOAT fFloor, tSigenhGainCurve eKind, T_FLOAT* pfGain, int n)
{
    if (eKind == kSigenhGainPlain)
    {
        for (int i = 0; i < n; ++i)
            pfGain[i] = gainAt(i, n, fBeta, fFloor, 1.0f);
        return;
    }
    const bool bRising = eKind == kSigenhGainRising;
    T_FLOAT g = bRising ? 0.5f : 1.0f;
    for (int j = 0; j < n; ++j)
    {
        const int i = bRising ? j : n - 1 - j;
        pfGain[i] = gainAt(i, n, fBeta, fFloor, g);
        // A floored gain of 0.1 still feeds back 0.5, so the divisor in gainAt never reaches zero.
        g = pfGain[i] > 0.5f ? pfGain[i] : 0.5f;
    }
}
