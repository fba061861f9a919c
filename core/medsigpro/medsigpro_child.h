#ifndef TOVIX_CORE_MEDSIGPRO_MEDSIGPRO_CHILD_H
#define TOVIX_CORE_MEDSIGPRO_MEDSIGPRO_CHILD_H
// The rule of every parent of the medical family: a child runs in a frame
// when it exists, its parent's switch is set and its own bActive is set
// (both read once, as tabs write them while frames run).  And the rule of
// their free: children are freed in order until one fails; then the module
// is abandoned (its arrays left to the context's report), else destroyed.
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/types.h"

template <typename T>
inline bool TovixMedsigproChildRuns(const T_BOOL* pbSwitch, const T* psChild)
{
    return psChild != nullptr && TovixAlgCoreFieldLoad(pbSwitch) && TovixAlgCoreFieldLoad(&psChild->bActive);
}

// Frees *pps while *piResult is 0 (the result becomes the free's); the
// pointer becomes null when freed.
template <typename T>
inline void TovixMedsigproFreeChild(int* piResult, T** pps, int (*pfFree)(T*))
{
    TovixAlgCoreModuleFreeChild(piResult, pps, pfFree);
}

// The end of a free: iResult of the children, or the module's deinit.
inline int TovixMedsigproFinishFree(const tTovixAlgCoreModuleType* psType, void* pvModule, int iResult)
{
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(psType, pvModule);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(psType, pvModule);
}

#endif
