#ifndef TOVIX_CORE_RUNTIME_GLOBALS_H
#define TOVIX_CORE_RUNTIME_GLOBALS_H

// Folder paths of the main configuration and the frame clock, shared by the
// application and the core.  The record is part of the core's main record;
// the core reaches it through one process-wide pointer.  Until the program
// sets the paths up, every path reads as the empty text.

#include <atomic>

enum { TOVIX_NUM_MAIN_PATHS = 12 };

typedef struct tTovixAlgCoreGlobals
{
    // Twelve 256-byte folder buffers (null until allocated), each ending in "/".
    char* pcConfigPath;
    char* pcSignalPath;
    char* pcLocalSignalPath;
    char* pcAmbsimSignalPath;
    char* pcSystemsPath;
    char* pcRecordingsPath;
    char* pcMeasurementsPath;
    char* pcSysEvalPath;
    char* pcParkSigProPath;
    char* pcCardioReportsPath;
    char* pcBinarydataPath;
    char* pcLogPath;

    // Frame clock: frames processed since the last reset, wrapping at the
    // limit (2^30); the frame period is frame shift / sample rate in seconds.
    std::atomic<int> iFrameCounter;
    int iFrameCounterLimit;
    float fFramePeriod;
} tTovixAlgCoreGlobals;

// The process-wide record (never null: a zeroed record stands in until the
// program installs its own).
tTovixAlgCoreGlobals* TovixAlgCoreGetGlobals();
void TovixAlgCoreSetGlobals(tTovixAlgCoreGlobals* psGlobals);

// Configuration folder, or "" while none is set.
const char* TovixAlgCoreGetConfigPath();

#endif
