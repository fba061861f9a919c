#ifndef TOVIX_CORE_MEASREC_MEASREC_H
#define TOVIX_CORE_MEASREC_MEASREC_H

// Measurements-and-recordings top: holds the recordings of internal signals
// and the measurements, reads from measrec.ini which of the two exist,
// creates and frees them.  The start-up job creates it (not the core's init),
// only with multithreading, because both do their file work in jobs.
//
// The measurements branch is switched off by its own setting until the
// measurements module is part of the build (kMeasurementsAvailable below):
// "MeasurementEnabled = true" in measrec.ini is then refused with a warning
// and the top runs with the recordings alone.

#include "core/measrec/measrec_rec.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCore;

// The measurements module, not built yet: the top holds a null pointer.
typedef struct tTovixAlgCoreMeasrecMeas tTovixAlgCoreMeasrecMeas;

// False until the measurements module is built; the top then never creates
// nor runs it.
constexpr bool kTovixMeasrecMeasurementsAvailable = false;

typedef struct tTovixAlgCoreMeasrec
{
    T_BOOL bActive;              // false at init; nothing reads it
    T_BOOL bMeasurementEnabled;  // measurements module present
    T_BOOL bRecordingEnabled;    // recordings module present; default true
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    tTovixAlgCoreMemManagement* psMemManagement;  // "Measrec", "Measurements and recordings"
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreMeasrecRec* psRec;    // null when recordings are disabled
    tTovixAlgCoreMeasrecMeas* psMeas;  // null when measurements are disabled
    tTovixAlgCore* psAlgCore;
} tTovixAlgCoreMeasrec;

// The core's top calls this with the values of its main record
// (TovixAlgCoreMeasrecInit, core/top/measrec_top.h).
tTovixAlgCoreMeasrec* TovixAlgCoreMeasrecCreate(tTovixAlgCoreMemManagement* psParentMem,
                                                tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore,
                                                T_INT iFrameshift, T_FLOAT fSampleRate,
                                                tTovixAlgCoreMemManagement* psCoreMem);
// Called by the core's process function once per frame; runs the
// measurements when they exist.  The recordings run after the whole frame
// (TovixAlgCoreMeasrecRecProcess, called by the processing loop).
void TovixAlgCoreMeasrecProcess(tTovixAlgCoreMeasrec* ps);
int TovixAlgCoreMeasrecFree(tTovixAlgCoreMeasrec* ps);

#endif
