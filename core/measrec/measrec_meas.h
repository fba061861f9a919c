#ifndef TOVIX_CORE_MEASREC_MEASREC_MEAS_H
#define TOVIX_CORE_MEASREC_MEASREC_MEAS_H

// Measurements module: holds the impulse-response and the computational-
// complexity measurement, switches each on or off from measrec.ini and
// serves, once per frame on the processing thread, the request bytes by
// which the tabs start and stop them.  Every impulse-response measurement
// gets a folder of its own below the measurements folder: the configured
// name (or "meas_" with date and time), with "_2", "_3" ... added when that
// folder already holds files, so no result overwrites an earlier one.
//
// Request and state bytes are read and written with sequentially consistent
// accesses (TovixAlgCoreFlagLoad / ...Store of shared_field.h); the
// running byte is set and cleared only here, on the processing thread.

#include "core/measrec/measrec_complexity.h"
#include "core/measrec/measrec_impres.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCore;

// Channel counts and the latency the owner passes from the core's main record.
typedef struct tTovixAlgCoreMeasrecChannels
{
    T_INT iNumStdMic;
    T_INT iNumAuxMic;
    T_INT iNumStdLsp;
    T_INT iNumAuxLsp;
    const T_FLOAT* pfIoLatency;  // overall input-output latency in ms, negative when unknown; may be null
} tTovixAlgCoreMeasrecChannels;

typedef struct tTovixAlgCoreMeasrecMeas
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;  // "Meas", "Measurements"
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bComplexityEnabled;       // "MeasurementImpulseComplexityEnabled"
    T_BOOL bImpulseResponseEnabled;  // "MeasurementImpulseResponseEnabled"
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumStdMic;
    T_INT iNumStdLsp;
    T_INT iNumMic;  // standard plus auxiliary
    T_INT iNumLsp;
    const T_FLOAT* pfIoLatency;
    tTovixAlgCore* psAlgCore;
    tTovixAlgCoreMeasrecMeasImpres* psImpres;            // null when switched off
    tTovixAlgCoreMeasrecMeasComplexity* psComplexity;  // null when switched off
} tTovixAlgCoreMeasrecMeas;

const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecMeasGetType();

// Reads measrec.ini.  Null on failure.
tTovixAlgCoreMeasrecMeas* TovixAlgCoreMeasrecMeasInit(tTovixAlgCoreMemManagement* psParentMem,
                                                      tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore,
                                                      T_INT iFrameshift, T_FLOAT fSampleRate,
                                                      const tTovixAlgCoreMeasrecChannels* psChannels);
// The same with the keys from the given list (null: defaults only).
tTovixAlgCoreMeasrecMeas* TovixAlgCoreMeasrecMeasInitFrom(tTovixAlgCoreMemManagement* psParentMem,
                                                          tTovixAlgCoreProfiler* psParentProfiler,
                                                          tTovixAlgCore* psCore, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate,
                                                          const tTovixAlgCoreMeasrecChannels* psChannels,
                                                          const tTovixAlgCoreConfig* psList);
// One frame: the request protocol and the running measurements.  The frame
// arrays are the core's microphone inputs and loudspeaker outputs of this
// frame (rows of iFrameshift samples; null when a kind has no rows).
void TovixAlgCoreMeasrecMeasProcess(tTovixAlgCoreMeasrecMeas* ps, T_FLOAT** ppfStdMicIn, T_FLOAT** ppfAuxMicIn,
                                    T_FLOAT** ppfStdLspOut, T_FLOAT** ppfAuxLspOut);
int TovixAlgCoreMeasrecMeasFree(tTovixAlgCoreMeasrecMeas* ps);
// Makes a fresh folder for one measurement below pcBase (see above) and
// writes it, ending with '/', into pcOut: 0, or -1 (reported).
int TovixAlgCoreMeasrecMeasMakeFolder(const char* pcBase, const char* pcName, char* pcOut, int iOutSize);

#endif
