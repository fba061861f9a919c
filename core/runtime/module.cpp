// Module framework: init/deinit wrappers and the frame clock.

#include "core/runtime/module.h"

#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

#include <cstddef>

namespace
{

// The table below is described against tTovixAlgCoreModuleHead but is meant for any module struct,
// so the field offset it records has to hold for all of them. Offset 0 is the place they share.
static_assert(offsetof(tTovixAlgCoreModuleHead, bActive) == 0, "a module struct begins with bActive");
const tTovixAlgCoreParam kShownSwitch[] = {
    TOVIX_PARAM(tTovixAlgCoreModuleHead, bActive, "bActive"),
};
const tTovixAlgCoreParamTable kShownSwitchTable = TOVIX_PARAM_TABLE("Module switch, written only", kShownSwitch);

void logWithPath(const char* pcPrefix, const tTovixAlgCoreMemManagement* psMem)
{
    char pcPath[TOVIX_TEXT_SIZE];
    // Emptied first, so the message still ends cleanly after the prefix if no path gets written.
    pcPath[0] = '\0';
    TovixAlgCoreMemmanGetModulePath(psMem, pcPath, sizeof(pcPath));
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "%s%s", pcPrefix, pcPath);
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreModuleShownSwitchTable()
{
    return &kShownSwitchTable;
}

// Works in a fixed order: context, struct, profiler record. A failure returns at once and undoes
// nothing here. What was already made stays in *ppsMem and *ppvModule, where
// TovixAlgCoreModuleCreate finds it for its own cleanup.
int TovixAlgCoreModuleInit(void** ppvModule, tTovixAlgCoreMemManagement** ppsMem,
                           tTovixAlgCoreMemManagement* psParentMem, tTovixAlgCoreProfiler** ppsProfiler,
                           tTovixAlgCoreProfiler* psParentProfiler, int iSizeInBytes, const char* pcKey,
                           const char* pcLongName, int iFrameShift, float fSampleRate)
{
    tTovixAlgCoreMemManagement* psMem = psParentMem;
    if (ppsMem != nullptr)
    {
        psMem = TovixAlgCoreMemmanInit(psParentMem, pcKey, pcLongName);
        *ppsMem = psMem;
        if (psMem == nullptr)
            return -1;
        logWithPath("Init: ", psMem);
    }

    // psMem is the new context when one was requested and the parent otherwise, so deinit must be
    // given the matching one.
    const int iResult = TovixAlgCoreMemmanAlloc0D(ppvModule, iSizeInBytes, pcKey, psMem);
    if (iResult != 0)
        return iResult;

    if (ppsProfiler == nullptr)
        return 0;
    *ppsProfiler = TovixAlgCoreProfilerInit(psParentProfiler, psMem, pcKey, pcLongName, iFrameShift, fSampleRate);
    return *ppsProfiler != nullptr ? 0 : -1;
}

int TovixAlgCoreModuleInitNamed(void** ppvModule, tTovixAlgCoreMemManagement** ppsMem,
                                tTovixAlgCoreMemManagement* psParentMem, tTovixAlgCoreProfiler** ppsProfiler,
                                tTovixAlgCoreProfiler* psParentProfiler, int iSizeInBytes, const char* pcKey,
                                const char* pcLongName, int iFrameShift, float fSampleRate,
                                const char* pcOverrideKey, const char* pcSuffix)
{
    // Null and empty both mean "no override", which lets callers pass "" for an unused key.
    const char* pcUsedKey = (pcOverrideKey != nullptr && pcOverrideKey[0] != '\0') ? pcOverrideKey : pcKey;
    // A name that does not fit is reported and cut, and the init goes on with the shortened text.
    // "Filter" with suffix "left" becomes "Filter (left)".
    char pcName[TOVIX_TEXT_SIZE];
    if (pcSuffix != nullptr && pcSuffix[0] != '\0')
        TovixAlgCoreFormatString(pcName, sizeof(pcName), "%s (%s)", pcLongName ? pcLongName : "", pcSuffix);
    else
        TovixAlgCoreFormatString(pcName, sizeof(pcName), "%s", pcLongName ? pcLongName : "");
    return TovixAlgCoreModuleInit(ppvModule, ppsMem, psParentMem, ppsProfiler, psParentProfiler, iSizeInBytes,
                                  pcUsedKey, pcName, iFrameShift, fSampleRate);
}

// The context goes last because the struct and the profiler record are both released through it.
// When the profiler step fails, the context is left standing and its "Deinit" line is not logged.
int TovixAlgCoreModuleDeinit(void** ppvModule, int iSizeInBytes, tTovixAlgCoreMemManagement* psMem,
                             tTovixAlgCoreProfiler* psProfiler)
{
    TovixAlgCoreMemmanFree0D(ppvModule, iSizeInBytes, psMem);
    if (psProfiler != nullptr)
    {
        const int iResult = TovixAlgCoreProfilerDeinit(psProfiler, psMem);
        if (iResult != 0)
            return iResult;
    }
    if (psMem == nullptr)
        return 0;
    // Logged before the teardown, because the path is read from the context.
    logWithPath("Deinit: ", psMem);
    return TovixAlgCoreMemmanDeinit(psMem);
}

int TovixAlgCoreModuleFree64(void* pvModule)
{
    if (pvModule == nullptr)
        return TovixAlgCoreModuleDeinit(&pvModule, 64, nullptr, nullptr);
    // Both pointers are copied out before the call, since the deinit frees the struct holding them
    // first.
    const tTovixAlgCoreModuleHead* psHead = static_cast<const tTovixAlgCoreModuleHead*>(pvModule);
    tTovixAlgCoreMemManagement* psMem = psHead->psMemManagement;
    tTovixAlgCoreProfiler* psProfiler = psHead->psProfiler;
    return TovixAlgCoreModuleDeinit(&pvModule, 64, psMem, psProfiler);
}

int TovixAlgCoreNoOp(void*)
{
    return 0;
}

int TovixAlgCoreGetFrameCounter()
{
    return TovixAlgCoreGetGlobals()->iFrameCounter.load(std::memory_order_relaxed);
}

float TovixAlgCoreGetTimeSinceReset()
{
    const tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    // With a shift of 64 at 16000 Hz the period is 0.004 s, so frame 250 gives 1 s. Above 2^24
    // frames a float cannot hold every count, and the time moves in coarser steps.
    return static_cast<float>(psGlobals->iFrameCounter.load(std::memory_order_relaxed)) * psGlobals->fFramePeriod;
}

// The separate load and store are not one atomic step, so this relies on a single writing thread;
// other threads may read the counter meanwhile.
int TovixAlgCoreAdvanceFrameCounter()
{
    tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    // A limit that was not set (0 or less) falls back to the default.
    const int iLimit = psGlobals->iFrameCounterLimit > 0 ? psGlobals->iFrameCounterLimit : TOVIX_FRAME_COUNTER_LIMIT;
    int iCounter = psGlobals->iFrameCounter.load(std::memory_order_relaxed) + 1;
    // The count stays within 0 to iLimit - 1: with a limit of 1000, 998 goes to 999 and 999 goes
    // to 0.
    if (iCounter >= iLimit || iCounter < 0)
        iCounter = 0;
    psGlobals->iFrameCounter.store(iCounter, std::memory_order_relaxed);
    return iCounter;
}

void TovixAlgCoreResetFrameCounter()
{
    TovixAlgCoreGetGlobals()->iFrameCounter.store(0, std::memory_order_relaxed);
}

void TovixAlgCoreSetFrameClock(int iFrameShift, float fSampleRate)
{
    tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    psGlobals->iFrameCounterLimit = TOVIX_FRAME_COUNTER_LIMIT;
    // A zero or negative rate leaves the period at 0 rather than dividing by it.
    psGlobals->fFramePeriod = fSampleRate > 0.0f ? static_cast<float>(iFrameShift) / fSampleRate : 0.0f;
    // Restarting at 0 keeps frames counted under the old period from being converted with the new
    // one.
    psGlobals->iFrameCounter.store(0, std::memory_order_relaxed);
}
