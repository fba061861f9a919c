/*
 * Checks the arbitrary-ratio converter on its integer paths, on the rate pairs it refuses, on its
 * fractional stage and on the noise it gives for silence. A process call takes at most the block
 * size given to init and returns how many samples it wrote; the count can vary from call to call,
 * so the tests append just that many to the collected output. Integer down-conversion is compared
 * sample by sample with a reference filter, while the fractional stage is judged by its output
 * count and by the measured frequency of a tone.
 */
#include "core/common/sampleratecon_v2.h"

#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_sampleratecon_v2_test {

namespace
{

const double kPi = 3.14159265358979323846;

// Frequency of the strongest component by a windowed DFT scan refined with
// parabolic interpolation of the magnitude around the peak (Hz).
double toneFrequency(const std::vector<float>& x, double fs, double fLo, double fHi)
{
    // Needs at least two samples, as the window divides by n - 1. The result lies within 0.5 Hz of
    // the best scan point, so the tone has to be inside fLo to fHi.
    const size_t n = x.size();
    // Evaluates the transform at an arbitrary frequency, not just at multiples of fs / n. Each
    // call runs over the whole signal.
    auto mag = [&](double f) {
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i)
        {
            // The Hann window fades both ends to zero, which keeps the side lobes low, so the scan
            // does not lock onto one of them.
            const double w = 0.5 - 0.5 * std::cos(2 * kPi * i / (n - 1));
            re += w * x[i] * std::cos(2 * kPi * f * i / fs);
            im -= w * x[i] * std::sin(2 * kPi * f * i / fs);
        }
        return std::hypot(re, im);
    };
    double best = fLo, bestMag = 0;
    // For 8192 samples at 48 kHz the main lobe is about 23 Hz wide, so steps of 0.5 Hz cannot jump
    // over it.
    for (double f = fLo; f <= fHi; f += 0.5)
    {
        const double m = mag(f);
        if (m > bestMag)
        {
            bestMag = m;
            best = f;
        }
    }
    // Golden-section refinement on [best - 0.5, best + 0.5].
    double a = best - 0.5, b = best + 0.5;
    // Each step keeps 0.618 of the interval, so 40 steps shrink 1 Hz to about 4e-9 Hz. This relies
    // on a single maximum inside the interval.
    for (int i = 0; i < 40; ++i)
    {
        const double c = b - (b - a) / 1.618034, d = a + (b - a) / 1.618034;
        if (mag(c) > mag(d))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

}  // namespace

class SamplerateconV2Test : public FilterTest
{
};

// Integer paths of the fractional converter: 48 -> 16 kHz returns 22, 21, 21,
// 22 and matches sosfilt plus decimation with the carried phase; 16 -> 48 kHz
// returns 192 per call.
TEST_F(SamplerateconV2Test, IntegerPaths)
{
    tTovixAlgCoreCommonSamplerateconV2* ps =
        TovixAlgCoreCommonSamplerateconV2Init(psRoot, psRootProfiler, 48000.0f, 16000.0f, 64, 1, 1, 0);
    ASSERT_NE(ps, nullptr);
    // 64 / 3 is 21.33, rounded up to 22: this is the largest count a call may return, and the
    // output rows must be that long.
    EXPECT_EQ(ps->iFrameshiftOut, 22);
    const int calls = 24;
    const std::vector<float> x = noise(64 * calls, 5);
    std::vector<float> y;
    Frames in(1, 64), out(1, 22);
    // Call 0 keeps inputs 0, 3, .. 63, which are 22; the next one due is 66, index 2 of the
    // following block. Call 1 keeps 2 .. 62 and call 2 keeps 1 .. 61, 21 each, after which the
    // phase is back at 0.
    const int expected[] = {22, 21, 21};
    const int phases[] = {2, 1, 0};
    for (int i = 0; i < calls; ++i)
    {
        std::copy(x.begin() + 64 * i, x.begin() + 64 * (i + 1), in.data[0].begin());
        const int n = TovixAlgCoreCommonSamplerateconV2Process(ps, 64, in.ptr(), out.ptr());
        EXPECT_EQ(n, expected[i % 3]);
        EXPECT_EQ(ps->iDecimationPhase, phases[i % 3]);
        y.insert(y.end(), out.data[0].begin(), out.data[0].begin() + n);
    }
    std::vector<double> ref_in = sosAdded(ps->ppfFilterNumerator, ps->ppfFilterDenominator, ps->iNumBiquads);
    ref_in.insert(ref_in.end(), x.begin(), x.end());
    const std::vector<double> ref = runReference("sosfilt", ref_in, {double(ps->iNumBiquads), 3.0, 0.0});
    ASSERT_EQ(ref.size(), y.size());
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR(y[i], ref[i], 1e-5) << i;
    TovixAlgCoreCommonSamplerateconV2Free(ps);

    ps = TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, 16000.0f, 48000.0f, 64, 1, 1, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFrameshiftOut, 192);
    Frames out2(1, 192);
    EXPECT_EQ(TovixAlgCoreCommonSamplerateconV2Process(ps, 64, in.ptr(), out2.ptr()), 192);
    // One sample more than the block size given to init is refused with -1. The input row holds
    // just 64 samples, so the refusal has to come before the data is read.
    EXPECT_EQ(TovixAlgCoreCommonSamplerateconV2Process(ps, 65, in.ptr(), out2.ptr()), -1);
    TovixAlgCoreCommonSamplerateconV2Free(ps);
}

TEST_F(SamplerateconV2Test, DesignCases)
{
    struct Case
    {
        float fi, fo;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {44100.0f, 48000.0f, -4, "Sample rate conversion: Fractional conversion rate is not supported."},
        {8000.0f, 44100.0f, -4, "Sample rate conversion: Fractional conversion rate is not supported."},
        {16000.0f, 104000.0f, -4, "Sample rate conversion: Fractional conversion rate is not supported."},
        {16000.0f, 16000.0f, -1, "Sample rate conversion: Equal sample rates."},
    };
    for (const Case& c : cases)
    {
        // Mind the argument order: the design function takes the output rate first, init the input
        // rate first. Design reports the reason as a return code, init returns null and leaves the
        // reason in a message.
        EXPECT_EQ(TovixAlgCoreCommonSamplerateconV2Design(c.fo, c.fi, 64, 1, 1, 0, nullptr), c.result);
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, c.fi, c.fo, 64, 1, 1, 0), nullptr);
        EXPECT_TRUE(cap.contains(c.message, 3)) << cap.dump();
    }
    MessageCapture cap;
    // A ratio of 6 is accepted, with a warning about the filter type, whereas 6.5 is refused in
    // the table above.
    tTovixAlgCoreCommonSamplerateconV2* ps =
        TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, 16000.0f, 96000.0f, 64, 1, 1, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(cap.contains("No elliptic design available. A butterworth design will be used.", 2));
    TovixAlgCoreCommonSamplerateconV2Free(ps);
    // The last argument asks for DC removal. From 47 to 48 kHz there is only the fractional stage,
    // so init fails instead of dropping the request.
    EXPECT_EQ(TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, 47000.0f, 48000.0f, 64, 1, 1, 1), nullptr);
    EXPECT_TRUE(cap.contains("DC removal not supported when using ONLY fractional conversion.", 3));
}

// 47 -> 48 kHz: fractional stage only, insert mode; the output count
// averages 1.0213 per input, never exceeds iFrameshiftOut (also with random
// block sizes), and a 1 kHz tone stays at 1 kHz.
TEST_F(SamplerateconV2Test, FractionalKeepsToneAndCounts)
{
    tTovixAlgCoreCommonSamplerateconV2* ps =
        TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, 47000.0f, 48000.0f, 64, 1, 1, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iConversionType, 2);
    EXPECT_EQ(ps->bFractionalSkip, 0);
    // The step is what the ratio exceeds 1 by: 48 / 47 - 1 = 0.0213. A block of 64 gives 65.36
    // samples on average, hence at most 66.
    EXPECT_NEAR(ps->fFracStep, 0.0213, 1e-4);
    EXPECT_EQ(ps->iFrameshiftOut, 66);
    Frames in(1, 64), out(1, 66);
    std::vector<float> y;
    long lIn = 0, lOut = 0;
    unsigned s = 3;
    for (int i = 0; i < 1000; ++i)
    {
        s = s * 1103515245u + 12345u;
        // The first 200 blocks are full and supply the tone; after that the sizes vary from 1 to
        // 64. The unsigned generator wraps by definition and gives the same sizes on each run.
        const int n = (i < 200) ? 64 : 1 + int((s >> 16) % 64);
        // The sine is computed from the running input count, so its phase continues across blocks
        // of different size.
        for (int j = 0; j < n; ++j)
            in.data[0][j] = float(std::sin(2 * kPi * 1000.0 * double(lIn + j) / 47000.0));
        const int m = TovixAlgCoreCommonSamplerateconV2Process(ps, n, in.ptr(), out.ptr());
        ASSERT_GE(m, 0);
        ASSERT_LE(m, 66);
        lIn += n;
        lOut += m;
        if (i < 200)
            y.insert(y.end(), out.data[0].begin(), out.data[0].begin() + m);
    }
    EXPECT_NEAR(double(lOut) / double(lIn), 48000.0 / 47000.0, 0.001 * 48000.0 / 47000.0);
    // Skips the first 1000 samples to leave out the start-up. The 200 full blocks give about 13000
    // samples, enough for the 9192 needed here.
    const std::vector<float> seg(y.begin() + 1000, y.begin() + 1000 + 8192);
    EXPECT_NEAR(toneFrequency(seg, 48000.0, 950.0, 1050.0), 1000.0, 0.5);
    TovixAlgCoreCommonSamplerateconV2Free(ps);
}

// Silent channels put out tiny noise from each converter's own generator:
// two converters converting silence on two threads at once (as the
// recorded-ping reader's two conversion jobs do) give the same output as
// one converting alone, within +-1e-10, and after a reset the same again.
// Clean under the thread sanitizer.
TEST_F(SamplerateconV2Test, SilentChannelsDrawNoiseFromTheConvertersOwnGenerator)
{
    const int kCalls = 40;
    // The frames are created inside the lambda, so two threads running it share no buffers, just
    // the code and the constant.
    auto run = [](tTovixAlgCoreCommonSamplerateconV2* ps) {
        Frames in(2, 64), out(2, 192);
        std::vector<float> y;
        for (int i = 0; i < kCalls; ++i)
        {
            const int n = TovixAlgCoreCommonSamplerateconV2Process(ps, 64, in.ptr(), out.ptr());
            for (int c = 0; c < 2; ++c)
                y.insert(y.end(), out.data[c].begin(), out.data[c].begin() + n);
        }
        return y;
    };
    tTovixAlgCoreCommonSamplerateconV2* aps[2];
    for (auto& ps : aps)
    {
        ps = TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, 16000.0f, 48000.0f, 64, 2, 1, 0);
        ASSERT_NE(ps, nullptr);
    }
    const std::vector<float> alone = run(aps[0]);
    ASSERT_EQ(alone.size(), size_t(kCalls) * 2 * 192);
    // Without this check, an output of nothing but zeros would pass the comparisons below.
    bool bNoise = false;
    for (float f : alone)
    {
        ASSERT_LE(std::fabs(f), 1e-10f);
        bNoise = bNoise || f != 0.0f;
    }
    EXPECT_TRUE(bNoise);
    // The reset has to return the generator to its start as well; otherwise the second run would
    // continue the sequence and differ from the first.
    EXPECT_EQ(TovixAlgCoreCommonSamplerateconV2Reset(aps[0]), 0);
    std::vector<float> side[2];
    std::thread other([&]() { side[1] = run(aps[1]); });
    side[0] = run(aps[0]);
    // side[1] is written by the other thread and may be read only after the join.
    other.join();
    EXPECT_EQ(side[0], alone);
    // The second converter has not run before, so equality also shows that both generators start
    // from the same state.
    EXPECT_EQ(side[1], alone);
    for (auto* ps : aps)
        TovixAlgCoreCommonSamplerateconV2Free(ps);
}

}  // namespace core_common_sampleratecon_v2_test
