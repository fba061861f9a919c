#ifndef TOVIX_CORE_PAL_DIRECT_SPECTRUM_H
#define TOVIX_CORE_PAL_DIRECT_SPECTRUM_H

// Discrete Fourier spectrum of a real frame evaluated directly (no FFT), at
// any number of frequencies.  Costs count * n sine and cosine evaluations;
// allocates nothing.

#include "core/runtime/types.h"

// Output i (0 <= i < n) lies at i / (2 * count) times the sample rate, so n =
// count outputs span 0 up to just below half the sample rate.  With
// C = sum x[j] cos(pi i j / count), S = sum x[j] sin(pi i j / count) and
// g = 1 / (2 pi count) the power is P = (C g)^2 + (S g)^2; the output is P
// when bPower is set, else the magnitude sqrt(P + 1e-15).
void TovixPalGetDftSpectrum1DFloat(const T_FLOAT* pfX, T_FLOAT* pfOut, T_BOOL bPower, T_INT iCount, T_INT n);

#endif
