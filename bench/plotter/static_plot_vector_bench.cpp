// Response evaluation of the static plots, run on user actions in the tabs:
// the biquad tab's 2048-point logarithmic grid (level and group delay of a
// cascade of 4 and 10 sections, curves handed to Qwt included, the hidden
// plot not painted) and the converter plot's 8000 points.  Target: well
// under 20 ms per evaluation.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

#include "core/common/biquad.h"
#include "core/common/sampleratecon.h"
#include "core/runtime/memman.h"
#include "plotter/plot_biquad_src.h"
#include "plotter/static_plot_vector.h"

namespace
{

void BM_BiquadResponse(benchmark::State& state)
{
    tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(nullptr, "Bench", "Response benchmark");
    tTovixAlgCoreCommonBiquad* ps = TovixAlgCoreCommonBiquadInit(psMem, nullptr, nullptr, "Bench", 64, 48000.0f, 1,
                                                                 static_cast<int>(state.range(0)),
                                                                 TOVIX_BIQUAD_BANDPASS, 300.0f, 3400.0f);
    TovixStaticPlotVector plot(nullptr, 1.0f, 24000.0f, 2048, 2, 1, false, true);
    for (auto _ : state)
        plot.computeBiquadFreqResponse(ps, 1, 0, 0, 0);
    TovixAlgCoreCommonBiquadFree(ps);
    TovixAlgCoreMemmanDeinit(psMem);
}
BENCHMARK(BM_BiquadResponse)->Name("BM_BiquadResponse/ours")->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_SrcResponse(benchmark::State& state)
{
    tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(nullptr, "Bench", "Response benchmark");
    tTovixAlgCoreCommonSampleratecon* ps =
        TovixAlgCoreCommonSamplerateconInit(psMem, nullptr, 128, 64, 32000.0f, 16000.0f, 1, 1, 0);
    PlotBiQuadSrc plot(ps->fSampleRateHigh, ps->ppfFilterNumerator, ps->ppfFilterDenominator, ps->iNumBiquads);
    for (auto _ : state)
        plot.updatePlot();
    TovixAlgCoreCommonSamplerateconFree(ps);
    TovixAlgCoreMemmanDeinit(psMem);
}
BENCHMARK(BM_SrcResponse)->Name("BM_SrcResponse/ours/8000")->Unit(benchmark::kMillisecond);

}  // namespace
