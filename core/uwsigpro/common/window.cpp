/*
 * Fills an array with one of four symmetric weight curves in a single pass, adding up the stored
 * values on the way so that the curve can be rescaled to sum 1 afterwards.
 */
#include "core/uwsigpro/common/window.h"

#include <cmath>

#include "core/pal/pal_arith.h"

const char* const kTovixUwsigproWindowNames[4] = {"Rectangular", "Hann", "Hamming", "Blackman"};

void TovixAlgCoreUwsigproCommonCalcWindow(T_FLOAT* pfOut, int eType, T_INT iLength, T_BOOL bNormalize)
{
    if (eType < TOVIX_UWSIGPRO_WINDOW_RECTANGULAR || eType > TOVIX_UWSIGPRO_WINDOW_BLACKMAN || iLength < 1)
        return;
    const double kTwoPi = 6.283185307179586476925;
    const double D = double(iLength - 1);
    double dSum = 0.0;
    for (int i = 0; i < iLength; ++i)
    {
        double w = 1.0;
        // A single element has no shape (D = 0): it keeps the weight 1.
        if (iLength > 1)
        {
            // With five Hann points D is 4 and c1 runs 1, 0, -1, 0, 1, which gives the weights 0,
            // 0.5, 1, 0.5, 0.
            const double c1 = std::cos(kTwoPi * i / D);
            switch (eType)
            {
            case TOVIX_UWSIGPRO_WINDOW_HANN:
                w = 0.5 * (1.0 - c1);
                break;
            case TOVIX_UWSIGPRO_WINDOW_HAMMING:
                w = 0.54 - 0.46 * c1;
                break;
            case TOVIX_UWSIGPRO_WINDOW_BLACKMAN:
                w = 0.42 - 0.5 * c1 + 0.08 * std::cos(2.0 * kTwoPi * i / D);
                break;
            default:
                break;
            }
        }
        pfOut[i] = T_FLOAT(w);
        // Adds the value after rounding to T_FLOAT, so the scale below fits what the array really
        // holds.
        dSum += pfOut[i];
    }
    // The five Hann points sum to 2 and become 0, 0.25, 0.5, 0.25, 0. Two Hann points are both 0,
    // and the check then avoids dividing by zero.
    if (bNormalize && dSum != 0.0)
        TovixPalMult1DFloatWithScalar(pfOut, T_FLOAT(1.0 / dSum), iLength);
}
