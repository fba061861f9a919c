#ifndef TOVIX_BENCH_CORE_SPEECHENH_ICC_FEEDBACKEST_CANC_BENCH_HARNESS_H
#define TOVIX_BENCH_CORE_SPEECHENH_ICC_FEEDBACKEST_CANC_BENCH_HARNESS_H
// What the canceller benchmarks share: frames of subband rows filled with
// uniform noise, the configuration written to a temporary folder and
// loaded as the program loads it, a root memory context, flush-to-zero and
// denormals-are-zero as the processing thread sets them, and the timing of
// two calls alternately in every iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include <unistd.h>

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/runtime/types.h"

namespace canc_bench
{

// iRows rows of K subbands in one block.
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

// The processing thread's floating-point mode, the resource defaults, the
// root memory context, and the configuration text written and loaded
// (keys for the cancellers, read with an empty prefix).
struct Environment
{
    explicit Environment(const std::string& text)
    {
        _mm_setcsr(_mm_getcsr() | 0x8040);
        TovixAlgCoreResmanSetDefaults();
        char pcDir[] = "/tmp/tovix_canc_benchXXXXXX";
        if (mkdtemp(pcDir) == nullptr)
            std::abort();
        std::snprintf(pcFolder, sizeof pcFolder, "%s/", pcDir);
        TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
        const std::string path = std::string(pcFolder) + "speechenh_icc.ini";
        FILE* f = std::fopen(path.c_str(), "w");
        if (f == nullptr)
            std::abort();
        std::fputs(text.c_str(), f);
        std::fclose(f);
        psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        std::remove(path.c_str());
        rmdir(pcDir);
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    }
    // The configuration is needed only while the cancellers are made.
    void dropConfig()
    {
        TovixAlgCoreConfigFree(psConfig);
        psConfig = nullptr;
    }
    ~Environment()
    {
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    char pcFolder[256];
    tTovixAlgCoreConfig* psConfig = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
};

// Uniform noise in [-1, 1) in both parts, from one generator.
inline void fillNoise(std::mt19937& rng, std::initializer_list<Rows*> rows)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (Rows* pr : rows)
        for (auto& c : pr->data)
            c = {u(rng), u(rng)};
}

// Times a and b alternately in every iteration; their mean durations in µs.
template <typename A, typename B>
void timeAlternately(benchmark::State& state, A a, B b, double* pdMeanA, double* pdMeanB)
{
    typedef std::chrono::steady_clock Clock;
    double dA = 0.0, dB = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        a();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        b();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        dA += std::chrono::duration<double, std::micro>(t1 - t0).count();
        dB += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    *pdMeanA = dA / n;
    *pdMeanB = dB / n;
}

}  // namespace canc_bench

#endif
