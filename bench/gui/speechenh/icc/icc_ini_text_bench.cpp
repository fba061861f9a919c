// The whole of "speechenh_icc.ini" from a real ICC top with 8 microphones,
// 8 loudspeakers and 8 references (16 kHz / 64, FFT 256), every part the top
// builds enabled and the feedback estimation with every child its switches
// allow.  Budget: 50 ms per text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <QString>

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/icc.h"
#include "gui/speechenh/icc/icc_algstruct.h"
#include "plotter/plotter_category.h"

namespace
{

// Set-up and teardown stay outside the state loop, so the reported time covers text generation
// alone.
void BM_IccIniText(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    // mkdtemp overwrites the six X's in place, so this must be a writable array and not a pointer
    // to a literal.
    char pcDir[] = "/tmp/tovix_icc_ini_benchXXXXXX";
    if (mkdtemp(pcDir) == nullptr)
        std::abort();
    char pcFolder[256];
    std::snprintf(pcFolder, sizeof pcFolder, "%s/", pcDir);
    TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
    const std::string path = std::string(pcFolder) + "speechenh_icc.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    // Two rows of four talkers make eight, matching the eight microphones passed to the init
    // below. The file has to be written and closed before that init runs.
    std::fputs("EnabledPreproc = 1\nEnabledFeedbackest = 1\nEnabledSigenh = 1\nEnabledSplitterEq = 1\n"
               "EnabledPostproc = 1\nEnabledAdditionalOutputs = 1\nEnabledPhonesigenh = 1\n"
               "EnabledPostProcPhone = 1\nEnabledHwButtons = 1\nIccNumRefFbEc = 8\nNumRows = 2\n"
               "Row0NumTalkers = 4\nRow1NumTalkers = 4\n"
               "EnabledEchoResidualEstimation = 1\nEnabledCombinedCancellation = 1\n"
               "EnabledECProjectionFilter = 1\nEnabledFCProjectionFilter = 1\n"
               "EnabledFCEnclosureDislocationDetection = 1\nResFeedbEnabledParameterEstimation = 1\n",
               f);
    std::fclose(f);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    tTovixAlgCoreSpeechenhIcc* ps = TovixAlgCoreSpeechenhIccInit(psRoot, nullptr, 64, 16000.0f, 8, 8, 1, 8, 1, 1);
    // rmdir removes only an empty folder, so the file goes first. Both are gone before the loop,
    // which therefore times text made from the structure in memory.
    std::remove(path.c_str());
    rmdir(pcDir);
    if (ps == nullptr)
        std::abort();
    int iChars = 0;
    {
        TovixPlotterCategory* pParent =
            new TovixPlotterCategory(QStringLiteral("Speech enhancement"), nullptr, true, nullptr);
        // The inner block ends this object's life before the category root is deleted and ps is
        // freed.
        TovixAlgstructSpeechenhIcc object(ps, pParent);
        for (auto _ : state)
        {
            // The string is built and destroyed within each iteration, so its allocation and
            // release count towards the time.
            const QString text = object.generateIniText();
            iChars = text.size();
            benchmark::DoNotOptimize(text.constData());
        }
    }
    state.counters["chars"] = iChars;
    delete getPlotterCategoryRoot();
    // ps was initialised with psRoot, so it is freed before that root is taken down.
    TovixAlgCoreSpeechenhIccFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

BENCHMARK(BM_IccIniText)->Unit(benchmark::kMillisecond);

}  // namespace
