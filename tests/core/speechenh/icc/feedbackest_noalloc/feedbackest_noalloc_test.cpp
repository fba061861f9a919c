// The feedback estimation's frame allocates nothing (counting allocation
// functions, see alloc_counter.h): every child in both orders, and the
// combined canceller in place of the two cancellers, 1000 frames each.

#include "core/speechenh/icc/feedbackest/feedbackest.h"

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

namespace
{

// Builds a module from ini text by way of a real file, because the config loader takes a path. The
// file and its directory are gone again when the module is returned. The result is null if the
// directory or the file cannot be created, and otherwise whatever init gave; the caller frees it.
tTovixAlgCoreSpeechenhIccFeedbackest* make(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler,
                                           const char* pcText, int R, int M, int L, int K)
{
    char pcDir[] = "/tmp/tovix_feedbackest_noallocXXXXXX";
    // The fatal gtest assertions work only in functions returning void, so failures here are
    // passed on as null and stop the test at the caller's ASSERT_NE.
    if (mkdtemp(pcDir) == nullptr)
        return nullptr;
    const std::string path = std::string(pcDir) + "/speechenh_icc.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return nullptr;
    std::fputs(pcText, f);
    std::fclose(f);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    // The first size is derived from the bin count: K = 129 gives 2 * 128 = 256.
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = TovixAlgCoreSpeechenhIccFeedbackestInit(
        psRoot, psProfiler, psConfig, 2 * (K - 1), K, 16000.0f, 64, R, M, L);
    TovixAlgCoreConfigFree(psConfig);
    std::remove(path.c_str());
    rmdir(pcDir);
    return ps;
}

}  // namespace

// Runs two modules alternately on one set of buffers: psAll, whose ini text leaves the two
// separate cancellers at their defaults, and psComb, which turns them off in favour of the
// combined one. Both live on the same memory root and share one allocation counter, so a count
// above zero does not tell which of them allocated.
TEST(FeedbackestNoAlloc, FramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int R = 2, M = 2, L = 2, K = 129;
    tTovixAlgCoreSpeechenhIccFeedbackest* psAll =
        make(psRoot, psProfiler, "EnabledEchoResidualEstimation = 1\nActiveFCFcSubtraction = 1\n", R, M, L, K);
    tTovixAlgCoreSpeechenhIccFeedbackest* psComb =
        make(psRoot, psProfiler,
             "EnabledEchoCancellation = 0\nEnabledFeedbackCancellation = 0\nEnabledCombinedCancellation = 1\n"
             "ActiveFCFcSubtraction = 1\nFeedbackestSigSelSelectSignal1_0 = 0\nFeedbackestSigSelSelectChannel1_0 = 1\n",
             R, M, L, K);
    ASSERT_NE(psAll, nullptr);
    ASSERT_NE(psComb, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccFeedbackestReset(psAll), 0);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccFeedbackestReset(psComb), 0);
    auto rows = [](int n, int K) { return std::vector<std::vector<tTovixAlgCoreComplex>>(n, std::vector<tTovixAlgCoreComplex>(K)); };
    auto mic = rows(M, K), ref = rows(R, K), lsp = rows(L, K), lspu = rows(L, K), out = rows(M, K);
    std::vector<std::vector<float>> fb(M, std::vector<float>(K)), echo(M, std::vector<float>(K));
    // Collects the row pointers of complex and float tables alike: v[0][0] yields a reference, and
    // its type has to be stripped of that before a pointer to it can be formed. The table is taken
    // by reference, since pointers into a copy would dangle on return.
    auto view = [](auto& v) {
        std::vector<typename std::remove_reference<decltype(v[0][0])>::type*> p;
        for (auto& r : v)
            p.push_back(r.data());
        return p;
    };
    auto pMic = view(mic), pRef = view(ref), pLsp = view(lsp), pLspu = view(lspu), pOut = view(out);
    auto pFb = view(fb), pEcho = view(echo);
    std::vector<T_BOOL> flags(K, 0);
    T_BOOL remote = 0;
    std::mt19937 rng(9u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    auto frame = [&](tTovixAlgCoreSpeechenhIccFeedbackest* ps) {
        for (int c = 0; c < R; ++c)
            for (int k = 0; k < K; ++k)
                ref[c][k] = {g(rng), g(rng)};
        for (int c = 0; c < L; ++c)
            for (int k = 0; k < K; ++k)
            {
                lsp[c][k] = {g(rng), g(rng)};
                lspu[c][k] = {0.1f * g(rng), 0.1f * g(rng)};
            }
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
                mic[m][k] = {0.3f * ref[0][k].re + 0.2f * lsp[1][k].im + 0.01f * g(rng), 0.3f * ref[1][k].im};
        TovixAlgCoreSpeechenhIccFeedbackestProcess(ps, pMic.data(), pRef.data(), pLsp.data(), pLspu.data(), pFb.data(),
                                                   pEcho.data(), pOut.data(), &remote, flags.data());
    };
    // Each module needs its own uncounted first frame, as each could set something up once.
    frame(psAll);
    frame(psComb);
    const long lBefore = tovixTestAllocations();
    bool bFinite = true;
    for (int n = 1; n <= 2000; ++n)
    {
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = n % 2 == 0 ? psAll : psComb;
        // The order flips every 100 frames while the module changes every frame, so both modules
        // meet both orders: n = 150 and 151 run psAll and psComb with the flag at 0, n = 250 and
        // 251 with it at 1. Over the loop that makes 500 frames per module and order.
        ps->bProcessEchoCancellationFirst = (n / 100) % 2 == 0;
        frame(ps);
        for (int m = 0; m < M; ++m)
            bFinite = bFinite && std::isfinite(out[m][K - 1].re) && std::isfinite(fb[m][5]) && std::isfinite(echo[m][7]);
    }
    // Read into a local first, so that the expectations below cannot add to it.
    const long lAllocations = tovixTestAllocations() - lBefore;
    EXPECT_EQ(lAllocations, 0);
    EXPECT_TRUE(bFinite);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(psAll), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(psComb), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}
