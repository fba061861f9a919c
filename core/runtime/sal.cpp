#include "core/runtime/sal.h"

#include <cstdlib>
#include <cstring>

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"

namespace
{

const char* const kNoName = "?";

// Names are compared and copied over at most this many characters.
const int kMaxNameLength = TOVIX_TEXT_SIZE - 1;

int boundedLength(const char* pcText)
{
    if (!pcText)
        return 0;
    int iLength = 0;
    while (iLength < kMaxNameLength && pcText[iLength] != '\0')
        ++iLength;
    return iLength;
}

// Bytes booked as overhead of the context for one entry: the record, the two
// texts with their terminators and two ints per dimension.  The entry is one
// heap block of exactly this size, so the booking is also what it occupies.
int entryBytes(int iNameLength, int iDescriptionLength, int iNumDims)
{
    return static_cast<int>(sizeof(tTovixAlgCoreSalEntry)) + iNameLength + 1 + iDescriptionLength + 1
           + 2 * static_cast<int>(sizeof(int)) * iNumDims;
}

int entryBytes(const tTovixAlgCoreSalEntry* psEntry)
{
    return entryBytes(static_cast<int>(std::strlen(psEntry->pcName)),
                      static_cast<int>(std::strlen(psEntry->pcDescription)), psEntry->iNumDims);
}

void reportAllocationFailure()
{
    TovixAlgCoreMessage("Signal abstraction layer: Could not allocate memory.", TOVIX_MESSAGE_ERROR);
}

template <int N>
const char* nameFromTable(const char* const (&ppcTable)[N], int iCode)
{
    return (iCode >= 0 && iCode < N) ? ppcTable[iCode] : kNoName;
}

const char* const kKindNames[] = {"Signal", "Parameter"};
const char* const kDataTypeNames[] = {"Character",
                                      "Integer",
                                      "Floating point",
                                      "Complex",
                                      "Double precision floating point",
                                      "Short integer",
                                      "Unsigned integer",
                                      "Boolean"};
const char* const kDataTypeShortNames[] = {"char", "int", "float", "complex", "double", "short", "unsigned int", "bool"};
const int kElementSizes[] = {1, 4, 4, 8, 8, 2, 4, 1};
const char* const kScaleNames[] = {"scale_linear", "scale_power", "scale_db", "scale_dbps"};
const char* const kDomainNames[] = {"Time domain", "Frequency domain", "Subband domain", "Angular domain"};
const char* const kAxisNames[] = {"Time lag", "Sample", "Subband", "Frame", "Channel", "Channel in", "Channel out",
                                  "Microphone", "Loudspeaker", "ME sensor", "Reference", "Seat", "Row"};
const char* const kAxisShortNames[] = {"Lag", "Smpl", "Sbb", "Frame", "Ch", "Ch in", "Ch out",
                                       "Mic", "Lsp", "ME", "Ref", "Seat", "Row"};

static_assert(sizeof(T_INT) == 4 && sizeof(T_FLOAT) == 4 && sizeof(tTovixAlgCoreComplex) == 8 &&
                  sizeof(T_BOOL) == 1 && sizeof(short) == 2 && sizeof(unsigned int) == 4 && sizeof(double) == 8,
              "element sizes of the data type table");

} // namespace

// ---------------------------------------------------------- registration

int TovixAlgCoreSalAddSignal(void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                             const char* pcDescription, T_FLOAT fSampleRate, int iFrameShift,
                             TovixAlgCoreSalKind eKind, TovixAlgCoreSalDataType eDataType,
                             TovixAlgCoreSalScale eScale, TovixAlgCoreSalDomain eDomain, int iNumDims,
                             const tTovixAlgCoreSalDim* psDims)
{
    if (iNumDims < 0 || (iNumDims > 0 && !psDims))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Signal abstraction layer: Invalid number of dimensions (%d) of %.128s.", iNumDims,
                             pcName ? pcName : "");
        return -1;
    }

    // Look at the sizes first: a dimension of size 0 means there is nothing
    // to show, a negative one is a caller's mistake.
    int iResult = 0;
    bool bRegister = true;
    for (int i = 0; i < iNumDims && bRegister; ++i)
    {
        const int iSize = psDims[i].iSize;
        if (iSize == 0)
            bRegister = false;
        else if (iSize < 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "Signal abstraction layer: Invalid size %d of dimension %d of %.128s.", iSize, i,
                                 pcName ? pcName : "");
            bRegister = false;
            iResult = -1;
        }
    }
    if (bRegister && !pvData)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Signal abstraction layer: No data for %.128s.",
                             pcName ? pcName : "");
        bRegister = false;
        iResult = -1;
    }
    // Without a list to hold it the entry could never be found nor freed.
    if (bRegister && (!psMem || !TovixAlgCoreMemmanIsEnabled()))
        bRegister = false;

    if (bRegister)
    {
        const int iNameLength = boundedLength(pcName);
        const int iDescriptionLength = boundedLength(pcDescription);
        const int iBytes = entryBytes(iNameLength, iDescriptionLength, iNumDims);

        // One zeroed block: record, sizes, axis kinds, name, description.
        char* pcBlock = static_cast<char*>(std::calloc(1, static_cast<size_t>(iBytes)));
        if (!pcBlock)
        {
            reportAllocationFailure();
            iResult = -1;
        }
        else
        {
            tTovixAlgCoreSalEntry* psEntry = reinterpret_cast<tTovixAlgCoreSalEntry*>(pcBlock);
            char* pcNext = pcBlock + sizeof(tTovixAlgCoreSalEntry);
            if (iNumDims > 0)
            {
                psEntry->piDims = reinterpret_cast<int*>(pcNext);
                psEntry->piAxes = psEntry->piDims + iNumDims;
                pcNext += 2 * sizeof(int) * static_cast<size_t>(iNumDims);
                for (int i = 0; i < iNumDims; ++i)
                {
                    psEntry->piAxes[i] = psDims[i].eAxis;
                    psEntry->piDims[i] = psDims[i].iSize;
                }
            }
            psEntry->pcName = pcNext;
            if (iNameLength > 0)
                std::memcpy(psEntry->pcName, pcName, static_cast<size_t>(iNameLength));
            pcNext += iNameLength + 1;
            psEntry->pcDescription = pcNext;
            if (iDescriptionLength > 0)
                std::memcpy(psEntry->pcDescription, pcDescription, static_cast<size_t>(iDescriptionLength));

            psEntry->fSampleRate = fSampleRate;
            psEntry->iFrameShift = iFrameShift;
            psEntry->iKind = eKind;
            psEntry->iDataType = eDataType;
            psEntry->iScale = eScale;
            psEntry->iDomain = eDomain;
            psEntry->iNumDims = iNumDims;
            psEntry->iElementSize = TovixAlgCoreSalGetElementSize(eDataType);
            psEntry->cState = 0;
            psEntry->cAccess = TOVIX_SAL_ACCESS_ALL;
            psEntry->fMinValue = 0.0f;
            psEntry->fMaxValue = 0.0f;
            psEntry->pvData = pvData;

            TovixAlgCoreMemmanAccount(psMem, 0, iBytes);
            TovixAlgCoreSalLinkEntry(psMem, psEntry);
        }
    }
    return iResult;
}

int TovixAlgCoreSalFreeEntries(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreSalEntry* psEntry)
{
    if (!psMem || !psEntry)
        return -1;
    tTovixAlgCoreSalEntry** ppsLink = &psMem->psSalList;
    while (*ppsLink && *ppsLink != psEntry)
        ppsLink = &(*ppsLink)->psNext;
    if (!*ppsLink)
        return -1;
    *ppsLink = psEntry->psNext;
    const int iBytes = entryBytes(psEntry);
    std::free(psEntry);
    TovixAlgCoreMemmanAccount(psMem, 0, -iBytes);
    return 0;
}

tTovixAlgCoreSalEntry* TovixAlgCoreSalLinkEntry(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreSalEntry* psEntry)
{
    if (!psMem || !psEntry || !TovixAlgCoreMemmanIsEnabled())
        return nullptr;
    tTovixAlgCoreSalEntry* psPrevious = psMem->psSalList;
    psEntry->psNext = psPrevious;
    psMem->psSalList = psEntry;
    return psPrevious;
}

tTovixAlgCoreSalEntry* TovixAlgCoreSalGetFirstEntry(const tTovixAlgCoreMemManagement* psMem)
{
    if (!psMem || !TovixAlgCoreMemmanIsEnabled())
        return nullptr;
    return psMem->psSalList;
}

// ---------------------------------------------------------------- lookup

tTovixAlgCoreSalEntry* TovixAlgCoreSalFindInContext(const tTovixAlgCoreMemManagement* psMem, const char* pcName)
{
    if (!pcName)
        return nullptr;
    // The name ends at its end or at the first '[' (indices follow).
    size_t iLength = std::strcspn(pcName, "[");
    if (iLength > static_cast<size_t>(TOVIX_TEXT_SIZE))
        iLength = TOVIX_TEXT_SIZE;
    for (tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalGetFirstEntry(psMem); psEntry; psEntry = psEntry->psNext)
    {
        if (std::strncmp(psEntry->pcName, pcName, iLength) == 0 && psEntry->pcName[iLength] == '\0')
            return psEntry;
    }
    return nullptr;
}

tTovixAlgCoreSalEntry* TovixAlgCoreSalFindSignalByData(const tTovixAlgCoreMemManagement* psMem, const void* pvData)
{
    for (tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalGetFirstEntry(psMem); psEntry; psEntry = psEntry->psNext)
    {
        if (psEntry->pvData == pvData)
            return psEntry;
    }
    return nullptr;
}

// ------------------------------------------------------------- accessors

void* TovixAlgCoreSalGetData(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry ? psEntry->pvData : nullptr;
}

const char* TovixAlgCoreSalGetName(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry ? psEntry->pcName : nullptr;
}

tTovixAlgCoreSalEntry* TovixAlgCoreSalGetNext(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry ? psEntry->psNext : nullptr;
}

int TovixAlgCoreSalGetNumDimensions(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry ? psEntry->iNumDims : -1;
}

int TovixAlgCoreSalGetDimensionSize(const tTovixAlgCoreSalEntry* psEntry, int i)
{
    if (!psEntry || i < 0 || i >= psEntry->iNumDims)
        return -1;
    return psEntry->piDims[i];
}

int TovixAlgCoreSalGetDataType(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry ? psEntry->iDataType : 0;
}

int TovixAlgCoreSalGetScale(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry ? psEntry->iScale : 0;
}

T_FLOAT TovixAlgCoreSalGetSampleRate(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry ? psEntry->fSampleRate : 0.0f;
}

int TovixAlgCoreSalGetFrameShift(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry ? psEntry->iFrameShift : 0;
}

T_FLOAT TovixAlgCoreSalGetMinValue(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry ? psEntry->fMinValue : 0.0f;
}

T_FLOAT TovixAlgCoreSalGetMaxValue(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry ? psEntry->fMaxValue : 0.0f;
}

bool TovixAlgCoreSalHasMinValue(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry && (psEntry->cState & TOVIX_SAL_STATE_HAS_MIN) != 0;
}

bool TovixAlgCoreSalHasMaxValue(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry && (psEntry->cState & TOVIX_SAL_STATE_HAS_MAX) != 0;
}

bool TovixAlgCoreSalHasAccess(const tTovixAlgCoreSalEntry* psEntry, int iMask)
{
    return psEntry && (psEntry->cAccess & iMask) != 0;
}

int TovixAlgCoreSalGetElementSize(int iDataType)
{
    const int iCount = static_cast<int>(sizeof kElementSizes / sizeof kElementSizes[0]);
    return (iDataType >= 0 && iDataType < iCount) ? kElementSizes[iDataType] : 0;
}

// ------------------------------------------------------ names and parsing

const char* TovixAlgCoreSalGetKindName(int iKind)
{
    return nameFromTable(kKindNames, iKind);
}

const char* TovixAlgCoreSalGetDataTypeName(int iDataType)
{
    return nameFromTable(kDataTypeNames, iDataType);
}

const char* TovixAlgCoreSalGetDataTypeShortName(int iDataType)
{
    return nameFromTable(kDataTypeShortNames, iDataType);
}

const char* TovixAlgCoreSalGetDomainName(int iDomain)
{
    return nameFromTable(kDomainNames, iDomain);
}

const char* TovixAlgCoreSalGetAxisName(int iAxis)
{
    return nameFromTable(kAxisNames, iAxis);
}

const char* TovixAlgCoreSalGetAxisShortName(int iAxis)
{
    return nameFromTable(kAxisShortNames, iAxis);
}

const char* TovixAlgCoreSalGetScaleName(int iScale)
{
    return nameFromTable(kScaleNames, iScale);
}

int TovixAlgCoreSalParseScale(const char* pcText, int* piScale)
{
    if (!pcText || !piScale)
        return -1;
    for (int i = 0; i < static_cast<int>(sizeof kScaleNames / sizeof kScaleNames[0]); ++i)
    {
        if (std::strcmp(pcText, kScaleNames[i]) == 0)
        {
            *piScale = i;
            return 0;
        }
    }
    return -1;
}

int TovixAlgCoreSalParseDataType(const char* pcText, int* piDataType)
{
    if (!pcText || !piDataType)
        return -1;
    int iCode = -1;
    switch (pcText[0])
    {
    case 'b':
        iCode = TOVIX_SAL_TYPE_BOOL;
        break;
    case 'c':
        if (pcText[1] == 'o')
            iCode = TOVIX_SAL_TYPE_COMPLEX;
        else if (pcText[1] == 'h')
            iCode = TOVIX_SAL_TYPE_CHAR;
        break;
    case 'f':
        iCode = TOVIX_SAL_TYPE_FLOAT;
        break;
    case 'i':
        iCode = TOVIX_SAL_TYPE_INT;
        break;
    default:
        break;
    }
    if (iCode < 0)
        return -1;
    *piDataType = iCode;
    return 0;
}

// ------------------------------------------------------ recording choice

bool TovixAlgCoreSalIsSelectedForRecording(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry && (psEntry->cState & TOVIX_SAL_STATE_RECORD) != 0;
}

bool TovixAlgCoreSalIsSelectedForWav(const tTovixAlgCoreSalEntry* psEntry)
{
    return psEntry && (psEntry->cState & TOVIX_SAL_STATE_WAV) != 0;
}

namespace
{
int selectStateBit(tTovixAlgCoreSalEntry* psEntry, int bFlag, unsigned char cBit)
{
    if (!psEntry || !TovixAlgCoreSalHasAccess(psEntry, TOVIX_SAL_ACCESS_RECORD))
        return -1;
    if (bFlag)
        psEntry->cState = static_cast<unsigned char>(psEntry->cState | cBit);
    else
        psEntry->cState = static_cast<unsigned char>(psEntry->cState & ~cBit);
    return 0;
}
} // namespace

int TovixAlgCoreSalSelectForRecording(tTovixAlgCoreSalEntry* psEntry, int bFlag)
{
    return selectStateBit(psEntry, bFlag, TOVIX_SAL_STATE_RECORD);
}

int TovixAlgCoreSalSelectForWav(tTovixAlgCoreSalEntry* psEntry, int bFlag)
{
    return selectStateBit(psEntry, bFlag, TOVIX_SAL_STATE_WAV);
}
