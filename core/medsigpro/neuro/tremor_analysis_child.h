#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_CHILD_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_CHILD_H
// The child rule of the tremor tree: after a child's init the parent logs
// "<name> initialization successful." (level 0) and sets the child's bActive,
// or logs "<name> initialization failed!" (level 3), which ends the parent's
// init.
//
// bActive comes from the node's line under "Module activation" of
// "neuro_tremor_analysis.ini", "<node key> bActive" (the reader drops the
// blank: "<node key>bActive"), so that a bypass saved from the diagram's
// "On" box survives a restart; without that line it is true.  The bare
// "bActive" every module of the tree reads is one key for all of them and
// decides nothing.
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/types.h"

// The node's saved switch (true without a line for it); defined with the
// tremor analysis, whose table spells the key.
T_BOOL TovixAlgCoreNeuroTremorNodeActive(tTovixAlgCoreMemManagement* psMem);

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
    psChild->bActive = TovixAlgCoreNeuroTremorNodeActive(psChild->psMemManagement);
    return true;
}

#endif
