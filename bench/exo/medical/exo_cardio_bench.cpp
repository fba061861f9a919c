// One 100 ms tick of the cardio window, offscreen and shown whole, with full
// histories (2,000 beats, defaults K = 8, L = 2,000): the panels re-read the
// R-wave analysis and the plots are painted.  Runs:
// - CardioTickAllIntervals: every interval checked, so the Poincare plot and
//   the tachogram each rebuild and draw N_0 + ... + N_7 = 9,000 points, the
//   histogram 8 x 140 bars;
// - CardioTickFirstInterval: the start-up choice (only the newest 250);
// - CardioPointsOnly: the same points and measure texts built by the shared
//   interval helpers without any widget, the floor a tick cannot go below.
// Target: CardioTickAllIntervals below 30 ms.  Interleave the runs with
// --benchmark_enable_random_interleaving=true.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "core/common/histogram.h"
#include "core/medsigpro/cardio.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_intervals.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/top/algcore.h"
#include "exo/medical/exo_cardio.h"
#include "exo/medical/exo_cardio_panels.h"

namespace
{
// The chain with the real R-wave analysis whose histograms hold 2,000 beats
// (RR = 0.8 s + 0.05 sin(2 pi 0.25 t) + noise) and whose measures are
// computed once.
struct CardioBenchSetup
{
    QTemporaryDir dir;
    char pcConfig[256];
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProf = nullptr;
    tTovixAlgCore core{};
    tTovixAlgCoreMedsigpro med{};
    tTovixAlgCoreCardio cardio{};
    tTovixAlgCoreCardioSigpro sigpro{};
    tTovixAlgCoreCardioFeatureextraction feat{};
    tTovixAlgCoreCardioRwaveanalysis* psRwave = nullptr;

    CardioBenchSetup()
    {
        std::snprintf(pcConfig, sizeof pcConfig, "%s/", dir.path().toUtf8().constData());
        TovixAlgCoreGetGlobals()->pcConfigPath = pcConfig;
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psProf = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        psRwave = TovixAlgCoreCardioRwaveanalysisInit(psRoot, psProf, "FeatExtrwavealysis", 64, 1000.0f, 1);
        core.sMainParams.bMedsigproEnabled = 1;
        core.psMedsigpro = &med;
        med.bCardioEnabled = 1;
        med.psCardio = &cardio;
        cardio.bCardSigProEnabled = 1;
        cardio.psSigpro = &sigpro;
        sigpro.bFeatureextractionEnabled = 1;
        sigpro.psFeatureextraction = &feat;
        feat.bRwaveanalysis = 1;
        feat.psRwaveanalysis = psRwave;

        std::mt19937 gen(3);
        std::normal_distribution<double> noise(0.0, 0.01);
        double t = 0.0;
        const unsigned char bNew = 1;
        for (int i = 0; i < 2000; i++)
        {
            const float fRr = float(0.8 + 0.05 * std::sin(2.0 * M_PI * 0.25 * t) + noise(gen));
            const float fBpm = 60.0f / fRr;
            TovixAlgCoreCommonHistogramProcess(psRwave->psRrHistogram, &fRr, &bNew);
            TovixAlgCoreCommonHistogramProcess(psRwave->psBpmHistogram, &fBpm, &bNew);
            t += fRr;
        }
        tTovixAlgCoreCommonHistogram* psRr = psRwave->psRrHistogram;
        TovixAlgCoreCardioParameterExtractionProcess(psRwave->psParameterExtraction, psRwave->pfCurrentBPM,
                                                     psRr->pppfMeanVarianceHist, psRr->ppfBuffer,
                                                     psRr->piPointBuffer, psRr->ppfHist, psRr->piNumValues);
    }
};

CardioBenchSetup& setup()
{
    static CardioBenchSetup s;
    return s;
}

// The window, shown offscreen 1920 pixels wide and tall enough that every
// dock is on screen (so every plot is painted), with the first iChecked
// intervals checked and one tick done.
std::unique_ptr<TovixExoCardio> cardioWindow(int iChecked)
{
    CardioBenchSetup& s = setup();
    std::unique_ptr<TovixExoCardio> pWindow(new TovixExoCardio(&s.core, nullptr, nullptr));
    for (int k = 0; k < pWindow->mpControl->numIntervals(); k++)
        pWindow->mpControl->mBoxes[k]->setChecked(k < iChecked);
    pWindow->resize(1920, pWindow->mpInner->sizeHint().height() + 40);
    pWindow->show();
    emit pWindow->updatePlots();
    QApplication::processEvents();
    return pWindow;
}

void cardioTick(benchmark::State& state, int iChecked)
{
    std::unique_ptr<TovixExoCardio> pWindow = cardioWindow(iChecked);
    for (auto _ : state)
    {
        emit pWindow->updatePlots();
        // The replots' paint requests are served here, as the event loop
        // does after the timer event.
        QApplication::processEvents();
    }
}

void CardioTickAllIntervals(benchmark::State& state) { cardioTick(state, 8); }
void CardioTickFirstInterval(benchmark::State& state) { cardioTick(state, 1); }

void CardioPointsOnly(benchmark::State& state)
{
    CardioBenchSetup& s = setup();
    const tTovixAlgCoreCommonHistogram* psRr = s.psRwave->psRrHistogram;
    const int L = psRr->iLengthBuffer, K = psRr->iNumIntervalsHist;
    std::vector<double> x(static_cast<size_t>(L)), y(static_cast<size_t>(L));
    char pcText[64];
    for (auto _ : state)
    {
        double adLimits[4] = {0.0, 0.0, 0.0, 0.0};
        for (int k = K - 1; k >= 0; k--)
        {
            const int N = TovixCardioIntervalLength(psRr, k);
            const int n = TovixCardioPoincarePoints(psRr, N, x.data(), y.data());
            TovixCardioPointLimits(x.data(), y.data(), n, k == K - 1, 0.0625, adLimits);
            TovixCardioTachogramPoints(psRr, psRr, N, x.data(), y.data());
            TovixCardioPointLimits(nullptr, y.data(), N, k == K - 1, 0.0625, adLimits);
            for (int m = 0; m < TOVIX_CARDIO_NUM_MEASURES; m++)
                TovixCardioMeasureText(s.psRwave->psParameterExtraction, K, m, k, 1, pcText, int(sizeof pcText));
        }
        benchmark::DoNotOptimize(adLimits);
        benchmark::DoNotOptimize(x.data());
    }
}
}  // namespace

BENCHMARK(CardioTickAllIntervals)->Unit(benchmark::kMillisecond);
BENCHMARK(CardioTickFirstInterval)->Unit(benchmark::kMillisecond);
BENCHMARK(CardioPointsOnly)->Unit(benchmark::kMillisecond);
