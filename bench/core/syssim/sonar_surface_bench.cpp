// One frame of the sonar environment's moving sea surface, 128 x 128 points
// (rotation step, unscaled 2-D inverse FFT, largest-magnitude search, depth
// grid with the normalisation folded in), against a bare
// FFTW 2-D inverse of the same size on aligned buffers, both planned with
// the same effort:
//
//   BM_SonarSurface/ours   TovixAlgCoreSyssimSonarSurfaceProcess
//   BM_SonarSurface/fftw   fftwf_execute of a 128 x 128 backward plan
//
// Counter us_per_frame; both run alternately in one run (registered twice).
// Target: ours / fftw <= 1.3.  One transform serves two frames (the fields
// of both, as its real and imaginary parts): ours also reports the mean
// time of the frames that run it (transform_frame_us) and of those that
// take the field waiting from the frame before (pending_frame_us).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cstring>

#include "core/pal/fft.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/surface.h"

namespace
{

const int kR = 128;
const unsigned kFlags = FFTW_MEASURE;

void BM_SonarSurfaceOurs(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_MEASURE);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    // The fields the surface reads from its environment.
    tTovixAlgCoreSyssimSonarEnvironment sEnv{};
    float pfSize[3] = {500.0f, 500.0f, 500.0f};
    int piRes[2] = {kR, kR};
    sEnv.pfEnvSize = pfSize;
    sEnv.piSurfaceRes = piRes;
    sEnv.fCurrentWindSpeed = 15.0f;
    sEnv.fMaximumWindSpeed = 30.0f;
    sEnv.fWindDirection = 60.0f;
    sEnv.fWindDirectionStandardDeviation = 40.0f;
    sEnv.fSurfaceThreshold = 10.0f;
    TovixAlgCoreSyssimSonarEnvironmentTakeSettings(&sEnv);  // the frame's copy the surface reads
    tTovixAlgCoreSyssimSonarSurface* ps = TovixAlgCoreSyssimSonarSurfaceInit(
        psRoot, psProfiler, &sEnv, "EnvSurface", "Environment Surface", "SonarSimEnv", 1024, 48000.0f, 2048);
    if (ps == nullptr)
    {
        state.SkipWithError("surface init failed");
        return;
    }
    double adUs[2] = {0.0, 0.0};
    long alFrames[2] = {0, 0};
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        TovixAlgCoreSyssimSonarSurfaceProcess(ps);
        const double dUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        const int k = ps->iPendingFrame >= 0 ? 0 : 1;  // 0: this frame ran the transform
        adUs[k] += dUs;
        ++alFrames[k];
        benchmark::DoNotOptimize(ps->ppfCurrentSurface[7][9]);
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["transform_frame_us"] = alFrames[0] > 0 ? adUs[0] / double(alFrames[0]) : 0.0;
    state.counters["pending_frame_us"] = alFrames[1] > 0 ? adUs[1] / double(alFrames[1]) : 0.0;
    TovixAlgCoreSyssimSonarSurfaceFree(ps);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void BM_SonarSurfaceFftw(benchmark::State& state)
{
    fftwf_complex* pcIn = fftwf_alloc_complex(kR * kR);
    fftwf_complex* pcOut = fftwf_alloc_complex(kR * kR);
    fftwf_plan p = fftwf_plan_dft_2d(kR, kR, pcIn, pcOut, FFTW_BACKWARD, kFlags);
    for (int k = 0; k < kR * kR; ++k)
    {
        pcIn[k][0] = float(k % 17) * 0.01f;
        pcIn[k][1] = float(k % 13) * -0.01f;
    }
    for (auto _ : state)
    {
        fftwf_execute(p);
        benchmark::DoNotOptimize(pcOut[9][0]);
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    fftwf_destroy_plan(p);
    fftwf_free(pcIn);
    fftwf_free(pcOut);
}

// The FFT layer's 2-D inverse alone on the memory manager's blocks (for the
// breakdown of ours).
void BM_SonarSurfaceLayer(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_MEASURE);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCorePalFft2D* ps = TovixAlgCorePalFft2DInit(psRoot, kR, kR);
    tTovixAlgCoreComplex* pcIn = nullptr;
    tTovixAlgCoreComplex* pcOut = nullptr;
    TovixAlgCoreMemmanAlloc1D(&pcIn, kR * kR, int(sizeof(tTovixAlgCoreComplex)), "pcIn", psRoot);
    TovixAlgCoreMemmanAlloc1D(&pcOut, kR * kR, int(sizeof(tTovixAlgCoreComplex)), "pcOut", psRoot);
    for (auto _ : state)
    {
        TovixAlgCorePalFft2DComplex(ps, pcIn, pcOut, -1);
        benchmark::DoNotOptimize(pcOut[9].re);
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreMemmanFree1D(&pcIn, kR * kR, int(sizeof(tTovixAlgCoreComplex)), psRoot);
    TovixAlgCoreMemmanFree1D(&pcOut, kR * kR, int(sizeof(tTovixAlgCoreComplex)), psRoot);
    TovixAlgCorePalFft2DFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

}  // namespace

BENCHMARK(BM_SonarSurfaceLayer)->Name("BM_SonarSurface/layer");
BENCHMARK(BM_SonarSurfaceOurs)->Name("BM_SonarSurface/ours");
BENCHMARK(BM_SonarSurfaceFftw)->Name("BM_SonarSurface/fftw");
BENCHMARK(BM_SonarSurfaceOurs)->Name("BM_SonarSurface/ours");
BENCHMARK(BM_SonarSurfaceFftw)->Name("BM_SonarSurface/fftw");
