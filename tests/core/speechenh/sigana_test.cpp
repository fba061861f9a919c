// ICC signal analysis against a numpy frame model, and its guards.
#include "speechenh_fixture.h"

#include <cmath>
#include <random>
#include <sstream>

#include "core/runtime/config.h"
#include "core/speechenh/icc/sigana.h"

namespace
{

// Three channels at 16 kHz / 64 for 5 s: a 440 Hz tone with a DC offset for
// the first 2 s and clipping between 3 and 3.5 s; noise at 0.05 with a
// burst of 0.4 between 3 and 4 s (after the floor tracker came down from
// its start at 0.5); silence.  Every measure of every frame
// equals the float32 numpy model within 1e-5 relative (sums in another
// order differ by a few ulp; the recursions do not amplify them), and the
// decisions (voice activity, diagnosis) are identical.
TEST_F(SpeechenhTest, SignalAnalysisMatchesTheNumpyFrameModel)
{
    const int R = 64, C = 3, T = 1250;
    const float fs = 16000.0f;
    tTovixAlgCoreSpeechenhIccSiganaResults sResults{};
    tTovixAlgCoreSpeechenhIccSigana* ps = TovixAlgCoreSpeechenhIccSiganaInit(
        nullptr, psRoot, psRootProfiler, &sResults, "Sigana mic", "Signal analysis microphone", C, fs, R, 0);
    ASSERT_NE(ps, nullptr);
    std::mt19937 gen(9);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    Rows frame(C, R);
    std::ostringstream data;
    data.precision(9);
    std::vector<std::vector<float>> got;  // per frame and channel: the 13 values
    for (int t = 0; t < T; ++t)
    {
        for (int n = 0; n < R; ++n)
        {
            const float s = float(t * R + n) / fs;
            const float a = (s >= 3.0f && s < 3.5f) ? 0.8f : 0.3f;
            frame.data[0][n] = a * std::sin(6.2831853f * 440.0f * s) + (s < 2.0f ? 0.02f : 0.0f);
            frame.data[1][n] = (s >= 3.0f && s < 4.0f ? 0.4f : 0.05f) * dist(gen);
            frame.data[2][n] = 0.0f;
            data << frame.data[0][n] << ' ' << frame.data[1][n] << ' ' << frame.data[2][n] << '\n';
        }
        TovixAlgCoreSpeechenhIccSiganaProcess(ps, frame.ptr());
        for (int c = 0; c < C; ++c)
        {
            const auto& r = sResults;
            got.push_back({r.pfMean[c], r.pfMaxMag[c], r.pfPeakMin[c], r.pfPeakMax[c], r.pfShortTermMag[c],
                           r.pfLongTermMag[c], r.pfCrestFac[c], r.pfClippingDet[c], ps->pfNoiseEst[c], r.pfVad[c],
                           float(r.pbMean[c]), float(r.pbClipping[c]), float(r.pbChannelAvailable[c]),
                           r.pfCrestfactorIfVad[c]});
        }
    }
    writeFileBytes(m_folder + "sigana_data.txt", data.str());
    std::istringstream model(runRef("sigana_ref.py", m_folder + "sigana_data.txt 16000 64"));
    std::string tag;
    int t, c, iLines = 0;
    int iVadFrames = 0, iClipFlags = 0, iUnavailable[3] = {0, 0, 0};
    while (model >> tag >> t >> c)
    {
        std::vector<double> v(14);
        for (double& e : v)
            model >> e;
        const std::vector<float>& g = got[size_t(t * C + c)];
        for (size_t i = 0; i < v.size(); ++i)
            ASSERT_NEAR(g[i], v[i], 1e-5 * std::fabs(v[i]) + 1e-9) << "frame " << t << " channel " << c << " value " << i;
        iVadFrames += c == 1 && v[9] == 1.0 ? 1 : 0;
        iClipFlags += c == 0 && v[11] == 1.0 ? 1 : 0;
        iUnavailable[c] += v[12] == 0.0 ? 1 : 0;
        ++iLines;
    }
    ASSERT_EQ(iLines, T * C);
    // The scene exercises every decision.
    EXPECT_GT(iVadFrames, 10);
    EXPECT_GT(iClipFlags, 10);
    EXPECT_GT(iUnavailable[0], 10);
    EXPECT_EQ(iUnavailable[2], T);
    EXPECT_LT(iUnavailable[1], T);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSiganaFree(ps), 0);
}

struct GuardCase
{
    const char* pcLines;
    const char* pcMessage;  // warning expected
    int iMinMaxFramesPerBlock;
    bool bVadEnabled;
};

class SiganaGuardTest : public SpeechenhTest, public ::testing::WithParamInterface<GuardCase>
{
};

// A resolution longer than the tracking time becomes a fifth of it; voice
// activity without the noise estimate is switched off with the warning; a
// clipping tracking time shorter than its resolution switches the clipping
// detection off instead of tracking zero blocks.
TEST_P(SiganaGuardTest, SettingsThatCannotWorkAreCorrectedWithAWarning)
{
    writeConfigFile("speechenh_icc.ini", GetParam().pcLines);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    ASSERT_NE(psConfig, nullptr);
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccSiganaResults sResults{};
    tTovixAlgCoreSpeechenhIccSigana* ps = TovixAlgCoreSpeechenhIccSiganaInit(
        psConfig, psRoot, psRootProfiler, &sResults, "Sigana mic", "Signal analysis microphone", 2, 16000.0f, 64, 0);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains(GetParam().pcMessage, 2)) << messages.dump();
    EXPECT_EQ(ps->iMinMaxFramesPerBlock, GetParam().iMinMaxFramesPerBlock);
    EXPECT_EQ(ps->bEnabledVAD != 0, GetParam().bVadEnabled);
    Rows frame(2, 64, 0.25f);
    for (int t = 0; t < 100; ++t)
        TovixAlgCoreSpeechenhIccSiganaProcess(ps, frame.ptr());
    EXPECT_TRUE(std::isfinite(sResults.pfCrestFac[0]));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSiganaFree(ps), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SiganaGuardTest,
    ::testing::Values(
        GuardCase{"SignalAnaMicMinAndMaxTrackingResolutionTime = 8\r\n",
                  "Microphone Min and max tracker in ICC signal analysis: the tracking time resolution 8 s is bigger "
                  "than the tracking time 4 s. Rest the resolution to 0 s.",
                  200, true},
        GuardCase{"EnabledPreprocSignalAnaMicNoiseEst = false\r\n",
                  "Microphone Voice activity detection in ICC signal analysis is enabled but noise estimation not.",
                  25, false},
        GuardCase{"SignalAnaMicClippingTrackingTime = 0.05\r\n", "Clipping detection disabled.", 25, true}));

}  // namespace
