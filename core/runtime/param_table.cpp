/*
 * Moves values between a configuration list and the fields of an owner struct, driven by a table
 * of entries that give a field's place, storage, unit and key spelling. A read walks an entry's
 * rows and columns, formats the key of the element, falls back to the alias, checks the number
 * against its range and stores it in the field's own unit. Key formatting, key marking, address
 * lookup and registration work from the same entries, so they must agree on shapes, indices and
 * prefixes. Nothing is kept between calls: sizes and addresses come from the owner at the time of
 * the call. Arrays therefore have to be allocated, and their counts set, before defaults or file
 * values can reach them.
 */
#include "core/runtime/param_table.h"
#include "core/runtime/param_table_span.h"

#include <cmath>
#include <cstring>

#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"

namespace
{

// Nearest int, halves away from zero, saturated; NaN gives 0.  In double, so
// that counts above 2^24 keep every digit.
T_INT roundToInt(double d)
{
    // Has to come first: NaN is false in both limit comparisons below, and converting it to an
    // integer is undefined.
    if (std::isnan(d))
        return 0;
    // Adding the half away from zero before cutting gives 2.5 -> floor(3.0) = 3 and -2.5 ->
    // ceil(-3.0) = -3.
    const double dRounded = d < 0.0 ? std::ceil(d - 0.5) : std::floor(d + 0.5);
    // The limits are tested on the double, because a cast of a value outside the int range is
    // undefined.
    if (dRounded >= 2147483647.0)
        return 2147483647;
    // Written as a difference because 2147483648 does not fit an int, so the smallest int has no
    // plain literal.
    if (dRounded <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<T_INT>(dRounded);
}

// True for container items as well, so a read of a single row includes them and leaves out scalars
// alone.
bool isArrayShape(const tTovixAlgCoreParam* p)
{
    return p->iShape != TOVIX_PARAM_SCALAR;
}

// Bytes of one element as stored, for the shapes whose rows are plain arrays.
int elementSize(const tTovixAlgCoreParam* p)
{
    // The result is the stride in elementAt and blockLayout. A stride of 0 makes indexInBlock
    // report that it found nothing.
    switch (p->iStorage)
    {
    case TOVIX_PARAM_STORE_TBOOL:
        return static_cast<int>(sizeof(T_BOOL));
    case TOVIX_PARAM_STORE_BOOL:
        return static_cast<int>(sizeof(bool));
    case TOVIX_PARAM_STORE_INT:
        return static_cast<int>(sizeof(T_INT));
    case TOVIX_PARAM_STORE_FLOAT:
        return static_cast<int>(sizeof(T_FLOAT));
    case TOVIX_PARAM_STORE_DOUBLE:
        return static_cast<int>(sizeof(double));
    case TOVIX_PARAM_STORE_COMPLEX:
        return static_cast<int>(sizeof(tTovixAlgCoreComplex));
    default:
        return 0;  // texts and customs in arrays reach their elements through pfMember
    }
}

void fileNameOf(const tTovixAlgCoreConfig* psList, char* pcName)
{
    // The list carries its file name under a key of its own; a list without one is called
    // "configuration" in messages. pcName must hold TOVIX_CONFIG_TEXT_SIZE bytes.
    if (TovixAlgCoreConfigGetString("", "FileName", pcName, psList) != 0)
        TovixAlgCoreStringCopy("configuration", pcName, TOVIX_CONFIG_TEXT_SIZE);
}

// A number of a message: whole numbers of integer fields with every digit
// (as %d writes them), everything else as %g.
void numberText(char (&pcText)[32], double d, bool bInteger)
{
    // With %g a count of 1234567 would read 1.23457e+06. The bound of 1e15 keeps the text well
    // inside 32 bytes and within what a double holds exactly; a limit such as 0.5 on an integer
    // field still goes through %g.
    if (bInteger && d == std::floor(d) && std::fabs(d) < 1e15)
        TovixAlgCoreFormatString(pcText, sizeof(pcText), "%.0f", d);
    else
        TovixAlgCoreFormatString(pcText, sizeof(pcText), "%g", d);
}

// Range check of a file value; returns the value to use and counts a refusal.
// dKeep is the field's present value in file units.
double checkRange(const tTovixAlgCoreParam* p, const tTovixAlgCoreConfig* psList, const char* pcKey, double dValue,
                  double dKeep, T_FLOAT fSampleRate, int* piRefused, bool* pbUse)
{
    *pbUse = true;
    // The owner's check replaces the table's range entirely: dMin, dMax and the clamp flag are not
    // looked at for such an entry.
    if ((p->iFlags & TOVIX_PARAM_OWNER_CHECKS) != 0)
    {
        if (p->pfCheck != nullptr)
        {
            char pcFile[TOVIX_CONFIG_TEXT_SIZE];
            fileNameOf(psList, pcFile);
            // No message is written here on a refusal; the callback gets the file, key, new value
            // and present value it would need for one.
            if (!p->pfCheck(p, pcFile, pcKey, dValue, dKeep))
            {
                *pbUse = false;
                ++*piRefused;
            }
        }
        // Returned also after a refusal, so the caller must look at *pbUse before it uses the
        // number.
        return dValue;
    }
    if ((p->iFlags & (TOVIX_PARAM_HAS_MIN | TOVIX_PARAM_HAS_MAX)) == 0)
        return dValue;
    const bool bHasMin = (p->iFlags & TOVIX_PARAM_HAS_MIN) != 0;
    const bool bHasMax = (p->iFlags & TOVIX_PARAM_HAS_MAX) != 0;
    // Both limits are in file units, as dValue is, and may depend on the sample rate. Without its
    // flag a limit is computed but not compared.
    const double dMin = TovixAlgCoreParamMin(p, fSampleRate);
    const double dMax = TovixAlgCoreParamMax(p, fSampleRate);
    // NaN fails both comparisons and is refused like any value outside.
    const bool bInside = !(std::isnan(dValue)) && (!bHasMin || dValue >= dMin) && (!bHasMax || dValue <= dMax);
    if (bInside)
        return dValue;
    double dUsed = dKeep;
    // The value is known to be outside here, so one that is not below the minimum must be above
    // the maximum: with 0..10, -3 becomes 0 and 12 becomes 10. NaN lies on neither side and falls
    // back to dKeep.
    if ((p->iFlags & TOVIX_PARAM_CLAMP) != 0 && !std::isnan(dValue))
        dUsed = (bHasMin && dValue < dMin) ? dMin : dMax;
    else
        *pbUse = false;
    char pcFile[TOVIX_CONFIG_TEXT_SIZE];
    fileNameOf(psList, pcFile);
    // An int field of another kind, such as a frame count given in seconds, has fractional file
    // values and is therefore not printed as a whole number.
    const bool bInteger = p->iStorage == TOVIX_PARAM_STORE_INT && p->iKind == TOVIX_PARAM_PLAIN;
    char pcValue[32], pcUsed[32], pcMin[32] = "", pcMax[32] = "";
    numberText(pcValue, dValue, bInteger);
    numberText(pcUsed, dUsed, bInteger);
    if (bHasMin)
        numberText(pcMin, dMin, bInteger);
    if (bHasMax)
        numberText(pcMax, dMax, bInteger);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %s is out of range (%s..%s), using %s.", pcFile, pcKey,
                         pcValue, pcMin, pcMax, pcUsed);
    // A clamped value counts too, so the total tells how many file values were not taken as
    // written.
    ++*piRefused;
    // A clamping entry hands back a number to store in every case: the nearer limit, or dKeep when
    // the file held NaN.
    if ((p->iFlags & TOVIX_PARAM_CLAMP) != 0)
        *pbUse = true;
    return dUsed;
}

// A text the entry cannot take: the field keeps its value.
void refuseText(const tTovixAlgCoreConfig* psList, const char* pcKey, const char* pcValue, int* piRefused)
{
    // The field is not touched here; the caller has to leave it alone and still report the key as
    // present.
    char pcFile[TOVIX_CONFIG_TEXT_SIZE];
    fileNameOf(psList, pcFile);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = \"%s\" cannot be used, keeping the present value.", pcFile,
                         pcKey, pcValue);
    ++*piRefused;
}

// A getter's result: true when the key was present; a value the getter
// refused (reported there) leaves the field as it was and counts.
bool gotOrRefused(int iGot, int* piRefused)
{
    // Three outcomes meet here: 0 is a value taken, TOVIX_CONFIG_REFUSED is a key that is present
    // with an unusable value, and anything else is an absent key. A refused key gives true, so
    // readKeyed does not go on to the alias.
    if (iGot == TOVIX_CONFIG_REFUSED)
        ++*piRefused;
    return iGot == 0 || iGot == TOVIX_CONFIG_REFUSED;
}

// Reads one element under its full key; true when the key was present.
bool readElement(const tTovixAlgCoreParam* p, void* pvOwner, const char* pcKey, int iRow, int iCol,
                 const tTovixAlgCoreConfig* psList, T_INT iFrameshift, T_FLOAT fSampleRate, int* piRefused)
{
    // Asks for write access, which matters for container items: their pfItem is told that the
    // element will be changed.
    void* pvElement = TovixAlgCoreParamElement(p, pvOwner, iRow, iCol);
    if (pvElement == nullptr)
        return false;
    switch (p->iStorage)
    {
    case TOVIX_PARAM_STORE_TBOOL:
        return gotOrRefused(TovixAlgCoreConfigGetBool("", pcKey, static_cast<T_BOOL*>(pvElement), psList), piRefused);
    case TOVIX_PARAM_STORE_BOOL:
    {
        // The present value, so that a refusal names it.
        T_BOOL b = *static_cast<bool*>(pvElement) ? 1 : 0;
        const int iGot = TovixAlgCoreConfigGetBool("", pcKey, &b, psList);
        // The getter works on a T_BOOL, which need not have the size of bool, so the field is
        // written from the local copy and only after a success.
        if (iGot == 0)
            *static_cast<bool*>(pvElement) = b != 0;
        return gotOrRefused(iGot, piRefused);
    }
    case TOVIX_PARAM_STORE_CHARS:
    {
        char pcValue[TOVIX_CONFIG_TEXT_SIZE];
        // Read into a full-size buffer first, so that the length can be judged before the field is
        // touched.
        if (TovixAlgCoreConfigGetString("", pcKey, pcValue, psList) != 0)
            return false;
        // A text too long for an item's field is refused, never cut or run
        // over the field's end (a single field keeps what fits).
        if (p->iShape == TOVIX_PARAM_ITEMS && static_cast<int>(std::strlen(pcValue)) >= p->iTextSize)
            refuseText(psList, pcKey, pcValue, piRefused);
        else
            TovixAlgCoreStringCopy(pcValue, static_cast<char*>(pvElement), p->iTextSize);
        // True also after a refusal: the key was there, and the alias must not be tried in its
        // place.
        return true;
    }
    case TOVIX_PARAM_STORE_CUSTOM:
    {
        char pcValue[TOVIX_CONFIG_TEXT_SIZE];
        if (TovixAlgCoreConfigGetString("", pcKey, pcValue, psList) != 0)
            return false;
        // pfParse converts the text into the element itself and reports a text it cannot take with
        // a nonzero result.
        if (p->pfParse != nullptr && p->pfParse(pvElement, pcValue) != 0)
            refuseText(psList, pcKey, pcValue, piRefused);
        return true;
    }
    case TOVIX_PARAM_STORE_COMPLEX:
        // Complex values go straight into the field; the range check and unit conversion below
        // handle single numbers only.
        return gotOrRefused(TovixAlgCoreConfigGetTyped("", pcKey, TOVIX_SAL_TYPE_COMPLEX, pvElement, psList),
                            piRefused);
    default:
        break;
    }

    // Numbers: the value as the file writes it, checked, then stored the way
    // the typed getters store it.  The getters start from the present value
    // in file units, so that a value they refuse is named with the one that
    // stays.
    const double dKeep =
        TovixAlgCoreParamStoredToFile(p, TovixAlgCoreParamGetStored(p, pvOwner, iRow, iCol), iFrameshift, fSampleRate);
    double dFile = dKeep;
    int iGot = 0;
    if (p->iStorage == TOVIX_PARAM_STORE_INT && p->iKind == TOVIX_PARAM_PLAIN)
    {
        // The integer getter keeps every digit of a large count; through a 32-bit float 16777217
        // would become 16777216.
        T_INT i = roundToInt(dKeep);
        iGot = TovixAlgCoreConfigGetInt("", pcKey, &i, psList);
        dFile = i;
    }
    else if (p->iStorage == TOVIX_PARAM_STORE_DOUBLE)
        iGot = TovixAlgCoreConfigGetDouble("", pcKey, &dFile, psList);
    else
    {
        // Other numbers, among them times for int fields, are read as float in the file's unit and
        // converted further down.
        T_FLOAT f = static_cast<T_FLOAT>(dKeep);
        iGot = TovixAlgCoreConfigGetFloat("", pcKey, &f, psList);
        dFile = f;
    }
    // Nothing has been stored so far, so an absent or refused key leaves the field exactly as it
    // was.
    if (iGot != 0)
        return gotOrRefused(iGot, piRefused);
    bool bUse = true;
    const double dChecked = checkRange(p, psList, pcKey, dFile, dKeep, fSampleRate, piRefused, &bUse);
    // Refused by the range check and reported there; the key still counts as present.
    if (!bUse)
        return true;
    // A clamped number must be stored from here, since reading the key again would bring back the
    // unclamped one. For example a dB entry with maximum 0 and a file value of 6 stores the factor
    // for 0 dB, while a permitted -6 goes on to the getter below.
    if (dChecked != dFile || p->iKind == TOVIX_PARAM_PLAIN || p->iKind == TOVIX_PARAM_POWER_DB)
    {
        TovixAlgCoreParamSetStored(p, pvOwner, iRow, iCol,
                                   TovixAlgCoreParamFileToStored(p, dChecked, iFrameshift, fSampleRate));
        return true;
    }
    // Unchanged value of a converted kind: through the getter, so that the
    // stored value is bit for bit what the plain getters give.
    switch (p->iKind)
    {
    // The getters below read the same key a second time and convert it on their own. Their results
    // are not looked at, as the key has just been read successfully.
    case TOVIX_PARAM_DB:
        TovixAlgCoreConfigGetDbAsLinear("", pcKey, static_cast<T_FLOAT*>(pvElement), psList);
        break;
    case TOVIX_PARAM_SECONDS:
        TovixAlgCoreConfigGetSamples("", pcKey, static_cast<T_INT*>(pvElement), psList, iFrameshift, fSampleRate);
        break;
    case TOVIX_PARAM_SMOOTHING:
        TovixAlgCoreConfigGetSmoothingConstant("", pcKey, static_cast<T_FLOAT*>(pvElement), psList, iFrameshift,
                                               fSampleRate);
        break;
    case TOVIX_PARAM_FACTOR:
        TovixAlgCoreConfigGetRateAsFactor("", pcKey, static_cast<T_FLOAT*>(pvElement), psList, iFrameshift,
                                          fSampleRate);
        break;
    default:
        break;
    }
    return true;
}

// Reads element (r, c) under its key, else under its alias; true when one
// of them was present.
bool readKeyed(const tTovixAlgCoreParam* p, void* pvOwner, const char* pcPrefix, int r, int c,
               const tTovixAlgCoreConfig* psList, T_INT iFrameshift, T_FLOAT fSampleRate, int* piRefused)
{
    char pcKey[TOVIX_CONFIG_TEXT_SIZE];
    // Fails when the key does not fit the buffer or the owner gives no name for this element; the
    // element is then skipped without trying the alias.
    if (TovixAlgCoreParamFormatKey(p, pcPrefix, r, c, pcKey, sizeof(pcKey), pvOwner) != 0)
        return false;
    // The present spelling wins where a file holds both; the alias is read only when the key is
    // absent.
    if (readElement(p, pvOwner, pcKey, r, c, psList, iFrameshift, fSampleRate, piRefused))
        return true;
    // Files written before the key got its present spelling.
    return p->pcAlias != nullptr &&
           TovixAlgCoreParamFormatPattern(p, p->pcAlias, pcPrefix, r, c, pcKey, sizeof(pcKey), pvOwner) == 0 &&
           readElement(p, pvOwner, pcKey, r, c, psList, iFrameshift, fSampleRate, piRefused);
}

// Every key of an entry counts as asked for, also of rows beyond the present
// count (defined below).
void markEntryKeys(const tTovixAlgCoreParam* p, const char* pcPrefix, const tTovixAlgCoreConfig* psList);

// Walks the elements of an entry (one row or all) and reads each.
bool readEntry(const tTovixAlgCoreParam* p, void* pvOwner, const char* pcPrefix, const tTovixAlgCoreConfig* psList,
               T_INT iFrameshift, T_FLOAT fSampleRate, int iOnlyRow, int* piRefused)
{
    bool bFound = false;
    // Done before the row count is asked for, so that the keys are marked even when the array is
    // empty or not yet allocated. The pattern is marked once here and not per element.
    if (isArrayShape(p))
        markEntryKeys(p, pcPrefix, psList);
    const int iRows = TovixAlgCoreParamRows(p, pvOwner);
    for (int r = 0; r < iRows; ++r)
    {
        // A row at or beyond the present count matches no pass of the loop, so nothing is read for
        // it.
        if (iOnlyRow >= 0 && r != iOnlyRow)
            continue;
        const int iCols = TovixAlgCoreParamColumns(p, pvOwner, r);
        // Reading goes on after the first hit, because every element has a key of its own; bFound
        // tells that at least one was present.
        for (int c = 0; c < iCols; ++c)
            if (readKeyed(p, pvOwner, pcPrefix, r, c, psList, iFrameshift, fSampleRate, piRefused))
                bFound = true;
    }
    return bFound;
}

}  // namespace

void TovixAlgCoreParamTableSetDefaults(const tTovixAlgCoreParamTable* psTable, void* pvOwner, T_INT iFrameshift,
                                       T_FLOAT fSampleRate)
{
    if (psTable == nullptr || pvOwner == nullptr)
        return;
    for (int k = 0; k < psTable->iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &psTable->psParams[k];
        if ((p->iFlags & TOVIX_PARAM_HAS_DEFAULT) == 0)
            continue;
        // An array that is not allocated has 0 rows and gets no defaults, so this call belongs
        // after the allocation.
        const int iRows = TovixAlgCoreParamRows(p, pvOwner);
        for (int r = 0; r < iRows; ++r)
        {
            const int iCols = TovixAlgCoreParamColumns(p, pvOwner, r);
            for (int c = 0; c < iCols; ++c)
                TovixAlgCoreParamSetStored(p, pvOwner, r, c,
                                           TovixAlgCoreParamFileToStored(p, p->dDefault, iFrameshift, fSampleRate));
        }
    }
}

int TovixAlgCoreParamTableRead(const tTovixAlgCoreParamTable* psTable, void* pvOwner, const char* pcPrefix,
                               const tTovixAlgCoreConfig* psList, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    // Row -1 stands for the whole table, scalars included.
    return TovixAlgCoreParamTableReadRow(psTable, pvOwner, pcPrefix, psList, iFrameshift, fSampleRate, -1);
}

// Reads one row of the array entries, or everything for a negative iRow. The result is the number
// of values refused or clamped, so 0 means no complaint and not that a key was found.
int TovixAlgCoreParamTableReadRow(const tTovixAlgCoreParamTable* psTable, void* pvOwner, const char* pcPrefix,
                                  const tTovixAlgCoreConfig* psList, T_INT iFrameshift, T_FLOAT fSampleRate,
                                  int iRow)
{
    if (psTable == nullptr || pvOwner == nullptr || psList == nullptr)
        return 0;
    int iRefused = 0;
    for (int k = 0; k < psTable->iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &psTable->psParams[k];
        // A scalar belongs to no single row; reading it again with each row would repeat its
        // messages and its refusals.
        if (iRow >= 0 && !isArrayShape(p))
            continue;
        readEntry(p, pvOwner, pcPrefix, psList, iFrameshift, fSampleRate, iRow, &iRefused);
    }
    return iRefused;
}

// Needs no owner, so the keys of a module that was not built can be marked too. Unlike readEntry
// it marks the scalar entries as well.
void TovixAlgCoreParamTableMarkKnown(const tTovixAlgCoreParamTable* psTable, const char* pcPrefix,
                                     const tTovixAlgCoreConfig* psList)
{
    if (psTable == nullptr || psList == nullptr)
        return;
    for (int k = 0; k < psTable->iNumParams; ++k)
        markEntryKeys(&psTable->psParams[k], pcPrefix, psList);
}

// Returns 0 when at least one key of the entry was present, even if its value was refused, and -1
// otherwise. The number of refusals is dropped here; the warnings are still written.
int TovixAlgCoreParamRead(const tTovixAlgCoreParam* psParam, void* pvOwner, const char* pcPrefix,
                          const tTovixAlgCoreConfig* psList, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    if (psParam == nullptr || pvOwner == nullptr || psList == nullptr)
        return -1;
    int iRefused = 0;
    return readEntry(psParam, pvOwner, pcPrefix, psList, iFrameshift, fSampleRate, -1, &iRefused) ? 0 : -1;
}

int TovixAlgCoreParamReadElement(const tTovixAlgCoreParam* psParam, void* pvOwner, const char* pcPrefix,
                                 const tTovixAlgCoreConfig* psList, T_INT iFrameshift, T_FLOAT fSampleRate, int iRow,
                                 int iCol)
{
    // The element is looked up before its key is formed, so the owner's key function is asked only
    // about elements that exist.
    if (psParam == nullptr || pvOwner == nullptr || psList == nullptr ||
        TovixAlgCoreParamElement(psParam, pvOwner, iRow, iCol) == nullptr)
        return -1;
    int iRefused = 0;
    return readKeyed(psParam, pvOwner, pcPrefix, iRow, iCol, psList, iFrameshift, fSampleRate, &iRefused) ? 0 : -1;
}

// Compares the pattern as the table spells it, marks included: "Band%dGain" is found, "Band3Gain"
// is not. The first match in table order is returned.
const tTovixAlgCoreParam* TovixAlgCoreParamTableFind(const tTovixAlgCoreParamTable* psTable, const char* pcKey)
{
    if (psTable == nullptr || pcKey == nullptr)
        return nullptr;
    for (int k = 0; k < psTable->iNumParams; ++k)
        if (std::strcmp(psTable->psParams[k].pcKey, pcKey) == 0)
            return &psTable->psParams[k];
    return nullptr;
}

int TovixAlgCoreParamRows(const tTovixAlgCoreParam* p, const void* pvOwner)
{
    // Items of a container have no field of their own: their count is the
    // owner's.
    if (p->iShape == TOVIX_PARAM_ITEMS)
    {
        // The row index -1 asks the owner for the count; a negative answer is treated as an empty
        // container.
        const int n = p->pfRows(pvOwner, -1);
        return n > 0 ? n : 0;
    }
    // A field of a child that was not built has no elements (the field
    // function gives null).
    void* pvOwnerMutable = const_cast<void*>(pvOwner);
    void* pvField = p->pfField(pvOwnerMutable);
    if (pvField == nullptr)
        return 0;
    // Must come before the next test, which reads the field as a pointer; a scalar's field is the
    // value itself.
    if (!isArrayShape(p))
        return 1;
    // An array that was never allocated has no elements, whatever its count says.
    if (*static_cast<void**>(pvField) == nullptr)
        return 0;
    // The count is trusted only once the array exists, so an owner may set its sizes before it
    // allocates.
    const int n = p->pfRows(pvOwner, -1);
    return n > 0 ? n : 0;
}

// Single fields, arrays, column entries and items have one column per row. For the two remaining
// shapes the width is asked for row by row, so rows may differ in length.
int TovixAlgCoreParamColumns(const tTovixAlgCoreParam* p, const void* pvOwner, int iRow)
{
    if (p->iShape != TOVIX_PARAM_MATRIX && p->iShape != TOVIX_PARAM_PACKED)
        return 1;
    const int n = p->pfColumns(pvOwner, iRow);
    return n > 0 ? n : 0;
}

int TovixAlgCoreParamCount(const tTovixAlgCoreParam* p, const void* pvOwner)
{
    int n = 0;
    const int iRows = TovixAlgCoreParamRows(p, pvOwner);
    // Summed over the rows rather than multiplied, because packed rows may differ: widths 3, 2 and
    // 1 give 6.
    for (int r = 0; r < iRows; ++r)
        n += TovixAlgCoreParamColumns(p, pvOwner, r);
    return n;
}

namespace
{

// Element (iRow, iCol); items of a container are reached for writing or
// for reading only.
void* elementAt(const tTovixAlgCoreParam* p, const void* pvOwnerConst, int iRow, int iCol, bool bWrite)
{
    if (p == nullptr || pvOwnerConst == nullptr)
        return nullptr;
    if (p->iShape == TOVIX_PARAM_ITEMS)
    {
        // Items have one column and are range-checked here, before the container's own function is
        // asked for an address.
        if (p->pfItem == nullptr || iCol != 0 || iRow < 0 || iRow >= TovixAlgCoreParamRows(p, pvOwnerConst))
            return nullptr;
        return p->pfItem(pvOwnerConst, iRow, bWrite ? 1 : 0);
    }
    void* pvOwner = const_cast<void*>(pvOwnerConst);
    void* pvField = p->pfField(pvOwner);
    if (pvField == nullptr)
        return nullptr;
    // The field's address is the element's address; any index other than (0, 0) has no element.
    if (p->iShape == TOVIX_PARAM_SCALAR)
        return (iRow == 0 && iCol == 0) ? pvField : nullptr;
    // Besides the bounds this covers an unallocated array, which has 0 rows. The pointer read from
    // the field below is therefore not null.
    if (iRow < 0 || iRow >= TovixAlgCoreParamRows(p, pvOwner) || iCol < 0 ||
        iCol >= TovixAlgCoreParamColumns(p, pvOwner, iRow))
        return nullptr;
    // The block holding the element and the element's place in it.
    char* pcBlock = nullptr;
    int iIndex = 0;
    if (p->iShape == TOVIX_PARAM_ARRAY || p->iShape == TOVIX_PARAM_PACKED)
    {
        pcBlock = static_cast<char*>(*static_cast<void**>(pvField));
        iIndex = iRow;
        if (p->iShape == TOVIX_PARAM_PACKED)
        {
            // Packed rows lie behind one another in one block, so the widths of the rows before
            // are added: with widths 3, 2 and 1, element (1, 1) is at 1 + 3 = 4.
            iIndex = iCol;
            for (int r = 0; r < iRow; ++r)
                iIndex += TovixAlgCoreParamColumns(p, pvOwner, r);
        }
    }
    else
    {
        // The remaining shapes are tables of row pointers. A row of its own may be null even
        // though the table exists, which is tested below.
        pcBlock = static_cast<char**>(*static_cast<void**>(pvField))[iRow];
        // A column entry picks the same fixed column in every row; a matrix takes the column from
        // the caller.
        iIndex = p->iShape == TOVIX_PARAM_COLUMN ? p->iColumn : iCol;
    }
    if (pcBlock == nullptr)
        return nullptr;
    // For arrays of records pfMember steps by whole records and returns the member's address, so
    // elementSize does not apply.
    if (p->pfMember != nullptr)
        return p->pfMember(pcBlock, iIndex);
    return pcBlock + static_cast<size_t>(iIndex) * elementSize(p);
}

}  // namespace

void* TovixAlgCoreParamElement(const tTovixAlgCoreParam* p, void* pvOwner, int iRow, int iCol)
{
    // Passes the write flag on to a container's pfItem; the const variant below passes 0. The
    // other shapes give the same address either way.
    return elementAt(p, pvOwner, iRow, iCol, true);
}

const void* TovixAlgCoreParamElementConst(const tTovixAlgCoreParam* p, const void* pvOwner, int iRow, int iCol)
{
    return elementAt(p, pvOwner, iRow, iCol, false);
}

// Formats the spelling that readKeyed tries first. Returns -1 when the key does not fit or the
// owner has no key for the element.
int TovixAlgCoreParamFormatKey(const tTovixAlgCoreParam* p, const char* pcPrefix, int iRow, int iCol, char* pcKey,
                               int iSize, const void* pvOwner)
{
    if (p == nullptr)
        return -1;
    return TovixAlgCoreParamFormatPattern(p, p->pcKey, pcPrefix, iRow, iCol, pcKey, iSize, pvOwner);
}

namespace
{

// An index in decimal, right-justified to iWidth places (as "%*d"; keys
// are written by the thousand, so without the formatting functions).
void decimalText(int iValue, int iWidth, char pcText[16])
{
    // Room for the 11 characters of -2147483648, the longest int.
    char pcDigits[12];
    int n = 0;
    // Negated as unsigned, because the smallest int has no positive counterpart: -2147483648 gives
    // 2147483648 here.
    unsigned int u = iValue < 0 ? 0u - static_cast<unsigned int>(iValue) : static_cast<unsigned int>(iValue);
    // The test stands at the end so that 0 still produces one digit.
    do
    {
        pcDigits[n++] = static_cast<char>('0' + u % 10u);
        u /= 10u;
    } while (u != 0u);
    if (iValue < 0)
        pcDigits[n++] = '-';
    int iPos = 0;
    // The second condition keeps space for the n digits and the terminator in 16 bytes. 7 with
    // width 2 becomes " 7"; 123 with width 2 gets no blank and is not cut.
    for (int k = n; k < iWidth && iPos < 15 - n; ++k)
        pcText[iPos++] = ' ';
    // The digits were collected from the lowest up, with the sign last, so they are copied back to
    // front.
    while (n > 0)
        pcText[iPos++] = pcDigits[--n];
    pcText[iPos] = '\0';
}

// A padding mark "%{n}" of a written spelling at pc: the width n and the
// mark's length.
bool padMarker(const char* pc, int* piWidth, int* piLength)
{
    // For "%{12}" the width is 12 and the length 5. The outputs are written only when the whole
    // mark is valid.
    if (pc[0] != '%' || pc[1] != '{')
        return false;
    int n = 0;
    int i = 2;
    // The bound on n keeps the number from overflowing. It ends the loop with digits left over, so
    // a width that is too long fails the test for the closing brace.
    for (; pc[i] >= '0' && pc[i] <= '9' && n < 100000; ++i)
        n = 10 * n + (pc[i] - '0');
    // i == 2 means that no digit followed the brace.
    if (i == 2 || pc[i] != '}')
        return false;
    *piWidth = n;
    *piLength = i + 1;
    return true;
}

void markEntryKeys(const tTovixAlgCoreParam* p, const char* pcPrefix, const tTovixAlgCoreConfig* psList)
{
    // The same prefix rule as in TovixAlgCoreParamFormatPattern; if the two differed, other keys
    // would be marked than are read.
    if (pcPrefix == nullptr || (p->iFlags & TOVIX_PARAM_UNPREFIXED) != 0)
        pcPrefix = "";
    // Both spellings are marked, since a file may use either one.
    for (const char* pcPattern : {p->pcKey, p->pcAlias})
    {
        if (pcPattern == nullptr)
            continue;
        // The read spelling with the prefix in place; names and numbers
        // stay marks of the matcher.
        char pcMarks[TOVIX_CONFIG_TEXT_SIZE];
        int n = 0;
        auto put = [&](const char* pc, int iLength) {
            for (int i = 0; i < iLength && n < TOVIX_CONFIG_TEXT_SIZE - 1; ++i)
                pcMarks[n++] = pc[i];
        };
        // A pattern that places the prefix itself with "%p" must not get it in front a second
        // time.
        if (pcPrefix[0] != '\0' && !TovixAlgCoreParamPatternHasPrefix(pcPattern))
            put(pcPrefix, static_cast<int>(std::strlen(pcPrefix)));
        for (const char* pc = pcPattern; *pc != '\0'; ++pc)
        {
            // Example with prefix "Eq.": "Band%2dGain" becomes "Eq.Band%dGain". Padding marks are
            // dropped, while "%s" passes through character by character.
            int iPadTo = 0, iPadLength = 0;
            if (pc[0] == '%' && pc[1] == 'p')
            {
                put(pcPrefix, static_cast<int>(std::strlen(pcPrefix)));
                // The loop's own step skips the second character of the mark; the branches below
                // leave one step to it in the same way.
                ++pc;
            }
            else if (padMarker(pc, &iPadTo, &iPadLength))
                pc += iPadLength - 1;
            else if (pc[0] == '%' && pc[1] >= '1' && pc[1] <= '9' && pc[2] == 'd')
            {
                put("%d", 2);
                pc += 2;
            }
            else
                put(pc, 1);
        }
        pcMarks[n] = '\0';
        TovixAlgCoreConfigMarkPattern(pcMarks, psList);
    }
}

}  // namespace

int TovixAlgCoreParamFormatPattern(const tTovixAlgCoreParam* p, const char* pcPattern, const char* pcPrefix, int iRow,
                                   int iCol, char* pcKey, int iSize, const void* pvOwner)
{
    // Fills the marks of a pattern for element (iRow, iCol): names and numbers are consumed in the
    // order in which the marks appear. After -1 the buffer holds no usable key.
    if (p == nullptr || pcPattern == nullptr || pcKey == nullptr || iSize < 1)
        return -1;
    pcKey[0] = '\0';
    if (pcPrefix == nullptr || (p->iFlags & TOVIX_PARAM_UNPREFIXED) != 0)
        pcPrefix = "";
    int iPos = 0;
    bool bOverflow = false;
    auto put = [&](const char* pc) {
        for (; *pc != '\0'; ++pc)
        {
            // Leaves one byte for the terminator. Text that no longer fits is dropped and
            // remembered, so that a cut key is reported and not used.
            if (iPos >= iSize - 1)
            {
                bOverflow = true;
                return;
            }
            pcKey[iPos++] = *pc;
        }
    };
    int iIndex = 0;
    int iName = 0;
    const char* ppcNames[TOVIX_PARAM_MAX_KEY_NAMES] = {nullptr};
    int piIndices[3] = {0, 0, 0};
    if (p->pfKeyParts != nullptr)
    {
        // The owner's names and numbers; an element without a key has none.
        if (pvOwner == nullptr || p->pfKeyParts(pvOwner, iRow, iCol, ppcNames, piIndices) != 0)
            return -1;
    }
    else
    {
        // In a matrix iColumn is the size of a group of columns, not a fixed column. With groups
        // of 3, column 7 is written as group 2, place 1.
        const int iTuple = (p->iShape == TOVIX_PARAM_MATRIX && p->iColumn > 1) ? p->iColumn : 0;
        piIndices[0] = iRow;
        piIndices[1] = iTuple > 0 ? iCol / iTuple : iCol;
        piIndices[2] = iTuple > 0 ? iCol % iTuple : 0;
        // The stored columns begin right of the diagonal: row 1, column 0 carries the column
        // number 1 + 1 + 0 = 2 in its key.
        if ((p->iFlags & TOVIX_PARAM_KEY_ABOVE_DIAGONAL) != 0)
            piIndices[1] = iRow + 1 + piIndices[1];
        // Exchanged after the diagonal shift, so the shifted column number moves to the front: the
        // example above is written 2, then 1.
        if ((p->iFlags & TOVIX_PARAM_KEY_COLUMN_FIRST) != 0)
        {
            const int iFirst = piIndices[0];
            piIndices[0] = piIndices[1];
            piIndices[1] = iFirst;
        }
    }
    if (pcPrefix[0] != '\0' && !TovixAlgCoreParamPatternHasPrefix(pcPattern))
        put(pcPrefix);
    for (const char* pc = pcPattern; *pc != '\0'; ++pc)
    {
        int iPadTo = 0;
        int iPadLength = 0;
        if (pc[0] != '%')
        {
            // Most of a key: its letters up to the next mark, in one copy
            // (keys are formatted by the thousand).
            const char* pcEnd = pc + 1;
            while (*pcEnd != '\0' && *pcEnd != '%')
                ++pcEnd;
            int n = static_cast<int>(pcEnd - pc);
            // Only the part that fits is copied. The walk goes on, and the overflow shows in the
            // result at the end.
            if (n > iSize - 1 - iPos)
            {
                n = iSize - 1 - iPos;
                bOverflow = true;
            }
            std::memcpy(pcKey + iPos, pc, static_cast<size_t>(n));
            iPos += n;
            // Stops on the last copied letter, because the loop steps once more to reach the mark
            // or the end.
            pc = pcEnd - 1;
        }
        else if (pc[1] == 'p')
        {
            put(pcPrefix);
            ++pc;
        }
        else if (pc[1] == 's')
        {
            // Names are taken in the order of their marks; a mark beyond the last slot counts as a
            // name that is not given.
            const char* pcName = iName < TOVIX_PARAM_MAX_KEY_NAMES ? ppcNames[iName] : nullptr;
            ++iName;
            if (pcName == nullptr)
                return -1;  // a name the owner does not give
            put(pcName);
            ++pc;
        }
        else if (padMarker(pc, &iPadTo, &iPadLength))
        {
            // The width is a position in the finished key, prefix included, and not a number of
            // blanks: "Gain%{12}" without a prefix gets 8 blanks. A text already that long gets
            // none.
            const int iEnd = iPadTo < iSize - 1 ? iPadTo : iSize - 1;
            if (iPos < iEnd)
            {
                std::memset(pcKey + iPos, ' ', static_cast<size_t>(iEnd - iPos));
                iPos = iEnd;
            }
            // Still short of the wanted position means that the buffer ended first.
            if (iPos < iPadTo)
                bOverflow = true;
            pc += iPadLength - 1;
        }
        else if (pc[1] == 'd' || (pc[1] >= '1' && pc[1] <= '9' && pc[2] == 'd'))
        {
            // "%2d" (written spellings): the number right-justified to two
            // places.
            const int iWidth = pc[1] == 'd' ? 0 : pc[1] - '0';
            char pcNumber[16];
            // There are three index slots; a further number mark is written as 0.
            decimalText(iIndex < 3 ? piIndices[iIndex] : 0, iWidth, pcNumber);
            ++iIndex;
            put(pcNumber);
            pc += iWidth > 0 ? 2 : 1;
        }
        else
        {
            // A '%' that starts no known mark is copied as it stands, and the character after it
            // is then treated as plain text.
            const char pcOne[2] = {*pc, '\0'};
            put(pcOne);
        }
    }
    // The index stays at or below iSize - 1 in every branch, so the terminator fits even after an
    // overflow.
    pcKey[iPos] = '\0';
    return bOverflow ? -1 : 0;
}

namespace
{

// Where pvElement lies among the elements of one block of n elements that
// starts at pcFirst with the given stride: its index, or -1.
int indexInBlock(const char* pcFirst, std::ptrdiff_t iStride, int n, const char* pcElement)
{
    // Also settles null and empty blocks, and the zero stride of types that have no plain element
    // size.
    if (pcFirst == nullptr || iStride <= 0 || n <= 0 || pcElement < pcFirst)
        return -1;
    const std::ptrdiff_t iOffset = pcElement - pcFirst;
    // An address between two elements does not count. With stride 4 and 5 elements, offset 8 gives
    // index 2, while 6 and 20 give -1.
    if (iOffset % iStride != 0 || iOffset / iStride >= n)
        return -1;
    return static_cast<int>(iOffset / iStride);
}

// First element and stride of a block of the entry (records: their member).
void blockLayout(const tTovixAlgCoreParam* p, char* pcBlock, const char** ppcFirst, std::ptrdiff_t* piStride)
{
    if (p->pfMember != nullptr)
    {
        // The distance between the members of records 0 and 1 is the record size. pfMember is
        // asked for index 1 even when the block holds one record, so it may compute an address but
        // must not read the record.
        char* pc0 = static_cast<char*>(p->pfMember(pcBlock, 0));
        char* pc1 = static_cast<char*>(p->pfMember(pcBlock, 1));
        *ppcFirst = pc0;
        *piStride = pc1 - pc0;
        return;
    }
    *ppcFirst = pcBlock;
    *piStride = elementSize(p);
}

// Row and column of element pvElement of entry p, or false.
bool findInEntry(const tTovixAlgCoreParam* p, const void* pvOwner, const char* pcElement, int* piRow, int* piCol)
{
    // Items, and texts (which may lie in blocks of their own that pointers
    // reach): element by element.
    if (p->iShape == TOVIX_PARAM_ITEMS || (p->iStorage == TOVIX_PARAM_STORE_CHARS && p->iShape != TOVIX_PARAM_SCALAR))
    {
        // Compares the addresses that the const accessor gives, so a container is not opened for
        // writing by a search.
        const int iRows = TovixAlgCoreParamRows(p, pvOwner);
        for (int r = 0; r < iRows; ++r)
        {
            const int iCols = TovixAlgCoreParamColumns(p, pvOwner, r);
            for (int c = 0; c < iCols; ++c)
                if (TovixAlgCoreParamElementConst(p, pvOwner, r, c) == pcElement)
                {
                    *piRow = r;
                    *piCol = c;
                    return true;
                }
        }
        return false;
    }
    void* pvOwnerMutable = const_cast<void*>(pvOwner);
    char* pcField = static_cast<char*>(p->pfField(pvOwnerMutable));
    if (pcField == nullptr)
        return false;
    if (p->iShape == TOVIX_PARAM_SCALAR)
    {
        if (pcField != pcElement)
            return false;
        *piRow = 0;
        *piCol = 0;
        return true;
    }
    const int iRows = TovixAlgCoreParamRows(p, pvOwner);
    // Also ends the search for an array that was not allocated, before its pointer is used below.
    if (iRows <= 0)
        return false;
    const char* pcFirst = nullptr;
    std::ptrdiff_t iStride = 0;
    if (p->iShape == TOVIX_PARAM_ARRAY || p->iShape == TOVIX_PARAM_PACKED)
    {
        char* pcBlock = *reinterpret_cast<char**>(pcField);
        // In a packed block the rows share one index range, so the search covers the elements of
        // all rows together.
        int iCount = iRows;
        if (p->iShape == TOVIX_PARAM_PACKED)
            iCount = TovixAlgCoreParamCount(p, pvOwner);
        blockLayout(p, pcBlock, &pcFirst, &iStride);
        int iIndex = indexInBlock(pcFirst, iStride, iCount, pcElement);
        if (iIndex < 0)
            return false;
        if (p->iShape == TOVIX_PARAM_ARRAY)
        {
            *piRow = iIndex;
            *piCol = 0;
            return true;
        }
        // Turns the index in the packed block back into row and column, the reverse of elementAt:
        // with widths 3, 2 and 1, index 4 leaves 1 after row 0 and gives (1, 1).
        for (int r = 0; r < iRows; ++r)
        {
            const int iCols = TovixAlgCoreParamColumns(p, pvOwner, r);
            if (iIndex < iCols)
            {
                *piRow = r;
                *piCol = iIndex;
                return true;
            }
            iIndex -= iCols;
        }
        return false;
    }
    char** ppcRows = *reinterpret_cast<char***>(pcField);
    for (int r = 0; r < iRows; ++r)
    {
        if (ppcRows[r] == nullptr)
            continue;
        blockLayout(p, ppcRows[r], &pcFirst, &iStride);
        if (p->iShape == TOVIX_PARAM_COLUMN)
        {
            // Only the entry's own column matches; an address in another column of the same row is
            // not an element of this entry.
            if (pcFirst + iStride * p->iColumn == pcElement)
            {
                *piRow = r;
                *piCol = 0;
                return true;
            }
            continue;
        }
        const int iIndex = indexInBlock(pcFirst, iStride, TovixAlgCoreParamColumns(p, pvOwner, r), pcElement);
        if (iIndex >= 0)
        {
            *piRow = r;
            *piCol = iIndex;
            return true;
        }
    }
    return false;
}

// The pattern's "%p", "%d" and "%s" in order, for comparing two patterns.
void placeholders(const char* pc, char* pcOut, int iSize)
{
    // Collects "pd" from "%pBand%dGain". At most iSize - 1 marks are kept.
    int n = 0;
    for (; *pc != '\0' && n < iSize - 1; ++pc)
        if (pc[0] == '%' && (pc[1] == 'p' || pc[1] == 'd' || pc[1] == 's'))
            pcOut[n++] = pc[1];
    pcOut[n] = '\0';
}

}  // namespace

const tTovixAlgCoreParam* TovixAlgCoreParamFindElement(const tTovixAlgCoreParamTable* psTable, const void* pvOwner,
                                                       const void* pvElement, int* piRow, int* piCol)
{
    if (psTable == nullptr || pvOwner == nullptr || pvElement == nullptr)
        return nullptr;
    int iRow = 0, iCol = 0;
    // The first entry in table order that covers the address is returned. piRow and piCol may be
    // null and are written only on a match.
    for (int k = 0; k < psTable->iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &psTable->psParams[k];
        if (findInEntry(p, pvOwner, static_cast<const char*>(pvElement), &iRow, &iCol))
        {
            if (piRow != nullptr)
                *piRow = iRow;
            if (piCol != nullptr)
                *piCol = iCol;
            return p;
        }
    }
    return nullptr;
}

// The same search within a single entry, with 1 for found and 0 for not found or a null argument.
int TovixAlgCoreParamEntryFindElement(const tTovixAlgCoreParam* p, const void* pvOwner, const void* pvElement,
                                      int* piRow, int* piCol)
{
    if (p == nullptr || pvOwner == nullptr || pvElement == nullptr)
        return 0;
    int iRow = 0, iCol = 0;
    if (!findInEntry(p, pvOwner, static_cast<const char*>(pvElement), &iRow, &iCol))
        return 0;
    if (piRow != nullptr)
        *piRow = iRow;
    if (piCol != nullptr)
        *piCol = iCol;
    return 1;
}

// Says how many address ranges TovixAlgCoreParamEntryBlock can describe: -1 means that the
// elements must be searched one by one, 0 that there are none.
int TovixAlgCoreParamEntryBlocks(const tTovixAlgCoreParam* p, const void* pvOwner)
{
    if (p == nullptr || pvOwner == nullptr)
        return 0;
    // The same cases as findInEntry: elements reached one by one have no
    // blocks.
    if (p->iShape == TOVIX_PARAM_ITEMS || (p->iStorage == TOVIX_PARAM_STORE_CHARS && p->iShape != TOVIX_PARAM_SCALAR))
        return -1;
    // The count is 1 even while the array is not allocated; the range of that block then comes
    // back as null.
    if (p->iShape == TOVIX_PARAM_SCALAR || p->iShape == TOVIX_PARAM_ARRAY || p->iShape == TOVIX_PARAM_PACKED)
        return 1;
    const int iRows = TovixAlgCoreParamRows(p, pvOwner);
    // Tables of rows have one block per row. A null row is counted too, so that the block number
    // stays the row number.
    return iRows > 0 ? iRows : 0;
}

// Gives the half-open range [low, high) in which element addresses lie, a multiple of the stride
// away from low. Both ends stay null when the block has no elements.
void TovixAlgCoreParamEntryBlock(const tTovixAlgCoreParam* p, const void* pvOwner, int iBlock, const char** ppcLow,
                                 const char** ppcHigh, std::ptrdiff_t* piStride)
{
    *ppcLow = nullptr;
    *ppcHigh = nullptr;
    *piStride = 1;
    // Covers the -1 of entries without blocks as well, since any iBlock from 0 up is greater.
    if (TovixAlgCoreParamEntryBlocks(p, pvOwner) <= iBlock || iBlock < 0)
        return;
    char* pcField = static_cast<char*>(p->pfField(const_cast<void*>(pvOwner)));
    if (pcField == nullptr)
        return;
    // One possible address, so the range is one byte long and the stride of 1 set above fits.
    if (p->iShape == TOVIX_PARAM_SCALAR)
    {
        *ppcLow = pcField;
        *ppcHigh = pcField + 1;
        return;
    }
    // The block, and how many elements it holds from its first on.
    char* pcBlock = nullptr;
    int iCount = 0;
    int iSkip = 0;
    if (p->iShape == TOVIX_PARAM_ARRAY || p->iShape == TOVIX_PARAM_PACKED)
    {
        pcBlock = *reinterpret_cast<char**>(pcField);
        const int iRows = TovixAlgCoreParamRows(p, pvOwner);
        iCount = iRows <= 0 ? 0 : (p->iShape == TOVIX_PARAM_PACKED ? TovixAlgCoreParamCount(p, pvOwner) : iRows);
    }
    else
    {
        char** ppcRows = *reinterpret_cast<char***>(pcField);
        if (ppcRows == nullptr)
            return;
        pcBlock = ppcRows[iBlock];
        if (p->iShape == TOVIX_PARAM_COLUMN)
        {
            // A column entry owns one element of the row: the range begins iColumn strides in and
            // covers that element alone.
            iSkip = p->iColumn;
            iCount = 1;
        }
        else
            iCount = TovixAlgCoreParamColumns(p, pvOwner, iBlock);
    }
    if (pcBlock == nullptr || iCount <= 0)
        return;
    const char* pcFirst = nullptr;
    std::ptrdiff_t iStride = 0;
    blockLayout(p, pcBlock, &pcFirst, &iStride);
    // A block without a usable stride keeps the empty range, so a caller does not divide by 0.
    if (pcFirst == nullptr || iStride <= 0)
        return;
    *ppcLow = pcFirst + iStride * iSkip;
    *ppcHigh = *ppcLow + iStride * (iCount - 1) + 1;
    *piStride = iStride;
}

namespace
{

// A written spelling without its blanks is the key pattern.
bool writtenMatchesKey(const char* pcKey, const char* pcWritten)
{
    // Walks the written spelling and the key side by side, leaving out what is there for layout:
    // key "Band%dGain" matches written "Band %2d Gain". Blanks are skipped on the written side
    // only, so a key with a blank of its own does not match.
    const char* pc = pcWritten;
    // A key without "%p" takes the prefix in front; the written spelling
    // may say so, to put it there without the blank.
    while (*pc == ' ')
        ++pc;
    if (std::strstr(pcKey, "%p") == nullptr && pc[0] == '%' && pc[1] == 'p')
        pc += 2;
    for (; *pc != '\0'; ++pc)
    {
        int iWidth = 0, iLength = 0;
        // Padding produces nothing but blanks, so the mark is passed over like them.
        if (padMarker(pc, &iWidth, &iLength))
        {
            pc += iLength - 1;
            continue;
        }
        if (*pc == ' ')
            continue;
        // A number with its width stands for the key's number.
        if (pc[0] == '%' && pc[1] >= '1' && pc[1] <= '9' && pc[2] == 'd')
        {
            // The short-circuit matters: at the end of the key the first test already fails, and
            // nothing behind the terminator is read.
            if (pcKey[0] != '%' || pcKey[1] != 'd')
                return false;
            pcKey += 2;
            pc += 2;
            continue;
        }
        // If the key ends first, its terminator differs from the character here and the spellings
        // do not match.
        if (*pc != *pcKey)
            return false;
        ++pcKey;
    }
    // Letters left over in the key mean that the written spelling is too short.
    return *pcKey == '\0';
}

}  // namespace

bool TovixAlgCoreParamSpellingsConsistent(const tTovixAlgCoreParam* p)
{
    // Checks the spellings of one entry against each other. A written spelling the reader could
    // not find again would lose the value at the next read.
    if (p == nullptr || p->pcKey == nullptr)
        return false;
    // A file layout may keep writing the older spelling that the reader
    // still accepts (the key wins only where a file holds both).
    if (p->pcWritten != nullptr && !writtenMatchesKey(p->pcKey, p->pcWritten) &&
        (p->pcAlias == nullptr || !writtenMatchesKey(p->pcAlias, p->pcWritten)))
        return false;
    // A second spelling has a name to be asked for by.
    if ((p->pcWrittenOther == nullptr) != (p->pcWrittenOtherName == nullptr))
        return false;
    // Unlike the first written spelling, the second one must match the key; a match with the alias
    // is not enough.
    if (p->pcWrittenOther != nullptr &&
        (p->pcWrittenOtherName[0] == '\0' || !writtenMatchesKey(p->pcKey, p->pcWrittenOther)))
        return false;
    if (p->pcAlias != nullptr)
    {
        // readKeyed formats the alias with the same indices and names as the key, so both need the
        // same marks in the same order. An alias equal to the key would add nothing.
        char pcA[16], pcB[16];
        placeholders(p->pcKey, pcA, sizeof(pcA));
        placeholders(p->pcAlias, pcB, sizeof(pcB));
        if (std::strcmp(pcA, pcB) != 0 || std::strcmp(p->pcAlias, p->pcKey) == 0)
            return false;
    }
    return true;
}

const char* TovixAlgCoreParamWrittenPattern(const tTovixAlgCoreParam* p, const char* pcName)
{
    if (p == nullptr)
        return nullptr;
    // A name that is null or unknown falls through to the ordinary written spelling, which may
    // itself be null.
    if (pcName != nullptr && p->pcWrittenOther != nullptr && p->pcWrittenOtherName != nullptr &&
        std::strcmp(pcName, p->pcWrittenOtherName) == 0)
        return p->pcWrittenOther;
    return p->pcWritten;
}

// Returns the value in the field's own unit, without conversion. A missing element gives 0, as do
// texts, customs and complex values, so 0 does not prove that an element exists.
double TovixAlgCoreParamGetStored(const tTovixAlgCoreParam* p, const void* pvOwner, int iRow, int iCol)
{
    const void* pv = TovixAlgCoreParamElementConst(p, pvOwner, iRow, iCol);
    if (pv == nullptr)
        return 0.0;
    switch (p->iStorage)
    {
    case TOVIX_PARAM_STORE_TBOOL:
        return *static_cast<const T_BOOL*>(pv) != 0 ? 1.0 : 0.0;
    case TOVIX_PARAM_STORE_BOOL:
        return *static_cast<const bool*>(pv) ? 1.0 : 0.0;
    case TOVIX_PARAM_STORE_INT:
        return *static_cast<const T_INT*>(pv);
    case TOVIX_PARAM_STORE_FLOAT:
        return *static_cast<const T_FLOAT*>(pv);
    case TOVIX_PARAM_STORE_DOUBLE:
        return *static_cast<const double*>(pv);
    default:
        return 0.0;
    }
}

// Takes a value in the field's own unit and does no range check. Int fields are rounded and
// saturated by roundToInt; storages that are not a single number are left unchanged.
void TovixAlgCoreParamSetStored(const tTovixAlgCoreParam* p, void* pvOwner, int iRow, int iCol, double dValue)
{
    void* pv = TovixAlgCoreParamElement(p, pvOwner, iRow, iCol);
    if (pv == nullptr)
        return;
    switch (p->iStorage)
    {
    case TOVIX_PARAM_STORE_TBOOL:
        *static_cast<T_BOOL*>(pv) = dValue != 0.0 ? 1 : 0;
        break;
    case TOVIX_PARAM_STORE_BOOL:
        *static_cast<bool*>(pv) = dValue != 0.0;
        break;
    case TOVIX_PARAM_STORE_INT:
        *static_cast<T_INT*>(pv) = roundToInt(dValue);
        break;
    case TOVIX_PARAM_STORE_FLOAT:
        *static_cast<T_FLOAT*>(pv) = static_cast<T_FLOAT>(dValue);
        break;
    case TOVIX_PARAM_STORE_DOUBLE:
        *static_cast<double*>(pv) = dValue;
        break;
    default:
        break;
    }
}

// The way back to the unit of the file, used by readElement for the value a refusal keeps.
double TovixAlgCoreParamStoredToFile(const tTovixAlgCoreParam* p, double dStored, T_INT iFrameshift,
                                     T_FLOAT fSampleRate)
{
    const T_FLOAT f = static_cast<T_FLOAT>(dStored);
    switch (p->iKind)
    {
    case TOVIX_PARAM_DB:
        return TovixAlgCoreMathLinearToDb(f);
    case TOVIX_PARAM_SECONDS:
        // Frames times frameshift over sample rate: 10 frames of 160 samples at 16000 Hz are 0.1
        // s. Without a valid rate the time is given as 0, which avoids the division.
        return (iFrameshift > 0 && fSampleRate > 0.0f) ? dStored * iFrameshift / fSampleRate : 0.0;
    case TOVIX_PARAM_SMOOTHING:
        return TovixAlgCoreMathSmoothingToDbPerSecond(f, fSampleRate, iFrameshift);
    case TOVIX_PARAM_FACTOR:
        return TovixAlgCoreMathFactorToDbPerSecond(f, fSampleRate, iFrameshift);
    case TOVIX_PARAM_POWER_DB:
        // Power takes 10 per decade where an amplitude takes 20: a stored 100 is 20 dB.
        return 10.0 * std::log10(dStored);
    default:
        return dStored;
    }
}

// The conversion is not exact in both directions: 0.024 s with a frameshift of 160 at 16000 Hz is
// 2.4 frames, stored as 2, and reads back as 0.02 s.
double TovixAlgCoreParamFileToStored(const tTovixAlgCoreParam* p, double dFile, T_INT iFrameshift,
                                     T_FLOAT fSampleRate)
{
    const T_FLOAT f = static_cast<T_FLOAT>(dFile);
    switch (p->iKind)
    {
    case TOVIX_PARAM_DB:
        // Amplitude scale: 20 dB is a factor of 10 here, while the power kind below gives 100 for
        // it.
        return TovixAlgCoreMathPow10(f / 20.0f);
    case TOVIX_PARAM_SECONDS:
        return (iFrameshift > 0 && fSampleRate > 0.0f)
                   ? TovixAlgCoreMathRound(f * fSampleRate / static_cast<T_FLOAT>(iFrameshift))
                   : 0.0;
    case TOVIX_PARAM_SMOOTHING:
        return TovixAlgCoreMathDbPerSecondToSmoothing(f, fSampleRate, iFrameshift);
    case TOVIX_PARAM_FACTOR:
        return TovixAlgCoreMathDbPerSecondToFactor(f, fSampleRate, iFrameshift);
    case TOVIX_PARAM_POWER_DB:
        // In double, then stored as the field's float.
        return std::pow(10.0, dFile / 10.0);
    default:
        return dFile;
    }
}

double TovixAlgCoreParamMin(const tTovixAlgCoreParam* p, T_FLOAT fSampleRate)
{
    // With this flag the table holds the limit as a fraction of the sample rate: 0.5 at 16000 Hz
    // means 8000.
    return (p->iFlags & TOVIX_PARAM_RANGE_FS) != 0 ? p->dMin * fSampleRate : p->dMin;
}

double TovixAlgCoreParamMax(const tTovixAlgCoreParam* p, T_FLOAT fSampleRate)
{
    return (p->iFlags & TOVIX_PARAM_RANGE_FS) != 0 ? p->dMax * fSampleRate : p->dMax;
}

// Registers the entries that ask for it, in table order, and stops at the first that fails. Those
// registered before it stay registered, so a nonzero result does not mean that nothing was added.
int TovixAlgCoreParamTableRegister(const tTovixAlgCoreParamTable* psTable, void* pvOwner,
                                   tTovixAlgCoreMemManagement* psMem, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    if (psTable == nullptr || pvOwner == nullptr)
        return -1;
    for (int k = 0; k < psTable->iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &psTable->psParams[k];
        if ((p->iFlags & TOVIX_PARAM_SAL) == 0)
            continue;
        // Stays -1 for bool, text and custom storage, which have no counterpart below and are
        // rejected with the shapes.
        int iType = -1;  // TovixAlgCoreSalDataType once known
        switch (p->iStorage)
        {
        case TOVIX_PARAM_STORE_TBOOL:
            iType = TOVIX_SAL_TYPE_BOOL;
            break;
        case TOVIX_PARAM_STORE_INT:
            iType = TOVIX_SAL_TYPE_INT;
            break;
        case TOVIX_PARAM_STORE_FLOAT:
            iType = TOVIX_SAL_TYPE_FLOAT;
            break;
        case TOVIX_PARAM_STORE_DOUBLE:
            iType = TOVIX_SAL_TYPE_DOUBLE;
            break;
        case TOVIX_PARAM_STORE_COMPLEX:
            iType = TOVIX_SAL_TYPE_COMPLEX;
            break;
        default:
            break;
        }
        // The registry takes one contiguous block of plain values.
        if (iType < 0 || p->iShape == TOVIX_PARAM_COLUMN || p->iShape == TOVIX_PARAM_MATRIX ||
            p->iShape == TOVIX_PARAM_PACKED || p->iShape == TOVIX_PARAM_ITEMS || p->pfMember != nullptr)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: the parameter %s cannot be registered.", psTable->pcName,
                                 p->pcKey);
            return -1;
        }
        const char* pcName = p->pcField;
        // A scalar is registered by the address of its field, an array by the block its field
        // points to at this moment. An array that moves later is no longer the one that was
        // registered.
        void* pvData =
            p->iShape == TOVIX_PARAM_SCALAR ? p->pfField(pvOwner) : *static_cast<void**>(p->pfField(pvOwner));
        int iResult = 0;
        const TovixAlgCoreSalDataType eType = static_cast<TovixAlgCoreSalDataType>(iType);
        // Rows are the single dimension, as the shapes that are left are scalars and plain arrays.
        const tTovixAlgCoreSalDim sDim = {p->eSalAxis, TovixAlgCoreParamRows(p, pvOwner)};
        if (p->iShape == TOVIX_PARAM_SCALAR)
            iResult = TovixAlgCoreSalAddSignal(pvData, psMem, pcName, p->pcDescription, fSampleRate, iFrameshift,
                                               TOVIX_SAL_KIND_PARAMETER, eType, p->eSalScale, TOVIX_SAL_DOMAIN_TIME,
                                               0, nullptr);
        else
            iResult = TovixAlgCoreSalAddSignal(pvData, psMem, pcName, p->pcDescription, fSampleRate, iFrameshift,
                                               TOVIX_SAL_KIND_PARAMETER, eType, p->eSalScale, TOVIX_SAL_DOMAIN_TIME,
                                               1, &sDim);
        if (iResult != 0)
            return iResult;
        // Limits travel with plain values only: the registry compares in the
        // scale the entry stores, which for converted kinds is not the file's.
        tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindSignalByData(psMem, pvData);
        // The entry just added is found again by its data address, since adding it returned a
        // status only.
        if (psEntry != nullptr && p->iKind == TOVIX_PARAM_PLAIN)
        {
            // The limits are passed in the entry's own scale, and a sample-rate range is resolved
            // to a number first. A limit without its flag is not set.
            if ((p->iFlags & TOVIX_PARAM_HAS_MIN) != 0)
                TovixAlgCoreSalSetMinValue(psEntry, static_cast<T_FLOAT>(TovixAlgCoreParamMin(p, fSampleRate)),
                                           psEntry->iScale);
            if ((p->iFlags & TOVIX_PARAM_HAS_MAX) != 0)
                TovixAlgCoreSalSetMaxValue(psEntry, static_cast<T_FLOAT>(TovixAlgCoreParamMax(p, fSampleRate)),
                                           psEntry->iScale);
        }
    }
    return 0;
}
