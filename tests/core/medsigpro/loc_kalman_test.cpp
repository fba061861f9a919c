// Kalman filter of the localisation: the recursion against a float64 numpy
// model, the converged gain against the discrete algebraic Riccati equation,
// tracking of ramps and parabolas, independence of the targets, and
// measurements that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "core/medsigpro/loc_kalman.h"
#include "loc_fixture.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocKalman tKalman;

const int kKalmanF = 64;
const float kKalmanFs = 1000.0f;
const double kKalmanDt = double(kKalmanF) / double(kKalmanFs);

// Measurement row of target t at frame f: positions on ramps and parabolas,
// orientations on slow ramps, plus noise of the given deviation.
void kalmanMeasurement(int t, int f, double dNoise, std::mt19937* pGen, float* pfRow)
{
    std::normal_distribution<double> noise(0.0, 1.0);
    const double s = f * kKalmanDt;
    const double base[6] = {1.0 + t + 0.5 * s,       2.0 - 0.3 * s + 0.2 * s * s, 3.0 + 0.05 * s * s,
                            0.6 + 0.01 * s,          -0.8 + 0.02 * s,             0.1 * t};
    for (int m = 0; m < 6; ++m)
        pfRow[m] = float(base[m] + dNoise * noise(*pGen));
}

}  // namespace

// Noisy ramps and parabolas of three targets for 300 frames: every output
// frame equals the float64 numpy recursion within 1e-4 of the frame's
// largest value (the first frame starts from the measurement).
TEST_F(LocalizationTest, KalmanEqualsNumpyRecursion)
{
    const int T = 3, frames = 300;
    tKalman* ps = TovixAlgCoreMedsigproLocKalmanInit(psRoot, psRootProfiler, kKalmanF, kKalmanFs, T);
    ASSERT_NE(ps, nullptr);
    std::mt19937 gen(5);
    TestRows<float> z(T, 6), out(T, 6);
    std::string meas, outs;
    for (int f = 0; f < frames; ++f)
    {
        for (int t = 0; t < T; ++t)
            kalmanMeasurement(t, f, 0.05, &gen, z.data[t].data());
        TovixAlgCoreMedsigproLocKalmanProcess(ps, z.ptr(), out.ptr());
        for (int t = 0; t < T; ++t)
        {
            appendFloats(&meas, z.data[t].data(), 6);
            appendFloats(&outs, out.data[t].data(), 6);
        }
    }
    writeFileBytes(dataPath("kalman.bin"), meas + outs);
    char pcArgs[512];
    std::snprintf(pcArgs, sizeof(pcArgs), "track %s %d %d %.17g", dataPath("kalman.bin").c_str(), frames, T, kKalmanDt);
    const std::vector<double> result = numbersOf(runReference("loc_kalman_ref.py", pcArgs));
    ASSERT_EQ(result.size(), 1u);
    std::printf("largest relative difference per frame to numpy %.3e\n", result[0]);
    EXPECT_LT(result[0], 1e-4);
    EXPECT_EQ(TovixAlgCoreMedsigproLocKalmanFree(ps), 0);
}

// After 2000 frames the gain equals the steady-state gain of
// scipy.linalg.solve_discrete_are(A.T, H.T, Q, R) within 1e-3 of its largest
// entry; noise-free ramps and parabolas are then followed with no lag
// (within 1e-3 of the value).
TEST_F(LocalizationTest, KalmanConvergesToTheRiccatiGainAndTracksWithoutLag)
{
    tKalman* ps = TovixAlgCoreMedsigproLocKalmanInit(psRoot, psRootProfiler, kKalmanF, kKalmanFs, 2);
    ASSERT_NE(ps, nullptr);
    std::mt19937 gen(1);
    TestRows<float> z(2, 6), out(2, 6);
    const int frames = 2000;
    for (int f = 0; f < frames; ++f)
    {
        for (int t = 0; t < 2; ++t)
            kalmanMeasurement(t, f, 0.0, &gen, z.data[t].data());
        TovixAlgCoreMedsigproLocKalmanProcess(ps, z.ptr(), out.ptr());
    }
    for (int t = 0; t < 2; ++t)
        for (int m = 0; m < 6; ++m)
            EXPECT_NEAR(out.data[t][m], z.data[t][m], 1e-3 * std::max(1.0f, std::fabs(z.data[t][m])))
                << "target " << t << " coordinate " << m;
    char pcArgs[64];
    std::snprintf(pcArgs, sizeof(pcArgs), "dare %.17g", kKalmanDt);
    const std::vector<double> K = numbersOf(runReference("loc_kalman_ref.py", pcArgs));
    ASSERT_EQ(K.size(), size_t(18 * 6));
    double dMax = 0.0;
    for (double k : K)
        dMax = std::max(dMax, std::fabs(k));
    double dWorst = 0.0;
    for (int i = 0; i < 18; ++i)
        for (int m = 0; m < 6; ++m)
            dWorst = std::max(dWorst, std::fabs(ps->ppfKalmanGainK[i][m] - K[i * 6 + m]) / dMax);
    std::printf("gain against the Riccati gain: %.3e of its largest entry\n", dWorst);
    for (int i = 0; i < 18; ++i)
        for (int m = 0; m < 6; ++m)
            EXPECT_NEAR(ps->ppfKalmanGainK[i][m], K[i * 6 + m], 1e-3 * dMax) << i << " " << m;
    EXPECT_EQ(TovixAlgCoreMedsigproLocKalmanFree(ps), 0);
}

// The model as built: A[0][6] = dt, A[0][12] = dt^2 / 2, Q[6][6] = dt^2 / 2
// at dt = 64 / 44100 s.
TEST_F(LocalizationTest, KalmanModelMatrices)
{
    tKalman* ps = TovixAlgCoreMedsigproLocKalmanInit(psRoot, psRootProfiler, 64, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    const double dt = 64.0 / 44100.0;
    EXPECT_FLOAT_EQ(ps->ppfSysMatA[0][6], float(dt));
    EXPECT_FLOAT_EQ(ps->ppfSysMatA[6][12], float(dt));
    EXPECT_FLOAT_EQ(ps->ppfSysMatA[0][12], float(dt * dt / 2.0));
    EXPECT_EQ(ps->ppfSysMatA[6][18 - 1], 0.0f);
    EXPECT_FLOAT_EQ(ps->ppfProcNoiseCovMatQ[6][6], float(dt * dt / 2.0));
    EXPECT_FLOAT_EQ(ps->ppfProcNoiseCovMatQ[0][12], float(dt * dt / 2.0));
    EXPECT_EQ(ps->ppfProcNoiseCovMatQ[0][1], 0.0f);
    EXPECT_EQ(TovixAlgCoreMedsigproLocKalmanFree(ps), 0);
}

// Targets are independent: changing one target's measurements leaves the
// other outputs bit for bit as they were; a reset restarts every target as
// after init.
TEST_F(LocalizationTest, KalmanTargetsAreIndependentAndResetRestarts)
{
    tKalman* psA = TovixAlgCoreMedsigproLocKalmanInit(psRoot, psRootProfiler, kKalmanF, kKalmanFs, 3);
    tKalman* psB = TovixAlgCoreMedsigproLocKalmanInit(psRoot, psRootProfiler, kKalmanF, kKalmanFs, 3);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psB, nullptr);
    std::mt19937 gen(2);
    TestRows<float> za(3, 6), zb(3, 6), oa(3, 6), ob(3, 6);
    std::vector<std::vector<float>> first;
    for (int f = 0; f < 50; ++f)
    {
        for (int t = 0; t < 3; ++t)
            kalmanMeasurement(t, f, 0.1, &gen, za.data[t].data());
        zb.data = za.data;
        for (float& v : zb.data[1])
            v = -3.0f * v + 7.0f;
        TovixAlgCoreMedsigproLocKalmanProcess(psA, za.ptr(), oa.ptr());
        TovixAlgCoreMedsigproLocKalmanProcess(psB, zb.ptr(), ob.ptr());
        ASSERT_EQ(oa.data[0], ob.data[0]);
        ASSERT_EQ(oa.data[2], ob.data[2]);
        ASSERT_NE(oa.data[1], ob.data[1]);
        if (f == 0)
            first = oa.data;
    }
    EXPECT_EQ(TovixAlgCoreMedsigproLocKalmanReset(psA), 0);
    std::mt19937 gen2(2);
    for (int t = 0; t < 3; ++t)
        kalmanMeasurement(t, 0, 0.1, &gen2, za.data[t].data());
    TovixAlgCoreMedsigproLocKalmanProcess(psA, za.ptr(), oa.ptr());
    EXPECT_EQ(oa.data, first);
    EXPECT_EQ(TovixAlgCoreMedsigproLocKalmanFree(psA), 0);
    EXPECT_EQ(TovixAlgCoreMedsigproLocKalmanFree(psB), 0);
}

// A measurement row that holds NaN or an infinity only predicts that frame
// (also in the first frame); the outputs stay finite and the filter goes on
// from the next finite measurements as if the frame had been a prediction.
TEST_F(LocalizationTest, KalmanNonFiniteMeasurementOnlyPredicts)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    for (int iBad : {0, 7})
    {
        SCOPED_TRACE(iBad);
        tKalman* ps = TovixAlgCoreMedsigproLocKalmanInit(psRoot, psRootProfiler, kKalmanF, kKalmanFs, 2);
        ASSERT_NE(ps, nullptr);
        std::mt19937 gen(9);
        TestRows<float> z(2, 6), out(2, 6);
        for (int f = 0; f < 100; ++f)
        {
            for (int t = 0; t < 2; ++t)
                kalmanMeasurement(t, f, 0.01, &gen, z.data[t].data());
            if (f == iBad || f == iBad + 1)
            {
                z.data[0][2] = f == iBad ? kNaN : kInf;
                z.data[1][4] = -kInf;
            }
            TovixAlgCoreMedsigproLocKalmanProcess(ps, z.ptr(), out.ptr());
            for (int t = 0; t < 2; ++t)
                for (int m = 0; m < 6; ++m)
                    ASSERT_TRUE(std::isfinite(out.data[t][m])) << f << " " << t << " " << m;
        }
        // Back on the track.
        kalmanMeasurement(0, 99, 0.0, &gen, z.data[0].data());
        EXPECT_NEAR(out.data[0][0], z.data[0][0], 0.05);
        EXPECT_EQ(TovixAlgCoreMedsigproLocKalmanFree(ps), 0);
    }
}
