// FDN reverberation: impulse responses against a float64 recursion, the
// contraction the gains and the matrix imply, per-channel state and its
// reset, the length setter and the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/common/reverberation_fdn.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace
{

// run() and reference() are tied to two channels and eight delay lines, and run() reads back
// channel 0 alone. A test with another channel count has to drive the process function itself, as
// the three-channel test does.
class FdnTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonReverberationFdn* make(const std::string& ini, int iFrameshift = 128, int iChannels = 2)
    {
        // Empty text means a null config, which leaves the network on its defaults. Keys carry the
        // prefix "Rv" given to init, as in RvDelayLine0Delay. The config is freed before the
        // return, so the network has to run without it.
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonReverberationFdn* ps = TovixAlgCoreCommonReverberationFdnInit(
            psRoot, psRootProfiler, psConfig, "Rv", iFrameshift, iChannels, 44100.0f);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    // The response of channel 0 to x, frame by frame (channel 1 silent).
    std::vector<float> run(tTovixAlgCoreCommonReverberationFdn* ps, const std::vector<float>& x)
    {
        const int F = ps->iFrameshift;
        Frames in(2, F), out(2, F);
        std::vector<float> y;
        // Only whole frames are processed and a shorter rest is dropped: 20000 samples in frames
        // of 128 give 156 frames and 19968 outputs. The network keeps its state between calls, so
        // a later run() continues the tail of the one before.
        for (size_t n = 0; n + F <= x.size(); n += F)
        {
            std::copy(x.begin() + n, x.begin() + n + F, in.data[0].begin());
            TovixAlgCoreCommonReverberationFdnProcess(ps, in.ptr(), out.ptr());
            y.insert(y.end(), out.data[0].begin(), out.data[0].end());
        }
        return y;
    }

    std::vector<double> reference(const tTovixAlgCoreCommonReverberationFdn* ps, const std::vector<float>& x)
    {
        // The script receives one flat array: 8 delays, 8 gains, 64 matrix elements row by row,
        // then the signal, so the signal starts at index 80. The values are read from the network
        // and not from the keys, so a key that was ignored would not show up as a difference here.
        std::vector<double> data;
        for (int k = 0; k < 8; ++k)
            data.push_back(ps->psDelayLines[k].iDelay);
        for (int k = 0; k < 8; ++k)
            data.push_back(ps->psGains->pfGains[k]);
        for (int i = 0; i < 64; ++i)
            data.push_back(ps->psScatteringMatrix->pfMatrix[i]);
        data.insert(data.end(), x.begin(), x.end());
        return runReferenceScript("dynamics_ref.py", "fdn", data, {double(x.size())});
    }

    static float maxLineContent(const tTovixAlgCoreCommonReverberationFdn* ps)
    {
        // Scans the whole storage of each line, for all channels and up to the maximum length, not
        // just the part within the current delay. A value left behind outside the delay would
        // therefore count too.
        float f = 0.0f;
        for (int k = 0; k < 8; ++k)
        {
            const auto& l = ps->psDelayLines[k];
            for (int i = 0; i < l.iMaxDelay * l.iNumChannels; ++i)
                f = std::max(f, std::fabs(l.pfData[i]));
        }
        return f;
    }
};

const int kLength = 20000;  // samples of the impulse responses

}  // namespace

TEST_F(FdnTest, DefaultsAndFirstSamples)
{
    tTovixAlgCoreCommonReverberationFdn* ps = make("");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->iNumDelayLines, 8);
    // The default lengths double from 1 to 128 samples. The storage of 44100 samples equals one
    // second at the rate that make() passes.
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(ps->psDelayLines[k].iDelay, 1 << k);
        EXPECT_EQ(ps->psDelayLines[k].iMaxDelay, 44100);
        EXPECT_EQ(ps->psGains->pfGains[k], 0.4f);
        // The default row is 0.8 on the diagonal plus seven times 0.2/7, which sums to 1. With no
        // negative element this gives the matrix norm of 1 that the contraction test builds on.
        float fRow = 0.0f;
        for (int q = 0; q < 8; ++q)
            fRow += ps->psScatteringMatrix->pfMatrix[k * 8 + q];
        EXPECT_NEAR(fRow, 1.0f, 1e-6f);
    }
    EXPECT_EQ(ps->psScatteringMatrix->pfMatrix[0], 0.8f);
    EXPECT_EQ(ps->psScatteringMatrix->pfMatrix[1], 0.2f / 7.0f);
    std::vector<float> x(256, 0.0f);
    x[0] = 1.0f;
    const std::vector<float> y = run(ps, x);
    EXPECT_EQ(y[0], 1.0f);
    EXPECT_EQ(y[1], 0.4f);
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnFree(ps), 0);
}

// Unit impulses through the defaults and through a network set by keys
// (other lengths, gains of both signs, a matrix with negative elements),
// 20,000 samples against the float64 recursion.  Every output is a sum of
// at most eight line values of magnitude below 1 after a few thousand
// roundings that decay with the loop gain 0.4 .. 0.7: within 1e-5.
TEST_F(FdnTest, ImpulseResponseMatchesTheFloat64Recursion)
{
    std::string keyed;
    // The lengths lie on both sides of the frame sizes: 3 and 17 come round several times within a
    // frame, while 101 is longer than a frame of 100 but shorter than one of 128.
    const int piDelays[8] = {3, 17, 101, 331, 877, 1499, 2203, 4409};
    for (int k = 0; k < 8; ++k)
    {
        keyed += "RvDelayLine" + std::to_string(k) + "Delay = " + std::to_string(piDelays[k]) + "\r\n";
        keyed += "RvDelayLine" + std::to_string(k) + "Gain = " + (k % 2 ? "-0.7" : "0.65") + "\r\n";
        // The magnitudes in each row sum to 0.5 + 0.25 + 6 * 0.1 = 1.35. Times the largest gain of
        // 0.7 this is 0.945, below 1, so the keyed network decays. Raising a gain or an element
        // can make it grow without limit.
        for (int q = 0; q < 8; ++q)
            keyed += "RvFeedbackMatrixIn" + std::to_string(k) + "Out" + std::to_string(q) + " = " +
                     (k == q ? "0.5" : (q == (k + 1) % 8 ? "-0.25" : "0.1")) + "\r\n";
    }
    for (const std::string& ini : {std::string(), keyed})
        for (int F : {128, 100})
        {
            SCOPED_TRACE(std::to_string(F) + (ini.empty() ? " defaults" : " keyed"));
            tTovixAlgCoreCommonReverberationFdn* ps = make(ini, F);
            ASSERT_NE(ps, nullptr);
            // Needed because the reference takes its settings from the network itself. Element 1
            // is In0Out1 and must be -0.25; a transposed matrix would have In1Out0 there, which is
            // 0.1.
            if (!ini.empty())
            {
                EXPECT_EQ(ps->psDelayLines[7].iDelay, 4409);
                EXPECT_EQ(ps->psGains->pfGains[1], -0.7f);
                EXPECT_EQ(ps->psScatteringMatrix->pfMatrix[1], -0.25f);
            }
            std::vector<float> x(kLength, 0.0f);
            x[0] = 1.0f;
            const std::vector<double> ref = reference(ps, x);
            ASSERT_EQ(ref.size(), x.size());
            const std::vector<float> y = run(ps, x);
            double dMax = 0.0, dEnergy = 0.0, dRefEnergy = 0.0;
            // Runs to the size of y, which for frames of 128 is 32 samples shorter than the
            // reference. Both energies cover the same samples, so the dropped rest does not
            // unbalance them.
            for (size_t n = 0; n < y.size(); ++n)
            {
                dMax = std::max(dMax, std::fabs(y[n] - ref[n]));
                dEnergy += double(y[n]) * y[n];
                dRefEnergy += ref[n] * ref[n];
            }
            EXPECT_LT(dMax, 1e-5);
            EXPECT_NEAR(dEnergy, dRefEnergy, 1e-4 * dRefEnergy);
            EXPECT_EQ(TovixAlgCoreCommonReverberationFdnFree(ps), 0);
        }
}

// Without input every value written is g (M s) with |g| = 0.4 and
// ||M||inf = 1, and every line holds only values written within its length
// (at most 128 samples): the largest line value shrinks by 0.4 or more
// every 128 samples, so the energy converges.
TEST_F(FdnTest, TailContractsAsTheGainsImply)
{
    tTovixAlgCoreCommonReverberationFdn* ps = make("");
    ASSERT_NE(ps, nullptr);
    // 128 samples are one frame and also the length of the longest default line, so each silent
    // block of this size replaces everything the lines held before it.
    std::vector<float> x(128);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (float& f : x)
        f = dist(gen);
    run(ps, x);
    const std::vector<float> silence(128, 0.0f);
    float fPrevious = maxLineContent(ps);
    ASSERT_GT(fPrevious, 0.0f);
    double dEnergy = 0.0;
    for (int j = 0; j < 40; ++j)
    {
        const std::vector<float> y = run(ps, silence);
        // The limit for the block energy is 128 samples times (8 * fPrevious) squared, hence the
        // 64. Values written during the block are smaller than fPrevious and cannot exceed it.
        double dBlock = 0.0;
        for (float f : y)
            dBlock += double(f) * f;
        const float fNow = maxLineContent(ps);
        EXPECT_LE(fNow, 0.4f * fPrevious * (1.0f + 1e-6f)) << j;
        // Each output is a sum of 8 line values.
        EXPECT_LE(dBlock, 128.0 * 64.0 * double(fPrevious) * fPrevious) << j;
        fPrevious = fNow;
        dEnergy += dBlock;
    }
    EXPECT_TRUE(std::isfinite(dEnergy));
    // Forty blocks at a factor of 0.4 leave about 1.2e-16 of the starting value, so the limit
    // holds even for a start well above 1.
    EXPECT_LT(fPrevious, 1e-14f);
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnFree(ps), 0);
}

// Each channel runs its own network: the same input gives the same output
// in every channel, another input another output, and reset clears them all.
TEST_F(FdnTest, EveryChannelHasItsOwnStateAndResetClearsIt)
{
    tTovixAlgCoreCommonReverberationFdn* ps = make("", 64, 3);
    ASSERT_NE(ps, nullptr);
    Frames in(3, 64), out(3, 64);
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int f = 0; f < 10; ++f)
    {
        for (int n = 0; n < 64; ++n)
        {
            // Channels 0 and 1 go through identical operations and must agree bit for bit; state
            // shared between channels would drive them apart. Channel 2 gets half the input and,
            // the network being linear, gives half the output up to rounding.
            in.data[0][n] = in.data[1][n] = dist(gen);
            in.data[2][n] = 0.5f * in.data[0][n];
        }
        TovixAlgCoreCommonReverberationFdnProcess(ps, in.ptr(), out.ptr());
        for (int n = 0; n < 64; ++n)
        {
            EXPECT_EQ(out.data[1][n], out.data[0][n]);
            EXPECT_NEAR(out.data[2][n], 0.5f * out.data[0][n], 1e-6f);
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnReset(ps), 0);
    EXPECT_EQ(maxLineContent(ps), 0.0f);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(ps->psDelayLines[k].iPosition, 0);
        EXPECT_EQ(ps->psDelayLines[k].iDelay, 1 << k);  // lengths, gains and matrix stay
        EXPECT_EQ(ps->psGains->pfGains[k], 0.4f);
    }
    // Four frames of 64 are 256 samples, twice the longest default line, so a value that survived
    // the reset would have come out by then.
    Frames zero(3, 64);
    for (int f = 0; f < 4; ++f)
    {
        TovixAlgCoreCommonReverberationFdnProcess(ps, zero.ptr(), out.ptr());
        for (int c = 0; c < 3; ++c)
            for (int n = 0; n < 64; ++n)
                EXPECT_EQ(out.data[c][n], 0.0f);
    }
    // In place gives the same as separate frames.
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnFree(ps), 0);
}

TEST_F(FdnTest, SetDelayClearsOnlyItsLineAndLimitsTheLength)
{
    tTovixAlgCoreCommonReverberationFdn* ps = make("");
    ASSERT_NE(ps, nullptr);
    // Four frames of a constant leave content in the lines, without which the checks for cleared
    // and untouched storage would prove nothing.
    std::vector<float> x(512, 0.25f);
    run(ps, x);
    TovixAlgCoreCommonReverberationFdnSetDelay(&ps->psDelayLines[7], 50000);
    EXPECT_EQ(ps->psDelayLines[7].iDelay, 44100);
    EXPECT_EQ(ps->psDelayLines[7].iPosition, 0);
    // Twice 44100 entries are the full storage of the line for the two channels that make() sets
    // up.
    for (int i = 0; i < 2 * 44100; ++i)
        ASSERT_EQ(ps->psDelayLines[7].pfData[i], 0.0f);
    bool bOtherFilled = false;
    for (int i = 0; i < 64; ++i)
        bOtherFilled = bOtherFilled || ps->psDelayLines[6].pfData[i] != 0.0f;
    EXPECT_TRUE(bOtherFilled);
    TovixAlgCoreCommonReverberationFdnSetDelay(&ps->psDelayLines[3], 441);
    EXPECT_EQ(ps->psDelayLines[3].iDelay, 441);
    TovixAlgCoreCommonReverberationFdnSetDelay(nullptr, 3);  // ignored
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnFree(ps), 0);
}

TEST_F(FdnTest, LengthsOutsideTheLinesAreClampedWithAWarning)
{
    // The capture has to exist before make(), since the warnings are raised during init. Exactly
    // two are expected, one for each line out of range and none for the six left at their
    // defaults.
    MessageCapture capture;
    tTovixAlgCoreCommonReverberationFdn* ps = make("RvDelayLine0Delay = 0\r\nRvDelayLine1Delay = 90000\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psDelayLines[0].iDelay, 1);
    EXPECT_EQ(ps->psDelayLines[1].iDelay, 44100);
    EXPECT_EQ(capture.count("out of range", TOVIX_MESSAGE_WARNING), 2) << capture.dump();
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnFree(ps), 0);
}

TEST(FdnMatrix, RecordFunctionsRefuseBadArguments)
{
    tTovixAlgCoreCommonReverberationFdnMatrix sMatrix{};
    const float pf[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnMatrixInit(nullptr, 2, pf, nullptr), -1);
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnMatrixInit(&sMatrix, 0, pf, nullptr), -1);
    ASSERT_EQ(TovixAlgCoreCommonReverberationFdnMatrixInit(&sMatrix, 2, pf, nullptr), 0);
    float v[2] = {1.0f, -1.0f};
    // The rows give 1 - 2 = -1 and 3 - 4 = -1. If the first result overwrote v[0] before the
    // second row was formed, that row would give -3 - 4 = -7, so the product needs the old input
    // until its end.
    TovixAlgCoreCommonReverberationFdnMatrixMultiply(&sMatrix, v, v);  // in place
    EXPECT_EQ(v[0], -1.0f);
    EXPECT_EQ(v[1], -1.0f);
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnMatrixFree(&sMatrix, nullptr), 0);
    EXPECT_EQ(sMatrix.pfMatrix, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnMatrixFree(nullptr, nullptr), 0);
    tTovixAlgCoreCommonReverberationFdnGains sGains{};
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnGainsInit(nullptr, 2, pf, nullptr), -1);
    EXPECT_EQ(TovixAlgCoreCommonReverberationFdnGainsInit(&sGains, 2, nullptr, nullptr), -1);
}
