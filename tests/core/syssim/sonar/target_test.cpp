// Targets: the motion against its closed form (position after n frames =
// way point + n * (F * v / fs) * direction, the snap to a way point in the
// frame after it is reached, a pause frame where InfBw turns), loop types,
// the depth rules of ships, mammals and submarines, the way-point edits and
// the guards (capacity below one, counts out of range, values that are not
// numbers, two way points on one spot).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/target.h"
#include "core_root_fixture.h"

namespace core_syssim_sonar_target_test {

namespace
{

typedef tTovixAlgCoreSyssimSonarTarget tTarget;

const int kF = 1024;
const float kFs = 48000.0f;

struct Vec
{
    double x, y, z;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double norm(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

class TargetTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        env.pfEnvSize = size;
        env.bBottomenabled = 0;
    }

    // Way points as (x, y, z, v); pcExtra adds keys behind the target prefix.
    tTarget* make(const std::vector<std::vector<float>>& wps, int iLoop, int iType = 0, int iMaxWp = 8,
                  const std::string& extra = "")
    {
        std::string text = "SonarSimEnvTarget0LoopType = " + std::to_string(iLoop) + "\n" +
                           "SonarSimEnvTarget0TargetType = " + std::to_string(iType) + "\n";
        if (!wps.empty())
            text += "SonarSimEnvTarget0NumberOfWaypoints = " + std::to_string(wps.size()) + "\n";
        for (size_t i = 0; i < wps.size(); ++i)
        {
            const std::string p = "SonarSimEnvTarget0Wp" + std::to_string(i);
            text += p + "PosX[m] = " + std::to_string(wps[i][0]) + "\n" + p + "PosY[m] = " +
                    std::to_string(wps[i][1]) + "\n" + p + "PosZ[m] = " + std::to_string(wps[i][2]) + "\n" + p +
                    "Vel[m/s] = " + std::to_string(wps[i][3]) + "\n";
        }
        text += extra;
        writeConfigFile("syssim.ini", text);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        tTarget* ps = TovixAlgCoreSyssimSonarTargetInit(psRoot, psRootProfiler, psList, &env, "Target0", "Target 0",
                                                        "SonarSimEnv", kF, kFs, 2048, iMaxWp, 1, 0);
        TovixAlgCoreConfigFree(psList);
        if (ps != nullptr)
            TovixAlgCoreSyssimSonarTargetReset(ps);
        return ps;
    }

    static Vec pos(const tTarget* ps) { return {ps->pfCurrPos[0], ps->pfCurrPos[1], ps->pfCurrPos[2]}; }
    static Vec wp(const std::vector<float>& w) { return {w[0], w[1], w[2]}; }

    float size[3] = {500.0f, 500.0f, 500.0f};
    tTovixAlgCoreSyssimSonarEnvironment env{};
};

// The step the target takes at 5 m/s, as it computes it (single precision).
double stepOf(float v)
{
    return static_cast<double>(static_cast<float>(kF) * v / kFs);
}

// Moving frames on a leg of length l with step d: the first n with l - n d <= d / 2.
int framesOnLeg(double l, double d)
{
    return static_cast<int>(std::ceil(l / d - 0.5));
}

// 2,000 frames back and forth through three way points: every frame within
// 1 mm of the closed form.
TEST_F(TargetTest, InfBwFollowsTheClosedFormForTwoThousandFrames)
{
    const std::vector<std::vector<float>> wps = {
        {10.0f, 10.0f, 20.0f, 5.0f}, {25.3f, 18.1f, 31.9f, 5.0f}, {12.2f, 40.9f, 55.5f, 5.0f}};
    tTarget* ps = make(wps, 2);
    ASSERT_NE(ps, nullptr);
    const double d = stepOf(5.0f);
    const Vec w0 = wp(wps[0]), w1 = wp(wps[1]), w2 = wp(wps[2]);
    const double l0 = norm(w1 - w0), l1 = norm(w2 - w1);
    // Lengths away from a tie of the reach test.
    for (double l : {l0, l1})
    {
        const double f = l / d - 0.5 - std::floor(l / d - 0.5);
        ASSERT_GT(f, 0.02);
        ASSERT_LT(f, 0.98);
    }
    const int n0 = framesOnLeg(l0, d), n1 = framesOnLeg(l1, d);
    const int P = 2 * (n0 + n1 + 1);
    ASSERT_LT(P, 2000);  // both turns and a second pass in the run
    const Vec u01 = (1.0 / l0) * (w1 - w0), u12 = (1.0 / l1) * (w2 - w1);
    auto closedForm = [&](int t) -> Vec {
        const int p = t % P;
        if (p <= n0)
            return w0 + (p * d) * u01;
        if (p <= n0 + n1)
            return w1 + ((p - n0) * d) * u12;
        if (p == n0 + n1 + 1)
            return w2;
        if (p <= n0 + 2 * n1 + 1)
            return w2 + (-(p - (n0 + n1 + 1)) * d) * u12;
        return w1 + (-(p - (n0 + 2 * n1 + 1)) * d) * u01;
    };
    double dWorst = 0.0;
    for (int t = 1; t <= 2000; ++t)
    {
        TovixAlgCoreSyssimSonarTargetProcess(ps);
        const double e = norm(pos(ps) - closedForm(t));
        dWorst = std::max(dWorst, e);
        ASSERT_LT(e, 1e-3) << "frame " << t;
    }
    RecordProperty("worst_error_m", std::to_string(dWorst));
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
}

// Once stops exactly on the last way point; InfFw jumps back to way point 0.
TEST_F(TargetTest, OnceStopsOnTheLastWayPointAndInfFwJumpsBack)
{
    const std::vector<std::vector<float>> wps = {
        {10.0f, 10.0f, 20.0f, 5.0f}, {12.0f, 10.0f, 20.0f, 5.0f}, {12.0f, 13.0f, 20.0f, 5.0f}};
    tTarget* psOnce = make(wps, 0);
    ASSERT_NE(psOnce, nullptr);
    for (int t = 0; t < 200; ++t)
        TovixAlgCoreSyssimSonarTargetProcess(psOnce);
    EXPECT_EQ(psOnce->iCurrentWaypoint, 2);
    EXPECT_EQ(psOnce->pfCurrPos[0], 12.0f);
    EXPECT_EQ(psOnce->pfCurrPos[1], 13.0f);
    EXPECT_EQ(psOnce->pfCurrPos[2], 20.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(psOnce), 0);

    tTarget* psFw = make(wps, 1);
    ASSERT_NE(psFw, nullptr);
    const double d = stepOf(5.0f);
    const int n0 = framesOnLeg(2.0, d), n1 = framesOnLeg(3.0, d);
    for (int t = 0; t < n0 + n1; ++t)
        TovixAlgCoreSyssimSonarTargetProcess(psFw);
    EXPECT_EQ(psFw->iCurrentWaypoint, 1);
    EXPECT_TRUE(psFw->bWaypointReached);
    // The frame that reaches the last way point jumps back to way point 0.
    TovixAlgCoreSyssimSonarTargetProcess(psFw);
    EXPECT_EQ(psFw->iCurrentWaypoint, 0);
    EXPECT_EQ(psFw->pfCurrPos[0], 10.0f);
    EXPECT_EQ(psFw->pfCurrPos[1], 10.0f);
    TovixAlgCoreSyssimSonarTargetProcess(psFw);
    EXPECT_NEAR(psFw->pfCurrPos[0], 10.0 + d, 1e-5);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(psFw), 0);
}

// One way point: no motion, zero direction.  Speed 0 at way point 0: stands.
TEST_F(TargetTest, OneWayPointOrZeroSpeedStandsStill)
{
    tTarget* psOne = make({{30.0f, 40.0f, 50.0f, 5.0f}}, 2);
    ASSERT_NE(psOne, nullptr);
    tTarget* psStill = nullptr;
    for (int t = 0; t < 50; ++t)
        TovixAlgCoreSyssimSonarTargetProcess(psOne);
    EXPECT_EQ(psOne->pfCurrPos[0], 30.0f);
    EXPECT_EQ(psOne->pfCurrPos[2], 50.0f);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(psOne->pfMovementDirection[a], 0.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(psOne), 0);
    psStill = make({{30.0f, 40.0f, 50.0f, 0.0f}, {60.0f, 40.0f, 50.0f, 0.0f}}, 1);
    ASSERT_NE(psStill, nullptr);
    for (int t = 0; t < 50; ++t)
        TovixAlgCoreSyssimSonarTargetProcess(psStill);
    EXPECT_EQ(psStill->pfCurrPos[0], 30.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(psStill), 0);
}

// The speed is interpolated linearly along the leg.
TEST_F(TargetTest, SpeedIsInterpolatedAlongTheLeg)
{
    tTarget* ps = make({{10.0f, 10.0f, 20.0f, 2.0f}, {30.0f, 10.0f, 20.0f, 6.0f}}, 0);
    ASSERT_NE(ps, nullptr);
    for (int t = 0; t < 40; ++t)
    {
        TovixAlgCoreSyssimSonarTargetProcess(ps);
        TovixAlgCoreSyssimSonarTargetUpdateVelocity(ps);
        const double s = (ps->pfCurrPos[0] - 10.0) / 20.0;
        ASSERT_NEAR(ps->fCurrentVelocity, 2.0 + 4.0 * s, 1e-5) << t;
    }
    EXPECT_GT(ps->pfCurrPos[0], 11.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
}

// A leg along y whose x component is negative only by rounding (the target
// sits 10 um east of the leg): the reach test takes the remaining distance
// along the leg, so the target stops at the way point in the predicted frame
// instead of needing to overshoot by half a step in x and running on.
TEST_F(TargetTest, ReachTestIsSymmetricForTinyNegativeComponents)
{
    tTarget* ps = make({{10.1f, 0.0f, 20.0f, 5.0f}, {10.1f, 5.0f, 20.0f, 5.0f}}, 0);
    ASSERT_NE(ps, nullptr);
    ps->pfCurrPos[0] += 1e-5f;
    TovixAlgCoreSyssimSonarTargetUpdateDirection(ps);
    ASSERT_LT(ps->pfMovementDirection[0], 0.0f);
    ASSERT_GT(ps->pfMovementDirection[0], -1e-5f);
    const double d = stepOf(5.0f);
    const int n = framesOnLeg(5.0, d);
    for (int t = 0; t < n; ++t)
        TovixAlgCoreSyssimSonarTargetProcess(ps);
    EXPECT_TRUE(ps->bWaypointReached);
    EXPECT_EQ(ps->pfMovDirSign[0], -1.0f);
    for (int t = 0; t < 100; ++t)
        TovixAlgCoreSyssimSonarTargetProcess(ps);
    EXPECT_EQ(ps->iCurrentWaypoint, 1);
    EXPECT_EQ(ps->pfCurrPos[1], 5.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
}

// Two way points on one spot: the leg is passed without a division by zero,
// every position stays a number and the target goes on to the next leg.
TEST_F(TargetTest, CoincidentWayPointsAreSkipped)
{
    tTarget* ps = make({{10.0f, 10.0f, 20.0f, 5.0f},
                        {12.0f, 10.0f, 20.0f, 5.0f},
                        {12.0f, 10.0f, 20.0f, 5.0f},
                        {12.0f, 14.0f, 20.0f, 5.0f}},
                       0);
    ASSERT_NE(ps, nullptr);
    for (int t = 0; t < 400; ++t)
    {
        TovixAlgCoreSyssimSonarTargetProcess(ps);
        for (int a = 0; a < 3; ++a)
        {
            ASSERT_TRUE(std::isfinite(ps->pfCurrPos[a])) << t;
            ASSERT_TRUE(std::isfinite(ps->pfMovementDirection[a])) << t;
        }
        ASSERT_TRUE(std::isfinite(ps->fCurrentVelocity));
    }
    EXPECT_EQ(ps->iCurrentWaypoint, 3);
    EXPECT_EQ(ps->pfCurrPos[1], 14.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
}

// A ship heading for a way point at 40 m: it and the way point are put
// 2.5 m below the surface in the first step.
TEST_F(TargetTest, ShipRidesBelowTheSurface)
{
    tTarget* ps = make({{10.0f, 10.0f, 40.0f, 5.0f}, {40.0f, 10.0f, 40.0f, 5.0f}}, 0, 1);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreSyssimSonarTargetProcess(ps);
    EXPECT_EQ(ps->pfCurrPos[2], 2.5f);
    EXPECT_EQ(ps->ppfWaypointPos[1][2], 2.5f);
    for (int t = 0; t < 100; ++t)
        TovixAlgCoreSyssimSonarTargetProcess(ps);
    EXPECT_EQ(ps->pfCurrPos[2], 2.5f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
}

// A submarine heading for a way point 3 m above a flat 500 m bottom stops
// sinking 10 m above it, and the way point is lifted to the same margin;
// a marine mammal keeps 5 m.
TEST_F(TargetTest, SubmarineAndMammalKeepTheirBottomMargins)
{
    struct Case
    {
        int type;
        float margin;
    };
    for (const Case& c : {Case{2, 10.0f}, Case{0, 5.0f}})
    {
        tTarget* ps = make({{10.0f, 10.0f, 480.0f, 5.0f}, {10.5f, 10.0f, 497.0f, 5.0f}}, 0, c.type);
        ASSERT_NE(ps, nullptr);
        float fDeepest = 0.0f;
        for (int t = 0; t < 400; ++t)
        {
            TovixAlgCoreSyssimSonarTargetProcess(ps);
            fDeepest = std::max(fDeepest, ps->pfCurrPos[2]);
        }
        EXPECT_LE(fDeepest, 500.0f - c.margin) << c.type;
        EXPECT_EQ(ps->ppfWaypointPos[1][2], 500.0f - c.margin) << c.type;
        EXPECT_EQ(ps->iCurrentWaypoint, 1) << c.type;
        EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
    }
}

// Way-point edits keep inside the capacity and never leave no way point.
TEST_F(TargetTest, WayPointEditsStayInsideTheArrays)
{
    tTarget* ps = make({{1.0f, 2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f, 8.0f}}, 0, 0, 3);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreSyssimSonarTargetInsertWaypoint(ps, 1);
    ASSERT_EQ(ps->iNumberOfWaypoints, 3);
    EXPECT_EQ(ps->ppfWaypointPos[1][0], 0.0f);
    EXPECT_EQ(ps->pfVelocity[1], 0.0f);
    EXPECT_EQ(ps->ppfWaypointPos[2][0], 5.0f);
    EXPECT_EQ(ps->pfVelocity[2], 8.0f);
    // Full: inserting at 0 and appending do nothing.
    TovixAlgCoreSyssimSonarTargetInsertWaypoint(ps, 0);
    TovixAlgCoreSyssimSonarTargetAppendWaypoint(ps);
    EXPECT_EQ(ps->iNumberOfWaypoints, 3);
    EXPECT_EQ(ps->ppfWaypointPos[0][0], 1.0f);
    TovixAlgCoreSyssimSonarTargetRemoveWaypoint(ps, 0);
    EXPECT_EQ(ps->iNumberOfWaypoints, 2);
    EXPECT_EQ(ps->ppfWaypointPos[0][0], 0.0f);
    EXPECT_EQ(ps->ppfWaypointPos[1][0], 5.0f);
    TovixAlgCoreSyssimSonarTargetRemoveWaypoint(ps, 5);
    TovixAlgCoreSyssimSonarTargetInsertWaypoint(ps, 7);
    EXPECT_EQ(ps->iNumberOfWaypoints, 2);
    TovixAlgCoreSyssimSonarTargetDropLastWaypoint(ps);
    TovixAlgCoreSyssimSonarTargetDropLastWaypoint(ps);
    TovixAlgCoreSyssimSonarTargetRemoveWaypoint(ps, 0);
    EXPECT_EQ(ps->iNumberOfWaypoints, 1);
    TovixAlgCoreSyssimSonarTargetAppendWaypoint(ps);
    EXPECT_EQ(ps->iNumberOfWaypoints, 2);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
}

// Removing way points while the target is on a later leg: the current way
// point follows the count, nothing is read beyond it.
TEST_F(TargetTest, RemovingWayPointsUnderAMovingTargetKeepsItInBounds)
{
    tTarget* ps = make({{10.0f, 10.0f, 20.0f, 5.0f}, {11.0f, 10.0f, 20.0f, 5.0f}, {12.0f, 10.0f, 20.0f, 5.0f},
                        {13.0f, 10.0f, 20.0f, 5.0f}},
                       2);
    ASSERT_NE(ps, nullptr);
    for (int t = 0; t < 40; ++t)
        TovixAlgCoreSyssimSonarTargetProcess(ps);
    ASSERT_GE(ps->iCurrentWaypoint, 2);
    TovixAlgCoreSyssimSonarTargetDropLastWaypoint(ps);
    TovixAlgCoreSyssimSonarTargetDropLastWaypoint(ps);
    for (int t = 0; t < 200; ++t)
    {
        TovixAlgCoreSyssimSonarTargetProcess(ps);
        ASSERT_LT(ps->iCurrentWaypoint, ps->iNumberOfWaypoints);
        ASSERT_TRUE(std::isfinite(ps->pfCurrPos[0]));
        ASSERT_GE(ps->pfCurrPos[0], 10.0f - 0.2f);
        ASSERT_LE(ps->pfCurrPos[0], 13.0f + 0.2f);
    }
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
}

// Guards of the set-up: a capacity below one refuses the target; a count
// above the capacity is cut and one below one raised, each with a warning;
// a way-point value that is not a finite number keeps the default.
TEST_F(TargetTest, SetUpGuards)
{
    MessageCapture messages;
    EXPECT_EQ(make({{1.0f, 2.0f, 3.0f, 4.0f}}, 0, 0, 0), nullptr);
    EXPECT_EQ(make({{1.0f, 2.0f, 3.0f, 4.0f}}, 0, 0, -3), nullptr);
    tTarget* ps = make({{1.0f, 2.0f, 3.0f, 4.0f}, {1.0f, 2.0f, 3.0f, 4.0f}, {1.0f, 2.0f, 3.0f, 4.0f}}, 0, 0, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumberOfWaypoints, 2);
    EXPECT_EQ(messages.count("exceeds maximum number of waypoints. Just the first 2 waypoints", 2), 1);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
    ps = make({}, 0, 0, 4, "SonarSimEnvTarget0NumberOfWaypoints = -2\nSonarSimEnvTarget0Wp0PosZ[m] = inf\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumberOfWaypoints, 1);
    EXPECT_EQ(ps->pfCurrPos[2], 250.0f);  // the default: the middle of the box
    EXPECT_EQ(ps->pfCurrPos[0], 250.0f);
    EXPECT_EQ(messages.count("below one", 2), 1);
    EXPECT_EQ(messages.count("not a finite number", 2), 1);
    EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
}

// Default start positions: the middle of the box in y and depth, spread
// over the upper half in x by index.
TEST_F(TargetTest, DefaultStartPositionsSpreadOverTheUpperHalf)
{
    for (int i = 0; i < 4; ++i)
    {
        tTarget* ps = TovixAlgCoreSyssimSonarTargetInit(psRoot, psRootProfiler, nullptr, &env, "Target", "Target",
                                                        "SonarSimEnv", kF, kFs, 2048, 1, 4, i);
        ASSERT_NE(ps, nullptr);
        EXPECT_FLOAT_EQ(ps->pfCurrPos[0], 250.0f + 250.0f * float(i) / 4.0f);
        EXPECT_EQ(ps->pfCurrPos[1], 250.0f);
        EXPECT_EQ(ps->pfCurrPos[2], 250.0f);
        EXPECT_EQ(ps->fCurrentVelocity, 5.0f);
        EXPECT_EQ(TovixAlgCoreSyssimSonarTargetFree(ps), 0);
    }
}

}  // namespace

}  // namespace core_syssim_sonar_target_test
