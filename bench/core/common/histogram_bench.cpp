// Histogram per new value, measured in alternating turns with the direct
// computation in one run: the peer keeps the same ring and, for each of the
// K windows, bins every value of the window again, sums mean and mean square
// over it and evaluates the Gaussian at the bin edges (what a numpy
// histogram, mean and var over the last u values do), O(K N) per value; the
// module slides its histograms and block sums, O(R + K N/R + K Nb).  Sizes:
// the RR-interval set-up (N = 2000 values, R = 100, K = 8, 140 bins) and a
// shorter one (N = 400, R = 20, K = 4, 80 bins).  Counters: us per value of
// each and the ratio ours / direct.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "core/common/histogram.h"
#include "core/runtime/memman.h"

namespace
{

struct Direct
{
    Direct(const tTovixAlgCoreCommonHistogram* ps)
        : N(ps->iLengthBuffer), K(ps->iNumIntervalsHist), Nb(ps->iNumBins), ring(static_cast<size_t>(N), 0.0f),
          hist(static_cast<size_t>(K) * static_cast<size_t>(Nb)), gauss(static_cast<size_t>(K) * static_cast<size_t>(Nb)), stats(static_cast<size_t>(K) * 3), psHist(ps)
    {
    }
    void push(float v)
    {
        ring[static_cast<size_t>(p)] = v;
        for (int k = 1; k <= K; ++k)
        {
            const int u = k * (N / K);
            float* pfH = &hist[static_cast<size_t>(k - 1) * static_cast<size_t>(Nb)];
            for (int m = 0; m < Nb; ++m)
                pfH[m] = 0.0f;
            double s0 = 0.0, s1 = 0.0;
            for (int i = 0; i < u; ++i)
            {
                int q = p - i;
                if (q < 0)
                    q += N;
                const float x = ring[static_cast<size_t>(q)];
                const int l = TovixAlgCoreCommonHistogramBinOf(psHist, x);
                if (l >= 0)
                    pfH[l] += 1.0f;
                s0 += x;
                s1 += double(x) * x;
            }
            const float mean = float(s0 / u), meanSq = float(s1 / u), var = meanSq - mean * mean;
            stats[static_cast<size_t>(k - 1) * 3] = mean;
            stats[static_cast<size_t>(k - 1) * 3 + 1] = meanSq;
            stats[static_cast<size_t>(k - 1) * 3 + 2] = var;
            float* pfG = &gauss[static_cast<size_t>(k - 1) * static_cast<size_t>(Nb)];
            const float fNorm = std::sqrt(float(double(var) * 6.283185307179586));
            for (int m = 0; m < Nb; ++m)
            {
                const float x = psHist->fBinMin + float(m) * psHist->fBinRes - mean;
                pfG[m] = std::exp(x * x / (-2.0f * var)) / fNorm;
            }
        }
        p = p + 1 < N ? p + 1 : 0;
    }
    int N, K, Nb, p = 0;
    std::vector<float> ring, hist, gauss, stats;
    const tTovixAlgCoreCommonHistogram* psHist;
};

void histogramAlternating(benchmark::State& state)
{
    const int N = int(state.range(0)), R = int(state.range(1)), K = int(state.range(2));
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    tTovixAlgCoreCommonHistogram* ps = TovixAlgCoreCommonHistogramInit(
        psRoot, nullptr, nullptr, "RrHist", "", 64, 1000.0f, 1, "RR in s", K, N, R, 2.0f, 0.25f,
        K == 8 ? 0.0125f : 0.021875f);
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    Direct direct(ps);
    // RR intervals around 0.8 s with some spread, the ring filled first.
    std::mt19937 gen(7);
    std::normal_distribution<float> rr(0.8f, 0.08f);
    std::vector<float> values(4096);
    for (float& v : values)
        v = rr(gen);
    const unsigned char flag = 1;
    for (int i = 0; i < N; ++i)
    {
        TovixAlgCoreCommonHistogramProcess(ps, &values[static_cast<size_t>(i) % values.size()], &flag);
        direct.push(values[static_cast<size_t>(i) % values.size()]);
    }
    const int kBatch = 16;
    size_t iNext = 0;
    using Clock = std::chrono::steady_clock;
    double dOurs = 0.0, dDirect = 0.0;
    for (auto _ : state)
    {
        const size_t iStart = iNext;
        const Clock::time_point t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            TovixAlgCoreCommonHistogramProcess(ps, &values[(iStart + static_cast<size_t>(k)) % values.size()], &flag);
        const Clock::time_point t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            direct.push(values[(iStart + static_cast<size_t>(k)) % values.size()]);
        const Clock::time_point t2 = Clock::now();
        iNext = iStart + kBatch;
        benchmark::DoNotOptimize(ps->ppfGaussianFunction[0][0][0]);
        benchmark::DoNotOptimize(direct.gauss.data());
        const double dThis = std::chrono::duration<double>(t1 - t0).count();
        dOurs += dThis;
        dDirect += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(dThis);
    }
    const double dValues = double(state.iterations()) * kBatch;
    state.counters["us_per_value"] = 1e6 * dOurs / dValues;
    state.counters["direct_us_per_value"] = 1e6 * dDirect / dValues;
    state.counters["ours_over_direct"] = dDirect > 0.0 ? dOurs / dDirect : 0.0;
    // Agreement of the largest window's mean (the ring is full, so both
    // cover the same N values).
    state.counters["mean_difference"] =
        std::fabs(ps->pppfMeanVarianceHist[0][K - 1][0] - direct.stats[static_cast<size_t>(K - 1) * 3]);
    TovixAlgCoreCommonHistogramFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

}  // namespace

// {N, R, K}
BENCHMARK(histogramAlternating)->Args({2000, 100, 8})->Args({400, 20, 4})->UseManualTime();
