#include "core/common/delay.h"
#include "core/common/offset_removal.h"

#include <cmath>

#include "filter_fixture.h"
#include "test_support.h"

class DelayTest : public FilterTest
{
};

// The output equals the input shifted by exactly d samples (d from 0 to D),
// whatever the frame phase; delays outside 0 .. D are limited with a warning
// in SetParameters and at the point of use.
TEST_F(DelayTest, ExactShiftForEveryDelayAndClamping)
{
    tTovixAlgCoreCommonDelay* ps = TovixAlgCoreCommonDelayInit(psRoot, 64, 48000.0f, 3, 100);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iMaxDelay, 128);
    EXPECT_EQ(ps->iNumFrameSlots, 3);
    tTovixAlgCoreConfig* psConfig = loadConfigText("DlActive = 1\nDl Delay0 = 1.5\nDl Delay1 = 100\nDl Delay2 = -3\n");
    MessageCapture cap;
    EXPECT_EQ(TovixAlgCoreCommonDelaySetParameters(ps, psConfig, 0.0f, "Dl"), 0);
    TovixAlgCoreConfigFree(psConfig);
    EXPECT_EQ(ps->piChannelSpecDelayInSamples[0], 72);
    EXPECT_EQ(ps->piChannelSpecDelayInSamples[1], 128);
    EXPECT_EQ(ps->piChannelSpecDelayInSamples[2], 0);
    EXPECT_EQ(cap.count("Limited to", 2), 2);

    for (int d : {0, 1, 63, 64, 65, 72, 127, 128, 5000, -7})
    {
        TovixAlgCoreCommonDelayReset(ps);
        ps->piChannelSpecDelayInSamples[0] = d;  // as a tab writes it
        const int de = d < 0 ? 0 : (d > 128 ? 128 : d);
        const std::vector<float> x = noise(64 * 10, unsigned(d + 100));
        Frames f(3, 64);
        for (int k = 0; k < 10; ++k)
        {
            std::copy(x.begin() + 64 * k, x.begin() + 64 * (k + 1), f.data[0].begin());
            TovixAlgCoreCommonDelayProcess(ps, f.ptr());
            for (int j = 0; j < 64; ++j)
            {
                const int n = 64 * k + j - de;
                ASSERT_EQ(f.data[0][j], n >= 0 ? x[n] : 0.0f) << "d " << d << " n " << 64 * k + j;
            }
        }
    }
    TovixAlgCoreCommonDelayFree(ps);
}

TEST_F(DelayTest, MinMaxRecording)
{
    tTovixAlgCoreCommonDelay* ps = TovixAlgCoreCommonDelayInit(psRoot, 4, 1000.0f, 1, 8);
    ASSERT_NE(ps, nullptr);
    {
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreCommonDelayGetMaxValue(ps, 0), 0.0f);
        EXPECT_TRUE(cap.contains("TovixAlgCoreCommonDelayGetMaxValue used but min/max value determination not enabled!", 2));
    }
    TovixAlgCoreCommonDelayEnableMinMax(ps, 1);
    Frames f(1, 4);
    f.data[0] = {1.0f, 2.0f, 3.0f, 0.5f};
    TovixAlgCoreCommonDelayProcess(ps, f.ptr());
    EXPECT_EQ(TovixAlgCoreCommonDelayGetMinValue(ps, 0), 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonDelayGetMaxValue(ps, 0), 3.0f);
    f.data[0] = {-1.0f, -4.0f, 0.0f, 0.0f};
    TovixAlgCoreCommonDelayProcess(ps, f.ptr());
    EXPECT_EQ(TovixAlgCoreCommonDelayGetMinValue(ps, 0), -4.0f);
    TovixAlgCoreCommonDelayFree(ps);
}

class OffsetRemovalTest : public FilterTest
{
};

// Against a direct double-precision model of the moving average of frame
// means; the Part's example (constant 5 gives 5 - 5k/300) is one case.
TEST_F(OffsetRemovalTest, MatchesMovingAverageModel)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText("Detrendinglength = 3\n");
    tTovixAlgCoreCommonOffsetRemoval* ps = TovixAlgCoreCommonOffsetRemovalInit(psRoot, psRootProfiler, psConfig, 10, 1000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumFrames, 300);
    Frames in(2, 10), out(2, 10);
    std::vector<double> means;
    const std::vector<float> x = noise(10 * 700, 9);
    for (int k = 0; k < 700; ++k)
    {
        double m = 0;
        for (int j = 0; j < 10; ++j)
        {
            in.data[0][j] = 5.0f;
            in.data[1][j] = 2.0f + x[10 * k + j] + 0.001f * float(k);
            m += in.data[1][j];
        }
        means.push_back(m / 10.0);
        TovixAlgCoreCommonOffsetRemovalProcess(ps, in.ptr(), out.ptr());
        double s = 0;
        for (int i = std::max(0, k - 299); i <= k; ++i)
            s += means[i];
        s /= 300.0;
        for (int j = 0; j < 10; ++j)
        {
            ASSERT_NEAR(out.data[0][j], k + 1 >= 300 ? 0.0 : 5.0 - 5.0 * (k + 1) / 300.0, 2e-5) << k;
            ASSERT_NEAR(out.data[1][j], in.data[1][j] - s, 2e-5) << k;
        }
    }
    TovixAlgCoreCommonOffsetRemovalFree(ps);
}

// A window shorter than one frame would give M = 0 (an empty ring and 1/0):
// it is raised to one frame with a warning, and the output stays finite.
TEST_F(OffsetRemovalTest, ShortWindowIsRaisedToOneFrame)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText("Detrendinglength = 0.001\n");
    MessageCapture cap;
    tTovixAlgCoreCommonOffsetRemoval* ps = TovixAlgCoreCommonOffsetRemovalInit(psRoot, nullptr, psConfig, 64, 16000.0f, 1);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumFrames, 1);
    EXPECT_TRUE(cap.contains("shorter than one frame", 2));
    Frames in(1, 64), out(1, 64);
    for (int j = 0; j < 64; ++j)
        in.data[0][j] = 3.0f + float(j % 2);
    TovixAlgCoreCommonOffsetRemovalProcess(ps, in.ptr(), out.ptr());
    for (int j = 0; j < 64; ++j)
        EXPECT_FLOAT_EQ(out.data[0][j], j % 2 ? 0.5f : -0.5f);
    TovixAlgCoreCommonOffsetRemovalFree(ps);
}
