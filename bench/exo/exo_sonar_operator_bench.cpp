// One refresh tick of the sonar operator window, offscreen, on 2 render
// threads: a new published result (2 spreads and the combined frame of
// 2000 range cells x 61 beams, 300 contacts) is copied and the single PPI
// and the four multiple PPIs are refreshed and drawn at 800 x 800 each.
// The target is 100 ms a tick, so that 10 frames per second hold.  (The
// predictor and the decision pages are not in the window yet.)
#include <benchmark/benchmark.h>

#include <QThreadPool>
#include <memory>
#include <random>
#include <vector>

#include "core/top/algcore.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/uwsigpro.h"
#include "exo/exo_sonar_operator.h"
#include "exo/exo_sonar_settings.h"
#include "plotter/plot_polar_spectrogram.h"

namespace
{
const int kCells = 2000, kBeams = 61, kSpreads = 2, kContacts = 300, kSize = 800;

void BM_OperatorTick(benchmark::State& state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    std::unique_ptr<tTovixAlgCore> core(new tTovixAlgCore());
    tTovixAlgCoreUwsigpro uw{};
    tTovixAlgCoreSonar sonar{};
    tTovixAlgCoreSonarDetection detection{};
    core->sMainParams.bUwsigproEnabled = 1;
    core->psUwsigpro = &uw;
    uw.bSonarEnabled = 1;
    uw.psSonar = &sonar;
    sonar.bEnableMultichannelCorrelation = 1;
    sonar.iNumberSpreads = kSpreads;
    sonar.iNumRangeCells = kCells;
    sonar.iNumBeams = kBeams;
    sonar.iAllocSpreads = kSpreads;
    sonar.iAllocCells = kCells;
    sonar.iAllocBeams = kBeams;
    sonar.fRxBfFanWidth = 120.0f;
    sonar.fDetectionRange = 1500.0f;
    sonar.psDetection = &detection;
    // No sonar top tab: the window is built directly, without registering.

    std::vector<float> values(size_t(kSpreads + 1) * kCells * kBeams);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> v(0.0f, 100.0f);
    for (float& x : values)
        x = v(rng);
    std::vector<float*> rows;
    for (int i = 0; i < (kSpreads + 1) * kCells; ++i)
        rows.push_back(&values[size_t(i) * kBeams]);
    std::vector<float**> frames;
    for (int f = 0; f <= kSpreads; ++f)
        frames.push_back(&rows[size_t(f) * kCells]);
    std::vector<tTovixAlgCoreSonarContactData> contacts(TOVIX_SONAR_CONTACT_CAPACITY);
    std::uniform_real_distribution<float> azimuth(-60.0f, 60.0f), range(10.0f, 1490.0f);
    for (int k = 0; k < kContacts; ++k)
    {
        contacts[k].fAzimuth = azimuth(rng);
        contacts[k].fElevation = 90.0f;
        contacts[k].fRange = range(rng);
        contacts[k].fLevel = 40.0f;
    }
    tTovixAlgCoreSonarDetectionSet set{};
    set.pppfDetectorMap = frames.data();
    set.psContactData = contacts.data();
    set.iNumContacts = kContacts;
    sonar.psPublishedSet = &set;

    TovixExoSonarSettings settings;
    settings.PPIEnableDetMarkers = true;
    settings.MultiPPIEnableDetMarkers = true;
    TovixExoSonarOperator window(core.get(), &settings, nullptr);
    TovixPlotPolarSpectrogram* plots[5] = {window.ppiPlot(), window.multiPpiPlot(0), window.multiPpiPlot(1),
                                           window.multiPpiPlot(2), window.multiPpiPlot(3)};
    for (TovixPlotPolarSpectrogram* p : plots)
    {
        p->resize(kSize, kSize);
        p->spectrogram()->setRenderThreadCount(2);
    }
    int ping = 0;
    for (auto _ : state)
    {
        set.iPingNumber = ++ping;
        window.refreshTick();
        for (TovixPlotPolarSpectrogram* p : plots)
            benchmark::DoNotOptimize(p->grab().size());
    }
    state.counters["plots"] = 5;
}
BENCHMARK(BM_OperatorTick)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
