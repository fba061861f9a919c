// The sonar main control unit's cycle at the default decision map
// (101 x 73 x 1 = 7373 cells) with 50 tracks:
//
//   BM_MctrlCycle/<new>   the whole cycle on one thread (prediction map with
//                         a filter step per track when <new> is 1, mode
//                         offset, reduction, decision by flood fill around
//                         the maximum, write-back)
//   BM_MctrlJobBuild/<new> the detection job's part: the map build and the
//                         decision, published
//   BM_MctrlProcessingThread the processing thread's part in frame 0: take
//                         the latest published decision, write it back into
//                         the sonar's struct, post the GUI request
//   BM_MctrlGrowthOnly    the decision alone on the map of the last cycle
//
// Counter ms_per_cycle (the target is 0.5 ms per cycle on the processing
// thread).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"

namespace
{

const int kTracks = 50;

struct Setup
{
    Setup()
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ps = TovixAlgCoreSonarMctrlUnitInit(psRoot, nullptr, 64, 44100.0f, 0.0f, 500.0f, 500.0f, 5.0f, 101, -180.0f,
                                            180.0f, 360.0f, 5.0f, 73, 90.0f, 90.0f, 0.0f, 1.0f, 1, 9, 3, 3, 9, 10.0f,
                                            22.5f);
        sonar = tTovixAlgCoreSonar();
        sonar.bEnableCognitiveMode = 1;
        sonar.fWeightingOfPredictionModule = 1.0f;
        sonar.fWeightingOfModeOffsetModule = 0.5f;
        sonar.iExtractionMode = 2;
        sonar.fStandardDeviationOfModeOffsetModule = 50.0f;
        sonar.fWeightingOfReductionModule = 0.5f;
        sonar.iReductionMode = 1;
        sonar.fReductionVolumeWeighting = 100.0f;
        sonar.fErrorCovarianceValue = 25000.0f;
        sonar.iDecisionMode = 1;
        sonar.fWeightingOfThresholdOfSearchArea = 0.95f;
        sonar.fSoundVelocity = 1500.0f;
        lists.resize(kTracks);
        contacts.resize(kTracks * 2);
        for (int t = 0; t < kTracks; ++t)
        {
            lists[t] = tTovixAlgCoreSonarTrackSnapshotList();
            lists[t].iListNumber = t;
            lists[t].iTrackId = t + 1;
            lists[t].iFirstContact = 2 * t;
            lists[t].iNumContacts = 2;
        }
        set.iNumTracks = kTracks;
        set.iNumTrackContacts = 2 * kTracks;
        set.psTracks = lists.data();
        set.psTrackContacts = contacts.data();
        ping(0);
    }
    // Every track gets a new contact: 50 tracks spread over the map.
    void ping(int p)
    {
        for (int t = 0; t < kTracks; ++t)
            for (int c = 0; c < 2; ++c)
            {
                tTovixAlgCoreSonarTrackSnapshotContact& k = contacts[2 * t + c];
                k = tTovixAlgCoreSonarTrackSnapshotContact();
                k.iContactNumber = p + c;
                k.fRange = 40.0f + 8.5f * float(t) + 1.5f * float(p + c);
                k.fAzimuth = -170.0f + 6.9f * float(t);
                k.fElevation = 90.0f;
                k.fTimeStamp = 1.82f * float(p + c + 1);
            }
    }
    ~Setup()
    {
        TovixAlgCoreSonarMctrlUnitFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSonarMctrlUnit* ps = nullptr;
    tTovixAlgCoreSonar sonar;
    std::vector<tTovixAlgCoreSonarTrackSnapshotList> lists;
    std::vector<tTovixAlgCoreSonarTrackSnapshotContact> contacts;
    tTovixAlgCoreSonarDetectionSet set = {};
};

void BM_MctrlCycle(benchmark::State& state)
{
    Setup s;
    const bool bNew = state.range(0) != 0;
    int p = 1;
    for (auto _ : state)
    {
        if (bNew)
        {
            state.PauseTiming();
            s.ping(p++);
            state.ResumeTiming();
        }
        TovixAlgCoreSonarMctrlUnitCycle(s.ps, &s.sonar, &s.set);
        benchmark::DoNotOptimize(s.ps->sResult.fSum);
    }
    state.counters["ms_per_cycle"] =
        benchmark::Counter(double(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["tracks"] = s.ps->psExtraction->psPrediction->iNumLists;
}
BENCHMARK(BM_MctrlCycle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MctrlJobBuild(benchmark::State& state)
{
    Setup s;
    const bool bNew = state.range(0) != 0;
    tTovixAlgCoreSonarMctrlParams sParams;
    TovixAlgCoreSonarMctrlUnitTakeParams(&s.sonar, &sParams);
    TovixAlgCoreSonarMctrlUnitTakeSwitches(s.ps, &sParams);
    int p = 1;
    for (auto _ : state)
    {
        if (bNew)
        {
            state.PauseTiming();
            s.ping(p++);
            state.ResumeTiming();
        }
        TovixAlgCoreSonarMctrlUnitBuild(s.ps, &sParams, &s.set);
        benchmark::DoNotOptimize(s.ps->sResult.fSum);
    }
    state.counters["ms_per_cycle"] =
        benchmark::Counter(double(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MctrlJobBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MctrlProcessingThread(benchmark::State& state)
{
    Setup s;
    tTovixAlgCoreSonarMctrlParams sParams;
    TovixAlgCoreSonarMctrlUnitTakeParams(&s.sonar, &sParams);
    TovixAlgCoreSonarMctrlUnitTakeSwitches(s.ps, &sParams);
    TovixAlgCoreSonarMctrlUnitBuild(s.ps, &sParams, &s.set);
    s.sonar.iPingFrameCounter = 0;
    for (auto _ : state)
    {
        // As if the job had published a new decision since the last frame 0.
        s.ps->iLatestSlot.fetch_or(TOVIX_MCTRL_RESULT_FRESH);
        TovixAlgCoreSonarMctrlUnitProcess(s.ps, &s.sonar);
        benchmark::DoNotOptimize(s.sonar.fRangeOfInterest);
    }
    state.counters["ms_per_cycle"] =
        benchmark::Counter(double(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["written_back"] = s.ps->iCycles;
}
BENCHMARK(BM_MctrlProcessingThread)->Unit(benchmark::kMicrosecond);

void BM_MctrlGrowthOnly(benchmark::State& state)
{
    Setup s;
    TovixAlgCoreSonarMctrlUnitCycle(s.ps, &s.sonar, &s.set);
    for (auto _ : state)
    {
        TovixAlgCoreSonarMainCtrlDecisionProcess(s.ps->psDecision, s.ps->pppfDecisionMapMain, 1,
                                                 s.ps->psExtraction->psPrediction, 0.95f, &s.ps->sResult);
        benchmark::DoNotOptimize(s.ps->sResult.fSum);
    }
    state.counters["ms_per_cycle"] =
        benchmark::Counter(double(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MctrlGrowthOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
