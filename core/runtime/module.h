#ifndef TOVIX_CORE_RUNTIME_MODULE_H
#define TOVIX_CORE_RUNTIME_MODULE_H

// Module framework: every core module is born through TovixAlgCoreModuleInit
// (its memory context, its zeroed struct and its profiler record) and dies
// through TovixAlgCoreModuleDeinit.  Also the shared do-nothing entry, the
// free of 64-byte modules and the frame clock.
//
// Changes that reach a running module.  A tab, a remote command or an I/O
// callback that changes a module while frames run uses exactly one of three
// hand-over ways, chosen by what changes:
//   - one scalar (a switch, a gain, a step size, a latency): a shared field
//     (shared_field.h): the writer stores it with TovixAlgCoreFieldStore, the
//     processing side loads it once per frame with TovixAlgCoreFieldLoad.
//   - several values that belong together (coefficients, a table, a row of
//     gains with its count): a frame swap (frame_swap.h): the builder copies
//     them into a new block (a record of the kit, module_type.h) and hands
//     it over with TovixAlgCoreFrameSwapHandOver; the processing side takes
//     the whole block at the top of its next frame, so a frame never sees
//     half of a change.
//   - a command (do something once: a reset, a start, a set of factors to
//     apply in order): the command mailbox (command_mailbox.h).
// Never store several related values element by element into arrays the
// processing side reads: a frame can then run with part of the old and part
// of the new set.  Flags that hand work over between threads (a request, a
// buffer done) use TovixAlgCoreFlagLoad / ...Store / ...Claim (shared_field.h).
//
// A module struct begins with the byte bActive; in the 64-byte modules the
// memory context and the profiler record follow as second and third fields
// (see tTovixAlgCoreModuleHead).  Init and free run on one thread at a time.

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"

// Leading fields of a 64-byte module, the place TovixAlgCoreModuleFree64
// reads them from.
typedef struct tTovixAlgCoreModuleHead
{
    unsigned char bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreModuleHead;

// The switch of a module whose owner sets it after init ("bActive" behind
// the module's key), for writers that show it to the file's reader: no init
// reads it.  Its owner is any module struct (bActive is its first byte).
struct tTovixAlgCoreParamTable;
const struct tTovixAlgCoreParamTable* TovixAlgCoreModuleShownSwitchTable();

// Counter limit of the frame clock (2^30 frames).
enum { TOVIX_FRAME_COUNTER_LIMIT = 1 << 30 };

// ppsMem null: the struct is allocated in psParentMem, no context is made.
// ppsProfiler null: no profiler record.  0 on success; -1 when the context
// or the profiler record cannot be created; the allocator's result when the
// struct cannot be allocated.  What was created before a failure stays and
// is reported by the parent's teardown.
int TovixAlgCoreModuleInit(void** ppvModule, tTovixAlgCoreMemManagement** ppsMem,
                           tTovixAlgCoreMemManagement* psParentMem, tTovixAlgCoreProfiler** ppsProfiler,
                           tTovixAlgCoreProfiler* psParentProfiler, int iSizeInBytes, const char* pcKey,
                           const char* pcLongName, int iFrameShift, float fSampleRate);
// As above; a non-empty pcOverrideKey replaces pcKey, a non-empty pcSuffix
// makes the long name "<long name> (<suffix>)".
int TovixAlgCoreModuleInitNamed(void** ppvModule, tTovixAlgCoreMemManagement** ppsMem,
                                tTovixAlgCoreMemManagement* psParentMem, tTovixAlgCoreProfiler** ppsProfiler,
                                tTovixAlgCoreProfiler* psParentProfiler, int iSizeInBytes, const char* pcKey,
                                const char* pcLongName, int iFrameShift, float fSampleRate,
                                const char* pcOverrideKey, const char* pcSuffix);
// Frees the struct from psMem (the caller's pointer becomes null), removes
// the profiler record (its error is returned at once) and tears the context
// down.  0 or the first error.
int TovixAlgCoreModuleDeinit(void** ppvModule, int iSizeInBytes, tTovixAlgCoreMemManagement* psMem,
                             tTovixAlgCoreProfiler* psProfiler);
// Deinit of a 64-byte module with its own context and profiler record.
int TovixAlgCoreModuleFree64(void* pvModule);
// Reset or free entry of modules with nothing to do there.
int TovixAlgCoreNoOp(void* pvModule = nullptr);

// Frame clock (written by the processing thread only).
int TovixAlgCoreGetFrameCounter();
// Frame counter times frame period, in seconds; wraps with the counter.
float TovixAlgCoreGetTimeSinceReset();
// Adds one frame; back to 0 when the limit is reached.  Returns the new count.
int TovixAlgCoreAdvanceFrameCounter();
void TovixAlgCoreResetFrameCounter();
// Set by the I/O layer when it sets up processing (counter back to 0).
void TovixAlgCoreSetFrameClock(int iFrameShift, float fSampleRate);

template <typename T>
inline int TovixAlgCoreModuleInit(T** ppsModule, tTovixAlgCoreMemManagement** ppsMem,
                                  tTovixAlgCoreMemManagement* psParentMem, tTovixAlgCoreProfiler** ppsProfiler,
                                  tTovixAlgCoreProfiler* psParentProfiler, int iSizeInBytes, const char* pcKey,
                                  const char* pcLongName, int iFrameShift, float fSampleRate)
{
    void* pv = nullptr;
    const int iResult = TovixAlgCoreModuleInit(&pv, ppsMem, psParentMem, ppsProfiler, psParentProfiler, iSizeInBytes,
                                               pcKey, pcLongName, iFrameShift, fSampleRate);
    *ppsModule = static_cast<T*>(pv);
    return iResult;
}
template <typename T>
inline int TovixAlgCoreModuleInitNamed(T** ppsModule, tTovixAlgCoreMemManagement** ppsMem,
                                       tTovixAlgCoreMemManagement* psParentMem, tTovixAlgCoreProfiler** ppsProfiler,
                                       tTovixAlgCoreProfiler* psParentProfiler, int iSizeInBytes, const char* pcKey,
                                       const char* pcLongName, int iFrameShift, float fSampleRate,
                                       const char* pcOverrideKey, const char* pcSuffix)
{
    void* pv = nullptr;
    const int iResult =
        TovixAlgCoreModuleInitNamed(&pv, ppsMem, psParentMem, ppsProfiler, psParentProfiler, iSizeInBytes, pcKey,
                                    pcLongName, iFrameShift, fSampleRate, pcOverrideKey, pcSuffix);
    *ppsModule = static_cast<T*>(pv);
    return iResult;
}
template <typename T>
inline int TovixAlgCoreModuleDeinit(T** ppsModule, int iSizeInBytes, tTovixAlgCoreMemManagement* psMem,
                                    tTovixAlgCoreProfiler* psProfiler)
{
    void* pv = *ppsModule;
    const int iResult = TovixAlgCoreModuleDeinit(&pv, iSizeInBytes, psMem, psProfiler);
    *ppsModule = static_cast<T*>(pv);
    return iResult;
}

#endif
