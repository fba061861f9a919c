// The echo canceller's frame allocates nothing (counting allocation
// functions, see alloc_counter.h; a program of its own): 2000 frames with
// every feature on, remote activity coming and going, and the tab switching
// features between frames.  The memory manager's block count is watched too.

#include "core/speechenh/icc/feedbackest/echocanc.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// Feeds an echo canceller random reference spectra and microphone spectra derived from them, and
// checks that the allocation counter and the block count stand still over the loop. Between frames
// the loop writes feature switches straight into the module and posts requests to it, all inside
// the counted stretch. Frame 0 comes before the first readings, so what a first frame sets up once
// is not counted. The results are only tested for being finite, not for how well the echo is
// removed.
TEST(EchocancNoAlloc, FramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int M = 2, R = 2, K = 129;
    tTovixAlgCoreSpeechenhIccEchocanc* ps =
        TovixAlgCoreSpeechenhIccEchocancInit(nullptr, psRoot, psProfiler, 16000.0f, 256, 64, K, M, R);
    ASSERT_NE(ps, nullptr);
    std::vector<std::vector<tTovixAlgCoreComplex>> y(M, std::vector<tTovixAlgCoreComplex>(K)),
        x(R, std::vector<tTovixAlgCoreComplex>(K)), e(M, std::vector<tTovixAlgCoreComplex>(K));
    std::vector<std::vector<float>> r(M, std::vector<float>(K));
    std::vector<tTovixAlgCoreComplex*> py, px, pe;
    std::vector<float*> pr;
    for (int i = 0; i < M; ++i)
    {
        py.push_back(y[i].data());
        pe.push_back(e[i].data());
        pr.push_back(r[i].data());
    }
    for (int j = 0; j < R; ++j)
        px.push_back(x[j].data());
    std::mt19937 rng(3u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    auto frame = [&](int n) {
        // Remote activity pauses for the last 50 of each 150 frames: n = 100 to 149 gives n / 50 =
        // 2 and the level 1e-4.
        const float fLevel = (n / 50) % 3 == 2 ? 1e-4f : 1.0f;
        for (auto& row : x)
            for (auto& c : row)
                c = {fLevel * g(rng), fLevel * g(rng)};
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
                y[i][k] = {0.3f * x[0][k].re + 0.01f * g(rng), 0.3f * x[0][k].im + 0.01f * g(rng)};
        T_BOOL bFlag = 0;
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, py.data(), px.data(), pe.data(), pr.data(), &bFlag);
    };
    frame(0);
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    for (int n = 1; n <= 2000; ++n)
    {
        // The two periods produce all four on/off pairs within 600 frames: n = 50 has (0, 1), n =
        // 150 (1, 1), n = 350 (1, 0) and n = 450 (0, 0).
        ps->bActiveSoftRoomChangeDetection = (n / 100) % 2;
        ps->bActiveLocalSpeechDetection = (n / 300) % 2 == 0;
        // Posting copies into slots made at init; running them allocates nothing either.
        if (n % 10 == 0)
            TovixAlgCoreSpeechenhIccEchocancPostReaction(ps, n % M, (n / 10) % 3);
        // Five frames away from the reactions, so the two kinds of post never fall into the same
        // frame.
        if (n % 10 == 5)
            TovixAlgCoreSpeechenhIccEchocancPostCouplingLspMic(ps, -1, -1, 1.0f);
        frame(n);
        // A single bad value keeps bFinite false to the end, so one expectation after the loop is
        // enough and no test macro runs while allocations are counted.
        bFinite = bFinite && std::isfinite(e[1][K - 1].re) && std::isfinite(r[1][K - 1]);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bFinite);
    // Torn down in reverse order of creation: the module and the profiler were both set up on
    // psRoot, which therefore goes last.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}
