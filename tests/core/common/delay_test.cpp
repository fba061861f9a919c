#include "core/common/delay.h"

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
