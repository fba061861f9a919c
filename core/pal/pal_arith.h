#ifndef TOVIX_CORE_PAL_PAL_ARITH_H
#define TOVIX_CORE_PAL_PAL_ARITH_H

// Vector layer: element-wise functions, combinations of two vectors, the
// per-bin complex operations (gains, cross spectra, power), reductions and
// three sequence operations.  Conventions as in pal_fill_copy.h; the members
// whose argument order differs from "sources, destination, scalars, length"
// say so.  Complex values are (re, im) pairs; conj flips the sign of im.

#include "core/runtime/types.h"

// ------------------------------------------------- element-wise, one vector
void TovixPal1DFloatAbs(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen);
void TovixPal1DFloatAbsSquaredToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen);
void TovixPal1DFloatSquaredToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen);
void TovixPal1DFloatSqrtToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen);
void TovixPal1DFloatLog10(T_FLOAT* pfVector, int iLen);
// x = factor * log10(x); factor 10 (power) or 20 (amplitude) gives dB.
void TovixPal1DFloatLog10Mult(T_FLOAT* pfVector, T_FLOAT fFactor, int iLen);
void TovixPal1DFloatLog10ToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen);
void TovixPal1DFloatLog10MultToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, T_FLOAT fFactor, int iLen);
void TovixPal1DFloatPow10(T_FLOAT* pfVector, int iLen);
void TovixPal1DFloatPowToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, T_FLOAT fExponent, int iLen);
// x = 1 / x (zero gives infinity).
void TovixPalReciprocal1DFloat(T_FLOAT* pfVector, int iLen);
// x = 0 when x < threshold, else 1 / (x + 1e-15).
void TovixPalReciprocalThresholded1DFloat(T_FLOAT* pfVector, T_FLOAT fThreshold, int iLen);
// Every x > level (x < level) becomes value.
void TovixPalThresholdGreaterThan1DFloat(T_FLOAT* pfVector, int iLen, T_FLOAT fValue, T_FLOAT fLevel);
void TovixPalThresholdLessThan1DFloat(T_FLOAT* pfVector, int iLen, T_FLOAT fValue, T_FLOAT fLevel);
// Scalar first: x = x + s.
void TovixPalAddScalarTo1DFloat(T_FLOAT fScalar, T_FLOAT* pfVector, int iLen);
// x = s - x.
void TovixPalSubtract1DFloatFromScalar(T_FLOAT* pfVector, T_FLOAT fScalar, int iLen);
void TovixPalSubtract1DFloatFromScalarIpp(T_FLOAT* pfVector, T_FLOAT fScalar, int iLen);
// Destination first: dst = s - src.
void TovixPalSubtract1DFloatFromScalarToDest(T_FLOAT* pfDst, const T_FLOAT* pfSrc, T_FLOAT fScalar, int iLen);
void TovixPalMult1DFloatWithScalar(T_FLOAT* pfVector, T_FLOAT fScalar, int iLen);
void TovixPalMult1DFloatWithScalarToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, T_FLOAT fScalar, int iLen);
// x = x / s (s is not tested).
void TovixPalDivide1DFloatByScalar(T_FLOAT* pfVector, T_FLOAT fScalar, int iLen);
void TovixPalMult1DDoubleWithScalar(double* pdVector, T_FLOAT fScalar, int iLen);
void TovixPalMult1DDoubleWithScalarToDest(const double* pdSrc, double* pdDst, double dScalar, int iLen);

// -------------------------------------------------------- two real vectors
// dst = dst + src.
void TovixPalAdd1DFloatTo1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen);
void TovixPalAdd1DFloatFrom1DFloatToDest(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfDst, int iLen);
void TovixPalAdd1DFloatTo1DDouble(const T_FLOAT* pfSrc, double* pdDst, int iLen);
void TovixPalAdd1DDoubleTo1DDouble(const double* pdSrc, double* pdDst, int iLen);
// Destination first: dst = dst + src.
void TovixPalAdd1DIntTo1DInt(T_INT* piDst, const T_INT* piSrc, int iLen);
// x = x - src.
void TovixPalSubtract1DFloatFrom1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfVector, int iLen);
// dst = b - a: the first operand is subtracted from the second.
void TovixPalSubtract1DFloatFrom1DFloatToDest(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfDst, int iLen);
// Changed vector first: x = x - src.
void TovixPalSubtract1DIntFrom1DInt(T_INT* piVector, const T_INT* piSrc, int iLen);
// x = x * src.
void TovixPalMult1DFloatWith1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfVector, int iLen);
void TovixPalMult1DFloatWith1DFloatToDest(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfDst, int iLen);
// x[i] = x[i] * gains[map[i]], or * gains[i] without a map.
void TovixPalMult1DFloatWith1DFloatMapped(const T_FLOAT* pfGains, T_FLOAT* pfVector, int iLen, const T_INT* piMap);
// x = x / divisors.
void TovixPalDivide1DFloatBy1DFloat(const T_FLOAT* pfDivisors, T_FLOAT* pfVector, int iLen);
// dst = dividends / divisors.
void TovixPalDivide1DFloatBy1DFloatToDest(const T_FLOAT* pfDivisors, const T_FLOAT* pfDividends, T_FLOAT* pfDst,
                                          int iLen);
// acc = acc + a * b.
void TovixPalMultAcc1DFloatWith1DFloat(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfAcc, int iLen);
// acc = acc + s * src.
void TovixPalMultAcc1DFloatWithScalar(const T_FLOAT* pfSrc, T_FLOAT fScalar, T_FLOAT* pfAcc, int iLen);
// x = x | src, bit by bit.
void TovixPalOr1DInt(const T_INT* piSrc, T_INT* piVector, int iLen);

// --------------------------------------------------------- complex vectors
void TovixPalAdd1DComplexTo1DComplex(const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcDst, int iLen);
void TovixPalAdd1DComplexFrom1DComplexToDest(const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcB,
                                             tTovixAlgCoreComplex* pcDst, int iLen);
// b = a - b: the second vector receives the result.
void TovixPalSubtract1DComplexFrom1DComplex(const tTovixAlgCoreComplex* pcA, tTovixAlgCoreComplex* pcB, int iLen);
// dst = a - b.
void TovixPalSubtract1DComplexFrom1DComplexToDest(const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcB,
                                                  tTovixAlgCoreComplex* pcDst, int iLen);
// dst[i] = a[map[i]] - b[i], or a[i] - b[i] without a map.
void TovixPalSubtract1DComplexFrom1DComplexMappedToDest(const tTovixAlgCoreComplex* pcA,
                                                        const tTovixAlgCoreComplex* pcB, tTovixAlgCoreComplex* pcDst,
                                                        int iLen, const T_INT* piMap);
// x = x * src.
void TovixPalMult1DComplexWith1DComplex(const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcVector, int iLen);
void TovixPalMult1DComplexWith1DComplexToDest(const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcB,
                                              tTovixAlgCoreComplex* pcDst, int iLen);
// dst[i] = a[map[i]] * b[i] (a null map is taken as the identity).
void TovixPalMult1DComplexWith1DComplexMappedToDest(const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcB,
                                                    tTovixAlgCoreComplex* pcDst, int iLen, const T_INT* piMap);
// dst = a * conj(b) (cross spectrum).
void TovixPalMult1DComplexWithConj1DComplexToDest(const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcB,
                                                  tTovixAlgCoreComplex* pcDst, int iLen);
// Destination first, then b, then a: dst = a * conj(b).
void TovixPalMultConj1DComplexWith1DComplexToDest(tTovixAlgCoreComplex* pcDst, const tTovixAlgCoreComplex* pcB,
                                                  const tTovixAlgCoreComplex* pcA, int iLen);
// x[i] = x[i] * gains[i].
void TovixPalMult1DComplexWith1DFloat(const T_FLOAT* pfGains, tTovixAlgCoreComplex* pcVector, int iLen);
void TovixPalMult1DComplexWith1DFloatToDest(const T_FLOAT* pfGains, const tTovixAlgCoreComplex* pcSrc,
                                            tTovixAlgCoreComplex* pcDst, int iLen);
// dst[i] = conj(src[i]) * gains[i].
void TovixPalMultConj1DComplexWith1DFloatToDest(const tTovixAlgCoreComplex* pcSrc, const T_FLOAT* pfGains,
                                                tTovixAlgCoreComplex* pcDst, int iLen);
void TovixPalMult1DComplexWithComplexScalar(tTovixAlgCoreComplex* pcVector, const tTovixAlgCoreComplex* pcScalar,
                                            int iLen);
void TovixPalMult1DComplexWithScalar(tTovixAlgCoreComplex* pcVector, T_FLOAT fScalar, int iLen);
void TovixPalMult1DComplexWithScalarToDest(const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcDst,
                                           T_FLOAT fScalar, int iLen);
// x[i] = x[i] * (1 / (divisors[i] + 1e-10)).
void TovixPalDivide1DComplexBy1DFloat(const T_FLOAT* pfDivisors, tTovixAlgCoreComplex* pcVector, int iLen);
// acc = acc + a * b.
void TovixPalMultAcc1DComplexWith1DComplex(const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcB,
                                           tTovixAlgCoreComplex* pcAcc, int iLen);
// acc = acc + a * conj(b).
void TovixPalMultAcc1DComplexWithConj1DComplex(const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcB,
                                               tTovixAlgCoreComplex* pcAcc, int iLen);
// acc[i] = acc[i] + a[map[i]] * conj(b[i]), or a[i] without a map.
void TovixPalMultAcc1DComplexWithConj1DComplexMapped(const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcB,
                                                     tTovixAlgCoreComplex* pcAcc, int iLen, const T_INT* piMap);
// Rows given as tables of row pointers (the partitions and inputs of a
// partitioned filter): the sums stay in registers across the rows, so the
// accumulator is read and written once per call whatever the row count.
// acc[i] += sum over r < rows of a_r[m(i)] * conj(b_r[i]), m(i) = map[i] or i
// without a map; the sum runs in row order, giving the bits of one
// TovixPalMultAcc1DComplexWithConj1DComplexMapped call per row.
void TovixPalMultAcc2DComplexWithConj2DComplexSumRows(const tTovixAlgCoreComplex* const* ppcA,
                                                      const tTovixAlgCoreComplex* const* ppcB, int iRows,
                                                      tTovixAlgCoreComplex* pcAcc, int iLen, const T_INT* piMap);
// The same without a map, reading each b row once for two sums:
// acc[i] += sum of a_r[i] * conj(b_r[i]) and mag[i] += sum of |re| + |im| of
// b_r[i], both in row order (mag[i] holds its sum in both parts).  The
// magnitudes of a partitioned filter come with its convolution.
void TovixPalMultAcc2DComplexWithConj2DComplexSumRowsAbs(const tTovixAlgCoreComplex* const* ppcA,
                                                         const tTovixAlgCoreComplex* const* ppcB, int iRows,
                                                         tTovixAlgCoreComplex* pcAcc, tTovixAlgCoreComplex* pcMag,
                                                         int iLen);
// acc_r[i] += a_r[m(i)] * b[i] for every row r < rows (the bits of one
// multiply-accumulate per row).  Accumulator rows must not overlap each
// other, the a rows or b.
void TovixPalMultAcc2DComplexWith1DComplexRows(const tTovixAlgCoreComplex* const* ppcA, const tTovixAlgCoreComplex* pcB,
                                               tTovixAlgCoreComplex* const* ppcAcc, int iRows, int iLen,
                                               const T_INT* piMap);
// acc = acc + s * (a * b).
void TovixPalMultAccScaled1DComplexWith1DComplex(const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcB,
                                                 T_FLOAT fScalar, tTovixAlgCoreComplex* pcAcc, int iLen);
// acc[i] = acc[i] + src[i] * gains[i].
void TovixPalMultAcc1DComplexWith1DFloat(const tTovixAlgCoreComplex* pcSrc, const T_FLOAT* pfGains,
                                         tTovixAlgCoreComplex* pcAcc, int iLen);
// acc = acc + s * src.
void TovixPalMultAcc1DComplexWithScalar(const tTovixAlgCoreComplex* pcSrc, T_FLOAT fScalar, tTovixAlgCoreComplex* pcAcc,
                                        int iLen);
// acc = d * acc + (1 - d) * (a * conj(b)).
void TovixPalSmoothCrossSpectrum1DComplex(const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcB,
                                          tTovixAlgCoreComplex* pcAcc, int iLen, T_FLOAT fDecay);

// ----------------------------------------- complex to float (power, magnitude)
void TovixPal1DComplexAbsToDest(const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst, int iLen);
void TovixPal1DComplexMagnitudeToDest(const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst, int iLen);
// Power spectrum re^2 + im^2.
void TovixPal1DComplexAbsSquaredToDest(const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst, int iLen);
void TovixPal1DComplexL1NormToDest(const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst, int iLen);
void TovixPalAddAbs1DComplex(const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst, int iLen);
void TovixPalAddSquaredAbs1DComplex(const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst, int iLen);
void TovixPalAddScaledSquaredAbs1DComplex(const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst, T_FLOAT fScalar, int iLen);
void TovixPalSubtractSquaredAbs1DComplex(const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst, int iLen);
void TovixPalSubtractScaledSquaredAbs1DComplex(const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst, T_FLOAT fScalar,
                                               int iLen);

// -------------------------------------------------------------- reductions
// Sum of the elements; 0 for length 0.
T_FLOAT TovixPalSumUp1DFloatVectorToScalar(const T_FLOAT* pfVector, int iLen);
T_FLOAT TovixPalSumUpAbs1DComplex(const tTovixAlgCoreComplex* pcVector, int iLen);
// Energy: sum of x^2.
T_FLOAT TovixPalGetSumOfSquares1DFloat(const T_FLOAT* pfVector, int iLen);
T_FLOAT TovixPalGetDotProduct1DFloat(const T_FLOAT* pfA, const T_FLOAT* pfB, int iLen);
T_FLOAT TovixPalGetNorm1DFloat(const T_FLOAT* pfVector, int iLen);
T_FLOAT TovixPalGetDistance1DFloat(const T_FLOAT* pfA, const T_FLOAT* pfB, int iLen);
// Sum / len; 0 for an empty vector.
T_FLOAT TovixPalGetMean1DFloat(const T_FLOAT* pfVector, int iLen);
// dst[i] = src[0] + ... + src[i]; returns the total.
T_FLOAT TovixPalCumSum1DFloatToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen);
// Extremes (first position among equal values).  A length <= 0 is refused
// and reported; the result is then 0 and the index is left as it was.
T_FLOAT TovixPalGetMax1DFloat(const T_FLOAT* pfVector, int iLen);
T_FLOAT TovixPalGetMin1DFloat(const T_FLOAT* pfVector, int iLen);
T_FLOAT TovixPalGetMaxValAndIndex1DFloat(const T_FLOAT* pfVector, int iLen, int* piIndex);
T_FLOAT TovixPalGetMinValAndIndex1DFloat(const T_FLOAT* pfVector, int iLen, int* piIndex);
// Largest element; the first one for length 1, 0 for an empty vector.
T_FLOAT TovixPalGetMax1DFloatNoIpp(const T_FLOAT* pfVector, int iLen);
T_INT TovixPalGetMax1DInt(const T_INT* piVector, int iLen);
// Standard deviation (divisor len - 1, 0 for one element); the mean is
// written.  Length 0 returns 0 and writes no mean.
T_FLOAT TovixPalGetStdOf1DFloatToDest(const T_FLOAT* pfVector, int iLen, T_FLOAT* pfMean);

// ------------------------------------------------------ sequence operations
// y[i] = y[i] + a (x[i] - y[i]): one first-order smoothing step per element.
void TovixPalSmoothRecursive1DFloat(const T_FLOAT* pfX, T_FLOAT* pfY, int iLen, T_FLOAT fA);
// Zero-phase first-order smoothing along the index (forward, then backward).
void TovixPalSmoothForwardBackward1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen, T_FLOAT fA);
// The same with a constant running linearly from a0 (index 0) to a1 (index len - 1).
void TovixPalSmoothForwardBackwardRamped1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen, T_FLOAT fA0,
                                                T_FLOAT fA1);
// Full linear convolution into dst of lenX + lenH - 1 elements.
void TovixPalConvolve1DFloat(T_FLOAT* pfDst, const T_FLOAT* pfX, const T_FLOAT* pfH, int iLenX, int iLenH);

#endif
