#ifndef TOVIX_CORE_MEDSIGPRO_MEDSIGPRO_CHILD_H
#define TOVIX_CORE_MEDSIGPRO_MEDSIGPRO_CHILD_H
// The rule of every parent of the medical family: a child runs in a frame
// when it exists, its parent's switch is set and its own bActive is set
// (both read once, as tabs write them while frames run).
#include "core/runtime/shared_field.h"
#include "core/runtime/types.h"

template <typename T>
inline bool TovixMedsigproChildRuns(const T_BOOL* pbSwitch, const T* psChild)
{
    return psChild != nullptr && TovixAlgCoreFieldLoad(pbSwitch) && TovixAlgCoreFieldLoad(&psChild->bActive);
}

#endif
