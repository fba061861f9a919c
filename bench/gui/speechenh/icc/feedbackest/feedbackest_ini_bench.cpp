// The feedback estimation's section of "speechenh_icc.ini" at M 8, L 8,
// R 8 (16 kHz / 64, FFT 256) with every child and every block the switches
// allow: signal selection, echo canceller with all its blocks, feedback and
// combined canceller (standard coupling estimation; the test estimation
// excludes it in one canceller), both residual estimations.  Budget: 20 ms
// per section.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <QString>

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "gui/speechenh/icc/feedbackest/feedbackest_ini.h"

namespace
{

void BM_FeedbackestIniSection(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    char pcDir[] = "/tmp/tovix_feedbackest_ini_benchXXXXXX";
    if (mkdtemp(pcDir) == nullptr)
        std::abort();
    char pcFolder[256];
    std::snprintf(pcFolder, sizeof pcFolder, "%s/", pcDir);
    TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
    const std::string path = std::string(pcFolder) + "speechenh_icc.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("EnabledEchoResidualEstimation = 1\nEnabledCombinedCancellation = 1\n"
               "EnabledECProjectionFilter = 1\nEnabledFCProjectionFilter = 1\n"
               "EnabledFCEnclosureDislocationDetection = 1\nResFeedbEnabledParameterEstimation = 1\n",
               f);
    std::fclose(f);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    tTovixAlgCoreSpeechenhIccFeedbackest* ps =
        TovixAlgCoreSpeechenhIccFeedbackestInit(psRoot, nullptr, psConfig, 256, 129, 16000.0f, 64, 8, 8, 8);
    TovixAlgCoreConfigFree(psConfig);
    std::remove(path.c_str());
    rmdir(pcDir);
    if (ps == nullptr)
        std::abort();
    int iChars = 0;
    for (auto _ : state)
    {
        const QString text = tovixFeedbackestIniSection(ps);
        iChars = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["chars"] = iChars;
    TovixAlgCoreSpeechenhIccFeedbackestFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

BENCHMARK(BM_FeedbackestIniSection)->Unit(benchmark::kMillisecond);

}  // namespace
