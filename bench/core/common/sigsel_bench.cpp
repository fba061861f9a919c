// Cost of the signal selection per route (one output channel of one frame):
// the module's copy variant beside a plain loop that copies through a table
// of (signal, channel) pairs, the least any routing can do.  Frames of 64
// samples, 2, 8 and 32 output channels fed from two 16-channel inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/common/sigsel.h"

namespace
{

const int kLength = 64;

struct Routing
{
    explicit Routing(int iChannels)
        : in(32, std::vector<float>(kLength, 0.5f)), out(size_t(iChannels), std::vector<float>(kLength))
    {
        for (int k = 0; k < 32; ++k)
            inRows[k / 16].push_back(in[size_t(k)].data());
        inTable = {inRows[0].data(), inRows[1].data()};
        for (auto& v : out)
            outRow.push_back(v.data());
        outTable = {outRow.data()};
    }
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inRows[2];
    std::vector<float*> outRow;
    std::vector<float**> inTable, outTable;
};

void BM_SigselRoutes_ours(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    const int piIn[] = {16, 16};
    tTovixAlgCoreCommonSigsel* ps = TovixAlgCoreCommonSigselInit(nullptr, nullptr, nullptr, "", "", kLength,
                                                                 48000.0f, kLength, 2, piIn, 1, &iChannels);
    for (int j = 0; j < iChannels; ++j)
        TovixAlgCoreCommonSigselSetSelection(ps, 0, j, (j * 7) % 2, (j * 5) % 16);
    Routing r(iChannels);
    for (auto _ : state)
    {
        TovixAlgCoreCommonSigselProcess(ps, r.inTable.data(), r.outTable.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_route"] = benchmark::Counter(double(state.iterations()) * iChannels,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonSigselFree(ps);
}

void BM_SigselRoutes_plain_loop(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    std::vector<std::pair<int, int>> routes;
    for (int j = 0; j < iChannels; ++j)
        routes.emplace_back((j * 7) % 2, (j * 5) % 16);
    Routing r(iChannels);
    for (auto _ : state)
    {
        for (int j = 0; j < iChannels; ++j)
        {
            const float* pfIn = r.inTable[size_t(routes[size_t(j)].first)][routes[size_t(j)].second];
            std::copy(pfIn, pfIn + kLength, r.outRow[size_t(j)]);
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_route"] = benchmark::Counter(double(state.iterations()) * iChannels,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_SigselRoutes_ours)->Name("BM_SigselRoutes/ours")->Arg(2)->Arg(8)->Arg(32);
BENCHMARK(BM_SigselRoutes_plain_loop)->Name("BM_SigselRoutes/plain_loop")->Arg(2)->Arg(8)->Arg(32);
