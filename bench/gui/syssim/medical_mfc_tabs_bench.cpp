// Construction of the MFC model's tabs offscreen at 44.1 kHz with 4
// sensors: the mechanical resonance tab (two plots of 2 fs = 88200 points
// per sensor), the magnetostriction tab and the model tab with every block
// and generator.  The peer builds the resonance tab's plot widgets alone and
// fills them with curves of the same size, so the difference is the tab's
// own work (pages, labels, the closed-form responses).  Budget: 1 s per tab.
// Run with --benchmark_enable_random_interleaving=true to alternate them.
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
#include "core/syssim/medical_mfc.h"
#include "gui/syssim/medical_mfc_nlmagneto_tab.h"
#include "gui/syssim/medical_mfc_res_tab.h"
#include "gui/syssim/medical_mfc_tab.h"
#include "plotter/static_plot_vector.h"

namespace
{

const int kSensors = 4;
const float kFs = 44100.0f;

// A model with every block and generator, made once.
tTovixAlgCoreSyssimMedicalMesimMfc* model()
{
    static tTovixAlgCoreSyssimMedicalMesimMfc* ps = nullptr;
    if (ps != nullptr)
        return ps;
    TovixAlgCoreResmanSetDefaults();
    char pcDir[] = "/tmp/tovix_mfc_tabs_benchXXXXXX";
    if (mkdtemp(pcDir) == nullptr)
        std::abort();
    static char pcFolder[256];
    std::snprintf(pcFolder, sizeof pcFolder, "%s/", pcDir);
    TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
    const std::string k = "Mfc";
    std::string text;
    for (const char* pc : {"bActive", "bNlmagnetoEnabled", "bResEnabled", "bAmpEnabled", "bSiggenNoiseMagEnabled",
                           "bSiggenNoiseElectronicEnabled", "bSiggenNoiseAmpEnabled", "bSiggenNoiseStressEnabled"})
        text += k + pc + " = 1\n";
    const std::string path = std::string(pcFolder) + "syssim_medical_mesim_mfc.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    ps = TovixAlgCoreSyssimMedicalMesimMfcInit(psRoot, nullptr, k.c_str(), 441, kFs, kSensors);
    std::remove(path.c_str());
    rmdir(pcDir);
    if (ps == nullptr || ps->psRes == nullptr)
        std::abort();
    return ps;
}

void BM_ResonanceTab(benchmark::State& state)
{
    tTovixAlgCoreSyssimMedicalMesimMfc* ps = model();
    for (auto _ : state)
    {
        TabAlgoStructureTovixSyssimMedicalMesimMfcRes tab(ps->psRes, nullptr, nullptr);
        benchmark::DoNotOptimize(tab.numPoints());
    }
}

// The peer: the same plots, filled with curves of the same length.
void BM_ResonancePlotsAlone(benchmark::State& state)
{
    const int n = static_cast<int>(2.0f * kFs);
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        x[static_cast<size_t>(k)] = 10.0 + k * (0.5 * kFs - 10.0) / (n - 1);
        y[static_cast<size_t>(k)] = 1e-3 / (1.0 + 1e-4 * (x[static_cast<size_t>(k)] - 1000.0) *
                                                      (x[static_cast<size_t>(k)] - 1000.0));
    }
    for (auto _ : state)
    {
        QWidget page;
        for (int i = 0; i < 2 * kSensors; ++i)
        {
            TovixStaticPlotVector* p = new TovixStaticPlotVector(&page, 10.0f, 0.5f * kFs, n, 2, 2, false, true);
            p->showCurve(0, y.data(), x.data(), n);
        }
        benchmark::DoNotOptimize(page.children().size());
    }
}

void BM_MagnetostrictionTab(benchmark::State& state)
{
    tTovixAlgCoreSyssimMedicalMesimMfc* ps = model();
    for (auto _ : state)
    {
        TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto tab(ps->psNlmagneto, nullptr, nullptr);
        benchmark::DoNotOptimize(tab.xMax());
    }
}

void BM_ModelTab(benchmark::State& state)
{
    tTovixAlgCoreSyssimMedicalMesimMfc* ps = model();
    for (auto _ : state)
    {
        TabAlgoStructureTovixSyssimMedicalMesimMfc tab(ps, nullptr, nullptr);
        benchmark::DoNotOptimize(tab.tabs());
    }
}

BENCHMARK(BM_ResonanceTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResonancePlotsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagnetostrictionTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelTab)->Unit(benchmark::kMillisecond);

}  // namespace
