// Cost of the coloured-noise generator per frame (64 samples at 16 kHz,
// 500 taps, 1 and 4 channels): the module (uniform noise, the matrix
// convolution's partitioned engine, copy) beside the same noise through a
// direct-form FIR loop (the plain way to apply the designed filter), and the
// builder-side redesign of one channel (65536-point inverse FFT and an
// order-499 Levinson-Durbin recursion).  Run with
// --benchmark_enable_random_interleaving to alternate the peers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/common/siggen_colorednoisegen.h"
#include "core/pal/random.h"
#include "core/runtime/memman.h"

namespace
{

const int kF = 64;
const float kFs = 16000.0f;

tTovixAlgCoreCommonSiggenColoredNoisegen* make(int C)
{
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps =
        TovixAlgCoreCommonSiggenColoredNoisegenInit(nullptr, nullptr, nullptr, "", "", kF, kFs, C);
    for (int c = 0; c < C; ++c)
    {
        ps->pbActive[c] = 1;
        const float pfFreq[] = {0.0f, 1000.0f, 4000.0f, 8000.0f, 8000.0f, 8000.0f, 8000.0f, 8000.0f};
        const float pfLevel[] = {0.0f, 0.0f, -20.0f, -20.0f, -20.0f, -20.0f, -20.0f, -20.0f};
        for (int p = 0; p < ps->iNumSuppoints && p < 8; ++p)
        {
            ps->ppfSupPointsFreq[c][p] = pfFreq[p];
            ps->ppfSupPointsVdB[c][p] = pfLevel[p];
        }
        TovixAlgCoreCommonSiggenColoredNoisegenUpdateFilter(ps, c);
    }
    return ps;
}

void BM_ColoredNoise_module(benchmark::State& state)
{
    const int C = int(state.range(0));
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = make(C);
    std::vector<std::vector<float>> out(static_cast<size_t>(C), std::vector<float>(kF, 0.0f));
    std::vector<float*> rows;
    for (auto& r : out)
        rows.push_back(r.data());
    for (auto _ : state)
    {
        TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, rows.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * C * kF,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonSiggenColoredNoisegenFree(ps);
}

void BM_ColoredNoise_direct_fir(benchmark::State& state)
{
    const int C = int(state.range(0));
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = make(C);
    const int L = ps->iFilterLength;
    std::vector<std::vector<float>> h(static_cast<size_t>(C));
    for (int c = 0; c < C; ++c)
        h[size_t(c)].assign(ps->ppfLpc[c], ps->ppfLpc[c] + L);
    TovixAlgCoreCommonSiggenColoredNoisegenFree(ps);
    // History of L - 1 samples in front of each frame.
    std::vector<std::vector<float>> x(static_cast<size_t>(C),
                                      std::vector<float>(static_cast<size_t>(L - 1 + kF), 0.0f));
    std::vector<std::vector<float>> out(static_cast<size_t>(C), std::vector<float>(kF, 0.0f));
    for (auto _ : state)
    {
        for (int c = 0; c < C; ++c)
        {
            float* px = x[size_t(c)].data();
            std::copy(px + kF, px + kF + L - 1, px);
            TovixPalSet1DFloatToRandomUniform(kF, px + L - 1, 1.0f);
            const float* ph = h[size_t(c)].data();
            float* py = out[size_t(c)].data();
            // Taps outside, samples inside: the inner loop vectorises
            // (a sum per sample would not, without reassociation).
            std::fill(py, py + kF, 0.0f);
            for (int k = 0; k < L; ++k)
            {
                const float fTap = ph[k];
                const float* pxk = px + L - 1 - k;
                for (int n = 0; n < kF; ++n)
                    py[n] += fTap * pxk[n];
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * C * kF,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ColoredNoise_redesign(benchmark::State& state)
{
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = make(1);
    for (auto _ : state)
    {
        TovixAlgCoreCommonSiggenColoredNoisegenUpdateFilter(ps, 0);
        benchmark::ClobberMemory();
    }
    TovixAlgCoreCommonSiggenColoredNoisegenFree(ps);
}

}  // namespace

BENCHMARK(BM_ColoredNoise_module)->Name("BM_ColoredNoise/module")->Arg(1)->Arg(4);
BENCHMARK(BM_ColoredNoise_direct_fir)->Name("BM_ColoredNoise/direct_fir")->Arg(1)->Arg(4);
BENCHMARK(BM_ColoredNoise_redesign)->Name("BM_ColoredNoise/redesign")->Unit(benchmark::kMillisecond);
