// The feedback canceller's frame allocates nothing (counting allocation
// functions, see alloc_counter.h): 2000 frames with every feature on, both
// updates, divergences with noise injection and resets, the offset-driven
// coupling factors in a second module, and requested resets between
// frames.  The memory manager's block count is watched too.

#include "core/speechenh/icc/feedbackest/feedbcanc.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <random>
#include <vector>

// Alternates two feedback cancellers on shared buffers, psStd built without a config and psTest
// built from a small ini file, and checks that neither the allocation counter nor the block count
// moves during the loop. Both get the same divergence switches by hand after their state is
// cleared. The loop then varies modes and step size handling on whichever module is about to run.
// Each module has one frame before the first readings, and the sum of the flags shows afterwards
// whether the divergence path was reached at all.
TEST(FeedbcancNoAlloc, FramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int M = 2, L = 2, K = 129;
    tTovixAlgCoreSpeechenhIccFeedbcanc* psStd =
        TovixAlgCoreSpeechenhIccFeedbcancInit(nullptr, psRoot, psProfiler, nullptr, nullptr, 256, K, 16000.0f, 64, M, L);
    ASSERT_NE(psStd, nullptr);
    // The second module with the offset-driven coupling factors.
    char pcDir[] = "/tmp/tovix_feedbcanc_noallocXXXXXX";
    // mkdtemp writes the unique name over the trailing Xs, so pcDir has to be a writable array.
    ASSERT_NE(mkdtemp(pcDir), nullptr);
    const std::string path = std::string(pcDir) + "/speechenh_icc.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("EnabledFCCouplingFactors = 0\nEnabledFCCouplingFactorsTest = 1\n", f);
    std::fclose(f);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreSpeechenhIccFeedbcanc* psTest =
        TovixAlgCoreSpeechenhIccFeedbcancInit(psConfig, psRoot, psProfiler, nullptr, nullptr, 256, K, 16000.0f, 64, M, L);
    TovixAlgCoreConfigFree(psConfig);
    // rmdir removes only an empty directory, so the file has to go first.
    std::remove(path.c_str());
    rmdir(pcDir);
    ASSERT_NE(psTest, nullptr);
    // Proves that the ini keys took effect. If they were ignored, the loop could still pass
    // without touching the offset-driven coupling factors.
    ASSERT_NE(psTest->psCouplfacTest, nullptr);
    for (tTovixAlgCoreSpeechenhIccFeedbcanc* ps : {psStd, psTest})
    {
        ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(ps), 0);
        ps->bActiveFeedbackSubtraction = 1;
        ps->bDivDetResetIr = 1;
        ps->bDivDetResetError = 1;
        ps->bDivDetCorrectCf = 1;
        ps->bDivDetNoiseInjection = 1;
        ps->fDivDetStepsizeBoost = 2.0f;
    }
    std::vector<std::vector<tTovixAlgCoreComplex>> y(M, std::vector<tTovixAlgCoreComplex>(K)),
        x(L, std::vector<tTovixAlgCoreComplex>(K)), xu(L, std::vector<tTovixAlgCoreComplex>(K)),
        e(M, std::vector<tTovixAlgCoreComplex>(K));
    std::vector<tTovixAlgCoreComplex*> py, px, pxu, pe;
    for (int i = 0; i < M; ++i)
    {
        py.push_back(y[i].data());
        pe.push_back(e[i].data());
    }
    for (int j = 0; j < L; ++j)
    {
        px.push_back(x[j].data());
        pxu.push_back(xu[j].data());
    }
    std::vector<T_BOOL> flags(K, 0);
    std::mt19937 rng(3u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    auto frame = [&](tTovixAlgCoreSpeechenhIccFeedbcanc* ps, int n) {
        // For n = 100 to 149, 250 to 299 and so on the level is 1e-4. The real part of x still
        // carries its own 0.3 noise then, while the imaginary part drops with xu.
        const float fLevel = (n / 50) % 3 == 2 ? 1e-4f : 1.0f;
        for (int j = 0; j < L; ++j)
            for (int k = 0; k < K; ++k)
            {
                xu[j][k] = {fLevel * g(rng), fLevel * g(rng)};
                x[j][k] = {xu[j][k].re + 0.3f * g(rng), xu[j][k].im};
            }
        // Every 200 frames a burst in the microphones diverges.
        const float fBurst = n % 200 == 100 ? 50.0f : 0.0f;
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
                y[i][k] = {0.3f * x[0][k].re + 0.01f * g(rng) + fBurst, 0.3f * x[1][k].im};
        TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, py.data(), px.data(), pxu.data(), pe.data(), flags.data());
    };
    frame(psStd, 0);
    frame(psTest, 0);
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    long iFlagged = 0;
    for (int n = 1; n <= 2000; ++n)
    {
        // Even frames go to psStd and odd ones to psTest. The bursts (100, 300, ...) and the
        // requested resets (500, 1000, ...) have even numbers, so they reach psStd.
        tTovixAlgCoreSpeechenhIccFeedbcanc* ps = n % 2 == 0 ? psStd : psTest;
        ps->bStepsizeIndividual = (n / 300) % 2 == 0;
        // With periods of 100 and 150 frames the nine bursts from n = 100 to n = 1700 each meet a
        // different pair of modes: (1, 0) at 100, (0, 2) at 300, (2, 0) at 500. Moving the burst
        // or a period breaks this match.
        ps->iDivDetResetIrMode = (n / 100) % 3;
        ps->iDivDetResetErrorMode = (n / 150) % 3;
        if (n % 500 == 0)
            TovixAlgCoreSpeechenhIccFeedbcancRequestReset(ps);
        frame(ps, n);
        bFinite = bFinite && std::isfinite(e[1][K - 1].re) && std::isfinite(e[0][3].im);
        // Summed over both modules, so it shows that some divergence was flagged, not which module
        // flagged it.
        for (int k = 0; k < K; ++k)
            iFlagged += flags[k];
    }
    EXPECT_GT(iFlagged, 0) << "no divergence was detected";
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bFinite);
    // Both modules go before the profiler and the root they were initialised with; the root is
    // last.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(psStd), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(psTest), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}
