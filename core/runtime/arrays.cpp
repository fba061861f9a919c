// N-dimensional arrays with pointer tables and heap guards, one heap block
// per array (layout in memman.h).

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"

namespace
{

// Any size at or above this is refused; products saturate here so that no
// intermediate value can wrap, whatever the dimensions.
const int64_t kSaturated = INT64_C(1) << 40;

int64_t mulSaturated(int64_t a, int64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    if (a >= kSaturated / b)
        return kSaturated;
    return a * b;
}

int64_t addSaturated(int64_t a, int64_t b)
{
    const int64_t s = a + b;  // both below 2^40: cannot overflow
    return s >= kSaturated ? kSaturated : s;
}

int guardLength()
{
    return TovixAlgCoreResmanGetGuardLength();
}

int recordSize()
{
    return TovixAlgCoreMemmanIsEnabled() ? TOVIX_MEMMAN_RECORD_SIZE : 0;
}

void pathOf(const tTovixAlgCoreMemManagement* psMem, char* pcPath, int iSize)
{
    pcPath[0] = '\0';
    if (psMem != nullptr)
        TovixAlgCoreMemmanGetModulePath(psMem, pcPath, iSize);
    if (pcPath[0] == '\0')
        TovixAlgCoreFormatString(pcPath, iSize, "%s", "unknown");
}

// Alignment.  Rows keep the packed layout (floats on 4-byte boundaries, as
// the vector layer expects); pointer tables and 0-dimensional records (module
// structs holding pointers) get the alignment their type needs, so that no
// access through the handed-out pointers is misaligned.  Padding goes in
// front of a leading guard or after a sub-array, never between a guard and
// the data it protects.  Positions are relative to the end of the tracking
// record, which is itself 16-byte aligned (malloc alignment, 64-byte record).
const int64_t kObjectAlign = 16;

int64_t alignUp(int64_t iPos, int64_t iAlign)
{
    return (iPos + iAlign - 1) / iAlign * iAlign;
}

int64_t rowAlign(int iElementSize)
{
    const int64_t iLowBit = static_cast<int64_t>(iElementSize) & -static_cast<int64_t>(iElementSize);
    return iLowBit < kObjectAlign ? iLowBit : kObjectAlign;
}

int64_t tableAlign(int iElementSize)
{
    const int64_t iRow = rowAlign(iElementSize);
    return iRow > static_cast<int64_t>(sizeof(void*)) ? iRow : static_cast<int64_t>(sizeof(void*));
}

// Shape of the layout of one array, computed once per call with saturating
// 64-bit arithmetic (no product can wrap, whatever the dimensions).
struct Layout
{
    int64_t iDataOffset;                         // from the record's end to the data pointer
    int64_t piTableSize[TOVIX_MEMMAN_MAX_DIMS];  // level l: table + guard + padding up to the sub-arrays
    int64_t piStride[TOVIX_MEMMAN_MAX_DIMS];     // level l: distance between consecutive sub-arrays of level l
    int64_t piSize[TOVIX_MEMMAN_MAX_DIMS];       // level l: size of one sub-array (without trailing padding)
    int64_t iTotal;                              // block size without the record
};

Layout computeLayout(int iElementSize, int iNumDims, const int* piDims, int g)
{
    Layout s{};
    if (iNumDims == 0)
    {
        s.iDataOffset = alignUp(g, kObjectAlign);
        s.iTotal = addSaturated(s.iDataOffset, iElementSize + g);
        return s;
    }
    const int64_t iRowAlign = rowAlign(iElementSize);
    const int64_t iTableAlign = tableAlign(iElementSize);
    const int k = iNumDims;
    s.piSize[k - 1] = addSaturated(mulSaturated(piDims[k - 1], iElementSize), g);
    s.piStride[k - 1] = alignUp(s.piSize[k - 1], iRowAlign);
    for (int l = k - 2; l >= 0; l--)
    {
        const int64_t iSubAlign = (l + 1 == k - 1) ? iRowAlign : iTableAlign;
        s.piTableSize[l] = alignUp(addSaturated(mulSaturated(piDims[l], static_cast<int64_t>(sizeof(void*))), g),
                                   iSubAlign);
        s.piSize[l] = addSaturated(s.piTableSize[l], mulSaturated(piDims[l], s.piStride[l + 1]));
        s.piStride[l] = alignUp(s.piSize[l], iTableAlign);
    }
    s.iDataOffset = alignUp(g, k == 1 ? iRowAlign : iTableAlign);
    s.iTotal = addSaturated(s.iDataOffset, s.piSize[0]);
    return s;
}

void fillGuard(unsigned char* pc, int g, unsigned char cPattern)
{
    if (g > 0)
        std::memset(pc, cPattern, static_cast<size_t>(g));
}

bool guardDamaged(const unsigned char* pc, int g, unsigned char cPattern)
{
    for (int i = 0; i < g; i++)
    {
        if (pc[i] != cPattern)
            return true;
    }
    return false;
}

// Writes the tables and trailing guards of the sub-array of level iLevel at pc.
void fillLevel(unsigned char* pc, const Layout& s, int iElementSize, int iNumDims, const int* piDims, int iLevel,
               int g, unsigned char cPattern)
{
    if (iNumDims == 0)
    {
        fillGuard(pc + iElementSize, g, cPattern);
        return;
    }
    const size_t iN = static_cast<size_t>(piDims[iLevel]);
    if (iLevel == iNumDims - 1)
    {
        fillGuard(pc + iN * static_cast<size_t>(iElementSize), g, cPattern);
        return;
    }
    void** ppvTable = reinterpret_cast<void**>(pc);  // aligned by the layout
    fillGuard(pc + iN * sizeof(void*), g, cPattern);
    unsigned char* pcSub = pc + s.piTableSize[iLevel];
    for (size_t j = 0; j < iN; j++, pcSub += s.piStride[iLevel + 1])
    {
        ppvTable[j] = pcSub;
        fillLevel(pcSub, s, iElementSize, iNumDims, piDims, iLevel + 1, g, cPattern);
    }
}

// Walks the layout by size arithmetic (not by the tables, which may be
// damaged themselves); true on the first differing guard byte.
bool checkLevel(const unsigned char* pc, const Layout& s, int iElementSize, int iNumDims, const int* piDims,
                int iLevel, int g, unsigned char cPattern)
{
    if (iNumDims == 0)
        return guardDamaged(pc + iElementSize, g, cPattern);
    const size_t iN = static_cast<size_t>(piDims[iLevel]);
    if (iLevel == iNumDims - 1)
        return guardDamaged(pc + iN * static_cast<size_t>(iElementSize), g, cPattern);
    if (guardDamaged(pc + iN * sizeof(void*), g, cPattern))
        return true;
    const unsigned char* pcSub = pc + s.piTableSize[iLevel];
    for (size_t j = 0; j < iN; j++, pcSub += s.piStride[iLevel + 1])
    {
        if (checkLevel(pcSub, s, iElementSize, iNumDims, piDims, iLevel + 1, g, cPattern))
            return true;
    }
    return false;
}

// Hungarian prefix check: one 'p' per dimension, then the element letter.
bool nameFitsElementSize(const char* pcName, int iNumDims, int iElementSize)
{
    int iP = 0;
    while (pcName[iP] == 'p')
        iP++;
    if (iP < iNumDims)
        return true;
    switch (pcName[iNumDims])
    {
    case 'c':
        return iElementSize == 1 || iElementSize == 8;
    case 'f':
    case 'i':
        return iElementSize == 4;
    default:
        return true;
    }
}

std::atomic<bool> g_bTouchPages{true};

// Writes a zero (what calloc left there) into every page of a fresh block,
// 4096 bytes apart (the smallest page size), and into its last byte.  The
// writes are volatile so that the compiler cannot drop them as stores of
// what calloc already gave.
void touchPages(unsigned char* pcBlock, size_t iBytes)
{
    volatile unsigned char* pc = pcBlock;
    for (size_t i = 0; i < iBytes; i += 4096)
        pc[i] = 0;
    if (iBytes > 0)
        pc[iBytes - 1] = 0;
}

bool dimensionsValid(int iElementSize, int iNumDims, const int* piDims)
{
    if (iElementSize < 1 || iNumDims < 0 || iNumDims > TOVIX_MEMMAN_MAX_DIMS)
        return false;
    for (int i = 0; i < iNumDims; i++)
    {
        if (piDims == nullptr || piDims[i] < 0)
            return false;
    }
    return true;
}

}  // namespace

void TovixAlgCoreMemmanSetTouchPages(bool bOn)
{
    g_bTouchPages.store(bOn, std::memory_order_relaxed);
}

bool TovixAlgCoreMemmanTouchesPages()
{
    return g_bTouchPages.load(std::memory_order_relaxed);
}

int64_t TovixAlgCoreMemmanComputeBlockSize(int iElementSize, int iNumDims, const int* piDims)
{
    if (!dimensionsValid(iElementSize, iNumDims, piDims))
        return -1;
    return computeLayout(iElementSize, iNumDims, piDims, guardLength()).iTotal;
}

bool TovixAlgCoreMemmanCheckGuards(const void* pvData, int iElementSize, int iNumDims, const int* piDims)
{
    const int g = guardLength();
    if (g <= 0 || pvData == nullptr || !dimensionsValid(iElementSize, iNumDims, piDims))
        return false;
    const Layout s = computeLayout(iElementSize, iNumDims, piDims, g);
    if (s.iTotal + recordSize() >= TOVIX_MEMMAN_MAX_BLOCK_SIZE)
        return false;  // no such block can exist: nothing to walk
    const unsigned char cPattern = TovixAlgCoreResmanGetGuardPattern();
    const unsigned char* pc = static_cast<const unsigned char*>(pvData);
    return guardDamaged(pc - g, g, cPattern) || checkLevel(pc, s, iElementSize, iNumDims, piDims, 0, g, cPattern);
}

void TovixAlgCoreMemmanReportCorruption(const tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreMemAlloc* psAlloc)
{
    char pcPath[TOVIX_TEXT_SIZE];
    pathOf(psMem, pcPath, sizeof(pcPath));
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Heap corruption detected in %s:", pcPath);
    if (psAlloc != nullptr)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Variable %s corrupted!", psAlloc->pcName ? psAlloc->pcName : "");
}

int TovixAlgCoreMemmanAllocate(void** ppvOut, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                               int iElementSize, int iNumDims, const int* piDims)
{
    if (ppvOut == nullptr)
        return 1;
    *ppvOut = nullptr;
    char pcPath[TOVIX_TEXT_SIZE];
    const char* pcShownName = pcName ? pcName : "";

    if (!dimensionsValid(iElementSize, iNumDims, piDims))
    {
        pathOf(psMem, pcPath, sizeof(pcPath));
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Invalid array dimensions or element size in module %s for the variable %s!", pcPath,
                             pcShownName);
        return 1;
    }
    if (iNumDims >= 1 && psMem != nullptr && pcName != nullptr && !nameFitsElementSize(pcName, iNumDims, iElementSize))
    {
        pathOf(psMem, pcPath, sizeof(pcPath));
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Variable size mismatch in module %s for the variable %s!", pcPath,
                             pcShownName);
    }

    const int iRecord = recordSize();
    const int g = guardLength();
    const Layout sLayout = computeLayout(iElementSize, iNumDims, piDims, g);
    const int64_t iSize = sLayout.iTotal;
    if (iSize + iRecord >= TOVIX_MEMMAN_MAX_BLOCK_SIZE)
    {
        pathOf(psMem, pcPath, sizeof(pcPath));
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Cannot allocate memory blocks larger than 1 GB in module %s for the variable %s!", pcPath,
                             pcShownName);
        return 1;
    }
    unsigned char* pcBlock = static_cast<unsigned char*>(std::calloc(1, static_cast<size_t>(iSize + iRecord)));
    if (pcBlock == nullptr)
        return 1;
    if (g_bTouchPages.load(std::memory_order_relaxed))
        touchPages(pcBlock, static_cast<size_t>(iSize + iRecord));

    unsigned char* pcData = pcBlock + iRecord + sLayout.iDataOffset;
    if (iRecord > 0)
        TovixAlgCoreMemmanTrackBlock(psMem, reinterpret_cast<tTovixAlgCoreMemAlloc*>(pcBlock), pcData,
                                     static_cast<int>(iSize), iElementSize, iNumDims, piDims, pcName);
    const unsigned char cPattern = TovixAlgCoreResmanGetGuardPattern();
    fillGuard(pcData - g, g, cPattern);
    fillLevel(pcData, sLayout, iElementSize, iNumDims, piDims, 0, g, cPattern);
    *ppvOut = pcData;
    return 0;
}

void TovixAlgCoreMemmanRelease(void** ppvPtr, tTovixAlgCoreMemManagement* psMem, int iElementSize, int iNumDims,
                               const int* piDims)
{
    char pcPath[TOVIX_TEXT_SIZE];
    if (ppvPtr == nullptr || *ppvPtr == nullptr)
    {
        pathOf(psMem, pcPath, sizeof(pcPath));
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Trying to free memory for zero-pointer in module %s!", pcPath);
        return;
    }
    const int iRecord = recordSize();
    const int64_t iSize = TovixAlgCoreMemmanComputeBlockSize(iElementSize, iNumDims, piDims);
    if (iSize < 0 || iSize + iRecord >= TOVIX_MEMMAN_MAX_BLOCK_SIZE)
    {
        // No block of this shape can have been allocated: leave it alone.
        pathOf(psMem, pcPath, sizeof(pcPath));
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Cannot free memory blocks larger than 1 GB in module %s!", pcPath);
        return;
    }
    unsigned char* pcData = static_cast<unsigned char*>(*ppvPtr);
    unsigned char* pcBlock =
        pcData - computeLayout(iElementSize, iNumDims, piDims, guardLength()).iDataOffset - iRecord;
    tTovixAlgCoreMemAlloc* psAlloc = iRecord > 0 ? reinterpret_cast<tTovixAlgCoreMemAlloc*>(pcBlock) : nullptr;

    if (iRecord > 0)
        TovixAlgCoreMemmanUntrackBlock(psMem, pcData, static_cast<int>(iSize));

    // With a record, the guards are walked by the shape recorded at
    // allocation: a release with the wrong sizes must not walk outside the
    // block.
    const bool bDamaged = psAlloc != nullptr && psAlloc->pvData == pcData
                              ? TovixAlgCoreMemmanCheckGuards(pcData, psAlloc->iElementSize, psAlloc->iNumDims,
                                                              psAlloc->piDims)
                              : TovixAlgCoreMemmanCheckGuards(pcData, iElementSize, iNumDims, piDims);
    if (bDamaged)
        TovixAlgCoreMemmanReportCorruption(psMem, psAlloc);
    std::free(pcBlock);
    *ppvPtr = nullptr;
}

// ------------------------------------------------------------- front ends

int TovixAlgCoreMemmanAlloc0D(void** ppvOut, int iSizeInBytes, const char* pcName, tTovixAlgCoreMemManagement* psMem)
{
    return TovixAlgCoreMemmanAllocate(ppvOut, psMem, pcName, iSizeInBytes, 0, nullptr);
}

int TovixAlgCoreMemmanAlloc1D(void** ppvOut, int iN0, int iElementSize, const char* pcName,
                              tTovixAlgCoreMemManagement* psMem)
{
    const int piDims[] = {iN0};
    return TovixAlgCoreMemmanAllocate(ppvOut, psMem, pcName, iElementSize, 1, piDims);
}

int TovixAlgCoreMemmanAlloc2D(void** ppvOut, int iN0, int iN1, int iElementSize, const char* pcName,
                              tTovixAlgCoreMemManagement* psMem)
{
    const int piDims[] = {iN0, iN1};
    return TovixAlgCoreMemmanAllocate(ppvOut, psMem, pcName, iElementSize, 2, piDims);
}

int TovixAlgCoreMemmanAlloc3D(void** ppvOut, int iN0, int iN1, int iN2, int iElementSize, const char* pcName,
                              tTovixAlgCoreMemManagement* psMem)
{
    const int piDims[] = {iN0, iN1, iN2};
    return TovixAlgCoreMemmanAllocate(ppvOut, psMem, pcName, iElementSize, 3, piDims);
}

int TovixAlgCoreMemmanAlloc4D(void** ppvOut, int iN0, int iN1, int iN2, int iN3, int iElementSize,
                              const char* pcName, tTovixAlgCoreMemManagement* psMem)
{
    const int piDims[] = {iN0, iN1, iN2, iN3};
    return TovixAlgCoreMemmanAllocate(ppvOut, psMem, pcName, iElementSize, 4, piDims);
}

int TovixAlgCoreMemmanAllocND(void** ppvOut, const char* pcName, tTovixAlgCoreMemManagement* psMem,
                              int iElementSize, int iNumDims, const int* piDims)
{
    return TovixAlgCoreMemmanAllocate(ppvOut, psMem, pcName, iElementSize, iNumDims, piDims);
}

int TovixAlgCoreMemmanAllocV(void** ppvOut, const char* pcName, tTovixAlgCoreMemManagement* psMem,
                             int iElementSize, int iNumDims, va_list args)
{
    if (iNumDims < 0 || iNumDims > 4)
        return -1;
    int piDims[4] = {0, 0, 0, 0};
    for (int i = 0; i < iNumDims; i++)
        piDims[i] = va_arg(args, int);
    return TovixAlgCoreMemmanAllocate(ppvOut, psMem, pcName, iElementSize, iNumDims, piDims);
}

int TovixAlgCoreMemmanAllocVar(void** ppvOut, const char* pcName, tTovixAlgCoreMemManagement* psMem,
                               int iElementSize, int iNumDims, ...)
{
    va_list args;
    va_start(args, iNumDims);
    const int iResult = TovixAlgCoreMemmanAllocV(ppvOut, pcName, psMem, iElementSize, iNumDims, args);
    va_end(args);
    return iResult;
}

void TovixAlgCoreMemmanFree0D(void** ppvPtr, int iSizeInBytes, tTovixAlgCoreMemManagement* psMem)
{
    TovixAlgCoreMemmanRelease(ppvPtr, psMem, iSizeInBytes, 0, nullptr);
}

void TovixAlgCoreMemmanFree1D(void** ppvPtr, int iN0, int iElementSize, tTovixAlgCoreMemManagement* psMem)
{
    const int piDims[] = {iN0};
    TovixAlgCoreMemmanRelease(ppvPtr, psMem, iElementSize, 1, piDims);
}

void TovixAlgCoreMemmanFree2D(void** ppvPtr, int iN0, int iN1, int iElementSize, tTovixAlgCoreMemManagement* psMem)
{
    const int piDims[] = {iN0, iN1};
    TovixAlgCoreMemmanRelease(ppvPtr, psMem, iElementSize, 2, piDims);
}

void TovixAlgCoreMemmanFree3D(void** ppvPtr, int iN0, int iN1, int iN2, int iElementSize,
                              tTovixAlgCoreMemManagement* psMem)
{
    const int piDims[] = {iN0, iN1, iN2};
    TovixAlgCoreMemmanRelease(ppvPtr, psMem, iElementSize, 3, piDims);
}

void TovixAlgCoreMemmanFree4D(void** ppvPtr, int iN0, int iN1, int iN2, int iN3, int iElementSize,
                              tTovixAlgCoreMemManagement* psMem)
{
    const int piDims[] = {iN0, iN1, iN2, iN3};
    TovixAlgCoreMemmanRelease(ppvPtr, psMem, iElementSize, 4, piDims);
}

void TovixAlgCoreMemmanFreeND(void** ppvPtr, tTovixAlgCoreMemManagement* psMem, int iElementSize, int iNumDims,
                              const int* piDims)
{
    if (iNumDims < 0 || iNumDims > TOVIX_MEMMAN_MAX_DIMS)
        return;
    TovixAlgCoreMemmanRelease(ppvPtr, psMem, iElementSize, iNumDims, piDims);
}

void TovixAlgCoreMemmanFreeV(void** ppvPtr, tTovixAlgCoreMemManagement* psMem, int iElementSize, int iNumDims,
                             va_list args)
{
    if (iNumDims < 0 || iNumDims > 5)
        return;
    int piDims[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < iNumDims; i++)
        piDims[i] = va_arg(args, int);
    TovixAlgCoreMemmanRelease(ppvPtr, psMem, iElementSize, iNumDims, piDims);
}

void TovixAlgCoreMemmanFreeVar(void** ppvPtr, tTovixAlgCoreMemManagement* psMem, int iElementSize, int iNumDims, ...)
{
    va_list args;
    va_start(args, iNumDims);
    TovixAlgCoreMemmanFreeV(ppvPtr, psMem, iElementSize, iNumDims, args);
    va_end(args);
}
