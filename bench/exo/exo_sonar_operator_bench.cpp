// One refresh tick of the sonar operator window on 2 render threads: a new
// published result (2 spreads and the combined frame of 2000 range cells x
// 61 beams, 300 contacts, 20 tracks of 10 contacts) is copied, the single
// PPI, the four multiple PPIs and the predictor view are refreshed and drawn
// at 800 x 800 each, and a new decision set of the main control unit (four
// maps of 101 range x 73 azimuth cells) becomes the decision surface.  The
// target is 100 ms a tick, so that 10 frames per second hold.  The surface
// needs OpenGL: run under an X server (xvfb-run, QT_QPA_PLATFORM=xcb) to
// include it; the "decision" counter says whether it was there.
#include <benchmark/benchmark.h>

#include <QThreadPool>
#include <memory>
#include <random>
#include <vector>

#include "core/top/algcore.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core/uwsigpro/uwsigpro.h"
#include "exo/exo_sonar_operator.h"
#include "exo/exo_sonar_settings.h"
#include "plotter/decision_plot.h"
#include "plotter/plot_polar_spectrogram.h"
#include "plotter/pred_plot_2d.h"

namespace
{
const int kCells = 2000, kBeams = 61, kSpreads = 2, kContacts = 300, kSize = 800;
const int kTracks = 20, kTrackContacts = 10, kMapRange = 101, kMapAzimuth = 73;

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
    sonar.bEnableTracking = 1;
    sonar.bEnableMainControlUnit = 1;
    std::unique_ptr<tTovixAlgCoreSonarMctrlUnit> unit(new tTovixAlgCoreSonarMctrlUnit());
    sonar.psMctrlUnit = unit.get();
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
    std::vector<tTovixAlgCoreSonarTrackSnapshotList> lists(kTracks);
    std::vector<tTovixAlgCoreSonarTrackSnapshotContact> trackContacts(size_t(kTracks) * kTrackContacts);
    for (int t = 0; t < kTracks; ++t)
    {
        lists[t].iListNumber = t;
        lists[t].iTrackId = t + 1;
        lists[t].iDisplayState = TOVIX_SONAR_TRACK_NORMAL;
        lists[t].iFirstContact = t * kTrackContacts;
        lists[t].iNumContacts = kTrackContacts;
        const float a0 = azimuth(rng), r0 = range(rng) * 0.5f;
        for (int i = 0; i < kTrackContacts; ++i)
        {
            tTovixAlgCoreSonarTrackSnapshotContact& k = trackContacts[size_t(t) * kTrackContacts + i];
            k.iContactNumber = i;
            k.fAzimuth = a0 + 0.5f * i;
            k.fRange = r0 + 5.0f * i;
            k.fTimeStamp = 1.82f * i;
        }
    }
    set.iNumTracks = kTracks;
    set.iNumTrackContacts = kTracks * kTrackContacts;
    set.psTracks = lists.data();
    set.psTrackContacts = trackContacts.data();
    sonar.psPublishedSet = &set;

    // Decision sets: a new build every tick, published in turn.
    std::vector<float> maps[2];
    tTovixAlgCoreSonarMctrlDecisionSet decisions[2];
    for (int d = 0; d < 2; ++d)
    {
        maps[d].resize(size_t(TOVIX_MCTRL_NUM_MAPS) * kMapRange * kMapAzimuth);
        std::uniform_real_distribution<float> rating(0.0f, 2.0f);
        for (float& x : maps[d])
            x = rating(rng);
        tTovixAlgCoreSonarMctrlDecisionSet& D = decisions[d];
        D.iReaders.store(0);
        D.iBuild = 0;
        D.sGeo = tTovixAlgCoreSonarMctrlGeometry();
        D.sGeo.fMapRangeStop = D.sGeo.fMapRangeSpan = 505.0f;
        D.sGeo.fMapRangeResolution = 5.0f;
        D.sGeo.iMapNumRange = kMapRange;
        D.sGeo.fMapAzimuthStart = -180.0f;
        D.sGeo.fMapAzimuthStop = 180.0f;
        D.sGeo.fMapAzimuthSpan = 360.0f;
        D.sGeo.fMapAzimuthResolution = 5.0f;
        D.sGeo.iMapNumAzimuth = kMapAzimuth;
        D.sResult = tTovixAlgCoreSonarMainCtrlDecisionResult();
        D.sResult.iRangeIndex = 40, D.sResult.iAzimuthIndex = 30;
        D.sResult.iRangeCells = 6, D.sResult.iAzimuthCells = 5;
        D.pfMaps = maps[d].data();
    }
    int build = 1;
    decisions[1].iBuild = build;
    unit->psPublishedDecision.store(&decisions[1]);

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
    TovixPredPlot2DWidget* predictor = window.predPlot2D();
    predictor->resize(kSize, kSize);
    int ping = 0;
    for (auto _ : state)
    {
        set.iPingNumber = ++ping;
        ++build;
        decisions[build % 2].iBuild = build;
        unit->psPublishedDecision.store(&decisions[build % 2]);
        window.refreshTick();
        for (TovixPlotPolarSpectrogram* p : plots)
            benchmark::DoNotOptimize(p->grab().size());
        benchmark::DoNotOptimize(predictor->grab().size());
    }
    state.counters["plots"] = 6;
    state.counters["decision"] = window.decisionPlot() != nullptr ? 1 : 0;
}
BENCHMARK(BM_OperatorTick)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
