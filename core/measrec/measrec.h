#ifndef TOVIX_CORE_MEASREC_MEASREC_H
#define TOVIX_CORE_MEASREC_MEASREC_H

// Measurements-and-recordings top: holds the recordings of internal signals
// and the measurements, reads from measrec.ini which of the two exist,
// creates and frees them.  The start-up job creates it (not the core's init),
// only with multithreading, because both do their file work in jobs.

#include "core/measrec/measrec_meas.h"
#include "core/measrec/measrec_rec.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCore;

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

// The module type (its parameter table: which parts exist).
const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecGetType();
// The core's top calls this with the values of its main record
// (TovixAlgCoreMeasrecInit, core/top/measrec_top.h).  psChannels gives the
// measurements the core's microphone and loudspeaker counts (null: none).
tTovixAlgCoreMeasrec* TovixAlgCoreMeasrecCreate(tTovixAlgCoreMemManagement* psParentMem,
                                                tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore,
                                                T_INT iFrameshift, T_FLOAT fSampleRate,
                                                tTovixAlgCoreMemManagement* psCoreMem,
                                                const tTovixAlgCoreMeasrecChannels* psChannels = nullptr);
// Called by the core's process function once per frame with the core's
// current microphone input and loudspeaker output frames; runs the
// measurements when they exist.  The recordings run after the whole frame
// (TovixAlgCoreMeasrecRecProcess, called by the processing loop).
void TovixAlgCoreMeasrecProcess(tTovixAlgCoreMeasrec* ps, T_FLOAT** ppfStdMicIn = nullptr,
                                T_FLOAT** ppfAuxMicIn = nullptr, T_FLOAT** ppfStdLspOut = nullptr,
                                T_FLOAT** ppfAuxLspOut = nullptr);
int TovixAlgCoreMeasrecFree(tTovixAlgCoreMeasrec* ps);

#endif
