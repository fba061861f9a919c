#ifndef TOVIX_CORE_COMMON_LIMITER_HYBRID_KEYS_H
#define TOVIX_CORE_COMMON_LIMITER_HYBRID_KEYS_H
// Keys of an owner that builds a hybrid limiter of its own (not through the
// limiter selector): the switch "Active<switch>" and the thresholds
// "Softlimiter<name>Threshold" and "Hardlimiter<name>Threshold" in dB
// ("ActivePostprocLimiter", "SoftlimiterThreshold" with an empty name;
// "ActiveLimiterPhone", "SoftlimiterPhoneThreshold" with the name "Phone").
#include "core/common/limiter_hybrid.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"

const tTovixAlgCoreParamTable* TovixAlgCoreCommonLimiterHybridOwnerTable();

enum
{
    // A missing key keeps the limiter's value.
    TOVIX_LIMITER_HYBRID_MISSING_KEEPS = 0,
    // The soft threshold starts at 0 dB and a missing hard key repeats the
    // soft value (one working value for both keys).
    TOVIX_LIMITER_HYBRID_MISSING_REPEATS_SOFT = 1
};

// Reads those keys (nothing without a list) into the switch and the dB
// fields, then recomputes both linear thresholds.
void TovixAlgCoreCommonLimiterHybridReadOwnerKeys(tTovixAlgCoreCommonLimiterHybrid* psLimiter,
                                                  const tTovixAlgCoreConfig* psConfig, const char* pcSwitch,
                                                  const char* pcName, int iMissing);

#endif
