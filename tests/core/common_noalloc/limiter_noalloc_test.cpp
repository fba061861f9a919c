// The processing paths of the gain and delay, the mixing matrix and the
// limiters allocate nothing, also on frames of NaN and Inf, whose reports go
// through a rate limit: after the first report (which stores a message) the
// ones held back neither format nor allocate.

#include "core/common/gain_delay.h"
#include "core/common/limiter.h"
#include "core/common/mixmatrix.h"

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Time stands still for the message limits, so their interval never runs out during the test and
// reports after the first stay held back.
int64_t stillMessageClock()
{
    return 1;
}
}  // namespace

TEST(DynamicsNoAlloc, ProcessPathsAllocateNothingOnNonFiniteFrames)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    TovixAlgCoreMessageSetClock(&stillMessageClock);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int C = 3, L = 64;
    tTovixAlgCoreCommonLimiter* psHybrid =
        TovixAlgCoreCommonLimiterInit(psRoot, psProfiler, nullptr, L, C, 48000.0f, "A");
    tTovixAlgCoreCommonLimiter* psCubic = TovixAlgCoreCommonLimiterInit(psRoot, psProfiler, nullptr, L, C, 48000.0f, "B");
    tTovixAlgCoreCommonGainDelay* psGainDelay =
        TovixAlgCoreCommonGainDelayInit(psRoot, psProfiler, nullptr, "", "", "", L, 48000.0f, C);
    tTovixAlgCoreCommonMixmatrix* psMix =
        TovixAlgCoreCommonMixmatrixInit(psRoot, psProfiler, nullptr, "", L, 48000.0f, C, C);
    ASSERT_NE(psHybrid, nullptr);
    ASSERT_NE(psCubic, nullptr);
    ASSERT_NE(psGainDelay, nullptr);
    ASSERT_NE(psMix, nullptr);
    // Both limiters come from the same Init; switching the flags here is what sends psCubic down
    // the other path, while psHybrid stays as it was initialised.
    psCubic->psCubicLimiter->bActive = 1;
    psCubic->psHybridLimiter->bActive = 0;
    // 100 samples are more than a frame of 64, so what channel 1 puts out has to be carried over
    // from earlier frames.
    psGainDelay->psDelay->piChannelSpecDelayInSamples[1] = 100;
    // Sets the entries [0][1], [1][2] and [2][0], so every row and every column of the matrix has
    // one connection away from the diagonal.
    for (int c = 0; c < C; ++c)
        psMix->ppbActivationMatrix[c][(c + 1) % C] = 1;

    std::vector<std::vector<float>> data(C, std::vector<float>(L)), out(C, std::vector<float>(L));
    std::vector<float*> rows(C), rowsOut(C);
    for (int c = 0; c < C; ++c)
    {
        rows[c] = data[c].data();
        rowsOut[c] = out[c].data();
    }
    // Each run of five samples holds a NaN and an infinity, and the others stay between 0 and 0.6.
    // With k = 0 the samples 0, 1 and 2 are NaN, Inf and 0.2; each further k shifts the pattern by
    // one, so the bad values reach every position of the frame.
    auto fill = [&](int k) {
        for (int c = 0; c < C; ++c)
            for (int n = 0; n < L; ++n)
                data[c][n] = (n + k) % 5 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                              : ((n + k) % 5 == 1 ? std::numeric_limits<float>::infinity()
                                                                  : 0.1f * float(n % 7));
    };
    // First frames: the one report of each kind.
    for (int k = 0; k < 2; ++k)
    {
        fill(k);
        TovixAlgCoreCommonLimiterProcess(psHybrid, rows.data());
        // The first limiter worked in place on the same rows, so the bad values have to be put
        // back for the second one.
        fill(k);
        TovixAlgCoreCommonLimiterProcess(psCubic, rows.data());
    }
    // The limiters' first reports, which store a message, lie before this reading. The gain and
    // delay and the matrix had no warm-up, so their very first frame is counted.
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bBounded = true;
    for (int k = 0; k < 1000; ++k)
    {
        fill(k);
        // The order makes two paths from one input: the rows pass the gain and delay in place, the
        // matrix copies a mix into rowsOut, then one limiter takes rows and the other rowsOut.
        TovixAlgCoreCommonGainDelayProcess(psGainDelay, rows.data());
        TovixAlgCoreCommonMixmatrixProcess(psMix, rows.data(), rowsOut.data());
        TovixAlgCoreCommonLimiterProcess(psHybrid, rows.data());
        TovixAlgCoreCommonLimiterProcess(psCubic, rowsOut.data());
        // Looks at data, the output of psHybrid. The flag stays false once a single sample is not
        // finite or exceeds 1 in magnitude.
        for (int c = 0; c < C; ++c)
            for (int n = 0; n < L; ++n)
                bBounded = bBounded && std::isfinite(data[c][n]) && std::fabs(data[c][n]) <= 1.0f;
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bBounded);

    EXPECT_EQ(TovixAlgCoreCommonMixmatrixFree(psMix), 0);
    EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(psGainDelay), 0);
    EXPECT_EQ(TovixAlgCoreCommonLimiterFree(psCubic), 0);
    EXPECT_EQ(TovixAlgCoreCommonLimiterFree(psHybrid), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    // The message clock is set without a handle and would otherwise stay in force for later tests
    // of the same program.
    TovixAlgCoreMessageSetClock(nullptr);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
