#ifndef TOVIX_CORE_COMMON_BIQUAD_LANES_H
#define TOVIX_CORE_COMMON_BIQUAD_LANES_H
// Processing side of cascades that an owner runs together in SIMD lanes (the
// biquad matrix runs its single-channel elements side by side).  Between
// Begin and End the cascade counts as processing (bProcessing set), exactly
// as inside TovixAlgCoreCommonBiquadProcess.
#include "core/common/biquad.h"

// Marks the cascade as processing and takes a published set over (frame
// boundary).  Returns the set to filter with, or null when there is nothing
// to filter (no set, or 0 sections: the frames pass unchanged).  Call
// TovixAlgCoreCommonBiquadEndFrame in either case.
tTovixAlgCoreCommonBiquadSet* TovixAlgCoreCommonBiquadBeginFrame(tTovixAlgCoreCommonBiquad* psBiquad);
void TovixAlgCoreCommonBiquadEndFrame(tTovixAlgCoreCommonBiquad* psBiquad);

#endif
