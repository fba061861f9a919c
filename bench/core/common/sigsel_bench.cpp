// Cost of the signal selection per route (one output channel of one frame):
// the module's copy variant beside a plain loop that copies through a table
// of (signal, channel) pairs, the least any routing can do.  Frames of 64
// samples, 2, 8 and 32 output channels fed from two 16-channel inputs.  The
// plain loop is called as a function per frame, as the module is.
//   BM_SigselRoutes/ours/<n>, BM_SigselRoutes/plain_loop/<n>   timed apart
//   BM_SigselRoutesAlternating/<n>   both on the same rows in turns within
//     one loop (bench/alternating_turns.h): counters ratio_plain_loop (ours
//     / peer) and ns_ours, ns_plain_loop per frame.
//   BM_SigselRoutesNullAlternating/<n>   ours against a second instance of ours in the
//     same turns (counter ratio_ours_again): what the turns give two equal
//     contenders, beside the rows with a target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/common/sigsel.h"
#include "../../alternating_turns.h"

namespace
{

const int kLength = 64;

int routeSignal(int j)
{
    return (j * 7) % 2;
}

int routeChannel(int j)
{
    return (j * 5) % 16;
}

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

struct Ours
{
    // Its name as the second contender of a null comparison.
    static constexpr const char* kPeerName = "ours_again";
    explicit Ours(int n)
    {
        const int piIn[] = {16, 16};
        ps = TovixAlgCoreCommonSigselInit(nullptr, nullptr, nullptr, "", "", kLength, 48000.0f, kLength, 2, piIn, 1,
                                          &n);
        for (int j = 0; j < n; ++j)
            TovixAlgCoreCommonSigselSetSelection(ps, 0, j, routeSignal(j), routeChannel(j));
    }
    ~Ours() { TovixAlgCoreCommonSigselFree(ps); }
    void run(Routing& r) { TovixAlgCoreCommonSigselProcess(ps, r.inTable.data(), r.outTable.data()); }
    tTovixAlgCoreCommonSigsel* ps;
};

// The peer is a function of its own, called once per frame with the routes,
// rows and frame length as the module gets them (noipa: neither inlined into
// the timing loop nor cloned with the frame length propagated, where the
// compiler would see the routes or the length).
__attribute__((noipa)) void plainRoutes(const std::pair<int, int>* pRoutes, int iRoutes, float* const* const* pppfIn,
                                           float* const* ppfOut, int iLength)
{
    for (int j = 0; j < iRoutes; ++j)
    {
        const float* pfIn = pppfIn[pRoutes[j].first][pRoutes[j].second];
        std::copy(pfIn, pfIn + iLength, ppfOut[j]);
    }
}

struct PlainLoop
{
    static constexpr const char* kPeerName = "plain_loop";
    explicit PlainLoop(int n)
    {
        for (int j = 0; j < n; ++j)
            routes.emplace_back(routeSignal(j), routeChannel(j));
    }
    void run(Routing& r) { plainRoutes(routes.data(), int(routes.size()), r.inTable.data(), r.outRow.data(), kLength); }
    std::vector<std::pair<int, int>> routes;
};

template <class Impl>
void BM_SigselRoutes(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    Impl impl(iChannels);
    Routing r(iChannels);
    for (auto _ : state)
    {
        impl.run(r);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_route"] = benchmark::Counter(double(state.iterations()) * iChannels,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Peer>
void BM_SigselRoutesAlternating(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    Ours ours(iChannels);
    Peer peer(iChannels);
    Routing r(iChannels);
    const char* const apcName[] = {"ours", Peer::kPeerName};
    // Some 20 us per turn.
    bench_turns::timeInTurns(state, apcName, 2, 4096 / iChannels, [&](int iWho, int iCalls) {
        for (int i = 0; i < iCalls; ++i)
        {
            if (iWho == 0)
                ours.run(r);
            else
                peer.run(r);
            benchmark::ClobberMemory();
        }
    });
}

}  // namespace

BENCHMARK_TEMPLATE(BM_SigselRoutes, Ours)->Name("BM_SigselRoutes/ours")->Arg(2)->Arg(8)->Arg(32);
BENCHMARK_TEMPLATE(BM_SigselRoutes, PlainLoop)->Name("BM_SigselRoutes/plain_loop")->Arg(2)->Arg(8)->Arg(32);
BENCHMARK_TEMPLATE(BM_SigselRoutesAlternating, PlainLoop)->Name("BM_SigselRoutesAlternating")
    ->Arg(2)->Arg(8)->Arg(32)->UseManualTime();
BENCHMARK_TEMPLATE(BM_SigselRoutesAlternating, Ours)->Name("BM_SigselRoutesNullAlternating")->Arg(2)->UseManualTime();
