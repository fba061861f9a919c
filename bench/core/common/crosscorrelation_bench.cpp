// Cost of one energy-normalised cross-correlation over all lags (two
// forward and one inverse real FFT of F >= 2N + 1) and of one
// autocorrelation (one forward FFT less), beside a direct double loop over
// the same lags (N x (2N - 1) products), for N = 64 ... 2048.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/common/crosscorrelation.h"
#include "core/runtime/memman.h"

namespace
{

std::vector<float> ramp(int n, float f)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        x[size_t(i)] = std::sin(f * float(i)) + 0.1f * float(i % 7);
    return x;
}

void run(benchmark::State& state, bool bAuto)
{
    const int N = int(state.range(0));
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
    tTovixAlgCoreCommonCrosscorrelation* ps =
        TovixAlgCoreCommonCrosscorrelationInit(psRoot, nullptr, N, TOVIX_CROSSCORR_NORM_ENERGY, -1, N, 44100.0f);
    const std::vector<float> x1 = ramp(N, 0.05f), x2 = ramp(N, 0.07f);
    std::vector<float> r(size_t(2 * ps->iMaxLag + 1), 0.0f);
    for (auto _ : state)
    {
        TovixAlgCoreCommonCrosscorrelationProcess(ps, x1.data(), bAuto ? x1.data() : x2.data(), r.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.counters["calls_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    TovixAlgCoreCommonCrosscorrelationFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void BM_Crosscorrelation_ours(benchmark::State& state)
{
    run(state, false);
}

void BM_Crosscorrelation_ours_auto(benchmark::State& state)
{
    run(state, true);
}

// Peer: the direct sums over every lag, normalised the same way.
void BM_Crosscorrelation_direct_loop(benchmark::State& state)
{
    const int N = int(state.range(0));
    const std::vector<float> x1 = ramp(N, 0.05f), x2 = ramp(N, 0.07f);
    std::vector<float> r(size_t(2 * N - 1), 0.0f);
    for (auto _ : state)
    {
        double d1 = 0.0, d2 = 0.0;
        for (int i = 0; i < N; i++)
        {
            d1 += double(x1[size_t(i)]) * x1[size_t(i)];
            d2 += double(x2[size_t(i)]) * x2[size_t(i)];
        }
        const float fScale = float(1.0 / std::sqrt(d1 * d2));
        for (int t = -(N - 1); t < N; t++)
        {
            float s = 0.0f;
            const int m0 = t < 0 ? -t : 0, m1 = t < 0 ? N : N - t;
            for (int m = m0; m < m1; m++)
                s += x1[size_t(m + t)] * x2[size_t(m)];
            r[size_t(t + N - 1)] = s * fScale;
        }
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.counters["calls_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void args(benchmark::internal::Benchmark* b)
{
    for (int N : {64, 256, 1024, 2048})
        b->Arg(N);
}

}  // namespace

BENCHMARK(BM_Crosscorrelation_ours)->Apply(args);
BENCHMARK(BM_Crosscorrelation_direct_loop)->Apply(args);
BENCHMARK(BM_Crosscorrelation_ours_auto)->Apply(args);
