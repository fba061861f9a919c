// Refresh ticks of the live plotter's views on the GUI thread, offscreen:
// the curve view with 8 channels of 8192 time points (target: under 15 ms
// per tick; the tick runs every 50 ms), against a replot without the display
// copy; and the colour view with 8 spectrogram channels of 600 x 200 pixels
// (one 5 s history of 513-bin spectra each; the tick runs every 100 ms),
// against filling a QImage of the same pixels straight from the matrices
// through the map's 256-colour table.

#include <benchmark/benchmark.h>

#include <qwt_plot.h>

#include <QApplication>
#include <QGraphicsView>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <qwt_color_map.h>

#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "plotter/plot_qwt_xy.h"
#include "plotter/plot_qwt_xyc.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"

namespace
{
// One scenario of 8 channels on one signal, prepared and captured for a
// full window.
struct ViewSetup
{
    tTovixAlgCoreMemManagement* psMem = nullptr;
    std::unique_ptr<TovixPlotterSettings> settings;
    TovixPlotterScenario* scenario = nullptr;

    explicit ViewSetup(bool spectrogram)
    {
        psMem = TovixAlgCoreMemmanInit(nullptr, "Bench", "Plotter view benchmark");
        void* pv = nullptr;
        const int columns = spectrogram ? 513 : 64;
        TovixAlgCoreMemmanAlloc2D(&pv, 1, columns, spectrogram ? sizeof(tTovixAlgCoreComplex) : sizeof(float),
                                  spectrogram ? "ppcSpec" : "ppfTime", psMem);
        TovixAlgCoreSalAddSignal(pv, psMem, spectrogram ? "ppcSpec" : "ppfTime", "Signal", 44100.0f, 64,
                                 TOVIX_SAL_KIND_SIGNAL, spectrogram ? TOVIX_SAL_TYPE_COMPLEX : TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR,
                                 spectrogram ? TOVIX_SAL_DOMAIN_FREQUENCY : TOVIX_SAL_DOMAIN_TIME,
                                 {{TOVIX_SAL_AXIS_CHANNEL, 1},
                                  {spectrogram ? TOVIX_SAL_AXIS_SUBBAND : TOVIX_SAL_AXIS_SAMPLE, columns}});
        settings.reset(new TovixPlotterSettings(QStringLiteral("plotter_bench.ini")));
        settings->setup(nullptr, 64, 44100.0f);
        scenario = new TovixPlotterScenario("Bench", nullptr, false, nullptr);
        scenario->addSignal(psMem, pv);
        scenario->setPlotSetting(spectrogram ? TOVIX_PLOT_KIND_SPECTROGRAM : TOVIX_PLOT_KIND_TIME);
        scenario->setSettings(settings.get());
        for (int i = 0; i < 7; i++)
            scenario->addChannel();
        for (int c = 0; c < 8; c++)
        {
            scenario->setChannelSignal(c, 0);
            scenario->setChannelActive(c, true);
        }
        settings->setCurrentScenario(scenario);
        settings->setPlottingEnabled(1);
        for (int f = 0; f < 3445; f++)
        {
            if (spectrogram)
            {
                tTovixAlgCoreComplex* row = static_cast<tTovixAlgCoreComplex**>(pv)[0];
                for (int k = 0; k < 513; k++)
                    row[k] = {static_cast<float>(1e-3 + std::fabs(std::sin(0.01 * f * k))), 0.0f};
            }
            else
            {
                float* row = static_cast<float**>(pv)[0];
                for (int i = 0; i < 64; i++)
                    row[i] = static_cast<float>(0.15 * std::sin(2.0 * M_PI * 100.0 * (f * 64 + i) / 44100.0));
            }
            scenario->capture();
        }
    }
    ~ViewSetup()
    {
        settings->setCurrentScenario(nullptr);
        settings.reset();
        delete scenario;
        TovixAlgCoreMemmanSetLeakReport(psMem, 0);
        TovixAlgCoreMemmanDeinit(psMem);
    }
};

void BM_CurveViewRefresh(benchmark::State& state, bool copyToo)
{
    ViewSetup setup(false);
    TovixPlotterGuiPlotQwtXy view(setup.settings.get(), TOVIX_PLOT_KIND_TIME);
    view.start();
    view.widget()->resize(800, 400);
    view.setVisible(true);
    QApplication::processEvents();
    for (auto _ : state)
    {
        if (copyToo)
            view.refresh();
        else
            view.plot()->replot();
        view.plot()->canvas()->repaint();  // paint now, not at the next event loop turn
    }
    state.SetLabel(copyToo ? "copy + replot" : "replot only");
}
BENCHMARK_CAPTURE(BM_CurveViewRefresh, ours, true)->Name("BM_CurveViewRefresh/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CurveViewRefresh, replot_only, false)
    ->Name("BM_CurveViewRefresh/replot_only")
    ->Unit(benchmark::kMillisecond);

void BM_ColourViewRefresh(benchmark::State& state)
{
    ViewSetup setup(true);
    TovixPlotterGuiPlotQwtXyc view(setup.settings.get(), TOVIX_PLOT_KIND_SPECTROGRAM);
    view.start();
    view.widget()->resize(700, 8 * 260);
    view.setVisible(true);
    QApplication::processEvents();
    for (auto _ : state)
    {
        view.refresh();
        for (int i = 0; i < view.numSlots(); i++)
            view.plot(i)->canvas()->repaint();
    }
}
// The spectrogram renders on threads of its own: wall time.
BENCHMARK(BM_ColourViewRefresh)->Name("BM_ColourViewRefresh/ours")->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor: 8 images of 600 x 200 pixels, each pixel the nearest cell of
// the matrix through the same colour map.
void BM_ColourDirectImageFill(benchmark::State& state)
{
    ViewSetup setup(true);
    int A = 0, B = 0;
    setup.settings->getColorDimensions(&A, &B);
    const double* matrix = setup.settings->getChannelMatrix(0);
    std::unique_ptr<QwtLinearColorMap> map(TovixPlotterGuiPlotQwtXyc::newColorMap(0));
    const QwtInterval z(-60.0, 20.0);
    const QVector<QRgb> table = map->colorTable(z);
    QImage image(600, 200, QImage::Format_ARGB32);
    for (auto _ : state)
    {
        for (int c = 0; c < 8; c++)
            for (int y = 0; y < 200; y++)
            {
                const int column = static_cast<int>((199 - y) * (B - 1) / 199.0 + 0.5);
                QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < 600; x++)
                {
                    const int row = static_cast<int>(x * (A - 1) / 599.0 + 0.5);
                    line[x] = table[map->colorIndex(z, matrix[static_cast<size_t>(row) * B + column])];
                }
            }
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ColourDirectImageFill)
    ->Name("BM_ColourViewRefresh/direct_image_fill")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace
