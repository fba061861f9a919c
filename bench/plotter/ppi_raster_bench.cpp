// The plan position indicator's per-tick costs, offscreen:
//   BM_PpiRaster          the raster of an 800 x 800 canvas over 2000 x 61
//                         cells on 2 threads, read through the per-pixel
//                         table of cells and weights that the plot keeps
//                         per geometry, beside the peer that asks value()
//                         for every pixel (angle, radius and cells found
//                         anew); both fill the same image on the same 2
//                         threads, in alternating order every turn; the
//                         table's build (with one render) is a counter;
//   BM_PpiAutoIntensity   the automatic scaling's pass over 5 frames of
//                         2000 x 61 (the multiple-PPI step);
//   BM_PpiOverlays        300 contacts on 5 plots (markers rebuilt);
//   BM_DecisionData       the decision plot's copy from the main control
//                         unit's published set and its arrays, one tick.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QThreadPool>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <qwt_color_map.h>

#include "core/runtime/memman.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "plotter/decision_plot.h"
#include "plotter/plot_polar_spectrogram.h"
#include "plotter/sonar_display_snapshot.h"

namespace
{
const int kRows = 2000, kCols = 61, kSize = 800;

struct Scene
{
    TovixSonarDisplaySnapshot snap{6, kRows, kCols};
    std::unique_ptr<TovixPlotPolarSpectrogram> plot;
    Scene()
    {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> v(0.0f, 100.0f);
        for (int f = 0; f < 6; ++f)
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c)
                    snap.frames()[f][r][c] = v(rng);
        plot.reset(new TovixPlotPolarSpectrogram(nullptr, snap.frames(), snap.contacts(), snap.numContactsAddress(),
                                                 kRows, kCols, 120.0f, 1500.0f, 100.0f, 1.0f));
        plot->resize(kSize, kSize);
        plot->canvas()->resize(kSize, kSize);
        plot->spectrogram()->setRenderThreadCount(2);
    }
};

void BM_PpiRaster(benchmark::State& state)
{
    Scene scene;
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    const QRect rect = scene.plot->canvas()->contentsRect();
    TovixPlotPolarSpectrogramRaster* raster = scene.plot->spectrogram();
    // The table's build: a render right after each of a few zoom changes.
    double build = 0;
    for (int k = 0; k < 3; ++k)
    {
        scene.plot->zoom(QwtPointPolar(M_PI, 700.0), 0.5 + 0.1 * k);
        const auto s = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(raster->renderImage(scene.plot.get(), rect).bits());
        build += std::chrono::duration<double>(std::chrono::steady_clock::now() - s).count();
    }
    scene.plot->unzoom();
    double ours = 0, peer = 0;
    long differing = 0;
    int turns = 0;
    for (auto _ : state)
    {
        QImage a, b;
        for (int k = 0; k < 2; ++k)
        {
            const bool oursNow = (turns + k) % 2 == 0;
            const auto s = std::chrono::steady_clock::now();
            if (oursNow)
                a = raster->renderImage(scene.plot.get(), rect);
            else
                b = raster->TovixPolarSpectrogram::renderImage(scene.plot.get(), rect);
            (oursNow ? ours : peer) += std::chrono::duration<double>(std::chrono::steady_clock::now() - s).count();
        }
        state.SetIterationTime(0.5 * (ours + peer) / double(turns + 1));
        if (turns == 0)
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    differing += a.pixel(x, y) != b.pixel(x, y);
        ++turns;
    }
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    // The first turn of ours built the table of the whole view.
    state.counters["table_ms_per_plot"] = 1e3 * ours / turns;
    state.counters["per_pixel_ms_per_plot"] = 1e3 * peer / turns;
    state.counters["per_pixel_over_table"] = ours > 0 ? peer / ours : 0;
    state.counters["table_build_and_render_ms"] = 1e3 * build / 3;
    state.counters["pixels_differing"] = double(differing);
}

void BM_PpiAutoIntensity(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        scene.plot->updateAutoIntensityMultiPpi(5);
        benchmark::DoNotOptimize(scene.plot->dataIntensityMaxMultiPpi());
    }
}

void BM_PpiOverlays(benchmark::State& state)
{
    TovixSonarDisplaySnapshot snap(2, 10, 10);
    std::vector<tTovixAlgCoreSonarContactData> contacts(300);
    std::mt19937 rng(2);
    for (auto& c : contacts)
    {
        c.fAzimuth = float(int(rng() % 120u) - 60);
        c.fRange = float(rng() % 1500u);
    }
    tTovixAlgCoreSonarDetectionSet set = {};
    set.psContactData = contacts.data();
    set.iNumContacts = 300;
    snap.copySet(&set);
    std::vector<std::unique_ptr<TovixPlotPolarSpectrogram>> plots;
    for (int i = 0; i < 5; ++i)
    {
        plots.emplace_back(new TovixPlotPolarSpectrogram(nullptr, snap.frames(), snap.contacts(),
                                                         snap.numContactsAddress(), 10, 10, 120.0f, 1500.0f, 100.0f,
                                                         1.0f));
        plots.back()->setShowContacts(true);
        plots.back()->setAutoIntensityScaling(false);
    }
    for (auto _ : state)
        for (auto& p : plots)
            p->refreshOverlays(false, 1);
}
}  // namespace

BENCHMARK(BM_PpiRaster)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PpiAutoIntensity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PpiOverlays)->Unit(benchmark::kMicrosecond);

namespace
{
// The decision plot's data per tick (101 x 73 cells): the copy taken from
// the set the main control unit published (the sonar's default map), the
// rating surface and the area of interest rebuilt and handed to their
// proxies (no graph: the GL upload is not part of it).
void BM_DecisionData(benchmark::State& state)
{
    tTovixAlgCoreMemManagement* root = TovixAlgCoreMemmanInit(nullptr, "Bench", "Decision plot benchmark");
    tTovixAlgCoreSonarMctrlUnit* unit =
        TovixAlgCoreSonarMctrlUnitInit(root, nullptr, 64, 44100.0f, 0.0f, 500.0f, 500.0f, 5.0f, 101, -180.0f, 180.0f,
                                       360.0f, 5.0f, 73, 90.0f, 90.0f, 0.0f, 1.0f, 1, 9, 3, 3, 9, 10.0f, 22.5f);
    if (unit == nullptr)
    {
        state.SkipWithError("main control unit not created");
        return;
    }
    TovixDecisionDisplayCopy copy;
    QtDataVisualization::QSurfaceDataProxy mapProxy, areaProxy;
    for (auto _ : state)
    {
        copy.take(unit);
        mapProxy.resetArray(TovixDecisionPlotWidget::surfaceArray(copy, 0, 101, 73, 5.0f, 5.0f));
        areaProxy.resetArray(TovixDecisionPlotWidget::areaArray(*mapProxy.array(), QPoint(40, 2), 6, 5));
    }
    TovixAlgCoreSonarMctrlUnitFree(unit);
    TovixAlgCoreMemmanDeinit(root);
}
}  // namespace

BENCHMARK(BM_DecisionData)->Unit(benchmark::kMicrosecond);
