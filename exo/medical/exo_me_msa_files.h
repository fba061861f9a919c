#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_FILES_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_FILES_H
// What the multi-sensor analysis reads from outside, free of widgets: an
// averaged beat from a ".tvb" file (exactly 1 x N floats of 4 bytes) and a
// sensor grid's exo.ini keys.

#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"

struct tTovixAlgCoreConfig;

enum
{
    TOVIX_EXO_MSA_BEAT_OK = 0,
    TOVIX_EXO_MSA_BEAT_NO_NAME,
    TOVIX_EXO_MSA_BEAT_NO_FILE,
    TOVIX_EXO_MSA_BEAT_UNREADABLE,
    TOVIX_EXO_MSA_BEAT_SHAPE,
    TOVIX_EXO_MSA_BEAT_FORMAT,
    TOVIX_EXO_MSA_BEAT_DATA
};

// Reads the beat of pcFileName (relative names below the binary-data
// folder) into pfOut[iLength].  TOVIX_EXO_MSA_BEAT_OK, or the reason the file
// is refused (pfOut then all zero).
int exoMeMsaLoadBeat(const char* pcFileName, tTovixAlgCoreMemManagement* psMem, int iLength, float* pfOut);
// The reason as text ("shape is not 1 x N" takes iLength).
const char* exoMeMsaBeatReason(int iCode);

// One grid's exo.ini keys (prefix X, Y or Z in "i%pNumSensorX" ...).
struct TovixExoMeMsaGridSettings
{
    int iNumSensorX = 0;
    int iNumSensorY = 0;
    int iDistanceX = 0;
    int iDistanceY = 0;
    int iPosX = 0;
    int iPosY = 0;
};
const tTovixAlgCoreParamTable* exoMeMsaGridSettingsTable();

// Reads grid iGridType (0 X, 1 Y, 2 Z) from the list.  1 when a grid is to
// be built: both counts in 1..64 (counts above 64 are refused with a
// message), a distance of 0 or less read as 10, a distance above 10000
// refused with a message; 0 otherwise.
int exoMeMsaReadGrid(const tTovixAlgCoreConfig* psList, int iGridType, TovixExoMeMsaGridSettings* ps);

#endif
