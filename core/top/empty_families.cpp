// Empty stand-ins of the processing families (see empty_families.h).

#include "core/top/empty_families.h"

#include "core/runtime/module.h"

namespace
{

// Creates the module with its own context and profiler record under the
// given ones; bActive starts set.  Null on failure (what was created is left
// to the parent's teardown, as with every module).
template <typename T>
T* emptyInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, const char* pcKey,
             const char* pcLongName, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    T* ps = nullptr;
    tTovixAlgCoreMemManagement* psOwnMem = nullptr;
    tTovixAlgCoreProfiler* psOwnProfiler = nullptr;
    if (TovixAlgCoreModuleInit(&ps, &psOwnMem, psMem, &psOwnProfiler, psProfiler, static_cast<int>(sizeof(T)), pcKey,
                               pcLongName, iFrameshift, fSampleRate) != 0 ||
        ps == nullptr)
        return nullptr;
    ps->bActive = 1;
    ps->psMemManagement = psOwnMem;
    ps->psProfiler = psOwnProfiler;
    ps->iFrameshift = iFrameshift;
    return ps;
}

template <typename T>
int emptyFree(T* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(T)), ps->psMemManagement, ps->psProfiler);
}

}  // namespace
