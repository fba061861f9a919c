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

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/ctc/pre.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"

namespace
{

const int kR = 64;

std::string configure(const std::string& pre)
{
    static char pcFolder[256];
    std::snprintf(pcFolder, sizeof pcFolder, "/tmp/tovix_ctc_pre_bench_%d/", int(getpid()));
    mkdir(pcFolder, 0700);
    TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
    auto write = [&](const char* pcName, const std::string& text) {
        FILE* f = std::fopen((std::string(pcFolder) + pcName).c_str(), "wb");
        if (f != nullptr)
        {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    };
    write("ctc_pre.ini", pre);
    write("ctc.ini", "MonostereoActive = true\n");
    write("transqual.ini", "TransqualActive = true\n");
    return pcFolder;
}

void cleanUp(const std::string& folder)
{
    for (const char* pc : {"ctc_pre.ini", "ctc.ini", "transqual.ini"})
        std::remove((folder + pc).c_str());
    rmdir(folder.c_str());
}

void run(benchmark::State& state, const std::string& pre, bool bAllOn)
{
    const std::string folder = configure(pre);
    tTovixAlgCoreCtcPre* ps = TovixAlgCoreCtcPreInit(nullptr, nullptr, kR, 44100.0f, 1, 2);
    if (ps == nullptr || ps->psCombDelayCorrection == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    if (bAllOn)
    {
        TovixAlgCoreCtcTransqualDesign(ps->psTransqual, TOVIX_CTC_QUALITY_TELEPHONE);
        for (int k = 0; k < ps->iNumPeakFilters; ++k)
        {
            TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps->psEqualizer, 0, k, 2.0f, 500.0f * (k + 1), 100.0f);
            TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(ps->psEqualizer, 0, k, 1);
        }
        TovixAlgCoreCommonEqualizerPeakCommit(ps->psEqualizer);
        ps->psGain->pfGains[0] = 0.5f;
        ps->psDelay->piChannelSpecDelayInSamples[0] = 441;
    }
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
    state.counters["us_per_frame"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    TovixAlgCoreCtcPreFree(ps);
    cleanUp(folder);
}

void BM_CtcPre_TwoToOne_EveryStageOn(benchmark::State& state)
{
    run(state, "", true);
}

void BM_CtcPre_TwoToOne_CombinerOnly(benchmark::State& state)
{
    run(state,
        "bTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\nbDelayEnabled = false\n"
        "bGainEnabled = false\n",
        false);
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
