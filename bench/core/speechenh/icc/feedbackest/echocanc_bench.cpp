// One frame of the ICC echo canceller at the two reference sizes, each next
// to its floor: a memcpy of the filter bytes (the frame reads and writes
// every coefficient at least twice).  Budgets: 0.15 ms at (M 4, R 4, K 129,
// P 8, 16 kHz / 64) and 0.5 ms at (M 8, R 8, K 257, P 21, 44.1 kHz / 64).
// "AfterSilence" runs 10 s of digital silence first and then times frames
// of signal: decaying state must not leave denormals behind.  The frames
// run with flush-to-zero and denormals-are-zero, as the processing thread
// sets them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <xmmintrin.h>
#include <random>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "canc_bench_harness.h"

namespace
{

struct Setup
{
    int M, R, iFft;
    float fs;
};
const Setup kSetups[] = {{4, 4, 256, 16000.0f}, {8, 8, 512, 44100.0f}};

using canc_bench::Rows;

struct Harness
{
    explicit Harness(const Setup& s)
        : K(s.iFft / 2 + 1), mic(s.M, K), ref(s.R, K), out(s.M, K), rres(s.M, std::vector<float>(K)), rresRows(s.M)
    {
        // Flush-to-zero and denormals-are-zero, as the processing thread runs.
        _mm_setcsr(_mm_getcsr() | 0x8040);
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
        ps = TovixAlgCoreSpeechenhIccEchocancInit(nullptr, psRoot, nullptr, s.fs, s.iFft, 64, K, s.M, s.R);
        for (int i = 0; i < s.M; ++i)
            rresRows[i] = rres[i].data();
        signal(1.0f);
    }
    ~Harness()
    {
        TovixAlgCoreSpeechenhIccEchocancFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    void signal(float fLevel)
    {
        std::uniform_real_distribution<float> u(-fLevel, fLevel);
        for (auto& c : ref.data)
            c = {u(rng), u(rng)};
        for (auto& c : mic.data)
            c = {u(rng), u(rng)};
    }
    void frame()
    {
        T_BOOL bFlag = 0;
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, mic.rows.data(), ref.rows.data(), out.rows.data(),
                                                rresRows.data(), &bFlag);
    }
    size_t filterBytes() const
    {
        return static_cast<size_t>(ps->iNumMics) * ps->iNumRefs * ps->iImpRespLengthInFrames * ps->iNumSubbands *
               sizeof(tTovixAlgCoreComplex);
    }
    int K;
    std::mt19937 rng{7u};
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSpeechenhIccEchocanc* ps = nullptr;
    Rows mic, ref, out;
    std::vector<std::vector<float>> rres;
    std::vector<float*> rresRows;
};

void BM_EchocancFrame(benchmark::State& state)
{
    Harness h(kSetups[state.range(0)]);
    for (int n = 0; n < 50; ++n)
        h.frame();
    for (auto _ : state)
    {
        h.frame();
        benchmark::ClobberMemory();
    }
    state.counters["filterMB"] = double(h.filterBytes()) / 1e6;
}

void BM_EchocancFilterMemcpy(benchmark::State& state)
{
    Harness h(kSetups[state.range(0)]);
    std::vector<char> a(h.filterBytes(), 1), b(h.filterBytes());
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
}

void BM_EchocancFrameAfterSilence(benchmark::State& state)
{
    const Setup& s = kSetups[state.range(0)];
    Harness h(s);
    for (int n = 0; n < 50; ++n)
        h.frame();
    h.signal(0.0f);
    const int iSilence = static_cast<int>(10.0f * s.fs / 64.0f);
    for (int n = 0; n < iSilence; ++n)
        h.frame();
    h.signal(1.0f);
    for (auto _ : state)
    {
        h.frame();
        benchmark::ClobberMemory();
    }
}

// Frame and floor alternate per size, so that both see the same machine state.
BENCHMARK(BM_EchocancFrame)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchocancFilterMemcpy)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchocancFrameAfterSilence)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchocancFrame)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchocancFilterMemcpy)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchocancFrameAfterSilence)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
