#include "core/common/noiseest_basic_extended.h"

#include <cmath>

#include "filter_fixture.h"
#include "noiseest_fixture.h"

class NoiseestBasicExtendedTest : public FilterTest
{
};

// Neither spectrum used: the estimates stay as they are.
TEST_F(NoiseestBasicExtendedTest, NoSpectrumUsedLeavesTheEstimates)
{
    tTovixAlgCoreCommonNoiseestBasicExtended* ps =
        TovixAlgCoreCommonNoiseestBasicExtendedInit(psRoot, 0, 0, 44100.0f, 4, 64, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->ppfSmoothedMag1, nullptr);
    EXPECT_EQ(ps->ppfSmoothedMag2, nullptr);
    EXPECT_EQ(ps->fSmoothingTimeConstant1, 0.0f);
    Spectra a(2, 4), b(2, 4);
    a.fill(3.0f, 0.0f);
    b.fill(0.0f, 0.0f);
    for (int n = 0; n < 100; ++n)
        TovixAlgCoreCommonNoiseestBasicExtendedProcess(ps, a.ptr(), b.ptr());
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(ps->ppfNoiseEstMag[c][k], 0.5f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicExtendedFree(ps), 0);
}

// Only the first spectrum used: its smoothed magnitude is compared with the
// second spectrum's exact magnitude of the frame, and the smaller one
// drives the estimate (3 dB/s up, 10 dB/s down, bound 1e-10).  While
// bActive is 0 nothing happens.
TEST_F(NoiseestBasicExtendedTest, FollowsTheSmallerInput)
{
    tTovixAlgCoreCommonNoiseestBasicExtended* ps =
        TovixAlgCoreCommonNoiseestBasicExtendedInit(psRoot, 1, 0, 44100.0f, 3, 64, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->ppfSmoothedMag1, nullptr);
    EXPECT_EQ(ps->ppfSmoothedMag2, nullptr);
    EXPECT_NEAR(ps->fSmoothingFactor1, 1.0 - std::pow(10.0, -300.0 / 20.0 / 689.0625), 1e-7);
    EXPECT_NEAR(ps->fIncreaseFactor, std::pow(10.0, 3.0 / 20.0 / 689.0625), 1e-7);
    Spectra a(1, 3), b(1, 3);
    for (int n = 0; n < 200; ++n)
    {
        // Bin 0: both above the estimate once the first has risen (the
        // second's exact magnitude is 5); bin 1: the second (exact 0.05)
        // below it; bin 2: the first (silence) below it.
        a.data[0] = {{5.0f, 5.0f}, {5.0f, 5.0f}, {0.0f, 0.0f}};
        b.data[0] = {{3.0f, 4.0f}, {0.03f, 0.04f}, {3.0f, 4.0f}};
        const float n0 = ps->ppfNoiseEstMag[0][0], n1 = ps->ppfNoiseEstMag[0][1], n2 = ps->ppfNoiseEstMag[0][2];
        TovixAlgCoreCommonNoiseestBasicExtendedProcess(ps, a.ptr(), b.ptr());
        const float s0 = ps->ppfSmoothedMag1[0][0], s2 = ps->ppfSmoothedMag1[0][2];
        ASSERT_EQ(ps->ppfNoiseEstMag[0][0], std::fmin(s0, 5.0f) > n0 ? n0 * ps->fIncreaseFactor
                                                                       : n0 * ps->fDecreaseFactor);
        ASSERT_EQ(ps->ppfNoiseEstMag[0][1], n1 * ps->fDecreaseFactor);  // exact |0.03 + 0.04i| = 0.05 below
        ASSERT_EQ(ps->ppfNoiseEstMag[0][2], s2 > n2 ? n2 * ps->fIncreaseFactor : n2 * ps->fDecreaseFactor);
    }
    EXPECT_GT(ps->ppfNoiseEstMag[0][0], 0.5f);
    ps->bActive = 0;
    const float fHeld = ps->ppfNoiseEstMag[0][0];
    TovixAlgCoreCommonNoiseestBasicExtendedProcess(ps, a.ptr(), b.ptr());
    EXPECT_EQ(ps->ppfNoiseEstMag[0][0], fHeld);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicExtendedReset(ps), 0);
    EXPECT_EQ(ps->ppfNoiseEstMag[0][0], 0.5f);
    EXPECT_EQ(ps->ppfSmoothedMag1[0][2], 0.5f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicExtendedFree(ps), 0);
}
