#ifndef TOVIX_CORE_PAL_PAL_WINDOW_H
#define TOVIX_CORE_PAL_PAL_WINDOW_H

// Window generators of the vector layer; N <= 0 does nothing.  The flat-top
// windows are periodic and not normalised (their first coefficient is 1, so
// the centre exceeds 1); the Hann window has no zero end points.

#include "core/runtime/types.h"

// 7-term flat-top window HFT144D.
void TovixPalSet1DFloatToFlatTopWindow(T_FLOAT* pfWindow, int iN);
// 5-term flat-top window FTSRS.
void TovixPalSet1DFloatToFlatTopWindow5(T_FLOAT* pfWindow, int iN);
// w[i] = sin^2(pi (i + 1) / (N + 1)).
void TovixPalSet1DFloatToHannWindow(T_FLOAT* pfWindow, int iN);

#endif
