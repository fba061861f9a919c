/*
 * Reads and writes single elements of signals addressed by a text path such as "ctx.signal[2][5]".
 * A get or set finds the entry behind the path, checks its access rights, resolves the bracketed
 * indices to an address and moves the value through a small local buffer, converting between the
 * caller's scale and the entry's on the way. A set also checks the converted value against the
 * entry's limits before it stores anything. The entry holds what these steps share: type,
 * dimensions, scale, frame shift, sample rate and limits.
 */
#include "core/runtime/sal_access.h"

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "core/runtime/maths.h"
#include "core/runtime/memman.h"

namespace
{

// Largest element the access functions handle (a complex value).
const int kMaxElementSize = 8;

// Bool is included because StoreValue can convert it as long as the scale stays the same. A change
// of scale has its own, narrower type check in ConvertValue.
bool isConvertibleType(int iType)
{
    return iType == TOVIX_SAL_TYPE_INT || iType == TOVIX_SAL_TYPE_FLOAT || iType == TOVIX_SAL_TYPE_COMPLEX ||
           iType == TOVIX_SAL_TYPE_BOOL;
}

bool isValidScale(int iScale)
{
    // Accepts the whole span between the two constants, so a new scale code has to lie inside it.
    // It also needs its own cases in ConvertScale, where an unhandled pair leaves the value
    // unchanged.
    return iScale >= TOVIX_SAL_SCALE_LINEAR && iScale <= TOVIX_SAL_SCALE_LINEAR_4;
}

// Code 4 is stored and converted like linear.
int normalisedScale(int iScale)
{
    return iScale == TOVIX_SAL_SCALE_LINEAR_4 ? TOVIX_SAL_SCALE_LINEAR : iScale;
}

// The value of an element or a caller's value as a float: an int converted,
// a float as it is, a complex by its magnitude, a bool as 0 or 1.
T_FLOAT readAsFloat(const void* pvSource, int iType)
{
    // Every case copies with memcpy, so the source may be a plain byte buffer without the
    // alignment of its type. A complex 3+4i gives 5. Large ints are rounded to float precision:
    // 16777217 gives 16777216.
    switch (iType)
    {
    case TOVIX_SAL_TYPE_INT:
    {
        T_INT i;
        std::memcpy(&i, pvSource, sizeof i);
        return static_cast<T_FLOAT>(i);
    }
    case TOVIX_SAL_TYPE_FLOAT:
    {
        T_FLOAT f;
        std::memcpy(&f, pvSource, sizeof f);
        return f;
    }
    case TOVIX_SAL_TYPE_COMPLEX:
    {
        tTovixAlgCoreComplex c;
        std::memcpy(&c, pvSource, sizeof c);
        return TovixAlgCoreMathComplexAbs(c);
    }
    case TOVIX_SAL_TYPE_BOOL:
    {
        T_BOOL b;
        std::memcpy(&b, pvSource, sizeof b);
        return b ? 1.0f : 0.0f;
    }
    // An unknown type reads as 0 with no error, so callers have to check the type beforehand.
    default:
        return 0.0f;
    }
}

// Truncation toward zero, refused when the float has no int value (NaN,
// infinite or beyond the int range): converting it would be undefined and in
// practice gives INT_MIN, i.e. a wildly wrong value stored as a success.
int truncateToInt(T_FLOAT fValue, T_INT* piOut)
{
    const double dValue = static_cast<double>(fValue);
    // The bounds lie one outside the int range and are exclusive, because truncation brings
    // fractions back in. They are compared as double since a float cannot hold INT_MAX: the
    // nearest float is 2147483648, which is refused here. The negated condition makes NaN fail
    // too.
    if (!(dValue > static_cast<double>(INT_MIN) - 1.0 && dValue < static_cast<double>(INT_MAX) + 1.0))
        return TOVIX_SAL_ERR_LIMITS;
    *piOut = static_cast<T_INT>(fValue);
    return TOVIX_SAL_OK;
}

// Writes a float into a destination of type int, float or complex.
int storeFloat(T_FLOAT fValue, void* pvDestination, int iType)
{
    switch (iType)
    {
    case TOVIX_SAL_TYPE_INT:
    {
        T_INT i = 0;
        const int iResult = truncateToInt(fValue, &i);
        // A refused value leaves the destination as it was. In range, 2.9 becomes 2 and -2.9
        // becomes -2.
        if (iResult == TOVIX_SAL_OK)
            std::memcpy(pvDestination, &i, sizeof i);
        return iResult;
    }
    case TOVIX_SAL_TYPE_FLOAT:
        std::memcpy(pvDestination, &fValue, sizeof fValue);
        return TOVIX_SAL_OK;
    case TOVIX_SAL_TYPE_COMPLEX:
    {
        // A single float carries no phase, so it becomes the real part and the imaginary part is
        // zero.
        const tTovixAlgCoreComplex c = {fValue, 0.0f};
        std::memcpy(pvDestination, &c, sizeof c);
        return TOVIX_SAL_OK;
    }
    // Bool has no case here; StoreValue deals with bool destinations before it gets this far.
    default:
        return TOVIX_SAL_ERR_UNSUPPORTED;
    }
}

// Shared by both limit setters. The limit is converted from the caller's scale into the entry's,
// because CheckRange compares it with values that are already in the entry's scale. Returns 0 on
// success, -1 for a null entry and -2 when the limit cannot be converted or comes out as NaN; on
// failure the previous limit stays in force.
int setLimit(tTovixAlgCoreSalEntry* psEntry, T_FLOAT fValue, int iScale, bool bUpper)
{
    if (!psEntry)
        return -1;
    T_FLOAT fLimit = 0.0f;
    if (TovixAlgCoreSalConvertScale(fValue, &fLimit, iScale, psEntry->iScale, psEntry->iFrameShift,
                                    psEntry->fSampleRate) != TOVIX_SAL_OK ||
        std::isnan(fLimit))
        return -2;
    if (bUpper)
    {
        psEntry->fMaxValue = fLimit;
        // The state bit, not the number, tells CheckRange that a limit exists, so a limit of 0 is
        // a real limit.
        psEntry->cState = static_cast<unsigned char>(psEntry->cState | TOVIX_SAL_STATE_HAS_MAX);
    }
    else
    {
        psEntry->fMinValue = fLimit;
        psEntry->cState = static_cast<unsigned char>(psEntry->cState | TOVIX_SAL_STATE_HAS_MIN);
    }
    return 0;
}

} // namespace

// ------------------------------------------------------------ path parsing

tTovixAlgCoreSalEntry* TovixAlgCoreSalFindSignal(const tTovixAlgCoreMemManagement* psMem, const char* pcPath)
{
    if (!psMem || !pcPath)
        return nullptr;
    // The last dot separates the context path from the signal name. A path without a dot names no
    // context and finds nothing.
    const char* pcLastDot = std::strrchr(pcPath, '.');
    if (!pcLastDot)
        return nullptr;
    const tTovixAlgCoreMemManagement* psContext = TovixAlgCoreMemmanFindByPath(psMem, pcPath, true);
    if (!psContext)
        return nullptr;
    return TovixAlgCoreSalFindInContext(psContext, pcLastDot + 1);
}

// Collects the bracketed numbers after the last dot: "a.b[3][12]" stores 3 and 12 and returns 2,
// and a name without brackets returns 0. Brackets in front of that dot belong to the context and
// are skipped. A negative result is an error, and piIndices may by then be partly filled.
int TovixAlgCoreSalParseIndexList(const char* pcPath, int* piIndices, int iMaxCount)
{
    if (!pcPath || !piIndices)
        return TOVIX_SAL_ERR_PARSE;
    const char* pcLastDot = std::strrchr(pcPath, '.');
    const char* pc = pcLastDot ? pcLastDot + 1 : pcPath;
    int iCount = 0;
    // Stops once the array is full and leaves further brackets unread, so a caller that wants to
    // notice surplus indices must offer room for one extra.
    while (iCount < iMaxCount)
    {
        pc = std::strchr(pc, '[');
        if (!pc)
            break;
        ++pc;
        // Digits are accumulated with an overflow check: an index that does
        // not fit in an int must not wrap into a small or negative one.
        long long iValue = 0;
        while (*pc >= '0' && *pc <= '9')
        {
            iValue = iValue * 10 + (*pc - '0');
            // Checked after every digit, so iValue is at most INT_MAX before the next
            // multiplication and the long long cannot overflow.
            if (iValue > INT_MAX)
                return TOVIX_SAL_ERR_PARSE;
            ++pc;
        }
        // Catches a minus sign, a space, a letter or a missing bracket, so indices that come out
        // of this function are never negative.
        if (*pc != ']')
            return TOVIX_SAL_ERR_PARSE;
        ++pc;
        piIndices[iCount++] = static_cast<int>(iValue);
    }
    return iCount;
}

// Turns the indices in the path into the address of one element. The output is written on success
// only.
int TovixAlgCoreSalParseIndices(const tTovixAlgCoreSalEntry* psEntry, const char* pcPath, int iDataType,
                                void** ppvElement)
{
    if (!psEntry || !ppvElement)
        return TOVIX_SAL_ERR_NOT_FOUND;
    // The type must match exactly. For a get or set this means that the later conversion can
    // change the scale but not the type.
    if (iDataType != psEntry->iDataType)
        return TOVIX_SAL_ERR_DATA_TYPE;
    // One more than the most that can be addressed, so that a surplus index
    // is seen as a dimension mismatch rather than silently ignored.
    int piIndices[TOVIX_SAL_MAX_INDICES + 1];
    const int iCount = TovixAlgCoreSalParseIndexList(pcPath, piIndices, TOVIX_SAL_MAX_INDICES + 1);
    if (iCount < 0)
        return TOVIX_SAL_ERR_PARSE;
    // Partial addressing is refused: a matrix needs both indices and a scalar needs none. The
    // limit on iNumDims keeps the walk below within piIndices.
    if (psEntry->iNumDims > TOVIX_SAL_MAX_INDICES || iCount != psEntry->iNumDims)
        return TOVIX_SAL_ERR_DIMENSIONS;

    // Every dimension but the last is a table of row pointers, and the last is a run of elements.
    // For [1][2] with 4-byte elements, the second pointer of the table is read and the address
    // moves 8 bytes into that row. A scalar skips the loop and is pvData itself.
    char* pcElement = static_cast<char*>(psEntry->pvData);
    for (int d = 0; d < iCount; ++d)
    {
        // Tested before an offset is added, since a null row plus an offset would no longer look
        // null.
        if (!pcElement)
            return TOVIX_SAL_ERR_NOT_FOUND;
        const int iIndex = piIndices[d];
        if (iIndex < 0 || iIndex >= psEntry->piDims[d])
            return TOVIX_SAL_ERR_INDEX;
        if (d + 1 < iCount)
        {
            // Pointer tables of the allocator are not necessarily aligned
            // for a pointer read.
            char* pcRow = nullptr;
            std::memcpy(&pcRow, pcElement + static_cast<size_t>(iIndex) * sizeof(char*), sizeof pcRow);
            pcElement = pcRow;
        }
        else
            pcElement += static_cast<size_t>(iIndex) * static_cast<size_t>(psEntry->iElementSize);
    }
    // For a scalar the loop never ran, so this is where a null pvData is caught.
    if (!pcElement)
        return TOVIX_SAL_ERR_NOT_FOUND;
    *ppvElement = pcElement;
    return TOVIX_SAL_OK;
}

// -------------------------------------------------------------- conversion

int TovixAlgCoreSalConvertScale(T_FLOAT fValue, T_FLOAT* pfOut, int iFrom, int iTo, int iFrameShift,
                                T_FLOAT fSampleRate)
{
    if (!pfOut || !isValidScale(iFrom) || !isValidScale(iTo))
        return TOVIX_SAL_ERR_UNSUPPORTED;
    iFrom = normalisedScale(iFrom);
    iTo = normalisedScale(iTo);
    // Decibels per second need the length of a frame in seconds, iFrameShift / fSampleRate. The
    // test also applies when both scales are DBPS, so setting a limit in that scale fails on an
    // entry without a valid frame shift and rate. NaN fails the comparison as well.
    if ((iFrom == TOVIX_SAL_SCALE_DBPS || iTo == TOVIX_SAL_SCALE_DBPS) &&
        !(iFrameShift > 0 && fSampleRate > 0.0f && std::isfinite(fSampleRate)))
        return TOVIX_SAL_ERR_FRAMESHIFT;

    const T_FLOAT x = fValue;
    const T_FLOAT F = static_cast<T_FLOAT>(iFrameShift);
    const T_FLOAT R = fSampleRate;
    // Equal scales match no inner case and keep this value.
    T_FLOAT y = x;
    switch (iFrom)
    {
    case TOVIX_SAL_SCALE_LINEAR:
        switch (iTo)
        {
        case TOVIX_SAL_SCALE_POWER: y = x * x; break;
        case TOVIX_SAL_SCALE_DB: y = TovixAlgCoreMathLinearToDb(x); break;
        case TOVIX_SAL_SCALE_DBPS: y = TovixAlgCoreMathFactorToDbPerSecond(x, R, iFrameShift); break;
        default: break;
        }
        break;
    case TOVIX_SAL_SCALE_POWER:
        // A power is the square of an amplitude: its dB values are half of
        // those of the same number read as an amplitude.
        switch (iTo)
        {
        // A negative power has no real root and is taken as 0, as is NaN, because it fails the
        // comparison. A power of 100 gives 10.
        case TOVIX_SAL_SCALE_LINEAR: y = std::sqrt(x > 0.0f ? x : 0.0f); break;
        case TOVIX_SAL_SCALE_DB: y = 0.5f * TovixAlgCoreMathLinearToDb(x); break;
        case TOVIX_SAL_SCALE_DBPS: y = 0.5f * TovixAlgCoreMathFactorToDbPerSecond(x, R, iFrameShift); break;
        default: break;
        }
        break;
    case TOVIX_SAL_SCALE_DB:
        switch (iTo)
        {
        case TOVIX_SAL_SCALE_LINEAR: y = TovixAlgCoreMathDbToLinear(x); break;
        // Doubling the decibels squares the amplitude: 20 dB is an amplitude of 10, and 40 dB
        // gives its power, 100.
        case TOVIX_SAL_SCALE_POWER: y = TovixAlgCoreMathDbToLinear(2.0f * x); break;
        // Here the dB value is a change per frame, multiplied by the frames per second. With a
        // shift of 480 at 48000 Hz there are 100 frames per second, so -0.06 dB per frame becomes
        // -6 dB per second. The DBPS to DB case reverses this.
        case TOVIX_SAL_SCALE_DBPS: y = x / F * R; break;
        default: break;
        }
        break;
    case TOVIX_SAL_SCALE_DBPS:
        switch (iTo)
        {
        case TOVIX_SAL_SCALE_LINEAR: y = TovixAlgCoreMathDbPerSecondToFactor(x, R, iFrameShift); break;
        case TOVIX_SAL_SCALE_POWER:
        {
            const T_FLOAT fFactor = TovixAlgCoreMathDbPerSecondToFactor(x, R, iFrameShift);
            y = fFactor * fFactor;
            break;
        }
        case TOVIX_SAL_SCALE_DB: y = x * F / R; break;
        default: break;
        }
        break;
    default:
        break;
    }
    *pfOut = y;
    return TOVIX_SAL_OK;
}

// Changes the type only and leaves the scale alone.
int TovixAlgCoreSalStoreValue(const void* pvSource, void* pvDestination, int iSourceType, int iDestinationType)
{
    if (!pvSource || !pvDestination || !isConvertibleType(iSourceType) || !isConvertibleType(iDestinationType))
        return TOVIX_SAL_ERR_UNSUPPORTED;
    if (iSourceType == iDestinationType)
    {
        // A raw copy keeps what a detour through float would lose: the low digits of large ints
        // and the phase of complex values. With memmove, source and destination may overlap.
        std::memmove(pvDestination, pvSource, static_cast<size_t>(TovixAlgCoreSalGetElementSize(iSourceType)));
        return TOVIX_SAL_OK;
    }
    if (iDestinationType == TOVIX_SAL_TYPE_BOOL)
    {
        bool bSet = false;
        switch (iSourceType)
        {
        case TOVIX_SAL_TYPE_INT:
        {
            T_INT i;
            std::memcpy(&i, pvSource, sizeof i);
            bSet = i != 0;
            break;
        }
        case TOVIX_SAL_TYPE_FLOAT:
        {
            T_FLOAT f;
            std::memcpy(&f, pvSource, sizeof f);
            bSet = f != 0.0f;  // NaN is set as well
            break;
        }
        default:  // complex
        {
            tTovixAlgCoreComplex c;
            std::memcpy(&c, pvSource, sizeof c);
            // Tests both parts, so a purely imaginary value counts as set.
            bSet = c.re != 0.0f || c.im != 0.0f;
            break;
        }
        }
        const T_BOOL b = bSet ? 1 : 0;
        std::memcpy(pvDestination, &b, sizeof b);
        return TOVIX_SAL_OK;
    }
    // int, float and complex destinations take the source's float value
    // (a complex one by its magnitude); only complex to complex keeps the
    // phase, and that is the copy above.
    return storeFloat(readAsFloat(pvSource, iSourceType), pvDestination, iDestinationType);
}

// Changes scale and type together. When the scales differ, the work goes through one float: a
// complex 3+4i from linear to power becomes 25+0i and loses its phase, and an int power of 2
// becomes the linear int 1 after truncation.
int TovixAlgCoreSalConvertValue(const void* pvSource, void* pvDestination, int iSourceType, int iDestinationType,
                                int iSourceScale, int iDestinationScale, int iFrameShift, T_FLOAT fSampleRate)
{
    if (!pvSource || !pvDestination)
        return TOVIX_SAL_ERR_UNSUPPORTED;
    // Nothing to rescale, so the direct path keeps full precision and also accepts bool. Linear
    // and code 4 count as equal here.
    if (normalisedScale(iSourceScale) == normalisedScale(iDestinationScale))
        return TovixAlgCoreSalStoreValue(pvSource, pvDestination, iSourceType, iDestinationType);

    // Bool is refused from here on, because 0 or 1 has no meaning on another scale.
    if (iSourceType != TOVIX_SAL_TYPE_INT && iSourceType != TOVIX_SAL_TYPE_FLOAT &&
        iSourceType != TOVIX_SAL_TYPE_COMPLEX)
        return TOVIX_SAL_ERR_UNSUPPORTED;
    if (iDestinationType != TOVIX_SAL_TYPE_INT && iDestinationType != TOVIX_SAL_TYPE_FLOAT &&
        iDestinationType != TOVIX_SAL_TYPE_COMPLEX)
        return TOVIX_SAL_ERR_UNSUPPORTED;
    T_FLOAT fConverted = 0.0f;
    const int iResult = TovixAlgCoreSalConvertScale(readAsFloat(pvSource, iSourceType), &fConverted, iSourceScale,
                                                    iDestinationScale, iFrameShift, fSampleRate);
    if (iResult != TOVIX_SAL_OK)
        return iResult;
    return storeFloat(fConverted, pvDestination, iDestinationType);
}

// Expects the value in the entry's own type and scale, so a set has to convert first. Both limits
// are inclusive, and a complex value is judged by its magnitude: 3+4i passes a maximum of 5.
int TovixAlgCoreSalCheckRange(const tTovixAlgCoreSalEntry* psEntry, const void* pvValue)
{
    if (!psEntry || !pvValue)
        return TOVIX_SAL_ERR_UNSUPPORTED;
    const bool bHasMin = (psEntry->cState & TOVIX_SAL_STATE_HAS_MIN) != 0;
    const bool bHasMax = (psEntry->cState & TOVIX_SAL_STATE_HAS_MAX) != 0;
    // Without limits every value passes, including NaN and bools. The type and finiteness checks
    // below apply to limited entries only.
    if (!bHasMin && !bHasMax)
        return TOVIX_SAL_OK;
    const int iType = psEntry->iDataType;
    if (iType != TOVIX_SAL_TYPE_INT && iType != TOVIX_SAL_TYPE_FLOAT && iType != TOVIX_SAL_TYPE_COMPLEX)
        return TOVIX_SAL_ERR_UNSUPPORTED;
    const T_FLOAT fValue = readAsFloat(pvValue, iType);
    // NaN passes every comparison; a limited entry takes finite values only.
    if (!std::isfinite(fValue))
        return TOVIX_SAL_ERR_LIMITS;
    if ((bHasMin && psEntry->fMinValue > fValue) || (bHasMax && psEntry->fMaxValue < fValue))
        return TOVIX_SAL_ERR_LIMITS;
    return TOVIX_SAL_OK;
}

// Affects later sets only; a value already stored is not checked again.
int TovixAlgCoreSalSetMinValue(tTovixAlgCoreSalEntry* psEntry, T_FLOAT fValue, int iScale)
{
    return setLimit(psEntry, fValue, iScale, false);
}

int TovixAlgCoreSalSetMaxValue(tTovixAlgCoreSalEntry* psEntry, T_FLOAT fValue, int iScale)
{
    return setLimit(psEntry, fValue, iScale, true);
}

// ------------------------------------------------------------ get and set

namespace
{

// One element moves as one relaxed atomic access of its size (the element
// is naturally aligned): the processing thread, which reads and writes the
// same fields once per frame with relaxed atomics, never sees half a value,
// and the access is well-defined for both sides.
void loadElement(const void* pvElement, void* pvOut, int iSize)
{
    switch (iSize)
    {
    case 1: { uint8_t v = __atomic_load_n(static_cast<const uint8_t*>(pvElement), __ATOMIC_RELAXED); std::memcpy(pvOut, &v, 1); return; }
    case 2: { uint16_t v = __atomic_load_n(static_cast<const uint16_t*>(pvElement), __ATOMIC_RELAXED); std::memcpy(pvOut, &v, 2); return; }
    case 4: { uint32_t v = __atomic_load_n(static_cast<const uint32_t*>(pvElement), __ATOMIC_RELAXED); std::memcpy(pvOut, &v, 4); return; }
    // A complex value moves as one 64-bit unit, so its real and imaginary parts come from the same
    // write.
    case 8: { uint64_t v = __atomic_load_n(static_cast<const uint64_t*>(pvElement), __ATOMIC_RELAXED); std::memcpy(pvOut, &v, 8); return; }
    default: std::memcpy(pvOut, pvElement, static_cast<size_t>(iSize)); return;
    }
}

// Relaxed order covers the single element only. Two elements stored one after the other may become
// visible to another thread in either order.
void storeElement(void* pvElement, const void* pvValue, int iSize)
{
    switch (iSize)
    {
    case 1: { uint8_t v; std::memcpy(&v, pvValue, 1); __atomic_store_n(static_cast<uint8_t*>(pvElement), v, __ATOMIC_RELAXED); return; }
    case 2: { uint16_t v; std::memcpy(&v, pvValue, 2); __atomic_store_n(static_cast<uint16_t*>(pvElement), v, __ATOMIC_RELAXED); return; }
    case 4: { uint32_t v; std::memcpy(&v, pvValue, 4); __atomic_store_n(static_cast<uint32_t*>(pvElement), v, __ATOMIC_RELAXED); return; }
    case 8: { uint64_t v; std::memcpy(&v, pvValue, 8); __atomic_store_n(static_cast<uint64_t*>(pvElement), v, __ATOMIC_RELAXED); return; }
    default: std::memcpy(pvElement, pvValue, static_cast<size_t>(iSize)); return;
    }
}

}  // namespace

// The checks run from path to access right to type and indices, and the first failure decides the
// code returned. pvOut is written on success only and must have room for a value of iDataType.
int TovixAlgCoreSalGetValueByPath(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, void* pvOut,
                                  int iScale, int iDataType)
{
    const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindSignal(psMem, pcPath);
    if (!psEntry)
        return TOVIX_SAL_ERR_NOT_FOUND;
    if (!TovixAlgCoreSalHasAccess(psEntry, TOVIX_SAL_ACCESS_READ))
        return TOVIX_SAL_ERR_READ;
    void* pvElement = nullptr;
    const int iResult = TovixAlgCoreSalParseIndices(psEntry, pcPath, iDataType, &pvElement);
    if (iResult != TOVIX_SAL_OK)
        return iResult;
    if (!pvOut)
        return TOVIX_SAL_ERR_DATA_TYPE;
    unsigned char pcElement[kMaxElementSize] = {0};
    // The element is read once, into a private copy, so the conversion works on one consistent
    // value even if the processing thread writes meanwhile.
    loadElement(pvElement, pcElement, TovixAlgCoreSalGetElementSize(psEntry->iDataType));
    return TovixAlgCoreSalConvertValue(pcElement, pvOut, psEntry->iDataType, iDataType, psEntry->iScale, iScale,
                                       psEntry->iFrameShift, psEntry->fSampleRate);
}

// The caller's value is given in iScale and ends up in the entry's scale. With a linear entry
// limited to 2, setting 20 dB converts to 10, returns the limits error and leaves the element
// unchanged.
int TovixAlgCoreSalSetValueByPath(const tTovixAlgCoreMemManagement* psMem, const char* pcPath,
                                  const void* pvValue, int iScale, int iDataType)
{
    tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindSignal(psMem, pcPath);
    if (!psEntry)
        return TOVIX_SAL_ERR_NOT_FOUND;
    if (!TovixAlgCoreSalHasAccess(psEntry, TOVIX_SAL_ACCESS_WRITE))
        return TOVIX_SAL_ERR_WRITE;
    void* pvElement = nullptr;
    int iResult = TovixAlgCoreSalParseIndices(psEntry, pcPath, iDataType, &pvElement);
    if (iResult != TOVIX_SAL_OK)
        return iResult;
    if (!pvValue)
        return TOVIX_SAL_ERR_DATA_TYPE;
    // Converted into a local copy first: nothing reaches the element unless
    // conversion and range check both pass.
    unsigned char pcConverted[kMaxElementSize] = {0};
    iResult = TovixAlgCoreSalConvertValue(pvValue, pcConverted, iDataType, psEntry->iDataType, iScale,
                                          psEntry->iScale, psEntry->iFrameShift, psEntry->fSampleRate);
    if (iResult != TOVIX_SAL_OK)
        return iResult;
    // Has to follow the conversion, because the limits are kept in the entry's scale.
    iResult = TovixAlgCoreSalCheckRange(psEntry, pcConverted);
    if (iResult != TOVIX_SAL_OK)
        return iResult;
    storeElement(pvElement, pcConverted, TovixAlgCoreSalGetElementSize(psEntry->iDataType));
    return TOVIX_SAL_OK;
}

// Works only if iScale matches the entry's scale, since bools cannot be rescaled; otherwise the
// unsupported error comes back.
int TovixAlgCoreSalGetBool(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, T_BOOL* pbOut, int iScale)
{
    return TovixAlgCoreSalGetValueByPath(psMem, pcPath, pbOut, iScale, TOVIX_SAL_TYPE_BOOL);
}

int TovixAlgCoreSalGetFloat(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, T_FLOAT* pfOut,
                            int iScale)
{
    return TovixAlgCoreSalGetValueByPath(psMem, pcPath, pfOut, iScale, TOVIX_SAL_TYPE_FLOAT);
}

int TovixAlgCoreSalSetBool(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, T_BOOL bValue, int iScale)
{
    return TovixAlgCoreSalSetValueByPath(psMem, pcPath, &bValue, iScale, TOVIX_SAL_TYPE_BOOL);
}

// The entry itself must be of type float: an int entry is refused with the data type error, not
// converted.
int TovixAlgCoreSalSetFloat(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, T_FLOAT fValue,
                            int iScale)
{
    return TovixAlgCoreSalSetValueByPath(psMem, pcPath, &fValue, iScale, TOVIX_SAL_TYPE_FLOAT);
}

// Returns string literals, so the caller must not free or change them. The result is never null,
// even for an unknown code.
const char* TovixAlgCoreSalGetErrorText(int iCode)
{
    switch (iCode)
    {
    case TOVIX_SAL_OK: return "Success.";
    // Besides an unknown path, this code also covers a null data or row pointer met while the
    // indices are resolved.
    case TOVIX_SAL_ERR_NOT_FOUND: return "Could not find specified module.";
    case TOVIX_SAL_ERR_DATA_TYPE: return "Incorrect data type.";
    case TOVIX_SAL_ERR_DIMENSIONS: return "Dimension inconsistency.";
    case TOVIX_SAL_ERR_PARSE: return "Error parsing dimension indices.";
    case TOVIX_SAL_ERR_INDEX: return "Vector index exceeds dimension size.";
    case TOVIX_SAL_ERR_READ: return "Read permission denied.";
    case TOVIX_SAL_ERR_WRITE: return "Write permission denied.";
    case TOVIX_SAL_ERR_FRAMESHIFT: return "Invalid frameshift or sample rate.";
    case TOVIX_SAL_ERR_LIMITS: return "Value exceeding limits.";
    case TOVIX_SAL_ERR_UNSUPPORTED: return "Data type not supported.";
    default: return "Unknown error code.";
    }
}
