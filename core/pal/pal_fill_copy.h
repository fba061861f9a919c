#ifndef TOVIX_CORE_PAL_PAL_FILL_COPY_H
#define TOVIX_CORE_PAL_PAL_FILL_COPY_H

// Vector layer: fill, copy, move, reorder and convert one-dimensional arrays.
//
// Conventions of the whole vector layer (pal_*.h): an array is a pointer to
// its first element with its length passed separately as an int; sources
// come first, then the destination (ToDest) or the vector changed in place,
// then scalars and lengths, except where a declaration says otherwise.  A
// length of 0 does nothing.  Members over a primitive (pal_primitives.h)
// report a refused call (negative length, null vector) at level 3 and return
// normally; the plain loops check nothing.  Vectors of one call must not
// overlap unless the member works in place or says so.  Nothing allocates,
// locks or logs on success; rows may be 4-byte aligned only.

#include "core/runtime/types.h"

// ------------------------------------------------------------------ fill
void TovixPalSet1DFloatToZero(T_FLOAT* pfVector, int iLen);
void TovixPalSet1DFloatToValue(T_FLOAT* pfVector, int iLen, T_FLOAT fValue);
void TovixPalSet1DDoubleToZero(double* pdVector, int iLen);
void TovixPalSet1DIntToZero(T_INT* piVector, int iLen);
void TovixPalSet1DIntToValue(T_INT* piVector, int iLen, T_INT iValue);
void TovixPalSet1DBoolToValue(T_BOOL* pbVector, int iLen, T_BOOL bValue);
void TovixPalSet1DComplexToZero(tTovixAlgCoreComplex* pcVector, int iLen);
void TovixPalSet1DComplexToComplex(tTovixAlgCoreComplex* pcVector, tTovixAlgCoreComplex cValue, int iLen);
// Every element (fValue, 0).
void TovixPalSet1DComplexToFloat(tTovixAlgCoreComplex* pcVector, T_FLOAT fValue, int iLen);
// TovixPalSet1DComplexToTinyNoise: see random.h.

// ----------------------------------------------------- copy, move, reorder
void TovixPalCopy1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen);
void TovixPalCopy1DDouble(const double* pdSrc, double* pdDst, int iLen);
void TovixPalCopy1DInt(const T_INT* piSrc, T_INT* piDst, int iLen);
void TovixPalCopy1DBool(const T_BOOL* pbSrc, T_BOOL* pbDst, int iLen);
void TovixPalCopy1DComplex(const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcDst, int iLen);
// Source and destination may overlap.
void TovixPalMove1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen);
// dst[len-1-i] = src[i].
void TovixPalFlip1DFloatToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen);
void TovixPalFlip1DComplexToDest(const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcDst, int iLen);
// dst[i] = src[index[i]] for i < count; the indices must lie inside src.
void TovixPalCopy1DComplexByIndex(const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcDst, int iCount,
                                  const T_INT* piIndex);
void TovixPalCopy1DIntByIndex(const T_INT* piSrc, T_INT* piDst, int iCount, const T_INT* piIndex);

// Ring buffers of iRingLen elements used cyclically; the positions belong to
// the caller.  Reading or writing starts at iStart taken modulo the ring
// length (any start, also negative) and wraps at the end of the ring as
// often as needed.  A ring length <= 0 does nothing.
void TovixPalCopy1DFloatFromRingbuffer(const T_FLOAT* pfRing, T_FLOAT* pfDst, int iStart, int iCount, int iRingLen);
void TovixPalCopy1DFloatToRingbuffer(const T_FLOAT* pfSrc, T_FLOAT* pfRing, int iStart, int iCount, int iRingLen);
void TovixPalCopy1DComplexFromRingbuffer(const tTovixAlgCoreComplex* pcRing, tTovixAlgCoreComplex* pcDst, int iStart,
                                         int iCount, int iRingLen);
void TovixPalCopy1DComplexToRingbuffer(const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcRing, int iStart,
                                       int iCount, int iRingLen);

// ------------------------------------------------------------- conversion
void TovixPalConvert1DFloatTo1DComplex(const T_FLOAT* pfSrc, tTovixAlgCoreComplex* pcDst, int iLen);
void TovixPalConvert1DFloatTo1DDouble(const T_FLOAT* pfSrc, double* pdDst, int iLen);
// The sign bit of every imaginary part is flipped (0 becomes -0).
void TovixPalConj1DComplex(tTovixAlgCoreComplex* pcVector, int iLen);
void TovixPalConj1DComplexToDest(const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcDst, int iLen);

// ------------------------------------------------------------------ tests
// 1 when every element has a zero exponent field (+-0 or subnormal), 1 for
// length 0, 0 for a negative length.
T_BOOL TovixPalIsZero1DFloat(const T_FLOAT* pfVector, int iLen);
T_BOOL TovixPalIsZero1DComplex(const tTovixAlgCoreComplex* pcVector, int iLen);
// Number of non-zero bytes among the first iLen.
int TovixAlgCoreCountNonZeroChars(const char* pcBuffer, int iLen);

#endif
