// Cost per sample of the gain and delay (delay line, gain, inversion) beside
// a plain loop that delays through a ring of its own (whole-frame writes,
// reads in at most two pieces) and scales.
// Frames of 64 samples at 48 kHz, a capacity of 40 ms, 1, 2 and 8 channels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/common/gain_delay.h"

namespace
{

const int kLength = 64;
const float kFs = 48000.0f;
const int kCapacity = 1920;

struct Buffers
{
    explicit Buffers(int n) : data(size_t(n), std::vector<float>(kLength, 0.25f))
    {
        for (auto& v : data)
            rows.push_back(v.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

void setCounters(benchmark::State& state, int n)
{
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * n * kLength,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GainDelay_ours(benchmark::State& state)
{
    const int n = int(state.range(0));
    // Inversion is off without a configuration; every channel delayed and scaled.
    tTovixAlgCoreCommonGainDelay* ps =
        TovixAlgCoreCommonGainDelayInit(nullptr, nullptr, nullptr, "", "", "", kLength, kFs, n);
    for (int c = 0; c < n; ++c)
    {
        ps->psDelay->piChannelSpecDelayInSamples[c] = 100 + 37 * c;
        ps->psGain->pfGains[c] = 0.7f;
    }
    Buffers b(n);
    for (auto _ : state)
    {
        TovixAlgCoreCommonGainDelayProcess(ps, b.rows.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
    TovixAlgCoreCommonGainDelayFree(ps);
}

void BM_GainDelay_plain_loop(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int iRing = kCapacity + kLength;
    std::vector<std::vector<float>> ring(size_t(n), std::vector<float>(size_t(iRing), 0.0f));
    std::vector<int> delay(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        delay[size_t(c)] = 100 + 37 * c;
    int iWrite = 0;
    Buffers b(n);
    for (auto _ : state)
    {
        for (int c = 0; c < n; ++c)
        {
            float* pfRing = ring[size_t(c)].data();
            float* pf = b.rows[size_t(c)];
            // Frames are written whole (the ring holds whole frames); a read
            // that wraps takes two pieces.
            std::copy(pf, pf + kLength, pfRing + iWrite);
            const int iRead = (iWrite + kLength - delay[size_t(c)] - kLength + iRing) % iRing;
            const int iFirst = std::min(kLength, iRing - iRead);
            for (int k = 0; k < iFirst; ++k)
                pf[k] = 0.7f * pfRing[iRead + k];
            for (int k = iFirst; k < kLength; ++k)
                pf[k] = 0.7f * pfRing[k - iFirst];
        }
        iWrite = (iWrite + kLength) % iRing;
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

}  // namespace

BENCHMARK(BM_GainDelay_ours)->Name("BM_GainDelay/ours")->Arg(1)->Arg(2)->Arg(8);
BENCHMARK(BM_GainDelay_plain_loop)->Name("BM_GainDelay/plain_loop")->Arg(1)->Arg(2)->Arg(8);
