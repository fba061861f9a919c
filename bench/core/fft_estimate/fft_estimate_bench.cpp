// FFTW with FFTW_ESTIMATE plans doing the FFT layer's job (fft_peer_jobs.h)
// and the filterbank pair's bare transforms, in a program of its own: FFTW
// silently hands out a plan it measured earlier in the same process when
// asked for an estimate, so these peers must never share a process with a
// measured plan of their size.  Names pair with bench_core_pal and
// bench_core_common (scripts/bench_ratios.py):
//   BM_Fft.../fftw_estimate/<N>/<aligned>, BM_FilterbankPair/fftw_estimate/<N>/<R>/<C>/<aligned>.
//
// The same comparisons in turns within one loop (bench/alternating_turns.h),
// so that the ratio does not depend on two processes finding the machine
// alike:
//   BM_FftEstimateAlternating/<job>/<N>/<aligned>            the layer (measured plans) and the
//       estimated plans on the layer's rows, turns of 16 transforms
//   BM_FilterbankPairEstimateAlternating/<N>/<R>/<C>/<aligned>  the filterbank pair and its bare
//       transforms with estimated plans, turns of 16 frames
// counter "ratio_fftw_estimate" (ours / peer).  These benchmarks do measure:
// the estimated plans are made first, with the planner's memory of this
// process forgotten, and the layer's measured plans are forgotten again once
// made, so that no estimated plan of this program is a measured one.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <string>

#include "../../alternating_turns.h"
#include "../common/filterbank_bare_pair.h"
#include "../common/filterbank_pair.h"
#include "../pal/fft_layer_job.h"
#include "../pal/fft_peer_jobs.h"

namespace
{

const char* const kNames[] = {"ours", "fftw_estimate"};

void fftAlternating(benchmark::State& state, bool bComplex, bool bInverse)
{
    const int n = static_cast<int>(state.range(0));
    const bool bAligned = state.range(1) != 0;
    TovixAlgCorePalFftForgetWisdom();
    fftpeer::Job estimate(n, bComplex, bInverse, bAligned, true, FFTW_ESTIMATE);
    fftpeer::LayerJob ours(n, bComplex, bInverse, bAligned);
    TovixAlgCorePalFftForgetWisdom();
    if (!ours.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    // The peer runs on the layer's rows, as in BM_FftAlternating.
    float* const px = ours.in();
    float* const pX = ours.spectrum();
    float* const py = ours.out();
    bench_turns::timeInTurns(state, kNames, 2, 16, [&](int iWho, int iCalls) {
        for (int k = 0; k < iCalls; ++k)
        {
            if (iWho == 0)
                ours.run();
            else
                estimate.run(px, pX, py);
            benchmark::ClobberMemory();
        }
    });
}

void filterbankAlternating(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    const int C = static_cast<int>(state.range(2));
    TovixAlgCorePalFftForgetWisdom();
    fbpeer::BarePair bare(N, C, FFTW_ESTIMATE);
    fbpeer::Pair pair(N, static_cast<int>(state.range(1)), C, state.range(3) != 0);
    TovixAlgCorePalFftForgetWisdom();
    if (!pair.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    bench_turns::timeInTurns(state, kNames, 2, 16, [&](int iWho, int iCalls) {
        for (int k = 0; k < iCalls; ++k)
        {
            if (iWho == 0)
                pair.frame();
            else
                bare.frame();
        }
    });
    if (!bare.finite())
        state.SkipWithError("the bare pair's rows left the finite numbers");
}

int registerAll()
{
    fftpeer::registerPeers("fftw_estimate", FFTW_ESTIMATE, true);
    fftpeer::registerPeers("fftw_estimate_rows", FFTW_ESTIMATE, false);
    fbpeer::registerBarePair("fftw_estimate", FFTW_ESTIMATE);
    for (const fftpeer::JobKind& k : fftpeer::kJobKinds)
    {
        const bool bComplex = k.bComplex, bInverse = k.bInverse;
        const std::string name = std::string("BM_FftEstimateAlternating/") + (k.pcName + 3);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [bComplex, bInverse](benchmark::State& state) {
                                         fftAlternating(state, bComplex, bInverse);
                                     })
            ->Apply(fftpeer::fftSizes)
            ->UseManualTime();
    }
    benchmark::RegisterBenchmark("BM_FilterbankPairEstimateAlternating", filterbankAlternating)
        ->Apply(fbpeer::filterbankSizes)
        ->UseManualTime();
    return 0;
}

const int g_iRegistered = registerAll();

}  // namespace
