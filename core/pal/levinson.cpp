/*
 * Grows a linear predictor by one coefficient per pass, each time correcting the previous solution
 * instead of solving a linear system.
 */
#include "core/pal/levinson.h"

T_INT TovixPalLevinsonDurbin1DFloat(const T_FLOAT* pfR, T_INT L, T_FLOAT* pfCoefficients, T_FLOAT* pfScratch, T_INT P,
                                    T_FLOAT* pfError)
{
    if (L <= P)
    {
        return 0;
    }
    T_FLOAT* c = pfCoefficients;
    T_FLOAT fErrorPower = pfR[0];
    T_INT i = 0;
    while (i < P - 1)
    {
        T_FLOAT d = pfR[i + 1];
        T_FLOAT e = pfR[0];
        for (T_INT k = 0; k < i; k++)
        {
            d -= c[k] * pfR[i - k];
            e -= c[k] * pfR[k + 1];
        }
        // For r starting 1, 0.5, 0.25 the first pass gives 0.5 and the second (0.25 - 0.25) / 0.75
        // = 0.
        const T_FLOAT fKappa = d / e;
        // Negated so that 0/0 and x/0 (NaN, Inf) stop the recursion too.
        if (!(fKappa * fKappa <= 1.0f))
        {
            break;
        }
        for (T_INT k = 0; k < i; k++)
        {
            // Scratch is needed because c[k] and c[i - 1 - k] enter each other's update.
            pfScratch[k] = c[k] - fKappa * c[i - 1 - k];
        }
        pfScratch[i] = fKappa;
        for (T_INT k = 0; k <= i; k++)
        {
            c[k] = pfScratch[k];
        }
        fErrorPower *= 1.0f - fKappa * fKappa;
        i++;
    }
    if (pfError != nullptr)
    {
        *pfError = fErrorPower;
    }
    return i;
}
