/*
 * Fills, copies, reorders, converts and tests one-dimensional arrays of real, integer, boolean and
 * complex elements. Fills and plain copies skip a zero length and pass the rest to a primitive
 * through TOVIX_PAL_RUN; index copies, conversions and tests are plain loops. Complex copies treat
 * an array as twice as many floats, re and im interleaved. Ring buffer copies share one macro that
 * cuts a request at the wrap point and issues one primitive call per piece. No state is kept
 * between calls, so ring positions must be advanced by the caller.
 */
#include "core/pal/pal_fill_copy.h"

#include <cstring>

#include "core/pal/pal_primitives.h"

using namespace tovixpal;

// ------------------------------------------------------------------ fill

void TovixPalSet1DFloatToZero(T_FLOAT* pfVector, int iLen)
{
    // Only a length of exactly 0 is dropped here. A negative length still goes to the primitive,
    // so the bad call is reported instead of vanishing; a test for iLen > 0 would hide it.
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalSet1DFloatToZero", set<T_FLOAT>(pfVector, iLen, 0.0f));
}

void TovixPalSet1DFloatToValue(T_FLOAT* pfVector, int iLen, T_FLOAT fValue)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalSet1DFloatToValue", set<T_FLOAT>(pfVector, iLen, fValue));
}

void TovixPalSet1DDoubleToZero(double* pdVector, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalSet1DDoubleToZero", set<double>(pdVector, iLen, 0.0));
}

void TovixPalSet1DIntToZero(T_INT* piVector, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalSet1DIntToZero", set<T_INT>(piVector, iLen, 0));
}

void TovixPalSet1DIntToValue(T_INT* piVector, int iLen, T_INT iValue)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalSet1DIntToValue", set<T_INT>(piVector, iLen, iValue));
}

void TovixPalSet1DBoolToValue(T_BOOL* pbVector, int iLen, T_BOOL bValue)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalSet1DBoolToValue", set<T_BOOL>(pbVector, iLen, bValue));
}

void TovixPalSet1DComplexToZero(tTovixAlgCoreComplex* pcVector, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_C, "TovixPalSet1DComplexToZero", setComplex(pcVector, iLen, 0.0f, 0.0f));
}

// The value comes before the length here and in TovixPalSet1DComplexToFloat, while the real and
// integer fills take the length first. With an arithmetic fill value, swapped arguments convert
// silently and still compile.
void TovixPalSet1DComplexToComplex(tTovixAlgCoreComplex* pcVector, tTovixAlgCoreComplex cValue, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_C, "TovixPalSet1DComplexToComplex",
                      setComplex(pcVector, iLen, cValue.re, cValue.im));
}

void TovixPalSet1DComplexToFloat(tTovixAlgCoreComplex* pcVector, T_FLOAT fValue, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_C, "TovixPalSet1DComplexToFloat", setComplex(pcVector, iLen, fValue, 0.0f));
}

// ----------------------------------------------------- copy, move, reorder

void TovixPalCopy1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A2, "ippsCopy_32f", copy<T_FLOAT>(pfSrc, pfDst, iLen));
}

void TovixPalCopy1DDouble(const double* pdSrc, double* pdDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsCopy_64f", copy<double>(pdSrc, pdDst, iLen));
}

void TovixPalCopy1DInt(const T_INT* piSrc, T_INT* piDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A2, "ippsCopy_32s", copy<T_INT>(piSrc, piDst, iLen));
}

void TovixPalCopy1DBool(const T_BOOL* pbSrc, T_BOOL* pbDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A2, "ippsCopy_8u", copy<T_BOOL>(pbSrc, pbDst, iLen));
}

void TovixPalCopy1DComplex(const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcDst, int iLen)
{
    // The check runs on the complex element count, and a non-zero result becomes the status of the
    // whole expression. Only a zero result leads to the copy, which counts floats: 5 complex
    // elements are 10 floats. iLen may not exceed 1073741823, or 2 * iLen overflows an int.
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_B, "TovixPalCopy1DComplex",
                      check(iLen, pcSrc, pcDst) ? check(iLen, pcSrc, pcDst)
                                                : copy<T_FLOAT>(flt(pcSrc), flt(pcDst), 2 * iLen));
}

void TovixPalMove1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen)
{
    // Moving 5 floats from pf + 2 to pf shares three slots between source and destination, which
    // the plain copies do not allow.
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A2, "ippsMove_32f", move32f(pfSrc, pfDst, iLen));
}

void TovixPalFlip1DFloatToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsFlip_32f", flip32f(pfSrc, pfDst, iLen));
}

void TovixPalFlip1DComplexToDest(const tTovixAlgCoreComplex* __restrict pcSrc, tTovixAlgCoreComplex* __restrict pcDst,
                                 int iLen)
{
    // With iLen 3, src[0] goes to dst[2], src[1] to dst[1] and src[2] to dst[0]. Flipping in place
    // would overwrite elements before they are read, hence __restrict.
    for (int i = 0; i < iLen; i++)
        pcDst[iLen - 1 - i] = pcSrc[i];
}

void TovixPalCopy1DComplexByIndex(const tTovixAlgCoreComplex* __restrict pcSrc, tTovixAlgCoreComplex* __restrict pcDst,
                                  int iCount, const T_INT* __restrict piIndex)
{
    // An index may occur more than once, since the source is only read: indices 2, 0, 2 give
    // src[2], src[0], src[2]. The index array must hold iCount entries.
    for (int i = 0; i < iCount; i++)
        pcDst[i] = pcSrc[piIndex[i]];
}

void TovixPalCopy1DIntByIndex(const T_INT* __restrict piSrc, T_INT* __restrict piDst, int iCount,
                              const T_INT* __restrict piIndex)
{
    for (int i = 0; i < iCount; i++)
        piDst[i] = piSrc[piIndex[i]];
}

// ------------------------------------------------------------ ring buffers

namespace {

// Position of iStart inside a ring of iRingLen > 0 elements.
inline int ringPosition(int iStart, int iRingLen)
{
    // The remainder takes the sign of iStart, so a negative start needs one ring length added: -3
    // in a ring of 10 gives -3, then 7. The result lies in 0 to iRingLen - 1.
    const int p = iStart % iRingLen;
    return p < 0 ? p + iRingLen : p;
}

} // namespace

// Each piece is one primitive call; a ring read or write of at most one ring
// length is one call, or two across the wrap point.  A negative count is
// handed to the primitive, which refuses it.
#define TOVIX_PAL_RING_COPY(form, name, copyCall)                         \
    do                                                                    \
    {                                                                     \
        if (iRingLen <= 0 || iCount == 0)                                 \
            return;                                                       \
        int p = ringPosition(iStart, iRingLen);                           \
        int done = 0;                                                     \
        int n = iCount;                                                   \
        do                                                                \
        {                                                                 \
            if (n > iRingLen - p)                                         \
                n = iRingLen - p;                                         \
            TOVIX_PAL_RUN(form, name, copyCall);                          \
            if (n <= 0)                                                   \
                return;                                                   \
            done += n;                                                    \
            p = 0;                                                        \
            n = iCount - done;                                            \
        } while (n > 0);                                                  \
    } while (0)

void TovixPalCopy1DFloatFromRingbuffer(const T_FLOAT* pfRing, T_FLOAT* pfDst, int iStart, int iCount, int iRingLen)
{
    // The macro reads iStart, iCount and iRingLen by name and supplies p, done and n to the copy
    // expression. Ring 8, start 6, count 5: the first piece copies ring[6..7] to dst[0..1], then p
    // becomes 0 and ring[0..2] goes to dst[2..4].
    TOVIX_PAL_RING_COPY(TOVIX_PAL_FAILURE_A2, "ippsCopy_32f", copy<T_FLOAT>(pfRing + p, pfDst + done, n));
}

void TovixPalCopy1DFloatToRingbuffer(const T_FLOAT* pfSrc, T_FLOAT* pfRing, int iStart, int iCount, int iRingLen)
{
    // If iCount exceeds the ring length, later samples overwrite earlier ones: 6 samples into a
    // ring of 4 from position 0 leave src[4] and src[5] in slots 0 and 1.
    TOVIX_PAL_RING_COPY(TOVIX_PAL_FAILURE_A2, "ippsCopy_32f", copy<T_FLOAT>(pfSrc + done, pfRing + p, n));
}

void TovixPalCopy1DComplexFromRingbuffer(const tTovixAlgCoreComplex* pcRing, tTovixAlgCoreComplex* pcDst, int iStart,
                                         int iCount, int iRingLen)
{
    // The base pointers are checked, not the shifted ones, because a null base plus an offset no
    // longer compares equal to null. The offsets p and done count complex elements and are added
    // before the conversion to floats.
    TOVIX_PAL_RING_COPY(TOVIX_PAL_FAILURE_B, "TovixPalCopy1DComplex",
                        check(n, pcRing, pcDst) ? check(n, pcRing, pcDst)
                                                : copy<T_FLOAT>(flt(pcRing + p), flt(pcDst + done), 2 * n));
}

void TovixPalCopy1DComplexToRingbuffer(const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcRing, int iStart,
                                       int iCount, int iRingLen)
{
    TOVIX_PAL_RING_COPY(TOVIX_PAL_FAILURE_B, "TovixPalCopy1DComplex",
                        check(n, pcSrc, pcRing) ? check(n, pcSrc, pcRing)
                                                : copy<T_FLOAT>(flt(pcSrc + done), flt(pcRing + p), 2 * n));
}

#undef TOVIX_PAL_RING_COPY

// ------------------------------------------------------------- conversion

void TovixPalConvert1DFloatTo1DComplex(const T_FLOAT* __restrict pfSrc, tTovixAlgCoreComplex* __restrict pcDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
    {
        pcDst[i].re = pfSrc[i];
        pcDst[i].im = 0.0f;
    }
}

void TovixPalConvert1DFloatTo1DDouble(const T_FLOAT* __restrict pfSrc, double* __restrict pdDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pdDst[i] = pfSrc[i];
}

void TovixPalConj1DComplex(tTovixAlgCoreComplex* __restrict pcVector, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pcVector[i].im = -pcVector[i].im;
}

void TovixPalConj1DComplexToDest(const tTovixAlgCoreComplex* __restrict pcSrc, tTovixAlgCoreComplex* __restrict pcDst,
                                 int iLen)
{
    for (int i = 0; i < iLen; i++)
    {
        pcDst[i].re = pcSrc[i].re;
        pcDst[i].im = -pcSrc[i].im;
    }
}

// ------------------------------------------------------------------ tests

namespace {

inline uint32_t exponentBits(const T_FLOAT* p)
{
    // Copying the bytes reads the bit pattern without breaking the aliasing rules.
    uint32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return bits & 0x7f800000u;
}

} // namespace

T_BOOL TovixPalIsZero1DFloat(const T_FLOAT* pfVector, int iLen)
{
    if (iLen < 0)
        return 0;
    // Blocks of 16 with an early exit: live signals are decided within the
    // first block, silent ones cost one pass of vectorisable ORs.
    int i = 0;
    for (; i + 16 <= iLen; i += 16)
    {
        // The mask keeps the eight exponent bits, so the sign and a subnormal's mantissa are
        // ignored: 1e-40 counts as zero, 1e-37 does not. Infinity and NaN have all exponent bits
        // set and count as non-zero.
        uint32_t pBits[16];
        std::memcpy(pBits, pfVector + i, sizeof pBits);
        uint32_t any = 0;
        for (int k = 0; k < 16; k++)
            any |= pBits[k] & 0x7f800000u;
        if (any != 0)
            return 0;
    }
    // Takes the last 0 to 15 elements; a length of 20 is one block and then 4 single values. For
    // length 0 nothing is read and the answer is 1.
    uint32_t any = 0;
    for (; i < iLen; i++)
        any |= exponentBits(pfVector + i);
    return any == 0 ? 1 : 0;
}

T_BOOL TovixPalIsZero1DComplex(const tTovixAlgCoreComplex* pcVector, int iLen)
{
    // Tested before the doubling, which could overflow for a very negative length.
    if (iLen < 0)
        return 0;
    return TovixPalIsZero1DFloat(flt(pcVector), 2 * iLen);
}

int TovixAlgCoreCountNonZeroChars(const char* pcBuffer, int iLen)
{
    int count = 0;
    // Zero bytes do not end the count, unlike a string length: the bytes 'a', 0, 'b' give 2.
    for (int i = 0; i < iLen; i++)
        count += pcBuffer[i] != 0;
    return count;
}
