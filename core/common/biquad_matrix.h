#ifndef TOVIX_CORE_COMMON_BIQUAD_MATRIX_H
#define TOVIX_CORE_COMMON_BIQUAD_MATRIX_H
// Rows x columns of single-channel biquad cascades, each filtering its own
// frame.  Element (r, c) reads its keys under the prefix "<p>Channel<r>_<c>".
// Coefficient and section-count changes of an element go through the
// cascade's own frame-boundary exchange (biquad.h).
#include "core/common/biquad.h"

typedef struct tTovixAlgCoreCommonBiquadMatrix
{
    T_BOOL bActive;                      // owner processes only while set; default false
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumRows;
    T_INT iNumCols;
    T_BOOL bFiltersEnabled;
    tTovixAlgCoreCommonBiquad*** pppsBiquadMatrix;  // [rows][cols]
} tTovixAlgCoreCommonBiquadMatrix;

// Key, arrays and parameters of the matrix: "Active" with the prefix in
// front (default false); the elements are cascades of their own
// (TovixAlgCoreCommonBiquadGetType) under "<prefix>Channel<r>_<c>".
const tTovixAlgCoreModuleType* TovixAlgCoreCommonBiquadMatrixGetType();

tTovixAlgCoreCommonBiquadMatrix* TovixAlgCoreCommonBiquadMatrixInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumRows, T_INT iNumCols, T_INT iNumBiquads, T_INT iFilterType, T_FLOAT fCutoff, T_FLOAT fCutoffHigh);
// pppfFrames [rows][cols][iFrameshift], in place.
void TovixAlgCoreCommonBiquadMatrixProcess(tTovixAlgCoreCommonBiquadMatrix* ps, T_FLOAT*** pppfFrames);
int TovixAlgCoreCommonBiquadMatrixReset(tTovixAlgCoreCommonBiquadMatrix* ps);
int TovixAlgCoreCommonBiquadMatrixFree(tTovixAlgCoreCommonBiquadMatrix* ps);
// -1 row out of range; 0 (no change) column out of range; else the cascade's
// result (1 for a missing section).
int TovixAlgCoreCommonBiquadMatrixSetCoefficients(tTovixAlgCoreCommonBiquadMatrix* ps, T_INT iRow, T_INT iCol,
                                                  T_INT iSection, T_FLOAT fB0, T_FLOAT fB1, T_FLOAT fB2, T_FLOAT fA1,
                                                  T_FLOAT fA2);

#endif
