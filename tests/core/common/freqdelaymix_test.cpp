// Frequency-domain delay and mixer against a double-precision model of its
// definition (ring of past inputs, closed-form phases, gains, subsets), with
// delays and gains changing between frames; unset paths, refusals, subsets
// and the free that releases everything.

#include "core/common/freqdelaymix.h"

#include <cmath>
#include <complex>
#include <deque>
#include <random>
#include <vector>

#include "core/common/subset.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_freqdelaymix_test {

namespace
{

typedef std::complex<double> Cd;
const double kPi = 3.14159265358979323846;

class FreqdelaymixTest : public FilterTest
{
};

}  // namespace

// 30 frames of 3 inputs into 4 outputs with delays and gains redrawn every
// few frames, on all outputs and bins and on subsets: every output bin
// within 1e-6 of the model (float products of unit-size values).
TEST_F(FreqdelaymixTest, MatchesTheDoublePrecisionModel)
{
    const int R = 16, N = 32, K = N / 2 + 1, I = 3, O = 4, T = 30;
    const float fs = 8000.0f;
    tTovixAlgCoreCommonFreqdelaymix* ps =
        TovixAlgCoreCommonFreqdelaymixInit(psRoot, psRootProfiler, R, fs, N, I, O, 12.0f);
    ASSERT_NE(ps, nullptr);
    const int M = ps->iMaxDelayInFrames;
    EXPECT_EQ(M, int(std::trunc(12.0 / 1000.0 * fs / R + 0.5)) + 1);
    EXPECT_EQ(ps->iNumBins, K);
    tTovixAlgCoreCommonSubset* psOutputs = TovixAlgCoreCommonSubsetInit(psRoot, 4);
    tTovixAlgCoreCommonSubset* psBins = TovixAlgCoreCommonSubsetInit(psRoot, 8);
    for (int o : {3, 1, 9})  // 9 is no output: skipped
        TovixAlgCoreCommonSubsetAdd(psOutputs, o);
    for (int k : {0, 5, 6, 16, 2, 40})  // 40 is no bin: skipped
        TovixAlgCoreCommonSubsetAdd(psBins, k);

    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::vector<double>> delayMs(I, std::vector<double>(O, 0.0)), gain(I, std::vector<double>(O, 0.0));
    std::deque<std::vector<std::vector<Cd>>> past;  // newest first
    SpectraRows in(I, K), out(O, K);
    for (int t = 0; t < T; ++t)
    {
        if (t % 4 == 0)
            for (int i = 0; i < I; ++i)
                for (int o = 0; o < O; ++o)
                {
                    delayMs[i][o] = float(6.0 + 6.0 * u(gen));  // 0 .. 12 ms, below the ring's limit
                    gain[i][o] = float(u(gen));
                    ASSERT_EQ(TovixAlgCoreCommonFreqdelaymixSetDelay(ps, i, o, float(delayMs[i][o])), 0);
                    ASSERT_EQ(TovixAlgCoreCommonFreqdelaymixSetGain(ps, i, o, float(gain[i][o])), 0);
                }
        std::vector<std::vector<Cd>> x(I, std::vector<Cd>(K));
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
            {
                in.data[i][k] = tTovixAlgCoreComplex{float(u(gen)), float(u(gen))};
                x[i][k] = Cd(in.data[i][k].re, in.data[i][k].im);
            }
        past.push_front(x);
        // The outputs start from a pattern that the mixer accumulates into.
        for (int o = 0; o < O; ++o)
            for (int k = 0; k < K; ++k)
                out.data[o][k] = tTovixAlgCoreComplex{float(o), float(k)};
        const bool bSubsets = t % 3 == 2;
        TovixAlgCoreCommonFreqdelaymixProcess(ps, in.ptr(), out.ptr(), bSubsets ? psOutputs : nullptr,
                                              bSubsets ? psBins : nullptr);
        for (int o = 0; o < O; ++o)
            for (int k = 0; k < K; ++k)
            {
                const bool bOut = !bSubsets || o == 3 || o == 1;
                const bool bBin = !bSubsets || k == 0 || k == 5 || k == 6 || k == 16 || k == 2;
                Cd want(o, k);
                if (bOut && bBin)
                    for (int i = 0; i < I; ++i)
                    {
                        const double d = float(delayMs[i][o]) * double(fs) / 1000.0;
                        const int c = int(std::trunc(d / R + 0.5));
                        const double rho = d - R * c;
                        const Cd xd = size_t(c) < past.size() ? past[size_t(c)][i][k] : Cd(0.0);
                        want += gain[i][o] * xd * std::polar(1.0, -2.0 * kPi * k * rho / N);
                    }
                EXPECT_NEAR(out.data[o][k].re, want.real(), 1e-6 * (1.0 + std::abs(want))) << t << " " << o << " " << k;
                EXPECT_NEAR(out.data[o][k].im, want.imag(), 1e-6 * (1.0 + std::abs(want))) << t << " " << o << " " << k;
            }
        if (int(past.size()) > M)
            past.pop_back();
    }
    TovixAlgCoreCommonSubsetFree(psRoot, psOutputs);
    TovixAlgCoreCommonSubsetFree(psRoot, psBins);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixFree(ps), 0);
}

// A path whose gain was never set adds nothing; the setters refuse a bad
// delay before a bad index and change nothing; Reset clears the ring; Free
// releases every block (no leak report when the parent is torn down).
TEST_F(FreqdelaymixTest, UnsetPathsRefusalsResetAndFree)
{
    const int R = 16, N = 32, K = 17;
    MessageCapture capture;
    tTovixAlgCoreCommonFreqdelaymix* ps = TovixAlgCoreCommonFreqdelaymixInit(psRoot, nullptr, R, 8000.0f, N, 2, 2, 4.0f);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iMaxDelayInFrames, 3);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixSetGain(ps, 0, 1, 2.0f), 0);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixSetDelay(ps, 0, 1, 2.0f), 0);  // 16 samples: 1 frame
    struct Case
    {
        int i, o;
        float ms;
        int result;
    };
    const Case cases[] = {
        {0, 1, -1.0f, TOVIX_FREQDELAYMIX_ERR_DELAY},
        {5, 9, -1.0f, TOVIX_FREQDELAYMIX_ERR_DELAY},
        {0, 1, 5.0f, TOVIX_FREQDELAYMIX_ERR_DELAY},  // (M - 0.5) R = 40 samples = 5 ms
        {2, 1, 1.0f, TOVIX_FREQDELAYMIX_ERR_PATH},
        {0, -1, 1.0f, TOVIX_FREQDELAYMIX_ERR_PATH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixSetDelay(ps, c.i, c.o, c.ms), c.result) << c.ms;
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixSetGain(ps, 2, 0, 1.0f), TOVIX_FREQDELAYMIX_ERR_PATH);
    EXPECT_EQ(ps->ppiDelayInFrames[0][1], 1);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixSetDelay(ps, 0, 1, 4.9f), 0);
    EXPECT_EQ(ps->ppiDelayInFrames[0][1], 2);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixSetDelay(ps, 0, 1, 2.0f), 0);

    SpectraRows in(2, K), out(2, K);
    for (int t = 0; t < 3; ++t)
    {
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < K; ++k)
                in.data[i][k] = tTovixAlgCoreComplex{float(t + 1), float(i)};
        for (auto& r : out.data)
            for (auto& c : r)
                c = tTovixAlgCoreComplex{0.0f, 0.0f};
        TovixAlgCoreCommonFreqdelaymixProcess(ps, in.ptr(), out.ptr(), nullptr, nullptr);
        for (int k = 0; k < K; ++k)
        {
            // Output 0 has no set path; output 1 gets input 0, one frame late, twice.
            EXPECT_EQ(out.data[0][k].re, 0.0f);
            EXPECT_EQ(out.data[0][k].im, 0.0f);
            EXPECT_EQ(out.data[1][k].re, t == 0 ? 0.0f : 2.0f * float(t));
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixReset(ps), 0);
    for (auto& r : out.data)
        for (auto& c : r)
            c = tTovixAlgCoreComplex{0.0f, 0.0f};
    TovixAlgCoreCommonFreqdelaymixProcess(ps, in.ptr(), out.ptr(), nullptr, nullptr);
    EXPECT_EQ(out.data[1][3].re, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixFree(nullptr), 0);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
    EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
}

}  // namespace core_common_freqdelaymix_test
