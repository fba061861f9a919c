/*
 * Polls a positioning device through the I/O layer and smooths its position with a Kalman filter,
 * all state being kept in one module struct. Two frame counters drive the work. The fast one reads
 * the sensors, derives attitude, turns the filter's rates into speed and course, then predicts;
 * the slow one checks the fix and corrects the filter with it. The filter is made at init if
 * smoothing is configured, and without it the process step returns before reading the device.
 */
#include "core/uwsigpro/gps.h"

#include <cmath>

#include "core/runtime/app_services.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreUwsigproGps tGps;

const char kFileName[] = "gps_asynch.ini";

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tGps, bActive, "GpsActive").byDefault(0).written("Gps Active"),
    TOVIX_PARAM(tGps, sMapDataDirectory, "sMapDataDirectory").column(24),
    TOVIX_PARAM(tGps, sLogDataDirectory, "sLogDataDirectory").column(24),
    TOVIX_PARAM(tGps, iPlotPathLength, "iPlotPathLength").byDefault(0).column(24),
    // Without smoothing the map views show the raw fix.
    TOVIX_PARAM(tGps, bKalmanActive, "bKalmanActive").byDefault(0).column(24),
    // Where the map views may take tiles that the offline folder lacks: a
    // tile server ("http://127.0.0.1:8080/" or "file:///srv/tiles/") and a
    // providers repository.  Both empty by default: nothing is fetched from
    // outside unless the user names a source.
    TOVIX_PARAM(tGps, sMapTileHost, "sMapTileHost").column(24),
    TOVIX_PARAM(tGps, sMapProvidersRepository, "sMapProvidersRepository").column(24),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("GPS settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tGps, "Gps", "gps", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0,
                                                        kTables, TOVIX_MODULE_COUNT(kTables));

// Filter start until the first fix (degrees north, east).
const T_FLOAT kInitLat = 54.33f;
const T_FLOAT kInitLon = 10.15f;
// Below this magnitude of the acceleration (in g) the device is taken to be
// at rest, so gravity gives roll and pitch.
const double kAtRest = 1.1;
const double kDegPerRad = 180.0 / M_PI;

// Both coordinates are written whatever the result, so checkFix can compare the raw reading even
// when there is no fix. A coordinate of -1 counts as no position.
bool hasFix(const tGps* ps, float* pfLat, float* pfLon)
{
    *pfLat = gpsGetLatitude(ps->pIoManager, ps->iGpsUserId);
    *pfLon = gpsGetLongitude(ps->pIoManager, ps->iGpsUserId);
    return *pfLat != -1.0f && *pfLon != -1.0f && gpsIsActive(ps->pIoManager, ps->iGpsUserId);
}

void readSensorsAndAttitude(tGps* ps)
{
    void* pv = ps->pIoManager;
    const int id = ps->iGpsUserId;
    ps->fAccX = gpsGetAccelerationX(pv, id);
    ps->fAccY = gpsGetAccelerationY(pv, id);
    ps->fAccZ = gpsGetAccelerationZ(pv, id);
    ps->iTimeSinceLastUpdate = gpsGetTimeSinceLastUpdate(pv, id);
    ps->fMagX = gpsGetMagneticFieldX(pv, id);
    ps->fMagY = gpsGetMagneticFieldY(pv, id);
    ps->fMagZ = gpsGetMagneticFieldZ(pv, id);
    ps->fRotAccX = gpsGetRotationalAccelerationX(pv, id);
    ps->fRotAccY = gpsGetRotationalAccelerationY(pv, id);
    ps->fRotAccZ = gpsGetRotationalAccelerationZ(pv, id);
    const double ax = ps->fAccX, ay = ps->fAccY, az = ps->fAccZ;
    // At rest the accelerometer sees gravity alone, about 1 g, so its direction gives the tilt. A
    // reading of (0, 0.5, 0.866) has magnitude 1 and gives a roll of atan2(0.5, 0.866) = 30
    // degrees and a pitch of 0.
    if (std::sqrt(ax * ax + ay * ay + az * az) < kAtRest)
    {
        const double dRoll = std::atan2(ay, az);
        const double dPitch = std::atan2(-ax, az);
        ps->fRoll = T_FLOAT(dRoll * kDegPerRad);
        ps->fPitch = T_FLOAT(dPitch * kDegPerRad);
        ps->fMagHorizX = T_FLOAT(std::cos(dRoll) * ps->fMagX - std::sin(dRoll) * ps->fMagZ);
        ps->fMagHorizY = T_FLOAT(std::cos(dPitch) * ps->fMagY - std::sin(dPitch) * ps->fMagZ);
        if (ps->fMagHorizX != 0.0f && ps->fMagHorizY != 0.0f)
            ps->fHeading = T_FLOAT(std::atan2(double(ps->fMagHorizX), double(ps->fMagHorizY)) * kDegPerRad);
    }
    else
    {
        // While the device is accelerating, gravity cannot be separated out, so the last attitude
        // is carried on by one filter step: a reading of 20 over 0.1 s adds 2 to the roll. The
        // next reading at rest replaces the summed roll and pitch.
        ps->fRoll += ps->fKalmanTimeStep * ps->fRotAccX;
        ps->fPitch += ps->fKalmanTimeStep * ps->fRotAccY;
        ps->fHeading += ps->fKalmanTimeStep * ps->fRotAccZ;
    }
}

// Once a second: is the fix valid and still changing, then the filter's
// correction by the position alone (a measured rate of 0 would tell the
// filter at every fix that the vessel stands still).
void checkFix(tGps* ps)
{
    tTovixAlgCoreUwsigproCommonKalmanLin6D* psK = ps->psKalman;
    float fLat = 0.0f, fLon = 0.0f;
    const bool bFix = hasFix(ps, &fLat, &fLon);
    // The filter's measurement fields still hold the previous check's reading here, so this
    // comparison has to come before they are overwritten.
    if (fLat == psK->fMeasLat && fLon == psK->fMeasLon)
        ++ps->iFixUnchangedCount;
    else
        ps->iFixUnchangedCount = 0;
    psK->fMeasLat = fLat;
    psK->fMeasLon = fLon;
    psK->fMeasVelLat = 0.0f;
    psK->fMeasVelLon = 0.0f;
    // Five unchanged checks in a row are tolerated; the sixth, about six seconds after the last
    // change, clears the flag. Corrections then stop while the predictions go on, until the
    // position changes again.
    ps->bFixValid = bFix && ps->iFixUnchangedCount <= 5;
    if (ps->bFixValid)
        TovixAlgCoreUwsigproCommonKalmanLin6DMeasUpdatePosition(psK, fLon, fLat);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproGpsGetType()
{
    return &kType;
}

// Haversine distance of one second's movement: the angle in radians times the radius in km gives
// km per second, and 3600 makes it km/h. A latitude rate of 0.0001 degrees per second is 1.745e-6
// rad, or about 40.1 km/h.
void TovixAlgCoreUwsigproGpsSpeedAndCourse(double dLat, double dLonRate, double dLatRate, T_FLOAT* pfSpeed,
                                           T_FLOAT* pfCourse)
{
    const double phi = dLat / kDegPerRad;
    const double dLambda = dLonRate / kDegPerRad;
    const double dPhi = dLatRate / kDegPerRad;
    const double s1 = std::sin(dPhi / 2.0);
    const double s2 = std::sin(dLambda / 2.0);
    // Both ends are taken at the same latitude, hence the squared cosine. At 60 degrees it is
    // 0.25, which halves the length of an eastward movement.
    const double a = s1 * s1 + std::cos(phi) * std::cos(phi) * s2 * s2;
    *pfSpeed = T_FLOAT(2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a)) * 6378.137 * 3600.0);
    double dCourse = 0.0;
    if (dPhi != 0.0)
    {
        // With east as the first argument the angle runs clockwise from north. An east rate of -1
        // with a north rate of 1 gives -45, which becomes 315.
        dCourse = std::atan2(dLambda, dPhi) * kDegPerRad;
        if (dCourse < 0.0)
            dCourse += 360.0;
    }
    *pfCourse = T_FLOAT(dCourse);
}

tTovixAlgCoreUwsigproGps* TovixAlgCoreUwsigproGpsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate)
{
    tGps* ps = TovixAlgCoreModuleCreate<tGps>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // These values have no key in the settings table. They must be set before the filter is made,
    // which takes the time step and start position as arguments.
    ps->fKalmanTimeStep = 0.1f;
    ps->fInitLat = kInitLat;
    ps->fInitLon = kInitLon;
    ps->iGpsUserId = TOVIX_UWSIGPRO_GPS_USER_ID;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    if (ps->bKalmanActive)
    {
        ps->psKalman = TovixAlgCoreUwsigproCommonKalmanLin6DInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                                 fSampleRate, ps->fKalmanTimeStep, ps->fInitLat,
                                                                 ps->fInitLon, 0.0f, 0.0f);
        if (ps->psKalman == nullptr)
        {
            // Free copes with a module that has no filter, the same state as with smoothing off.
            TovixAlgCoreUwsigproGpsFree(ps);
            return nullptr;
        }
    }
    return ps;
}

void TovixAlgCoreUwsigproGpsProcess(tTovixAlgCoreUwsigproGps* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The filter pointer doubles as the switch for smoothing, so changing bKalmanActive after init
    // has no effect here.
    if (ps->psKalman == nullptr)
        return;
    const float fFramesPerSecond = ps->fSampleRate / float(ps->iFrameshift);
    // Counters hold whole frames, so the interval rounds up. At 48000 Hz and a frameshift of 1024
    // there are 46.875 frames per second: this branch runs every 5 frames and the fix check every
    // 47.
    if (float(ps->iFastCounter) >= fFramesPerSecond / 10.0f)
    {
        readSensorsAndAttitude(ps);
        const T_FLOAT* pfX = ps->psKalman->pfEstStateX;
        // State elements 2 and 3 are the longitude and latitude rates. They are read before the
        // prediction, so speed and course belong to the state left by the previous step.
        TovixAlgCoreUwsigproGpsSpeedAndCourse(TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(ps->psKalman), pfX[2],
                                              pfX[3], &ps->fSpeed, &ps->fCourse);
        TovixAlgCoreUwsigproCommonKalmanLin6DPredict(ps->psKalman);
        ps->iFastCounter = 0;
    }
    // When both are due in one frame, the correction follows the prediction and shows in speed and
    // course at the next fast step.
    if (float(ps->iSlowCounter) >= fFramesPerSecond)
    {
        checkFix(ps);
        ps->iSlowCounter = 0;
    }
    ++ps->iSlowCounter;
    ++ps->iFastCounter;
}

int TovixAlgCoreUwsigproGpsReset(tTovixAlgCoreUwsigproGps* ps)
{
    float fLat = 0.0f, fLon = 0.0f;
    // The filter calls take longitude first, unlike hasFix. Counters, fix flag and attitude are
    // left as they are.
    if (ps->psKalman != nullptr && hasFix(ps, &fLat, &fLon))
        TovixAlgCoreUwsigproCommonKalmanLin6DMoveTo(ps->psKalman, fLon, fLat);
    return 0;
}

int TovixAlgCoreUwsigproGpsFree(tTovixAlgCoreUwsigproGps* ps)
{
    if (ps == nullptr)
        return 0;
    // The filter goes first; if that fails, the module is kept and ps stays valid for the caller.
    const int iResult = TovixAlgCoreUwsigproCommonKalmanLin6DFree(ps->psKalman);
    if (iResult != 0)
        return iResult;
    ps->psKalman = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
