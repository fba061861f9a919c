// The GPS module on a scripted device behind the application's GPS hooks:
// tick periods, the fix check, speed and course against the haversine
// closed form, the attitude against its closed forms, and a steady
// northward track against a numpy model of the smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/runtime/app_services.h"
#include "core/uwsigpro/gps.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

// The device the hooks answer for (user id 999 only).
struct ScriptedDevice
{
    double dLat = -1.0, dLon = -1.0;
    bool bActive = false;
    double adAcc[3] = {0, 0, 0}, adMag[3] = {0, 0, 0}, adRot[3] = {0, 0, 0};
    int iReadsOfLatitude = 0, iReadsOfAcceleration = 0;
};
ScriptedDevice g_device;
int g_iList = 0;  // the handle the module is given in place of an I/O manager

int readDevice(void* pvList, int iUserId, TovixGpsQuantity eQuantity, double* pdValue)
{
    if (pvList != &g_iList || iUserId != 999)
        return -1;
    ScriptedDevice& d = g_device;
    switch (eQuantity)
    {
    case TOVIX_GPS_LATITUDE: ++d.iReadsOfLatitude; *pdValue = d.dLat; break;
    case TOVIX_GPS_LONGITUDE: *pdValue = d.dLon; break;
    case TOVIX_GPS_ACCELERATION_X: ++d.iReadsOfAcceleration; *pdValue = d.adAcc[0]; break;
    case TOVIX_GPS_ACCELERATION_Y: *pdValue = d.adAcc[1]; break;
    case TOVIX_GPS_ACCELERATION_Z: *pdValue = d.adAcc[2]; break;
    case TOVIX_GPS_MAGNETIC_FIELD_X: *pdValue = d.adMag[0]; break;
    case TOVIX_GPS_MAGNETIC_FIELD_Y: *pdValue = d.adMag[1]; break;
    case TOVIX_GPS_MAGNETIC_FIELD_Z: *pdValue = d.adMag[2]; break;
    case TOVIX_GPS_ROTATIONAL_ACCELERATION_X: *pdValue = d.adRot[0]; break;
    case TOVIX_GPS_ROTATIONAL_ACCELERATION_Y: *pdValue = d.adRot[1]; break;
    case TOVIX_GPS_ROTATIONAL_ACCELERATION_Z: *pdValue = d.adRot[2]; break;
    case TOVIX_GPS_TIME_SINCE_LAST_UPDATE: *pdValue = 250; break;
    }
    return 0;
}

bool deviceActive(void* pvList, int iUserId)
{
    return pvList == &g_iList && iUserId == 999 && g_device.bActive;
}

const TovixAppServiceHooks kHooks = {nullptr, readDevice, deviceActive, nullptr};

class GpsTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        g_device = ScriptedDevice();
        TovixAppServicesInstall(&kHooks);
    }
    void TearDown() override
    {
        TovixAppServicesInstall(nullptr);
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreUwsigproGps* makeSmoothing(int iFrameshift = 64, float fSampleRate = 44100.0f)
    {
        writeConfigFile("gps_asynch.ini", "GpsActive = true\nbKalmanActive = true\n");
        tTovixAlgCoreUwsigproGps* ps = TovixAlgCoreUwsigproGpsInit(psRoot, psRootProfiler, iFrameshift, fSampleRate);
        EXPECT_NE(ps, nullptr);
        if (ps != nullptr)
            ps->pIoManager = &g_iList;
        return ps;
    }
};

}  // namespace

// "gps_asynch.ini" through the real reader; smoothing stays off without its
// key, and then nothing runs and a reset touches no filter.
TEST_F(GpsTest, SettingsComeFromTheFileAndSmoothingIsOffByDefault)
{
    tTovixAlgCoreUwsigproGps* ps = TovixAlgCoreUwsigproGpsInit(psRoot, psRootProfiler, 64, 44100.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->bKalmanActive, 0);
    EXPECT_EQ(ps->psKalman, nullptr);
    EXPECT_EQ(ps->iGpsUserId, 999);
    ps->pIoManager = &g_iList;
    g_device.dLat = 10.0;
    g_device.dLon = 20.0;
    g_device.bActive = true;
    for (int i = 0; i < 2000; ++i)
        TovixAlgCoreUwsigproGpsProcess(ps);
    EXPECT_EQ(g_device.iReadsOfLatitude, 0);
    EXPECT_EQ(TovixAlgCoreUwsigproGpsReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreUwsigproGpsFree(ps), 0);

    writeConfigFile("gps_asynch.ini", "GpsActive = true\nsMapDataDirectory = /data/tiles/\n"
                                      "sLogDataDirectory = logs\niPlotPathLength = 250\nbKalmanActive = true\n");
    ps = TovixAlgCoreUwsigproGpsInit(psRoot, psRootProfiler, 64, 44100.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_STREQ(ps->sMapDataDirectory, "/data/tiles/");
    EXPECT_STREQ(ps->sLogDataDirectory, "logs");
    EXPECT_EQ(ps->iPlotPathLength, 250);
    ASSERT_NE(ps->psKalman, nullptr);
    EXPECT_EQ(ps->psKalman->fTimeStep, 0.1f);
    EXPECT_EQ(TovixAlgCoreUwsigproGpsFree(ps), 0);
}

// 44.1 kHz at 64 samples (689.06 frames per second): a prediction every
// 69 frames, a fix check every 690.
TEST_F(GpsTest, TicksComeEvery69And690FramesAt44100By64)
{
    tTovixAlgCoreUwsigproGps* ps = makeSmoothing();
    ASSERT_NE(ps, nullptr);
    std::vector<int> fast, slow;
    for (int frame = 1; frame <= 3000; ++frame)
    {
        const int iFast = g_device.iReadsOfAcceleration, iSlow = g_device.iReadsOfLatitude;
        TovixAlgCoreUwsigproGpsProcess(ps);
        if (g_device.iReadsOfAcceleration != iFast)
            fast.push_back(frame);
        if (g_device.iReadsOfLatitude != iSlow)
            slow.push_back(frame);
    }
    ASSERT_GE(fast.size(), 3u);
    ASSERT_GE(slow.size(), 3u);
    for (size_t i = 1; i < fast.size(); ++i)
        EXPECT_EQ(fast[i] - fast[i - 1], 69);
    for (size_t i = 1; i < slow.size(); ++i)
        EXPECT_EQ(slow[i] - slow[i - 1], 690);
    EXPECT_EQ(TovixAlgCoreUwsigproGpsFree(ps), 0);
}

// A fix stays valid for five checks after its last change and not from the
// sixth; a change makes it valid again.  No device: never valid, and the
// prediction goes on.
TEST_F(GpsTest, FixIsValidForFiveUnchangedChecksAndNotWithoutADevice)
{
    tTovixAlgCoreUwsigproGps* ps = makeSmoothing();
    ASSERT_NE(ps, nullptr);
    g_device.dLat = 54.4;
    g_device.dLon = 10.2;
    g_device.bActive = true;
    std::vector<int> valid;
    for (int check = 0; check < 9; ++check)
    {
        if (check == 8)
            g_device.dLat = 54.5;
        // The first check comes with frame 691.
        for (int i = check == 0 ? 0 : 1; i < 691; ++i)
            TovixAlgCoreUwsigproGpsProcess(ps);
        valid.push_back(ps->bFixValid);
    }
    // Check 0 is the first change from the start position.
    EXPECT_EQ(valid, (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 1}));

    ps->pIoManager = nullptr;
    const float fPri = ps->psKalman->pfEstStateXPri[1];
    for (int i = 0; i < 690; ++i)
        TovixAlgCoreUwsigproGpsProcess(ps);
    EXPECT_EQ(ps->bFixValid, 0);
    EXPECT_EQ(ps->psKalman->fMeasLat, -1.0f);
    EXPECT_NE(ps->psKalman->pfEstStateXPri[1], fPri);  // the prediction ran
    EXPECT_EQ(TovixAlgCoreUwsigproGpsFree(ps), 0);
}

struct CourseCase
{
    const char* pcName;
    double dLat, dLonRate, dLatRate;
    double dCourseLow, dCourseHigh;
};

// Speed against the haversine distance computed here in double precision;
// the course in its quadrant.
TEST(GpsSpeedAndCourse, FollowTheHaversineClosedForm)
{
    const CourseCase cases[] = {
        {"north at the equator", 0.0, 0.0, 1.0 / 3600.0, 0.0, 0.0},
        {"no latitude rate", 30.0, 5e-4, 0.0, 0.0, 0.0},
        {"tiny north, east", 0.0, 1e-4, 1e-9, 89.9, 90.0},
        {"tiny north, west", 0.0, -1e-4, 1e-9, 270.0, 270.1},
        {"south-west at 60 degrees", 60.0, -2e-4, -1e-4, 180.0, 270.0},
    };
    const double kRad = M_PI / 180.0;
    for (const CourseCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        float fSpeed = 0.0f, fCourse = -1.0f;
        TovixAlgCoreUwsigproGpsSpeedAndCourse(c.dLat, c.dLonRate, c.dLatRate, &fSpeed, &fCourse);
        const double h = std::pow(std::sin(c.dLatRate * kRad / 2), 2) +
                         std::pow(std::cos(c.dLat * kRad), 2) * std::pow(std::sin(c.dLonRate * kRad / 2), 2);
        const double dSpeed = 2.0 * std::asin(std::sqrt(h)) * 6378.137 * 3600.0;
        EXPECT_NEAR(fSpeed, dSpeed, 1e-5 * dSpeed + 1e-6);
        EXPECT_GE(fCourse, c.dCourseLow);
        EXPECT_LE(fCourse, c.dCourseHigh);
    }
    float fSpeed = 0.0f, fCourse = 0.0f;
    TovixAlgCoreUwsigproGpsSpeedAndCourse(0.0, 0.0, 1.0 / 3600.0, &fSpeed, &fCourse);
    EXPECT_NEAR(fSpeed, 2.0 * M_PI * 6378.137 / 360.0, 1e-3);  // 111.32 km/h
}

// At rest (|a| < 1.1 g) roll and pitch come from gravity and the heading
// from the tilt-compensated field; in motion the rotation rates are
// integrated over the filter's time step.
TEST_F(GpsTest, AttitudeFollowsGravityAtRestAndIntegratesInMotion)
{
    tTovixAlgCoreUwsigproGps* ps = makeSmoothing();
    ASSERT_NE(ps, nullptr);
    const double ax = 0.1, ay = -0.2, az = 0.95, mx = 0.3, my = 0.2, mz = -0.4;
    g_device.adAcc[0] = ax;
    g_device.adAcc[1] = ay;
    g_device.adAcc[2] = az;
    g_device.adMag[0] = mx;
    g_device.adMag[1] = my;
    g_device.adMag[2] = mz;
    g_device.adRot[0] = 2.0;
    g_device.adRot[1] = -1.0;
    g_device.adRot[2] = 5.0;
    for (int i = 0; i < 70; ++i)
        TovixAlgCoreUwsigproGpsProcess(ps);
    const double roll = std::atan2(float(ay), float(az)), pitch = std::atan2(-float(ax), float(az));
    const double hx = std::cos(roll) * float(mx) - std::sin(roll) * float(mz);
    const double hy = std::cos(pitch) * float(my) - std::sin(pitch) * float(mz);
    EXPECT_NEAR(ps->fRoll, roll * 180.0 / M_PI, 1e-4);
    EXPECT_NEAR(ps->fPitch, pitch * 180.0 / M_PI, 1e-4);
    EXPECT_NEAR(ps->fHeading, std::atan2(hx, hy) * 180.0 / M_PI, 1e-4);
    EXPECT_EQ(ps->iTimeSinceLastUpdate, 250);

    const float fRoll = ps->fRoll, fPitch = ps->fPitch, fHeading = ps->fHeading;
    g_device.adAcc[2] = 1.5;  // moving
    for (int i = 0; i < 69; ++i)
        TovixAlgCoreUwsigproGpsProcess(ps);
    EXPECT_FLOAT_EQ(ps->fRoll, fRoll + 0.1f * 2.0f);
    EXPECT_FLOAT_EQ(ps->fPitch, fPitch - 0.1f * 1.0f);
    EXPECT_FLOAT_EQ(ps->fHeading, fHeading + 0.1f * 5.0f);
    EXPECT_EQ(TovixAlgCoreUwsigproGpsFree(ps), 0);
}

// A reset puts the filter on the current fix, keeping rates and covariance.
TEST_F(GpsTest, ResetMovesTheFilterToTheCurrentFix)
{
    tTovixAlgCoreUwsigproGps* ps = makeSmoothing();
    ASSERT_NE(ps, nullptr);
    ps->psKalman->pfEstStateX[2] = 1e-4f;
    ps->psKalman->pfEstStateX[4] = 3e-5f;
    EXPECT_EQ(TovixAlgCoreUwsigproGpsReset(ps), 0);  // no fix yet
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DLongitude(ps->psKalman), 10.15f);
    g_device.dLat = 54.5;
    g_device.dLon = 10.4;
    g_device.bActive = true;
    EXPECT_EQ(TovixAlgCoreUwsigproGpsReset(ps), 0);
    const std::vector<float> x(ps->psKalman->pfEstStateX, ps->psKalman->pfEstStateX + 6);
    EXPECT_EQ(x, (std::vector<float>{0.0f, 0.0f, 1e-4f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DLongitude(ps->psKalman), 10.4f);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(ps->psKalman), 54.5f);
    EXPECT_EQ(TovixAlgCoreUwsigproGpsFree(ps), 0);
}

// A fix moving north at 1/3600 degree per second (111.32 km/h) for 120 s:
// the smoothed speed, course and latitude equal a numpy model of the
// filter within 0.5 % and the speed is within 0.5 % of the truth, since
// the fixes correct the position alone.
TEST_F(GpsTest, SteadyNorthwardTrackGivesTheTrueSpeedAndCourse)
{
    tTovixAlgCoreUwsigproGps* ps = makeSmoothing();
    ASSERT_NE(ps, nullptr);
    const double dRate = 1.0 / 3600.0, dLat0 = 54.4, dLon0 = 10.2;
    g_device.bActive = true;
    g_device.dLon = dLon0;
    const int iFrames = int(120.0 * 44100.0 / 64.0);
    for (int frame = 0; frame < iFrames; ++frame)
    {
        // The device's fix changes once a second of samples.
        g_device.dLat = double(float(dLat0 + dRate * double(frame * 64 / 44100)));
        TovixAlgCoreUwsigproGpsProcess(ps);
    }
    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/gps_track_ref.py");
    ASSERT_FALSE(script.empty());
    char acArgs[1024];
    std::snprintf(acArgs, sizeof(acArgs), "%s 44100 64 120 %.17g %.17g %.17g %.9g %.9g", TOVIX_TEST_SOURCE_DIR, dRate,
                  dLat0, dLon0, double(ps->fInitLat), double(ps->fInitLon));
    const std::string result = runPythonScript(script, m_folder + "gps_track_ref.py", acArgs);
    double dSpeed = 0, dCourse = 0, dLat = 0;
    ASSERT_EQ(std::sscanf(result.c_str(), "%lf %lf %lf", &dSpeed, &dCourse, &dLat), 3) << result;
    const double dTrue = 2.0 * M_PI * 6378.137 / 360.0;
    std::printf("speed %.4f km/h (model %.4f, truth %.4f), course %.3f, latitude %.6f (model %.6f)\n", ps->fSpeed,
                dSpeed, dTrue, ps->fCourse, TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(ps->psKalman), dLat);
    EXPECT_NEAR(ps->fSpeed, dSpeed, 0.005 * dSpeed);
    EXPECT_NEAR(ps->fSpeed, dTrue, 0.005 * dTrue);
    EXPECT_TRUE(ps->fCourse < 1.0f || ps->fCourse > 359.0f) << ps->fCourse;
    EXPECT_NEAR(TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(ps->psKalman), dLat, 1e-4);
    EXPECT_TRUE(ps->bFixValid);
    EXPECT_EQ(TovixAlgCoreUwsigproGpsFree(ps), 0);
}
