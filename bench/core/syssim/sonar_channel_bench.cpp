// The simulated underwater channel at 250 kHz, 512 samples per frame (a
// frame of 2.048 ms):
//
//   BM_SonarRayTracePair/<profile>/<traces>   one start and one end point
//       traced (default fans: 360 azimuths, 3 polar angles) in the default
//       500 m box, isovelocity or Munk, ray traces recorded or not
//   BM_SonarRayTracePairs/<n>                 1 start point, n end points
//       (Munk, traces off): the scaling with pairs
//   BM_SonarRayTraceFrame/<k>                 the ray-traced response
//       computation of a frame for 1 projector, 2 targets, 4 hydrophones
//       (14 pairs, Munk, traces off), the tracers running every k-th frame
//   BM_SonarChannelFrame/<pool>/<surface>    a whole channel frame on the
//       processing thread for the same scene, tracing every frame inline
//       (0) or as a job on a pool (1): the processing thread's share; with
//       the moving sea surface on (1) the frame also runs the environment
//       (waves and targets move), as the sonar simulation's frame does
//   BM_SonarTraceJob                          the tracing job's own time
//   BM_SonarNoiseMix/<form>/32                the spatial mixing of 32
//       hydrophones over 513 bins: the lower factors with the zero upper
//       triangle skipped, against the plain loop over all entries
//
// Counters us_per_frame (per call) and pct_of_frame (share of the frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include "core/runtime/config.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/noise_gen.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "core/syssim/sonar/system.h"

namespace
{

const int kShift = 512, kFft = 1024;
const float kFs = 250000.0f;
const double kFrameUs = 1e6 * kShift / kFs;

tTovixAlgCoreConfig* loadConfig(const std::string& text)
{
    char pcName[] = "/tmp/tovix_sonar_channel_bench_XXXXXX";
    const int fd = mkstemp(pcName);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    tTovixAlgCoreConfig* ps = TovixAlgCoreConfigLoad(pcName);
    std::remove(pcName);
    return ps;
}

void counters(benchmark::State& state)
{
    state.counters["us_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pct_of_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6 * kFrameUs / 100.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Scene
{
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tTovixAlgCoreConfig* psList = nullptr;
    tTovixAlgCoreSyssimSonarEnvironment* psEnv = nullptr;
    explicit Scene(const std::string& text)
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        psList = loadConfig(text);
        psEnv = TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psProfiler, psList, "Env", "Environment", "SonarSim",
                                                       kShift, kFs, kFft);
    }
    ~Scene()
    {
        TovixAlgCoreSyssimSonarEnvironmentFree(psEnv);
        TovixAlgCoreConfigFree(psList);
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
};

void tracePairs(benchmark::State& state, int iProfile, bool bTraces, int iEnds)
{
    Scene s("SonarSimEnvSoundProfileType = " + std::to_string(iProfile) +
            "\nSonarSimChanRespRayTracEnableRayTracesPlot = " + (bTraces ? "1" : "0") + "\n");
    tTovixAlgCoreSyssimSonarRayTracing* ps = TovixAlgCoreSyssimSonarRayTracingInit(
        s.psRoot, s.psProfiler, s.psEnv, s.psList, "RayTrac", "Bench", "SonarSimChanResp", kShift, kFs, 1, iEnds);
    if (ps == nullptr)
    {
        state.SkipWithError("tracer");
        return;
    }
    T_FLOAT afS[3] = {120.0f, 180.0f, 60.0f};
    T_FLOAT aafE[16][3];
    T_FLOAT* ppfE[16];
    for (int j = 0; j < iEnds; ++j)
    {
        aafE[j][0] = 380.0f + 3.0f * j;
        aafE[j][1] = 260.0f - 5.0f * j;
        aafE[j][2] = 65.0f + 2.0f * j;  // within the default polar fan (-2..2 deg) of S
        ppfE[j] = aafE[j];
    }
    T_FLOAT* ppfS[1] = {afS};
    for (auto _ : state)
        benchmark::DoNotOptimize(TovixAlgCoreSyssimSonarRayTracingProcess(ps, ppfS, ppfE, nullptr, nullptr, 1, iEnds));
    counters(state);
    state.counters["eigenrays"] = ps->ppiNumPolarEigenAngles[0][0];
    TovixAlgCoreSyssimSonarRayTracingDeinit(ps);
}

void BM_SonarRayTracePair(benchmark::State& state)
{
    tracePairs(state, int(state.range(0)), state.range(1) != 0, 1);
}

void BM_SonarRayTracePairs(benchmark::State& state)
{
    tracePairs(state, 5, false, int(state.range(0)));
}

// The scene of the frame benchmarks: 1 projector, 2 targets, 4 hydrophones
// (14 pairs, Munk, traces off), the tracers running every k-th frame.
std::string frameSceneText(int k)
{
    std::string text = "SonarSimEnvSoundProfileType = 5\nSonarSimEnvNumberOfTargets = 2\n"
                       "SonarSimEnvTarget0Wp0PosX[m] = 300\nSonarSimEnvTarget0Wp0PosY[m] = 320\n"
                       "SonarSimEnvTarget0Wp0PosZ[m] = 80\nSonarSimEnvTarget1Wp0PosX[m] = 150\n"
                       "SonarSimEnvTarget1Wp0PosY[m] = 400\nSonarSimEnvTarget1Wp0PosZ[m] = 120\n"
                       "SonarSimChanRespSimpleChannelSimulationEnabled = 0\n"
                       "SonarSimChanRespRayTracTrTTEnableRayTracesPlot = 0\n"
                       "SonarSimChanRespRayTracTTREnableRayTracesPlot = 0\n"
                       "SonarSimChanRespRayTracTrTREnableRayTracesPlot = 0\n"
                       "SonarSimSysProj0PosX[m] = 250\nSonarSimSysProj0PosY[m] = 100\nSonarSimSysProj0PosZ[m] = 40\n";
    for (int h = 0; h < 4; ++h)
        text += "SonarSimSysHyd" + std::to_string(h) + "PosX[m] = " + std::to_string(249.955 + 0.03 * h) +
                "\nSonarSimSysHyd" + std::to_string(h) + "PosY[m] = 100\nSonarSimSysHyd" + std::to_string(h) +
                "PosZ[m] = 40\n";
    text += "SonarSimChanRespRayTracingFrameInterval = " + std::to_string(k) + "\n";
    return text;
}

// The channel of the frame scene; null (the state skipped) on failure.
tTovixAlgCoreSyssimSonarChannelSim* makeFrameChannel(benchmark::State& state, Scene& s,
                                                    tTovixAlgCoreSyssimSonarSystem** ppsSys)
{
    *ppsSys = TovixAlgCoreSyssimSonarSystemInit(s.psRoot, s.psProfiler, s.psList, "Sys", "System", "SonarSim", kShift,
                                                kFs, kFft, 4, 1, s.psEnv->pfEnvSize);
    tTovixAlgCoreSyssimSonarChannelSim* ps =
        *ppsSys == nullptr ? nullptr
                           : TovixAlgCoreSyssimSonarChannelSimInit(s.psRoot, s.psProfiler, s.psList, "ChanResp",
                                                                   "Channel", "SonarSim", kShift, kFs, kFft, 168, 406,
                                                                   239, 4, 1, s.psEnv, *ppsSys);
    if (ps == nullptr)
    {
        state.SkipWithError("channel");
        TovixAlgCoreSyssimSonarSystemFree(*ppsSys);
    }
    return ps;
}

void BM_SonarRayTraceFrame(benchmark::State& state)
{
    Scene s(frameSceneText(int(state.range(0))));
    tTovixAlgCoreSyssimSonarSystem* psSys = nullptr;
    tTovixAlgCoreSyssimSonarChannelSim* ps = makeFrameChannel(state, s, &psSys);
    if (ps == nullptr)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(TovixAlgCoreSyssimSonarChannelSimComputeResponses(ps));
    counters(state);
    TovixAlgCoreSyssimSonarChannelSimFree(ps);
    TovixAlgCoreSyssimSonarSystemFree(psSys);
}

// A whole channel frame on the processing thread (convolution of the
// projector into the 4 hydrophones, the responses), tracing every frame:
// inline (0) or as a job on a pool of one worker (1).  With the pool the
// frame only places the newest finished paths.
void BM_SonarChannelFrame(benchmark::State& state)
{
    const bool bOnPool = state.range(0) != 0, bSurface = state.range(1) != 0;
    Scene s(frameSceneText(1) + (bSurface ? "SonarSimEnvSurfaceenabled = 1\n" : ""));
    tTovixAlgCoreSyssimSonarSystem* psSys = nullptr;
    tTovixAlgCoreSyssimSonarChannelSim* ps = makeFrameChannel(state, s, &psSys);
    if (ps == nullptr)
        return;
    TovixJobPool* psPool = bOnPool ? createJobPool(1, 64) : nullptr;
    setTovixJobPool(psPool);
    std::vector<float> in(kShift, 0.0f), out(4 * kShift);
    for (int i = 0; i < kShift; ++i)
        in[size_t(i)] = i % 7 == 0 ? 1.0f : 0.0f;
    float* ppfIn[1] = {in.data()};
    float* ppfOut[4] = {&out[0], &out[kShift], &out[2 * kShift], &out[3 * kShift]};
    long lTaken = 0;
    int iLastPlaced = ps->iPlacedFrame;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TovixAlgCoreSyssimSonarChannelSimProcess(ps, ppfOut, ppfIn, nullptr));
        if (bSurface)
            TovixAlgCoreSyssimSonarEnvironmentProcess(s.psEnv);
        lTaken += ps->iPlacedFrame != iLastPlaced ? 1 : 0;
        iLastPlaced = ps->iPlacedFrame;
    }
    counters(state);
    // Frames per finished trace (1 inline).
    state.counters["frames_per_trace"] = lTaken > 0 ? double(state.iterations()) / double(lTaken) : 0.0;
    TovixAlgCoreSyssimSonarChannelSimFree(ps);
    setTovixJobPool(nullptr);
    delete psPool;
    TovixAlgCoreSyssimSonarSystemFree(psSys);
}

// The tracing job's own time (the three tracers and the paths of the 4
// pairs), run on this thread.
void BM_SonarTraceJob(benchmark::State& state)
{
    Scene s(frameSceneText(1));
    tTovixAlgCoreSyssimSonarSystem* psSys = nullptr;
    tTovixAlgCoreSyssimSonarChannelSim* ps = makeFrameChannel(state, s, &psSys);
    if (ps == nullptr)
        return;
    for (auto _ : state)
        TovixAlgCoreSyssimSonarChannelSimTraceJob(ps, 1 - ps->iPathSlot);
    counters(state);
    TovixAlgCoreSyssimSonarChannelSimFree(ps);
    TovixAlgCoreSyssimSonarSystemFree(psSys);
}

void BM_SonarNoiseMix(benchmark::State& state)
{
    const int H = int(state.range(1));
    std::string text;
    for (int h = 0; h < H; ++h)
        text += "SonarSimSysHyd" + std::to_string(h) + "PosX[m] = " + std::to_string(250.0 + 0.02 * h) + "\n";
    Scene s(text);
    tTovixAlgCoreSyssimSonarSystem* psSys = TovixAlgCoreSyssimSonarSystemInit(
        s.psRoot, s.psProfiler, s.psList, "Sys", "System", "SonarSim", kShift, kFs, kFft, H, 1, s.psEnv->pfEnvSize);
    tTovixAlgCoreSyssimSonarNoiseGen* ps =
        psSys == nullptr ? nullptr
                         : TovixAlgCoreSyssimSonarNoiseGenInit(s.psRoot, s.psProfiler, s.psList, "NoiseGen", "Noise",
                                                               "SonarSim", kShift, kFs, kFft, H, 168, 406, s.psEnv, psSys);
    if (ps == nullptr || ps->psSpatialCorrelation == nullptr)
    {
        state.SkipWithError("noise generation");
        TovixAlgCoreSyssimSonarSystemFree(psSys);
        return;
    }
    tTovixAlgCoreSyssimSonarSpatialCorrelation* psCorr = ps->psSpatialCorrelation;
    for (int h = 0; h < H; ++h)
        for (int k = 0; k < ps->iNumBins; ++k)
        {
            ps->ppcIsotropicNoiseFreq[h][k] = {0.001f * float(k % 7), 0.002f};
            ps->ppcDirectionalNoiseFreq[h][k] = {0.003f, -0.001f * float(k % 5)};
        }
    const bool bFull = state.range(0) != 0;
    for (auto _ : state)
    {
        if (bFull)
        {
            TovixAlgCoreSyssimSonarSpatialCorrelationMixFull(psCorr, psCorr->pppfIsotropicMixingMatrix,
                                                             ps->ppcIsotropicNoiseFreq, psCorr->pcIsotropicTempNoiseFreq);
            TovixAlgCoreSyssimSonarSpatialCorrelationMixFull(psCorr, psCorr->pppDirectionalMixingMatrix,
                                                             ps->ppcDirectionalNoiseFreq,
                                                             psCorr->pcDirectionalTempNoiseFreq);
        }
        else
            TovixAlgCoreSyssimSonarSpatialCorrelationProcess(psCorr, ps->ppcIsotropicNoiseFreq,
                                                             ps->ppcDirectionalNoiseFreq);
        // Keep the values bounded between iterations.
        ps->ppcIsotropicNoiseFreq[0][1].re *= 0.5f;
        benchmark::DoNotOptimize(ps->ppcDirectionalNoiseFreq[H - 1][ps->iNumBins - 1].re);
    }
    counters(state);
    TovixAlgCoreSyssimSonarNoiseGenFree(ps);
    TovixAlgCoreSyssimSonarSystemFree(psSys);
}

}  // namespace

BENCHMARK(BM_SonarRayTracePair)->Args({0, 1})->Args({0, 0})->Args({5, 1})->Args({5, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SonarRayTracePairs)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SonarRayTraceFrame)->Arg(1)->Arg(3)->Arg(4)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SonarChannelFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SonarTraceJob)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SonarNoiseMix)->Args({0, 32})->Args({1, 32})->Args({0, 32})->Args({1, 32})->Unit(benchmark::kMicrosecond);
