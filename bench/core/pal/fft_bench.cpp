// The vector layer's FFT set-ups against FFTW doing the same job directly
// (fft_peer_jobs.h), with measured plans, per transform:
//   BM_FftRealFwd, BM_FftRealFwdInv, BM_FftComplexFwd, BM_FftComplexFwdInv
//   /ours                 the layer (measured plans, staging where needed)
//   /fftw_measure         FFTW the layer's way: aligned plans, unaligned rows
//                         copied to aligned ones and back (like for like)
//   /fftw_measure_rows    FFTW's plans on the rows themselves (FFTW_UNALIGNED
//                         plans on unaligned ones; another method, shown for
//                         information)
//   /<N>/<aligned>        N = 64 ... 8192; rows 64-byte aligned or 4 bytes past
// The estimated-plan peers run in bench_core_fft_estimate (a process that has
// measured nothing).  scripts/bench_ratios.py prints ours / peer per pair.
//
// The layer and FFTW's measured plans of the same size are the same plans
// (FFTW's in-process wisdom), so the ratios show the layer's own cost.
//
// BM_FftAlternating/<job>/<N>/<aligned> runs the layer and the peers on the
// same rows (the layer's) in turns of 16 transforms within one loop, each in
// the first place in turn, so that a machine busy with other work slows all
// alike; counters "ratio_fftw_measure" and
// "ratio_fftw_measure_rows" are ours / peer (bench/alternating_turns.h, with
// ns per transform of each).  Its time is
// that of 16 transforms of ours.
//
// Start-up: BM_FftStartup/<way> times Init of a typical set of set-ups
// (real 256 ... 4096, complex 256 and 1024) as a start of the program does
// it, with the planner's memory of this process forgotten first:
//   /ours            measured plans with the wisdom file of an earlier start
//   /measure_fresh   measured plans without a wisdom file (a first start)
//   /estimate        estimated plans

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/pal/fft.h"
#include "../../alternating_turns.h"
#include "fft_layer_job.h"
#include "fft_peer_jobs.h"

namespace
{

using fftpeer::LayerJob;

void alternating(benchmark::State& state, bool bComplex, bool bInverse)
{
    const int n = static_cast<int>(state.range(0));
    const bool bAligned = state.range(1) != 0;
    LayerJob ours(n, bComplex, bInverse, bAligned);
    fftpeer::Job measure(n, bComplex, bInverse, bAligned, true, FFTW_MEASURE);
    fftpeer::Job rows(n, bComplex, bInverse, bAligned, false, FFTW_MEASURE);
    if (!ours.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    // The peers run on the layer's rows (same addresses, same alignment, same
    // plans through the planner's wisdom), and the three take turns in the
    // first place of an iteration, so that none always finds the caches as
    // another left them.
    float* const px = ours.in();
    float* const pX = ours.spectrum();
    float* const py = ours.out();
    static const char* const kNames[] = {"ours", "fftw_measure", "fftw_measure_rows"};
    bench_turns::timeInTurns(state, kNames, 3, 16, [&](int iWho, int iCalls) {  // one iteration: a turn of 16
        for (int k = 0; k < iCalls; ++k)
        {
            if (iWho == 0)
                ours.run();
            else if (iWho == 1)
                measure.run(px, pX, py);
            else
                rows.run(px, pX, py);
            benchmark::ClobberMemory();
        }
    });
}

void layerJob(benchmark::State& state, bool bComplex, bool bInverse)
{
    LayerJob job(static_cast<int>(state.range(0)), bComplex, bInverse, state.range(1) != 0);
    if (!job.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    for (auto _ : state)
    {
        job.run();
        benchmark::ClobberMemory();
    }
}

struct StartupKind
{
    int n, iType;
};
const StartupKind kStartupSet[] = {{256, TOVIX_PAL_FFT_REAL},  {512, TOVIX_PAL_FFT_REAL},
                                   {1024, TOVIX_PAL_FFT_REAL}, {2048, TOVIX_PAL_FFT_REAL},
                                   {4096, TOVIX_PAL_FFT_REAL}, {256, TOVIX_PAL_FFT_COMPLEX},
                                   {1024, TOVIX_PAL_FFT_COMPLEX}};
const int kStartupCount = sizeof(kStartupSet) / sizeof(kStartupSet[0]);

// 0 wisdom file, 1 measured without file, 2 estimated.
void startup(benchmark::State& state, int iWay)
{
    // What the planner knows now is put back afterwards, so that the other
    // benchmarks of this program keep their plans.
    char* pcKept = fftwf_export_wisdom_to_string();
    char pcFile[] = "/tmp/tovix_fft_startup_XXXXXX";
    const int fd = mkstemp(pcFile);
    if (fd >= 0)
        close(fd);
    std::remove(pcFile);
    tTovixAlgCorePalFft* apsFft[kStartupCount] = {};
    TovixAlgCorePalFftSetPlanningEffort(iWay == 2 ? TOVIX_PAL_FFT_PLAN_ESTIMATE : TOVIX_PAL_FFT_PLAN_MEASURE);
    if (iWay == 0)
    {
        // An earlier start that wrote the file.
        TovixAlgCorePalFftForgetWisdom();
        TovixAlgCorePalFftUseWisdomFile(pcFile);
        for (int k = 0; k < kStartupCount; ++k)
            TovixAlgCorePalFftFree(TovixAlgCorePalFftInit(nullptr, kStartupSet[k].n, kStartupSet[k].iType));
        TovixAlgCorePalFftUseWisdomFile(nullptr);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        TovixAlgCorePalFftForgetWisdom();
        state.ResumeTiming();
        if (iWay == 0)
            TovixAlgCorePalFftUseWisdomFile(pcFile);
        for (int k = 0; k < kStartupCount; ++k)
            apsFft[k] = TovixAlgCorePalFftInit(nullptr, kStartupSet[k].n, kStartupSet[k].iType);
        state.PauseTiming();
        for (int k = 0; k < kStartupCount; ++k)
            TovixAlgCorePalFftFree(apsFft[k]);
        TovixAlgCorePalFftUseWisdomFile(nullptr);
        state.ResumeTiming();
    }
    TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_DEFAULT);
    std::remove(pcFile);
    TovixAlgCorePalFftForgetWisdom();
    if (pcKept != nullptr)
    {
        fftwf_import_wisdom_from_string(pcKept);
        std::free(pcKept);
    }
}

int registerAll()
{
    benchmark::RegisterBenchmark("BM_FftStartup/ours", [](benchmark::State& s) { startup(s, 0); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_FftStartup/measure_fresh", [](benchmark::State& s) { startup(s, 1); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_FftStartup/estimate", [](benchmark::State& s) { startup(s, 2); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    for (const fftpeer::JobKind& k : fftpeer::kJobKinds)
    {
        const bool bComplex = k.bComplex, bInverse = k.bInverse;
        benchmark::RegisterBenchmark((std::string(k.pcName) + "/ours").c_str(),
                                     [bComplex, bInverse](benchmark::State& state) {
                                         layerJob(state, bComplex, bInverse);
                                     })
            ->Apply(fftpeer::fftSizes);
    }
    for (const fftpeer::JobKind& k : fftpeer::kJobKinds)
    {
        const bool bComplex = k.bComplex, bInverse = k.bInverse;
        const std::string name = std::string("BM_FftAlternating/") + (k.pcName + 3);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [bComplex, bInverse](benchmark::State& state) {
                                         alternating(state, bComplex, bInverse);
                                     })
            ->Apply(fftpeer::fftSizes)
            ->UseManualTime();
    }
    fftpeer::registerPeers("fftw_measure", FFTW_MEASURE, true);
    fftpeer::registerPeers("fftw_measure_rows", FFTW_MEASURE, false);
    return 0;
}

const int g_iRegistered = registerAll();

}  // namespace
