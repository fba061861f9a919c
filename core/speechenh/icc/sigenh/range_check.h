#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_RANGE_CHECK_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_RANGE_CHECK_H
// Owner check of the signal enhancement's parameter tables (entries with
// .ownerChecks(TovixSigenhCheckRange)): a value outside the entry's range,
// or not a number, compared as the float field holds it, keeps the present
// value with the warning "<description> <read> is not available. Set to
// <kept>. ".  Init only.
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/types.h"

inline bool TovixSigenhCheckRange(const tTovixAlgCoreParam* psParam, const char*, const char*, double dValue,
                                  double dKeep)
{
    const T_FLOAT f = static_cast<T_FLOAT>(dValue);
    if (f >= static_cast<T_FLOAT>(psParam->dMin) && f <= static_cast<T_FLOAT>(psParam->dMax))
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s %f is not available. Set to %f. ", psParam->pcDescription,
                         double(f), dKeep);
    return false;
}

#endif
