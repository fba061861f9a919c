#include "core/hwtest/hwtest.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "../mixer/utility_fixture.h"
#include "core/runtime/jobs.h"

namespace
{

// Loopback in place of a sound card: microphone m hears loudspeaker l
// delayed by D[l][m] samples and scaled by A[l][m] (no path for A = 0).
// Delays are at least one frame: the loudspeaker frame written in one call
// reaches the microphones from the next call on.
class Loopback
{
public:
    Loopback(int L, int M, int F, std::vector<std::vector<int>> D, std::vector<std::vector<float>> A)
        : m_L(L), m_M(M), m_F(F), m_D(std::move(D)), m_A(std::move(A)), lsp(L, F), mic(M, F),
          m_history(static_cast<size_t>(L))
    {
    }

    // One frame: microphones from the loudspeaker history, then the module.
    void frame(tTovixAlgCoreHwtest* ps)
    {
        for (int m = 0; m < m_M; ++m)
            for (int n = 0; n < m_F; ++n)
            {
                double d = 0.0;
                for (int l = 0; l < m_L; ++l)
                {
                    const long t = m_t + n - m_D[size_t(l)][size_t(m)];
                    if (m_A[size_t(l)][size_t(m)] != 0.0f && t >= 0 && size_t(t) < m_history[size_t(l)].size())
                        d += double(m_A[size_t(l)][size_t(m)]) * m_history[size_t(l)][size_t(t)];
                }
                mic.data[size_t(m)][size_t(n)] = float(d);
            }
        TovixAlgCoreHwtestProcess(ps, mic.ptr(), lsp.ptr());
        for (int l = 0; l < m_L; ++l)
            m_history[size_t(l)].insert(m_history[size_t(l)].end(), lsp.data[size_t(l)].begin(),
                                        lsp.data[size_t(l)].end());
        m_t += m_F;
    }

    // Runs a whole test from its start; the number of frames it took.
    int runTest(tTovixAlgCoreHwtest* ps)
    {
        ps->iFrameCounter = 0;
        int iFrames = 0;
        while (ps->iFrameCounter != -1 && iFrames < 100000)
        {
            frame(ps);
            ++iFrames;
        }
        return iFrames;
    }

private:
    int m_L, m_M, m_F;
    std::vector<std::vector<int>> m_D;
    std::vector<std::vector<float>> m_A;

public:
    TestRows<float> lsp, mic;

private:
    std::vector<std::vector<float>> m_history;
    long m_t = 0;
};

class HwtestTest : public UtilityModuleTest
{
protected:
    tTovixAlgCoreHwtest* create(int M, int L)
    {
        return TovixAlgCoreHwtestInit(psRoot, psRootProfiler, M, L, 512, kF, kFs, 1024);
    }
    static constexpr int kF = 64;
    static constexpr float kFs = 44100.0f;
};

}  // namespace

// Integer delays give the runtime D / fs exactly (the correlation peak sits
// on the delay's lag), every working pair turns its loudspeaker and
// microphone green, and at 44.1 kHz and 64 samples the default 0.64 s is
// F = 441 frames per loudspeaker plus one evaluation frame.
TEST_F(HwtestTest, IntegerDelaysGiveExactRuntimes)
{
    tTovixAlgCoreHwtest* ps = create(2, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumFramesPerLsp, 441);
    const std::vector<std::vector<int>> D = {{64, 150}, {97, 1000}};
    Loopback loop(2, 2, kF, D, {{0.5f, 0.3f}, {0.2f, 0.8f}});
    EXPECT_EQ(loop.runTest(ps), 2 * 441 + 1);
    for (int l = 0; l < 2; ++l)
    {
        EXPECT_EQ(ps->pbLspState[l], 1);
        for (int m = 0; m < 2; ++m)
        {
            SCOPED_TRACE("lsp " + std::to_string(l) + " mic " + std::to_string(m));
            EXPECT_NEAR(ps->ppfRuntimeLspMic[l][m] * kFs, D[size_t(l)][size_t(m)], 1e-3);
            // The peak of an energy-normalised correlation of a scaled,
            // delayed copy is close to 1 (the lost edge is D / N of the energy).
            EXPECT_GT(ps->ppfCrossCorrelationMaxLspMic[l][m], 0.95f);
            EXPECT_EQ(ps->ppfDistanceLspMic[l][m], -1.0f);  // latency unknown
        }
    }
    EXPECT_EQ(ps->pbMicState[0], 1);
    EXPECT_EQ(ps->pbMicState[1], 1);
    EXPECT_EQ(TovixAlgCoreHwtestFree(ps), 0);
}

// Which parts are marked working: a silent microphone stays red while every
// loudspeaker works; a loudspeaker no microphone hears stays red; when every
// power is below 1e-9 everything is red.  The delay (one frame) spills
// 64 / 8704 of the previous loudspeaker's power into the next one's time,
// below the 1 % threshold.
TEST_F(HwtestTest, SilentPartsAreMarkedFailed)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> A;
        std::vector<int> lspState, micState;
    };
    const Case cases[] = {
        {"silent microphone 1", {{0.5f, 0.0f}, {0.4f, 0.0f}}, {1, 1}, {1, 0}},
        {"loudspeaker 1 unheard", {{0.5f, 0.5f}, {0.0f, 0.0f}}, {1, 0}, {1, 1}},
        {"everything below 1e-9", {{1e-5f, 1e-5f}, {1e-5f, 1e-5f}}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreHwtest* ps = create(2, 2);
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreHwtestSetDuration(ps, 0.2f);
        Loopback loop(2, 2, kF, {{64, 64}, {64, 64}}, c.A);
        loop.runTest(ps);
        for (int l = 0; l < 2; ++l)
            EXPECT_EQ(ps->pbLspState[l], c.lspState[size_t(l)]) << "lsp " << l;
        for (int m = 0; m < 2; ++m)
            EXPECT_EQ(ps->pbMicState[m], c.micState[size_t(m)]) << "mic " << m;
        // Heard pairs find their 64 samples; a microphone that records
        // silence has no delay to any loudspeaker (-1, shown "n/a").  (An
        // unheard loudspeaker's pairs correlate with the spill of the one
        // before it and are not checked.)
        for (int m = 0; m < 2; ++m)
        {
            const bool bSilent = c.A[0][size_t(m)] == 0.0f && c.A[1][size_t(m)] == 0.0f;
            for (int l = 0; l < 2; ++l)
            {
                if (c.A[size_t(l)][size_t(m)] != 0.0f)
                    EXPECT_NEAR(ps->ppfRuntimeLspMic[l][m] * 44100.0, 64.0, 1e-3) << "pair " << l << m;
                else if (bSilent)
                {
                    EXPECT_EQ(ps->ppfRuntimeLspMic[l][m], -1.0f) << "pair " << l << m;
                }
            }
        }
        EXPECT_EQ(TovixAlgCoreHwtestFree(ps), 0);
    }
}

// Distances subtract the measured input-output latency: (D - latency) / fs
// times the speed of sound.
TEST_F(HwtestTest, DistancesUseTheMeasuredLatency)
{
    tTovixAlgCoreHwtest* ps = create(1, 1);
    ASSERT_NE(ps, nullptr);
    const float fLatencyMs = 2.0f;  // 88.2 samples
    ps->pfIoLatencyMs = &fLatencyMs;
    TovixAlgCoreHwtestSetDuration(ps, 0.2f);
    Loopback loop(1, 1, kF, {{300}}, {{0.5f}});
    loop.runTest(ps);
    const double dExpected = (300.0 - 88.2) / 44100.0 * 343.2;
    EXPECT_NEAR(ps->ppfDistanceLspMic[0][0], dExpected, 1e-4 * dExpected);
    EXPECT_NEAR(ps->ppfRuntimeLspMic[0][0] * kFs, 300.0, 1e-3);
    EXPECT_EQ(TovixAlgCoreHwtestFree(ps), 0);
}

// The longest duration fits the record rows; a duration changed during a
// test acts on the next test only; a shorter test after a longer one does
// not correlate the longer one's leftover samples.
TEST_F(HwtestTest, DurationsUpToTheLongestFitAndLatchPerTest)
{
    tTovixAlgCoreHwtest* ps = create(1, 2);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreHwtestSetDuration(ps, 5.0f);
    EXPECT_EQ(ps->fDuration, TOVIX_HWTEST_MAX_DURATION);
    EXPECT_EQ(ps->iNumFramesPerLsp, int(44100.0f / 64.0f * 2.0f));
    EXPECT_EQ(ps->iNumFramesPerLsp, ps->iNumFramesPerLspMax);

    Loopback loop(2, 1, kF, {{120}, {640}}, {{0.5f}, {0.5f}});
    ps->iFrameCounter = 0;
    loop.frame(ps);
    TovixAlgCoreHwtestSetDuration(ps, 0.1f);  // during the test
    int iFrames = 1;
    while (ps->iFrameCounter != -1 && iFrames < 10000)
    {
        loop.frame(ps);
        ++iFrames;
    }
    EXPECT_EQ(iFrames, 2 * ps->iNumFramesPerLspMax + 1);
    EXPECT_NEAR(ps->ppfRuntimeLspMic[1][0] * kFs, 640.0, 1e-3);

    // The next test is short: 2 * 68 + 1 frames, same delays found.
    EXPECT_EQ(loop.runTest(ps), 2 * 68 + 1);
    EXPECT_NEAR(ps->ppfRuntimeLspMic[0][0] * kFs, 120.0, 1e-3);
    EXPECT_NEAR(ps->ppfRuntimeLspMic[1][0] * kFs, 640.0, 1e-3);
    EXPECT_EQ(ps->pbLspState[0], 1);
    EXPECT_EQ(TovixAlgCoreHwtestFree(ps), 0);
}

// With a job pool the evaluation runs on a worker: the frames meanwhile keep
// the loudspeakers silent and the test ends when the job is done, with the
// same results; freeing the module while the job runs waits for it.
TEST_F(HwtestTest, EvaluationRunsAsAJobOfThePool)
{
    TovixJobPool* pool = createJobPool(2, 64);
    setTovixJobPool(pool);
    tTovixAlgCoreHwtest* ps = create(1, 2);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreHwtestSetDuration(ps, 0.2f);
    Loopback loop(2, 1, kF, {{70}, {333}}, {{0.5f}, {0.5f}});
    ps->iFrameCounter = 0;
    int iFrames = 0;
    const int iMeasuring = 2 * ps->iNumFramesPerLsp;
    while (ps->iFrameCounter != -1 && iFrames < 10000000)
    {
        loop.frame(ps);
        if (++iFrames > iMeasuring)
        {
            for (int l = 0; l < 2; ++l)
                for (int n = 0; n < kF; ++n)
                    ASSERT_EQ(loop.lsp.data[size_t(l)][size_t(n)], 0.0f);
        }
    }
    EXPECT_GE(iFrames, iMeasuring + 1);
    EXPECT_EQ(ps->bEvaluating, 0);
    EXPECT_NEAR(ps->ppfRuntimeLspMic[0][0] * kFs, 70.0, 1e-3);
    EXPECT_NEAR(ps->ppfRuntimeLspMic[1][0] * kFs, 333.0, 1e-3);

    // A second test, freed while its evaluation may still run.
    ps->iFrameCounter = 0;
    for (int n = 0; n <= iMeasuring; ++n)
        loop.frame(ps);
    EXPECT_EQ(TovixAlgCoreHwtestFree(ps), 0);
    pool->waitUntilPendingAtMost(0);
    setTovixJobPool(nullptr);
    delete pool;
}
