// Analysis plus synthesis filterbank per frame against its bare transforms
// (filterbank_bare_pair.h): target 1.3 times the bare pair with measured
// plans.
//   BM_FilterbankPair/ours/<N>/<R>/<C>/<aligned>          the pair, Hann windows, no options
//   BM_FilterbankPair/fftw_measure/<N>/<R>/<C>/<aligned>  the bare transforms, measured plans
//   BM_FilterbankPairAlternating/<N>/<R>/<C>/<aligned>    both in turns of 16 frames in one
//       loop, so that a machine busy with other work slows both alike; its
//       counter "ratio" is the pair's time over the bare transforms' time (its
//       own time is that of 16 frames of the pair)
// (the estimated-plan peer runs in bench_core_fft_estimate).  The caller's
// rows are the memory manager's (aligned 0, as in the program) or 64-byte
// aligned ones (1), which the FFT set-ups use without staging.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "filterbank_bare_pair.h"
#include "filterbank_pair.h"

namespace
{

using fbpeer::Pair;

void pairOurs(benchmark::State& state)
{
    Pair pair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
              state.range(3) != 0);
    if (!pair.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    for (auto _ : state)
        pair.frame();
}

void pairAlternating(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    const int C = static_cast<int>(state.range(2));
    Pair pair(N, static_cast<int>(state.range(1)), C, state.range(3) != 0);
    fbpeer::BarePair bare(N, C, FFTW_MEASURE);
    if (!pair.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    const int kBatch = 16;
    using Clock = std::chrono::steady_clock;
    double dOurs = 0.0, dBare = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            pair.frame();
        const Clock::time_point t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            bare.frame();
        const Clock::time_point t2 = Clock::now();
        const double dThis = std::chrono::duration<double>(t1 - t0).count();
        dOurs += dThis;
        dBare += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(dThis);  // one iteration: a turn of 16
    }
    state.counters["ratio"] = dBare > 0.0 ? dOurs / dBare : 0.0;
    if (!bare.finite())
        state.SkipWithError("the bare pair's rows left the finite numbers");
}

int registerAll()
{
    benchmark::RegisterBenchmark("BM_FilterbankPair/ours", pairOurs)->Apply(fbpeer::filterbankSizes);
    fbpeer::registerBarePair("fftw_measure", FFTW_MEASURE);
    benchmark::RegisterBenchmark("BM_FilterbankPairAlternating", pairAlternating)
        ->Apply(fbpeer::filterbankSizes)
        ->UseManualTime();
    return 0;
}

const int g_iRegistered = registerAll();

}  // namespace
