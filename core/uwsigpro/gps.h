#ifndef TOVIX_CORE_UWSIGPRO_GPS_H
#define TOVIX_CORE_UWSIGPRO_GPS_H
// Core side of the GPS map: the map and log folders, the length of the drawn
// track and, with smoothing on, the position of the asynchronous GPS device
// of the I/O layer (user id 999) followed by the 6-D Kalman filter: a
// prediction every tenth of a second (with speed and course over ground and
// an attitude estimate from the device's motion sensors) and a correction
// by the device's fix once a second.  The map views read the filtered
// position, speed, course, the fix flag and iPlotPathLength from the struct.
//
// Configuration "gps_asynch.ini" (no prefix): "GpsActive",
// "sMapDataDirectory", "sLogDataDirectory", "iPlotPathLength",
// "bKalmanActive" (smoothing; off by default), "sMapTileHost",
// "sMapProvidersRepository" (the map views' tile sources, empty by default).  A missing file or key keeps
// the default.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/common/kalmanlin6d.h"

enum
{
    TOVIX_UWSIGPRO_GPS_USER_ID = 999,
    TOVIX_UWSIGPRO_GPS_PATH_SIZE = 256
};

typedef struct tTovixAlgCoreUwsigproGps
{
    T_BOOL bActive;                                  // "GpsActive"; the top runs the process only while set
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    char sMapDataDirectory[TOVIX_UWSIGPRO_GPS_PATH_SIZE];  // offline map tiles of the map views
    char sLogDataDirectory[TOVIX_UWSIGPRO_GPS_PATH_SIZE];  // not used by the core
    char sMapTileHost[TOVIX_UWSIGPRO_GPS_PATH_SIZE];     // map views' tile server, "" none (not used by the core)
    char sMapProvidersRepository[TOVIX_UWSIGPRO_GPS_PATH_SIZE];  // map views' providers repository, "" none
    T_INT iPlotPathLength;                           // track length the map views draw
    T_FLOAT fKalmanTimeStep;                         // s, of the filter and of the attitude integration
    T_BOOL bKalmanActive;                            // smoothing: the filter exists and runs (fixed after init)
    T_FLOAT fInitLat, fInitLon;                      // filter start position in degrees, until the first fix
    T_BOOL bFixValid;                                // the last fix check found a valid, still changing position
    T_INT iFixUnchangedCount;                        // consecutive fix checks with an unchanged position
    T_INT iGpsUserId;                                // 999
    T_INT iTimeSinceLastUpdate;                      // the device's, as last read
    T_FLOAT fAccX, fAccY, fAccZ;                     // device readings, last values
    T_FLOAT fMagX, fMagY, fMagZ;
    T_FLOAT fRotAccX, fRotAccY, fRotAccZ;
    T_FLOAT fMagHorizX, fMagHorizY;                  // tilt-compensated magnetic components
    T_FLOAT fRoll, fPitch, fHeading;                 // attitude in degrees
    T_FLOAT fSpeed;                                  // speed over ground, km/h
    T_FLOAT fCourse;                                 // course over ground, degrees 0 ... 360
    T_INT iSlowCounter, iFastCounter;                // frames since the last fix check / prediction
    tTovixAlgCoreUwsigproCommonKalmanLin6D* psKalman;  // only with smoothing on
    void* pIoManager;                                // I/O manager the device getters search; set by the I/O layer
} tTovixAlgCoreUwsigproGps;

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproGpsGetType();

// Null when the module or its filter cannot be made.
tTovixAlgCoreUwsigproGps* TovixAlgCoreUwsigproGpsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate);
void TovixAlgCoreUwsigproGpsProcess(tTovixAlgCoreUwsigproGps* ps);
// Moves the filter's position to the device's current fix (rates and
// covariance stay); nothing without a fix or without the filter.  0.
int TovixAlgCoreUwsigproGpsReset(tTovixAlgCoreUwsigproGps* ps);
// 0 or the first error; null accepted.
int TovixAlgCoreUwsigproGpsFree(tTovixAlgCoreUwsigproGps* ps);

// Speed over ground (km/h) and course (degrees) of one second's movement
// by the rates dLonRate, dLatRate (degrees per second) at the latitude
// dLat (degrees), on the equatorial radius.
void TovixAlgCoreUwsigproGpsSpeedAndCourse(double dLat, double dLonRate, double dLatRate, T_FLOAT* pfSpeed,
                                           T_FLOAT* pfCourse);

#endif
