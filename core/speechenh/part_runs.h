#ifndef TOVIX_CORE_SPEECHENH_PART_RUNS_H
#define TOVIX_CORE_SPEECHENH_PART_RUNS_H
// The rule of the speech-enhancement chains: a part runs in a frame when it
// was built and its switch is on (read once, as tabs write it while frames
// run).
#include "core/runtime/shared_field.h"

template <typename M>
inline bool TovixSpeechenhPartRuns(const M* psPart)
{
    return psPart != nullptr && TovixAlgCoreFieldLoad(&psPart->bActive) != 0;
}

#endif
