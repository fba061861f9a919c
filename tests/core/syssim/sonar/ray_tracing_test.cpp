// Eigenray tracer: an isovelocity box against an image-source model
// (numpy): every path with at most one wall and one surface or bottom
// reflection inside the polar fan is found and agrees with its image path in
// time (1e-4 s), length (0.1 m), spreading g = 1/R (1 %), grazing angles
// (0.1 deg) and caustics (0); every other eigenray found (more reflections)
// agrees with an image path of its reflection counts in time and length.  The
// trace views swap through the published plot slot and its sequence;
// unusable set-ups are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "sonar_channel_fixture.h"

namespace core_syssim_sonar_ray_tracing_test {

namespace
{

typedef tTovixAlgCoreSyssimSonarRayTracing tRay;

const double kDeg = 3.14159265358979323846 / 180.0;

struct Path
{
    int counts[6];  // bottom, surface, east, west, north, south
    double time, length, g, theta, grazingVertical, grazingX, grazingY;
};

class RayTracingTest : public SonarChannelTest
{
protected:
    void TearDown() override
    {
        release();
        SonarChannelTest::TearDown();
    }
    void release()
    {
        EXPECT_EQ(TovixAlgCoreSyssimSonarRayTracingDeinit(psRay), 0);
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(psEnv), 0);
        TovixAlgCoreConfigFree(psList);
        psRay = nullptr;
        psEnv = nullptr;
        psList = nullptr;
    }
    tRay* make(const std::string& extra)
    {
        const std::string text = "SonarSimEnvEnvironmentalSizeX[m] = 200\nSonarSimEnvEnvironmentalSizeY[m] = 200\n"
                                 "SonarSimEnvEnvironmentalSizeZ[m] = 100\n";
        psList = loadConfig(extra + text);
        psEnv = TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psRootProfiler, psList, "Env", "Environment", "SonarSim",
                                                       512, 250000.0f, 1024);
        if (psEnv == nullptr)
            return nullptr;
        psRay = TovixAlgCoreSyssimSonarRayTracingInit(psRoot, psRootProfiler, psEnv, psList, "RayTracTrTR",
                                                      "Ray Taracing transmitter to receiver", "SonarSimChanResp", 512,
                                                      250000.0f, 1, 1);
        return psRay;
    }
    std::vector<Path> imagePaths(const T_FLOAT* S, const T_FLOAT* E)
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/raytrace_ref.py");
        char args[256];
        std::snprintf(args, sizeof(args), " 200 200 100 %.6f %.6f %.6f %.6f %.6f %.6f %.6f", double(psEnv->fSpeedOfSound),
                      double(S[0]), double(S[1]), double(S[2]), double(E[0]), double(E[1]), double(E[2]));
        EXPECT_EQ(runPythonScript(script, m_folder + "raytrace_ref.py", "images " + m_folder + args), "ok\n");
        std::vector<Path> paths;
        std::ifstream in(m_folder + "paths.txt");
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream ss(line);
            Path p;
            for (int& k : p.counts)
                ss >> k;
            ss >> p.time >> p.length >> p.g >> p.theta >> p.grazingVertical >> p.grazingX >> p.grazingY;
            if (ss)
                paths.push_back(p);
        }
        return paths;
    }

    tTovixAlgCoreConfig* psList = nullptr;
    tTovixAlgCoreSyssimSonarEnvironment* psEnv = nullptr;
    tRay* psRay = nullptr;
};

const char kFan[] = "SonarSimChanRespRayTracTrTRMinimuminitialpolarangle[deg] = -44\n"
                    "SonarSimChanRespRayTracTrTRMaximuminitialpolarangle[deg] = 44\n"
                    "SonarSimChanRespRayTracTrTRPolaranglestepsize[deg] = 0.5\n"
                    "SonarSimChanRespRayTracTrTROrderazimuth = 2\n"
                    "SonarSimChanRespRayTracTrTRMaxnumberofazimutheigenrays = 40\n"
                    "SonarSimChanRespRayTracTrTRMaxnumberofpolareigenrays = 120\n";

// Start and end points in a 200 x 200 x 100 m box with all walls, a flat
// surface and bottom, constant sound speed; the end point lies east and
// north of the start, so its east- and north-wall paths are second crossings
// of its lines (and also a point west and south of the start).
TEST_F(RayTracingTest, IsovelocityBoxMatchesTheImageSources)
{
    ASSERT_NE(make(std::string(kFan) + "SonarSimEnvSoundProfileType = 0\n"), nullptr);
    struct Geometry
    {
        T_FLOAT S[3], E[3];
    };
    const Geometry cases[] = {{{30, 60, 45}, {170, 100, 55}}, {{150, 140, 40}, {40, 70, 60}}};
    for (const Geometry& geo : cases)
    {
        SCOPED_TRACE(geo.S[0]);
        T_FLOAT pfS[3] = {geo.S[0], geo.S[1], geo.S[2]}, pfE[3] = {geo.E[0], geo.E[1], geo.E[2]};
        T_FLOAT* ppfS[1] = {pfS};
        T_FLOAT* ppfE[1] = {pfE};
        EXPECT_EQ(TovixAlgCoreSyssimSonarRayTracingProcess(psRay, ppfS, ppfE, nullptr, nullptr, 1, 1), 0);
        const std::vector<Path> model = imagePaths(pfS, pfE);
        ASSERT_FALSE(model.empty());
        const int iFound = psRay->ppiNumPolarEigenAngles[0][0];
        std::vector<bool> matched(model.size(), false);
        int iChecked = 0;
        for (int l = 0; l < iFound; ++l)
        {
            const T_FLOAT* r = psRay->ppppfPolarEigenAnglesHistory[0][0][l];
            int counts[6];
            for (int k = 0; k < 6; ++k)
                counts[k] = static_cast<int>(r[3 + k]);
            // Images with the same counts (walls met in another order):
            // the nearest in time.
            const Path* p = nullptr;
            size_t iBest = 0;
            for (size_t m = 0; m < model.size(); ++m)
                if (std::equal(counts, counts + 6, model[m].counts) &&
                    (p == nullptr || std::fabs(model[m].time - r[1]) < std::fabs(p->time - r[1])))
                {
                    p = &model[m];
                    iBest = m;
                }
            if (p != nullptr)
                matched[iBest] = true;
            ASSERT_NE(p, nullptr) << "eigenray " << l << " with counts " << counts[0] << counts[1] << counts[2]
                                  << counts[3] << counts[4] << counts[5] << " has no image path";
            SCOPED_TRACE(std::to_string(l) + ": counts " + std::to_string(counts[0]) + std::to_string(counts[1]) +
                         std::to_string(counts[2]) + std::to_string(counts[3]) + std::to_string(counts[4]) +
                         std::to_string(counts[5]));
            EXPECT_NEAR(r[1], p->time, 1e-4);
            EXPECT_NEAR(r[2], p->length, 0.1);
            // Spreading, caustics and grazing angles: for the paths with at
            // most one wall and one surface or bottom reflection.
            if (counts[0] + counts[1] > 1 || counts[2] + counts[3] + counts[4] + counts[5] > 1)
                continue;
            ++iChecked;
            EXPECT_NEAR(r[0] / p->g, 1.0, 0.01);
            EXPECT_EQ(r[9], 0.0f);
            for (int k = 0; k < 6; ++k)
            {
                if (counts[k] == 0)
                    continue;
                const double expected = k < 2 ? p->grazingVertical : k < 4 ? p->grazingX : p->grazingY;
                EXPECT_NEAR(TovixAlgCoreSyssimSonarRayTracingGrazingList(psRay, 0, 0, l, k)[0] / kDeg, expected, 0.1);
            }
        }
        // Every path with at most one wall and at most one surface or
        // bottom reflection, well inside the fan, was found.
        int iExpected = 0;
        for (size_t m = 0; m < model.size(); ++m)
        {
            const Path& p = model[m];
            const int iWalls = p.counts[2] + p.counts[3] + p.counts[4] + p.counts[5];
            if (iWalls > 1 || p.counts[0] + p.counts[1] > 1 || std::fabs(p.theta) > 42.0)
                continue;
            ++iExpected;
            EXPECT_TRUE(matched[m]) << "image path " << p.counts[0] << p.counts[1] << p.counts[2] << p.counts[3]
                                    << p.counts[4] << p.counts[5] << " at " << p.time << " s not found";
        }
        std::printf("start (%g, %g, %g): %d eigenrays found and matched in time, %d of them checked in full, %d "
                    "image paths expected\n",
                    double(pfS[0]), double(pfS[1]), double(pfS[2]), iFound, iChecked, iExpected);
        EXPECT_GE(iChecked, iExpected);
    }
}

// The plot slot is the slot written by the last run; a reader's copy is
// whole while no run swapped since it took the slot.
TEST_F(RayTracingTest, TraceViewsSwapThroughTheSequence)
{
    ASSERT_NE(make(""), nullptr);
    T_FLOAT pfS[3] = {30, 60, 45}, pfE[3] = {170, 100, 55};
    T_FLOAT* ppfS[1] = {pfS};
    T_FLOAT* ppfE[1] = {pfE};
    uint32_t u0 = 0;
    EXPECT_EQ(TovixAlgCoreSyssimSonarRayTracingPlotSlot(psRay, &u0), 1);
    EXPECT_TRUE(TovixAlgCoreSyssimSonarRayTracingPlotSlotValid(psRay, u0));
    TovixAlgCoreSyssimSonarRayTracingProcess(psRay, ppfS, ppfE, nullptr, nullptr, 1, 1);
    EXPECT_FALSE(TovixAlgCoreSyssimSonarRayTracingPlotSlotValid(psRay, u0));
    uint32_t u1 = 0;
    EXPECT_EQ(TovixAlgCoreSyssimSonarRayTracingPlotSlot(psRay, &u1), 0);
    // The published slot holds the fan: its first xy trace starts at S.
    const long i0 = TovixAlgCoreSyssimSonarRayTracingIndexXY(psRay, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(psRay->ppppppfRayTracesXY[i0], pfS[0]);
    EXPECT_TRUE(TovixAlgCoreSyssimSonarRayTracingPlotSlotValid(psRay, u1));
    TovixAlgCoreSyssimSonarRayTracingProcess(psRay, ppfS, ppfE, nullptr, nullptr, 1, 1);
    EXPECT_EQ(TovixAlgCoreSyssimSonarRayTracingPlotSlot(psRay, &u1), 1);
    // Without recording nothing swaps.
    psRay->bEnableRayTracesPlot = 0;
    TovixAlgCoreSyssimSonarRayTracingPlotSlot(psRay, &u1);
    TovixAlgCoreSyssimSonarRayTracingProcess(psRay, ppfS, ppfE, nullptr, nullptr, 1, 1);
    EXPECT_TRUE(TovixAlgCoreSyssimSonarRayTracingPlotSlotValid(psRay, u1));
    EXPECT_GT(psRay->ppiNumPolarEigenAngles[0][0], 0);
}

// Steps, ranges and counts that would divide by zero or size negative
// buffers are refused at init with a message.
TEST_F(RayTracingTest, UnusableSettingsAreRefused)
{
    const char* const apcKeys[] = {
        "Maximumrangestepsize[m] = 0", "Minimumrangestepsize[m] = 0",   "Azimuthanglestepsize[deg] = 0",
        "Polaranglestepsize[deg] = 0", "Maxnumberofpolareigenrays = 0", "Orderpolar = -1",
        "Minimuminitialazimuthangle[deg] = 90\nSonarSimChanRespRayTracTrTRMaximuminitialazimuthangle[deg] = 90",
        "Polaranglestepsizeforspreadingloss[deg] = 0", "Maximumsoundspeedgradient|dc(z)/dz| = 0",
    };
    for (const char* pcKey : apcKeys)
    {
        SCOPED_TRACE(pcKey);
        MessageCapture messages;
        EXPECT_EQ(make(std::string("SonarSimChanRespRayTracTrTR") + pcKey + "\n"), nullptr);
        EXPECT_TRUE(messages.contains("step sizes, angle ranges or counts unusable", 3)) << messages.dump();
        release();
    }
}

// Munk profile (the adaptive steps: 1 m first, then 10 to 200 m by the
// gradient): a ray from 100 m at +2 deg traced to the lines 1, 2 and 5 km
// away against scipy's solve_ivp of the ray equations: travel time within
// 2e-4 relative, depth within 1 m per 2 km.
TEST_F(RayTracingTest, MunkRayAgainstTheRayEquations)
{
    psList = loadConfig("SonarSimEnvEnvironmentalSizeX[m] = 6000\nSonarSimEnvEnvironmentalSizeY[m] = 200\n"
                        "SonarSimEnvEnvironmentalSizeZ[m] = 4000\nSonarSimEnvSoundProfileType = 5\n");
    psEnv = TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psRootProfiler, psList, "Env", "Environment", "SonarSim", 512,
                                                   250000.0f, 1024);
    ASSERT_NE(psEnv, nullptr);
    psRay = TovixAlgCoreSyssimSonarRayTracingInit(psRoot, psRootProfiler, psEnv, psList, "RayTracTrTR", "Munk",
                                                  "SonarSimChanResp", 512, 250000.0f, 1, 1);
    ASSERT_NE(psRay, nullptr);
    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/munk_ref.py");
    const T_FLOAT S[3] = {100.0f, 100.0f, 100.0f};
    for (double R : {1000.0, 2000.0, 5000.0})
    {
        SCOPED_TRACE(R);
        const T_FLOAT E[3] = {static_cast<T_FLOAT>(100.0 + R), 100.0f, 500.0f};
        T_FLOAT fDepth = 0.0f;
        T_FLOAT afRecord[TOVIX_RAY_RECORD_SIZE] = {};
        ASSERT_EQ(TovixAlgCoreSyssimSonarRayTracingTraceRZ(psRay, &fDepth, nullptr, afRecord, nullptr, nullptr, nullptr,
                                                           nullptr, S, E, 0.0f, -1, static_cast<T_FLOAT>(2.0 * kDeg), 'z'),
                  0);
        char args[96];
        std::snprintf(args, sizeof(args), " 100 2 %.1f", R);
        double z = 0.0, t = 0.0;
        ASSERT_EQ(std::sscanf(runPythonScript(script, m_folder + "munk_ref.py", "ray " + m_folder + args).c_str(),
                              "%lf %lf", &z, &t),
                  2);
        std::printf("Munk, %.0f m: depth %.3f m (ODE %.3f), time %.6f s (ODE %.6f, %.1e relative)\n", R,
                    double(fDepth), z, double(afRecord[1]), t, (double(afRecord[1]) - t) / t);
        EXPECT_NEAR(fDepth, z, R / 2000.0);
        EXPECT_NEAR(afRecord[1], t, 2e-4 * t);
        EXPECT_EQ(afRecord[4], 0.0f);  // no surface reflection on the way
    }
}

// More azimuth eigenrays allowed than azimuths traced (the tables get a row
// for each), a steep polar fan with depth-crossing ('R') rays, traces on and
// off: the runs stay inside their buffers (the sanitizer build watches) and
// every record is finite.
TEST_F(RayTracingTest, SmallGridsAndSteepFansStayInBounds)
{
    for (const char* pcPlot : {"1", "0"})
    {
        SCOPED_TRACE(pcPlot);
        ASSERT_NE(make(std::string("SonarSimChanRespRayTracTrTRMinimuminitialazimuthangle[deg] = 10\n"
                                   "SonarSimChanRespRayTracTrTRMaximuminitialazimuthangle[deg] = 20\n"
                                   "SonarSimChanRespRayTracTrTRAzimuthanglestepsize[deg] = 5\n"
                                   "SonarSimChanRespRayTracTrTRMaxnumberofazimutheigenrays = 8\n"
                                   "SonarSimChanRespRayTracTrTRMinimuminitialpolarangle[deg] = -80\n"
                                   "SonarSimChanRespRayTracTrTRMaximuminitialpolarangle[deg] = 80\n"
                                   "SonarSimChanRespRayTracTrTRPolaranglestepsize[deg] = 4\n"
                                   "SonarSimChanRespRayTracTrTROrderpolar = 3\n"
                                   "SonarSimChanRespRayTracTrTRMaxnumberofpolareigenrays = 30\n"
                                   "SonarSimChanRespRayTracTrTREnableRayTracesPlot = ") +
                           pcPlot + "\n"),
                  nullptr);
        EXPECT_EQ(psRay->iNumAzimuthAngles, 2);
        EXPECT_EQ(psRay->iNumAzimuthRows, 8);
        T_FLOAT pfS[3] = {20, 20, 40}, pfE[3] = {180, 50, 60};  // azimuth 10.6 deg
        T_FLOAT* ppfS[1] = {pfS};
        T_FLOAT* ppfE[1] = {pfE};
        TovixAlgCoreSyssimSonarRayTracingProcess(psRay, ppfS, ppfE, nullptr, nullptr, 1, 1);
        EXPECT_GE(psRay->iNumAzimuthEigenrays, 1);
        for (int k = 0; k < psRay->iNumAzimuthEigenrays; ++k)
            for (int m = 0; m < psRay->iNumPolarAngles; ++m)
                for (int u = 0; u < psRay->iOrderPolar; ++u)
                    ASSERT_TRUE(std::isfinite(psRay->pppfPolarRValues[k][m][u]));
        for (int l = 0; l < psRay->ppiNumPolarEigenAngles[0][0]; ++l)
            for (int f = 0; f < TOVIX_RAY_RECORD_SIZE; ++f)
                ASSERT_TRUE(std::isfinite(psRay->ppppfPolarEigenAnglesHistory[0][0][l][f])) << l << " " << f;
        EXPECT_GT(psRay->ppiNumPolarEigenAngles[0][0], 0);
        release();
    }
}

}  // namespace

}  // namespace core_syssim_sonar_ray_tracing_test
