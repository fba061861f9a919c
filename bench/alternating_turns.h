#ifndef TOVIX_BENCH_ALTERNATING_TURNS_H
#define TOVIX_BENCH_ALTERNATING_TURNS_H
// Times contenders on the same data in turns within every iteration of one
// benchmark, in an order drawn anew for every iteration (a fixed seed, so
// runs repeat), so that a machine busy with other work slows all alike and
// each contender follows each other one equally often: a turn can run
// slower after a particular contender (a scalar one, say), and a rotating
// order would put the same contender before ours in most turns.  Contender
// 0 is ours.  Counters: ratio_<name> = ours / that contender (total times),
// ns_<name> = ns per call of each.  The iteration's (manual) time is that of
// ours' turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace bench_turns
{

// turn(iWho, iCalls) makes iCalls calls of contender iWho.
template <typename Turn>
void timeInTurns(benchmark::State& state, const char* const* ppcNames, int iCount, int iCalls, Turn turn)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> adTime(size_t(iCount), 0.0);
    std::vector<int> aiOrder(static_cast<size_t>(iCount));
    std::iota(aiOrder.begin(), aiOrder.end(), 0);
    std::mt19937 gen(0x746f7669u);
    for (auto _ : state)
    {
        std::shuffle(aiOrder.begin(), aiOrder.end(), gen);
        double dOurs = 0.0;
        for (int i = 0; i < iCount; ++i)
        {
            const int iWho = aiOrder[size_t(i)];
            const Clock::time_point t0 = Clock::now();
            turn(iWho, iCalls);
            const double d = std::chrono::duration<double>(Clock::now() - t0).count();
            adTime[size_t(iWho)] += d;
            if (iWho == 0)
                dOurs = d;
        }
        state.SetIterationTime(dOurs);
    }
    const double dCalls = double(state.iterations()) * iCalls;
    for (int i = 0; i < iCount; ++i)
    {
        const double d = adTime[size_t(i)];
        state.counters[std::string("ns_") + ppcNames[i]] = dCalls > 0.0 ? d / dCalls * 1e9 : 0.0;
        if (i > 0)
            state.counters[std::string("ratio_") + ppcNames[i]] = d > 0.0 ? adTime[0] / d : 0.0;
    }
}

}  // namespace bench_turns

#endif
