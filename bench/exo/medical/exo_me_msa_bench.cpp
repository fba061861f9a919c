// One replay tick of the multi-sensor analysis on the GUI thread, offscreen:
// the flux map of an 8 x 8 grid drawn at 400 x 300 pixels (sensor values
// for the tick, then the spectrogram rendered and painted, as a grab of the
// plot's canvas does), against a direct fill of a QImage of the same pixels
// from the sensor grid through the same colour map; the arrow map's redraw
// of the 8 x 8 Z grid at interpolation factor 5 and additional factor 5 (961
// arrows, 16,129 cells); and a whole tick: three flux maps and the arrow
// map.  Target: a whole tick below 15 ms.  The same tick through the
// results views themselves: the 1D view with its three maps shown and the
// arrow-map view, each ticked by its replay timer (time plot, markers and
// maps), then their views rendered as the screen would.  Interleave the
// runs with --benchmark_enable_random_interleaving=true.

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QImage>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <qwt_plot_canvas.h>
#include <qwt_plot_spectrogram.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/datafile.h"
#include "core/runtime/globals.h"
#include "exo/medical/exo_me_msa_maths.h"
#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_result_cam.h"
#include "exo/medical/exo_me_msa_result_xyc.h"
#include "exo/medical/exo_me_msa_results_current.h"

namespace
{
const int kN = 8;
const int kLength = 256;

// Parameters with three 8 x 8 grids whose beats are smooth field patterns
// (files written by the data-file writer into a folder of their own).
struct MsaBenchSetup
{
    QTemporaryDir dir;
    char pcConfig[256];
    tTovixAlgCoreCardioAveraging avg{};
    std::unique_ptr<TovixExoMeMsaParams> params;

    MsaBenchSetup()
    {
        std::snprintf(pcConfig, sizeof pcConfig, "%s/", dir.path().toUtf8().constData());
        TovixAlgCoreGetGlobals()->pcConfigPath = pcConfig;
        avg.iNumMeChannels = 4;
        avg.iNumEcgChannels = 1;
        avg.iAveragedBufferLength = kLength;
        std::string ini = "FileiDataLength = " + std::to_string(kLength) + "\r\n";
        float beat[kLength];
        float* rows[1] = {beat};
        const int sizes[2] = {1, kLength};
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < kN * kN; ++k)
            {
                const double x = k % kN - 3.5, y = k / kN - 3.5 + v;
                for (int i = 0; i < kLength; ++i)
                    beat[i] = float(40.0 * std::sin(0.7 * x + 0.4 * y + 0.05 * i) * std::exp(-0.02 * (x * x + y * y)));
                const std::string name = dir.filePath(QStringLiteral("s%1_%2.tvb").arg(v).arg(k)).toStdString();
                tTovixAlgCoreTvbFileInfo* psInfo = TovixAlgCoreTvbWriterOpen(name.c_str(), nullptr, 2, 2, 4, sizes,
                                                                             nullptr);
                TovixAlgCoreTvbWriterWrite(psInfo, rows, 0);
                TovixAlgCoreTvbWriterClose(psInfo, nullptr);
                ini += exoMeMsaSensorFileKey(v, k).toStdString() + " = \"" + name + "\"\r\n";
            }
        FILE* f = std::fopen(dir.filePath(QStringLiteral("exo.ini")).toUtf8().constData(), "wb");
        std::fwrite(ini.data(), 1, ini.size(), f);
        std::fclose(f);
        params = std::make_unique<TovixExoMeMsaParams>(&avg, nullptr);
        for (int v = 0; v < 3; ++v)
            params->performNewGrid(50, 37, kN, kN, v);
    }
};

MsaBenchSetup& setup()
{
    static MsaBenchSetup* ps = new MsaBenchSetup();  // lives to the end of the program
    return *ps;
}

float tickFraction(int64_t iTick)
{
    return float(iTick % 200) / 200.0f;
}

void renderFluxMap(TovixExoMeMsaResultXYC& map, float f)
{
    map.setTime(f);
    benchmark::DoNotOptimize(map.plot()->canvas()->grab());
}

void BM_FluxMapTick(benchmark::State& state)
{
    int iInterpolation = 1;
    TovixExoMeMsaResultXYC map(&iInterpolation, setup().params.get(), 50, 37, kN, kN, 2);
    map.plot()->resize(400 + 80, 300);
    int64_t t = 0;
    for (auto _ : state)
        renderFluxMap(map, tickFraction(t++));
}
BENCHMARK(BM_FluxMapTick)->Unit(benchmark::kMillisecond);

void BM_FluxMapDirectImageFill(benchmark::State& state)
{
    const ColorMapMe colours;
    const QwtInterval z(-50.0, 50.0);
    QImage image(400, 300, QImage::Format_ARGB32);
    double values[kN * kN];
    int64_t t = 0;
    for (auto _ : state)
    {
        const float f = tickFraction(t++);
        for (int k = 0; k < kN * kN; ++k)
            values[k] = setup().params->getSensorValue(k, f, 2);
        for (int py = 0; py < 300; ++py)
        {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(py));
            const double y = kN - 0.5 - (py + 0.5) * kN / 300.0;
            for (int px = 0; px < 400; ++px)
                line[px] = colours.rgb(z, exoMeMsaFluxValue(values, kN, kN, -0.5 + (px + 0.5) * kN / 400.0, y, 1));
        }
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_FluxMapDirectImageFill)->Unit(benchmark::kMillisecond);

void BM_ArrowMapRedraw(benchmark::State& state)
{
    TovixExoMeMsaResultCAM cam(setup().params.get(), 50, 37, 5, 5, 0.5);
    cam.buildGrid(kN, kN, 50, 37);
    int64_t t = 0;
    for (auto _ : state)
        cam.redraw(tickFraction(t++));
    state.counters["arrows"] = double(cam.mvArrows.size());
    state.counters["cells"] = double(cam.mvCells.size());
}
BENCHMARK(BM_ArrowMapRedraw)->Unit(benchmark::kMillisecond);

// A whole tick: the X, Y and Z flux maps and the arrow map.
void BM_WholeReplayTick(benchmark::State& state)
{
    int iInterpolation = 1;
    std::unique_ptr<TovixExoMeMsaResultXYC> maps[3];
    for (int v = 0; v < 3; ++v)
    {
        maps[v] = std::make_unique<TovixExoMeMsaResultXYC>(&iInterpolation, setup().params.get(), 50, 37, kN, kN, v);
        maps[v]->plot()->resize(400 + 80, 300);
    }
    TovixExoMeMsaResultCAM cam(setup().params.get(), 50, 37, 5, 5, 0.5);
    cam.buildGrid(kN, kN, 50, 37);
    int64_t t = 0;
    for (auto _ : state)
    {
        const float f = tickFraction(t++);
        for (auto& m : maps)
            renderFluxMap(*m, f);
        cam.redraw(f);
    }
}
BENCHMARK(BM_WholeReplayTick)->Unit(benchmark::kMillisecond);

// The whole tick through the views: each view's timer event, then every
// shown space-domain view rendered.
void BM_ResultsViewsReplayTick(benchmark::State& state)
{
    TovixExoMeMsaResultsCurrent flux(setup().params.get(), nullptr, false, false, nullptr);
    TovixExoMeMsaResultsCurrent arrows(setup().params.get(), nullptr, false, true, nullptr);
    // Second argument: the arrow map's interpolation and background factor
    // (5: 961 arrows and 16,129 cells; 1, the default: 49 of each).
    arrows.mpFactor->setValue(static_cast<int>(state.range(1)));
    arrows.mpAdditionalFactor->setValue(static_cast<int>(state.range(1)));
    arrows.mpArrowLength->setValue(0.5);
    for (int v = 0; v < 3; ++v)
    {
        flux.performNewGrid(50, 37, kN, kN, v);
        flux.performNewGridPos(300, 250, v);
        flux.mpDimension[v]->click();
    }
    arrows.performNewGrid(50, 37, kN, kN, 2);
    arrows.performNewGridPos(300, 250, 2);
    for (TovixExoMeMsaResultsCurrent* p : {&flux, &arrows})
    {
        p->mpSpeed->setValue(100);
        p->mpStartTime->setValue(-1000);
        p->mpStopTime->setValue(1000);
        p->resize(1280, 900);
        p->show();
        p->mpStart->click();
    }
    QCoreApplication::processEvents();
    // First argument: which views take part (1 the flux maps, 2 the arrow map, 3
    // both), 4 added: the ticks only, without rendering the views.
    const int64_t iWhich = state.range(0);
    std::vector<TovixExoMeMsaResultsCurrent*> views;
    if (iWhich & 1)
        views.push_back(&flux);
    if (iWhich & 2)
        views.push_back(&arrows);
    const bool bRender = (iWhich & 4) == 0;
    for (auto _ : state)
    {
        for (TovixExoMeMsaResultsCurrent* p : views)
        {
            QTimerEvent tick(p->miTimerId);
            QCoreApplication::sendEvent(p, &tick);
            for (QGraphicsView* pView : p->mvViews)
                if (bRender && pView->isVisible())
                    benchmark::DoNotOptimize(pView->viewport()->grab());
        }
    }
    state.counters["views"] = double(flux.mvViews.size() + arrows.mvViews.size());
    state.counters["arrows"] = double(arrows.mpCamMap->mvArrows.size());
    state.counters["cells"] = double(arrows.mpCamMap->mvCells.size());
}
BENCHMARK(BM_ResultsViewsReplayTick)
    ->Args({3, 5})
    ->Args({1, 5})
    ->Args({2, 5})
    ->Args({7, 5})
    ->Args({3, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);
}  // namespace
