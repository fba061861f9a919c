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
// BM_FftAlternating/<job>/<N>/<aligned> runs the layer and the like-for-like
// peer (fftw_measure) on the same rows (the layer's) in turns of 16
// transforms within one loop, in an order drawn anew each iteration, so that a
// machine busy with other work slows both alike; counter "ratio_fftw_measure"
// is ours / peer (bench/alternating_turns.h, with ns per transform of each).
// Its time is that of 16 transforms of ours.  With TOVIX_FFT_BENCH_PLANS set
// in the environment it prints the plans and row addresses of both sides.
//
// Start-up: BM_FftStartup/<way> times Init of a typical set of set-ups
// (real 256 ... 4096, complex 256 and 1024) as a start of the program does
// it, with the planner's memory of this process forgotten first:
//   /ours            measured plans with the wisdom file of an earlier start
//   /measure_fresh   measured plans without a wisdom file (a first start)
//   /estimate        estimated plans

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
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

// With TOVIX_FFT_BENCH_PLANS set, the plans of the layer and of the
// like-for-like peer go to stderr, with the addresses of the rows and of
// both sides' staging buffers, so that a run shows whether both execute the
// same algorithm and how their buffers lie.
void printPlans(const benchmark::State& state, const char* pcJob, const LayerJob& ours, const fftpeer::Job& peer)
{
    if (std::getenv("TOVIX_FFT_BENCH_PLANS") == nullptr)
        return;
    const long iN = static_cast<long>(state.range(0));
    const long iAligned = static_cast<long>(state.range(1));
    const fftwf_plan apsPlans[4] = {ours.plan(0), peer.forwardPlan(), ours.plan(1), peer.inversePlan()};
    static const char* const kPlans[4] = {"ours forward", "peer forward", "ours inverse", "peer inverse"};
    for (int i = 0; i < 4; ++i)
    {
        char* pcPlan = fftwf_sprint_plan(apsPlans[i]);
        std::fprintf(stderr, "%s %ld/%ld %s: %s\n", pcJob, iN, iAligned, kPlans[i], pcPlan != nullptr ? pcPlan : "?");
        std::free(pcPlan);
    }
    const void* const apvRows[7] = {ours.in(),       ours.spectrum(), ours.out(),     ours.stageIn(),
                                    ours.stageOut(), peer.stageIn(),  peer.stageOut()};
    static const char* const kRows[7] = {"x", "X", "y", "ours in", "ours out", "peer in", "peer out"};
    for (int i = 0; i < 7; ++i)
        std::fprintf(stderr, "%s %ld/%ld %s at %p (%lu mod 4096)\n", pcJob, iN, iAligned, kRows[i], apvRows[i],
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(apvRows[i]) % 4096));
}

void alternating(benchmark::State& state, bool bComplex, bool bInverse)
{
    const int n = static_cast<int>(state.range(0));
    const bool bAligned = state.range(1) != 0;
    LayerJob ours(n, bComplex, bInverse, bAligned);
    fftpeer::Job measure(n, bComplex, bInverse, bAligned, true, FFTW_MEASURE);
    if (!ours.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    const char* const pcJob =
        bComplex ? (bInverse ? "complex fwd+inv" : "complex fwd") : (bInverse ? "real fwd+inv" : "real fwd");
    printPlans(state, pcJob, ours, measure);
    // The peer runs on the layer's rows (same addresses, same alignment, same
    // plans through the planner's wisdom).  Only these two take turns, each
    // the other's and its own predecessor equally often.  A third contender (FFTW_UNALIGNED
    // plans on the rows: scalar code, some 4 times slower) came before the
    // layer in two turns of three and before the peer in one, and the turn
    // after it runs slower (the scalar code leaves the 256-bit units idle and
    // the caches holding its own state): an identical copy of the peer in the
    // layer's place measured up to 17 % slower than the peer.
    // That method is timed apart (BM_<job>/fftw_measure_rows).
    float* const px = ours.in();
    float* const pX = ours.spectrum();
    float* const py = ours.out();
    static const char* const kNames[] = {"ours", "fftw_measure"};
    bench_turns::timeInTurns(state, kNames, 2, 16, [&](int iWho, int iCalls) {  // one iteration: a turn of 16
        for (int k = 0; k < iCalls; ++k)
        {
            if (iWho == 0)
                ours.run();
            else
                measure.run(px, pX, py);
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
