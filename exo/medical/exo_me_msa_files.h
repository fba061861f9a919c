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

// The exo.ini keys of one current-results view, behind the view's mode
// prefix ("1D", "3D" or "CAM": "1DStarttime" ...).  Times in ms from the
// beat centre, the speed in hundredths of real time; the last three keys
// only in the arrow-map view.
struct TovixExoMeMsaResultsSettings
{
    int iStartTime = -100;
    int iStopTime = 100;
    int iSpeed = 1;
    int iStep = 1;
    float fZoomFactor = 1.0f;
    int iReferenceSensor = 1;
    double dArrowLength = 1.0;
    int iInterpolationFactor = 1;
    int iAdditionalFactor = 1;
};
const tTovixAlgCoreParamTable* exoMeMsaResultsSettingsTable();

// Reads the keys of the view with prefix pcMode; a missing key keeps its
// default, a value outside its control's range is brought to the nearer end
// with a message, as the control would; a zoom factor outside 1e-6 .. 1e6
// (0 or below would hide or mirror the views) keeps 1.  Returns the number
// of values refused or brought into range.
int exoMeMsaReadResultsSettings(const tTovixAlgCoreConfig* psList, const char* pcMode,
                                TovixExoMeMsaResultsSettings* ps);

#endif
