// Forward plus inverse transforms through the vector layer's FFT set-ups
// against FFTW called directly, on 64-byte aligned rows and on rows 4 bytes
// past an alignment boundary (as the memory manager hands them out).
//
// Direct FFTW does the same job as the layer: unscaled forward, inverse
// divided by N, the spectrum left intact by the inverse (a
// FFTW_PRESERVE_INPUT plan for complex-to-real).  On unaligned rows it runs
// plans made with FFTW_UNALIGNED, the way FFTW is used on such rows without
// a copy.  The "Raw" variants are FFTW alone (no scaling, c2r allowed to
// destroy its input), the floor any layer can reach; "Measure" variants
// plan with FFTW_MEASURE instead of FFTW_ESTIMATE.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "core/pal/fft.h"

namespace
{

// Aligned storage with an optional 4-byte offset; freed on destruction.
struct Buffer
{
    void* block;
    float* p;
    Buffer(size_t floats, bool aligned)
    {
        block = std::aligned_alloc(64, ((floats * 4 + 64) / 64 + 1) * 64);
        p = static_cast<float*>(block) + (aligned ? 0 : 1);
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (size_t k = 0; k < floats; k++)
            p[k] = dist(gen);
    }
    ~Buffer() { std::free(block); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    fftwf_complex* c() { return reinterpret_cast<fftwf_complex*>(p); }
    tTovixAlgCoreComplex* t() { return reinterpret_cast<tTovixAlgCoreComplex*>(p); }
};

void scale(float* p, size_t count, float s)
{
    for (size_t k = 0; k < count; k++)
        p[k] *= s;
}

// ---------------------------------------------------------------- layer

void BM_LayerReal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool aligned = state.range(1) != 0;
    Buffer x(n, aligned), X(n + 2, aligned), y(n, aligned);
    tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(nullptr, n, TOVIX_PAL_FFT_REAL);
    for (auto _ : state)
    {
        TovixAlgCorePalFftForwardReal(psFft, x.p, X.t());
        TovixAlgCorePalFftInverseReal(psFft, X.t(), y.p);
        benchmark::ClobberMemory();
    }
    TovixAlgCorePalFftFree(psFft);
}

void BM_LayerComplex(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool aligned = state.range(1) != 0;
    Buffer x(2 * n, aligned), X(2 * n, aligned), y(2 * n, aligned);
    tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(nullptr, n, TOVIX_PAL_FFT_COMPLEX);
    for (auto _ : state)
    {
        TovixAlgCorePalFftComplex(psFft, x.t(), X.t(), 1);
        TovixAlgCorePalFftComplex(psFft, X.t(), y.t(), -1);
        benchmark::ClobberMemory();
    }
    TovixAlgCorePalFftFree(psFft);
}

// ---------------------------------------------------------- direct FFTW

template <unsigned kPlanner, bool kRaw>
void BM_FftwReal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool aligned = state.range(1) != 0;
    Buffer x(n, aligned), X(n + 2, aligned), y(n, aligned);
    const unsigned flags = kPlanner | (aligned ? 0u : FFTW_UNALIGNED);
    fftwf_plan fwd = fftwf_plan_dft_r2c_1d(n, x.p, X.c(), flags);
    fftwf_plan inv = fftwf_plan_dft_c2r_1d(n, X.c(), y.p, flags | (kRaw ? 0u : FFTW_PRESERVE_INPUT));
    if (kPlanner == FFTW_MEASURE)
    {
        Buffer fresh(n, aligned);
        std::memcpy(x.p, fresh.p, n * sizeof(float));  // planning overwrote the input
    }
    const float s = 1.0f / n;
    for (auto _ : state)
    {
        fftwf_execute(fwd);
        fftwf_execute(inv);
        if (!kRaw)
            scale(y.p, n, s);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(fwd);
    fftwf_destroy_plan(inv);
}

template <unsigned kPlanner, bool kRaw>
void BM_FftwComplex(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool aligned = state.range(1) != 0;
    Buffer x(2 * n, aligned), X(2 * n, aligned), y(2 * n, aligned);
    const unsigned flags = kPlanner | (aligned ? 0u : FFTW_UNALIGNED);
    fftwf_plan fwd = fftwf_plan_dft_1d(n, x.c(), X.c(), FFTW_FORWARD, flags);
    fftwf_plan inv = fftwf_plan_dft_1d(n, X.c(), y.c(), FFTW_BACKWARD, flags);
    if (kPlanner == FFTW_MEASURE)
    {
        Buffer fresh(2 * n, aligned);
        std::memcpy(x.p, fresh.p, 2 * n * sizeof(float));  // planning overwrote the input
    }
    const float s = 1.0f / n;
    for (auto _ : state)
    {
        fftwf_execute(fwd);
        fftwf_execute(inv);
        if (!kRaw)
            scale(y.p, 2 * static_cast<size_t>(n), s);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(fwd);
    fftwf_destroy_plan(inv);
}

// FFTW on unaligned rows through aligned copies, planned on aligned arrays.
// With kDestroy the c2r plan may destroy its (copied) input; otherwise the
// copy of the spectrum is skipped and a FFTW_PRESERVE_INPUT plan used.
template <bool kDestroy>
void BM_FftwRealCopy(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool aligned = state.range(1) != 0;
    Buffer x(n, aligned), X(n + 2, aligned), y(n, aligned);
    Buffer a(n + 2, true), b(n + 2, true);
    fftwf_plan fwd = fftwf_plan_dft_r2c_1d(n, a.p, b.c(), FFTW_ESTIMATE);
    fftwf_plan inv = fftwf_plan_dft_c2r_1d(n, a.c(), b.p, FFTW_ESTIMATE | (kDestroy ? 0u : FFTW_PRESERVE_INPUT));
    const float s = 1.0f / n;
    for (auto _ : state)
    {
        // forward: x -> a, a -> b, b -> X
        std::memcpy(a.p, x.p, n * sizeof(float));
        fftwf_execute_dft_r2c(fwd, a.p, b.c());
        std::memcpy(X.p, b.p, (n + 2) * sizeof(float));
        // inverse
        if (kDestroy || !aligned)
        {
            std::memcpy(a.p, X.p, (n + 2) * sizeof(float));
            fftwf_execute_dft_c2r(inv, a.c(), b.p);
        }
        else
        {
            fftwf_execute_dft_c2r(inv, X.c(), b.p);
        }
        for (int k = 0; k < n; k++)
            y.p[k] = b.p[k] * s;
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(fwd);
    fftwf_destroy_plan(inv);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int aligned : {1, 0})
        for (int n = 64; n <= 4096; n *= 2)
            b->Args({n, aligned});
    b->ArgNames({"N", "aligned"});
}

}  // namespace

BENCHMARK(BM_LayerReal)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FftwReal, FFTW_ESTIMATE, false)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FftwReal, FFTW_ESTIMATE, true)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FftwReal, FFTW_MEASURE, false)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FftwRealCopy, true)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FftwRealCopy, false)->Apply(sizes);
BENCHMARK(BM_LayerComplex)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FftwComplex, FFTW_ESTIMATE, false)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FftwComplex, FFTW_ESTIMATE, true)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FftwComplex, FFTW_MEASURE, false)->Apply(sizes);
