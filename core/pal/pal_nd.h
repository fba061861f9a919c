#ifndef TOVIX_CORE_PAL_PAL_ND_H
#define TOVIX_CORE_PAL_PAL_ND_H

// Vector layer on 2-D to 4-D arrays of the memory manager: tables of row
// pointers (A[i][j]); rows are not contiguous and only 4-byte aligned, so
// every member walks the array row by row.  Dimensions follow the arrays,
// outermost first.  Members that apply a 1-D member to every row inherit its
// failure report; the others are plain loops.  Conventions as in
// pal_fill_copy.h.

#include "core/runtime/types.h"

typedef tTovixAlgCoreComplex tTovixPalCx;

// ------------------------------------------------------ row-wise 1-D members
void TovixPalSet2DFloatToZero(T_FLOAT** ppfArray, int iRows, int iCols);
void TovixPalSet2DFloatToValue(T_FLOAT** ppfArray, int iRows, int iCols, T_FLOAT fValue);
void TovixPalSet2DDoubleToZero(double** ppdArray, int iRows, int iCols);
void TovixPalSet2DIntToValue(T_INT** ppiArray, int iRows, int iCols, T_INT iValue);
void TovixPalSet2DBoolToValue(T_BOOL** ppbArray, int iRows, int iCols, T_BOOL bValue);
void TovixPalSet2DComplexToTinyNoise(tTovixPalCx** ppcArray, int iRows, int iCols);
void TovixPalCopy2DFloat(const T_FLOAT* const* ppfSrc, T_FLOAT** ppfDst, int iRows, int iCols);
void TovixPalCopy2DDouble(const double* const* ppdSrc, double** ppdDst, int iRows, int iCols);
void TovixPalCopy2DInt(const T_INT* const* ppiSrc, T_INT** ppiDst, int iRows, int iCols);
void TovixPalCopy2DBool(const T_BOOL* const* ppbSrc, T_BOOL** ppbDst, int iRows, int iCols);
void TovixPalCopy2DComplex(const tTovixPalCx* const* ppcSrc, tTovixPalCx** ppcDst, int iRows, int iCols);
// One ring per row, all at the same positions.
void TovixPalCopy2DFloatFromRingbuffer(const T_FLOAT* const* ppfRings, T_FLOAT** ppfDst, int iRows, int iStart,
                                       int iCount, int iRingLen);
void TovixPalCopy2DFloatToRingbuffer(const T_FLOAT* const* ppfSrc, T_FLOAT** ppfRings, int iRows, int iStart,
                                     int iCount, int iRingLen);
void TovixPalCopy2DComplexFromRingbuffer(const tTovixPalCx* const* ppcRings, tTovixPalCx** ppcDst, int iRows,
                                         int iStart, int iCount, int iRingLen);
// dst = dst + src.
void TovixPalAdd2DFloatTo2DFloat(const T_FLOAT* const* ppfSrc, T_FLOAT** ppfDst, int iRows, int iCols);
void TovixPalAdd2DFloatFrom2DFloatToDest(const T_FLOAT* const* ppfA, const T_FLOAT* const* ppfB, T_FLOAT** ppfDst,
                                         int iRows, int iCols);
void TovixPalAdd2DDoubleTo2DDouble(const double* const* ppdSrc, double** ppdDst, int iRows, int iCols);
void TovixPalAdd2DFloatTo2DDouble(const T_FLOAT* const* ppfSrc, double** ppdDst, int iRows, int iCols);
// dst = dividends / divisors.
void TovixPalDivide2DFloatBy2DFloatToDest(const T_FLOAT* const* ppfDivisors, const T_FLOAT* const* ppfDividends,
                                          T_FLOAT** ppfDst, int iRows, int iCols);
void TovixPalMult2DFloatWithScalarToDest(const T_FLOAT* const* ppfSrc, T_FLOAT** ppfDst, T_FLOAT fScalar, int iRows,
                                         int iCols);
// Row i times factors[i].
void TovixPalMult2DFloatWithRowScalars(T_FLOAT** ppfArray, const T_FLOAT* pfFactors, int iRows, int iCols);
void TovixPalMult2DDoubleWithRowScalars(double** ppdArray, const T_FLOAT* pfFactors, int iRows, int iCols);
void TovixPalMult2DDoubleWithRowScalarsToDest(const double* const* ppdSrc, const double* pdFactors, double** ppdDst,
                                              int iRows, int iCols);
void TovixPalMult2DComplexWithScalar(tTovixPalCx** ppcArray, T_FLOAT fScalar, int iRows, int iCols);
void TovixPalSet3DFloatToZero(T_FLOAT*** pppfArray, int iD1, int iD2, int iD3);
void TovixPalSet3DComplexToTinyNoise(tTovixPalCx*** pppcArray, int iD1, int iD2, int iD3);
void TovixPalCopy3DFloat(const T_FLOAT* const* const* pppfSrc, T_FLOAT*** pppfDst, int iD1, int iD2, int iD3);
void TovixPalAdd3DFloatTo3DFloat(const T_FLOAT* const* const* pppfSrc, T_FLOAT*** pppfDst, int iD1, int iD2, int iD3);
void TovixPalSet4DFloatToZero(T_FLOAT**** ppppfArray, int iD1, int iD2, int iD3, int iD4);
void TovixPalSet4DComplexToZero(tTovixPalCx**** ppppcArray, int iD1, int iD2, int iD3, int iD4);

// -------------------------------------------------------- own loops
void TovixPalSet2DIntToZero(T_INT** ppiArray, int iRows, int iCols);
void TovixPalSet2DComplexToZero(tTovixPalCx** ppcArray, int iRows, int iCols);
// Every element (value, 0).
void TovixPalSet2DComplexToFloat(tTovixPalCx** ppcArray, T_FLOAT fValue, int iRows, int iCols);
void TovixPalSet2DComplexToComplex(tTovixPalCx** ppcArray, T_FLOAT fRe, T_FLOAT fIm, int iRows, int iCols);
void TovixPalSet3DIntToZero(T_INT*** pppiArray, int iD1, int iD2, int iD3);
void TovixPalSet3DComplexToZero(tTovixPalCx*** pppcArray, int iD1, int iD2, int iD3);
// Every element (value, value).
void TovixPalSet3DComplexToComplex(tTovixPalCx*** pppcArray, int iD1, int iD2, int iD3, T_FLOAT fValue);
void TovixPalSet3DFloatToValue(T_FLOAT*** pppfArray, int iD1, int iD2, int iD3, T_FLOAT fValue);
void TovixPalConvert2DIntTo2DFloat(const T_INT* const* ppiSrc, T_FLOAT** ppfDst, int iRows, int iCols);
void TovixPalConvert2DFloatTo2DDouble(const T_FLOAT* const* ppfSrc, double** ppdDst, int iRows, int iCols);
void TovixPalConvert2DDoubleTo2DFloat(const double* const* ppdSrc, T_FLOAT** ppfDst, int iRows, int iCols);
void TovixPal2DFloatAbs(const T_FLOAT* const* ppfSrc, T_FLOAT** ppfDst, int iRows, int iCols);
// dst = |re| + |im|.
void TovixPal2DComplexL1NormToDest(const tTovixPalCx* const* ppcSrc, T_FLOAT** ppfDst, int iRows, int iCols);
void TovixPalAdd2DComplexTo2DComplex(const tTovixPalCx* const* ppcSrc, tTovixPalCx** ppcDst, int iRows, int iCols);
// dst = a + b formed in double precision.
void TovixPalAdd2DFloatFrom2DFloatToDoubleDest(const T_FLOAT* const* ppfA, const T_FLOAT* const* ppfB,
                                               double** ppdDst, int iRows, int iCols);
// Changed array first: data = data - subtrahend.
void TovixPalSubtract2DFloatFrom2DFloat(T_FLOAT** ppfData, const T_FLOAT* const* ppfSubtrahend, int iRows, int iCols);
// dst = a - b; cols 0 does nothing; a refused row is reported.
void TovixPalSubtract2DComplexFrom2DComplexToDest(const tTovixPalCx* const* ppcA, const tTovixPalCx* const* ppcB,
                                                  tTovixPalCx** ppcDst, int iRows, int iCols);
void TovixPalMult2DFloatWithScalar(T_FLOAT** ppfArray, T_FLOAT fScalar, int iRows, int iCols);
void TovixPalMult2DDoubleWithScalar(double** ppdArray, T_FLOAT fScalar, int iRows, int iCols);
void TovixPalMult3DFloatWithScalar(T_FLOAT*** pppfArray, T_FLOAT fScalar, int iD1, int iD2, int iD3);
// data = data * src.
void TovixPalMult2DFloatWith2DFloat(const T_FLOAT* const* ppfSrc, T_FLOAT** ppfData, int iRows, int iCols);
void TovixPalMult2DFloatWith2DFloatToDest(const T_FLOAT* const* ppfA, const T_FLOAT* const* ppfB, T_FLOAT** ppfDst,
                                          int iRows, int iCols);
void TovixPalMult2DComplexWith2DComplex(const tTovixPalCx* const* ppcSrc, tTovixPalCx** ppcData, int iRows, int iCols);
void TovixPalMult2DComplexWith2DComplexToDest(const tTovixPalCx* const* ppcA, const tTovixPalCx* const* ppcB,
                                              tTovixPalCx** ppcDst, int iRows, int iCols);
// data[i][j] = data[i][j] * gains[i][j].
void TovixPalMult2DComplexWith2DFloat(const T_FLOAT* const* ppfGains, tTovixPalCx** ppcData, int iRows, int iCols);
void TovixPalMult2DComplexWith2DFloatToDest(const T_FLOAT* const* ppfGains, const tTovixPalCx* const* ppcSrc,
                                            tTovixPalCx** ppcDst, int iRows, int iCols);
// Every element > level becomes value.
void TovixPalThresholdGreaterThan2DFloat(T_FLOAT** ppfArray, int iRows, int iCols, T_FLOAT fValue, T_FLOAT fLevel);
// out[i] = power of row i (0 for cols <= 0).
void TovixPalSumUpSquaredAbsPerRow2DComplex(const tTovixPalCx* const* ppcArray, T_FLOAT* pfOut, int iRows, int iCols);
// out[j] = power of column j summed over the rows (0 for rows 0).
void TovixPalSumUpSquaredAbsOverRows2DComplex(const tTovixPalCx* const* ppcArray, T_FLOAT* pfOut, int iRows,
                                              int iCols);
// Extremes, starting from A[0][0]; an empty array gives 0 (nothing is read).
T_FLOAT TovixPalGetMax2DFloat(const T_FLOAT* const* ppfArray, int iRows, int iCols);
T_FLOAT TovixPalGetMin2DFloat(const T_FLOAT* const* ppfArray, int iRows, int iCols);
T_INT TovixPalGetMax2DInt(const T_INT* const* ppiArray, int iRows, int iCols);
T_INT TovixPalGetMin2DInt(const T_INT* const* ppiArray, int iRows, int iCols);
// Largest element and its first position (row by row); an empty array gives
// 0 at position 0.
T_FLOAT TovixPalGetMaxValAndIndex2DFloat(const T_FLOAT* const* ppfArray, int iRows, int iCols, int* piRow, int* piCol);
T_FLOAT TovixPalGetMaxValAndIndex3DFloat(const T_FLOAT* const* const* pppfArray, int iD1, int iD2, int iD3, int* piI1,
                                         int* piI2, int* piI3);

#endif
