// Analog gain control: decision period, closed-form decisions and limits,
// reported "no change" entries, the division by the gain in use, and the keys
// in dB and seconds.

#include "core/common/aagc.h"

#include "filter_fixture.h"

#include <cmath>
#include <memory>
#include <string>

namespace core_common_aagc_test {

namespace
{

const int kF = 64;
const float kFs = 44100.0f;

class AagcTest : public FilterTest
{
protected:
    // The instance was created in psRoot and has to be freed before the base class is torn down. A
    // test that frees it earlier must set psAagc to null, otherwise it would be freed twice.
    void TearDown() override
    {
        if (psAagc != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonAagcFree(psAagc), 0);
        }
        FilterTest::TearDown();
    }
    // An empty text passes a null configuration, which selects the defaults. The configuration is
    // freed right after Init, so the instance has to hold its own values from then on.
    void make(const std::string& ini, int iChannels, int iFrameshift = kF, float fFs = kFs)
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        psAagc = TovixAlgCoreCommonAagcInit(psRoot, psRootProfiler, psConfig, "PAAagc",
                                            "Analog automatic gain control", iFrameshift, fFs, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psAagc, nullptr);
    }
    // Frames of constant peak per channel until the next decision; the
    // gains of the decision frame.
    std::vector<float> runToDecision(const std::vector<float>& peaks)
    {
        const int M = static_cast<int>(peaks.size());
        Frames frame(M, kF);
        std::vector<float> gains(M, 0.0f);
        // The first iTimeNoAction + 1 frames only collect the peak and report -1; the frame after
        // them decides. The count holds only if the frame counter is 0 at the start, as after a
        // reset.
        for (int k = 0; k < psAagc->iTimeNoAction + 2; k++)
        {
            // The frame is refilled each time because processing divides it in place. The peak is
            // a single negative sample and the others reach half of it, so a maximum taken without
            // the magnitude would be too small by a factor of 2.
            for (int c = 0; c < M; c++)
                for (int n = 0; n < kF; n++)
                    frame.data[c][n] = (n == 5) ? -peaks[c] : 0.5f * peaks[c];
            TovixAlgCoreCommonAagcProcess(psAagc, frame.ptr(), gains.data());
            for (int c = 0; c < M && k < psAagc->iTimeNoAction + 1; c++)
            {
                EXPECT_EQ(gains[c], -1.0f) << "frame " << k;
            }
        }
        return gains;
    }
    tTovixAlgCoreCommonAagc* psAagc = nullptr;
};

}  // namespace

TEST_F(AagcTest, DefaultsAreLinearAndTheDecisionPeriodIsAboutFiveSeconds)
{
    make("", 2);
    EXPECT_EQ(psAagc->bActive, 0);
    EXPECT_NEAR(psAagc->fInitialGain, 40.0f, 40.0f * 1e-6f);
    // The limits are kept as linear factors: 65 dB is 10^3.25 = 1778.28, and the lower limit of 10
    // is 20 dB.
    EXPECT_NEAR(psAagc->fMaxGain, 1778.2794f, 1778.28f * 1e-6f);
    EXPECT_NEAR(psAagc->fMinGain, 10.0f, 1e-5f);
    EXPECT_NEAR(psAagc->fTargetModulation, 0.1f, 1e-7f);
    EXPECT_NEAR(psAagc->fTolerance, 2.0f, 1e-6f);
    // 5 s x 44100 / 64 = 3445.3 frames, rounded to 3445.
    EXPECT_EQ(psAagc->iTimeNoAction, 3445);
    EXPECT_EQ(psAagc->pbChannelActive[0], 0);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(psAagc->psMemManagement), "PAAagc");
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(psAagc->psMemManagement), "Analog automatic gain control");
}

// Peak of the frames, gain in use -> gain reported at the decision (-1: none).
TEST_F(AagcTest, DecisionsFollowTheClosedFormWithinTheLimits)
{
    struct Case
    {
        float peak, gainInUse, expected;
    };
    // The gain asked for is target / peak x gain in use, with the peak taken before the division.
    // Tolerance 2 around the target 0.1 leaves 0.05 to 0.2 unchanged; 0.21 is just outside and
    // gives 19.05, 0.049 gives 81.6.
    const Case cases[] = {
        {0.4f, 40.0f, 10.0f},          // 0.1 / 0.4 x 40
        {0.001f, 100.0f, 1778.2794f},  // asks for 10000, upper limit
        {0.05f, 40.0f, -1.0f},         // tolerance band is inclusive
        {0.2f, 40.0f, -1.0f},
        {0.21f, 40.0f, 0.1f / 0.21f * 40.0f},
        {0.049f, 40.0f, 0.1f / 0.049f * 40.0f},
        {0.8f, 40.0f, 10.0f},          // asks for 5, lower limit
        {0.0f, 40.0f, 1778.2794f},     // silence asks for infinity
    };
    make("PAAagc pbChannelActiveCh0 = true\r\n", 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.peak);
        TovixAlgCoreCommonAagcReset(psAagc);
        // Set after the reset, so that the case starts from its own gain in use.
        psAagc->pfSetGain[0] = c.gainInUse;
        const std::vector<float> gains = runToDecision({c.peak});
        if (c.expected < 0.0f)
        {
            EXPECT_EQ(gains[0], -1.0f);
            // Without a change the old gain stays in use; -1 is only reported and never stored.
            EXPECT_EQ(psAagc->pfSetGain[0], c.gainInUse);
        }
        else
        {
            EXPECT_NEAR(gains[0], c.expected, c.expected * 1e-5f);
            EXPECT_EQ(psAagc->pfSetGain[0], gains[0]);
        }
        // Every decision, with or without a change, clears the peak and restarts the period.
        EXPECT_EQ(psAagc->pfMaximum[0], 0.0f);
        EXPECT_EQ(psAagc->iFrameCounter, 0);
    }
}

TEST_F(AagcTest, DecisionFrameReportsOnlyChangedChannelsAndUncontrolledOnesPassUnchanged)
{
    make("PAAagc pbChannelActiveCh0 = true\r\nPAAagc pbChannelActiveCh1 = true\r\n", 3);
    TovixAlgCoreCommonAagcReset(psAagc);
    // Channel 0 is four times above the target and gets 40 / 4 = 10. Channel 1 is exactly on
    // target. Channel 2 is loud enough for a change but not enabled.
    const std::vector<float> gains = runToDecision({0.4f, 0.1f, 0.9f});
    EXPECT_NEAR(gains[0], 10.0f, 1e-4f);
    EXPECT_EQ(gains[1], -1.0f);
    EXPECT_EQ(gains[2], -1.0f);  // not controlled
    // The next frame: channel 0 divided by its new gain, channel 1 by the
    // initial one, channel 2 not at all.
    Frames frame(3, kF);
    for (int c = 0; c < 3; c++)
        for (int n = 0; n < kF; n++)
            frame.data[c][n] = 0.25f;
    std::vector<float> out(3);
    TovixAlgCoreCommonAagcProcess(psAagc, frame.ptr(), out.data());
    EXPECT_NEAR(frame.data[0][7], 0.025f, 1e-7f);
    EXPECT_NEAR(frame.data[1][7], 0.25f / 40.0f, 1e-8f);
    EXPECT_EQ(frame.data[2][7], 0.25f);
    // ppfIn keeps the samples as they came in, although the caller's frame has been overwritten
    // with the result, which ppfOut holds as well.
    EXPECT_EQ(psAagc->ppfIn[0][7], 0.25f);
    EXPECT_EQ(psAagc->ppfOut[0][7], frame.data[0][7]);
}

TEST_F(AagcTest, WithoutControlledChannelsTheFrameIsOnlyCopied)
{
    make("", 2);
    TovixAlgCoreCommonAagcReset(psAagc);
    Frames frame(2, kF);
    frame.data[1][3] = 0.7f;
    std::vector<float> gains(2, 0.0f);
    // The same frame passes through again and again, beyond the decision frame. Even a small gain
    // applied in each pass would add up, so the exact 0.7 at the end shows a pure copy.
    for (int k = 0; k < psAagc->iTimeNoAction + 2; k++)
    {
        TovixAlgCoreCommonAagcProcess(psAagc, frame.ptr(), gains.data());
        ASSERT_EQ(gains[0], -1.0f);
        ASSERT_EQ(gains[1], -1.0f);
    }
    EXPECT_EQ(frame.data[1][3], 0.7f);
}

// A frame before the first reset is divided by the initial gain; a gain in
// use of 0 (-inf dB in the file) never makes the output infinite.
TEST_F(AagcTest, OutputStaysFiniteBeforeResetAndWithAZeroGain)
{
    struct Case
    {
        const char* ini;
        float expected;
    };
    // The default initial gain gives 0.5 / 40 = 0.0125. Minus infinity dB is a linear gain of 0,
    // and the samples then pass undivided.
    const Case cases[] = {
        {"PAAagc pbChannelActiveCh0 = true\r\n", 0.5f / 40.0f},
        {"PAAagc pbChannelActiveCh0 = true\r\nPAAagc fInitialGain = -inf\r\n", 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        make(c.ini, 1);
        Frames frame(1, kF);
        for (int n = 0; n < kF; n++)
            frame.data[0][n] = 0.5f;
        std::vector<float> gains(1);
        TovixAlgCoreCommonAagcProcess(psAagc, frame.ptr(), gains.data());
        EXPECT_NEAR(frame.data[0][0], c.expected, 1e-7f);
        EXPECT_TRUE(std::isfinite(frame.data[0][kF - 1]));
        TovixAlgCoreCommonAagcFree(psAagc);
        // The next case's make() overwrites the pointer, and TearDown must not free this instance
        // again.
        psAagc = nullptr;
    }
}

TEST_F(AagcTest, KeysAreReadInDecibelsAndSeconds)
{
    // Levels are converted with 10^(dB / 20): 20 dB gives 10, 40 dB gives 100, 0 dB gives 1 and -6
    // dB about 0.501. Only channel 1 is named, so channel 0 must stay off.
    make("PAAagc bActive = true\r\n"
         "PAAagc fInitialGain = 20\r\n"
         "PAAagc fMaxGain = 40\r\n"
         "PAAagc fMinGain = 0\r\n"
         "PAAagc fTargetModulation = -6\r\n"
         "PAAagc fTolerance = 3\r\n"
         "PAAagc fTimeNoAction = 1\r\n"
         "PAAagc pbChannelActiveCh1 = true\r\n",
         2);
    EXPECT_EQ(psAagc->bActive, 1);
    EXPECT_NEAR(psAagc->fInitialGain, 10.0f, 1e-5f);
    EXPECT_NEAR(psAagc->fMaxGain, 100.0f, 1e-4f);
    EXPECT_NEAR(psAagc->fMinGain, 1.0f, 1e-6f);
    EXPECT_NEAR(psAagc->fTargetModulation, std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_NEAR(psAagc->fTolerance, std::pow(10.0, 3.0 / 20.0), 1e-6);
    EXPECT_EQ(psAagc->iTimeNoAction, 689);  // round(44100 / 64)
    EXPECT_EQ(psAagc->pbChannelActive[0], 0);
    EXPECT_EQ(psAagc->pbChannelActive[1], 1);
    // Init already puts the initial gain in use, so a frame processed before any reset has a
    // defined divisor.
    EXPECT_EQ(psAagc->pfSetGain[1], psAagc->fInitialGain);
}

}  // namespace core_common_aagc_test
