// One frame of the ICC feedback canceller (every feature on, individual
// step sizes and the common update) at the two reference sizes, with S 1
// and 2, next to its floor: a memcpy of the filter bytes.  BM_FeedbcancPair
// times the frame and the memcpy alternately in every iteration and reports
// both and their ratio.  Budgets: 0.1 ms at (M 4, L 4, K 129, 6 partitions,
// 16 kHz / 64) and 0.3 ms at (M 4, L 8, K 257, 14 partitions, 44.1 kHz / 64).
// Frames run with flush-to-zero and denormals-are-zero, as the processing
// thread sets them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include <unistd.h>

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"

namespace
{

struct Setup
{
    int M, L, iFft;
    float fs;
    int S;
    const char* pcLengthMs;  // pair length giving the partitions
};
// 6 partitions: 20 ms (S 1), 44 ms (S 2) at 16 kHz; 14 partitions: 20 ms,
// 39.3 ms at 44.1 kHz.
const Setup kSetups[] = {{4, 4, 256, 16000.0f, 1, "20"},
                         {4, 4, 256, 16000.0f, 2, "44"},
                         {4, 8, 512, 44100.0f, 1, "20"},
                         {4, 8, 512, 44100.0f, 2, "39.3"}};

struct Rows
{
    Rows(int iRows, int K) : data(static_cast<size_t>(iRows) * K), rows(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            rows[r] = data.data() + static_cast<size_t>(r) * K;
    }
    std::vector<tTovixAlgCoreComplex> data;
    std::vector<tTovixAlgCoreComplex*> rows;
};

struct Harness
{
    Harness(const Setup& s, bool bIndividual)
        : K(s.iFft / 2 + 1), mic(s.M, K), lsp(s.L, K), lspu(s.L, K), out(s.M, K), flags(K, 0)
    {
        _mm_setcsr(_mm_getcsr() | 0x8040);
        TovixAlgCoreResmanSetDefaults();
        char pcDir[] = "/tmp/tovix_feedbcanc_benchXXXXXX";
        if (mkdtemp(pcDir) == nullptr)
            std::abort();
        std::snprintf(pcFolder, sizeof pcFolder, "%s/", pcDir);
        TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
        std::string text = "ActiveFCFcSubtraction = 1\nFCImpRespSubsamplingFactor = " + std::to_string(s.S) + "\n";
        for (int m = 0; m < s.M; ++m)
            for (int l = 0; l < s.L; ++l)
                text += "FCImpRespLengthInMilliSecondsLsp" + std::to_string(l) + "ToMic" + std::to_string(m) + " = " +
                        s.pcLengthMs + "\n";
        const std::string path = std::string(pcFolder) + "speechenh_icc.ini";
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
        ps = TovixAlgCoreSpeechenhIccFeedbcancInit(psConfig, psRoot, nullptr, nullptr, nullptr, s.iFft, K, s.fs, 64,
                                                   s.M, s.L);
        TovixAlgCoreConfigFree(psConfig);
        std::remove(path.c_str());
        rmdir(pcDir);
        if (ps == nullptr)
            std::abort();
        TovixAlgCoreSpeechenhIccClearCancellerState(ps);
        ps->bStepsizeIndividual = bIndividual ? 1 : 0;
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (auto* pr : {&mic, &lsp, &lspu})
            for (auto& c : pr->data)
                c = {u(rng), u(rng)};
        for (int n = 0; n < 50; ++n)
            frame();
    }
    ~Harness()
    {
        TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    void frame()
    {
        TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, mic.rows.data(), lsp.rows.data(), lspu.rows.data(),
                                                 out.rows.data(), flags.data());
    }
    size_t filterBytes() const
    {
        size_t n = 0;
        for (int m = 0; m < ps->iNumMics; ++m)
            for (int l = 0; l < ps->iNumLsps; ++l)
                n += static_cast<size_t>(ps->ppiImpRespLengthInFramesSubsampled[m][l]) * ps->iNumSubbands;
        return n * sizeof(tTovixAlgCoreComplex);
    }
    int K;
    char pcFolder[256];
    std::mt19937 rng{7u};
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps = nullptr;
    Rows mic, lsp, lspu, out;
    std::vector<T_BOOL> flags;
};

// range(0): setup; range(1): 1 individual step sizes, 0 common update.
void BM_FeedbcancPair(benchmark::State& state)
{
    Harness h(kSetups[state.range(0)], state.range(1) != 0);
    std::vector<char> a(h.filterBytes(), 1), b(h.filterBytes());
    typedef std::chrono::steady_clock Clock;
    double dFrame = 0.0, dCopy = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        h.frame();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        dFrame += std::chrono::duration<double, std::micro>(t1 - t0).count();
        dCopy += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["frame_us"] = dFrame / n;
    state.counters["memcpy_us"] = dCopy / n;
    state.counters["ratio"] = dFrame / dCopy;
    state.counters["partitions"] = h.ps->ppiImpRespLengthInFramesSubsampled[0][0];
    state.counters["filterKB"] = double(h.filterBytes()) / 1e3;
}

void BM_FeedbcancFrame(benchmark::State& state)
{
    Harness h(kSetups[state.range(0)], state.range(1) != 0);
    for (auto _ : state)
    {
        h.frame();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FeedbcancPair)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedbcancFrame)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMicrosecond);

}  // namespace
