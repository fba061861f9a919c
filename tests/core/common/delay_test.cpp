#include "core/common/delay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/pal/pal_primitives.h"
#include "core/runtime/shared_field.h"
#include "copy_paths.h"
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

// Sample t of channel c leaves as g_c x_c[t - d] (x before the first frame
// 0), d the channel's delay limited to 0 .. D at the frame that reads it: on
// every instruction set, plain and scaled, at frame lengths of whole pairs of
// registers and with a rest below eight samples or a single register after
// pairs, with the minimum and maximum kept or not, and with a row missing
// now and then.  On AVX2 under both copy widths (the 64-byte one skipped
// with a message where the processor lacks it), with frames of whole
// registers and pairs and rests of 1 .. 15 samples.  Frames start 0 .. 3
// samples past a guard that stays as it is.
// The delays change every few frames as a tab stores them and cover no
// delay, delays within one frame, delays across the ring's end, the capacity
// and values beyond it.  A missing row is reported and leaves the other
// channels as they would be.
TEST_F(DelayTest, EveryPathGivesTheDelayedScaledFrameOnEveryInstructionSet)
{
    const int C = 4, iFrames = 23;
    const float afGain[C] = {0.7f, -1.3f, 0.0f, 2.5f};
    const int kGuard = 19;
    const float fGuard = 1234.5f;
    for (const CopyPath& path : kCopyPaths)
    {
        const int iInForce = TovixPalLimitIsa(path.iIsa);
        if (!copyWidthAvailable(path))
            continue;
        for (int N : {64, 45, 37, 5, 16, 17, 33, 48, 79})
            for (int iVariant = 0; iVariant < 8; ++iVariant)
            {
                const bool bScaled = (iVariant & 1) != 0;
                const bool bMinMax = (iVariant & 2) != 0;
                const bool bMissing = (iVariant & 4) != 0;
                SCOPED_TRACE(std::string(path.pcName) + ": set " + std::to_string(iInForce) + ", N " +
                             std::to_string(N) + ", scaled " +
                             std::to_string(bScaled) + ", min/max " + std::to_string(bMinMax) + ", missing row " +
                             std::to_string(bMissing));
                tTovixAlgCoreCommonDelay* ps = TovixAlgCoreCommonDelayInit(psRoot, N, 16000.0f, C, 3 * N);
                ASSERT_NE(ps, nullptr);
                const int D = ps->iMaxDelay;
                ASSERT_EQ(D, 3 * N);
                const int aiDelay[] = {0, 1, 7, N - 1, N, N + 1, 2 * N + 3, D, D + 50, -4};
                const int iDelays = int(sizeof(aiDelay) / sizeof(aiDelay[0]));
                TovixAlgCoreCommonDelayEnableMinMax(ps, bMinMax);
                std::vector<std::vector<float>> x;
                for (int c = 0; c < C; ++c)
                    x.push_back(noise(N * iFrames, unsigned(31 * c + N)));
                Frames f(C, N + 2 * kGuard);
                for (int c = 0; c < C; ++c)
                {
                    std::fill(f.data[c].begin(), f.data[c].end(), fGuard);
                    f.rows[c] = f.data[c].data() + kGuard + c;
                }
                MessageCapture cap;
                TovixPalResetFailureLimiters();
                for (int k = 0; k < iFrames; ++k)
                {
                    int aiUsed[C];
                    for (int c = 0; c < C; ++c)
                    {
                        const int d = aiDelay[(c + k / 3) % iDelays];
                        TovixAlgCoreFieldStore(&ps->piChannelSpecDelayInSamples[c], d);
                        aiUsed[c] = std::min(std::max(d, 0), D);
                        std::copy(x[c].begin() + k * N, x[c].begin() + (k + 1) * N, f.data[c].begin() + kGuard + c);
                    }
                    const bool bGap = bMissing && k % 4 == 2;
                    f.rows[1] = bGap ? nullptr : f.data[1].data() + kGuard + 1;
                    if (bScaled)
                        TovixAlgCoreCommonDelayProcessScaled(ps, f.ptr(), afGain);
                    else
                        TovixAlgCoreCommonDelayProcess(ps, f.ptr());
                    for (int c = 0; c < C; ++c)
                    {
                        const float* pfRow = f.data[c].data() + kGuard + c;
                        for (int j = -kGuard - c; j < N + kGuard - c; ++j)
                        {
                            if (j < 0 || j >= N)
                            {
                                ASSERT_EQ(pfRow[j], fGuard) << "channel " << c << ", frame " << k << ", guard " << j;
                            }
                        }
                        // A channel whose row was missing has a gap in its history.
                        if (bMissing && c == 1)
                            continue;
                        for (int j = 0; j < N; ++j)
                        {
                            const int n = k * N + j - aiUsed[c];
                            const float fIn = n >= 0 ? x[c][n] : 0.0f;
                            ASSERT_EQ(pfRow[j], bScaled ? afGain[c] * fIn : fIn)
                                << "channel " << c << ", frame " << k << ", sample " << j << ", delay " << aiUsed[c];
                        }
                    }
                }
                EXPECT_EQ(cap.count("Using Intel Integrated Performance Primitives failed", 3) > 0, bMissing)
                    << cap.dump();
                if (bMinMax)
                {
                    // The last D/N + 1 frames, each extreme starting from 0.
                    float fMax = 0.0f;
                    for (int n = (iFrames - ps->iNumFrameSlots) * N; n < iFrames * N; ++n)
                        fMax = std::max(fMax, x[0][n]);
                    EXPECT_EQ(TovixAlgCoreCommonDelayGetMaxValue(ps, 0), fMax);
                }
                TovixAlgCoreCommonDelayFree(ps);
            }
    }
    unlimitCopyPaths();
}
