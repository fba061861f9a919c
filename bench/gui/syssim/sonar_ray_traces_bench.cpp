// Refresh of a ray-tracing page's horizontal plot offscreen: 360 fan
// traces, 5 azimuth eigenrays, four walls and two receiver lines (371
// curves of iNumStepsXY points each, 106 in a 500 m box at 20 m steps),
// drawn from the tracer's plot view, coloured, replotted and drawn (the canvas grabbed) on a
// shown page of 1100 x 700 pixels.  The peer fills a plot of the same class, size,
// curves and points with one stored curve each, replots and draws it as
// the plot is used elsewhere (each curve change replots at once); the page
// batches its curve changes into one replot.
// Budget: 20 ms per refresh (the page refreshes every 100 ms).  Run with
// --benchmark_enable_random_interleaving=true to alternate them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "gui/syssim/sonar/sonar_ray_tracing_tab.h"
#include "plotter/static_plot_vector.h"

#include <qwt_plot_canvas.h>

namespace
{

// A ray-traced sonar simulation in the default 500 m box, made once.
tTovixAlgCoreSyssimSonarRayTracing* tracer()
{
    static tTovixAlgCoreSyssimSonarRayTracing* ps = nullptr;
    if (ps != nullptr)
        return ps;
    TovixAlgCoreResmanSetDefaults();
    char pcDir[] = "/tmp/tovix_ray_traces_benchXXXXXX";
    if (mkdtemp(pcDir) == nullptr)
        std::abort();
    static char pcFolder[256];
    std::snprintf(pcFolder, sizeof pcFolder, "%s/", pcDir);
    TovixAlgCoreGetGlobals()->pcConfigPath = pcFolder;
    const std::string path = std::string(pcFolder) + "syssim.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("SonarSimWavereaderEnabled = 0\nSonarSimChanRespSimpleChannelSimulationEnabled = 0\n"
               "SonarSimChanRespRayTracingtransmittertotargetEnabled = 0\n"
               "SonarSimChanRespRayTracingtargettoreceiverEnabled = 0\n"
               "SonarSimChanRespRayTracTrTRMaximumrangestepsize[m] = 20\n",
               f);
    std::fclose(f);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    tTovixAlgCoreSyssimSonar* psSonar =
        TovixAlgCoreSyssimSonarInit(psRoot, nullptr, psList, "SonarSim", "Sonar system simulation", 512, 1024,
                                    250000.0f, 4, 2);
    TovixAlgCoreConfigFree(psList);
    std::remove(path.c_str());
    rmdir(pcDir);
    if (psSonar == nullptr || psSonar->psChannelSim == nullptr || psSonar->psChannelSim->psRayTracTrTR == nullptr)
        std::abort();
    ps = psSonar->psChannelSim->psRayTracTrTR;
    if (ps->iNumAzimuthAngles + ps->iMaxNumAzimuthEigenrays + 6 != 371)
        std::abort();
    return ps;
}

void BM_RayTracesXyRefresh(benchmark::State& state)
{
    tTovixAlgCoreSyssimSonarRayTracing* ps = tracer();
    TabAlgstructSyssimSonarChanFreqRespRayTracing page(ps, nullptr, nullptr);
    page.resize(1100, 700);
    page.show();
    for (auto _ : state)
    {
        page.updateRayTracesXy();
        // The drawing itself (a replot only asks for it).
        benchmark::DoNotOptimize(page.xyPlot()->canvas()->grab().width());
    }
    state.counters["curves"] = page.xyPlot()->getNumberOfCurves();
    state.counters["points"] = ps->iNumStepsXY;
}

// The peer: the same plot, curves and points, each curve from one stored
// array, then the replot.
void BM_PlotCurvesReplot(benchmark::State& state)
{
    tTovixAlgCoreSyssimSonarRayTracing* ps = tracer();
    const int n = ps->iNumStepsXY, iCurves = 371;
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        x[static_cast<size_t>(k)] = 5.0f * static_cast<float>(k);
        y[static_cast<size_t>(k)] = 3.0f * static_cast<float>(k);
    }
    QWidget page;
    page.resize(1100, 700);
    TovixStaticPlotVector* p =
        new TovixStaticPlotVector(&page, 0.0f, ps->psEnvironment->pfEnvSize[0], n, iCurves, 2, false, false);
    p->setGeometry(480, 0, 600, 340);
    page.show();
    for (auto _ : state)
    {
        for (int c = 0; c < iCurves; ++c)
            p->showDataLinear(c, y.data(), x.data(), 0.0f, 1.0f, n);
        p->replot();
        benchmark::DoNotOptimize(p->canvas()->grab().width());
    }
}

BENCHMARK(BM_RayTracesXyRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotCurvesReplot)->Unit(benchmark::kMillisecond);

}  // namespace
