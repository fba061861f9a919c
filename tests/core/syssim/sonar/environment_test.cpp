// Environment: defaults and the range checks with their warnings, the
// bottom relief against scipy's RegularGridInterpolator (1e-4 m), malformed
// relief files falling back to a flat bottom, boundary queries, targets
// made from the file and moved per frame, init failures freeing what they
// made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/surface.h"
#include "core/syssim/sonar/target.h"
#include "core_root_fixture.h"

namespace core_syssim_sonar_environment_test {

namespace
{

typedef tTovixAlgCoreSyssimSonarEnvironment tEnv;

class EnvironmentTest : public CoreRootTest
{
protected:
    tEnv* init(const std::string& text)
    {
        writeConfigFile("syssim.ini", text);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        tEnv* ps = TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psRootProfiler, psList, "Env",
                                                          "Environment discribing module", "SonarSim", 1024,
                                                          250000.0f, 2048);
        TovixAlgCoreConfigFree(psList);
        return ps;
    }
    std::string reliefKeys(const std::string& name) const
    {
        return "SonarSimEnvBottomenabled = 1\nSonarSimEnvCommonPathbottomsurface = \"" + m_folder +
               "\"\nSonarSimEnvBottomsurfacefilename = \"" + name + "\"\n";
    }
};

TEST_F(EnvironmentTest, DefaultsWithoutFile)
{
    MessageCapture messages;
    tEnv* ps = TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psRootProfiler, nullptr, "Env", "Environment",
                                                      "SonarSim", 1024, 250000.0f, 2048);
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->pcPrefix, "SonarSimEnv");
    EXPECT_EQ(ps->iNumProfileDepths, 501);
    EXPECT_EQ(ps->fProfileDepthStep, 1.0f);
    EXPECT_NEAR(ps->pfSoundSpeedProfile[0], 1548.521, 0.01);
    EXPECT_EQ(ps->fSurfaceThreshold, 10.0f);
    EXPECT_EQ(ps->piBottomRes[0], 128);
    EXPECT_EQ(ps->bBottomenabled, 0);
    EXPECT_EQ(ps->ppfBottomReliefZ[127][127], 500.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, 100.0f, 200.0f, 'B'), 500.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, 100.0f, 200.0f, 'S'), 0.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, 100.0f, 200.0f, 'X'), -1.0f);
    EXPECT_EQ(messages.count("reading the file with bottom surface failed!", 2), 1);
    ASSERT_EQ(ps->iNumberOfTargets, 1);
    EXPECT_EQ(ps->ppsTargets[0]->pfCurrPos[0], 250.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// The range checks, in the order and with the values of their warnings.
TEST_F(EnvironmentTest, RangeChecksReplaceValuesWithWarnings)
{
    MessageCapture messages;
    tEnv* ps = init(
        "SonarSimEnvEnvironmentalSizeX[m] = 0.5\nSonarSimEnvEnvironmentalSizeZ[m] = -3\n"
        "SonarSimEnvEnvironmentalSizeY[m] = 1e9\n"
        "SonarSimEnvMinimumShippingActivity = 0.6\nSonarSimEnvMaximumShippingActivity = 0.4\n"
        "SonarSimEnvCurrentShippingActivity = 0.9\n"
        "SonarSimEnvMinimumWindSpeed[m/s] = -2\nSonarSimEnvMaximumWindSpeed[m/s] = 0\n"
        "SonarSimEnvCurrentWindSpeed[m/s] = 0\n"
        "SonarSimEnvMaximumNumberOfTargets = 0\nSonarSimEnvNumberOfTargets = 3\n"
        "SonarSimEnvMaximumNumberOfWaypoints = -4\nSonarSimEnvSurfaceGraphResolutionX = 0\n"
        "SonarSimEnvWavesscalingfactor = 9\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->pfEnvSize[0], 500.0f);
    EXPECT_EQ(ps->pfEnvSize[1], 500.0f);
    EXPECT_EQ(ps->pfEnvSize[2], 500.0f);
    EXPECT_EQ(messages.count("x-size of the environment can not be less than one! Set to 500m.", 2), 1);
    EXPECT_EQ(messages.count("z-size of the environment can not be less than one! Set to 500m.", 2), 1);
    EXPECT_EQ(messages.count("y-size of the environment", 2), 1);
    EXPECT_EQ(ps->fMaximumShippingActivity, 0.6f);
    EXPECT_EQ(ps->fCurrentShippingActivity, 0.6f);
    EXPECT_EQ(messages.count("Maxmimum shipping activity (0.400000) lower than minimum shipping activity (0.600000). "
                             "Set to 0.600000.",
                             2),
              1);
    EXPECT_EQ(messages.count("Current shipping activity (0.900000) exceeds maximum shipping activity. Reduced to "
                             "0.600000.",
                             2),
              1);
    EXPECT_EQ(messages.count("Minimum wind speed (-2.000000) lower 0 m/s. Set to zero.", 2), 1);
    // A wind maximum of 0: no surface band, not 0/0.
    EXPECT_EQ(ps->fSurfaceThreshold, 0.0f);
    EXPECT_EQ(ps->iMaximumNumberOfTargets, 1);
    EXPECT_EQ(ps->iNumberOfTargets, 1);
    EXPECT_EQ(messages.count("Number of targets (3) exceeds maximum number of targets. Reduced to 1.", 2), 1);
    EXPECT_EQ(ps->iMaximumNumberOfWaypoints, 1);
    EXPECT_EQ(ps->piSurfaceRes[0], 128);
    EXPECT_TRUE(std::isfinite(ps->fSurfaceGridStepX));
    EXPECT_EQ(ps->fWavesScalingFactor, 5.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// 'B' queries on a ramp-and-sine relief against scipy, within 1e-4 m.
TEST_F(EnvironmentTest, ReliefLookupsMatchScipy)
{
    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/relief_ref.py");
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(runPythonScript(script, m_folder + "relief_ref.py", m_folder + " 9 13 400 300 100 40"), "ok\n");
    tEnv* ps = init(reliefKeys("relief.txt") +
                    "SonarSimEnvEnvironmentalSizeX[m] = 400\nSonarSimEnvEnvironmentalSizeY[m] = 300\n"
                    "SonarSimEnvEnvironmentalSizeZ[m] = 100\nSonarSimEnvBottomThreshold = 40\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bBottomenabled, 1);
    ASSERT_EQ(ps->piBottomRes[0], 9);
    ASSERT_EQ(ps->piBottomRes[1], 13);
    const std::vector<double> q = readRawValues<double>(m_folder + "q.f64");
    const std::vector<double> depth = readRawValues<double>(m_folder + "depth.f64");
    ASSERT_EQ(q.size(), 2 * depth.size());
    double dWorst = 0.0;
    for (size_t k = 0; k < depth.size(); ++k)
    {
        const float d = TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, float(q[2 * k]), float(q[2 * k + 1]),
                                                                          'B');
        dWorst = std::max(dWorst, std::fabs(d - depth[k]));
        ASSERT_NEAR(d, depth[k], 1e-4) << q[2 * k] << ", " << q[2 * k + 1];
    }
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// v = 0 puts the bottom at size z, v = 1 at the threshold.
TEST_F(EnvironmentTest, ReliefValuesZeroAndOneMapToSizeAndThreshold)
{
    writeConfigFile("flat.txt", "2, 2, 0, 0,\n1, 1,\n");
    tEnv* ps = init(reliefKeys("flat.txt"));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->ppfBottomReliefZ[0][1], 500.0f);
    EXPECT_EQ(ps->ppfBottomReliefZ[1][0], 480.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, 499.0f, 10.0f, 'B'), 480.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// Malformed relief files: a warning naming the file, a flat bottom at size
// z, the bottom switched off; never a read beyond the announced grid.
TEST_F(EnvironmentTest, MalformedReliefFilesFallBackToAFlatBottom)
{
    const char* files[] = {
        "",
        "3",
        "0, 4, ",
        "-2, 4, 1, 1",
        "5000, 1, 1",
        "2000, 2000, 1",
        "2, 2, 0.5, 0.5, 0.5",
        "2, 2, 0.5, 0.5, nan, 0.5",
        "2, 2, 0.5, x, 0.5, 0.5",
        "2147483647, 2147483647, 1",
    };
    for (const char* pcText : files)
    {
        SCOPED_TRACE(pcText);
        MessageCapture messages;
        writeConfigFile("bad.txt", pcText);
        tEnv* ps = init(reliefKeys("bad.txt"));
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bBottomenabled, 0);
        EXPECT_EQ(ps->piBottomRes[0], 128);
        EXPECT_EQ(ps->piBottomRes[1], 128);
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, 10.0f, 10.0f, 'B'), 500.0f);
        EXPECT_EQ(messages.count("reading the file with bottom surface failed!", 2), 1);
        EXPECT_EQ(messages.count("bad.txt", 2), 1);
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
    }
}

// Targets from the file move once per frame; reset puts them back.  Wind
// edits set their change flags in the frame they are seen.
TEST_F(EnvironmentTest, TargetsMoveAndResetWithTheEnvironment)
{
    tEnv* ps = init(
        "SonarSimEnvNumberOfTargets = 2\nSonarSimEnvMaximumNumberOfWaypoints = 2\n"
        "SonarSimEnvTarget1LoopType = 0\nSonarSimEnvTarget1NumberOfWaypoints = 2\n"
        "SonarSimEnvTarget1Wp0PosX[m] = 10\nSonarSimEnvTarget1Wp0PosY[m] = 10\nSonarSimEnvTarget1Wp0PosZ[m] = 20\n"
        "SonarSimEnvTarget1Wp1PosX[m] = 30\nSonarSimEnvTarget1Wp1PosY[m] = 10\nSonarSimEnvTarget1Wp1PosZ[m] = 20\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumberOfTargets, 2);
    EXPECT_EQ(ps->ppsTargets[0]->iTargetIndex, 0);
    EXPECT_EQ(ps->ppsTargets[1]->iTargetIndex, 1);
    EXPECT_EQ(ps->ppsTargets[0]->pfCurrPos[0], 250.0f);  // no keys: the default start
    TovixAlgCoreSyssimSonarEnvironmentReset(ps);
    const double d = 1024.0 * 5.0 / 250000.0;
    for (int t = 0; t < 100; ++t)
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
    EXPECT_NEAR(ps->ppsTargets[1]->pfCurrPos[0], 10.0 + 100 * d, 1e-4);
    EXPECT_EQ(ps->ppsTargets[0]->pfCurrPos[0], 250.0f);
    ps->fCurrentWindSpeed = 20.0f;
    TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
    EXPECT_EQ(ps->bWindSpeedChanged, 1);
    EXPECT_EQ(ps->fPreviousWindSpeed, 20.0f);
    TovixAlgCoreSyssimSonarEnvironmentReset(ps);
    EXPECT_EQ(ps->ppsTargets[1]->pfCurrPos[0], 10.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// 2,000 frames of the whole sea (moving surface, a wind change made in two
// successive frames): the spectrum is rebuilt once, in the frame after the
// second change, and a marine mammal going back and forth (InfBw) through
// three way points below the waves is where the closed form puts it, within
// 1 mm in every frame: position = way point + n * (F * v / fs) * direction
// (25 m/s, so that both turns fall inside the run)
// on each leg, the snap onto a way point in the frame after the reach, one
// frame standing at the turn.
TEST_F(EnvironmentTest, TwoThousandFramesOfTheSeaKeepTargetAndSurfaceOnTime)
{
    const double w[3][3] = {{10.0, 10.0, 20.0}, {25.3, 18.1, 31.9}, {12.2, 40.9, 55.5}};
    std::string text = "SonarSimEnvSurfaceenabled = 1\nSonarSimEnvSurfaceGraphResolutionX = 32\n"
                       "SonarSimEnvSurfaceGraphResolutionY = 32\nSonarSimEnvNumberOfTargets = 1\n"
                       "SonarSimEnvMaximumNumberOfWaypoints = 3\nSonarSimEnvTarget0LoopType = 2\n"
                       "SonarSimEnvTarget0TargetType = 0\nSonarSimEnvTarget0NumberOfWaypoints = 3\n";
    for (int i = 0; i < 3; ++i)
    {
        const std::string p = "SonarSimEnvTarget0Wp" + std::to_string(i);
        char pcLine[200];
        std::snprintf(pcLine, sizeof(pcLine), "%sPosX[m] = %.1f\n%sPosY[m] = %.1f\n%sPosZ[m] = %.1f\n%sVel[m/s] = 25\n",
                      p.c_str(), w[i][0], p.c_str(), w[i][1], p.c_str(), w[i][2], p.c_str());
        text += pcLine;
    }
    tEnv* ps = init(text);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSurface, nullptr);
    tTovixAlgCoreSyssimSonarTarget* psT = ps->ppsTargets[0];
    TovixAlgCoreSyssimSonarEnvironmentReset(ps);

    // The closed form, with the waypoints as the target holds them (float).
    double wp[3][3];
    for (int i = 0; i < 3; ++i)
        for (int a = 0; a < 3; ++a)
            wp[i][a] = psT->ppfWaypointPos[i][a];
    auto dist = [&](int i, int k) {
        return std::sqrt((wp[k][0] - wp[i][0]) * (wp[k][0] - wp[i][0]) + (wp[k][1] - wp[i][1]) * (wp[k][1] - wp[i][1]) +
                         (wp[k][2] - wp[i][2]) * (wp[k][2] - wp[i][2]));
    };
    const double d = static_cast<double>(1024.0f * 25.0f / 250000.0f);
    const double l0 = dist(0, 1), l1 = dist(1, 2);
    for (double l : {l0, l1})
    {
        const double f = l / d - 0.5 - std::floor(l / d - 0.5);
        ASSERT_GT(f, 0.02);  // away from a tie of the reach test
        ASSERT_LT(f, 0.98);
    }
    const int n0 = static_cast<int>(std::ceil(l0 / d - 0.5)), n1 = static_cast<int>(std::ceil(l1 / d - 0.5));
    const int P = 2 * (n0 + n1 + 1);
    auto along = [&](int i, int k, double s, double* p) {
        const double l = dist(i, k);
        for (int a = 0; a < 3; ++a)
            p[a] = wp[i][a] + s * (wp[k][a] - wp[i][a]) / l;
    };
    auto closedForm = [&](int t, double* p) {
        const int q = t % P;
        if (q <= n0)
            along(0, 1, q * d, p);
        else if (q <= n0 + n1)
            along(1, 2, (q - n0) * d, p);
        else if (q == n0 + n1 + 1)
            along(2, 1, 0.0, p);
        else if (q <= n0 + 2 * n1 + 1)
            along(2, 1, (q - (n0 + n1 + 1)) * d, p);
        else
            along(1, 0, (q - (n0 + 2 * n1 + 1)) * d, p);
    };
    ASSERT_LT(P, 2000);  // both turns and a second pass inside the run

    const int iStart = ps->psSurface->iSpectrumCount;
    double dWorst = 0.0;
    for (int t = 1; t <= 2000; ++t)
    {
        if (t == 700)
            ps->fCurrentWindSpeed = 10.0f;
        if (t == 701)
            ps->fCurrentWindSpeed = 12.0f;
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
        EXPECT_EQ(ps->psSurface->iSpectrumCount - iStart, t < 702 ? 0 : 1) << "frame " << t;
        double p[3];
        closedForm(t, p);
        double e = 0.0;
        for (int a = 0; a < 3; ++a)
            e += (psT->pfCurrPos[a] - p[a]) * (psT->pfCurrPos[a] - p[a]);
        e = std::sqrt(e);
        dWorst = std::max(dWorst, e);
        ASSERT_LT(e, 1e-3) << "frame " << t;
        // The target stays below the waves, which stay in their band.
        const float s = TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, psT->pfCurrPos[0], psT->pfCurrPos[1], 'S');
        ASSERT_GE(s, 0.0f);
        ASSERT_LE(s, ps->fSurfaceThreshold);
        ASSERT_GT(psT->pfCurrPos[2], s + 1.0f);
    }
    RecordProperty("worst_error_m", std::to_string(dWorst));
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// Targets added and removed from the GUI thread: the GUI's list changes at
// once, the list the frames move at the start of the next frame; a removed
// target stays alive until that frame has let it go, then the GUI frees it.
TEST_F(EnvironmentTest, TargetEditsReachTheFramesAtTheNextFrame)
{
    const std::string text =
        "SonarSimEnvNumberOfTargets = 3\nSonarSimEnvMaximumNumberOfTargets = 4\n"
        "SonarSimEnvMaximumNumberOfWaypoints = 2\nSonarSimEnvTarget2NumberOfWaypoints = 2\n"
        "SonarSimEnvTarget2Wp0PosX[m] = 40\nSonarSimEnvTarget2Wp0PosY[m] = 50\nSonarSimEnvTarget2Wp0PosZ[m] = 60\n"
        "SonarSimEnvTarget2Wp1PosX[m] = 80\nSonarSimEnvTarget2Wp1PosY[m] = 50\nSonarSimEnvTarget2Wp1PosZ[m] = 60\n";
    tEnv* ps = init(text);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumberOfTargets, 3);
    ASSERT_EQ(ps->iNumberOfTargetsGui, 3);
    tTovixAlgCoreSyssimSonarTarget* t[3] = {ps->ppsTargets[0], ps->ppsTargets[1], ps->ppsTargets[2]};
    const float x2 = t[2]->pfCurrPos[0];
    EXPECT_EQ(x2, 40.0f);

    // Removing target 0 of three: the GUI's list at once, with new indices.
    MessageCapture freed;
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(ps, 0), 0);
    EXPECT_EQ(ps->iNumberOfTargetsGui, 2);
    EXPECT_EQ(ps->ppsTargetsGui[0], t[1]);
    EXPECT_EQ(ps->ppsTargetsGui[1], t[2]);
    EXPECT_EQ(t[1]->iTargetIndex, 0);
    EXPECT_EQ(t[2]->iTargetIndex, 1);
    // The frames still hold it: it is not freed before they let it go.
    EXPECT_EQ(ps->iNumberOfTargets, 3);
    EXPECT_EQ(ps->ppsTargets[0], t[0]);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(ps), 0);
    EXPECT_EQ(ps->iNumRemoved, 1);
    TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
    EXPECT_FALSE(freed.contains("Deinit: Tovix.Env.Target0"));
    ASSERT_EQ(ps->iNumberOfTargets, 2);
    EXPECT_EQ(ps->ppsTargets[0], t[1]);
    EXPECT_EQ(ps->ppsTargets[1], t[2]);
    EXPECT_NE(t[2]->pfCurrPos[0], x2);  // moved in that frame
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(ps), 1);
    EXPECT_EQ(ps->iNumRemoved, 0);
    EXPECT_TRUE(freed.contains("Deinit: Tovix.Env.Target0"));

    // Adding: index 2 again, its keys read from the file.
    tTovixAlgCoreSyssimSonarTarget* psNew = TovixAlgCoreSyssimSonarEnvironmentAddTarget(ps);
    ASSERT_NE(psNew, nullptr);
    EXPECT_EQ(psNew->iTargetIndex, 2);
    EXPECT_EQ(psNew->iNumberOfWaypoints, 2);
    EXPECT_EQ(psNew->pfCurrPos[0], 40.0f);
    EXPECT_EQ(ps->iNumberOfTargetsGui, 3);
    EXPECT_EQ(ps->ppsTargetsGui[2], psNew);
    EXPECT_EQ(ps->iNumberOfTargets, 2);
    TovixAlgCoreSyssimSonarEnvironmentReset(ps);  // reset applies them as well
    ASSERT_EQ(ps->iNumberOfTargets, 3);
    EXPECT_EQ(ps->ppsTargets[2], psNew);
    // A fourth without keys in the file (defaults); a fifth over the maximum.
    ASSERT_NE(TovixAlgCoreSyssimSonarEnvironmentAddTarget(ps), nullptr);
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentAddTarget(ps), nullptr);
    EXPECT_TRUE(messages.contains("Maximum number of targets (4) reached.", TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(ps, -1), -1);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(ps, 4), -1);
    TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
    EXPECT_EQ(ps->iNumberOfTargets, 4);

    // Edits still waiting at free (no frame ran since) are applied and freed
    // there: the fixture finds nothing left.
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(ps, 3), 0);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(ps, 0), 0);
    ASSERT_NE(TovixAlgCoreSyssimSonarEnvironmentAddTarget(ps), nullptr);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// Edits pile up without loss while no frame runs, until the mailbox is
// full: then the edit is refused as a whole and nothing changes.
TEST_F(EnvironmentTest, TargetEditsWaitingForAFrameAreKeptUntilTheMailboxIsFull)
{
    tEnv* ps = init("SonarSimEnvNumberOfTargets = 1\nSonarSimEnvMaximumNumberOfTargets = 1\n");
    ASSERT_NE(ps, nullptr);
    const int iSlots = ps->sTargetCommands.iNumSlots;
    ASSERT_GE(iSlots, 4);
    int iPosted = 0;
    std::vector<tTovixAlgCoreSyssimSonarTarget*> made;
    while (iPosted < iSlots)
    {
        ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(ps, 0), 0);
        made.push_back(TovixAlgCoreSyssimSonarEnvironmentAddTarget(ps));
        ASSERT_NE(made.back(), nullptr);
        iPosted += 2;
    }
    tTovixAlgCoreSyssimSonarTarget* psShown = ps->ppsTargetsGui[0];
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(ps, 0), TOVIX_COMMAND_MAILBOX_FULL);
    EXPECT_EQ(ps->iNumberOfTargetsGui, 1);
    EXPECT_EQ(ps->ppsTargetsGui[0], psShown);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(ps), 0);
    // One frame applies them all, in order: the last target added is the one left.
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(ps), iSlots);
    ASSERT_EQ(ps->iNumberOfTargets, 1);
    EXPECT_EQ(ps->ppsTargets[0], made.back());
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(ps), iSlots / 2);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// Way-point edits posted from the GUI thread reach the target at the next
// frame start, each whole: a set changes only the fields it names (a depth
// the frames corrected stays), an insertion shifts the arrays in one go; an
// edit posted after its target's removal is dropped; without frames an edit
// may be applied at once.
TEST_F(EnvironmentTest, WayPointEditsReachTheTargetWholeAtTheNextFrame)
{
    const std::string text =
        "SonarSimEnvNumberOfTargets = 2\nSonarSimEnvMaximumNumberOfWaypoints = 5\n"
        "SonarSimEnvTarget0NumberOfWaypoints = 3\nSonarSimEnvTarget0Wp0Vel[m/s] = 0\n"
        "SonarSimEnvTarget0Wp1PosX[m] = 10\nSonarSimEnvTarget0Wp1PosY[m] = 20\nSonarSimEnvTarget0Wp1PosZ[m] = 30\n"
        "SonarSimEnvTarget0Wp1Vel[m/s] = 4\n"
        "SonarSimEnvTarget0Wp2PosX[m] = 40\nSonarSimEnvTarget0Wp2PosY[m] = 50\nSonarSimEnvTarget0Wp2PosZ[m] = 60\n";
    tEnv* ps = init(text);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSyssimSonarTarget* t = ps->ppsTargets[0];
    auto edit = [t](T_INT iOp, T_INT iIndex) {
        tTovixAlgCoreSyssimSonarWaypointEdit s{};
        s.psTarget = t;
        s.iOp = iOp;
        s.iIndex = iIndex;
        return s;
    };
    tTovixAlgCoreSyssimSonarWaypointEdit sSet = edit(TOVIX_SONAR_WAYPOINT_SET, 1);
    sSet.iFields = TOVIX_SONAR_WAYPOINT_X | TOVIX_SONAR_WAYPOINT_Y | TOVIX_SONAR_WAYPOINT_SPEED;
    sSet.pfPos[0] = 11.0f;
    sSet.pfPos[1] = 21.0f;
    sSet.pfPos[2] = 99.0f;  // not named: stays
    sSet.fSpeed = 7.0f;
    EXPECT_FALSE(TovixAlgCoreSyssimSonarEnvironmentEditsPending(ps));
    ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit(ps, &sSet, false), 0);
    const tTovixAlgCoreSyssimSonarWaypointEdit sInsert = edit(TOVIX_SONAR_WAYPOINT_INSERT, 1);
    ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit(ps, &sInsert, false), 0);
    EXPECT_TRUE(TovixAlgCoreSyssimSonarEnvironmentEditsPending(ps));
    // Nothing has reached the target before the frame.
    EXPECT_EQ(t->iNumberOfWaypoints, 3);
    EXPECT_EQ(t->ppfWaypointPos[1][0], 10.0f);
    TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
    EXPECT_FALSE(TovixAlgCoreSyssimSonarEnvironmentEditsPending(ps));
    ASSERT_EQ(t->iNumberOfWaypoints, 4);
    const float afExpected[4][4] = {
        {t->ppfWaypointPos[0][0], t->ppfWaypointPos[0][1], t->ppfWaypointPos[0][2], 0.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},  // inserted
        {11.0f, 21.0f, 30.0f, 7.0f},
        {40.0f, 50.0f, 60.0f, 5.0f}};
    for (int i = 0; i < 4; ++i)
    {
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(t->ppfWaypointPos[i][a], afExpected[i][a]) << i << ", " << a;
        EXPECT_EQ(t->pfVelocity[i], afExpected[i][3]) << i;
    }

    // Removed, then edited: the frame drops the edit (the target is no
    // longer its to touch).
    tTovixAlgCoreSyssimSonarTarget* psGone = ps->ppsTargets[1];
    const float fX = psGone->ppfWaypointPos[0][0];
    ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(ps, 1), 0);
    tTovixAlgCoreSyssimSonarWaypointEdit sLate = edit(TOVIX_SONAR_WAYPOINT_SET, 0);
    sLate.psTarget = psGone;
    sLate.iFields = TOVIX_SONAR_WAYPOINT_X;
    sLate.pfPos[0] = fX + 1.0f;
    ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit(ps, &sLate, false), 0);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(ps), 2);
    EXPECT_EQ(psGone->ppfWaypointPos[0][0], fX);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(ps), 1);

    // No frames: applied at once.
    const tTovixAlgCoreSyssimSonarWaypointEdit sDrop = edit(TOVIX_SONAR_WAYPOINT_DROP_LAST, 0);
    ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit(ps, &sDrop, true), 0);
    EXPECT_EQ(t->iNumberOfWaypoints, 3);
    EXPECT_FALSE(TovixAlgCoreSyssimSonarEnvironmentEditsPending(ps));
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

// A frame shift or rate it cannot use refuses the environment; nothing is
// left behind (the fixture's teardown checks the memory).
TEST_F(EnvironmentTest, UnusableSetUpIsRefused)
{
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psRootProfiler, nullptr, "Env", "E", "SonarSim", 0,
                                                     250000.0f, 2048),
              nullptr);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psRootProfiler, nullptr, "Env", "E", "SonarSim", 16,
                                                     0.0f, 2048),
              nullptr);
}

}  // namespace

}  // namespace core_syssim_sonar_environment_test
