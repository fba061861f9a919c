// One update tick of the sonar simulator's 3-D scenes: the sea surface of
// 128 x 128 = 16,384 points rebuilt in four scenes (page 1 and the three
// views of page 2) after one frame of the simulation moved it, against the
// same tick with an unchanged surface (skipped).  The scenes tick at most 30
// times a second: a tick must fit 33 ms.  The graphs need OpenGL: run under
// an X server (xvfb-run -a env QT_QPA_PLATFORM=xcb bench_exo_sonarsimulator).
#include <benchmark/benchmark.h>

#include <QtDataVisualization/Q3DSurface>

#include <memory>
#include <vector>

#include "bench_scene.h"
#include "core/runtime/config.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "exo/exo_sonar_operator.h"
#include "exo/sonarsimulator/exo_sonar_scene.h"

namespace
{
const int kSceneBenchFrameshift = 512;
const int kSceneBenchScenes = 4;

struct SceneBench
{
    SceneBench() : hyd(4, kSceneBenchFrameshift), proj(2, kSceneBenchFrameshift)
    {
        config.write("syssim.ini",
                     "SonarSimWavereaderEnabled = 0\nSonarSimEnvSurfaceenabled = true\nSonarSimEnvNumberOfTargets = 2\n"
                     "SonarSimEnvMaximumNumberOfTargets = 2\n");
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        ps = TovixAlgCoreSyssimSonarInit(config.root(), config.profiler(), psList, "SonarSim",
                                         "Sonar system simulation", kSceneBenchFrameshift,
                                         2 * kSceneBenchFrameshift, 250000.0f, 4, 2);
        TovixAlgCoreConfigFree(psList);
        if (ps == nullptr || ps->psChannelSim == nullptr || !exoSonarOperatorOpenGlAvailable())
            return;
        for (int i = 0; i < kSceneBenchScenes; ++i)
            scenes.emplace_back(new AlgstructSyssimSonarChanFreqRespSurfaceGraph(
                ps->psChannelSim, new QtDataVisualization::Q3DSurface()));
        for (auto& s : scenes)
            s->stopProcessing();  // ticks only when the benchmark asks
    }
    ~SceneBench()
    {
        scenes.clear();
        if (ps != nullptr)
            TovixAlgCoreSyssimSonarFree(ps);
    }
    void frame() { TovixAlgCoreSyssimSonarProcess(ps, hyd.ptrs.data(), proj.ptrs.data()); }
    BenchConfigFolder config{"sonar_scene"};
    tTovixAlgCoreSyssimSonar* ps = nullptr;
    BenchRows hyd, proj;
    std::vector<std::unique_ptr<AlgstructSyssimSonarChanFreqRespSurfaceGraph>> scenes;
};

void runSceneTicks(benchmark::State& state, bool bMoved)
{
    SceneBench b;
    if (b.scenes.empty())
    {
        state.SkipWithError("no OpenGL (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        return;
    }
    const int iPoints = b.ps->psEnvironment->piSurfaceRes[0] * b.ps->psEnvironment->piSurfaceRes[1];
    const int iRebuiltBefore = b.scenes[0]->surfaceRebuilds();
    for (auto _ : state)
    {
        if (bMoved)
        {
            state.PauseTiming();
            b.frame();
            state.ResumeTiming();
        }
        for (auto& s : b.scenes)
            s->updateGraph();
    }
    state.counters["points"] = iPoints;
    // Surface rebuilds per tick and scene (1 when every frame moved it, 0 when skipped).
    state.counters["rebuilds"] = static_cast<double>(b.scenes[0]->surfaceRebuilds() - iRebuiltBefore) /
                                 static_cast<double>(state.iterations());
    state.counters["scenes"] = kSceneBenchScenes;
    state.counters["period_ms"] = 1000.0 / 30.0;
}

void BM_SceneUpdateGraphMoved(benchmark::State& state) { runSceneTicks(state, true); }
void BM_SceneUpdateGraphUnchanged(benchmark::State& state) { runSceneTicks(state, false); }
}  // namespace

BENCHMARK(BM_SceneUpdateGraphMoved)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SceneUpdateGraphUnchanged)->Unit(benchmark::kMillisecond)->Repetitions(3);
