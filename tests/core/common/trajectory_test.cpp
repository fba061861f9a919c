#include "core/common/trajectory.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_trajectory_test {

namespace
{

const int kF = 64;
const float kFs = 44100.0f;
const double kPi = 3.14159265358979323846;

// One frame's outputs of every source.
struct Frame
{
    explicit Frame(int n) : pos(size_t(n)), step(size_t(n)), gain(size_t(n), -1.0f) {}
    std::vector<tTovixAlgCorePosition3D> pos;
    std::vector<tTovixAlgCorePosition3D> step;
    std::vector<float> gain;
};

double relative(double got, double expected)
{
    return std::fabs(got - expected) / std::max(std::fabs(expected), 1e-30);
}

}  // namespace

class TrajectoryTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonTrajectory* create(const std::string& ini, int iSources = 1)
    {
        tTovixAlgCoreConfig* psConfig = loadConfigText(ini);
        tTovixAlgCoreCommonTrajectory* ps = TovixAlgCoreCommonTrajectoryInit(psRoot, psRootProfiler, psConfig, "",
                                                                             "Ambience", "Amb", kF, kFs, iSources);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    static Frame run(tTovixAlgCoreCommonTrajectory* ps)
    {
        Frame f(ps->iNumSources > 0 ? ps->iNumSources : 1);
        TovixAlgCoreCommonTrajectoryProcess(ps, f.pos.data(), f.step.data(), f.gain.data());
        return f;
    }
};

// Two points 1 m apart, 0 s and 1 s: the step is 1/689 per frame (relative
// 1e-6: one rounding of the step, one of the product), the gain goes
// linearly from -6 dB to 0 dB, and from frame 689 on the source stays at
// x = 1 with zero displacement and the second point's gain.
TEST_F(TrajectoryTest, OneMetreInOneSecondStepsOne689thPerFrame)
{
    tTovixAlgCoreCommonTrajectory* ps =
        create("AmbTrajectMovingSource0NumPos = 2\n"
               "AmbTrajectMovingSource0Pos0X = 0\nAmbTrajectMovingSource0Pos0timeInS = 0\n"
               "AmbTrajectMovingSource0Pos0gainIndB = -6\n"
               "AmbTrajectMovingSource0Pos1X = 1\nAmbTrajectMovingSource0Pos1timeInS = 1\n"
               "AmbTrajectMovingSource0Pos1gainIndB = 0\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumSources, 1);
    EXPECT_EQ(ps->bActive, 1);
    const tTovixAlgCoreCommonTrajectoryMovingSource& s = ps->psMovingSource[0];
    ASSERT_EQ(s.iNumPos, 2);
    EXPECT_EQ(s.psPosition[1].iFrame, 689);
    EXPECT_LT(relative(s.psPosition[0].fDeltaX, 1.0 / 689.0), 1e-6);
    const double g0 = std::pow(10.0, -6.0 / 20.0);
    for (int n = 0; n < 689; ++n)
    {
        const Frame f = run(ps);
        ASSERT_LT(std::fabs(f.pos[0].fX - n / 689.0), 1e-6 * (n / 689.0) + 1e-12) << n;
        ASSERT_EQ(f.pos[0].fY, 0.0f);
        ASSERT_LT(relative(f.step[0].fX, 1.0 / 689.0), 1e-6) << n;
        ASSERT_NEAR(f.gain[0], g0 + (1.0 - g0) * n / 689.0, 1e-6) << n;
        ASSERT_NEAR(f.pos[0].fDistance, n / 689.0, 1e-6);
    }
    for (int n = 689; n < 689 + 50; ++n)
    {
        const Frame f = run(ps);
        ASSERT_EQ(f.pos[0].fX, 1.0f) << n;
        ASSERT_EQ(f.step[0].fX, 0.0f) << n;
        ASSERT_EQ(f.step[0].fDistance, 0.0f) << n;
        ASSERT_EQ(f.gain[0], 1.0f) << n;
    }
    TovixAlgCoreCommonTrajectoryFree(ps);
}

// A first point at 2 s: silent at the origin for the first 1378 frames.
TEST_F(TrajectoryTest, SourceWaitsForItsFirstPoint)
{
    tTovixAlgCoreCommonTrajectory* ps = create(
        "AmbTrajectMovingSource0Pos0X = 3\nAmbTrajectMovingSource0Pos0Y = 4\nAmbTrajectMovingSource0Pos0timeInS = 2\n");
    ASSERT_NE(ps, nullptr);
    for (int n = 0; n < 1378; ++n)
    {
        const Frame f = run(ps);
        ASSERT_EQ(f.gain[0], 0.0f) << n;
        ASSERT_EQ(f.pos[0].fX, 0.0f) << n;
        ASSERT_EQ(f.pos[0].fDistance, 0.0f) << n;
    }
    const Frame f = run(ps);
    EXPECT_EQ(f.gain[0], 1.0f);
    EXPECT_EQ(f.pos[0].fX, 3.0f);
    EXPECT_EQ(f.pos[0].fDistance, 5.0f);
    EXPECT_NEAR(f.pos[0].fAzimuth, std::atan2(4.0, 3.0), 1e-6);
    EXPECT_NEAR(f.pos[0].fPolarAngle, kPi / 2, 1e-6);
    TovixAlgCoreCommonTrajectoryFree(ps);
}

// A looping source, points at 0 s and 1 s, return at 3 s: out from x = 0 to
// 1 in 689 frames, back to 0 by frame 2067 (step -1/1378), gain back to the
// first point's; then the path starts again from frame 0, the same outputs
// bit for bit.
TEST_F(TrajectoryTest, LoopingSourceReturnsAndStartsAgain)
{
    tTovixAlgCoreCommonTrajectory* ps =
        create("AmbTrajectMovingSource0NumPos = 2\nAmbTrajectMovingSource0Loop = true\n"
               "AmbTrajectMovingSource0ReturnToPos0AfterS = 3\n"
               "AmbTrajectMovingSource0Pos0gainIndB = -20\n"
               "AmbTrajectMovingSource0Pos1X = 1\nAmbTrajectMovingSource0Pos1timeInS = 1\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psMovingSource[0].iReturnFrame, 2067);
    std::vector<Frame> first;
    for (int n = 0; n <= 2067; ++n)
        first.push_back(run(ps));
    for (int n = 0; n <= 689; ++n)
        ASSERT_LT(std::fabs(first[n].pos[0].fX - n / 689.0), 1e-6) << n;
    for (int n = 689; n <= 2067; ++n)
    {
        const double d = n - 689;
        ASSERT_LT(std::fabs(first[n].pos[0].fX - (1.0 - d / 1378.0)), 2e-6) << n;
        ASSERT_LT(relative(first[n].step[0].fX, -1.0 / 1378.0), 1e-6) << n;
        ASSERT_NEAR(first[n].gain[0], 1.0 + (0.1 - 1.0) * d / 1378.0, 1e-6) << n;
    }
    EXPECT_LT(std::fabs(first[2067].pos[0].fX), 1e-6);
    for (int n = 0; n <= 2067; ++n)
    {
        const Frame f = run(ps);
        ASSERT_EQ(f.pos[0].fX, first[n].pos[0].fX) << n;
        ASSERT_EQ(f.gain[0], first[n].gain[0]) << n;
    }
    // Reset rewinds to frame 0.
    run(ps);
    EXPECT_EQ(TovixAlgCoreCommonTrajectoryReset(ps), 0);
    EXPECT_EQ(run(ps).pos[0].fX, first[0].pos[0].fX);
    EXPECT_EQ(run(ps).pos[0].fX, first[1].pos[0].fX);
    TovixAlgCoreCommonTrajectoryFree(ps);
}

// Points with equal (or falling) times give the warning and advance one
// frame apart; a looping source whose return time is not after its last
// point returns within one frame.
TEST_F(TrajectoryTest, EqualTimesAdvanceOneFrameApart)
{
    MessageCapture capture;
    tTovixAlgCoreCommonTrajectory* ps =
        create("AmbTrajectMovingSource0NumPos = 3\n"
               "AmbTrajectMovingSource0Pos0timeInS = 0.5\n"
               "AmbTrajectMovingSource0Pos1X = 2\nAmbTrajectMovingSource0Pos1timeInS = 0.5\n"
               "AmbTrajectMovingSource0Pos2X = 4\nAmbTrajectMovingSource0Pos2timeInS = 0.1\n"
               "AmbTrajectMovingSource1Loop = 1\nAmbTrajectMovingSource1ReturnToPos0AfterS = 0\n"
               "AmbTrajectMovingSource1Pos0timeInS = 1\n",
               2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(capture.count("Trajectory: Zero or negative time difference found.", TOVIX_MESSAGE_WARNING), 3);
    const tTovixAlgCoreCommonTrajectoryMovingSource& s = ps->psMovingSource[0];
    EXPECT_EQ(s.psPosition[0].iFrame, 344);
    EXPECT_EQ(s.psPosition[1].iFrame, 345);
    EXPECT_EQ(s.psPosition[2].iFrame, 346);
    EXPECT_EQ(s.psPosition[0].fDeltaX, 2.0f);
    EXPECT_EQ(ps->psMovingSource[1].iReturnFrame, 690);
    std::vector<Frame> frames;
    for (int n = 0; n < 348; ++n)
        frames.push_back(run(ps));
    EXPECT_EQ(frames[344].pos[0].fX, 0.0f);
    EXPECT_EQ(frames[345].pos[0].fX, 2.0f);
    EXPECT_EQ(frames[346].pos[0].fX, 4.0f);
    EXPECT_EQ(frames[347].pos[0].fX, 4.0f);
    for (const Frame& f : frames)
        ASSERT_TRUE(std::isfinite(f.gain[0]) && std::isfinite(f.gain[1]));
    TovixAlgCoreCommonTrajectoryFree(ps);
}

// The last point of a path that does not loop may sit at its own return
// frame (the default return time is one frame): the gain there is the
// point's gain, never 0/0.
TEST_F(TrajectoryTest, NoDivisionByZeroAtTheLastPoint)
{
    tTovixAlgCoreCommonTrajectory* ps =
        create("AmbTrajectMovingSource0Pos0timeInS = 0.002\nAmbTrajectMovingSource0Pos0gainIndB = 6\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->psMovingSource[0].psPosition[0].iFrame, 1);
    ASSERT_EQ(ps->psMovingSource[0].iReturnFrame, 1);
    const float g = std::pow(10.0f, 6.0f / 20.0f);
    EXPECT_EQ(run(ps).gain[0], 0.0f);
    for (int n = 1; n < 5; ++n)
        EXPECT_FLOAT_EQ(run(ps).gain[0], g) << n;
    TovixAlgCoreCommonTrajectoryFree(ps);
}

// Unusable values are refused with a warning and the default is kept; the
// number of positions is limited.
TEST_F(TrajectoryTest, UnusableValuesKeepTheirDefaults)
{
    struct Case
    {
        const char* ini;
        const char* message;
    };
    const Case cases[] = {
        {"AmbTrajectMovingSource0NumPos = 0\n", "Trajectory: AmbTrajectMovingSource0NumPos = 0 is outside 1 .. 65536, using 1."},
        {"AmbTrajectMovingSource0NumPos = 1000000000\n",
         "Trajectory: AmbTrajectMovingSource0NumPos = 1000000000 is outside 1 .. 65536, using 65536."},
        {"AmbTrajectMovingSource0Pos0X = inf\n", "Trajectory: AmbTrajectMovingSource0Pos0X = inf is not a usable value, using 0."},
        {"AmbTrajectMovingSource0Pos0Y = 1e30\n", "Trajectory: AmbTrajectMovingSource0Pos0Y = 1e+30 is not a usable value, using 0."},
        {"AmbTrajectMovingSource0Pos0gainIndB = 1000\n",
         "Trajectory: AmbTrajectMovingSource0Pos0gainIndB = 1000 is not a usable value, using 0 dB."},
        {"AmbTrajectMovingSource0Pos0timeInS = -inf\n",
         "Trajectory: AmbTrajectMovingSource0Pos0timeInS = -inf is not a usable value, using 0."},
    };
    for (const Case& c : cases)
    {
        MessageCapture capture;
        tTovixAlgCoreCommonTrajectory* ps = create(c.ini);
        ASSERT_NE(ps, nullptr) << c.ini;
        EXPECT_TRUE(capture.contains(c.message, TOVIX_MESSAGE_WARNING)) << capture.dump();
        for (int n = 0; n < 3; ++n)
        {
            const Frame f = run(ps);
            EXPECT_TRUE(std::isfinite(f.pos[0].fX) && std::isfinite(f.pos[0].fY) && std::isfinite(f.gain[0]) &&
                        std::isfinite(f.pos[0].fDistance))
                << c.ini;
        }
        TovixAlgCoreCommonTrajectoryFree(ps);
    }
}

// Without a configuration there are no sources and process writes nothing;
// null outputs are skipped.
TEST_F(TrajectoryTest, WithoutConfigurationThereAreNoSources)
{
    MessageCapture capture;
    tTovixAlgCoreCommonTrajectory* ps =
        TovixAlgCoreCommonTrajectoryInit(psRoot, nullptr, nullptr, "Moving", "x", "", kF, kFs, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("Trajectory: No configuration found.", TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(ps->iNumSources, 0);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Moving");
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(ps->psMemManagement), "trajectory (x)");
    float pfGains[3] = {7.0f, 7.0f, 7.0f};
    TovixAlgCoreCommonTrajectoryProcess(ps, nullptr, nullptr, pfGains);
    EXPECT_EQ(pfGains[0], 7.0f);
    EXPECT_EQ(TovixAlgCoreCommonTrajectoryReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonTrajectoryFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonTrajectoryInit(psRoot, nullptr, nullptr, "", "", "", kF, kFs, -1), nullptr);

    ps = create("AmbTrajectMovingSource1Pos0Z = 2\n", 2);
    ASSERT_NE(ps, nullptr);
    float pfTwo[2] = {0.0f, 0.0f};
    tTovixAlgCorePosition3D asPos[2] = {};
    TovixAlgCoreCommonTrajectoryProcess(ps, asPos, nullptr, nullptr);
    TovixAlgCoreCommonTrajectoryProcess(ps, nullptr, nullptr, pfTwo);
    EXPECT_EQ(asPos[1].fZ, 2.0f);
    EXPECT_EQ(asPos[1].fPolarAngle, 0.0f);
    EXPECT_EQ(pfTwo[0], 1.0f);
    TovixAlgCoreCommonTrajectoryFree(ps);
}

}  // namespace core_common_trajectory_test
