#ifndef TOVIX_CORE_TOP_MEASREC_TOP_H
#define TOVIX_CORE_TOP_MEASREC_TOP_H

// The measurements-and-recordings top created from the core's main record:
// its context and profiler record go below the given ones, its frame shift,
// sample rate and the context where the recordings look for entries come
// from the core.  Null on failure.

#include "core/measrec/measrec.h"

struct tTovixAlgCore;

tTovixAlgCoreMeasrec* TovixAlgCoreMeasrecInit(tTovixAlgCoreMemManagement* psParentMem,
                                              tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore);

#endif
