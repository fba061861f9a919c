#ifndef TOVIX_BENCH_CORE_CTC_CTC_BENCH_SETUP_H
#define TOVIX_BENCH_CORE_CTC_CTC_BENCH_SETUP_H
// Shared by the benchmarks of CTC pre and CTC post: the configuration files
// in a folder of the benchmark's own, the chain's stages set to real work,
// and the per-frame counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ctc/stage_builder.h"
#include "core/runtime/globals.h"

// Writes the family's file (pcFile with familyText), "ctc.ini" (mono/stereo
// active or not) and "transqual.ini" (active), points the core's
// configuration folder at them, and removes them again.
class CtcBenchFiles
{
public:
    CtcBenchFiles(const char* pcFile, const std::string& familyText, bool bMono) : m_file(pcFile)
    {
        static char pcFolder[256];
        std::snprintf(pcFolder, sizeof pcFolder, "/tmp/tovix_ctc_bench_%d/", int(getpid()));
        mkdir(pcFolder, 0700);
        m_folder = pcFolder;
        TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
        write(m_file.c_str(), familyText);
        write("ctc.ini", bMono ? "MonostereoActive = true\n" : "MonostereoActive = false\n");
        write("transqual.ini", "TransqualActive = true\n");
    }
    ~CtcBenchFiles()
    {
        for (const std::string& name : {m_file, std::string("ctc.ini"), std::string("transqual.ini")})
            std::remove((m_folder + name).c_str());
        rmdir(m_folder.c_str());
    }
    CtcBenchFiles(const CtcBenchFiles&) = delete;
    CtcBenchFiles& operator=(const CtcBenchFiles&) = delete;

private:
    void write(const char* pcName, const std::string& text) const
    {
        FILE* f = std::fopen((m_folder + pcName).c_str(), "wb");
        if (f != nullptr)
        {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    std::string m_file;
    std::string m_folder;
};

// Telephone transmission quality (12 sections), every peak filter of
// channel 0 active (and both shelves with bShelves), gain 0.5 and a 10 ms
// delay at 44.1 kHz.
inline void ctcBenchEveryStageWorks(tTovixAlgCoreCtcStages* ps, bool bShelves)
{
    TovixAlgCoreCtcTransqualDesign(ps->psTransqual, TOVIX_CTC_QUALITY_TELEPHONE);
    if (bShelves)
    {
        TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps->psEqualizer, 0, 3.0f, 200.0f);
        TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps->psEqualizer, 0, -3.0f, 6000.0f);
    }
    for (int k = 0; k < ps->iNumPeakFilters; ++k)
    {
        TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps->psEqualizer, 0, k, 2.0f, 500.0f * (k + 1), 100.0f);
        TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(ps->psEqualizer, 0, k, 1);
    }
    TovixAlgCoreCommonEqualizerPeakCommit(ps->psEqualizer);
    ps->psGain->pfGains[0] = 0.5f;
    ps->psDelay->piChannelSpecDelayInSamples[0] = 441;
}

inline void ctcBenchCountFrames(benchmark::State& state)
{
    state.counters["us_per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

// Enable keys that switch the whole chain off, leaving the bridge alone.
inline const char* ctcBenchChainOff()
{
    return "bTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\nbDelayEnabled = false\n"
           "bGainEnabled = false\n";
}

#endif
