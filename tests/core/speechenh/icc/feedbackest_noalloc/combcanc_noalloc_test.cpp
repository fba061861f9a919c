// The combined canceller's frame allocates nothing (counting allocation
// functions, see alloc_counter.h): 2000 frames with both adaptations, every
// divergence reaction with noise injection, unequal lengths and requested
// resets.  The memory manager's block count is watched too.

#include "core/speechenh/icc/feedbackest/combcanc.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

// Drives a combined canceller with synthetic spectra and compares an allocation counter read
// before and after the frame loop. Init takes its settings from an ini file in a temporary
// directory, and the loop then changes module fields directly between frames. The frame lambda
// refills the signal rows in place and passes arrays of pointers to them, so no row may be resized
// once its pointer is taken. Frame 0 runs before the first reading, which keeps one-time work of a
// first frame out of the count.
TEST(CombCancNoAlloc, FramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    // K is 256 / 2 + 1 = 129, and the 256 is passed to init below, so the two must change
    // together.
    const int M = 2, L = 2, K = 129;
    char pcDir[] = "/tmp/tovix_combcanc_noallocXXXXXX";
    ASSERT_NE(mkdtemp(pcDir), nullptr);
    const std::string path = std::string(pcDir) + "/speechenh_icc.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("ActiveFCFcSubtraction = 1\nFCDivDetResetIr = 1\nFCDivDetResetError = 1\nFCDivDetCorrectCf = 1\n"
               "FCDivDetNoiseInjection = 1\nFCDivDetStepsizeBoost = 3\nFCVADThresh = 6\nFCDivDetThreshold = -3\n"
               "FCImpRespLengthInMilliSecondsLsp1ToMic0 = 40\n",
               f);
    std::fclose(f);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreSpeechenhIccCombCanc* ps =
        TovixAlgCoreSpeechenhIccCombCancInit(psConfig, psRoot, psProfiler, nullptr, 256, K, 16000.0f, 64, M, L, 2);
    TovixAlgCoreConfigFree(psConfig);
    std::remove(path.c_str());
    rmdir(pcDir);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccCombCancReset(ps), 0);
    ps->bActiveIccAdaptation = 1;
    std::vector<std::vector<tTovixAlgCoreComplex>> y(M, std::vector<tTovixAlgCoreComplex>(K)),
        x(L, std::vector<tTovixAlgCoreComplex>(K)), xe(L, std::vector<tTovixAlgCoreComplex>(K)),
        xi(L, std::vector<tTovixAlgCoreComplex>(K)), e(M, std::vector<tTovixAlgCoreComplex>(K));
    std::vector<tTovixAlgCoreComplex*> py, px, pxe, pxi, pe;
    for (int i = 0; i < M; ++i)
    {
        py.push_back(y[i].data());
        pe.push_back(e[i].data());
    }
    for (int j = 0; j < L; ++j)
    {
        px.push_back(x[j].data());
        pxe.push_back(xe[j].data());
        pxi.push_back(xi[j].data());
    }
    std::vector<T_BOOL> flags(K, 0);
    std::mt19937 rng(3u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    auto frame = [&](int n) {
        // The last 50 of each 150 frames are quiet: n = 120 gives 120 / 50 = 2 and the level 1e-4,
        // n = 150 gives 3 % 3 = 0 and full level. Only xe is scaled; xi keeps its 0.3, so x never
        // falls silent.
        const float fLevel = (n / 50) % 3 == 2 ? 1e-4f : 1.0f;
        for (int j = 0; j < L; ++j)
            for (int k = 0; k < K; ++k)
            {
                xe[j][k] = {fLevel * g(rng), fLevel * g(rng)};
                xi[j][k] = {0.3f * g(rng), 0.3f * g(rng)};
                x[j][k] = {xe[j][k].re + xi[j][k].re, xe[j][k].im + xi[j][k].im};
            }
        const float fBurst = n % 200 == 100 ? 50.0f : 0.0f;
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
                y[i][k] = {0.3f * x[0][k].re + 0.01f * g(rng) + fBurst, 0.3f * x[1][k].im};
        TovixAlgCoreSpeechenhIccCombCancProcess(ps, py.data(), px.data(), pxe.data(), pxi.data(), pe.data(),
                                                flags.data());
    };
    frame(0);
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    long iFlagged = 0;
    for (int n = 1; n <= 2000; ++n)
    {
        // The bursts come at n = 100, 300, 500 and so on, and the periods of 100 and 150 frames
        // give the first nine of them nine different mode pairs: n = 100 has (1, 0), n = 300 has
        // (0, 2), n = 1700 has (2, 2). Changing one of these periods can lose pairs.
        ps->iDivDetResetIrMode = (n / 100) % 3;
        ps->iDivDetResetErrorMode = (n / 150) % 3;
        // Requested ahead of the frame, so a reset carried out inside the frame is counted too. At
        // n = 500 and 1500 it meets a burst.
        if (n % 500 == 0)
            TovixAlgCoreSpeechenhIccCombCancRequestReset(ps);
        frame(n);
        bFinite = bFinite && std::isfinite(e[1][K - 1].re) && std::isfinite(e[0][3].im);
        for (int k = 0; k < K; ++k)
            iFlagged += flags[k];
    }
    // Both counters are read before the first expectation, so nothing the test macros allocate can
    // enter the result.
    const long lAllocations = tovixTestAllocations() - lBefore;
    const int iBlocks = TovixAlgCoreMemmanGetBlockCount();
    EXPECT_EQ(lAllocations, 0);
    EXPECT_EQ(iBlocks, iBlocksBefore);
    // Without a flagged bin the zero above would say nothing about the divergence reactions.
    EXPECT_GT(iFlagged, 0) << "no divergence was detected";
    EXPECT_TRUE(bFinite);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}
