// Cost of one CTC post frame at the defaults (44.1 kHz, 64 samples, FFT
// length 256), one phone channel split into two, with every stage on:
// telephone transmission quality (12 sections), mono/stereo, the equaliser
// with its 5 peak filters and both shelves active, gain, a 10 ms delay and
// the phone channel splitter (analysis, splitter, synthesis).  Target: below
// 30 us per frame.  No outside peer exists; the same frame with every stage
// off (the copies alone) and with the splitter alone show where the time
// goes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/ctc/post.h"
#include "core/runtime/globals.h"

namespace
{

const int kR = 64;

// Writes the configuration files into a folder of the benchmark's own and
// points the core's configuration folder at it.
std::string configure(const std::string& post, bool bMono)
{
    static char pcFolder[256];
    std::snprintf(pcFolder, sizeof pcFolder, "/tmp/tovix_ctc_bench_%d/", int(getpid()));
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
    write("ctc_post.ini", post);
    write("ctc.ini", bMono ? "MonostereoActive = true\n" : "MonostereoActive = false\n");
    write("transqual.ini", "TransqualActive = true\n");
    return pcFolder;
}

void run(benchmark::State& state, const std::string& post, bool bAllOn)
{
    const std::string folder = configure(post, bAllOn);
    tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(nullptr, nullptr, kR, 44100.0f, 1, 2);
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    if (bAllOn)
    {
        TovixAlgCoreCtcTransqualDesign(ps->psTransqual, TOVIX_CTC_QUALITY_TELEPHONE);
        TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps->psEqualizer, 0, 3.0f, 200.0f);
        TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps->psEqualizer, 0, -3.0f, 6000.0f);
        for (int k = 0; k < ps->iNumPeakFilters; ++k)
        {
            TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps->psEqualizer, 0, k, 2.0f, 500.0f * (k + 1), 100.0f);
            TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(ps->psEqualizer, 0, k, 1);
        }
        TovixAlgCoreCommonEqualizerPeakCommit(ps->psEqualizer);
        ps->psGain->pfGains[0] = 0.5f;
        ps->psDelay->piChannelSpecDelayInSamples[0] = 441;
    }
    std::vector<float> in(kR), out0(kR), out1(kR);
    for (int n = 0; n < kR; ++n)
        in[size_t(n)] = 0.1f * float((n * 37) % 17 - 8);
    float* pIn[1] = {in.data()};
    float* pOut[2] = {out0.data(), out1.data()};
    for (auto _ : state)
    {
        TovixAlgCoreCtcPostProcess(ps, pIn, pOut);
        benchmark::ClobberMemory();
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, 
                           benchmark::Counter::kIs1000);
    TovixAlgCoreCtcPostFree(ps);
    for (const char* pc : {"ctc_post.ini", "ctc.ini", "transqual.ini"})
        std::remove((folder + pc).c_str());
    rmdir(folder.c_str());
}

void BM_CtcPost_EveryStageOn(benchmark::State& state)
{
    run(state, "", true);
}

void BM_CtcPost_SplitterOnly(benchmark::State& state)
{
    run(state,
        "bTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\nbDelayEnabled = false\n"
        "bGainEnabled = false\n",
        false);
}

void BM_CtcPost_EveryStageOff(benchmark::State& state)
{
    run(state,
        "bTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\nbDelayEnabled = false\n"
        "bGainEnabled = false\nbSplitterEnabled = false\n",
        false);
}

}  // namespace

BENCHMARK(BM_CtcPost_EveryStageOn);
BENCHMARK(BM_CtcPost_SplitterOnly);
BENCHMARK(BM_CtcPost_EveryStageOff);
