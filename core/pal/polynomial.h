#ifndef TOVIX_CORE_PAL_POLYNOMIAL_H
#define TOVIX_CORE_PAL_POLYNOMIAL_H

// Newton interpolation polynomials in double precision.  The nodes t[0..n]
// must be distinct (equal nodes divide by zero).  Nothing allocates or logs.

// Replaces the values c[0..n] at the nodes t[0..n] by the Newton
// coefficients (divided differences), in place.
void TovixPalNewtonDividedDifferences1DDouble(const double* pdNodes, double* pdValues, int iDegree);

// Writes the value at p of the Newton polynomial with nodes t[0..n] and
// coefficients c[0..n] to *pdOut.
void TovixPalNewtonPolynomialEval1DDouble(const double* pdNodes, const double* pdCoefficients, double p,
                                          double* pdOut, int iDegree);

#endif
