// Memory contexts: the context tree, book keeping of tracked blocks, leak
// reports at teardown.  The array allocator itself is in arrays.cpp.

#include "core/runtime/memman.h"
#include "core/runtime/memman_release.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "core/runtime/sal.h"

namespace
{

// Process-wide count of blocks tracked since start (never decremented).
int g_iBlockCount = 0;

// Roots of the context trees in use (normally one), so that a block freed
// without a context can still be taken off the list that tracks it.
enum { kMaxRoots = 8 };
tTovixAlgCoreMemManagement* g_apsRoots[kMaxRoots] = {};

void addRoot(tTovixAlgCoreMemManagement* psRoot)
{
    for (tTovixAlgCoreMemManagement*& ps : g_apsRoots)
    {
        if (ps == nullptr)
        {
            ps = psRoot;
            return;
        }
    }
}

void removeRoot(tTovixAlgCoreMemManagement* psRoot)
{
    for (tTovixAlgCoreMemManagement*& ps : g_apsRoots)
    {
        if (ps == psRoot)
            ps = nullptr;
    }
}

// Takes the record of pvData off whichever context of the tree tracks it
// (skipping psSkip); true when one was found.
bool untrackAnywhere(tTovixAlgCoreMemManagement* psRoot, const tTovixAlgCoreMemManagement* psSkip,
                     const void* pvData, int iSizeInBytes)
{
    for (tTovixAlgCoreMemManagement* ps = psRoot; ps != nullptr; ps = ps->psNext)
    {
        if (ps == psSkip)
            continue;
        for (tTovixAlgCoreMemAlloc** pps = &ps->psAllocList; *pps != nullptr; pps = &(*pps)->psNext)
        {
            if ((*pps)->pvData == pvData)
            {
                TovixAlgCoreMemmanUntrackRecord(ps, pps, iSizeInBytes);
                return true;
            }
        }
    }
    return false;
}

const char* const kUnknown = "unknown";
const char* const kUnknownPointer = "[unknown pointer]";

void updateMaxima(tTovixAlgCoreMemManagement* psMem)
{
    if (psMem->iOwnBytes > psMem->iMaxOwnBytes)
        psMem->iMaxOwnBytes = psMem->iOwnBytes;
    if (psMem->iOverheadBytes > psMem->iMaxOverheadBytes)
        psMem->iMaxOverheadBytes = psMem->iOverheadBytes;
    if (psMem->i64TotalBytes > psMem->i64MaxTotalBytes)
        psMem->i64MaxTotalBytes = psMem->i64TotalBytes;
}

// Start of the heap block of a tracked record (the record is its head).
void freeTrackedBlock(tTovixAlgCoreMemAlloc* psAlloc)
{
    std::free(psAlloc);
}

bool recordGuardsDamaged(const tTovixAlgCoreMemAlloc* psAlloc)
{
    return TovixAlgCoreMemmanCheckGuards(psAlloc->pvData, psAlloc->iElementSize, psAlloc->iNumDims, psAlloc->piDims);
}

}  // namespace

// ------------------------------------------------------------ book keeping

void TovixAlgCoreMemmanPropagateCount(tTovixAlgCoreMemManagement* psMem, int iBytes, int /*iOverheadBytes*/)
{
    // Totals hold own bytes only; overhead stays with its context.
    for (tTovixAlgCoreMemManagement* ps = psMem; ps != nullptr; ps = ps->psParent)
    {
        ps->i64TotalBytes += iBytes;
        updateMaxima(ps);
    }
}

void TovixAlgCoreMemmanAccount(tTovixAlgCoreMemManagement* psMem, int iBytes, int iOverheadBytes)
{
    if (psMem == nullptr)
        return;
    psMem->iOwnBytes += iBytes;
    psMem->iOverheadBytes += iOverheadBytes;
    updateMaxima(psMem);
    TovixAlgCoreMemmanPropagateCount(psMem, iBytes, iOverheadBytes);
}

void TovixAlgCoreMemmanTrackBlock(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreMemAlloc* psAlloc, void* pvData,
                                  int iSizeInBytes, int iElementSize, int iNumDims, const int* piDims,
                                  const char* pcName)
{
    g_iBlockCount++;
    if (psAlloc == nullptr)
        return;
    // The record is filled even without a context: the release checks the
    // guards with the layout recorded here rather than trusting its caller.
    psAlloc->pvData = pvData;
    psAlloc->iSizeInBytes = iSizeInBytes;
    psAlloc->iTag = TOVIX_MEMMAN_TAG_PLAIN;
    psAlloc->pcName = pcName;
    psAlloc->psNext = nullptr;
    psAlloc->iElementSize = iElementSize;
    psAlloc->iNumDims = iNumDims;
    for (int i = 0; i < TOVIX_MEMMAN_MAX_DIMS; i++)
        psAlloc->piDims[i] = (i < iNumDims && piDims != nullptr) ? piDims[i] : 0;
    if (psMem == nullptr)
        return;
    psAlloc->psNext = psMem->psAllocList;
    psMem->psAllocList = psAlloc;
    TovixAlgCoreMemmanAccount(psMem, iSizeInBytes, TOVIX_MEMMAN_RECORD_SIZE);
}

bool TovixAlgCoreMemmanUntrackRecord(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreMemAlloc** ppsLink,
                                     int iSizeInBytes)
{
    tTovixAlgCoreMemAlloc* psAlloc = *ppsLink;
    *ppsLink = psAlloc->psNext;
    psAlloc->psNext = nullptr;
    if (psAlloc->iSizeInBytes != iSizeInBytes)
    {
        TovixAlgCoreMessagef(
            TOVIX_MESSAGE_ERROR,
            "Trying to free wrong amount of memory in module %s (psAlloc->iSizeInBytes (%i) vs. iSizeInBytes "
            "(%i)).",
            psMem->pcLongName, psAlloc->iSizeInBytes, iSizeInBytes);
        return false;
    }
    TovixAlgCoreMemmanAccount(psMem, -iSizeInBytes, -TOVIX_MEMMAN_RECORD_SIZE);
    return true;
}

bool TovixAlgCoreMemmanUntrackBlock(tTovixAlgCoreMemManagement* psMem, const void* pvData, int iSizeInBytes)
{
    if (!TovixAlgCoreMemmanIsEnabled())
        return true;
    if (psMem == nullptr)
    {
        // Freed without a context: a block allocated in one must not leave a
        // record of freed memory behind in it.
        for (tTovixAlgCoreMemManagement* psRoot : g_apsRoots)
        {
            if (psRoot != nullptr && untrackAnywhere(psRoot, nullptr, pvData, iSizeInBytes))
                break;
        }
        return true;
    }
    for (tTovixAlgCoreMemAlloc** pps = &psMem->psAllocList; *pps != nullptr; pps = &(*pps)->psNext)
    {
        if ((*pps)->pvData == pvData)
            return TovixAlgCoreMemmanUntrackRecord(psMem, pps, iSizeInBytes);
    }
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Trying to free non-allocated memory in %s.", psMem->pcLongName);
    // The block is still freed by the caller; a context elsewhere in the tree
    // that tracks it must not keep a record of freed memory, so drop it there.
    untrackAnywhere(TovixAlgCoreMemmanGetRoot(psMem), psMem, pvData, iSizeInBytes);
    return false;
}

namespace
{
// Release functions by tag, set once by the owners of such blocks; read by
// the teardown, which may run on another thread.
std::atomic<tTovixAlgCoreMemmanRelease> g_pfFftPlansRelease{nullptr};

std::atomic<tTovixAlgCoreMemmanRelease>* releaseSlot(int iTag)
{
    return iTag == TOVIX_MEMMAN_TAG_FFT_PLANS ? &g_pfFftPlansRelease : nullptr;
}
}  // namespace

bool TovixAlgCoreMemmanSetTagRelease(int iTag, tTovixAlgCoreMemmanRelease pfRelease)
{
    std::atomic<tTovixAlgCoreMemmanRelease>* pSlot = releaseSlot(iTag);
    if (pSlot == nullptr)
        return false;
    pSlot->store(pfRelease);
    return true;
}

bool TovixAlgCoreMemmanTagBlock(tTovixAlgCoreMemManagement* psMem, const void* pvData, int iTag)
{
    if (!TovixAlgCoreMemmanIsEnabled() || psMem == nullptr)
        return false;
    for (tTovixAlgCoreMemAlloc* ps = psMem->psAllocList; ps != nullptr; ps = ps->psNext)
    {
        if (ps->pvData == pvData)
        {
            ps->iTag = iTag;
            return true;
        }
    }
    return false;
}

// ----------------------------------------------------------------- contexts

tTovixAlgCoreMemManagement* TovixAlgCoreMemmanInit(tTovixAlgCoreMemManagement* psParent, const char* pcKey,
                                                   const char* pcLongName)
{
    if (!TovixAlgCoreMemmanIsEnabled())
        return nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&psMem, static_cast<int>(sizeof(tTovixAlgCoreMemManagement)), "psMemManagement",
                                  psParent) != 0)
        return nullptr;
    if (TovixAlgCoreFormatString(psMem->pcKey, TOVIX_TEXT_SIZE, "%s", pcKey ? pcKey : "") != 0 ||
        TovixAlgCoreFormatString(psMem->pcLongName, TOVIX_TEXT_SIZE, "%s", pcLongName ? pcLongName : "") != 0)
    {
        TovixAlgCoreMemmanFree0D(&psMem, static_cast<int>(sizeof(tTovixAlgCoreMemManagement)), psParent);
        return nullptr;
    }

    // Stack use between the first-level ancestor and this context (for the
    // memory tab); only the low 32 bits of the address are kept.
    volatile int iStackMarker = 0;
    psMem->iStackPosition = static_cast<int>(reinterpret_cast<uintptr_t>(&iStackMarker) & 0xFFFFFFFFu);
    if (psParent == nullptr || psParent->psParent == nullptr)
        psMem->iStackSizeAtInit = 0;
    else
    {
        // Taken modulo 2^32: a context made on another thread than its
        // parent (a target the GUI thread adds to a running sea) has its
        // marker on another stack, where the difference means nothing and
        // would overflow an int.
        const uint32_t uUsed =
            static_cast<uint32_t>(psParent->iStackPosition) - static_cast<uint32_t>(psMem->iStackPosition);
        psMem->iStackSizeAtInit = static_cast<int>(static_cast<uint32_t>(psParent->iStackSizeAtInit) + uUsed);
    }

    psMem->bLeakReport = 1;
    psMem->psAllocList = nullptr;
    psMem->psSalList = nullptr;
    psMem->psParent = psParent;
    if (psParent != nullptr)
    {
        psMem->psNext = psParent->psNext;
        psParent->psNext = psMem;
        psMem->iDepth = psParent->iDepth + 1;
    }
    else
    {
        psMem->psNext = nullptr;
        psMem->iDepth = 0;
        addRoot(psMem);
    }
    return psMem;
}

int TovixAlgCoreMemmanDeinit(tTovixAlgCoreMemManagement* psMem)
{
    if (!TovixAlgCoreMemmanIsEnabled())
        return 0;
    if (psMem == nullptr)
        return TOVIX_MEMMAN_ERR_NULL_CONTEXT;

    char pcPath[TOVIX_TEXT_SIZE];

    // 1. Descendants still present (the successor is deeper than this context).
    while (psMem->psNext != nullptr && psMem->psNext->iDepth > psMem->iDepth)
    {
        tTovixAlgCoreMemManagement* psChild = psMem->psNext;
        TovixAlgCoreMemmanGetModulePath(psChild, pcPath, sizeof(pcPath));
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "The module %s (%s) has not been de-initialized!",
                             psChild->pcLongName, pcPath);
        psChild->bLeakReport = 0;
        if (TovixAlgCoreMemmanDeinit(psChild) != 0)
            break;  // list damaged: stop rather than loop forever
    }

    // 2. Signal entries.
    while (psMem->psSalList != nullptr)
    {
        tTovixAlgCoreSalEntry* psEntry = psMem->psSalList;
        if (TovixAlgCoreSalFreeEntries(psMem, psEntry) != 0 ||
            psMem->psSalList == psEntry)
        {
            psMem->psSalList = nullptr;  // cannot be removed: drop the list rather than loop
            break;
        }
    }

    // 3./4. Blocks left behind, newest first.
    TovixAlgCoreMemmanGetModulePath(psMem, pcPath, sizeof(pcPath));
    if (psMem->psAllocList != nullptr && psMem->bLeakReport)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Memory leak: Auto-free %d Bytes in %s (%s).", psMem->iOwnBytes,
                             psMem->pcLongName, pcPath);
    while (psMem->psAllocList != nullptr)
    {
        tTovixAlgCoreMemAlloc* psAlloc = psMem->psAllocList;
        psMem->psAllocList = psAlloc->psNext;
        psAlloc->psNext = nullptr;
        if (psAlloc->iTag == TOVIX_MEMMAN_TAG_PROFILER)
        {
            // Still linked in the profiler's depth-first list: freeing it would
            // leave a dangling link there.
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Profiler possibly not deinitialized in %s.%s!", pcPath,
                                 psAlloc->pcName ? psAlloc->pcName : "");
            continue;
        }
        if (psMem->bLeakReport)
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Freeing %d bytes of variable %s in module %s.",
                                 psAlloc->iSizeInBytes, psAlloc->pcName ? psAlloc->pcName : "", psMem->pcLongName);
        TovixAlgCoreMemmanAccount(psMem, -psAlloc->iSizeInBytes, -TOVIX_MEMMAN_RECORD_SIZE);
        if (recordGuardsDamaged(psAlloc))
            TovixAlgCoreMemmanReportCorruption(psMem, psAlloc);
        else if (std::atomic<tTovixAlgCoreMemmanRelease>* pSlot = releaseSlot(psAlloc->iTag))
        {
            // What the block refers to lives outside the memory manager.
            if (tTovixAlgCoreMemmanRelease pfRelease = pSlot->load())
                pfRelease(psAlloc->pvData);
        }
        freeTrackedBlock(psAlloc);
    }

    // 5. Balance.
    if (psMem->iOwnBytes > 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%d Bytes still allocated in module %s.", psMem->iOwnBytes,
                             psMem->pcLongName);
    else if (psMem->iOwnBytes < 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%d Bytes freed that were not allocated in module %s.",
                             -psMem->iOwnBytes, psMem->pcLongName);
    if (psMem->iOverheadBytes > 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%d Bytes (overhead) still allocated in module %s.",
                             psMem->iOverheadBytes, psMem->pcLongName);
    else if (psMem->iOverheadBytes < 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%d Bytes (overhead) freed that were not allocated in module %s.",
                             -psMem->iOverheadBytes, psMem->pcLongName);

    // 6. Unlink from the depth-first list.
    tTovixAlgCoreMemManagement* psParent = psMem->psParent;
    if (psParent != nullptr)
    {
        tTovixAlgCoreMemManagement* psPrev = psParent;
        while (psPrev != nullptr && psPrev->psNext != psMem)
            psPrev = psPrev->psNext;
        if (psPrev == nullptr)
            return TOVIX_MEMMAN_ERR_NOT_IN_LIST;
        psPrev->psNext = psMem->psNext;
    }
    else
        removeRoot(psMem);

    // 7. The context's own block belongs to its parent.
    TovixAlgCoreMemmanFree0D(&psMem, static_cast<int>(sizeof(tTovixAlgCoreMemManagement)), psParent);
    return 0;
}

const char* TovixAlgCoreMemmanGetModuleName(const tTovixAlgCoreMemManagement* psMem)
{
    if (!TovixAlgCoreMemmanIsEnabled() || psMem == nullptr)
        return nullptr;
    return psMem->pcLongName[0] != '\0' ? psMem->pcLongName : kUnknown;
}

int TovixAlgCoreMemmanSetModuleKey(tTovixAlgCoreMemManagement* psMem, const char* pcKey)
{
    if (psMem == nullptr)
        return TOVIX_MEMMAN_ERR_NULL_CONTEXT;
    if (pcKey == nullptr || std::strlen(pcKey) >= size_t(TOVIX_TEXT_SIZE))
        return -1;
    std::memcpy(psMem->pcKey, pcKey, std::strlen(pcKey) + 1u);
    return 0;
}

const char* TovixAlgCoreMemmanGetModuleKey(const tTovixAlgCoreMemManagement* psMem)
{
    if (!TovixAlgCoreMemmanIsEnabled() || psMem == nullptr)
        return nullptr;
    // A context without a long name was never named properly: its key is not
    // trusted either.
    return psMem->pcLongName[0] != '\0' ? psMem->pcKey : kUnknown;
}

void TovixAlgCoreMemmanGetModulePath(const tTovixAlgCoreMemManagement* psMem, char* pcBuffer, int iSize)
{
    if (!TovixAlgCoreMemmanIsEnabled() || pcBuffer == nullptr || iSize <= 0)
        return;
    pcBuffer[0] = '\0';
    if (psMem == nullptr)
        return;
    int iLength = 0;
    if (psMem->psParent != nullptr)
    {
        TovixAlgCoreMemmanGetModulePath(psMem->psParent, pcBuffer, iSize);
        iLength = static_cast<int>(std::strlen(pcBuffer));
        if (iLength + 2 >= iSize)
            return;  // no room for '.' and at least one character
        pcBuffer[iLength++] = '.';
        pcBuffer[iLength] = '\0';
    }
    const int iRoom = iSize - 1 - iLength;
    const int iKeyLength = static_cast<int>(strnlen(psMem->pcKey, TOVIX_TEXT_SIZE));
    const int iCopy = iKeyLength < iRoom ? iKeyLength : iRoom;
    std::memcpy(pcBuffer + iLength, psMem->pcKey, static_cast<size_t>(iCopy));
    pcBuffer[iLength + iCopy] = '\0';
}

tTovixAlgCoreMemManagement* TovixAlgCoreMemmanGetParent(const tTovixAlgCoreMemManagement* psMem)
{
    if (!TovixAlgCoreMemmanIsEnabled() || psMem == nullptr)
        return nullptr;
    return psMem->psParent;
}

tTovixAlgCoreMemManagement* TovixAlgCoreMemmanGetNext(const tTovixAlgCoreMemManagement* psMem)
{
    if (!TovixAlgCoreMemmanIsEnabled() || psMem == nullptr)
        return nullptr;
    return psMem->psNext;
}

tTovixAlgCoreMemManagement* TovixAlgCoreMemmanGetRoot(const tTovixAlgCoreMemManagement* psMem)
{
    if (!TovixAlgCoreMemmanIsEnabled() || psMem == nullptr)
        return nullptr;
    while (psMem->psParent != nullptr)
        psMem = psMem->psParent;
    return const_cast<tTovixAlgCoreMemManagement*>(psMem);
}

tTovixAlgCoreMemManagement* TovixAlgCoreMemmanFindByPath(const tTovixAlgCoreMemManagement* psMem, const char* pcPath,
                                                         bool bIgnoreLast)
{
    if (!TovixAlgCoreMemmanIsEnabled() || psMem == nullptr || pcPath == nullptr)
        return nullptr;
    // Characters of the path that name contexts.  With bIgnoreLast they end
    // at the last '.'; a path without one gives -1, so that the first
    // component matched (only the root's key can match) is the result.
    int iLimit = TOVIX_TEXT_SIZE;
    if (bIgnoreLast)
    {
        const char* pcLastDot = std::strrchr(pcPath, '.');
        iLimit = pcLastDot != nullptr ? static_cast<int>(pcLastDot - pcPath) : -1;
    }

    const tTovixAlgCoreMemManagement* psExpectedParent = nullptr;
    int iPos = 0;
    for (tTovixAlgCoreMemManagement* ps = TovixAlgCoreMemmanGetRoot(psMem); ps != nullptr; ps = ps->psNext)
    {
        if (ps->psParent != psExpectedParent)
            continue;
        const char* pcComponent = pcPath + iPos;
        const char* pcDot = std::strchr(pcComponent, '.');
        const int iComponentLength =
            pcDot ? static_cast<int>(pcDot - pcComponent) : static_cast<int>(std::strlen(pcComponent));
        if (iComponentLength > TOVIX_TEXT_SIZE)
            return nullptr;
        if (static_cast<int>(strnlen(ps->pcKey, TOVIX_TEXT_SIZE)) != iComponentLength ||
            std::strncmp(ps->pcKey, pcComponent, static_cast<size_t>(iComponentLength)) != 0)
            continue;
        const int iMatched = iPos + iComponentLength;
        if (pcDot == nullptr || iMatched >= iLimit)
            return ps;
        psExpectedParent = ps;
        iPos = iMatched + 1;
    }
    return nullptr;
}

void TovixAlgCoreMemmanSetLeakReport(tTovixAlgCoreMemManagement* psMem, unsigned char bFlag)
{
    if (psMem != nullptr)
        psMem->bLeakReport = bFlag;
}

const char* TovixAlgCoreMemmanGetVariableName(const tTovixAlgCoreMemManagement* psMem, const void* pvAddress)
{
    if (!TovixAlgCoreMemmanIsEnabled() || psMem == nullptr)
        return nullptr;
    const tTovixAlgCoreMemAlloc* psClosest = nullptr;
    uintptr_t uiBest = 1024;
    const uintptr_t uiAddress = reinterpret_cast<uintptr_t>(pvAddress);
    for (const tTovixAlgCoreMemAlloc* ps = psMem->psAllocList; ps != nullptr; ps = ps->psNext)
    {
        const uintptr_t uiData = reinterpret_cast<uintptr_t>(ps->pvData);
        if (uiData == uiAddress)
            return ps->pcName ? ps->pcName : kUnknownPointer;
        if (uiData < uiAddress && uiAddress - uiData < uiBest)
        {
            uiBest = uiAddress - uiData;
            psClosest = ps;
        }
    }
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Memory management: Could not find requested entry in module %s.",
                         psMem->pcLongName);
    if (psClosest != nullptr)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Memory management: It may belong to the signal %s (offset %d bytes).",
                             psClosest->pcName ? psClosest->pcName : "", static_cast<int>(uiBest));
    return kUnknownPointer;
}

int TovixAlgCoreMemmanVerifyHeap(tTovixAlgCoreMemManagement* psMem, bool bAll)
{
    if (!TovixAlgCoreMemmanIsEnabled() || psMem == nullptr)
        return 1;
    int iDamagedContexts = 0;
    for (tTovixAlgCoreMemManagement* ps = psMem; ps != nullptr; ps = bAll ? ps->psNext : nullptr)
    {
        bool bDamaged = false;
        for (const tTovixAlgCoreMemAlloc* psAlloc = ps->psAllocList; psAlloc != nullptr; psAlloc = psAlloc->psNext)
        {
            if (recordGuardsDamaged(psAlloc))
            {
                TovixAlgCoreMemmanReportCorruption(ps, psAlloc);
                bDamaged = true;
            }
        }
        if (bDamaged)
            iDamagedContexts++;
    }
    return iDamagedContexts;
}

int TovixAlgCoreMemmanGetBlockCount()
{
    return g_iBlockCount;
}

void TovixAlgCoreMemmanReportBlockCount()
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "Memory management: managing %d memory blocks.", g_iBlockCount);
}

void TovixAlgCoreNotifyGuiModule(const tTovixAlgCoreMemManagement* psMem)
{
    char pcPath[TOVIX_TEXT_SIZE];
    pcPath[0] = '\0';
    TovixAlgCoreMemmanGetModulePath(psMem, pcPath, sizeof(pcPath));
    TovixAlgCoreNotifyGui(pcPath);
}
