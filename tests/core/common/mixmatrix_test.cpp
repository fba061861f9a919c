#include "core/common/mixmatrix.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>

#include "core/pal/pal_primitives.h"
#include "core/runtime/shared_field.h"
#include "filter_fixture.h"
#include "test_support.h"

class MixmatrixTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonMixmatrix* make(const std::string& text, int iIn, int iOut, int N)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        tTovixAlgCoreCommonMixmatrix* ps =
            TovixAlgCoreCommonMixmatrixInit(psRoot, psRootProfiler, psConfig, "GenMixmatrix", N, 48000.0f, iIn, iOut);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Outputs against a numpy (float64) product of the active pairs' gains with
// the inputs, for several shapes.  Up to four float products of |g x| <= 2
// are summed per sample: the float rounding stays below 1e-6.
TEST_F(MixmatrixTest, OutputsMatchTheProductOfTheActivePairs)
{
    struct Case
    {
        int iIn, iOut, N;
        unsigned uSeed;
    };
    const Case cases[] = {{1, 1, 16, 1}, {3, 2, 37, 2}, {2, 4, 64, 3}, {4, 3, 5, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.iIn << "x" << c.iOut);
        // Every pair with a gain in dB in [-20, 6]; about half switched on.
        std::ostringstream text;
        const std::vector<float> r = noise(2 * c.iIn * c.iOut, c.uSeed + 100);
        for (int i = 0; i < c.iIn; ++i)
            for (int j = 0; j < c.iOut; ++j)
            {
                const int k = i * c.iOut + j;
                text << "GenMixmatrix In" << i << " Out" << j << " Active = " << (r[2 * k] > 0.0f ? "true" : "false")
                     << "\n";
                text << "GenMixmatrixIn" << i << "Out" << j << "Gain = " << -7.0 + 13.0 * r[2 * k + 1] << "\n";
            }
        tTovixAlgCoreCommonMixmatrix* ps = make(text.str(), c.iIn, c.iOut, c.N);
        ASSERT_NE(ps, nullptr);
        std::vector<double> input;
        for (int i = 0; i < c.iIn; ++i)
            for (int j = 0; j < c.iOut; ++j)
                input.push_back(ps->ppbActivationMatrix[i][j]);
        for (int i = 0; i < c.iIn; ++i)
            for (int j = 0; j < c.iOut; ++j)
                input.push_back(ps->ppfGainMatrix[i][j]);
        const std::vector<float> x = noise(c.iIn * c.N, c.uSeed);
        Frames in(c.iIn, c.N), out(c.iOut, c.N);
        for (int i = 0; i < c.iIn; ++i)
            for (int n = 0; n < c.N; ++n)
            {
                in.data[i][n] = x[i * c.N + n];
                input.push_back(x[i * c.N + n]);
            }
        // Stale output must be overwritten.
        for (auto& row : out.data)
            std::fill(row.begin(), row.end(), 99.0f);
        EXPECT_EQ(TovixAlgCoreCommonMixmatrixProcess(ps, in.ptr(), out.ptr()), 0);
        const std::vector<double> ref =
            runReferenceScript("dynamics_ref.py", "mix", input, {double(c.iIn), double(c.iOut), double(c.N)});
        ASSERT_EQ(ref.size(), size_t(c.iOut * c.N));
        for (int j = 0; j < c.iOut; ++j)
            for (int n = 0; n < c.N; ++n)
                ASSERT_NEAR(out.data[j][n], ref[j * c.N + n], 1e-6) << "out " << j << " n " << n;
        EXPECT_EQ(TovixAlgCoreCommonMixmatrixFree(ps), 0);
    }
}

// The gains of the keys (linear 10^(dB/20)) and what pairs do.
TEST_F(MixmatrixTest, PairsSwitchAndScale)
{
    struct Case
    {
        const char* text;
        float pfIn[2];     // one sample per input
        float pfOut[2];    // expected, one sample per output
    };
    const Case cases[] = {
        // No keys: every pair off, outputs silent although all gains are 1.
        {"", {0.3f, -0.7f}, {0.0f, 0.0f}},
        // 0 dB passes, -6 dB nearly halves, 20 dB multiplies by 10.
        {"GenMixmatrixIn0Out0Active = 1\nGenMixmatrixIn1Out1Active = 1\nGenMixmatrixIn1Out1Gain = 20\n",
         {0.3f, -0.7f}, {0.3f, -7.0f}},
        {"GenMixmatrixIn0Out1Active = 1\nGenMixmatrixIn0Out1Gain = -6\n", {0.5f, 0.25f}, {0.0f, 0.2505936f}},
        // Two inputs on one output are summed, not averaged.
        {"GenMixmatrixIn0Out0Active = 1\nGenMixmatrixIn1Out0Active = 1\n", {0.5f, 0.25f}, {0.75f, 0.0f}},
        // A gain of -inf dB (a written factor of 0) mutes the pair.
        {"GenMixmatrixIn0Out0Active = 1\nGenMixmatrixIn0Out0Gain = -inf\n", {0.5f, 0.25f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tTovixAlgCoreCommonMixmatrix* ps = make(c.text, 2, 2, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, 1);
        Frames in(2, 1), out(2, 1);
        in.data[0][0] = c.pfIn[0];
        in.data[1][0] = c.pfIn[1];
        TovixAlgCoreCommonMixmatrixProcess(ps, in.ptr(), out.ptr());
        EXPECT_NEAR(out.data[0][0], c.pfOut[0], 1e-6);
        EXPECT_NEAR(out.data[1][0], c.pfOut[1], 1e-6);
        EXPECT_EQ(TovixAlgCoreCommonMixmatrixFree(ps), 0);
    }
}

TEST_F(MixmatrixTest, ActiveKeyAndEmptyShapes)
{
    tTovixAlgCoreCommonMixmatrix* ps = make("GenMixmatrixActive = false\n", 2, 1, 4);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Mixmatrix");
    EXPECT_EQ(TovixAlgCoreCommonMixmatrixFree(ps), 0);

    // No inputs: the outputs are only zeroed.  No outputs: nothing written.
    ps = make("", 0, 2, 4);
    ASSERT_NE(ps, nullptr);
    Frames out(2, 4);
    for (auto& row : out.data)
        std::fill(row.begin(), row.end(), 5.0f);
    TovixAlgCoreCommonMixmatrixProcess(ps, nullptr, out.ptr());
    for (const auto& row : out.data)
        for (float v : row)
            EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonMixmatrixFree(ps), 0);
    ps = make("", 3, 0, 4);
    ASSERT_NE(ps, nullptr);
    Frames in(3, 4);
    TovixAlgCoreCommonMixmatrixProcess(ps, in.ptr(), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonMixmatrixFree(ps), 0);
}

// Switches and gains stored from another thread while frames are mixed (as
// the pages store them) give the output of the same stores made between
// frames on one thread.
TEST_F(MixmatrixTest, EditsWhileProcessingMatchASequentialRun)
{
    const int L = 24, iFrames = 200;
    const std::vector<float> x = noise(3 * L * iFrames, 43);
    auto scheduleFor = [&](tTovixAlgCoreCommonMixmatrix* ps) {
        // Three input rows, then two output rows of the same frame.
        EditSchedule e;
        e.iChannels = 5;
        e.iLength = L;
        e.iFrames = iFrames;
        const auto fill = framesFrom(x, 3, L);
        e.fill = [fill](int f, float** ppf) { fill(f, ppf); };
        e.process = [ps](float** ppf) { TovixAlgCoreCommonMixmatrixProcess(ps, ppf, ppf + 3); };
        e.during = [](int) {};
        e.between = [ps](int f) {
            const int i = f % 3, j = (f / 3) % 2;
            if (f % 2 == 0)
                TovixAlgCoreFieldStore(&ps->ppbActivationMatrix[i][j], T_BOOL(ps->ppbActivationMatrix[i][j] ? 0 : 1));
            else
                TovixAlgCoreFieldStore(&ps->ppfGainMatrix[i][j], 0.25f * float(f % 9));
        };
        return e;
    };
    tTovixAlgCoreCommonMixmatrix* psSequential = make("", 3, 2, L);
    tTovixAlgCoreCommonMixmatrix* psThreaded = make("", 3, 2, L);
    ASSERT_NE(psSequential, nullptr);
    ASSERT_NE(psThreaded, nullptr);
    EXPECT_TRUE(builderThreadMatchesSequentialRun(scheduleFor(psSequential), scheduleFor(psThreaded)));
    EXPECT_EQ(TovixAlgCoreCommonMixmatrixFree(psSequential), 0);
    EXPECT_EQ(TovixAlgCoreCommonMixmatrixFree(psThreaded), 0);
}

// Outputs of 20 frames at the shapes the matrix runs with (square and not,
// frame lengths that leave vector remainders, outputs no pair feeds, zero
// and negative gains on silent inputs whose products are -0), written over
// rows that held NaN, on every instruction set: the digests recorded from
// the loop that zeroes every output and then accumulates the active pairs
// one after another.
TEST_F(MixmatrixTest, OutputsKeepTheirRecordedBitsOnEveryInstructionSet)
{
    struct Case
    {
        int iIn, iOut, N;
        uint64_t uDigest;
    };
    const Case kCases[] = {{2, 2, 64, 0xfb90d2630560145full}, {4, 4, 64, 0xcfeb0bbe968449acull}, {8, 8, 64, 0xf008898387c68a3eull},
                           {3, 5, 37, 0x2ba4d3a351df67c7ull}, {6, 2, 130, 0xea28c703a807a902ull}, {1, 3, 1, 0x29f8d208747f6564ull},
                           // 61 = 32 + 16 + 8 + 5: every block width of the one-pass kernel.
                           {5, 3, 61, 0x7bc6b7c5c6e70bceull}};
    for (int iIsa : {TOVIX_PAL_ISA_PLAIN, TOVIX_PAL_ISA_SSE2, TOVIX_PAL_ISA_AVX2})
    {
        const int iInForce = TovixPalLimitIsa(iIsa);
        for (const Case& t : kCases)
        {
            tTovixAlgCoreCommonMixmatrix* ps = make("", t.iIn, t.iOut, t.N);
            ASSERT_NE(ps, nullptr);
            std::mt19937 rng(5u);
            std::uniform_real_distribution<float> u(-1.0f, 1.0f);
            for (int i = 0; i < t.iIn; ++i)
                for (int j = 0; j < t.iOut; ++j)
                {
                    // The last output stays unfed when there are several.
                    ps->ppbActivationMatrix[i][j] = (j < t.iOut - 1 || t.iOut == 1) && (i * 7 + j * 3) % 5 != 0;
                    ps->ppfGainMatrix[i][j] = (i + j) % 4 == 0 ? 0.0f : 2.0f * u(rng);
                }
            Frames in(t.iIn, t.N), out(t.iOut, t.N);
            Fnv d;
            for (int n = 0; n < 20; ++n)
            {
                for (int i = 0; i < t.iIn; ++i)
                    for (float& f : in.data[size_t(i)])
                        f = (n + i) % 3 == 0 ? 0.0f : u(rng);
                for (auto& row : out.data)
                    std::fill(row.begin(), row.end(), std::numeric_limits<float>::quiet_NaN());
                EXPECT_EQ(TovixAlgCoreCommonMixmatrixProcess(ps, in.ptr(), out.ptr()), 0);
                for (const auto& row : out.data)
                    d.add(row.data(), row.size() * sizeof(float));
            }
            EXPECT_EQ(d.h, t.uDigest) << "set " << iInForce << ", " << t.iIn << " x " << t.iOut << ", N " << t.N
                                      << ": 0x" << std::hex << d.h;
            EXPECT_EQ(TovixAlgCoreCommonMixmatrixFree(ps), 0);
        }
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
}
