// One frame of the whole ambience top at 44.1 kHz, R = 64, FFT 256: 4
// auxiliary microphones, 8 loudspeakers, 4 virtual sources rendered by
// Ambisonics, the ambiance signals playing 8 loudspeaker and 4 reference
// files, the signal generation, the pre- and post-processing and the Lombard
// speaker (no data set: analysis and noise estimation).  A second benchmark
// runs the same top with every stage switched off, so that each stage is
// replaced by its tiny-noise fill or copy; its time printed beside the full
// frame is the share the fills can take at most.  Counter us_per_frame; the
// target of the full frame is less than 250 us.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/ambsim/ambsim.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/wavfile.h"

namespace
{

const int kR = 64, kMic = 4, kLsp = 8, kSrc = 4;

struct Setup
{
    explicit Setup(bool bStages)
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        char acTemplate[] = "/tmp/tovix_ambsim_top_bench_XXXXXX";
        folder = std::string(mkdtemp(acTemplate)) + "/";
        std::snprintf(acConfig, sizeof(acConfig), "%s", folder.c_str());
        pcPrevious = TovixAlgCoreGetGlobals()->pcConfigPath;
        TovixAlgCoreGetGlobals()->pcConfigPath = acConfig;
        std::vector<float> x(44100);
        for (int i = 0; i < kLsp + kMic; ++i)
        {
            for (size_t n = 0; n < x.size(); ++n)
                x[n] = 0.2f * std::sin(0.01f * float(i + 1) * float(n));
            const float* apCh[1] = {x.data()};
            const std::string name = "w" + std::to_string(i) + ".wav";
            tTovixAlgCoreWavefileWriterInfo* psWav =
                TovixAlgCoreWavefileWriterOpen(folder.c_str(), name.c_str(), psRoot, 44100, 1, 0);
            TovixAlgCoreWavefileWriterWrite(psWav, apCh, int(x.size()));
            TovixAlgCoreWavefileWriterClose(psWav, psRoot);
        }
        std::string scenario = "AmbsimScenario0WavreaderLspCommonPath = " + folder + "\n" +
                               "AmbsimScenario0WavreaderRefCommonPath = " + folder + "\n";
        for (int l = 0; l < kLsp; ++l)
            scenario += "AmbsimScenario0WavreaderLspFileName" + std::to_string(l) + " = w" + std::to_string(l) +
                        ".wav\n";
        for (int m = 0; m < kMic; ++m)
            scenario += "AmbsimScenario0WavreaderRefFileName" + std::to_string(m) + " = w" +
                        std::to_string(kLsp + m) + ".wav\n";
        write("scenario_0.ini", scenario);
        write("ambsim.ini", bStages ? "AmbsimbPreprocEnabled = 1\nAmbsimbAmbsigEnabled = 1\n"
                                      "AmbsimbSignalGenerationEnabled = 1\nAmbsimbVsourcesEnabled = 1\n"
                                      "AmbsimiNumVsources = 4\nAmbsimbRenderingEnabled = 1\n"
                                      "AmbsimbPostprocEnabled = 1\nAmbsimbLombardspkEnabled = 1\n"
                                    : "AmbsimiNumVsources = 4\n");
        ps = TovixAlgCoreAmbsimInit(psRoot, nullptr, kR, 44100.0f, kMic, kLsp);
        if (ps != nullptr)
        {
            TovixAlgCoreAmbsimReset(ps);
            if (ps->psAmbsig != nullptr)
                TovixAlgCoreAmbsimAmbsigStartPlayback(ps->psAmbsig);
            TovixAlgCoreAmbsimRun(ps);
        }
        mic.assign(kMic, std::vector<float>(kR));
        out.assign(kLsp, std::vector<float>(kR));
        for (int m = 0; m < kMic; ++m)
        {
            for (int n = 0; n < kR; ++n)
                mic[size_t(m)][size_t(n)] = 0.01f * std::sin(0.3f * float(n + m));
            micRows.push_back(mic[size_t(m)].data());
        }
        for (auto& o : out)
            outRows.push_back(o.data());
    }
    ~Setup()
    {
        TovixAlgCoreAmbsimFree(ps);
        TovixAlgCoreGetGlobals()->pcConfigPath = pcPrevious;
        TovixAlgCoreMemmanDeinit(psRoot);
        for (const char* pc : {"ambsim.ini", "scenario_0.ini"})
            std::remove((folder + pc).c_str());
        for (int i = 0; i < kLsp + kMic; ++i)
            std::remove((folder + "w" + std::to_string(i) + ".wav").c_str());
        rmdir(folder.c_str());
    }
    void write(const char* pcName, const std::string& text)
    {
        FILE* f = std::fopen((folder + pcName).c_str(), "wb");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreAmbsim* ps = nullptr;
    std::string folder;
    char acConfig[256];
    char* pcPrevious = nullptr;
    std::vector<std::vector<float>> mic, out;
    std::vector<float*> micRows, outRows;
};

void runTop(benchmark::State& state, bool bStages)
{
    Setup x(bStages);
    if (x.ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    for (int i = 0; i < 8; ++i)
        TovixAlgCoreAmbsimProcess(x.ps, x.micRows.data(), x.outRows.data());
    const auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state)
    {
        TovixAlgCoreAmbsimProcess(x.ps, x.micRows.data(), x.outRows.data());
        benchmark::DoNotOptimize(x.out[0][0]);
        ++n;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    state.counters["us_per_frame"] = n > 0 ? us / double(n) : 0.0;
}

void BM_AmbsimTopFullChainFourMicsEightLoudspeakersFourSources(benchmark::State& state)
{
    runTop(state, true);
}
BENCHMARK(BM_AmbsimTopFullChainFourMicsEightLoudspeakersFourSources);

// Every stage off: the frame is the tiny-noise fills and copies alone.
void BM_AmbsimTopTinyNoiseFillsAndCopiesOnly(benchmark::State& state)
{
    runTop(state, false);
}
BENCHMARK(BM_AmbsimTopTinyNoiseFillsAndCopiesOnly);

}  // namespace
