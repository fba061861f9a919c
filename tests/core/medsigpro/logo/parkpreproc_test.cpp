// Pre-processing and gain correction: the gain against its closed form
// g_n = r + c^n (g_0 - r), the output as the nearest channel times the gain,
// the switches, and the reference distance kept away from zero.

#include "core/medsigpro/logo/parkpreproc.h"
#include "core/runtime/message.h"
#include "parkchain_fixture.h"

#include <cmath>
#include <vector>

namespace core_medsigpro_logo_parkpreproc_test {

namespace
{

const int F = 64;
const float fs = 44100.0f;

class ParkPreproc : public ParkChainFixture
{
};

TEST_F(ParkPreproc, GainFollowsTheClosedFormOfItsSmoothing)
{
    const double c = 1.0 - std::pow(10.0, -15.0 * 64.0 / (20.0 * 44100.0));
    tTovixAlgCoreLogoParkPreprocGaincorr* ps = TovixAlgCoreLogoParkPreprocGaincorrInit(root, profiler, F, fs, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_NEAR(ps->fSmoothingConstant, c, 1e-9);
    EXPECT_NEAR(ps->fSmoothingConstant, 0.0025031, 1e-7);
    ps->bActive = 1;
    struct Step
    {
        float distance;  // m, reference 0.5 m
        int frames;
    };
    double g = 0.0;
    for (const Step& s : {Step{1.0f, 5}, Step{0.5f, 7}, Step{0.2f, 40}, Step{1.0f, 3}})
    {
        const double r = s.distance / 0.5;
        const double g0 = g;
        ps->fDistToClosestMic = s.distance;
        for (int n = 1; n <= s.frames; n++)
        {
            TovixAlgCoreLogoParkPreprocGaincorrProcess(ps);
            g = r + std::pow(c, n) * (g0 - r);
            ASSERT_NEAR(ps->fGain, g, 1e-6) << "distance " << s.distance << " frame " << n;
        }
    }
    EXPECT_NEAR(ps->fGain, 2.0, 1e-6);  // twice the reference distance
    ps->bActive = 0;
    TovixAlgCoreLogoParkPreprocGaincorrProcess(ps);
    EXPECT_EQ(ps->fGain, 1.0f);
    EXPECT_EQ(TovixAlgCoreLogoParkPreprocGaincorrFree(ps), 0);
}

// Without the distance measurement: channel 0 at the reference distance,
// the gain rising from 0 to 1 by the closed form; with the gain correction
// switched off at run time: channel 0 passed with gain 1 exactly.
TEST_F(ParkPreproc, OutputIsTheNearestChannelTimesTheGain)
{
    write("parksigpro.ini", "PREPROC bDistMeasEnabled = false\r\nGAINCORR fDistToClosestMicRef = 0.3\r\n");
    tTovixAlgCoreLogoParkPreproc* ps = TovixAlgCoreLogoParkPreprocInit(root, profiler, F, fs, 3);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psGaincorr, nullptr);
    EXPECT_EQ(ps->psDistmeas, nullptr);
    const double c = ps->psGaincorr->fSmoothingConstant;
    std::vector<std::vector<float>> rows(3, std::vector<float>(F));
    float* in[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
    std::vector<float> out(F);
    for (int k = 1; k <= 6; k++)
    {
        for (int ch = 0; ch < 3; ch++)
            for (int n = 0; n < F; n++)
                rows[ch][n] = std::sin(0.01f * float(n + 64 * k) * float(ch + 1));
        if (k == 5)
            ps->psGaincorr->bActive = 0;
        TovixAlgCoreLogoParkPreprocProcess(ps, in, out.data());
        EXPECT_EQ(ps->iIndexOfNearestChannel, 0);
        EXPECT_FLOAT_EQ(ps->fDistToClosestMic, 0.3f);
        const double g = k >= 5 ? 1.0 : 1.0 - std::pow(c, k);
        EXPECT_NEAR(ps->psGaincorr->fGain, g, 1e-6) << k;
        for (int n = 0; n < F; n++)
            ASSERT_NEAR(out[n], rows[0][n] * g, 1e-6 * std::fabs(rows[0][n]) + 1e-9) << k << " " << n;
        EXPECT_EQ(ps->pfOut[F - 1], out[F - 1]);
    }
    EXPECT_EQ(TovixAlgCoreLogoParkPreprocReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreLogoParkPreprocFree(ps), 0);
}

// A child that cannot be made is left out with its message (the distance
// measurement refuses to run without its noise estimation); the
// pre-processing runs on with channel 0 at the reference distance, and
// nothing of the failed child stays allocated.
TEST_F(ParkPreproc, FailedDistanceMeasurementIsLeftOutAndFreed)
{
    write("parksigpro.ini", "DISTMEAS bNoiseestimationEnabled = false\r\n");
    const int64_t before = root->i64TotalBytes;
    MessageCapture capture;
    tTovixAlgCoreLogoParkPreproc* ps = TovixAlgCoreLogoParkPreprocInit(root, profiler, F, fs, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("Distance measurement: Distance measurement could not get initialized.",
                                 TOVIX_MESSAGE_ERROR))
        << capture.dump();
    EXPECT_EQ(ps->bDistMeasEnabled, 0);
    EXPECT_EQ(ps->psDistmeas, nullptr);
    std::vector<float> a(F, 0.25f), b(F, 0.5f), out(F);
    float* in[2] = {a.data(), b.data()};
    TovixAlgCoreLogoParkPreprocProcess(ps, in, out.data());
    EXPECT_EQ(ps->iIndexOfNearestChannel, 0);
    EXPECT_EQ(TovixAlgCoreLogoParkPreprocReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreLogoParkPreprocFree(ps), 0);
    EXPECT_EQ(root->i64TotalBytes, before);
}

TEST_F(ParkPreproc, ReferenceDistanceStaysAtLeastOneCentimetreAndBothSmoothingKeysAreRead)
{
    struct Case
    {
        const char* text;
        float reference;
        float smoothing;
        bool warns;
    };
    const Case cases[] = {
        {"GAINCORR fDistToClosestMicRef = 0\r\n", 0.01f, 15.0f, true},
        {"GAINCORR fDistToClosestMicRef = -2\r\n", 0.01f, 15.0f, true},
        {"GAINCORR fDistToClosestMicRef = 0.6\r\nGAINCORR fGainCorrectionSmooth = 30\r\n", 0.6f, 30.0f, false},
        {"GAINCORR fGainCorrectionSmoothdBperSecond = 40\r\n", 0.5f, 40.0f, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.text);
        write("parksigpro.ini", k.text);
        MessageCapture capture;
        tTovixAlgCoreLogoParkPreprocGaincorr* ps = TovixAlgCoreLogoParkPreprocGaincorrInit(root, profiler, F, fs, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_FLOAT_EQ(ps->fDistToClosestMicRef, k.reference);
        EXPECT_FLOAT_EQ(ps->fGainCorrectionSmooth, k.smoothing);
        EXPECT_EQ(capture.contains("fDistToClosestMicRef", TOVIX_MESSAGE_WARNING), k.warns) << capture.dump();
        // Even a reference the tab set to 0 gives a finite gain.
        ps->bActive = 1;
        ps->fDistToClosestMicRef = 0.0f;
        ps->fDistToClosestMic = 0.5f;
        TovixAlgCoreLogoParkPreprocGaincorrProcess(ps);
        EXPECT_TRUE(std::isfinite(ps->fGain));
        EXPECT_EQ(TovixAlgCoreLogoParkPreprocGaincorrFree(ps), 0);
    }
}

}  // namespace

}  // namespace core_medsigpro_logo_parkpreproc_test
