// The residual feedback estimation's frame allocates nothing (counting
// allocation functions, see alloc_counter.h): 2000 frames of adaptive
// estimation from a running feedback canceller's responses, with the
// estimation switched off and on and the weights moved between frames.

#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/feedbackest/residual_feedback.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// Chains a feedback canceller and a residual feedback estimator and checks that running the pair
// allocates nothing after one first frame. The canceller's init hands out its filters and their
// lengths through two pointers, which the estimator's init then receives, so the canceller must be
// created first. In each frame the canceller runs before the estimator, on the same loudspeaker
// rows. Allocation counter and block count are read around the loop and compared at the end.
TEST(ResidualFeedbackNoAlloc, FramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int M = 2, L = 2, K = 129;
    tTovixAlgCoreComplex**** ppppcFilters = nullptr;
    T_INT** ppiLengths = nullptr;
    tTovixAlgCoreSpeechenhIccFeedbcanc* psFc = TovixAlgCoreSpeechenhIccFeedbcancInit(
        nullptr, psRoot, psProfiler, &ppppcFilters, &ppiLengths, 256, K, 16000.0f, 64, M, L);
    ASSERT_NE(psFc, nullptr);
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = TovixAlgCoreSpeechenhIccResidualFeedbackInit(
        nullptr, psRoot, psProfiler, ppppcFilters, ppiLengths, 256, K, 16000.0f, 64, L, M, L);
    ASSERT_NE(ps, nullptr);
    // If estimation were not enabled by default, the switch in the loop could have no effect and
    // the test would pass without covering it.
    ASSERT_TRUE(ps->bEnabledParameterEstimation);
    // Written straight into the module after init, so these values replace whatever init chose
    // before the first frame runs.
    ps->fMixweightFixedPredelay = 0.5f;
    ps->fMixweightFixedCouplingfactor = 0.0f;
    ps->fMixweightFixedDecayconstant = 0.25f;
    std::vector<std::vector<tTovixAlgCoreComplex>> y(M, std::vector<tTovixAlgCoreComplex>(K)),
        x(L, std::vector<tTovixAlgCoreComplex>(K)), e(M, std::vector<tTovixAlgCoreComplex>(K));
    std::vector<std::vector<float>> r(M, std::vector<float>(K));
    std::vector<tTovixAlgCoreComplex*> py, px, pe;
    std::vector<float*> pr;
    for (int i = 0; i < M; ++i)
    {
        py.push_back(y[i].data());
        pe.push_back(e[i].data());
        pr.push_back(r[i].data());
    }
    for (int j = 0; j < L; ++j)
        px.push_back(x[j].data());
    std::vector<T_BOOL> flags(K, 0);
    std::mt19937 rng(5u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    auto frame = [&]() {
        for (auto& row : x)
            for (auto& c : row)
                c = {g(rng), g(rng)};
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
                y[i][k] = {0.2f * x[0][k].re + 0.01f * g(rng), 0.2f * x[1][k].im + 0.01f * g(rng)};
        // The same rows serve as both loudspeaker inputs. This call comes first so that the
        // estimator works from responses already updated with the current frame.
        TovixAlgCoreSpeechenhIccFeedbcancProcess(psFc, py.data(), px.data(), px.data(), pe.data(), flags.data());
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, px.data(), pr.data());
    };
    frame();
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    for (int n = 1; n <= 2000; ++n)
    {
        // On for n = 1 to 299, off for 300 to 599, on again from 600: the loop covers stopping as
        // well as resuming, at 600, 1200 and 1800.
        ps->bActiveParameterEstimation = (n / 300) % 2 == 0;
        frame();
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
                bFinite = bFinite && std::isfinite(r[i][k]);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bFinite);
    // The estimator was given the canceller's filter pointers, so it is freed while they still
    // exist.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(psFc), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}
