#ifndef TOVIX_CORE_RUNTIME_DEVICEPARAMETERS_H
#define TOVIX_CORE_RUNTIME_DEVICEPARAMETERS_H

// Device parameters: the geometry of the room or vehicle the system works
// in - seats arranged in rows, positions of microphones and loudspeakers -
// read from device_parameters.ini.  Created by the core's main parameters
// with the channel counts of parameters.ini as defaults, handed to the
// speech enhancement, and published process-wide for the ambience
// simulation (auxiliary loudspeaker angles).  Positions in mm, angles in
// radians.  Values do not change after init.

#include "core/runtime/maths.h"
#include "core/runtime/memman.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

typedef struct tTovixAlgCoreSeat
{
    T_INT iRow;          // row index
    T_INT iIndexInRow;   // seat index within its row
    T_FLOAT fX, fY, fZ;  // mm
    T_FLOAT fReserved1, fReserved2, fReserved3;  // left 0 here
    T_FLOAT fDirElevation;
    T_FLOAT fDirAzimuth;
} tTovixAlgCoreSeat;

typedef struct tTovixAlgCoreDeviceparameters
{
    T_INT iNumSeats;                 // default 2
    T_INT iNumRows;                  // default 1
    T_INT* piNumSeatsPerRow;         // [iNumRows]
    tTovixAlgCoreSeat* psSeat;       // [iNumSeats]

    T_INT iNumAllMic;                // iNumStdMic + iNumAuxMic + iNumMicOut
    T_INT iNumStdMic;
    T_INT iNumAuxMic;
    T_INT iNumMicOut;
    tTovixAlgCorePosition3D* psAllMic;  // [iNumAllMic]
    tTovixAlgCorePosition3D* psStdMic;  // first iNumStdMic records (null when 0)
    tTovixAlgCorePosition3D* psAuxMic;  // the iNumAuxMic records after them (null when 0)
    tTovixAlgCorePosition3D* psMicOut;  // the standard microphones' records (null when iNumMicOut is 0)

    T_INT iNumAllLsp;                // iNumStdLsp + iNumAuxLsp + iNumLspIn
    T_INT iNumStdLsp;
    T_INT iNumAuxLsp;
    T_INT iNumLspIn;
    tTovixAlgCorePosition3D* psAllLsp;  // [iNumAllLsp]
    tTovixAlgCorePosition3D* psStdLsp;  // first iNumStdLsp records (null when 0)
    tTovixAlgCorePosition3D* psAuxLsp;  // the iNumAuxLsp records after them (null when 0)
    tTovixAlgCorePosition3D* psLspIn;   // the standard loudspeakers' records (null when iNumLspIn is 0)

    tTovixAlgCoreMemManagement* psMemManagement;  // "Deviceparameters"
} tTovixAlgCoreDeviceparameters;

// Largest count of seats, rows or positions of one kind accepted from the
// file; larger values are refused with a message.
enum { TOVIX_DEVPARAMS_MAX_COUNT = 1024 };

// The struct (in its own context "Deviceparameters" under psParentMem), or
// null when the context cannot be created, an allocation fails or the rows
// hold more seats than iNumSeats.
tTovixAlgCoreDeviceparameters* TovixAlgCoreDeviceparametersInit(tTovixAlgCoreMemManagement* psParentMem,
                                                                T_INT iNumStdMic, T_INT iNumAuxMic, T_INT iNumStdLsp,
                                                                T_INT iNumAuxLsp, T_INT iNumLspIn, T_INT iNumMicOut);
// Frees the arrays and the context; the result of the module deinit.
int TovixAlgCoreDeviceparametersFree(tTovixAlgCoreDeviceparameters* psDevparams);

// The process-wide device parameters (null before the first init and after
// their free).
tTovixAlgCoreDeviceparameters* TovixAlgCoreGetDeviceparameters();

// The keys of device_parameters.ini in reading order: counts, seats per row,
// seats, positions (for writers and tests).
const tTovixAlgCoreParamTable* const* TovixAlgCoreDeviceparametersGetTables(int* piNumTables);

#endif
