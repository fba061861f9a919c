/*
 * Moves values between uneven bin grids, averages a spectrum around listed bins, refines peak
 * positions and reads a table between its samples. The float and complex grid functions share one
 * template, whose arithmetic comes from overloaded helpers. The template checks the grids while it
 * walks them, so a failure can surface after fine values are written. The table lookup turns each
 * coordinate into a cell index first and then chooses between clamping and blending.
 */
#include "core/pal/grid_interpolation.h"

#include <cmath>

namespace
{

// Value access for the two element types of the grid interpolation.
inline T_FLOAT lerpStep(T_FLOAT fStart, T_FLOAT fSlope, T_FLOAT fDistance)
{
    return fStart + fDistance * fSlope;
}

inline tTovixAlgCoreComplex lerpStep(const tTovixAlgCoreComplex& cStart, const tTovixAlgCoreComplex& cSlope,
                                     T_FLOAT fDistance)
{
    return tTovixAlgCoreComplex{cStart.re + fDistance * cSlope.re, cStart.im + fDistance * cSlope.im};
}

inline T_FLOAT slopeOf(T_FLOAT fFrom, T_FLOAT fTo, T_FLOAT fSpan)
{
    return (fTo - fFrom) / fSpan;
}

inline tTovixAlgCoreComplex slopeOf(const tTovixAlgCoreComplex& cFrom, const tTovixAlgCoreComplex& cTo,
                                    T_FLOAT fSpan)
{
    return tTovixAlgCoreComplex{(cTo.re - cFrom.re) / fSpan, (cTo.im - cFrom.im) / fSpan};
}

// One index f walks the fine grid once while j walks the coarse cells. With coarse bins {0, 4}
// holding 10 and 18 and fine bins {0, 1, 3, 4}, the slope is 2 and the result is 10, 12, 16, 18.
template <typename T>
int interpolateOnGrid(const T* pCoarse, const T_INT* piCoarseGrid, T_INT iCoarseCount, T* pFine,
                      const T_INT* piFineGrid, T_INT iFineCount)
{
    if (iCoarseCount < 1 || iFineCount < 1)
    {
        return 1;
    }
    if (piFineGrid[0] != piCoarseGrid[0] || piFineGrid[iFineCount - 1] != piCoarseGrid[iCoarseCount - 1])
    {
        return 1;
    }
    // Settles the first fine point, so piFineGrid[f - 1] exists below. With a single coarse bin
    // the loop is skipped, and only a fine grid of one point then succeeds.
    pFine[0] = pCoarse[0];
    T_INT f = 1;
    for (T_INT j = 1; j < iCoarseCount; j++)
    {
        const T_INT iFrom = piCoarseGrid[j - 1];
        const T_INT iTo = piCoarseGrid[j];
        // Also keeps the span that slopeOf divides by positive.
        if (iTo <= iFrom)
        {
            return 1;
        }
        const T slope = slopeOf(pCoarse[j - 1], pCoarse[j], static_cast<T_FLOAT>(iTo - iFrom));
        // Fine points strictly between the two coarse bins.  The distance is
        // taken in bins, so a fine grid with gaps is interpolated correctly
        // too (for a fine grid of consecutive bins it is 1, 2, 3, ...).
        while (f < iFineCount && piFineGrid[f] < iTo)
        {
            if (piFineGrid[f] <= piFineGrid[f - 1])
            {
                return 1;
            }
            pFine[f] = lerpStep(pCoarse[j - 1], slope, static_cast<T_FLOAT>(piFineGrid[f] - iFrom));
            f++;
        }
        if (f >= iFineCount || piFineGrid[f] != iTo)
        {
            return 1;  // coarse bin missing from the fine grid
        }
        // Copied, not interpolated, so values at coarse bins carry no rounding error.
        pFine[f] = pCoarse[j];
        f++;
    }
    // The last fine bin equals the last coarse bin, so any fine point left
    // over would break the strict increase.
    return (f == iFineCount) ? 0 : 1;
}

// Integer part toward zero of a grid coordinate, kept within int range.
inline T_INT truncatedIndex(T_FLOAT fQuotient)
{
    // Converting a float outside the int range is undefined, and 2^30 also leaves room for the + 1
    // that the table lookup adds. Truncation maps -0.5 to index 0, so coordinates just below 0 use
    // the first cell.
    const T_FLOAT fLimit = 1073741824.0f;  // 2^30
    if (fQuotient > fLimit)
    {
        return static_cast<T_INT>(fLimit);
    }
    if (fQuotient < -fLimit)
    {
        return -static_cast<T_INT>(fLimit);
    }
    return static_cast<T_INT>(fQuotient);
}

// Interpolation along y within row R.
inline T_FLOAT alongRow(const T_FLOAT* pfRow, T_INT h, T_FLOAT b, T_FLOAT y)
{
    // Needs h >= 0 and h + 1 inside the row. The weights add up to 1: b = 2, h = 1, y = 3.5 gives
    // 0.75 of sample 2 and 0.25 of sample 1.
    return ((y - static_cast<T_FLOAT>(h) * b) / b) * pfRow[h + 1] +
           ((static_cast<T_FLOAT>(h + 1) * b - y) / b) * pfRow[h];
}

}  // namespace

int TovixAlgCoreInterpolateLinearFloat(const T_FLOAT* pfCoarse, const T_INT* piCoarseGrid, T_INT iCoarseCount,
                                       T_FLOAT* pfFine, const T_INT* piFineGrid, T_INT iFineCount)
{
    return interpolateOnGrid(pfCoarse, piCoarseGrid, iCoarseCount, pfFine, piFineGrid, iFineCount);
}

int TovixAlgCoreInterpolateLinearComplex(const tTovixAlgCoreComplex* pcCoarse, const T_INT* piCoarseGrid,
                                         T_INT iCoarseCount, tTovixAlgCoreComplex* pcFine, const T_INT* piFineGrid,
                                         T_INT iFineCount)
{
    return interpolateOnGrid(pcCoarse, piCoarseGrid, iCoarseCount, pcFine, piFineGrid, iFineCount);
}

void TovixAlgCoreSmoothOnGridComplex(const tTovixAlgCoreComplex* pcSpectrum, const T_INT* piGrid, T_INT iCount,
                                     T_INT a, T_INT n, tTovixAlgCoreComplex* pcOut)
{
    for (T_INT i = 0; i < iCount; i++)
    {
        const T_INT iBin = piGrid[i];
        // Points copied here need no neighbours at distance a in the spectrum.
        if (i < n || i == iCount - 1 || a <= 0)
        {
            pcOut[i] = pcSpectrum[iBin];
            continue;
        }
        T_FLOAT fRe = 0.0f;
        T_FLOAT fIm = 0.0f;
        for (T_INT k = iBin - a; k <= iBin + a; k++)
        {
            fRe += pcSpectrum[k].re;
            fIm += pcSpectrum[k].im;
        }
        const T_FLOAT fCount = static_cast<T_FLOAT>(2 * a + 1);
        pcOut[i].re = fRe / fCount;
        pcOut[i].im = fIm / fCount;
    }
}

int TovixAlgCoreParabolicPeak(T_FLOAT fLeft, T_FLOAT fCentre, T_FLOAT fRight, T_FLOAT* pfOffset, T_FLOAT* pfValue)
{
    const T_FLOAT d = fLeft + fRight - 2.0f * fCentre;
    if (d == 0.0f)
    {
        // No curvature (a flat or linear stretch, e.g. a silent spectrum):
        // the centre is the best estimate and nothing divides by zero.
        *pfOffset = 0.0f;
        *pfValue = fCentre;
        return 0;
    }
    // The values 1, 3, 2 give d = -3, p = 1/6 and a vertex value of about 3.042. The sign of d is
    // not checked, so a valley yields its minimum.
    const T_FLOAT p = (fLeft - fRight) / (2.0f * d);
    *pfOffset = p;
    *pfValue = fCentre + p * (fRight - fLeft) / 2.0f + p * p * d / 2.0f;
    return 0;
}

T_FLOAT TovixAlgCoreParabolicPeakPosition(const T_FLOAT* pfValues, T_INT i)
{
    const T_FLOAT fLeft = pfValues[i - 1];
    const T_FLOAT fCentre = pfValues[i];
    const T_FLOAT fRight = pfValues[i + 1];
    // Twice the second difference; 1, 3, 2 around i = 5 give -6 and the position 5 + 1/6.
    const T_FLOAT fDenominator = 2.0f * fRight - 4.0f * fCentre + 2.0f * fLeft;
    if (fDenominator == 0.0f)
    {
        return static_cast<T_FLOAT>(i);
    }
    return static_cast<T_FLOAT>(i) + (fLeft - fRight) / fDenominator;
}

T_FLOAT TovixPalInterpolateBilinear2DFloat(T_FLOAT** ppfTable, T_FLOAT a, T_FLOAT b, T_INT iRows, T_INT iColumns,
                                           T_FLOAT x, T_FLOAT y)
{
    if (iRows < 1 || iColumns < 1)
    {
        return 0.0f;
    }
    // The negated comparisons also catch a step that is NaN.
    if (!(a > 0.0f) || !(b > 0.0f) || std::isnan(x) || std::isnan(y))
    {
        return ppfTable[0][0];
    }
    const T_INT e = truncatedIndex(x / a);
    const T_INT h = truncatedIndex(y / b);
    const T_INT f = e + 1;
    const T_INT l = h + 1;

    // Includes x exactly on the last row, where no row f exists to blend with, and every x from 0
    // up in a one-row table.
    if (f >= iRows)
    {
        const T_FLOAT* pfRow = ppfTable[iRows - 1];
        if (l >= iColumns)
        {
            return pfRow[iColumns - 1];
        }
        if (h < 0)
        {
            return pfRow[0];
        }
        return alongRow(pfRow, h, b, y);
    }
    if (f <= 0)
    {
        const T_FLOAT* pfRow = ppfTable[0];
        if (h < 0)
        {
            return pfRow[0];
        }
        if (l >= iColumns)
        {
            return pfRow[iColumns - 1];
        }
        return alongRow(pfRow, h, b, y);
    }

    // For a = 10 and x = 12, e is 1, wf is 0.2 and we is 0.8. For x between -a and 0, wf is
    // negative and we exceeds 1, which extrapolates.
    const T_FLOAT wf = (x - static_cast<T_FLOAT>(e) * a) / a;
    const T_FLOAT we = (static_cast<T_FLOAT>(f) * a - x) / a;
    const T_FLOAT* pfE = ppfTable[e];
    const T_FLOAT* pfF = ppfTable[f];
    if (l >= iColumns)
    {
        return wf * pfF[iColumns - 1] + we * pfE[iColumns - 1];
    }
    if (h < 0)
    {
        return wf * pfF[0] + we * pfE[0];
    }
    return ((y - static_cast<T_FLOAT>(h) * b) / b) * (we * pfE[l] + wf * pfF[l]) +
           ((static_cast<T_FLOAT>(l) * b - y) / b) * (we * pfE[h] + wf * pfF[h]);
}
