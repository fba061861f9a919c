// Public-address VAD against a double-precision model of its recursion
// (smoothed magnitudes, Wiener-like values, per-microphone activity, the
// flag and the most active microphone), and the digital-silence guard.
#include "pas_fixture.h"

#include <cmath>
#include <random>

#include "core/speechenh/pas/vad.h"

namespace core_speechenh_pas_vad_test {

namespace
{

// Runs the voice detector frame by frame and compares what it returns, along with its internal
// Wiener values, to values worked out in the tests. The parameterised test looks only at the
// smoothing factor set at initialisation, while the other two feed spectra and noise through the
// process call. That call carries state from one frame to the next, so the model keeps its own
// smoothed magnitudes and advances them once after each call. Flag, channel and activity belong to
// the caller and are passed in again for every frame.
typedef tTovixAlgCoreComplex Cx;

struct SmoothingCase
{
    float fs;
    int F;
    double dbps;
    // For 16 kHz, 64 samples and 300 dB/s the exponent is -15 * 0.004 = -0.06, which gives 1 -
    // 0.87096 = 0.12904.
    double expected;  // 1 - 10^(-dbps/20 * F/fs)
};

class PasVadSmoothingTest : public SpeechenhTest, public ::testing::WithParamInterface<SmoothingCase>
{
};

}  // namespace

TEST_P(PasVadSmoothingTest, SmoothingFactorFollowsTheFrameRate)
{
    const SmoothingCase& c = GetParam();
    writeConfigFile("speechenh_pas.ini", iniLines({"VadSmoothingdBps = " + std::to_string(c.dbps)}));
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_pas.ini");
    tTovixAlgCoreSpeechenhPasVad* ps =
        TovixAlgCoreSpeechenhPasVadInit(psRoot, psRootProfiler, psConfig, c.F, c.fs, 17, 1);
    // Freed before the module is used, so the module must not keep a pointer into the
    // configuration.
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_NEAR(ps->fSmoothing, c.expected, 2e-7);
    // A factor of 0 would freeze the smoothed magnitudes at their start value, and one above 1
    // would overshoot the input.
    EXPECT_GT(ps->fSmoothing, 0.0f);
    EXPECT_LE(ps->fSmoothing, 1.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhPasVadFree(ps), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PasVadSmoothingTest,
                         ::testing::Values(SmoothingCase{44100.0f, 64, 300.0, 0.0488888},
                                           SmoothingCase{16000.0f, 64, 300.0, 0.1290364},
                                           // Below 1 dB/s is raised to 1 dB/s.
                                           SmoothingCase{16000.0f, 64, -5.0, 0.00046041}));

TEST_F(SpeechenhTest, VadMatchesItsRecursionAndNamesTheMostActiveMicrophone)
{
    const int M = 3, K = 40, F = 64;
    const float fs = 16000.0f;
    tTovixAlgCoreSpeechenhPasVad* ps = TovixAlgCoreSpeechenhPasVadInit(psRoot, psRootProfiler, nullptr, F, fs, K, M);
    ASSERT_NE(ps, nullptr);
    // With no configuration loaded, the model assumes an overestimation of 10^0.15, about 1.41,
    // and smoothing at 300 dB/s.
    const double o = std::pow(10.0, 0.15), a = 1.0 - std::pow(10.0, -300.0 / 20.0 * F / fs);
    // Starts at zero and lives outside the frame loop; the module has to start from the same state
    // because the comparison begins with frame 0.
    std::vector<std::vector<double>> mag(M, std::vector<double>(K, 0.0));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    TestRows<Cx> x(M, K);
    Rows noise(M, K);
    std::vector<float> activity(M, -1.0f);
    T_BOOL bVoice = 0;
    // Starts on a microphone that is not the loud one, so the final 1 must have been written by
    // the module.
    T_INT iChannel = 2;
    for (int f = 0; f < 30; ++f)
    {
        // Microphone 1 is loud against its noise, 0 and 2 are not.
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
            {
                const float g = i == 1 ? 4.0f : 0.5f;
                x.data[size_t(i)][size_t(k)] = Cx{g * u(rng), g * u(rng)};
                noise.data[size_t(i)][size_t(k)] = 0.5f;
            }
        TovixAlgCoreSpeechenhPasVadProcess(ps, noise.ptr(), x.ptr(), activity.data(), &bVoice, &iChannel);
        std::vector<double> act(M, 0.0);
        for (int i = 0; i < M; ++i)
        {
            for (int k = 0; k < K; ++k)
            {
                const Cx c = x.data[size_t(i)][size_t(k)];
                double& m = mag[size_t(i)][size_t(k)];
                // The magnitude is |re| + |im|, not the Euclidean norm: 3 + 4i counts as 7, not 5.
                m += (std::fabs(double(c.re)) + std::fabs(double(c.im)) - m) * a;
                // 0.25 is the noise magnitude 0.5 squared. The value stays 0 up to m of about
                // 0.594 and reaches 0.978 at m = 4, the mean level of microphone 1.
                const double w = std::max(0.0, 1.0 - o * 0.25 / (m * m));
                EXPECT_NEAR(ps->ppfWienerFilter[i][k], w, 1e-4) << f << " " << i << " " << k;
                act[size_t(i)] += w / K;
            }
            EXPECT_NEAR(activity[size_t(i)], act[size_t(i)], 1e-4);
        }
        const bool bExpected = act[0] > 0.5 || act[1] > 0.5 || act[2] > 0.5;
        // Near the threshold, float and double rounding may fall on opposite sides of 0.5, so the
        // flag is not compared there.
        if (std::fabs(act[1] - 0.5) > 1e-3)
        {
            EXPECT_EQ(bVoice != 0, bExpected) << f;
        }
    }
    EXPECT_EQ(bVoice, 1);
    EXPECT_EQ(iChannel, 1);
    // Quiet frames: no flag, the most active microphone stays.
    for (int f = 0; f < 200; ++f)
    {
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
                x.data[size_t(i)][size_t(k)] = Cx{0.01f, 0.0f};
        // The smoothed magnitudes shrink by about 13 % a frame, so the flag needs some frames to
        // drop; 200 are ample.
        TovixAlgCoreSpeechenhPasVadProcess(ps, noise.ptr(), x.ptr(), activity.data(), &bVoice, &iChannel);
    }
    EXPECT_EQ(bVoice, 0);
    EXPECT_EQ(iChannel, 1);
    EXPECT_EQ(TovixAlgCoreSpeechenhPasVadFree(ps), 0);
}

// Digital silence with zero noise: 0/0 counts as no speech, nothing is NaN.
TEST_F(SpeechenhTest, VadOnDigitalSilenceSeesNoSpeech)
{
    const int M = 2, K = 9;
    tTovixAlgCoreSpeechenhPasVad* ps =
        TovixAlgCoreSpeechenhPasVadInit(psRoot, psRootProfiler, nullptr, 64, 16000.0f, K, M);
    ASSERT_NE(ps, nullptr);
    TestRows<Cx> x(M, K, Cx{0.0f, 0.0f});
    Rows noise(M, K, 0.0f);
    std::vector<float> activity(M, -1.0f);
    // Set beforehand so that the 0 expected below has to come from the module.
    T_BOOL bVoice = 1;
    T_INT iChannel = 1;
    for (int f = 0; f < 5; ++f)
        TovixAlgCoreSpeechenhPasVadProcess(ps, noise.ptr(), x.ptr(), activity.data(), &bVoice, &iChannel);
    EXPECT_EQ(bVoice, 0);
    EXPECT_EQ(iChannel, 1);
    for (int i = 0; i < M; ++i)
    {
        // Exact equality also rules out NaN, which compares unequal to everything.
        EXPECT_EQ(activity[size_t(i)], 0.0f);
        for (int k = 0; k < K; ++k)
            EXPECT_EQ(ps->ppfWienerFilter[i][k], 0.0f);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhPasVadFree(ps), 0);
}

}  // namespace core_speechenh_pas_vad_test
