// Cost per sample of the hybrid limiter beside a plain loop of the bare
// per-sample recursion (no finiteness test, no per-frame loads), and of the
// cubic limiter beside a plain loop of its curve.  Frames of 64 samples at
// 48 kHz (frame budget 1.33 ms), 1, 2 and 8 channels; the input alternates
// between loud and quiet stretches so that both branches run; each call
// copies its frame in first, ours and the peer alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/common/limiter_cubic.h"
#include "core/common/limiter_hybrid.h"

namespace
{

const int kLength = 64;
const float kFs = 48000.0f;

// A bank of 100 frames per channel, copied in before each call (the same
// copy for ours and the peer).
struct Signal
{
    explicit Signal(int iChannels)
        : bank(size_t(iChannels), std::vector<float>(kLength * 100)), data(size_t(iChannels), std::vector<float>(kLength)),
          rows(size_t(iChannels))
    {
        for (size_t c = 0; c < data.size(); ++c)
        {
            rows[c] = data[c].data();
            for (int n = 0; n < kLength * 100; ++n)
                bank[c][size_t(n)] = ((n / (kLength * 25)) % 2 == 0 ? 2.0f : 0.1f) * std::sin(0.05f * float(n));
        }
    }
    void fill(long k)
    {
        for (size_t c = 0; c < data.size(); ++c)
            std::copy_n(bank[c].data() + (k % 100) * kLength, kLength, data[c].data());
    }
    std::vector<std::vector<float>> bank, data;
    std::vector<float*> rows;
};

void setCounters(benchmark::State& state, int iChannels)
{
    const double dSamples = double(state.iterations()) * iChannels * kLength;
    state.counters["ns_per_sample"] =
        benchmark::Counter(dSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LimiterHybrid_ours(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    tTovixAlgCoreCommonLimiterHybrid* ps = TovixAlgCoreCommonLimiterHybridInit(nullptr, kLength, iChannels, kFs);
    Signal s(iChannels);
    long k = 0;
    for (auto _ : state)
    {
        s.fill(k++);
        TovixAlgCoreCommonLimiterHybridProcess(ps, s.rows.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, iChannels);
    TovixAlgCoreCommonLimiterHybridFree(ps);
}

void BM_LimiterHybrid_plain_loop(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    const float fAttack = 1.0f - std::pow(10.0f, -40000.0f / 20.0f / kFs);
    const float fRelease = 1.0f - std::pow(10.0f, -1000.0f / 20.0f / kFs);
    const float fSoft = std::pow(10.0f, -4.0f / 20.0f), fHard = std::pow(10.0f, -0.1f / 20.0f);
    std::vector<float> env(size_t(iChannels), 0.0f);
    Signal s(iChannels);
    long k = 0;
    for (auto _ : state)
    {
        s.fill(k++);
        for (int c = 0; c < iChannels; ++c)
        {
            float e = env[size_t(c)];
            float* pf = s.rows[size_t(c)];
            for (int n = 0; n < kLength; ++n)
            {
                float x = pf[n];
                const float g = std::fabs(x) + 1e-10f;
                e += (g - e) * (g > e ? fAttack : fRelease);
                if (e > fSoft)
                    x = fSoft / e * x;
                x = x > fHard ? fHard : (x < -fHard ? -fHard : x);
                pf[n] = x;
            }
            env[size_t(c)] = e;
        }
        benchmark::ClobberMemory();
    }
    setCounters(state, iChannels);
}

void BM_LimiterCubic_ours(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    tTovixAlgCoreCommonLimiterCubic* ps = TovixAlgCoreCommonLimiterCubicInit(nullptr, kLength, iChannels, kFs);
    Signal s(iChannels);
    long k = 0;
    for (auto _ : state)
    {
        s.fill(k++);
        TovixAlgCoreCommonLimiterCubicProcess(ps, s.rows.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, iChannels);
    TovixAlgCoreCommonLimiterCubicFree(ps);
}

void BM_LimiterCubic_plain_loop(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    Signal s(iChannels);
    long k = 0;
    for (auto _ : state)
    {
        s.fill(k++);
        for (float* pf : s.rows)
            for (int n = 0; n < kLength; ++n)
            {
                const float x = pf[n];
                pf[n] = x < -1.0f ? -2.0f / 3.0f : (x > 1.0f ? 2.0f / 3.0f : x - x * x * x / 3.0f);
            }
        benchmark::ClobberMemory();
    }
    setCounters(state, iChannels);
}

}  // namespace

// Ours and the peer side by side for each size.
BENCHMARK(BM_LimiterHybrid_ours)->Name("BM_LimiterHybrid/ours")->Arg(1)->Arg(2)->Arg(8);
BENCHMARK(BM_LimiterHybrid_plain_loop)->Name("BM_LimiterHybrid/plain_loop")->Arg(1)->Arg(2)->Arg(8);
BENCHMARK(BM_LimiterCubic_ours)->Name("BM_LimiterCubic/ours")->Arg(1)->Arg(2)->Arg(8);
BENCHMARK(BM_LimiterCubic_plain_loop)->Name("BM_LimiterCubic/plain_loop")->Arg(1)->Arg(2)->Arg(8);
