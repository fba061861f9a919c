// Cost of one combiner frame (129 bins, as many outputs as inputs) by the
// number of inputs k, for equal-gain weights and for MVDC weights, whose
// Cholesky inversion per output grows as k^3 against the k^2 bins work.
// There is no outside peer; the equal-gain case is the baseline of the same
// combining loop.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/common/combiner.h"

namespace
{

const int kBins = 129;

void run(benchmark::State& state, int eType)
{
    const int k = int(state.range(0));
    tTovixAlgCoreCommonCombiner* ps =
        TovixAlgCoreCommonCombinerInit(nullptr, nullptr, nullptr, "Combiner", "Combiner", 64, 1000.0f, k, k, kBins);
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    for (int o = 0; o < k; ++o)
        ps->peCombinationType[o] = eType;
    const size_t uk = static_cast<size_t>(k);
    std::vector<std::vector<tTovixAlgCoreComplex>> in(uk, std::vector<tTovixAlgCoreComplex>(kBins, {0.5f, -0.25f}));
    std::vector<std::vector<tTovixAlgCoreComplex>> out(uk, std::vector<tTovixAlgCoreComplex>(kBins));
    std::vector<std::vector<float>> r(size_t(k), std::vector<float>(size_t(k), 0.1f));
    std::vector<tTovixAlgCoreComplex*> inRows, outRows;
    std::vector<float*> rRows;
    for (int i = 0; i < k; ++i)
    {
        r[size_t(i)][size_t(i)] = 1.0f + 0.1f * float(i);
        inRows.push_back(in[size_t(i)].data());
        outRows.push_back(out[size_t(i)].data());
        rRows.push_back(r[size_t(i)].data());
    }
    for (auto _ : state)
    {
        TovixAlgCoreCommonCombinerProcess(ps, inRows.data(), outRows.data(), rRows.data(), nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_output_bin"] = benchmark::Counter(double(state.iterations()) * k * kBins,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonCombinerFree(ps);
}

void BM_Combiner_egc(benchmark::State& state)
{
    run(state, TOVIX_COMBINER_EGC);
}

void BM_Combiner_mvdc(benchmark::State& state)
{
    run(state, TOVIX_COMBINER_MVDC);
}

}  // namespace

BENCHMARK(BM_Combiner_egc)->Arg(2)->Arg(4)->Arg(8)->Arg(16);
BENCHMARK(BM_Combiner_mvdc)->Arg(2)->Arg(4)->Arg(8)->Arg(16);
