// The core's per-frame glue with the families that are still empty stand-ins
// (the mixer, the dialog system and the hardware test are real): what the
// core itself costs per frame (routing, bypasses, profiler stamps).
// Frame 64 at 44.1 kHz: the budget is 1451 µs per frame.

#include "core/top/algcore.h"

#include "core/runtime/globals.h"
#include "core/runtime/resman.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace
{

const char* const kAllEnabled =
    "bSpeechenhEnabled = true\nbAudioenhEnabled = true\nbMixerEnabled = true\nbAmbsimEnabled = true\n"
    "bSysevalEnabled = true\nbMedsigproEnabled = true\nbUwsigproEnabled = true\nbSyssimEnabled = true\n"
    "bDialogEnabled = true\nbCtcPreEnabled = true\nbCtcPostEnabled = true\nbHwTestEnabled = true\n";

// Every channel count at iCount (the largest parameters.ini accepts is
// TOVIX_ALGCORE_MAX_CHANNELS).
std::string counts(int iCount)
{
    const char* const keys[] = {"iNumExtLspIn", "iNumAudioIn", "iNumStdMicIn", "iNumAuxMicIn", "iNumPhoneIn",
                                "iNumTtsIn", "iNumMedIn", "iNumHydIn", "iNumExtMicOut", "iNumHeadphoneOut",
                                "iNumStdLspOut", "iNumAuxLspOut", "iNumPhoneOut", "iNumRecognizerOut",
                                "iNumMedOut", "iNumProjOut", "iNumSpeechenhReferenceInternal"};
    std::string text = "iFrameshift = 64\nfSampleRate = 44100\n";
    for (const char* pcKey : keys)
        text += std::string(pcKey) + " = " + std::to_string(iCount) + "\n";
    return text;
}

// A typical large set-up: 16 microphones, 16 loudspeakers, 8 auxiliary
// channels of each kind, 4 phone channels.
std::string typicalCounts()
{
    return "iFrameshift = 64\nfSampleRate = 44100\niNumStdMicIn = 16\niNumStdLspOut = 16\niNumAuxMicIn = 8\n"
           "iNumAuxLspOut = 8\niNumPhoneIn = 4\niNumPhoneOut = 4\niNumAudioIn = 2\n";
}

void runCore(benchmark::State& state, const std::string& parameters)
{
    QTemporaryDir dir;
    char pcPath[256];
    std::snprintf(pcPath, sizeof pcPath, "%s/", dir.path().toUtf8().constData());
    tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    char* pcSaved = psGlobals->pcConfigPath;
    psGlobals->pcConfigPath = pcPath;
    {
        std::FILE* f = std::fopen((std::string(pcPath) + "parameters.ini").c_str(), "wb");
        std::fputs(parameters.c_str(), f);
        std::fclose(f);
    }
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    tTovixAlgCore* psCore = new tTovixAlgCore();
    TovixAlgCoreInit(psCore, psRoot, psRootProfiler);
    if (psCore->iInitResult != 0)
        state.SkipWithError("core init failed");
    TovixAlgCoreReset(psCore);
    for (auto _ : state)
    {
        TovixAlgCoreProcess(psCore);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = psCore->sMainParams.iNumAllSignals;
    TovixAlgCoreFree(psCore);
    TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    TovixAlgCoreSetGlobals(nullptr);
    TovixAlgCoreGetGlobals()->pcConfigPath = pcSaved;
    delete psCore;
}

void BM_AlgCoreProcessEmptyFamiliesMaxChannels(benchmark::State& state)
{
    // Without the hardware test: its cross-correlation of every input with
    // every output at the largest counts asks for a result block beyond the
    // memory manager's 1 GB, and the core refuses to start (as it should).
    std::string families = kAllEnabled;
    const std::string hwtest = "bHwTestEnabled = true\n";
    families.replace(families.find(hwtest), hwtest.size(), "bHwTestEnabled = false\n");
    runCore(state, families + counts(TOVIX_ALGCORE_MAX_CHANNELS));
}
void BM_AlgCoreProcessBypassesMaxChannels(benchmark::State& state)
{
    runCore(state, counts(TOVIX_ALGCORE_MAX_CHANNELS));
}
void BM_AlgCoreProcessEmptyFamiliesTypical(benchmark::State& state)
{
    runCore(state, std::string(kAllEnabled) + typicalCounts());
}
void BM_AlgCoreProcessBypassesTypical(benchmark::State& state)
{
    runCore(state, typicalCounts());
}

}  // namespace

BENCHMARK(BM_AlgCoreProcessEmptyFamiliesMaxChannels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlgCoreProcessBypassesMaxChannels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlgCoreProcessEmptyFamiliesTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlgCoreProcessBypassesTypical)->Unit(benchmark::kMicrosecond);
