#include "core/pal/pal_window.h"

#include <cmath>

namespace {

// Sum of coefficients[k] cos(k x) for the periodic angle x = 2 pi i / N, all
// in double and rounded to float once: the flat-top windows' values reach
// 6.6, where single-precision cosines left errors of 1.6e-6 and more; the
// window's own rounding stays below 4e-7, and the amplitudes read through it
// depend on that.
void cosineSum(T_FLOAT* pfWindow, int iN, const double* pdCoefficients, int iTerms)
{
    const double twoPi = 6.283185307179586;
    for (int i = 0; i < iN; i++)
    {
        const double x = twoPi * i / iN;
        double w = pdCoefficients[0];
        for (int k = 1; k < iTerms; k++)
            w += pdCoefficients[k] * std::cos(k * x);
        pfWindow[i] = static_cast<T_FLOAT>(w);
    }
}

} // namespace

void TovixPalSet1DFloatToFlatTopWindow(T_FLOAT* pfWindow, int iN)
{
    static const double hft144d[] = {1.0, -1.96760033, 1.57983607, -0.81123644, 0.22583558, -0.02773848, 0.0009036};
    cosineSum(pfWindow, iN, hft144d, 7);
}

void TovixPalSet1DFloatToFlatTopWindow5(T_FLOAT* pfWindow, int iN)
{
    static const double ftsrs[] = {1.0, -1.93, 1.29, -0.388, 0.028};
    cosineSum(pfWindow, iN, ftsrs, 5);
}

void TovixPalSet1DFloatToHannWindow(T_FLOAT* pfWindow, int iN)
{
    const double twoPi = 6.283185307179586;
    const T_FLOAT pi = 3.1415927f;
    const T_FLOAT span = static_cast<T_FLOAT>(iN + 1);
    for (int i = 0; i < iN; i++)
    {
        const T_FLOAT arg = static_cast<T_FLOAT>(twoPi * (i + 1));
        pfWindow[i] = 0.5f * (1.0f + std::cos(arg / span - pi));
    }
}
