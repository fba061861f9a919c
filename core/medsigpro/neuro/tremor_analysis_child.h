#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_CHILD_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_CHILD_H
// The child rule of the tremor tree: after a child's init the parent logs
// "<name> initialization successful." (level 0) and sets the child's bActive,
// or logs "<name> initialization failed!" (level 3), which ends the parent's
// init.
#include "core/runtime/message.h"
#include "core/runtime/types.h"

// True when the child was made.
template <typename T>
inline bool TovixAlgCoreNeuroTremorChildMade(T* psChild, const char* pcName)
{
    if (psChild == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s initialization failed!", pcName);
        return false;
    }
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "%s initialization successful.", pcName);
    psChild->bActive = 1;
    return true;
}

#endif
