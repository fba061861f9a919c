// Cost per output sample of the mixing matrix beside a plain loop that
// zeroes the outputs and accumulates the active pairs.  Frames of 64
// samples, square matrices of 2, 4 and 8 channels with every other pair on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/common/mixmatrix.h"

namespace
{

const int kLength = 64;

struct Buffers
{
    explicit Buffers(int n) : in(size_t(n), std::vector<float>(kLength, 0.25f)), out(size_t(n), std::vector<float>(kLength))
    {
        for (int c = 0; c < n; ++c)
        {
            inRows.push_back(in[size_t(c)].data());
            outRows.push_back(out[size_t(c)].data());
        }
    }
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inRows, outRows;
};

void setCounters(benchmark::State& state, int n)
{
    state.counters["ns_per_output_sample"] = benchmark::Counter(
        double(state.iterations()) * n * kLength, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mixmatrix_ours(benchmark::State& state)
{
    const int n = int(state.range(0));
    tTovixAlgCoreCommonMixmatrix* ps = TovixAlgCoreCommonMixmatrixInit(nullptr, nullptr, nullptr, "", kLength,
                                                                       48000.0f, n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            ps->ppbActivationMatrix[i][j] = (i + j) % 2 == 0;
            ps->ppfGainMatrix[i][j] = 0.5f + 0.01f * float(i + j);
        }
    Buffers b(n);
    for (auto _ : state)
    {
        TovixAlgCoreCommonMixmatrixProcess(ps, b.inRows.data(), b.outRows.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
    TovixAlgCoreCommonMixmatrixFree(ps);
}

void BM_Mixmatrix_plain_loop(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<unsigned char> act(size_t(n * n));
    std::vector<float> gain(size_t(n * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            act[size_t(i * n + j)] = (i + j) % 2 == 0;
            gain[size_t(i * n + j)] = 0.5f + 0.01f * float(i + j);
        }
    Buffers b(n);
    for (auto _ : state)
    {
        for (float* pf : b.outRows)
            std::fill(pf, pf + kLength, 0.0f);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (act[size_t(i * n + j)])
                {
                    const float g = gain[size_t(i * n + j)];
                    const float* pfIn = b.inRows[size_t(i)];
                    float* pfOut = b.outRows[size_t(j)];
                    for (int k = 0; k < kLength; ++k)
                        pfOut[k] += g * pfIn[k];
                }
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

}  // namespace

BENCHMARK(BM_Mixmatrix_ours)->Name("BM_Mixmatrix/ours")->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_Mixmatrix_plain_loop)->Name("BM_Mixmatrix/plain_loop")->Arg(2)->Arg(4)->Arg(8);
