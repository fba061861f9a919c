// One main frame of the speech-enhancement top.
//   IccPrePost: top plus the ICC pre- and post-processing (the other ICC
//     parts off, their bridges on) at 16 kHz / 64 with 4 microphones,
//     4 loudspeakers, 2 references and 1 phone, FFT 256, ICC at the main
//     rate; target below 10 % of the 4 ms frame (400 us).
//   TopOnly: the top alone at 44.1 kHz / 64 with 8 microphones and
//     4 loudspeakers, the ICC at a quarter of the rate with every part off,
//     so that the frame is selections, both converters and the adds; next to
//     it the same routing written as plain copies (no conversion), the floor
//     any top pays.
// The counter "allocs" is the number of heap allocations and memory-manager
// blocks made during the timed frames (0 expected).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/speechenh.h"

namespace
{
std::atomic<long> g_news(0);
}

void* operator new(std::size_t n)
{
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

struct Rows
{
    Rows(int r, int c) : data(size_t(r), std::vector<float>(size_t(c))), ptrs(size_t(r))
    {
        for (size_t i = 0; i < data.size(); ++i)
            ptrs[i] = data[i].data();
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};

struct Scene
{
    Scene(const std::string& iccIni, int F, float fs, int iMics, int iRefs, int iPhones, int iLsps)
        : mic(iMics, F), phone(iPhones, F), tts(1, F), ref(iRefs, F), lsp(iLsps, F), phoneOut(1, F), rec(1, F)
    {
        char tmpl[] = "/tmp/tovix_bench_seXXXXXX";
        folder = std::string(mkdtemp(tmpl)) + "/";
        write("speechenh.ini", "bIccEnabled = true\n");
        write("speechenh_icc.ini", iccIni);
        TovixAlgCoreResmanSetDefaults();
        previous = TovixAlgCoreGetGlobals()->pcConfigPath;
        snprintf(path, sizeof path, "%s", folder.c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = path;
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ps = TovixAlgCoreSpeechenhInit(psRoot, psProfiler, nullptr, F, fs, iMics, iPhones, 0, iRefs, iLsps, 1, 1);
        if (ps != nullptr)
            TovixAlgCoreSpeechenhReset(ps);
        unsigned u = 1;
        for (Rows* r : {&mic, &phone, &ref})
            for (auto& row : r->data)
                for (float& v : row)
                {
                    u = u * 1664525u + 1013904223u;
                    v = 0.3f * (float(u >> 8) / 8388608.0f - 1.0f);
                }
    }
    ~Scene()
    {
        if (ps != nullptr)
            TovixAlgCoreSpeechenhFree(ps);
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        TovixAlgCoreGetGlobals()->pcConfigPath = previous;
        unlink((folder + "speechenh.ini").c_str());
        unlink((folder + "speechenh_icc.ini").c_str());
        rmdir(folder.c_str());
    }
    void write(const char* name, const std::string& text)
    {
        FILE* f = fopen((folder + name).c_str(), "w");
        fputs(text.c_str(), f);
        fclose(f);
    }
    void frame()
    {
        TovixAlgCoreSpeechenhProcess(ps, mic.ptrs.data(), phone.ptrs.data(), tts.ptrs.data(), ref.ptrs.data(),
                                     lsp.ptrs.data(), phoneOut.ptrs.data(), rec.ptrs.data());
    }
    std::string folder;
    char path[256];
    char* previous = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tTovixAlgCoreSpeechenh* ps = nullptr;
    Rows mic, phone, tts, ref, lsp, phoneOut, rec;
};

void run(benchmark::State& state, Scene& s)
{
    if (s.ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    for (int i = 0; i < 8; ++i)
        s.frame();
    const long lNews = g_news.load();
    const int iBlocks = TovixAlgCoreMemmanGetBlockCount();
    for (auto _ : state)
    {
        s.frame();
        benchmark::DoNotOptimize(s.lsp.data[0][0]);
    }
    state.counters["allocs"] = double(g_news.load() - lNews + TovixAlgCoreMemmanGetBlockCount() - iBlocks);
}

void BM_IccPrePost(benchmark::State& state)
{
    Scene s("EnabledFeedbackest = false\nEnabledSigenh = false\nEnabledSplitterEq = false\n"
            "EnabledPhonesigenh = true\n",
            64, 16000.0f, 4, 2, 1, 4);
    run(state, s);
}
BENCHMARK(BM_IccPrePost)->Unit(benchmark::kMicrosecond);

const char* const kIccOff =
    "IccSampleRate = 11025\nEnabledPreproc = false\nEnabledFeedbackest = false\nEnabledSigenh = false\n"
    "EnabledSplitterEq = false\nEnabledPostproc = false\nEnabledPostProcPhone = false\n";

void BM_TopOnly(benchmark::State& state)
{
    Scene s(kIccOff, 64, 44100.0f, 8, 0, 1, 4);
    run(state, s);
}
BENCHMARK(BM_TopOnly)->Unit(benchmark::kMicrosecond);

// The floor: the same rows routed by plain copies and adds, no conversion.
void BM_TopOnlyPlainCopies(benchmark::State& state)
{
    Rows in(9, 64), mid(9, 64), out(5, 64);
    for (auto _ : state)
    {
        for (int r = 0; r < 9; ++r)
            for (int n = 0; n < 64; ++n)
                mid.data[size_t(r)][size_t(n)] = in.data[size_t(r)][size_t(n)];
        for (int r = 0; r < 5; ++r)
            for (int n = 0; n < 64; ++n)
                out.data[size_t(r)][size_t(n)] += mid.data[size_t(r)][size_t(n)];
        benchmark::DoNotOptimize(out.data[0][0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TopOnlyPlainCopies)->Unit(benchmark::kMicrosecond);

}  // namespace
