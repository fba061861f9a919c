// Construction of the delta-E model's resonance tabs offscreen at 48 kHz
// with 4 sensors: the mechanical resonance and the resonance curve (two
// plots of 2 fs = 96000 points per sensor each), and the model tab with
// every block and generator.  The peer builds the same plot widgets alone
// and fills them with curves of the same size, so the difference is the
// tabs' own work (pages, labels, the closed-form responses).  Budget: 1 s
// per tab.  Run with --benchmark_enable_random_interleaving=true to
// alternate them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/syssim/medical_deltae.h"
#include "gui/syssim/medical_deltae_tabs.h"
#include "plotter/static_plot_vector.h"

namespace
{

const int kDeltaeSensors = 4;
const float kDeltaeFs = 48000.0f;

void writeDeltaeFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        std::abort();
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

// A model with every block and generator, made once.
tTovixAlgCoreSyssimMedicalMesimDeltae* deltaeModel()
{
    static tTovixAlgCoreSyssimMedicalMesimDeltae* ps = nullptr;
    if (ps != nullptr)
        return ps;
    TovixAlgCoreResmanSetDefaults();
    char pcDir[] = "/tmp/tovix_deltae_tabs_benchXXXXXX";
    if (mkdtemp(pcDir) == nullptr)
        std::abort();
    static char pcFolder[256];
    std::snprintf(pcFolder, sizeof pcFolder, "%s/", pcDir);
    TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
    const std::string k = "Deltae";
    std::string text;
    for (const char* pc : {"bActive", "bLpEnabled", "bInvmagnetoEnabled", "bResEnabled", "bMechResEnabled",
                           "bAmpEnabled", "bSiggenNoiseMagEnabled", "bSiggenNoiseElectronicEnabled",
                           "bSiggenNoiseAmpEnabled"})
        text += k + pc + " = 1\n";
    const std::vector<std::string> files = {"syssim_medical_mesim_deltae.ini", "syssim_medical_mesim_deltae_res.ini",
                                            "syssim_medical_mesim_deltae_mres.ini"};
    writeDeltaeFile(pcFolder + files[0], text);
    writeDeltaeFile(pcFolder + files[1], k + "ResbActive = 1\n");
    writeDeltaeFile(pcFolder + files[2], k + "MechResbActive = 1\n");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    ps = TovixAlgCoreSyssimMedicalMesimDeltaeInit(psRoot, nullptr, k.c_str(), 480, kDeltaeFs, kDeltaeSensors);
    for (const std::string& f : files)
        std::remove((pcFolder + f).c_str());
    rmdir(pcDir);
    if (ps == nullptr || ps->psRes == nullptr || ps->psMechRes == nullptr)
        std::abort();
    return ps;
}

void BM_DeltaeResonanceTab(benchmark::State& state)
{
    tTovixAlgCoreSyssimMedicalMesimDeltae* ps = deltaeModel();
    for (auto _ : state)
    {
        TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes tab(ps->psRes, nullptr, nullptr);
        benchmark::DoNotOptimize(tab.numPoints());
    }
}

void BM_DeltaeMechResonanceTab(benchmark::State& state)
{
    tTovixAlgCoreSyssimMedicalMesimDeltae* ps = deltaeModel();
    for (auto _ : state)
    {
        TabAlgoStructureTovixSyssimMedicalMesimDeltaeMechRes tab(ps->psMechRes, nullptr, nullptr);
        benchmark::DoNotOptimize(tab.numPoints());
    }
}

// The peer: the same plots (two curves each), filled with curves of the
// same length.
void BM_DeltaeResonancePlotsAlone(benchmark::State& state)
{
    const int n = static_cast<int>(2.0f * kDeltaeFs);
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        x[static_cast<size_t>(k)] = 10.0 + k * (0.5 * kDeltaeFs - 10.0) / (n - 1);
        y[static_cast<size_t>(k)] = 1e-6 / (1.0 + 1e-2 * (x[static_cast<size_t>(k)] - 7372.0) *
                                                      (x[static_cast<size_t>(k)] - 7372.0));
    }
    for (auto _ : state)
    {
        QWidget page;
        for (int i = 0; i < 2 * kDeltaeSensors; ++i)
        {
            TovixStaticPlotVector* p = new TovixStaticPlotVector(&page, 10.0f, 0.5f * kDeltaeFs, n, 2, 2, false, true);
            p->showCurve(0, y.data(), x.data(), n);
        }
        benchmark::DoNotOptimize(page.children().size());
    }
}

void BM_DeltaeModelTab(benchmark::State& state)
{
    tTovixAlgCoreSyssimMedicalMesimDeltae* ps = deltaeModel();
    for (auto _ : state)
    {
        TabAlgoStructureTovixSyssimMedicalMesimDeltae tab(ps, nullptr, nullptr);
        benchmark::DoNotOptimize(tab.tabs());
    }
}

}  // namespace

BENCHMARK(BM_DeltaeResonanceTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeltaeMechResonanceTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeltaeResonancePlotsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeltaeModelTab)->Unit(benchmark::kMillisecond);
