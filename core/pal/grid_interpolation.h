#ifndef TOVIX_CORE_PAL_GRID_INTERPOLATION_H
#define TOVIX_CORE_PAL_GRID_INTERPOLATION_H

// Interpolation on grids of bin indices, parabolic peak refinement and
// bilinear interpolation in a regularly sampled table.  Plain arrays in the
// caller's buffers; nothing allocates or logs.
//
// A grid is a strictly increasing array of int bin indices.  The coarse grid
// lists the bins at which values are given, the fine grid those at which
// values are wanted; both start and end with the same bin and every coarse
// bin also occurs in the fine grid.

#include "core/runtime/types.h"

// Linear interpolation of coarse values onto the fine grid.  0, or 1 when
// the grids do not fit (a count below 1, different first or last bin, a
// grid that does not increase strictly, a coarse bin missing from the fine
// grid); the fine values are then partly written.
int TovixAlgCoreInterpolateLinearFloat(const T_FLOAT* pfCoarse, const T_INT* piCoarseGrid, T_INT iCoarseCount,
                                       T_FLOAT* pfFine, const T_INT* piFineGrid, T_INT iFineCount);
// The same for complex values, real and imaginary parts separately.
int TovixAlgCoreInterpolateLinearComplex(const tTovixAlgCoreComplex* pcCoarse, const T_INT* piCoarseGrid,
                                         T_INT iCoarseCount, tTovixAlgCoreComplex* pcFine, const T_INT* piFineGrid,
                                         T_INT iFineCount);

// Moving average of 2a + 1 bins around every grid bin; the first n grid
// points and the last one are copied unsmoothed.  The caller guarantees that
// bins grid[i] - a ... grid[i] + a exist.  a <= 0 copies every grid point.
void TovixAlgCoreSmoothOnGridComplex(const tTovixAlgCoreComplex* pcSpectrum, const T_INT* piGrid, T_INT iCount,
                                     T_INT a, T_INT n, tTovixAlgCoreComplex* pcOut);

// Vertex of the parabola through (-1, l), (0, c), (1, r): offset from the
// centre and value there.  Returns 0.  Three values on a straight line have
// no vertex: the centre is returned (offset 0, value c).
int TovixAlgCoreParabolicPeak(T_FLOAT fLeft, T_FLOAT fCentre, T_FLOAT fRight, T_FLOAT* pfOffset, T_FLOAT* pfValue);
// Refined position of the maximum pfValues[i] (neighbours at i - 1 and
// i + 1 must exist); i itself when the three values lie on a line.
T_FLOAT TovixAlgCoreParabolicPeakPosition(const T_FLOAT* pfValues, T_INT i);

// Bilinear interpolation in table T (rows x columns); row i holds the
// samples at x = i * a, column j those at y = j * b.  Coordinates beyond the
// last row or column are clamped to it; coordinates between -a and 0 (or -b
// and 0) extrapolate from the first cell, further below they are clamped.
// An empty table gives 0; a step that is not positive or a coordinate that
// is not a number gives T[0][0].
T_FLOAT TovixPalInterpolateBilinear2DFloat(T_FLOAT** ppfTable, T_FLOAT a, T_FLOAT b, T_INT iRows, T_INT iColumns,
                                           T_FLOAT x, T_FLOAT y);

#endif
