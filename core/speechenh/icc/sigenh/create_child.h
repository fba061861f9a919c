#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_CREATE_CHILD_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_CREATE_CHILD_H
// A sub-module of the signal enhancement, created when its switch allows:
// make() gives it or null; a failure logs pcFailText (level 3), a success
// pcOkText (debug).  False when the module was wanted and could not be made
// (the owner then fails its own init).  Init only.
#include "core/runtime/message.h"
#include "core/runtime/types.h"

template <typename T, typename Make>
bool TovixSigenhCreateChild(T_BOOL bEnabled, T** ppsChild, Make make, const char* pcOkText, const char* pcFailText)
{
    if (!bEnabled)
        return true;
    *ppsChild = make();
    if (*ppsChild == nullptr)
    {
        TovixAlgCoreMessage(pcFailText, TOVIX_MESSAGE_ERROR);
        return false;
    }
    TovixAlgCoreMessage(pcOkText, TOVIX_MESSAGE_DEBUG);
    return true;
}

#endif
