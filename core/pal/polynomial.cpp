/*
 * Turns sample values into Newton coefficients in place and evaluates them; both steps need the
 * same nodes in the same order.
 */
#include "core/pal/polynomial.h"

void TovixPalNewtonDividedDifferences1DDouble(const double* pdNodes, double* pdValues, int iDegree)
{
    for (int j = 1; j <= iDegree; j++)
    {
        // Runs downwards so that pdValues[k - 1] still holds the previous order: values 1, 4, 9 at
        // nodes 1, 2, 3 become 1, 3, 1.
        for (int k = iDegree; k >= j; k--)
        {
            pdValues[k] = (pdValues[k] - pdValues[k - 1]) / (pdNodes[k] - pdNodes[k - j]);
        }
    }
}

void TovixPalNewtonPolynomialEval1DDouble(const double* pdNodes, const double* pdCoefficients, double p,
                                          double* pdOut, int iDegree)
{
    if (iDegree < 0)
    {
        *pdOut = 0.0;
        return;
    }
    // Horner scheme on the nested Newton form.
    double v = pdCoefficients[iDegree];
    for (int k = iDegree - 1; k >= 0; k--)
    {
        v = v * (p - pdNodes[k]) + pdCoefficients[k];
    }
    *pdOut = v;
}
