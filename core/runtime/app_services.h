#ifndef TOVIX_CORE_RUNTIME_APP_SERVICES_H
#define TOVIX_CORE_RUNTIME_APP_SERVICES_H

// Services the application offers the core: folders (plain, and the dated
// measurement and recording folders), locking a window's user controls, the
// readings of the asynchronous GPS device and the switch of the analog
// automatic gain control.
//
// The folder functions work here.  The others reach modules of the
// application (I/O manager, GPS device, extra windows) through the table of
// TovixAppServiceHooks, which the application installs at start-up; until
// a hook is installed the call does nothing, returns the "not available"
// result and says so once.  Everything here may be called from the
// processing thread or job threads; nothing is locked.

#include <cstddef>

// ----------------------------------------------------------------- folders

// Creates the folder and every missing parent ("/" and "\" separate); an
// existing folder counts.  0 or -1.
int makePath(const char* pcPath);
// Creates pcStem itself (iFirst 1) or the first of pcStem + "_2", "_3" ...
// "_999" (from "_<iFirst>") that does not exist yet, so that a new run never
// writes into an earlier one's folder; its name (no trailing "/") goes to
// pcOut.  0, or -1 when none could be created (not reported).
int makeFreshFolder(const char* pcStem, int iFirst, char* pcOut, size_t uOutSize);
// Folder base + "./" + name + "/" (base + "meas_" + "yyyy-MM-dd_hh-mm-ss" + "/"
// for an empty name), written into pcOut and created.  Names containing "/",
// "\" or ".." are refused.  0 or -1 (reported at level 2).
int createMeasurementDirectory(const char* pcBase, const char* pcName, char* pcOut, int iOutSize);
// The same with base + "./rec_" + date and time + "/" for an empty name.
int createRecordingDirectory(const char* pcBase, const char* pcName, char* pcOut, int iOutSize);

// ------------------------------------------------- hooks of the application

// Quantities of the GPS source.
enum TovixGpsQuantity
{
    TOVIX_GPS_ACCELERATION_X,
    TOVIX_GPS_ACCELERATION_Y,
    TOVIX_GPS_ACCELERATION_Z,
    TOVIX_GPS_ROTATIONAL_ACCELERATION_X,
    TOVIX_GPS_ROTATIONAL_ACCELERATION_Y,
    TOVIX_GPS_ROTATIONAL_ACCELERATION_Z,
    TOVIX_GPS_MAGNETIC_FIELD_X,
    TOVIX_GPS_MAGNETIC_FIELD_Y,
    TOVIX_GPS_MAGNETIC_FIELD_Z,
    TOVIX_GPS_LATITUDE,
    TOVIX_GPS_LONGITUDE,
    TOVIX_GPS_TIME_SINCE_LAST_UPDATE
};

typedef struct TovixAppServiceHooks
{
    // Emits the window's onDisableUserControls / onEnableUserControls.
    void (*pfSetUserControlsEnabled)(void* pvWindow, bool bEnabled);
    // Looks up the asynchronous GPS module (type 0) in the list and asks it
    // for the quantity of the source with the user id.  0 with *pdValue
    // set, or -1 (no GPS module; a wrong user id is reported by the module).
    int (*pfGpsRead)(void* pvAsyncIoList, int iUserId, TovixGpsQuantity eQuantity, double* pdValue);
    // The source's Active flag; false when there is no such source.
    bool (*pfGpsIsActive)(void* pvAsyncIoList, int iUserId);
    // IOManager::setAnalogGainControlActive.
    void (*pfSetAnalogAgcActive)(void* pvIoManager, bool bOn);
} TovixAppServiceHooks;

// Installs the hooks (null: none).  The table is not copied and must outlive
// every call; install it before processing starts.
void TovixAppServicesInstall(const TovixAppServiceHooks* psHooks);

// ------------------------------------------------------------ user controls

// The window side of the user controls, for a hook table without one (the
// I/O manager's): the extra windows install it.  Null removes it.
typedef void (*TovixUserControlsService)(void* pvWindow, bool bEnabled);
void TovixAppServicesInstallWindowService(TovixUserControlsService pfService);

void disableUserControls(void* pvWindow);
void enableUserControls(void* pvWindow);

// --------------------------------------------------------------------- GPS
// A null list or no GPS module gives -1 (false), without a message.

float gpsGetAccelerationX(void* pvAsyncIoList, int iUserId);
float gpsGetAccelerationY(void* pvAsyncIoList, int iUserId);
float gpsGetAccelerationZ(void* pvAsyncIoList, int iUserId);
float gpsGetRotationalAccelerationX(void* pvAsyncIoList, int iUserId);
float gpsGetRotationalAccelerationY(void* pvAsyncIoList, int iUserId);
float gpsGetRotationalAccelerationZ(void* pvAsyncIoList, int iUserId);
float gpsGetMagneticFieldX(void* pvAsyncIoList, int iUserId);
float gpsGetMagneticFieldY(void* pvAsyncIoList, int iUserId);
float gpsGetMagneticFieldZ(void* pvAsyncIoList, int iUserId);
float gpsGetLatitude(void* pvAsyncIoList, int iUserId);
float gpsGetLongitude(void* pvAsyncIoList, int iUserId);
int gpsGetTimeSinceLastUpdate(void* pvAsyncIoList, int iUserId);
bool gpsIsActive(void* pvAsyncIoList, int iUserId);

// ------------------------------------------------------ analog gain control

void setAnalogAgcActive(void* pvIoManager, bool bOn);

#endif
