// Cost of the flange per sample and channel (default sweep) beside a plain
// loop of the same fractional-delay comb on a ring of whole frames with one
// double sine per sample.  Frames of 64 and 256 samples, 1, 2 and 8
// channels at 48 kHz; "budget_pct" is the share of the frame period F / fs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/common/flange.h"

namespace
{

// Times two flangers on rows that start at a constant 0.25; the plain loop writes its output back
// over its input, so one frame's result feeds the next. Set-up stays outside the timed loops, and
// both contenders finish in counters(), which turns the iteration count into cost figures. The
// registrations at the end run both over the same grid of frame lengths and channel counts.
const float kFs = 48000.0f;

void counters(benchmark::State& state, int iChannels, int iLength)
{
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * iChannels * iLength,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Rate plus invert gives seconds divided by this value, and the 100 makes that a percentage: a
    // 64-sample frame lasts 1.333 ms, so 13.33 us spent on it reads as 1.
    state.counters["budget_pct"] =
        benchmark::Counter(double(state.iterations()) * iLength / kFs / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Flange_ours(benchmark::State& state)
{
    const int iLength = int(state.range(0)), iChannels = int(state.range(1));
    tTovixAlgCoreCommonFlange* ps = TovixAlgCoreCommonFlangeInit(nullptr, nullptr, nullptr, "", iLength, kFs,
                                                                 iChannels);
    std::vector<std::vector<float>> data(size_t(iChannels), std::vector<float>(size_t(iLength), 0.25f));
    std::vector<float*> rows;
    for (auto& v : data)
        rows.push_back(v.data());
    for (auto _ : state)
    {
        TovixAlgCoreCommonFlangeProcess(ps, rows.data());
        benchmark::ClobberMemory();
    }
    counters(state, iChannels, iLength);
    TovixAlgCoreCommonFlangeFree(ps);
}

void BM_Flange_plain_loop(benchmark::State& state)
{
    const int iLength = int(state.range(0)), iChannels = int(state.range(1));
    // Rounds 1280 up to whole frames and adds one: 64 gives 21 frames (1344), 256 gives 6 (1536).
    // P + n therefore never passes the end, and only the delayed reads wrap.
    const int iRing = ((1280 + iLength - 1) / iLength + 1) * iLength;
    std::vector<std::vector<float>> ring(size_t(iChannels), std::vector<float>(static_cast<size_t>(iRing)));
    std::vector<std::vector<float>> data(size_t(iChannels), std::vector<float>(size_t(iLength), 0.25f));
    long lFrame = 0;
    int iBlock = 0;
    const double dStep = 6.283185307179586 * 10.0 / kFs;
    for (auto _ : state)
    {
        const int P = iBlock * iLength;
        // Stored before any read, because delays go down to 0 and reach into this same frame.
        for (int c = 0; c < iChannels; ++c)
            for (int n = 0; n < iLength; ++n)
                ring[size_t(c)][size_t(P + n)] = data[size_t(c)][size_t(n)];
        const double dFirst = std::fmod(dStep * double(lFrame * iLength), 6.283185307179586);
        for (int n = 0; n < iLength; ++n)
        {
            // The delay sweeps 0 to 32 samples; 16.25 reads 16 back with weight 0.75 and 17 back
            // with 0.25.
            const double d = (std::sin(dFirst + dStep * n) + 1.0) * 16.0;
            const int lo = int(d), hi = int(std::ceil(d));
            const float fr = float(d - lo);
            // iRing is added first because % keeps a negative sign: P + n = 0 with lo = 16 gives
            // 1328 in a ring of 1344.
            const int a = (P + n - lo + iRing) % iRing, b = (P + n - hi + iRing) % iRing;
            for (int c = 0; c < iChannels; ++c)
            {
                const float* r = ring[size_t(c)].data();
                data[size_t(c)][size_t(n)] = 0.5f * (r[P + n] + (1.0f - fr) * r[a] + fr * r[b]);
            }
        }
        iBlock = (iBlock + 1) * iLength >= iRing ? 0 : iBlock + 1;
        ++lFrame;
        benchmark::ClobberMemory();
    }
    counters(state, iChannels, iLength);
}

void args(benchmark::internal::Benchmark* b)
{
    for (int F : {64, 256})
        for (int C : {1, 2, 8})
            b->Args({F, C});
}

}  // namespace

BENCHMARK(BM_Flange_ours)->Apply(args);
BENCHMARK(BM_Flange_plain_loop)->Apply(args);
