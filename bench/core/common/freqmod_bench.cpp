// Cost of the frequency modulation per sample and channel (two units, power
// adjustment on) beside a plain loop of the same sum of two cosines with
// float phase accumulators, the least any FM synthesis can do.  Frames of
// 64 and 256 samples, 1, 2 and 8 channels at 48 kHz; "budget_pct" is the
// share of the frame period F / fs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/common/freqmod.h"

namespace
{

// Times two frequency modulators that work on the same kind of test signal, a quiet sine held in a
// Frame. The module gets the row pointers once per iteration, while the plain loop keeps its
// phases and envelopes in local vectors that carry over from frame to frame. Both report through
// counters(), and args() gives them the same sizes.
const float kFs = 48000.0f;

struct Frame
{
    Frame(int iChannels, int iLength) : data(size_t(iChannels), std::vector<float>(size_t(iLength)))
    {
        for (auto& v : data)
        {
            for (size_t n = 0; n < v.size(); ++n)
                v[n] = 0.1f * std::sin(0.01f * float(n));
            // The row points into data's own storage, so the inner vectors must not be resized
            // afterwards, and a copied Frame would still point at the original's samples.
            rows.push_back(v.data());
        }
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

void counters(benchmark::State& state, int iChannels, int iLength)
{
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * iChannels * iLength,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Channels are left out here, unlike above, since all of them must fit in one frame period:
    // 256 samples last 5.33 ms, so 53.3 us for the whole frame reads as 1.
    state.counters["budget_pct"] =
        benchmark::Counter(double(state.iterations()) * iLength / kFs / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Freqmod_ours(benchmark::State& state)
{
    const int iLength = int(state.range(0)), iChannels = int(state.range(1));
    tTovixAlgCoreCommonFreqmod* ps = TovixAlgCoreCommonFreqmodInit(nullptr, nullptr, nullptr, "", kFs, iLength,
                                                                   iChannels);
    Frame f(iChannels, iLength);
    for (auto _ : state)
    {
        TovixAlgCoreCommonFreqmodProcess(ps, f.rows.data());
        benchmark::ClobberMemory();
    }
    counters(state, iChannels, iLength);
    TovixAlgCoreCommonFreqmodFree(ps);
}

void BM_Freqmod_plain_loop(benchmark::State& state)
{
    const int iLength = int(state.range(0)), iChannels = int(state.range(1));
    Frame f(iChannels, iLength);
    std::vector<float> phase(size_t(2 * iChannels), 0.0f), smoothed(size_t(iChannels), 0.0f);
    const float fTwoPiT = 6.2831853f / kFs;
    for (auto _ : state)
    {
        for (int c = 0; c < iChannels; ++c)
        {
            float* x = f.rows[size_t(c)];
            for (int n = 0; n < iLength; ++n)
            {
                // One-pole envelope of the input's magnitude, with a time constant of about 1 /
                // 2.6e-4 = 3850 samples, or 80 ms.
                smoothed[size_t(c)] += 2.6e-4f * (std::fabs(x[n]) - smoothed[size_t(c)]);
                float sum = 0.0f;
                for (int k = 0; k < 2; ++k)
                {
                    // Two phases per channel lie side by side, so channel 3 uses entries 6 and 7.
                    float& p = phase[size_t(2 * c + k)];
                    // The input shifts a 500 Hz carrier by 1000 Hz per unit: x = 0.1 gives 600 Hz.
                    p += fTwoPiT * (500.0f + 1000.0f * x[n]);
                    // One subtraction is enough as long as a step stays below a full turn, that
                    // is, below 48 kHz.
                    if (p > 6.2831853f)
                        p -= 6.2831853f;
                    sum += std::cos(p);
                }
                // Written last, because the envelope and both phases read the input from this same
                // element.
                x[n] = smoothed[size_t(c)] * sum;
            }
        }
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

BENCHMARK(BM_Freqmod_ours)->Apply(args);
BENCHMARK(BM_Freqmod_plain_loop)->Apply(args);
