/*
 * Builds and tears down modules and records from type descriptors, which give the size, the key
 * and a list of arrays, so that one set of helpers can walk the list for every type. Creation goes
 * through the module framework, then pfFill hands the context and profiler record to the struct;
 * later calls get them back through pfMem and pfProfiler. Array sizes are not remembered here:
 * pfDims and pfRowLength are asked again at release, so the values they read must not change while
 * an array is held. Records have no context of their own, and the caller passes the same one to
 * each call.
 */
#include "core/runtime/module_type.h"

#include <cstring>

#include "core/runtime/message.h"
#include "core/runtime/module.h"

namespace
{

// The first entry wins if a name occurs twice. pcName must not be null here; the callers check it.
const tTovixAlgCoreModuleArray* findArray(const tTovixAlgCoreModuleArray* psArrays, int iNumArrays,
                                          const char* pcName)
{
    for (int k = 0; k < iNumArrays; ++k)
        if (std::strcmp(psArrays[k].pcName, pcName) == 0)
            return &psArrays[k];
    return nullptr;
}

void** pointerField(const tTovixAlgCoreModuleArray* psArray, void* pvModule)
{
    return static_cast<void**>(psArray->pfField(pvModule));
}

// A field that is already set counts as success and is left alone, so a repeated call neither
// replaces nor leaks a block. Any allocator error becomes 1.
int allocOne(tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreModuleArray* psArray, void* pvModule)
{
    void** ppv = pointerField(psArray, pvModule);
    if (*ppv != nullptr)
        return 0;
    int piDims[TOVIX_MEMMAN_MAX_DIMS] = {0};
    psArray->pfDims(pvModule, piDims);
    if (psArray->pfRowLength == nullptr)
        return TovixAlgCoreMemmanAllocND(ppv, psArray->pcName, psMem, psArray->iElementSize, psArray->iNumDims,
                                         piDims) != 0
                   ? 1
                   : 0;
    // The row table, then each row; rows allocated before a failure stay
    // for the release.
    if (TovixAlgCoreMemmanAlloc1D(ppv, piDims[0], static_cast<int>(sizeof(void*)), psArray->pcName, psMem) != 0)
        return 1;
    // Rows that are not allocated must read as null, because freeOne decides by that; this relies
    // on the table starting out zeroed.
    void** ppvRows = static_cast<void**>(*ppv);
    for (int r = 0; r < piDims[0]; ++r)
    {
        // The row's own length takes the place of the first dimension. With piDims {3, 8}, two
        // dimensions and row lengths 4, 0 and 2, row 0 is 4 x 8, row 1 gets no block and row 2 is
        // 2 x 8.
        int piRow[2] = {psArray->pfRowLength(pvModule, r), piDims[1]};
        if (piRow[0] > 0 && TovixAlgCoreMemmanAllocND(&ppvRows[r], psArray->pcName, psMem, psArray->iElementSize,
                                                      psArray->iNumDims, piRow) != 0)
            return 1;
    }
    return 0;
}

// Mirrors allocOne: the same callbacks must return the same sizes as at allocation, since they are
// passed on to the allocator and set how many rows are visited.
void freeOne(tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreModuleArray* psArray, void* pvModule)
{
    void** ppv = pointerField(psArray, pvModule);
    if (*ppv == nullptr)
        return;
    int piDims[TOVIX_MEMMAN_MAX_DIMS] = {0};
    psArray->pfDims(pvModule, piDims);
    if (psArray->pfRowLength == nullptr)
    {
        TovixAlgCoreMemmanFreeND(ppv, psMem, psArray->iElementSize, psArray->iNumDims, piDims);
        return;
    }
    void** ppvRows = static_cast<void**>(*ppv);
    // Rows go before the table, which holds the only pointers to them. A null row had no length or
    // was not reached before a failure.
    for (int r = 0; r < piDims[0]; ++r)
    {
        int piRow[2] = {psArray->pfRowLength(pvModule, r), piDims[1]};
        if (ppvRows[r] != nullptr)
            TovixAlgCoreMemmanFreeND(&ppvRows[r], psMem, psArray->iElementSize, psArray->iNumDims, piRow);
    }
    TovixAlgCoreMemmanFree1D(ppv, piDims[0], static_cast<int>(sizeof(void*)), psMem);
}

// Stops at the first failure and keeps what it has allocated; the caller releases it with
// freeList.
int allocList(tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreModuleArray* psArrays, int iNumArrays,
              void* pv)
{
    for (int k = 0; k < iNumArrays; ++k)
    {
        const tTovixAlgCoreModuleArray* psArray = &psArrays[k];
        // Managed entries are left out of the bulk allocation and are made by name through
        // allocByName. freeList does release them.
        if ((psArray->iFlags & TOVIX_MODULE_ARRAY_MANAGED) != 0)
            continue;
        if (allocOne(psMem, psArray, pv) != 0)
            return 1;
    }
    return 0;
}

// Runs backwards, so the callbacks of an entry can still read arrays listed before it. Fields that
// are null are skipped, which makes this work on a partly allocated list too.
void freeList(tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreModuleArray* psArrays, int iNumArrays, void* pv)
{
    for (int k = iNumArrays - 1; k >= 0; --k)
        freeOne(psMem, &psArrays[k], pv);
}

// One array of a list by name: 0, 1 on failure, -1 when the list has none.
int allocByName(tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreModuleArray* psArrays, int iNumArrays,
                void* pv, const char* pcName)
{
    if (pv == nullptr || pcName == nullptr)
        return -1;
    const tTovixAlgCoreModuleArray* psArray = findArray(psArrays, iNumArrays, pcName);
    return psArray != nullptr ? allocOne(psMem, psArray, pv) : -1;
}

}  // namespace

void* TovixAlgCoreModuleCreate(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                               tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                               const char* pcOverrideKey, const char* pcSuffix)
{
    if (psType == nullptr)
        return nullptr;
    // The record is made only if the type can hold one and its profiling mode asks for it; any
    // other mode leaves it out.
    bool bProfiler = false;
    if (psType->sHead.bHasProfiler)
    {
        if (psType->iProfiling == TOVIX_MODULE_PROFILER_ALWAYS)
            bProfiler = true;
        else if (psType->iProfiling == TOVIX_MODULE_PROFILER_UNDER_PARENT)
            // Without a parent record nothing would ever read the module's
            // record, and its clock reads would cost more than small modules.
            bProfiler = psProfilerParent != nullptr;
    }
    void* pvModule = nullptr;
    // Stays null until the context exists, which is how the failure branch knows whether there is
    // something to tear down.
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    if (TovixAlgCoreModuleInitNamed(&pvModule, &psMem, psMemParent, bProfiler ? &psProfiler : nullptr,
                                    psProfilerParent, psType->iSize, psType->pcKey, psType->pcLongName, iFrameshift,
                                    fSampleRate, pcOverrideKey != nullptr ? pcOverrideKey : "",
                                    pcSuffix != nullptr ? pcSuffix : "") != 0 ||
        pvModule == nullptr)
    {
        // A step after the context failed (the struct, or the profiler record
        // refusing the frameshift or rate): the context and whatever it holds
        // go again, so the failure leaves nothing for the parent to report.
        if (psMem != nullptr)
            TovixAlgCoreModuleDeinit(&pvModule, psType->iSize, psMem, nullptr);
        return nullptr;
    }
    // The struct learns its context and record here, so pfMem and pfProfiler are of use only after
    // this call. psProfiler is null when no record was made.
    psType->sHead.pfFill(pvModule, psMem, psProfiler, iFrameshift, fSampleRate);
    return pvModule;
}

// On failure the arrays already allocated stay in the module. Use
// TovixAlgCoreModuleAllocArraysOrDestroy when the module should go as well.
int TovixAlgCoreModuleAllocArrays(const tTovixAlgCoreModuleType* psType, void* pvModule)
{
    if (psType == nullptr || pvModule == nullptr)
        return 1;
    return allocList(psType->sHead.pfMem(pvModule), psType->psArrays, psType->iNumArrays, pvModule);
}

// Also the way to allocate managed arrays. Returns 0 on success, 1 when the allocation fails and
// -1 for a null argument or an unknown name.
int TovixAlgCoreModuleAllocArray(const tTovixAlgCoreModuleType* psType, void* pvModule, const char* pcName)
{
    if (psType == nullptr || pvModule == nullptr)
        return -1;
    return allocByName(psType->sHead.pfMem(pvModule), psType->psArrays, psType->iNumArrays, pvModule, pcName);
}

void TovixAlgCoreModuleFreeArray(const tTovixAlgCoreModuleType* psType, void* pvModule, const char* pcName)
{
    if (psType == nullptr || pvModule == nullptr || pcName == nullptr)
        return;
    const tTovixAlgCoreModuleArray* psArray = findArray(psType->psArrays, psType->iNumArrays, pcName);
    if (psArray != nullptr)
        freeOne(psType->sHead.pfMem(pvModule), psArray, pvModule);
}

void TovixAlgCoreModuleFreeArrays(const tTovixAlgCoreModuleType* psType, void* pvModule)
{
    if (psType != nullptr && pvModule != nullptr)
        freeList(psType->sHead.pfMem(pvModule), psType->psArrays, psType->iNumArrays, pvModule);
}

int TovixAlgCoreModuleDestroy(const tTovixAlgCoreModuleType* psType, void* pvModule)
{
    if (psType == nullptr || pvModule == nullptr)
        return 0;
    // Context and record are read while the struct still exists. The arrays must also go before
    // it, because their pointers and sizes are reached through it. Only the local copy of pvModule
    // is cleared, so the caller must drop its own pointer.
    tTovixAlgCoreMemManagement* psMem = psType->sHead.pfMem(pvModule);
    freeList(psMem, psType->psArrays, psType->iNumArrays, pvModule);
    tTovixAlgCoreProfiler* psProfiler = psType->sHead.pfProfiler(pvModule);
    return TovixAlgCoreModuleDeinit(&pvModule, psType->iSize, psMem, psProfiler);
}

void* TovixAlgCoreRecordAlloc(const tTovixAlgCoreRecordType* psType, tTovixAlgCoreMemManagement* psMem)
{
    void* pv = nullptr;
    if (psType == nullptr || TovixAlgCoreMemmanAlloc0D(&pv, psType->iSize, psType->pcName, psMem) != 0)
        return nullptr;
    return pv;
}

int TovixAlgCoreRecordAllocArrays(const tTovixAlgCoreRecordType* psType, void* pvRecord,
                                  tTovixAlgCoreMemManagement* psMem)
{
    if (psType == nullptr || pvRecord == nullptr)
        return 1;
    return allocList(psMem, psType->psArrays, psType->iNumArrays, pvRecord);
}

// After a return of 1 the module is gone and the caller must not touch or destroy it again.
int TovixAlgCoreModuleAllocArraysOrDestroy(const tTovixAlgCoreModuleType* psType, void* pvModule)
{
    if (TovixAlgCoreModuleAllocArrays(psType, pvModule) == 0)
        return 0;
    TovixAlgCoreModuleDestroy(psType, pvModule);
    return 1;
}

// The key comes from the module's context if it has one, then from a non-empty pcModuleKey, then
// from the type. No separator is added: prefix "In" and key "Gain" give "InGain". psType must not
// be null.
int TovixAlgCoreModuleKeyPrefix(const tTovixAlgCoreModuleType* psType, const void* pvModule, const char* pcModuleKey,
                                const char* pcKeyPrefix, char* pcOut, int iSize)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psType->sHead.pfMem(pvModule));
    if (pcKey == nullptr)
        pcKey = (pcModuleKey != nullptr && pcModuleKey[0] != '\0') ? pcModuleKey : psType->pcKey;
    return TovixAlgCoreFormatString(pcOut, iSize, "%s%s", pcKeyPrefix != nullptr ? pcKeyPrefix : "", pcKey);
}

// Unlike TovixAlgCoreModuleDestroy, this does not walk the array list; it goes straight to the
// struct, the record and the context.
int TovixAlgCoreModuleAbandon(const tTovixAlgCoreModuleType* psType, void* pvModule)
{
    if (psType == nullptr || pvModule == nullptr)
        return 0;
    return TovixAlgCoreModuleDeinit(&pvModule, psType->iSize, psType->sHead.pfMem(pvModule),
                                    psType->sHead.pfProfiler(pvModule));
}

// The struct itself is allocated without a context, while psMem, the owner's, is only handed to
// pfFill and serves the arrays later. Such a module must be released with
// TovixAlgCoreModuleDestroyInOwner.
void* TovixAlgCoreModuleCreateInOwner(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMem,
                                      T_INT iFrameshift, T_FLOAT fSampleRate)
{
    if (psType == nullptr)
        return nullptr;
    void* pvModule = nullptr;
    if (TovixAlgCoreModuleInit(&pvModule, nullptr, nullptr, nullptr, nullptr, psType->iSize, psType->pcKey,
                               psType->pcLongName, iFrameshift, fSampleRate) != 0 ||
        pvModule == nullptr)
        return nullptr;
    psType->sHead.pfFill(pvModule, psMem, nullptr, iFrameshift, fSampleRate);
    return pvModule;
}

int TovixAlgCoreModuleDestroyInOwner(const tTovixAlgCoreModuleType* psType, void* pvModule)
{
    if (psType == nullptr || pvModule == nullptr)
        return 0;
    freeList(psType->sHead.pfMem(pvModule), psType->psArrays, psType->iNumArrays, pvModule);
    // Null context, matching the allocation. Passing the one from pfMem would tear down the
    // owner's context along with this module.
    return TovixAlgCoreModuleDeinit(&pvModule, psType->iSize, nullptr, nullptr);
}

int TovixAlgCoreRecordAllocArray(const tTovixAlgCoreRecordType* psType, void* pvRecord, const char* pcName,
                                 tTovixAlgCoreMemManagement* psMem)
{
    if (psType == nullptr)
        return -1;
    return allocByName(psMem, psType->psArrays, psType->iNumArrays, pvRecord, pcName);
}

void TovixAlgCoreRecordFreeArrays(const tTovixAlgCoreRecordType* psType, void* pvRecord,
                                  tTovixAlgCoreMemManagement* psMem)
{
    if (psType != nullptr && pvRecord != nullptr)
        freeList(psMem, psType->psArrays, psType->iNumArrays, pvRecord);
}

void TovixAlgCoreRecordFree(const tTovixAlgCoreRecordType* psType, void* pvRecord, tTovixAlgCoreMemManagement* psMem)
{
    if (psType == nullptr || pvRecord == nullptr)
        return;
    // The arrays go first, since the record holds their pointers.
    freeList(psMem, psType->psArrays, psType->iNumArrays, pvRecord);
    TovixAlgCoreMemmanFree0D(&pvRecord, psType->iSize, psMem);
}
