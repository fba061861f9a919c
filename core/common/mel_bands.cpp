#include "core/common/mel_bands.h"

#include <cmath>

#include "core/runtime/maths.h"
#include "core/runtime/message.h"

namespace tovixmel
{

double melOf(double f) { return 2595.0 * std::log10(1.0 + f / 700.0); }
double freqOf(double mel) { return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0); }

bool announce(bool bInverse, T_INT iNumBins, T_INT iNumMelBands, T_FLOAT fMaxFreq)
{
    TovixAlgCoreMessage(
        bInverse ? "Initialization of inverse mel filterbank..." : "Initialization of mel filterbank...",
        TOVIX_MESSAGE_DEBUG);
    if (iNumBins >= 1 && iNumMelBands >= 1 && fMaxFreq > 0.0f && std::isfinite(fMaxFreq))
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: %d bins, %d bands and fmax %g Hz cannot be used.",
                         bInverse ? "Inverse mel filterbank" : "Mel filterbank", iNumBins, iNumMelBands, fMaxFreq);
    return false;
}

// Edges must not decrease nor leave the bin vector; a rounding that did so
// (more bands than bins) is clamped.
void clampEdges(T_INT* piEdges, T_INT iBands, T_INT iNumBins)
{
    for (T_INT j = 1; j <= iBands + 1; j++)
    {
        if (piEdges[j] > iNumBins)
            piEdges[j] = iNumBins;
        if (piEdges[j] < piEdges[j - 1])
            piEdges[j] = piEdges[j - 1];
    }
}

void fillTriangle(T_FLOAT* pfWeights, T_INT n, T_INT d, T_INT iFall, bool bFirst, bool bLast)
{
    for (T_INT i = 0; i < n; i++)
        pfWeights[i] = bFirst ? 1.0f : static_cast<T_FLOAT>(i) / static_cast<T_FLOAT>(n);
    for (T_INT i = 0; i < iFall; i++)
        pfWeights[n + i] = (bLast || d == 0) ? 1.0f : 1.0f - static_cast<T_FLOAT>(i) / static_cast<T_FLOAT>(d);
}

void bandEdges(T_INT* piEdges, T_INT iBands, T_INT iNumBins, T_FLOAT fMaxFreq, bool bInverse)
{
    const T_INT B = iBands;
    piEdges[0] = 0;
    piEdges[B + 1] = iNumBins;
    if (!bInverse)
    {
        const T_FLOAT fStep = static_cast<T_FLOAT>(melOf(fMaxFreq)) / static_cast<T_FLOAT>(B + 1);
        for (T_INT j = 1; j <= B; j++)
            piEdges[j] = TovixAlgCoreMathRound(
                static_cast<T_FLOAT>(iNumBins * freqOf(static_cast<T_FLOAT>(j) * fStep) / fMaxFreq));
    }
    else
    {
        // A whole number of mel per band.
        const double dStep = std::trunc(static_cast<T_FLOAT>(melOf(fMaxFreq)) / static_cast<T_FLOAT>(B + 1));
        for (T_INT k = 1; k <= B; k++)
            piEdges[k] = static_cast<T_INT>(iNumBins * std::trunc(freqOf(k * dStep)) / fMaxFreq);
    }
    clampEdges(piEdges, B, iNumBins);
}

}  // namespace tovixmel
