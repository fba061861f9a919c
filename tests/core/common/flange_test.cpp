// Flange: the sweep against a float64 model for frameshifts that divide the
// ring and that do not, the closed forms of its edge cases, the
// silent init replacements, and the time base far beyond 2^31 samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/flange.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "modulation_fixture.h"
#include "test_support.h"

namespace
{

class FlangeTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonFlange* make(const std::string& ini, int iFrameshift = 64, float fs = 44100.0f,
                                    int iChannels = 2)
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonFlange* ps =
            TovixAlgCoreCommonFlangeInit(psRoot, psRootProfiler, psConfig, "Fl", iFrameshift, fs, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

}  // namespace

// One second of noise in frames of 64, 100, 512 and 2048 samples (100 and 512
// do not divide 1280, 2048 exceeds it), with the defaults and with the
// largest delay the sweep can reach.  The output is a float interpolation of
// float samples: within 1e-6 of the float64 model; 2e-5 is the bound asked.
TEST_F(FlangeTest, SweepMatchesTheFloat64ModelForEveryFrameshift)
{
    struct Case
    {
        const char* ini;
    };
    const Case settings[] = {
        {""},
        {"FlMaxDelaySamples = 1280\r\nFlFlangeFrequency = 3.3\r\nFlDepth = 0.6\r\nFlSweep = 1\r\n"},
        {"FlMaxDelaySamples = 37\r\nFlFlangeFrequency = 0.25\r\nFlSweep = 0.4\r\n"},
    };
    const int C = 2, iLength = 44100;
    const std::vector<float> x = noise(C * iLength, 3);
    for (const Case& s : settings)
    {
        std::vector<double> ref;
        for (int F : {64, 100, 512, 2048})
        {
            SCOPED_TRACE(std::to_string(F) + " " + s.ini);
            tTovixAlgCoreCommonFlange* ps = make(s.ini, F);
            ASSERT_NE(ps, nullptr);
            EXPECT_EQ(ps->iBufferLength % F, 0);
            EXPECT_GE(ps->iBufferLength, TOVIX_FLANGE_MAX_DELAY + F);
            if (ref.empty())
                ref = runModulationReference("flange", std::vector<double>(x.begin(), x.end()),
                                             {44100.0, double(C), double(ps->fDepth), double(ps->fMaxDelayHalf),
                                              double(ps->fFlangeFrequency), double(ps->fSweep)});
            ASSERT_EQ(ref.size(), x.size());
            // The last partial frame is not processed.
            const std::vector<float> y =
                processInFrames(x, C, F, [&](float** pp) { TovixAlgCoreCommonFlangeProcess(ps, pp); });
            double dMax = 0.0;
            for (int c = 0; c < C; ++c)
                for (int n = 0; n < (iLength / F) * F; ++n)
                    dMax = std::max(dMax, std::fabs(double(y[c * iLength + n]) - ref[c * iLength + n]));
            EXPECT_LT(dMax, 2e-5);
            EXPECT_EQ(TovixAlgCoreCommonFlangeFree(ps), 0);
        }
    }
}

// Sweep 0, depth 1, maximum delay 20: (x[n] + x[n - 10]) / 2; depth 0 and a
// maximum delay of 0 give the input itself.
TEST_F(FlangeTest, ClosedFormsOfAConstantDelay)
{
    struct Case
    {
        const char* ini;
        int iDelay;    // samples
        double dDepth;
    };
    const Case cases[] = {
        {"FlSweep = 0\r\nFlDepth = 1\r\nFlMaxDelaySamples = 20\r\n", 10, 1.0},
        {"FlSweep = 2\r\nFlDepth = 1\r\nFlMaxDelaySamples = 20\r\n", 10, 1.0},
        {"FlSweep = -0.5\r\nFlDepth = 1\r\nFlMaxDelaySamples = 20\r\n", 10, 1.0},
        {"FlDepth = 0\r\n", 0, 0.0},
        {"FlMaxDelaySamples = 0\r\n", 0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        for (int F : {64, 100})
        {
            tTovixAlgCoreCommonFlange* ps = make(c.ini, F, 44100.0f, 1);
            ASSERT_NE(ps, nullptr);
            const int iLength = 50 * F;
            const std::vector<float> x = noise(iLength, 8);
            const std::vector<float> y =
                processInFrames(x, 1, F, [&](float** pp) { TovixAlgCoreCommonFlangeProcess(ps, pp); });
            for (int n = 0; n < iLength; ++n)
            {
                const double dDelayed = n >= c.iDelay ? x[n - c.iDelay] : 0.0;
                ASSERT_NEAR(y[n], (x[n] + c.dDepth * dDelayed) / (1.0 + c.dDepth), 1e-6) << n;
            }
            TovixAlgCoreCommonFlangeFree(ps);
        }
    }
}

TEST_F(FlangeTest, InitReplacesOutOfRangeValuesSilently)
{
    struct Case
    {
        const char* ini;
        float fHalf, fSweep, fDepth, fFrequency;
    };
    const Case cases[] = {
        {"", 16.0f, 1.0f, 1.0f, 10.0f},
        {"FlMaxDelaySamples = 5000\r\n", 640.0f, 1.0f, 1.0f, 10.0f},
        {"FlMaxDelaySamples = -4\r\n", 0.0f, 1.0f, 1.0f, 10.0f},
        {"FlMaxDelaySamples = 33\r\n", 16.5f, 1.0f, 1.0f, 10.0f},
        {"FlSweep = 2\r\n", 16.0f, 0.0f, 1.0f, 10.0f},
        {"FlSweep = -0.5\r\n", 16.0f, 0.0f, 1.0f, 10.0f},
        {"FlSweep = 0.25\r\n", 16.0f, 0.25f, 1.0f, 10.0f},
        {"FlDepth = -1\r\n", 16.0f, 1.0f, 0.0f, 10.0f},
        {"FlFlangeFrequency = -3\r\n", 16.0f, 1.0f, 1.0f, 10.0f},
        {"FlFlangeFrequency = 250\r\n", 16.0f, 1.0f, 1.0f, 250.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture capture;
        tTovixAlgCoreCommonFlange* ps = make(c.ini);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->fMaxDelayHalf, c.fHalf);
        EXPECT_EQ(ps->fSweep, c.fSweep);
        EXPECT_EQ(ps->fDepth, c.fDepth);
        EXPECT_EQ(ps->fFlangeFrequency, c.fFrequency);
        EXPECT_EQ(ps->iFlangeType, 0);
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
        TovixAlgCoreCommonFlangeFree(ps);
    }
}

// Another type passes every frame unchanged while the time base advances, so
// that switching back continues the sweep where it stands.
TEST_F(FlangeTest, OtherTypesPassTheFrameWhileTheTimeBaseRuns)
{
    const int F = 64;
    tTovixAlgCoreCommonFlange* psA = make("FlFlangeType = 1\r\n", F, 44100.0f, 1);
    tTovixAlgCoreCommonFlange* psB = make("", F, 44100.0f, 1);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psB, nullptr);
    const std::vector<float> x = noise(40 * F, 2);
    int k = 0;
    const std::vector<float> yA = processInFrames(x, 1, F, [&](float** pp) {
        if (k++ == 20)
            psA->iFlangeType = 0;
        TovixAlgCoreCommonFlangeProcess(psA, pp);
    });
    const std::vector<float> yB = processInFrames(x, 1, F, [&](float** pp) { TovixAlgCoreCommonFlangeProcess(psB, pp); });
    for (int n = 0; n < 20 * F; ++n)
        ASSERT_EQ(yA[n], x[n]) << n;
    EXPECT_EQ(psA->iFrameCounter, 40);
    // From frame 20 on, A has seen only zeros before in its ring; with the
    // same time base its output equals B's once the delayed reads have left
    // the first 20 frames (at most 32 samples back).
    for (int n = 21 * F; n < 40 * F; ++n)
        ASSERT_EQ(yA[n], yB[n]) << n;
    TovixAlgCoreCommonFlangeFree(psA);
    TovixAlgCoreCommonFlangeFree(psB);
}

TEST_F(FlangeTest, ResetZeroesTheRingAndRestartsTheSweep)
{
    const int F = 100;
    tTovixAlgCoreCommonFlange* ps = make("", F, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    const std::vector<float> x = noise(30 * F, 4);
    const std::vector<float> y1 = processInFrames(x, 1, F, [&](float** pp) { TovixAlgCoreCommonFlangeProcess(ps, pp); });
    const int iBlock = ps->iWriteBlock;
    EXPECT_EQ(TovixAlgCoreCommonFlangeReset(ps), 0);
    EXPECT_EQ(ps->iFrameCounter, 0);
    EXPECT_EQ(ps->iWriteBlock, iBlock);
    const std::vector<float> y2 = processInFrames(x, 1, F, [&](float** pp) { TovixAlgCoreCommonFlangeProcess(ps, pp); });
    EXPECT_EQ(y1, y2);
    TovixAlgCoreCommonFlangeFree(ps);
}

// With frameshift 64 the ring holds 21 frames (1280 samples of delay behind
// the current frame's first sample) and the block index wraps after 20.
TEST_F(FlangeTest, BlockIndexRunsThroughTheWholeFramesOfTheRing)
{
    struct Case
    {
        int F, iBlocks;
    };
    for (const Case& c : {Case{64, 21}, Case{100, 14}, Case{512, 4}, Case{2048, 2}, Case{1, 1281}})
    {
        tTovixAlgCoreCommonFlange* ps = make("", c.F, 44100.0f, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iBufferLength, c.iBlocks * c.F);
        Frames f(1, c.F);
        for (int k = 0; k < c.iBlocks; ++k)
        {
            EXPECT_EQ(ps->iWriteBlock, k);
            EXPECT_EQ(ps->iReadBlock, k);
            TovixAlgCoreCommonFlangeProcess(ps, f.ptr());
        }
        EXPECT_EQ(ps->iWriteBlock, 0);
        TovixAlgCoreCommonFlangeFree(ps);
    }
}

// Far beyond 2^31 samples the sweep still follows the absolute sample index
// exactly.  A ramp input makes the delay readable: with depth 1 the output is
// x - slope * d / 2.  The reading's own error: x of magnitude <= 30 in float
// (ulp 2e-6) over the slope 0.01 gives about 4e-4 samples.
TEST_F(FlangeTest, TimeBaseStaysExactPastTwoToTheThirtyOne)
{
    const int F = 64;
    tTovixAlgCoreCommonFlange* ps = make("FlMaxDelaySamples = 64\r\nFlFlangeFrequency = 7.3\r\n", F, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    const int64_t iStart = (int64_t(1) << 31) / F - 3;  // the sample index passes 2^31 during the run
    ps->iFrameCounter = iStart;
    Frames f(1, F);
    const double dSlope = 0.01;
    int iChecked = 0;
    for (int k = 0; k < 40; ++k)
    {
        for (int n = 0; n < F; ++n)
            f.data[0][n] = static_cast<float>(dSlope * (k * F + n) - 12.0);
        const std::vector<float> x = f.data[0];
        TovixAlgCoreCommonFlangeProcess(ps, f.ptr());
        if (k < 2)
            continue;  // the ring still holds zeros
        for (int n = 0; n < F; ++n)
        {
            const double dN = double((iStart + k) * F + n);
            const double dExpected = (std::sin(2.0 * M_PI * double(7.3f) * dN / 44100.0) + 1.0) * 32.0;
            const double dRead = 2.0 * (double(x[n]) - double(f.data[0][n])) / dSlope;
            ASSERT_NEAR(dRead, dExpected, 2e-3) << k << " " << n;
            ++iChecked;
        }
    }
    EXPECT_EQ(iChecked, 38 * F);
    TovixAlgCoreCommonFlangeFree(ps);
}
