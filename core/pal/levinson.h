#ifndef TOVIX_CORE_PAL_LEVINSON_H
#define TOVIX_CORE_PAL_LEVINSON_H

// Levinson-Durbin recursion: linear-prediction coefficients from an
// autocorrelation sequence, single precision, in the caller's buffers.

#include "core/runtime/types.h"

// r: autocorrelation r[0 .. L-1].  Computes at most P - 1 coefficients c
// (predicting x[m] ~ sum c[k] x[m-1-k]), so an order-q predictor takes
// P = q + 1; scratch has the size of c.  The recursion stops before a step
// whose reflection coefficient would not be finite or exceed 1 in
// magnitude (an unstable predictor, or a silent frame with r[0] = 0); the
// coefficients of the previous step stay valid.  Writes the prediction-error
// power to *pfError when it is not null.  Returns the number of valid
// coefficients; 0 without writing anything when L <= P.
T_INT TovixPalLevinsonDurbin1DFloat(const T_FLOAT* pfR, T_INT L, T_FLOAT* pfCoefficients, T_FLOAT* pfScratch, T_INT P,
                                    T_FLOAT* pfError);

#endif
