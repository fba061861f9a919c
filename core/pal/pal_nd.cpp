/*
 * Fills, copies, converts, combines and reduces arrays of two to four dimensions held as tables of
 * row pointers, so rows need not lie next to each other in memory. The first half walks the rows
 * and hands each one to a 1-D member; the rest loops over the elements itself or calls a primitive
 * per row. Apart from the 3-D float fill, members for three and four dimensions peel off the first
 * index and call the member one dimension lower. No state is kept here, and the caller answers for
 * the pointers and sizes being right.
 */
#include "core/pal/pal_nd.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_primitives.h"
#include "core/pal/random.h"

using namespace tovixpal;

// ------------------------------------------------------ row-wise 1-D members

void TovixPalSet2DFloatToZero(T_FLOAT** ppfArray, int iRows, int iCols)
{
    // The table must hold iRows pointers, each to at least iCols elements. With iRows at 0 or
    // below the loop does not run and the table itself is not read.
    for (int i = 0; i < iRows; i++)
        TovixPalSet1DFloatToZero(ppfArray[i], iCols);
}

void TovixPalSet2DFloatToValue(T_FLOAT** ppfArray, int iRows, int iCols, T_FLOAT fValue)
{
    for (int i = 0; i < iRows; i++)
        TovixPalSet1DFloatToValue(ppfArray[i], iCols, fValue);
}

void TovixPalSet2DDoubleToZero(double** ppdArray, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalSet1DDoubleToZero(ppdArray[i], iCols);
}

void TovixPalSet2DIntToValue(T_INT** ppiArray, int iRows, int iCols, T_INT iValue)
{
    for (int i = 0; i < iRows; i++)
        TovixPalSet1DIntToValue(ppiArray[i], iCols, iValue);
}

void TovixPalSet2DBoolToValue(T_BOOL** ppbArray, int iRows, int iCols, T_BOOL bValue)
{
    for (int i = 0; i < iRows; i++)
        TovixPalSet1DBoolToValue(ppbArray[i], iCols, bValue);
}

void TovixPalSet2DComplexToTinyNoise(tTovixPalCx** ppcArray, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalSet1DComplexToTinyNoise(ppcArray[i], iCols);
}

void TovixPalCopy2DFloat(const T_FLOAT* const* ppfSrc, T_FLOAT** ppfDst, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalCopy1DFloat(ppfSrc[i], ppfDst[i], iCols);
}

void TovixPalCopy2DDouble(const double* const* ppdSrc, double** ppdDst, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalCopy1DDouble(ppdSrc[i], ppdDst[i], iCols);
}

void TovixPalCopy2DInt(const T_INT* const* ppiSrc, T_INT** ppiDst, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalCopy1DInt(ppiSrc[i], ppiDst[i], iCols);
}

void TovixPalCopy2DBool(const T_BOOL* const* ppbSrc, T_BOOL** ppbDst, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalCopy1DBool(ppbSrc[i], ppbDst[i], iCols);
}

void TovixPalCopy2DComplex(const tTovixPalCx* const* ppcSrc, tTovixPalCx** ppcDst, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalCopy1DComplex(ppcSrc[i], ppcDst[i], iCols);
}

// One iStart, iCount and iRingLen serve all rows, so the rings must run in step. A ring with a
// position or length of its own needs its own 1-D call.
void TovixPalCopy2DFloatFromRingbuffer(const T_FLOAT* const* ppfRings, T_FLOAT** ppfDst, int iRows, int iStart,
                                       int iCount, int iRingLen)
{
    for (int i = 0; i < iRows; i++)
        TovixPalCopy1DFloatFromRingbuffer(ppfRings[i], ppfDst[i], iStart, iCount, iRingLen);
}

// The rings are the destination here: iStart is a position in each ring, while the source rows are
// read as they are passed, without an offset.
void TovixPalCopy2DFloatToRingbuffer(const T_FLOAT* const* ppfSrc, T_FLOAT** ppfRings, int iRows, int iStart,
                                     int iCount, int iRingLen)
{
    for (int i = 0; i < iRows; i++)
        TovixPalCopy1DFloatToRingbuffer(ppfSrc[i], ppfRings[i], iStart, iCount, iRingLen);
}

void TovixPalCopy2DComplexFromRingbuffer(const tTovixPalCx* const* ppcRings, tTovixPalCx** ppcDst, int iRows,
                                         int iStart, int iCount, int iRingLen)
{
    for (int i = 0; i < iRows; i++)
        TovixPalCopy1DComplexFromRingbuffer(ppcRings[i], ppcDst[i], iStart, iCount, iRingLen);
}

void TovixPalAdd2DFloatTo2DFloat(const T_FLOAT* const* ppfSrc, T_FLOAT** ppfDst, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalAdd1DFloatTo1DFloat(ppfSrc[i], ppfDst[i], iCols);
}

void TovixPalAdd2DFloatFrom2DFloatToDest(const T_FLOAT* const* ppfA, const T_FLOAT* const* ppfB, T_FLOAT** ppfDst,
                                         int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalAdd1DFloatFrom1DFloatToDest(ppfA[i], ppfB[i], ppfDst[i], iCols);
}

void TovixPalAdd2DDoubleTo2DDouble(const double* const* ppdSrc, double** ppdDst, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalAdd1DDoubleTo1DDouble(ppdSrc[i], ppdDst[i], iCols);
}

void TovixPalAdd2DFloatTo2DDouble(const T_FLOAT* const* ppfSrc, double** ppdDst, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalAdd1DFloatTo1DDouble(ppfSrc[i], ppdDst[i], iCols);
}

// The divisors come before the dividends, as in the 1-D member. Both have the same type, so
// swapped arguments compile without a warning and give the inverse ratio.
void TovixPalDivide2DFloatBy2DFloatToDest(const T_FLOAT* const* ppfDivisors, const T_FLOAT* const* ppfDividends,
                                          T_FLOAT** ppfDst, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalDivide1DFloatBy1DFloatToDest(ppfDivisors[i], ppfDividends[i], ppfDst[i], iCols);
}

void TovixPalMult2DFloatWithScalarToDest(const T_FLOAT* const* ppfSrc, T_FLOAT** ppfDst, T_FLOAT fScalar, int iRows,
                                         int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalMult1DFloatWithScalarToDest(ppfSrc[i], ppfDst[i], fScalar, iCols);
}

// pfFactors needs iRows entries, one gain per row, and is not indexed by column.
void TovixPalMult2DFloatWithRowScalars(T_FLOAT** ppfArray, const T_FLOAT* pfFactors, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalMult1DFloatWithScalar(ppfArray[i], pfFactors[i], iCols);
}

void TovixPalMult2DDoubleWithRowScalars(double** ppdArray, const T_FLOAT* pfFactors, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalMult1DDoubleWithScalar(ppdArray[i], pfFactors[i], iCols);
}

// The factors sit between source and destination in this argument list, but the 1-D member takes
// its factor after the destination, hence the changed order in the call.
void TovixPalMult2DDoubleWithRowScalarsToDest(const double* const* ppdSrc, const double* pdFactors, double** ppdDst,
                                              int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalMult1DDoubleWithScalarToDest(ppdSrc[i], ppdDst[i], pdFactors[i], iCols);
}

void TovixPalMult2DComplexWithScalar(tTovixPalCx** ppcArray, T_FLOAT fScalar, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        TovixPalMult1DComplexWithScalar(ppcArray[i], fScalar, iCols);
}

void TovixPalSet3DFloatToZero(T_FLOAT*** pppfArray, int iD1, int iD2, int iD3)
{
    for (int i = 0; i < iD1; i++)
        TovixPalSet2DFloatToZero(pppfArray[i], iD2, iD3);
}

void TovixPalSet3DComplexToTinyNoise(tTovixPalCx*** pppcArray, int iD1, int iD2, int iD3)
{
    for (int i = 0; i < iD1; i++)
        TovixPalSet2DComplexToTinyNoise(pppcArray[i], iD2, iD3);
}

void TovixPalCopy3DFloat(const T_FLOAT* const* const* pppfSrc, T_FLOAT*** pppfDst, int iD1, int iD2, int iD3)
{
    for (int i = 0; i < iD1; i++)
        TovixPalCopy2DFloat(pppfSrc[i], pppfDst[i], iD2, iD3);
}

void TovixPalAdd3DFloatTo3DFloat(const T_FLOAT* const* const* pppfSrc, T_FLOAT*** pppfDst, int iD1, int iD2, int iD3)
{
    for (int i = 0; i < iD1; i++)
        TovixPalAdd2DFloatTo2DFloat(pppfSrc[i], pppfDst[i], iD2, iD3);
}

// Each level strips one index until whole rows reach the 1-D member. Sizes 2, 3, 4, 5 end in 2 * 3
// * 4 = 24 row calls of 5 elements each.
void TovixPalSet4DFloatToZero(T_FLOAT**** ppppfArray, int iD1, int iD2, int iD3, int iD4)
{
    for (int i = 0; i < iD1; i++)
        TovixPalSet3DFloatToZero(ppppfArray[i], iD2, iD3, iD4);
}

// Unlike the float version this one does not end in a 1-D member: it goes down through the 3-D and
// 2-D complex fills to setRow.
void TovixPalSet4DComplexToZero(tTovixPalCx**** ppppcArray, int iD1, int iD2, int iD3, int iD4)
{
    for (int i = 0; i < iD1; i++)
        TovixPalSet3DComplexToZero(ppppcArray[i], iD2, iD3, iD4);
}

// -------------------------------------------------------- own loops

namespace {

// Shared by the 2-D complex fills. Both parts are written in one pass over the interleaved pairs,
// and n at 0 or below writes nothing.
inline void setRow(tTovixPalCx* __restrict row, int n, T_FLOAT re, T_FLOAT im)
{
    for (int j = 0; j < n; j++)
    {
        row[j].re = re;
        row[j].im = im;
    }
}

// Squared magnitude, with no square root taken: 3 + 4i gives 9 + 16 = 25, not 5.
inline T_FLOAT palNdPower(const tTovixPalCx& c) { return c.re * c.re + c.im * c.im; }

} // namespace

void TovixPalSet2DIntToZero(T_INT** ppiArray, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
    {
        T_INT* __restrict row = ppiArray[i];
        for (int j = 0; j < iCols; j++)
            row[j] = 0;
    }
}

void TovixPalSet2DComplexToZero(tTovixPalCx** ppcArray, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        setRow(ppcArray[i], iCols, 0.0f, 0.0f);
}

// The value goes to the real part only and the imaginary part is cleared.
void TovixPalSet2DComplexToFloat(tTovixPalCx** ppcArray, T_FLOAT fValue, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        setRow(ppcArray[i], iCols, fValue, 0.0f);
}

void TovixPalSet2DComplexToComplex(tTovixPalCx** ppcArray, T_FLOAT fRe, T_FLOAT fIm, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
        setRow(ppcArray[i], iCols, fRe, fIm);
}

void TovixPalSet3DIntToZero(T_INT*** pppiArray, int iD1, int iD2, int iD3)
{
    for (int i = 0; i < iD1; i++)
        TovixPalSet2DIntToZero(pppiArray[i], iD2, iD3);
}

void TovixPalSet3DComplexToZero(tTovixPalCx*** pppcArray, int iD1, int iD2, int iD3)
{
    for (int i = 0; i < iD1; i++)
        TovixPalSet2DComplexToZero(pppcArray[i], iD2, iD3);
}

// The one value goes into both parts: 0.5 fills the array with 0.5 + 0.5i. For a purely real fill,
// TovixPalSet2DComplexToFloat sets the imaginary part to 0 instead.
void TovixPalSet3DComplexToComplex(tTovixPalCx*** pppcArray, int iD1, int iD2, int iD3, T_FLOAT fValue)
{
    for (int i = 0; i < iD1; i++)
        TovixPalSet2DComplexToComplex(pppcArray[i], fValue, fValue, iD2, iD3);
}

void TovixPalSet3DFloatToValue(T_FLOAT*** pppfArray, int iD1, int iD2, int iD3, T_FLOAT fValue)
{
    for (int i = 0; i < iD1; i++)
        for (int j = 0; j < iD2; j++)
        {
            // The row pointer is fetched once per row, so the inner loop runs over plain
            // consecutive elements without going through the three tables again.
            T_FLOAT* __restrict row = pppfArray[i][j];
            for (int k = 0; k < iD3; k++)
                row[k] = fValue;
        }
}

// Runs one statement per element over a source and a destination table. It picks up src, dst,
// iRows and iCols by name from the enclosing function, and the statement sees the row pointers as
// s and d and the column as j. The statement is variadic because a declaration such as "xr = ...,
// xi = ..." has a comma outside parentheses, which would otherwise split it into two macro
// arguments. __restrict promises that the destination row does not overlap the source row, so
// callers must not pass the same row as both.
#define TOVIX_PAL_ROWS_2(srcType, dstType, ...)                \
    for (int i = 0; i < iRows; i++)                            \
    {                                                          \
        const srcType* __restrict s = src[i];                  \
        dstType* __restrict d = dst[i];                        \
        for (int j = 0; j < iCols; j++)                        \
            __VA_ARGS__;                                       \
    }

void TovixPalConvert2DIntTo2DFloat(const T_INT* const* src, T_FLOAT** dst, int iRows, int iCols)
{
    // Float holds integers exactly only up to 2^24 in magnitude; beyond that the value is rounded,
    // so 16777217 becomes 16777216.
    TOVIX_PAL_ROWS_2(T_INT, T_FLOAT, d[j] = static_cast<T_FLOAT>(s[j]))
}

void TovixPalConvert2DFloatTo2DDouble(const T_FLOAT* const* src, double** dst, int iRows, int iCols)
{
    TOVIX_PAL_ROWS_2(T_FLOAT, double, d[j] = s[j])
}

void TovixPalConvert2DDoubleTo2DFloat(const double* const* src, T_FLOAT** dst, int iRows, int iCols)
{
    // Narrowing rounds away the digits a float cannot hold, so converting to float and back does
    // not in general restore the double.
    TOVIX_PAL_ROWS_2(double, T_FLOAT, d[j] = static_cast<T_FLOAT>(s[j]))
}

void TovixPal2DFloatAbs(const T_FLOAT* const* src, T_FLOAT** dst, int iRows, int iCols)
{
    TOVIX_PAL_ROWS_2(T_FLOAT, T_FLOAT, d[j] = std::fabs(s[j]))
}

void TovixPal2DComplexL1NormToDest(const tTovixPalCx* const* src, T_FLOAT** dst, int iRows, int iCols)
{
    TOVIX_PAL_ROWS_2(tTovixPalCx, T_FLOAT, d[j] = std::fabs(s[j].re) + std::fabs(s[j].im))
}

void TovixPalAdd2DComplexTo2DComplex(const tTovixPalCx* const* src, tTovixPalCx** dst, int iRows, int iCols)
{
    // The parentheses and the comma operator make both updates a single expression, so they form
    // the whole body of the macro's brace-less inner loop.
    TOVIX_PAL_ROWS_2(tTovixPalCx, tTovixPalCx, (d[j].re += s[j].re, d[j].im += s[j].im))
}

void TovixPalMult2DFloatWith2DFloat(const T_FLOAT* const* src, T_FLOAT** dst, int iRows, int iCols)
{
    TOVIX_PAL_ROWS_2(T_FLOAT, T_FLOAT, d[j] *= s[j])
}

void TovixPalMult2DComplexWith2DFloat(const T_FLOAT* const* src, tTovixPalCx** dst, int iRows, int iCols)
{
    TOVIX_PAL_ROWS_2(T_FLOAT, tTovixPalCx, (d[j].re *= s[j], d[j].im *= s[j]))
}

void TovixPalMult2DComplexWith2DComplex(const tTovixPalCx* const* src, tTovixPalCx** dst, int iRows, int iCols)
{
    // The old destination value is saved first because the imaginary part still needs the real
    // part that the line before overwrites. With d = 1 + 2i and s = 3 + 4i the result is (3 - 8) +
    // (4 + 6)i = -5 + 10i; reading the new real part would give -20 + 6 = -14 for the imaginary
    // part.
    TOVIX_PAL_ROWS_2(tTovixPalCx, tTovixPalCx, {
        const T_FLOAT xr = d[j].re, xi = d[j].im;
        d[j].re = xr * s[j].re - xi * s[j].im;
        d[j].im = xr * s[j].im + xi * s[j].re;
    })
}

// The destination comes first here, unlike in the neighbouring members. The macro finds src and
// dst by name, so the order of the parameters does not affect it.
void TovixPalSubtract2DFloatFrom2DFloat(T_FLOAT** dst, const T_FLOAT* const* src, int iRows, int iCols)
{
    TOVIX_PAL_ROWS_2(T_FLOAT, T_FLOAT, d[j] -= s[j])
}

#undef TOVIX_PAL_ROWS_2

// The same scheme with two sources, bound by name to ppA, ppB and ppDst. Only d is written, so a
// and b may be the same row, as when squaring, but d must overlap neither.
#define TOVIX_PAL_ROWS_3(aType, bType, dstType, ...)           \
    for (int i = 0; i < iRows; i++)                            \
    {                                                          \
        const aType* __restrict a = ppA[i];                    \
        const bType* __restrict b = ppB[i];                    \
        dstType* __restrict d = ppDst[i];                      \
        for (int j = 0; j < iCols; j++)                        \
            __VA_ARGS__;                                       \
    }

void TovixPalAdd2DFloatFrom2DFloatToDoubleDest(const T_FLOAT* const* ppA, const T_FLOAT* const* ppB, double** ppDst,
                                               int iRows, int iCols)
{
    // Both operands are widened before the addition, so the sum is not rounded to float first:
    // 16777216 + 1 stays 16777217.
    TOVIX_PAL_ROWS_3(T_FLOAT, T_FLOAT, double, d[j] = static_cast<double>(a[j]) + static_cast<double>(b[j]))
}

void TovixPalMult2DFloatWith2DFloatToDest(const T_FLOAT* const* ppA, const T_FLOAT* const* ppB, T_FLOAT** ppDst,
                                          int iRows, int iCols)
{
    TOVIX_PAL_ROWS_3(T_FLOAT, T_FLOAT, T_FLOAT, d[j] = a[j] * b[j])
}

void TovixPalMult2DComplexWith2DComplexToDest(const tTovixPalCx* const* ppA, const tTovixPalCx* const* ppB,
                                              tTovixPalCx** ppDst, int iRows, int iCols)
{
    // The real part is stored before the imaginary part reads a and b, with no saved copies. A
    // destination that shared a row with a source would feed the new real part into the second
    // line; TovixPalMult2DComplexWith2DComplex is the in-place form.
    TOVIX_PAL_ROWS_3(tTovixPalCx, tTovixPalCx, tTovixPalCx, {
        d[j].re = a[j].re * b[j].re - a[j].im * b[j].im;
        d[j].im = a[j].re * b[j].im + a[j].im * b[j].re;
    })
}

// a: gains, b: source
void TovixPalMult2DComplexWith2DFloatToDest(const T_FLOAT* const* ppA, const tTovixPalCx* const* ppB,
                                            tTovixPalCx** ppDst, int iRows, int iCols)
{
    TOVIX_PAL_ROWS_3(T_FLOAT, tTovixPalCx, tTovixPalCx, (d[j].re = b[j].re * a[j], d[j].im = b[j].im * a[j]))
}

#undef TOVIX_PAL_ROWS_3

void TovixPalSubtract2DComplexFrom2DComplexToDest(const tTovixPalCx* const* ppcA, const tTovixPalCx* const* ppcB,
                                                  tTovixPalCx** ppcDst, int iRows, int iCols)
{
    // Zero columns return before the first row, so sub32fc is not called with a length of 0. Zero
    // rows need no test, as the loop then does nothing.
    if (iCols == 0)
        return;
    for (int i = 0; i < iRows; i++)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_B, "TovixPalSubtract2DComplexFrom2DComplexToDest",
                      sub32fc(ppcA[i], ppcB[i], ppcDst[i], iCols));
}

void TovixPalMult2DFloatWithScalar(T_FLOAT** ppfArray, T_FLOAT fScalar, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
    {
        T_FLOAT* __restrict row = ppfArray[i];
        for (int j = 0; j < iCols; j++)
            row[j] *= fScalar;
    }
}

void TovixPalMult2DDoubleWithScalar(double** ppdArray, T_FLOAT fScalar, int iRows, int iCols)
{
    // The factor is widened once and the products are formed in double. It keeps its float
    // precision, though: a factor passed as 0.1f multiplies by about 0.1000000015.
    const double s = fScalar;
    for (int i = 0; i < iRows; i++)
    {
        double* __restrict row = ppdArray[i];
        for (int j = 0; j < iCols; j++)
            row[j] *= s;
    }
}

void TovixPalMult3DFloatWithScalar(T_FLOAT*** pppfArray, T_FLOAT fScalar, int iD1, int iD2, int iD3)
{
    for (int i = 0; i < iD1; i++)
        TovixPalMult2DFloatWithScalar(pppfArray[i], fScalar, iD2, iD3);
}

// Replaces the elements above fLevel by fValue, which need not equal the level, so this is a clamp
// only when both are the same. The comparison is strict: with level 1 and value 0.5, the row 0.5,
// 1, 3 becomes 0.5, 1, 0.5.
void TovixPalThresholdGreaterThan2DFloat(T_FLOAT** ppfArray, int iRows, int iCols, T_FLOAT fValue, T_FLOAT fLevel)
{
    for (int i = 0; i < iRows; i++)
    {
        T_FLOAT* __restrict row = ppfArray[i];
        // An element that stays is stored back unchanged, and a NaN stays too, since its
        // comparison is false.
        for (int j = 0; j < iCols; j++)
            row[j] = row[j] > fLevel ? fValue : row[j];
    }
}

void TovixPalSumUpSquaredAbsPerRow2DComplex(const tTovixPalCx* const* ppcArray, T_FLOAT* pfOut, int iRows, int iCols)
{
    for (int i = 0; i < iRows; i++)
    {
        const tTovixPalCx* __restrict row = ppcArray[i];
        // Four partial sums, each taking every fourth element, so that the additions can run side
        // by side. Float addition is not associative, so changing the number of sums or the order
        // in which they are joined can change the last bits of the result.
        T_FLOAT lanes[4] = {};
        int j = 0;
        for (; j + 4 <= iCols; j += 4)
            for (int k = 0; k < 4; k++)
                lanes[k] += palNdPower(row[j + k]);
        // Joins the partial sums in pairs, 0 with 2 and 1 with 3, before the tail is added. For
        // iCols = 6 the lanes cover columns 0 to 3 and the loop below adds columns 4 and 5. A row
        // without columns gives 0.
        T_FLOAT sum = (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
        for (; j < iCols; j++)
            sum += palNdPower(row[j]);
        pfOut[i] = sum;
    }
}

// Gives one sum per column, so pfOut needs iCols entries, where the per-row member needs iRows.
// The rows 1, i and 2, 0 give 1 + 4 = 5 and 1 + 0 = 1.
void TovixPalSumUpSquaredAbsOverRows2DComplex(const tTovixPalCx* const* ppcArray, T_FLOAT* pfOut, int iRows, int iCols)
{
    // The output is cleared first because the rows are added onto it; with no rows it is left at
    // zero.
    for (int j = 0; j < iCols; j++)
        pfOut[j] = 0.0f;
    for (int i = 0; i < iRows; i++)
    {
        const tTovixPalCx* __restrict row = ppcArray[i];
        T_FLOAT* __restrict out = pfOut;
        // Columns run in the inner loop, so each row is read front to back and all column sums
        // grow together. pfOut must not overlap the input rows.
        for (int j = 0; j < iCols; j++)
            out[j] += palNdPower(row[j]);
    }
}

namespace {

// Shared search behind the integer maximum and minimum; better(a, b) tells whether a replaces the
// current b. An empty array returns 0, which the caller cannot tell from a real extreme of 0.
template <typename T, typename Better>
T extreme2D(const T* const* ppArray, int iRows, int iCols, Better better)
{
    if (iRows <= 0 || iCols <= 0)
        return T(0);
    // Starting from an element instead of 0 keeps the result right when all values lie on one side
    // of zero: the maximum of -3 and -1 is -1.
    T m = ppArray[0][0];
    for (int i = 0; i < iRows; i++)
    {
        const T* __restrict row = ppArray[i];
        for (int j = 0; j < iCols; j++)
            m = better(row[j], m) ? row[j] : m;
    }
    return m;
}

} // namespace

T_FLOAT TovixPalGetMax2DFloat(const T_FLOAT* const* ppfArray, int iRows, int iCols)
{
    if (iRows <= 0 || iCols <= 0)
        return 0.0f;
    T_FLOAT m = ppfArray[0][0];
    for (int i = 0; i < iRows; i++)
    {
        T_FLOAT rowMax;
        // The status is tested first, so rowMax is read only after max32f succeeded. A row whose
        // call fails is passed over and the result comes from the others, or from the first
        // element.
        if (max32f(ppfArray[i], iCols, &rowMax) == TOVIX_PAL_STS_NO_ERR && rowMax > m)
            m = rowMax;
    }
    return m;
}

T_FLOAT TovixPalGetMin2DFloat(const T_FLOAT* const* ppfArray, int iRows, int iCols)
{
    if (iRows <= 0 || iCols <= 0)
        return 0.0f;
    // Seeded from the array for the same reason as the maximum: with 0 as the start, an array of
    // positive values would report 0.
    T_FLOAT m = ppfArray[0][0];
    for (int i = 0; i < iRows; i++)
    {
        T_FLOAT rowMin;
        if (min32f(ppfArray[i], iCols, &rowMin) == TOVIX_PAL_STS_NO_ERR && rowMin < m)
            m = rowMin;
    }
    return m;
}

T_INT TovixPalGetMax2DInt(const T_INT* const* ppiArray, int iRows, int iCols)
{
    return extreme2D(ppiArray, iRows, iCols, [](T_INT a, T_INT b) { return a > b; });
}

T_INT TovixPalGetMin2DInt(const T_INT* const* ppiArray, int iRows, int iCols)
{
    return extreme2D(ppiArray, iRows, iCols, [](T_INT a, T_INT b) { return a < b; });
}

// Returns the maximum and its position. Both indices are set to 0 before the size test, so they
// are defined for an empty array as well, where the value returned is 0.
T_FLOAT TovixPalGetMaxValAndIndex2DFloat(const T_FLOAT* const* ppfArray, int iRows, int iCols, int* piRow, int* piCol)
{
    *piRow = 0;
    *piCol = 0;
    if (iRows <= 0 || iCols <= 0)
        return 0.0f;
    // The seed matches the indices 0, 0 set above, so if no row beats the first element the
    // position is already right.
    T_FLOAT m = ppfArray[0][0];
    for (int i = 0; i < iRows; i++)
    {
        T_FLOAT rowMax;
        int col = 0;
        // The strict comparison lets the earliest row win a tie, and value and indices change
        // together. For rows 1, 5 and 5, 2 the first row moves the result to 5 at row 0, column 1,
        // and the second row's 5 does not replace it.
        if (maxIndx32f(ppfArray[i], iCols, &rowMax, &col) == TOVIX_PAL_STS_NO_ERR && rowMax > m)
        {
            m = rowMax;
            *piRow = i;
            *piCol = col;
        }
    }
    return m;
}

T_FLOAT TovixPalGetMaxValAndIndex3DFloat(const T_FLOAT* const* const* pppfArray, int iD1, int iD2, int iD3, int* piI1,
                                         int* piI2, int* piI3)
{
    *piI1 = 0;
    *piI2 = 0;
    *piI3 = 0;
    if (iD1 <= 0 || iD2 <= 0 || iD3 <= 0)
        return 0.0f;
    T_FLOAT m = pppfArray[0][0][0];
    for (int i = 0; i < iD1; i++)
    {
        int row = 0, col = 0;
        // The 2-D member reports a position within this slice; it is kept in locals so that the
        // caller's indices change only when the slice wins.
        const T_FLOAT sliceMax = TovixPalGetMaxValAndIndex2DFloat(pppfArray[i], iD2, iD3, &row, &col);
        // Strict again, so the first of several equal slices is kept. If slice 0 has its maximum
        // at its first element the test fails, and the zeros set at the start are the right
        // position.
        if (sliceMax > m)
        {
            m = sliceMax;
            *piI1 = i;
            *piI2 = row;
            *piI3 = col;
        }
    }
    return m;
}
