// Cost of one CTC pre frame at the defaults (44.1 kHz, 64 samples, FFT
// length 256), two phone channels combined into one, with every stage on:
// the combiner (analysis, delay estimation with its 689 lag averages per
// frame and one length-4 inverse FFT, alignment, signal combination,
// synthesis), telephone transmission quality (12 sections), mono/stereo,
// the equaliser, gain and delay.  Target: below 30 us per frame.  The same
// frame with the combiner alone shows where the time goes.
//
// The alignment alone, two channels with a fraction of a frame to apply:
// its phase factors kept per channel while the delay stands, against
// recomputing them (129 sines and cosines per channel) every frame.  Run
// with --benchmark_enable_random_interleaving to measure them alternately.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/core/ctc/ctc_bench_setup.h"
#include "core/ctc/pre.h"
#include "core/runtime/memman.h"

namespace
{

const int kR = 64;

void run(benchmark::State& state, const std::string& pre, bool bAllOn)
{
    const CtcBenchFiles files("ctc_pre.ini", pre, true);
    tTovixAlgCoreCtcPre* ps = TovixAlgCoreCtcPreInit(nullptr, nullptr, kR, 44100.0f, 1, 2);
    if (ps == nullptr || ps->psCombDelayCorrection == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    if (bAllOn)
        ctcBenchEveryStageWorks(ps, false);
    // An estimate as the estimation would give it: channel 1 10.3 ms late.
    ps->psCombDelayCorrection->pfDelayInMilliseconds[1] = -10.3f;
    std::vector<float> in0(kR), in1(kR), out(kR);
    float* pIn[2] = {in0.data(), in1.data()};
    float* pOut[1] = {out.data()};
    unsigned u = 1;
    for (auto _ : state)
    {
        for (int n = 0; n < kR; ++n)
        {
            u = u * 1664525u + 1013904223u;
            in0[size_t(n)] = float(int(u >> 9) - (1 << 22)) * 1e-7f;
            in1[size_t(n)] = in0[size_t(n)];
        }
        TovixAlgCoreCtcPreProcess(ps, pIn, pOut);
        benchmark::ClobberMemory();
    }
    ctcBenchCountFrames(state);
    TovixAlgCoreCtcPreFree(ps);
}

void BM_CtcPre_TwoToOne_EveryStageOn(benchmark::State& state)
{
    run(state, "", true);
}

void BM_CtcPre_TwoToOne_CombinerOnly(benchmark::State& state)
{
    run(state, ctcBenchChainOff(), false);
}

void alignment(benchmark::State& state, bool bCache)
{
    tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
    tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps =
        TovixAlgCoreCtcPreCombDelayCorrectionSigAlignInit(nullptr, psMem, nullptr, kR, 44100.0f, 256, 2, 1, 2, 500.0f,
                                                          50.0f);
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    ps->bCachePhaseTerms = bCache ? 1 : 0;
    const float delays[2] = {0.0f, 10.3f};  // 454 samples: 7 frames and 6/64
    std::vector<tTovixAlgCoreComplex> a(129, tTovixAlgCoreComplex{0.5f, -0.25f}), b = a;
    tTovixAlgCoreComplex* pp[2] = {a.data(), b.data()};
    for (auto _ : state)
    {
        TovixAlgCoreCtcPreCombDelayCorrectionSigAlignProcess(ps, pp, delays);
        benchmark::ClobberMemory();
    }
    TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(ps);
    TovixAlgCoreMemmanDeinit(psMem);
}

void BM_CtcPreSigAlign_PhaseFactorsKept(benchmark::State& state)
{
    alignment(state, true);
}

void BM_CtcPreSigAlign_PhaseFactorsRecomputed(benchmark::State& state)
{
    alignment(state, false);
}

}  // namespace

BENCHMARK(BM_CtcPre_TwoToOne_EveryStageOn);
BENCHMARK(BM_CtcPre_TwoToOne_CombinerOnly);
BENCHMARK(BM_CtcPreSigAlign_PhaseFactorsKept);
BENCHMARK(BM_CtcPreSigAlign_PhaseFactorsRecomputed);
