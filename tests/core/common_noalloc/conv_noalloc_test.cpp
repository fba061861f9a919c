// The convolution family allocates nothing on the processing side (counting
// allocation functions, see alloc_counter.h): every engine through its
// selector, over response changes that the builder publishes between frames
// (the frames that take a new set over are counted), and the non-uniform
// engines with and without a job pool (the workers' block jobs are counted
// too: they run while the processing calls are counted).

#include "core/common/conv_diag.h"
#include "core/common/conv_matrix.h"
#include "core/common/fir_convolution.h"

#include "core/runtime/config.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// Each test builds one convolution module, loads responses, and hands a process and a change
// callback to a shared loop that counts allocations around the process calls only. The first two
// tests repeat this without and with a job pool. The pool is installed before the module is built
// and removed only after the module and its memory root are gone.
const int N = 32;
const int C = 2;

// Ties the still clock, memory root and profiler to a scope. A test frees its module before this
// object is destroyed, since the module was built on both pointers.
struct CoreRoot
{
    CoreRoot()
    {
        TovixAlgCoreResmanSetDefaults();
        TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    }
    ~CoreRoot()
    {
        // The profiler goes first because it was initialised on psRoot; the real clock returns
        // once nothing here uses the still one.
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        TovixAlgCoreProfilerSetClock(nullptr, 0);
    }
    tTovixAlgCoreMemManagement* psRoot;
    tTovixAlgCoreProfiler* psProfiler;
};

// Passes the text through a temporary file, as the loader takes a path. The process id keeps
// concurrent runs apart, and the file is removed before returning, so the name can be reused by
// the next call. The caller frees the result.
tTovixAlgCoreConfig* configOf(const std::string& text)
{
    const std::string name = "/tmp/tovix_conv_noalloc_" + std::to_string(getpid()) + ".ini";
    FILE* ps = std::fopen(name.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), ps);
    std::fclose(ps);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(name.c_str());
    std::remove(name.c_str());
    return psConfig;
}

// A decaying sine whose envelope falls from 1 to about exp(-4) = 0.018 at any length n; the seed
// shifts the phase, so responses of equal length still differ.
std::vector<float> response(int n, int iSeed)
{
    std::vector<float> h(n);
    for (int i = 0; i < n; ++i)
        h[i] = std::sin(0.37f * float(i + iSeed)) * std::exp(-4.0f * float(i) / float(n));
    return h;
}

// 600 frames; every 50th the builder changes a response before the frame.
// Returns the allocations counted over the process calls alone.
long countProcessAllocations(const std::function<void(float**)>& process, const std::function<void(int)>& change,
                             bool* pbFinite)
{
    std::vector<std::vector<float>> data(C, std::vector<float>(N));
    float* ppf[C] = {data[0].data(), data[1].data()};
    // Five frames outside the count absorb work that is done only once at the start.
    for (int f = 0; f < 5; ++f)
        process(ppf);
    long lCount = 0;
    *pbFinite = true;
    for (int f = 0; f < 600; ++f)
    {
        // True at frames 25, 75, ... 575, so change receives 0 to 11. It runs before the baseline
        // below is read: what the builder allocates is left out, while the frame that follows the
        // change is counted.
        if (f % 50 == 25)
            change(f / 50);
        // Processing is in place, so the input is written afresh for every frame.
        for (int c = 0; c < C; ++c)
            for (int n = 0; n < N; ++n)
                data[c][n] = std::sin(0.01f * float(f * N + n) * float(c + 1));
        const long lBefore = tovixTestAllocations();
        process(ppf);
        lCount += tovixTestAllocations() - lBefore;
        for (int c = 0; c < C; ++c)
            *pbFinite = *pbFinite && std::isfinite(data[c][N - 1]);
    }
    return lCount;
}

// A pool whose workers have all started (each logs a line, which allocates,
// when it starts): n jobs that wait for each other occupy every worker.
TovixJobPool* startedPool(int n)
{
    TovixJobPool* psPool = createJobPool(n, 1024);
    // Static, so the captureless job below can reach it; reset on each call because the count of
    // the previous pool is still in it.
    static std::atomic<int> s_iRunning;
    s_iRunning.store(0);
    std::vector<tTovixAlgCoreJob> jobs;
    // With n = 2, the first worker raises the count to 1 and spins, so only the other worker can
    // take the second job; that makes the count 2 and releases both. Fewer workers than n would
    // never finish.
    for (int k = 0; k < n; ++k)
        jobs.push_back(psPool->submit(
            [](void* pv, int) {
                const int iWanted = *static_cast<int*>(pv);
                s_iRunning.fetch_add(1);
                while (s_iRunning.load() < iWanted)
                    std::this_thread::yield();
            },
            &n, 0, false));
    // The jobs read n through its address, so this function must not return before all of them are
    // done.
    for (const tTovixAlgCoreJob& j : jobs)
        waitForJob(j);
    return psPool;
}

}  // namespace

TEST(ConvNoAlloc, PerChannelSelectorEngines)
{
    // Four runs: an empty configuration and one that switches the engine choice, each without and
    // with a pool of two workers.
    for (bool bPool : {false, true})
        for (const char* text : {"", "ConvConvOlsEnabled = 0\r\nConvConvNonUniformEnabled = 1\r\n"})
        {
            SCOPED_TRACE(std::string(text) + (bPool ? " with a job pool" : ""));
            TovixJobPool* psPool = bPool ? startedPool(2) : nullptr;
            setTovixJobPool(psPool);
            {
                // The inner scope destroys the memory root and profiler before the pool is
                // uninstalled and deleted below.
                CoreRoot s;
                tTovixAlgCoreConfig* psConfig = configOf(text);
                tTovixAlgCoreCommonConvDiag* ps =
                    TovixAlgCoreCommonConvDiagInit(s.psRoot, s.psProfiler, psConfig, "", "", "", N, 16000.0f, C);
                TovixAlgCoreConfigFree(psConfig);
                ASSERT_NE(ps, nullptr);
                // Set ahead of the responses; 4096 covers the 2000 taps loaded here and the later
                // changes of at most 1700.
                TovixAlgCoreCommonConvDiagSetMaxFilterLength(ps, 4096);
                for (int c = 0; c < C; ++c)
                {
                    const std::vector<float> h = response(2000, c);
                    ASSERT_EQ(TovixAlgCoreCommonConvDiagSetImpulseResponse(ps, h.data(), 2000, c), 0);
                }
                bool bFinite = false;
                const long lCount = countProcessAllocations(
                    [ps](float** ppf) { TovixAlgCoreCommonConvDiagProcess(ps, ppf, ppf); },
                    [ps](int k) {
                        // Lengths cycle through 300, 1000 and 1700 while the channel alternates: k
                        // = 4 gives 1000 taps on channel 0. Twelve changes meet each pairing
                        // twice, with both growing and shrinking responses.
                        const std::vector<float> h = response(300 + 700 * (k % 3), k);
                        TovixAlgCoreCommonConvDiagSetImpulseResponse(ps, h.data(), int(h.size()), k % C);
                    },
                    &bFinite);
                EXPECT_EQ(lCount, 0);
                EXPECT_TRUE(bFinite);
                EXPECT_EQ(TovixAlgCoreCommonConvDiagFree(ps), 0);
            }
            setTovixJobPool(nullptr);
            delete psPool;
        }
}

TEST(ConvNoAlloc, MatrixSelectorEveryType)
{
    for (bool bPool : {false, true})
        for (int t = 0; t < 4; ++t)
        {
            SCOPED_TRACE(std::to_string(t) + (bPool ? " with a job pool" : ""));
            TovixJobPool* psPool = bPool ? startedPool(2) : nullptr;
            setTovixJobPool(psPool);
            {
                CoreRoot s;
                // The type number picks the engine, and the length limit comes from the
                // configuration here instead of a setter.
                tTovixAlgCoreConfig* psConfig =
                    configOf("ConveActiveConvType = " + std::to_string(t) + "\r\nConvMaxFilterLength = 4096\r\n");
                tTovixAlgCoreCommonConvMatrix* ps =
                    TovixAlgCoreCommonConvMatrixInit(s.psRoot, s.psProfiler, psConfig, "", "", "", N, 16000.0f, C, C);
                TovixAlgCoreConfigFree(psConfig);
                ASSERT_NE(ps, nullptr);
                for (int i = 0; i < C; ++i)
                    for (int j = 0; j < C; ++j)
                    {
                        // The seeds i + 2 * j are 0 to 3, so all four paths carry different
                        // responses.
                        const std::vector<float> h = response(1500, i + 2 * j);
                        ASSERT_EQ(TovixAlgCoreCommonConvMatrixSetImpulseResponse(ps, h.data(), 1500, i, j), 0);
                    }
                bool bFinite = false;
                const long lCount = countProcessAllocations(
                    [ps](float** ppf) { TovixAlgCoreCommonConvMatrixProcess(ps, ppf, ppf); },
                    [ps](int k) {
                        const std::vector<float> h = response(200 + 600 * (k % 3), k);
                        // The path steps through (0,0), (1,0), (0,1), (1,1) and the length through
                        // 200, 800, 1400; twelve changes therefore meet every pairing of path and
                        // length exactly once.
                        TovixAlgCoreCommonConvMatrixSetImpulseResponse(ps, h.data(), int(h.size()), k % C, (k / 2) % C);
                    },
                    &bFinite);
                EXPECT_EQ(lCount, 0);
                EXPECT_TRUE(bFinite);
                EXPECT_EQ(TovixAlgCoreCommonConvMatrixFree(ps), 0);
            }
            setTovixJobPool(nullptr);
            delete psPool;
        }
}

TEST(ConvNoAlloc, PerChannelFirModule)
{
    CoreRoot s;
    // The last argument, 100, stays above the longest response loaded below, which has 90 taps.
    tTovixAlgCoreCommonFirConvolution* ps =
        TovixAlgCoreCommonFirConvolutionInit(s.psRoot, s.psProfiler, nullptr, "", N, 16000.0f, C, 100);
    ASSERT_NE(ps, nullptr);
    const std::string name = "/tmp/tovix_conv_noalloc_" + std::to_string(getpid()) + ".fir";
    bool bFinite = false;
    // This module gets its responses from a file, so each change rewrites one: a 32-bit tap count
    // followed by the raw floats. The file work lies outside the counted calls. The name may be
    // captured by reference because the callbacks run only during this call.
    const long lCount = countProcessAllocations(
        [ps](float** ppf) { TovixAlgCoreCommonFirConvolutionProcess(ps, ppf, ppf); },
        [ps, &name](int k) {
            // Lengths of 10, 50 and 90 taps in turn, on alternating channels.
            const std::vector<float> h = response(10 + 40 * (k % 3), k);
            const int32_t iCount = static_cast<int32_t>(h.size());
            FILE* pf = std::fopen(name.c_str(), "wb");
            std::fwrite(&iCount, 4, 1, pf);
            std::fwrite(h.data(), 4, h.size(), pf);
            std::fclose(pf);
            TovixAlgCoreCommonFirConvolutionLoadFile(ps, name.c_str(), k % C);
        },
        &bFinite);
    // Removed only now, since every change opens the same path again.
    std::remove(name.c_str());
    EXPECT_EQ(lCount, 0);
    EXPECT_TRUE(bFinite);
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionFree(ps), 0);
}
