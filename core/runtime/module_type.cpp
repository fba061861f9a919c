#include "core/runtime/module_type.h"

#include <cstring>

#include "core/runtime/module.h"

namespace
{

const tTovixAlgCoreModuleArray* findArray(const tTovixAlgCoreModuleType* psType, const char* pcName)
{
    for (int k = 0; k < psType->iNumArrays; ++k)
        if (std::strcmp(psType->psArrays[k].pcName, pcName) == 0)
            return &psType->psArrays[k];
    return nullptr;
}

void** pointerField(const tTovixAlgCoreModuleArray* psArray, void* pvModule)
{
    return static_cast<void**>(psArray->pfField(pvModule));
}

int allocOne(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreModuleArray* psArray, void* pvModule)
{
    void** ppv = pointerField(psArray, pvModule);
    if (*ppv != nullptr)
        return 0;
    int piDims[TOVIX_MEMMAN_MAX_DIMS] = {0};
    psArray->pfDims(pvModule, piDims);
    tTovixAlgCoreMemManagement* psMem = psType->sHead.pfMem(pvModule);
    if (psArray->pfRowLength == nullptr)
        return TovixAlgCoreMemmanAllocND(ppv, psArray->pcName, psMem, psArray->iElementSize, psArray->iNumDims,
                                         piDims) != 0
                   ? 1
                   : 0;
    // The row table, then each row; rows allocated before a failure stay
    // for the release.
    if (TovixAlgCoreMemmanAlloc1D(ppv, piDims[0], static_cast<int>(sizeof(void*)), psArray->pcName, psMem) != 0)
        return 1;
    void** ppvRows = static_cast<void**>(*ppv);
    for (int r = 0; r < piDims[0]; ++r)
        if (TovixAlgCoreMemmanAlloc1D(&ppvRows[r], psArray->pfRowLength(pvModule, r), psArray->iElementSize,
                                      psArray->pcName, psMem) != 0)
            return 1;
    return 0;
}

void freeOne(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreModuleArray* psArray, void* pvModule)
{
    void** ppv = pointerField(psArray, pvModule);
    if (*ppv == nullptr)
        return;
    int piDims[TOVIX_MEMMAN_MAX_DIMS] = {0};
    psArray->pfDims(pvModule, piDims);
    tTovixAlgCoreMemManagement* psMem = psType->sHead.pfMem(pvModule);
    if (psArray->pfRowLength == nullptr)
    {
        TovixAlgCoreMemmanFreeND(ppv, psMem, psArray->iElementSize, psArray->iNumDims, piDims);
        return;
    }
    void** ppvRows = static_cast<void**>(*ppv);
    for (int r = 0; r < piDims[0]; ++r)
        if (ppvRows[r] != nullptr)
            TovixAlgCoreMemmanFree1D(&ppvRows[r], psArray->pfRowLength(pvModule, r), psArray->iElementSize, psMem);
    TovixAlgCoreMemmanFree1D(ppv, piDims[0], static_cast<int>(sizeof(void*)), psMem);
}

}  // namespace

void* TovixAlgCoreModuleCreate(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                               tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                               const char* pcOverrideKey, const char* pcSuffix)
{
    if (psType == nullptr)
        return nullptr;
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
    psType->sHead.pfFill(pvModule, psMem, psProfiler, iFrameshift, fSampleRate);
    return pvModule;
}

int TovixAlgCoreModuleAllocArrays(const tTovixAlgCoreModuleType* psType, void* pvModule)
{
    if (psType == nullptr || pvModule == nullptr)
        return 1;
    for (int k = 0; k < psType->iNumArrays; ++k)
    {
        const tTovixAlgCoreModuleArray* psArray = &psType->psArrays[k];
        if ((psArray->iFlags & TOVIX_MODULE_ARRAY_MANAGED) != 0)
            continue;
        if (allocOne(psType, psArray, pvModule) != 0)
            return 1;
    }
    return 0;
}

int TovixAlgCoreModuleAllocArray(const tTovixAlgCoreModuleType* psType, void* pvModule, const char* pcName)
{
    if (psType == nullptr || pvModule == nullptr || pcName == nullptr)
        return -1;
    const tTovixAlgCoreModuleArray* psArray = findArray(psType, pcName);
    if (psArray == nullptr)
        return -1;
    return allocOne(psType, psArray, pvModule);
}

void TovixAlgCoreModuleFreeArray(const tTovixAlgCoreModuleType* psType, void* pvModule, const char* pcName)
{
    if (psType == nullptr || pvModule == nullptr || pcName == nullptr)
        return;
    const tTovixAlgCoreModuleArray* psArray = findArray(psType, pcName);
    if (psArray != nullptr)
        freeOne(psType, psArray, pvModule);
}

int TovixAlgCoreModuleDestroy(const tTovixAlgCoreModuleType* psType, void* pvModule)
{
    if (psType == nullptr || pvModule == nullptr)
        return 0;
    for (int k = psType->iNumArrays - 1; k >= 0; --k)
        freeOne(psType, &psType->psArrays[k], pvModule);
    tTovixAlgCoreMemManagement* psMem = psType->sHead.pfMem(pvModule);
    tTovixAlgCoreProfiler* psProfiler = psType->sHead.pfProfiler(pvModule);
    return TovixAlgCoreModuleDeinit(&pvModule, psType->iSize, psMem, psProfiler);
}
