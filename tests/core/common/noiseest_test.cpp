#include "core/common/noiseest.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/common/noiseest_advanced.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noiseest_basic.h"
#include "core/common/noiseest_basic_extended.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "noiseest_fixture.h"
#include "test_support.h"

namespace core_common_noiseest_test {

namespace
{

struct Permissions
{
    bool bBasic, bExtended, bAdvanced, bRobust;
};
const Permissions kAll = {true, true, true, true};

int64_t stillClock()
{
    return 1;
}

}  // namespace

class NoiseestTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonNoiseest* create(const Permissions& p, const std::string& config = "", int K = 9, int C = 2,
                                        bool bSmoothed = true)
    {
        tTovixAlgCoreConfig* psConfig = config.empty() ? nullptr : loadConfigText(config);
        tTovixAlgCoreCommonNoiseest* ps = TovixAlgCoreCommonNoiseestInit(
            psRoot, psRootProfiler, psConfig, "Sigenh", 44100.0f, K, 64, C, bSmoothed ? 1 : 0, p.bBasic ? 1 : 0,
            p.bExtended ? 1 : 0, p.bAdvanced ? 1 : 0, p.bRobust ? 1 : 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // The published pointers agree with the active scheme's arrays.
    static void expectPublished(const tTovixAlgCoreCommonNoiseest* ps, T_FLOAT** ppfSmoothed, T_FLOAT** ppfEstimates,
                                int iLine)
    {
        SCOPED_TRACE(testing::Message() << "line " << iLine);
        EXPECT_EQ(ps->ppfNoiseEstMag, ppfEstimates);
        EXPECT_EQ(ps->ppfSmoothedMag, ppfSmoothed);
        EXPECT_EQ(ps->pppfNoiseEstMag[0], ps->ppfNoiseEstMag);
        EXPECT_EQ(ps->pppfSmoothedMag[0], ps->ppfSmoothedMag);
    }
};

// The selector's node takes the infix as its key; the schemes read their
// keys under infix + "NoiseestBasic" / infix + "NoiseestAdvancedRobust".
TEST_F(NoiseestTest, BuildsThePermittedAndEnabledSchemes)
{
    tTovixAlgCoreCommonNoiseest* ps = create(kAll,
                                             "ActiveSigenhNoiseest = false\r\n"
                                             "EnabledSigenhNoiseestAdvanced = false\r\n"
                                             "SigenhNoiseestActiveType = 3\r\n"
                                             "SigenhNoiseestBasicNoiseestIncrease = 5\r\n"
                                             "SigenhNoiseestAdvancedRobustSNRThreshIndB = 12\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Sigenh");
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_NE(ps->psBasic, nullptr);
    EXPECT_NE(ps->psBasicExtended, nullptr);
    EXPECT_EQ(ps->psAdvanced, nullptr);
    EXPECT_NE(ps->psAdvancedRobust, nullptr);
    EXPECT_EQ(ps->eActiveType, NOISEEST_ADVANCED_ROBUST);
    EXPECT_EQ(ps->psBasic->fNoiseestIncrease, 5.0f);
    EXPECT_EQ(ps->psAdvancedRobust->fSNRThreshIndB, 12.0f);
    // The extended scheme smooths both of its spectra.
    EXPECT_NE(ps->psBasicExtended->ppfSmoothedMag1, nullptr);
    EXPECT_NE(ps->psBasicExtended->ppfSmoothedMag2, nullptr);
    expectPublished(ps, ps->psAdvancedRobust->ppfSmoothedMag, ps->psAdvancedRobust->ppfNoiseEstMag, __LINE__);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

// A configuration cannot enable what the caller does not permit, and says
// nothing about it.
TEST_F(NoiseestTest, PermissionOverridesTheConfiguration)
{
    MessageCapture capture;
    tTovixAlgCoreCommonNoiseest* ps = create({true, false, false, true}, "EnabledSigenhNoiseestAdvanced = true\r\n"
                                                                          "EnabledSigenhNoiseestBasicExtended = true\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bEnabledAdvanced, 0);
    EXPECT_EQ(ps->bEnabledBasicExtended, 0);
    EXPECT_EQ(ps->psAdvanced, nullptr);
    EXPECT_EQ(ps->psBasicExtended, nullptr);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

// A configured type that cannot be active falls back to the first that can
// (basic, advanced, advanced robust) with a warning naming both.  The basic
// extended scheme has no input here and counts as unavailable, and so does
// a number that is no type.
TEST_F(NoiseestTest, UnavailableTypeFallsBack)
{
    struct Case
    {
        const char* pcConfig;
        int eExpected;
        const char* pcWarning;  // null: none
    };
    const Case cases[] = {
        {"SigenhNoiseestActiveType = 2\r\nEnabledSigenhNoiseestAdvanced = false\r\n", NOISEEST_BASIC,
         "Noise estimation type 2 not available. Set to NOISEEST_BASIC instead."},
        {"SigenhNoiseestActiveType = 0\r\nEnabledSigenhNoiseestBasic = false\r\n"
         "EnabledSigenhNoiseestBasicExtended = false\r\nEnabledSigenhNoiseestAdvanced = false\r\n",
         NOISEEST_ADVANCED_ROBUST, "Noise estimation type 0 not available. Set to NOISEEST_ADVANCED_ROBUST instead."},
        {"SigenhNoiseestActiveType = 1\r\n", NOISEEST_BASIC,
         "Noise estimation type 1 not available. Set to NOISEEST_BASIC instead."},
        {"SigenhNoiseestActiveType = 1\r\nEnabledSigenhNoiseestBasic = false\r\n", NOISEEST_ADVANCED,
         "Noise estimation type 1 not available. Set to NOISEEST_ADVANCED instead."},
        {"SigenhNoiseestActiveType = 7\r\n", NOISEEST_BASIC,
         "Noise estimation type 7 not available. Set to NOISEEST_BASIC instead."},
        {"SigenhNoiseestActiveType = -2\r\n", NOISEEST_BASIC,
         "Noise estimation type -2 not available. Set to NOISEEST_BASIC instead."},
        {"SigenhNoiseestActiveType = 2\r\n", NOISEEST_ADVANCED, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcConfig);
        MessageCapture capture;
        tTovixAlgCoreCommonNoiseest* ps = create(kAll, c.pcConfig);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->eActiveType, c.eExpected);
        EXPECT_EQ(TovixAlgCoreCommonNoiseestGetActiveType(ps), c.eExpected);
        EXPECT_NE(ps->ppfNoiseEstMag, nullptr);
        if (c.pcWarning != nullptr)
        {
            EXPECT_EQ(capture.count(c.pcWarning, TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        }
        else
        {
            EXPECT_FALSE(capture.contains("not available")) << capture.dump();
        }
        EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
    }
}

// With nothing enabled that can be active, init fails (instead of
// succeeding with null published pointers that callers would read).
TEST_F(NoiseestTest, NothingEnabledFailsInit)
{
    MessageCapture capture;
    EXPECT_EQ(create({false, false, false, false}), nullptr);
    EXPECT_TRUE(capture.contains("No noise estimation type enabled. At least one must be enabled.",
                                 TOVIX_MESSAGE_ERROR))
        << capture.dump();
    EXPECT_EQ(create(kAll,
                     "EnabledSigenhNoiseestBasic = false\r\nEnabledSigenhNoiseestAdvanced = false\r\n"
                     "EnabledSigenhNoiseestAdvancedRobust = false\r\n"),
              nullptr);
    EXPECT_TRUE(capture.contains("No noise estimation type enabled that can be processed", TOVIX_MESSAGE_ERROR))
        << capture.dump();
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}

// Switching with copy from the advanced robust to the basic scheme: the
// request waits for the frame boundary, where the basic scheme takes over
// the robust scheme's smoothed magnitudes and published estimates.  A
// pre-smoothed frame of zeros then leaves the smoothed array alone and
// lowers each estimate by exactly the decrease factor.
TEST_F(NoiseestTest, SwitchWithCopyCarriesTheArraysOver)
{
    tTovixAlgCoreCommonNoiseest* ps = create({true, false, false, true}, "SigenhNoiseestActiveType = 3\r\n");
    ASSERT_NE(ps, nullptr);
    NoiseScene scene;
    scene.iChannels = 2;
    scene.iBins = 9;
    Spectra x(2, 9);
    for (int n = 0; n < 200; ++n)
    {
        scene.fill(n, x.ptr());
        TovixAlgCoreCommonNoiseestProcess(ps, x.ptr());
    }
    tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust = ps->psAdvancedRobust;
    tTovixAlgCoreCommonNoiseestBasic* psBasic = ps->psBasic;
    EXPECT_EQ(TovixAlgCoreCommonNoiseestSetType(ps, NOISEEST_BASIC, 1), 0);
    // Requested, not yet taken over.
    EXPECT_EQ(TovixAlgCoreCommonNoiseestGetActiveType(ps), NOISEEST_BASIC);
    EXPECT_EQ(ps->eActiveType, NOISEEST_ADVANCED_ROBUST);
    expectPublished(ps, psRobust->ppfSmoothedMag, psRobust->ppfNoiseEstMag, __LINE__);
    Frames zeros(2, 9);
    TovixAlgCoreCommonNoiseestProcessSmoothed(ps, zeros.ptr());
    EXPECT_EQ(ps->eActiveType, NOISEEST_BASIC);
    expectPublished(ps, psBasic->ppfSmoothedMag, psBasic->ppfNoiseEstMag, __LINE__);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 9; ++k)
        {
            EXPECT_EQ(psBasic->ppfSmoothedMag[c][k], psRobust->ppfSmoothedMag[c][k]);
            const float fDecreased = psRobust->ppfNoiseEstMag[c][k] * psBasic->fDecreaseFactor;
            EXPECT_EQ(psBasic->ppfNoiseEstMag[c][k], fDecreased > 1e-10f ? fDecreased : 1e-10f);
        }
    // And back, seen at the boundary itself: the arrays are equal there.
    TovixAlgCoreCommonNoiseestSetType(ps, NOISEEST_ADVANCED_ROBUST, 1);
    TovixAlgCoreCommonNoiseestBeginFrame(ps);
    expectPublished(ps, psRobust->ppfSmoothedMag, psRobust->ppfNoiseEstMag, __LINE__);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 9; ++k)
        {
            EXPECT_EQ(psRobust->ppfSmoothedMag[c][k], psBasic->ppfSmoothedMag[c][k]);
            EXPECT_EQ(psRobust->ppfNoiseEstMag[c][k], psBasic->ppfNoiseEstMag[c][k]);
        }
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

// Without copy each scheme continues from its own last values; a switch to
// the active scheme with copy changes nothing.
TEST_F(NoiseestTest, SwitchWithoutCopyContinuesFromOwnValues)
{
    tTovixAlgCoreCommonNoiseest* ps = create({true, false, true, true}, "", 9, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->eActiveType, NOISEEST_BASIC);
    Spectra x(1, 9);
    x.fill(0.02f, 0.01f);
    for (int n = 0; n < 100; ++n)
        TovixAlgCoreCommonNoiseestProcess(ps, x.ptr());
    const std::vector<float> basicN(ps->psBasic->ppfNoiseEstMag[0], ps->psBasic->ppfNoiseEstMag[0] + 9);
    const std::vector<float> basicS(ps->psBasic->ppfSmoothedMag[0], ps->psBasic->ppfSmoothedMag[0] + 9);
    TovixAlgCoreCommonNoiseestSetType(ps, NOISEEST_ADVANCED, 0);
    for (int n = 0; n < 100; ++n)
        TovixAlgCoreCommonNoiseestProcess(ps, x.ptr());
    expectPublished(ps, ps->psAdvanced->ppfSmoothedMag, ps->psAdvanced->ppfNoiseEstMag, __LINE__);
    // The advanced scheme started from its own start values, not the basic ones.
    EXPECT_NE(ps->psAdvanced->ppfNoiseEstMag[0][0], basicN[0]);
    // Back without copy: the basic scheme continues from where it stopped.
    TovixAlgCoreCommonNoiseestSetType(ps, NOISEEST_BASIC, 0);
    Frames zeros(1, 9);
    TovixAlgCoreCommonNoiseestProcessSmoothed(ps, zeros.ptr());
    std::vector<float> again(9);
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_EQ(ps->psBasic->ppfNoiseEstMag[0][k], basicN[k] * ps->psBasic->fDecreaseFactor);
        EXPECT_EQ(ps->psBasic->ppfSmoothedMag[0][k], basicS[k]);
        again[k] = ps->psBasic->ppfNoiseEstMag[0][k];
    }
    // To the active scheme with copy: nothing moves.
    TovixAlgCoreCommonNoiseestSetType(ps, NOISEEST_BASIC, 1);
    TovixAlgCoreCommonNoiseestProcessSmoothed(ps, zeros.ptr());
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_EQ(ps->psBasic->ppfNoiseEstMag[0][k], again[k] * ps->psBasic->fDecreaseFactor);
        EXPECT_EQ(ps->psBasic->ppfSmoothedMag[0][k], basicS[k]);
    }
    expectPublished(ps, ps->psBasic->ppfSmoothedMag, ps->psBasic->ppfNoiseEstMag, __LINE__);
    // A reset takes a waiting switch over, then resets every scheme.
    TovixAlgCoreCommonNoiseestSetType(ps, NOISEEST_ADVANCED, 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestReset(ps), 0);
    EXPECT_EQ(ps->eActiveType, NOISEEST_ADVANCED);
    expectPublished(ps, ps->psAdvanced->ppfSmoothedMag, ps->psAdvanced->ppfNoiseEstMag, __LINE__);
    EXPECT_EQ(ps->psBasic->ppfNoiseEstMag[0][0], 0.5f);
    EXPECT_EQ(ps->psAdvanced->ppfNoiseEstMag[0][0], 0.5f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

// A type that cannot be active is refused and the active scheme stays.
TEST_F(NoiseestTest, UnavailableSwitchIsRefused)
{
    tTovixAlgCoreCommonNoiseest* ps = create({true, true, false, true});
    ASSERT_NE(ps, nullptr);
    const int ePresent = ps->eActiveType;
    for (int eType : {int(NOISEEST_ADVANCED), int(NOISEEST_BASIC_EXTENDED), 9, -1})
    {
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreCommonNoiseestSetType(ps, eType, 1), 0);
        const std::string text = "Noise estimation type " + std::to_string(eType) +
                                 " not available. Used type not changed.";
        EXPECT_TRUE(capture.contains(text, TOVIX_MESSAGE_WARNING)) << capture.dump();
        EXPECT_EQ(TovixAlgCoreCommonNoiseestGetActiveType(ps), ePresent);
        Spectra x(2, 9);
        TovixAlgCoreCommonNoiseestProcess(ps, x.ptr());
        EXPECT_EQ(ps->eActiveType, ePresent);
    }
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

// An entry that cannot run the active scheme says so through the rate
// limiter (once here: the clock stands still) instead of freezing silently.
TEST_F(NoiseestTest, EntryWithoutProcessorWarnsOnce)
{
    TovixAlgCoreMessageSetClock(&stillClock);
    tTovixAlgCoreCommonNoiseest* ps = create({false, false, true, false});
    ASSERT_NE(ps, nullptr);
    MessageCapture capture;
    Frames m(2, 9);
    for (int n = 0; n < 50; ++n)
        TovixAlgCoreCommonNoiseestProcessMagnitude(ps, m.ptr());
    EXPECT_EQ(capture.count("the advanced scheme takes complex spectra only", TOVIX_MESSAGE_WARNING), 1)
        << capture.dump();
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
    TovixAlgCoreMessageSetClock(nullptr);
}

// Switches asked for from a builder thread while frames run give the same
// estimates, frame by frame, as the same switches made between the frames of
// a sequential run: each is taken over at the next frame boundary.
TEST_F(NoiseestTest, SwitchFromAnotherThreadMatchesSequentialRun)
{
    const int C = 2, K = 33, F = 400;
    tTovixAlgCoreCommonNoiseest* psA = create({true, false, false, true}, "", K, C);
    tTovixAlgCoreCommonNoiseest* psB = create({true, false, false, true}, "", K, C);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psB, nullptr);
    std::vector<float> x = noise(C * K * F, 5);
    for (float& v : x)
        v = std::fabs(v);
    auto schedule = [&](tTovixAlgCoreCommonNoiseest* ps) {
        EditSchedule s;
        s.iChannels = C;
        s.iLength = K;
        s.iFrames = F;
        s.fill = framesFrom(x, C, K);
        s.process = [ps, C, K](float** ppf) {
            TovixAlgCoreCommonNoiseestProcessMagnitude(ps, ppf);
            for (int c = 0; c < C; ++c)
                for (int k = 0; k < K; ++k)
                    ppf[c][k] = ps->ppfNoiseEstMag[c][k];
        };
        s.during = [](int) {};
        s.between = [ps](int f) {
            if (f % 37 == 5)
                TovixAlgCoreCommonNoiseestSetType(ps, (f / 37) % 2 == 0 ? NOISEEST_ADVANCED_ROBUST : NOISEEST_BASIC,
                                                  (f / 74) % 2);
        };
        return s;
    };
    EXPECT_TRUE(builderThreadMatchesSequentialRun(schedule(psA), schedule(psB)));
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(psB), 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(psA), 0);
}

// ---------------------------------------------------------------- tracking
//
// White noise with 1-s tone bursts 8 to 20 dB above it every 4 s and a
// +10 dB noise step at 13 s, per subband (noiseest_fixture.h).  Errors in dB
// of the published estimate against the true noise magnitude (mean of
// |re| + |im|).  Noise-only stretches start 0.5 s after a burst (a basic
// estimate that rose 3 dB during the burst falls back at 10 dB/s) and
// exclude the 4.5 s after the step; the first 2,500 frames are the settling
// from the start value 0.5 (30 dB at 10 dB/s).

namespace
{

struct Tracking
{
    std::vector<std::vector<double>> errorDb;   // [frame][c * K + k]
    std::vector<std::vector<double>> detector;  // [frame][c * K + k], robust only
};

Tracking track(tTovixAlgCoreCommonNoiseest* ps, NoiseScene& scene, int iFrames)
{
    Tracking t;
    Spectra x(scene.iChannels, scene.iBins);
    for (int n = 0; n < iFrames; ++n)
    {
        scene.fill(n, x.ptr());
        TovixAlgCoreCommonNoiseestProcess(ps, x.ptr());
        std::vector<double> e, d;
        for (int c = 0; c < scene.iChannels; ++c)
            for (int k = 0; k < scene.iBins; ++k)
            {
                e.push_back(20.0 * std::log10(ps->ppfNoiseEstMag[c][k] / scene.trueMagnitude(n)));
                if (ps->psAdvancedRobust != nullptr)
                    d.push_back(ps->psAdvancedRobust->ppfNoiseEstDetMag[c][k]);
            }
        t.errorDb.push_back(e);
        t.detector.push_back(d);
    }
    return t;
}

bool noiseOnly(const NoiseScene& s, int n)
{
    return n >= 2500 && s.framesSinceBurst(n) > 345 && !(n >= s.iStepFrame && n < s.iStepFrame + 3100);
}

// Per frame of the noise-only stretches, the mean error over the bins with
// bursts and over the others; per bin the mean over all those frames.
void expectWithin(const Tracking& t, const NoiseScene& s, double dLimitDb)
{
    const int C = s.iChannels, K = s.iBins;
    std::vector<double> perBin(C * K, 0.0);
    int iFrames = 0;
    double dWorstFrame = 0.0;
    for (int n = 0; n < int(t.errorDb.size()); ++n)
    {
        if (!noiseOnly(s, n))
            continue;
        double dTone = 0.0, dOther = 0.0;
        int iTone = 0, iOther = 0;
        for (int c = 0; c < C; ++c)
            for (int k = 0; k < K; ++k)
            {
                const double e = t.errorDb[n][c * K + k];
                perBin[c * K + k] += e;
                (s.isBurstBin(k) ? dTone : dOther) += e;
                ++(s.isBurstBin(k) ? iTone : iOther);
            }
        dWorstFrame = std::max({dWorstFrame, std::fabs(dTone / iTone), std::fabs(dOther / iOther)});
        ++iFrames;
    }
    ASSERT_GT(iFrames, 5000);
    EXPECT_LE(dWorstFrame, dLimitDb);
    double dWorstBin = 0.0;
    for (int i = 0; i < C * K; ++i)
    {
        EXPECT_LE(std::fabs(perBin[i] / iFrames), dLimitDb) << "bin " << i % K << " channel " << i / K;
        dWorstBin = std::max(dWorstBin, std::fabs(perBin[i] / iFrames));
    }
    // The margins, in the XML report.
    ::testing::Test::RecordProperty("worst_frame_mean_db", std::to_string(dWorstFrame));
    ::testing::Test::RecordProperty("worst_bin_mean_db", std::to_string(dWorstBin));
}

// Least-squares slope in dB per second of the mean error over the bins
// without bursts, frames n0 ... n1.
double slopeDbPerSecond(const Tracking& t, const NoiseScene& s, int n0, int n1)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int m = 0;
    for (int n = n0; n <= n1; ++n, ++m)
    {
        double y = 0.0;
        int i = 0;
        for (int c = 0; c < s.iChannels; ++c)
            for (int k = 0; k < s.iBins; ++k)
                if (!s.isBurstBin(k))
                {
                    y += t.errorDb[n][c * s.iBins + k];
                    ++i;
                }
        y /= i;
        const double x = n * double(s.iFrameshift) / s.fSampleRate;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (m * sxy - sx * sy) / (m * sxx - sx * sx);
}

}  // namespace

// Basic scheme: within 1 dB in noise-only stretches; after the +10 dB step
// every bin lies far below its smoothed magnitude and rises by exactly the
// increase factor per frame, 3 dB/s (2 % leaves room for the rare frames
// whose smoothed magnitude dips that far).
TEST_F(NoiseestTest, BasicEstimateTracksNoiseBetweenBursts)
{
    tTovixAlgCoreCommonNoiseest* ps = create({true, false, false, false}, "", 65, 2);
    ASSERT_NE(ps, nullptr);
    NoiseScene scene;
    scene.iStepFrame = 9000;
    scene.iFirstBurst = 2756;
    const Tracking t = track(ps, scene, 14000);
    expectWithin(t, scene, 1.0);
    // The estimate in dB relative to the new level rises at 3 dB/s.
    const double dSlope = slopeDbPerSecond(t, scene, 9150, 10650);
    EXPECT_NEAR(dSlope, 3.0, 0.06);
    ::testing::Test::RecordProperty("step_slope_db_per_s", std::to_string(dSlope));
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

// Advanced robust scheme: within 2 dB in noise-only stretches, within 2 dB
// of the new level 100 frames after the +10 dB step (the published estimate
// follows the smoothed magnitude while it lies less than 10 dB above the
// detector estimate), and the detector estimate rises by less than 3 dB
// during a 1-s burst at least 12 dB above the noise (1 dB/s above the SNR
// threshold).
TEST_F(NoiseestTest, RobustEstimateTracksNoiseBetweenBursts)
{
    tTovixAlgCoreCommonNoiseest* ps = create({false, false, false, true}, "", 65, 2);
    ASSERT_NE(ps, nullptr);
    NoiseScene scene;
    scene.iStepFrame = 9000;
    scene.iFirstBurst = 2756;
    const Tracking t = track(ps, scene, 14000);
    expectWithin(t, scene, 2.0);
    for (int n = 9100; n < 11000; ++n)
    {
        double y = 0.0;
        for (double e : t.errorDb[n])
            y += e;
        ASSERT_LE(std::fabs(y / t.errorDb[n].size()), 2.0) << "frame " << n;
    }
    int iChecked = 0;
    double dWorstRise = 0.0;
    for (int b = scene.iFirstBurst; b + scene.iBurstFrames < 14000; b += scene.iBurstPeriod)
        for (int c = 0; c < scene.iChannels; ++c)
            for (int k = 0; k < scene.iBins; ++k)
                if (scene.isBurstBin(k) && scene.burstLevelDb(k) >= 12.0)
                {
                    const double dRise = 20.0 * std::log10(t.detector[b + scene.iBurstFrames - 1][c * 65 + k] /
                                                           t.detector[b - 1][c * 65 + k]);
                    EXPECT_LT(dRise, 3.0) << "burst at " << b << " bin " << k;
                    dWorstRise = std::max(dWorstRise, dRise);
                    ++iChecked;
                }
    EXPECT_GT(iChecked, 20);
    ::testing::Test::RecordProperty("worst_detector_rise_db", std::to_string(dWorstRise));
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

}  // namespace core_common_noiseest_test
