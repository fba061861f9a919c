// Per-frame plot capture: 8 shown scenarios of 4 channels each (two 64-sample
// time signals and two 513-bin spectra in dB per scenario, each scenario
// showing time, spectrum and subband history), one window per scenario, 64
// samples per frame at 44.1 kHz.  Target: under 20 us per frame.  Also
// counts heap allocations during the capture (there must be none).

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/pal/pal_primitives.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"

namespace
{
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace
{
struct Setup
{
    tTovixAlgCoreMemManagement* psMem = nullptr;
    std::vector<std::unique_ptr<TovixPlotterSettings>> windows;
    std::vector<std::unique_ptr<TovixPlotterCategory>> trees;

    Setup()
    {
        psMem = TovixAlgCoreMemmanInit(nullptr, "Bench", "Plot capture benchmark");
        void* time = nullptr;
        void* spec = nullptr;
        TovixAlgCoreMemmanAlloc2D(&time, 4, 64, sizeof(float), "ppfTime", psMem);
        TovixAlgCoreMemmanAlloc2D(&spec, 4, 513, sizeof(tTovixAlgCoreComplex), "ppcSpec", psMem);
        TovixAlgCoreSalAddSignal(time, psMem, "ppfTime", "Time", 44100.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                 {{TOVIX_SAL_AXIS_CHANNEL, 4}, {TOVIX_SAL_AXIS_SAMPLE, 64}});
        TovixAlgCoreSalAddSignal(spec, psMem, "ppcSpec", "Spectra", 44100.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                 {{TOVIX_SAL_AXIS_CHANNEL, 4}, {TOVIX_SAL_AXIS_SUBBAND, 513}});
        float** ppf = static_cast<float**>(time);
        tTovixAlgCoreComplex** ppc = static_cast<tTovixAlgCoreComplex**>(spec);
        for (int r = 0; r < 4; r++)
        {
            for (int i = 0; i < 64; i++)
                ppf[r][i] = 0.001f * static_cast<float>(i + r);
            for (int k = 0; k < 513; k++)
                ppc[r][k] = {0.01f * static_cast<float>(k + 1), 0.5f};
        }
        TovixPlotterScenario* t = new TovixPlotterScenario("Bench", nullptr, true, nullptr);
        t->addSignal(psMem, time);
        t->addSignal(psMem, spec);
        t->addChannel();
        t->distributeSignals(2, 0, 1);  // time[0], spec[0], time[1], spec[1]
        for (int w = 0; w < 8; w++)
        {
            trees.emplace_back(cloneCategoryTree(getPlotterCategoryRoot()));
            auto* s = static_cast<TovixPlotterScenario*>(trees.back().get());
            windows.emplace_back(new TovixPlotterSettings("plotter_bench.ini"));
            TovixPlotterSettings* settings = windows.back().get();
            settings->setup(nullptr, 64, 44100.0f);
            s->setSettings(settings);
            s->addChannel();
            s->distributeSignals(2, 0, 1);
            settings->setCurrentScenario(s);  // derived kinds 7: time, spectrum, subband history
            registerPlotterWindow(settings);
        }
    }
    ~Setup()
    {
        for (auto& w : windows)
        {
            unregisterPlotterWindow(w.get());
            w->setCurrentScenario(nullptr);
        }
        trees.clear();
        windows.clear();
        delete getPlotterCategoryRoot();
        TovixAlgCoreMemmanSetLeakReport(psMem, 0);
        TovixAlgCoreMemmanDeinit(psMem);
    }
};

void BM_CapturePlotData(benchmark::State& state)
{
    QTemporaryDir dir;
    Setup setup;
    capturePlotData();
    const long before = g_allocations.load();
    for (auto _ : state)
        capturePlotData();
    state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
}
BENCHMARK(BM_CapturePlotData)->Name("BM_CapturePlotData/ours")->Unit(benchmark::kMicrosecond);

// The same on the SSE2 build of the dB loops (every x86-64 CPU); the loops
// pick the instruction set the vector layer has in force.
void BM_CapturePlotDataSse2(benchmark::State& state)
{
    const int isa = TovixPalGetIsa();
    TovixPalLimitIsa(TOVIX_PAL_ISA_SSE2);
    BM_CapturePlotData(state);
    TovixPalLimitIsa(isa);
}
BENCHMARK(BM_CapturePlotDataSse2)->Name("BM_CapturePlotData/ours_sse2")->Unit(benchmark::kMicrosecond);

// The floor: copying the same bytes (8 x (2 x 64 floats + 2 x 513 complex)).
void BM_CopyFloor(benchmark::State& state)
{
    std::vector<float> src(8 * (2 * 64 + 2 * 513 * 2), 1.0f);
    std::vector<double> dst(src.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < src.size(); i++)
            dst[i] = src[i];
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_CopyFloor)->Name("BM_CapturePlotData/copy_floor")->Unit(benchmark::kMicrosecond);
}  // namespace
