// Cost of one energy-normalised cross-correlation over all lags (two
// forward and one inverse real FFT of F >= 2N + 1) and of one
// autocorrelation (one forward FFT less), for N = 64 ... 2048, beside
//   fftw_measure  the same job by FFTW directly: both sequences zero-padded
//                 to the smallest power of two F >= 2N - 1, two r2c, the
//                 cross spectrum, one c2r, scaled and put in lag order
//                 (measured plans made once; the like-for-like peer)
//   direct_loop   the direct sums over every lag (N x (2N - 1) products):
//                 what the FFT saves, not a peer of equal method.
// Names: BM_Crosscorrelation/<impl>/<N>; BM_Autocorrelation/ours/<N>.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/common/crosscorrelation.h"
#include "core/runtime/memman.h"

namespace
{

std::vector<float> ramp(int n, float f)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        x[size_t(i)] = std::sin(f * float(i)) + 0.1f * float(i % 7);
    return x;
}

void run(benchmark::State& state, bool bAuto)
{
    const int N = int(state.range(0));
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
    tTovixAlgCoreCommonCrosscorrelation* ps =
        TovixAlgCoreCommonCrosscorrelationInit(psRoot, nullptr, N, TOVIX_CROSSCORR_NORM_ENERGY, -1, N, 44100.0f);
    const std::vector<float> x1 = ramp(N, 0.05f), x2 = ramp(N, 0.07f);
    std::vector<float> r(size_t(2 * ps->iMaxLag + 1), 0.0f);
    for (auto _ : state)
    {
        TovixAlgCoreCommonCrosscorrelationProcess(ps, x1.data(), bAuto ? x1.data() : x2.data(), r.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.counters["calls_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    TovixAlgCoreCommonCrosscorrelationFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void BM_Crosscorrelation_ours(benchmark::State& state)
{
    run(state, false);
}

void BM_Crosscorrelation_ours_auto(benchmark::State& state)
{
    run(state, true);
}

// The direct sums over every lag, normalised by the energies; r[t + N - 1]
// holds lag t.
void directCorrelation(const std::vector<float>& x1, const std::vector<float>& x2, std::vector<float>& r)
{
    const int N = int(x1.size());
    double d1 = 0.0, d2 = 0.0;
    for (int i = 0; i < N; i++)
    {
        d1 += double(x1[size_t(i)]) * x1[size_t(i)];
        d2 += double(x2[size_t(i)]) * x2[size_t(i)];
    }
    const float fScale = float(1.0 / std::sqrt(d1 * d2));
    for (int t = -(N - 1); t < N; t++)
    {
        float s = 0.0f;
        const int m0 = t < 0 ? -t : 0, m1 = t < 0 ? N : N - t;
        for (int m = m0; m < m1; m++)
            s += x1[size_t(m + t)] * x2[size_t(m)];
        r[size_t(t + N - 1)] = s * fScale;
    }
}

void BM_Crosscorrelation_direct_loop(benchmark::State& state)
{
    const int N = int(state.range(0));
    const std::vector<float> x1 = ramp(N, 0.05f), x2 = ramp(N, 0.07f);
    std::vector<float> r(size_t(2 * N - 1), 0.0f);
    for (auto _ : state)
    {
        directCorrelation(x1, x2, r);
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.counters["calls_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Peer: FFTW doing the same job, normalised the same way.
void BM_Crosscorrelation_fftw(benchmark::State& state)
{
    const int N = int(state.range(0));
    int F = 1;
    while (F < 2 * N - 1)
        F *= 2;
    const std::vector<float> x1 = ramp(N, 0.05f), x2 = ramp(N, 0.07f);
    std::vector<float> r(size_t(2 * N - 1), 0.0f);
    float* a = fftwf_alloc_real(size_t(F));
    float* b = fftwf_alloc_real(size_t(F));
    fftwf_complex* A = fftwf_alloc_complex(size_t(F / 2 + 1));
    fftwf_complex* B = fftwf_alloc_complex(size_t(F / 2 + 1));
    const fftwf_plan forward = fftwf_plan_dft_r2c_1d(F, a, A, FFTW_MEASURE);
    const fftwf_plan inverse = fftwf_plan_dft_c2r_1d(F, A, a, FFTW_MEASURE);
    for (auto _ : state)
    {
        double d1 = 0.0, d2 = 0.0;
        for (int i = 0; i < N; i++)
        {
            d1 += double(x1[size_t(i)]) * x1[size_t(i)];
            d2 += double(x2[size_t(i)]) * x2[size_t(i)];
        }
        std::memcpy(a, x1.data(), sizeof(float) * size_t(N));
        std::memset(a + N, 0, sizeof(float) * size_t(F - N));
        std::memcpy(b, x2.data(), sizeof(float) * size_t(N));
        std::memset(b + N, 0, sizeof(float) * size_t(F - N));
        fftwf_execute_dft_r2c(forward, a, A);
        fftwf_execute_dft_r2c(forward, b, B);
        // X1 times the conjugate of X2: the sums of x1[m + t] x2[m].
        for (int k = 0; k <= F / 2; k++)
        {
            const float re = A[k][0] * B[k][0] + A[k][1] * B[k][1];
            const float im = A[k][1] * B[k][0] - A[k][0] * B[k][1];
            A[k][0] = re;
            A[k][1] = im;
        }
        fftwf_execute_dft_c2r(inverse, A, a);
        const float fScale = float(1.0 / (std::sqrt(d1 * d2) * F));
        for (int t = -(N - 1); t < N; t++)
            r[size_t(t + N - 1)] = a[t < 0 ? F + t : t] * fScale;
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.counters["calls_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The peer computes what the direct sums give.
    std::vector<float> direct(r.size());
    directCorrelation(x1, x2, direct);
    float fMaxError = 0.0f;
    for (size_t i = 0; i < r.size(); i++)
        fMaxError = std::fmax(fMaxError, std::fabs(r[i] - direct[i]));
    if (!(fMaxError < 1e-4f))
        state.SkipWithError("the FFTW peer differs from the direct sums");
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(a);
    fftwf_free(b);
    fftwf_free(A);
    fftwf_free(B);
}

void args(benchmark::internal::Benchmark* b)
{
    for (int N : {64, 256, 1024, 2048})
        b->Arg(N);
}

}  // namespace

BENCHMARK(BM_Crosscorrelation_ours)->Name("BM_Crosscorrelation/ours")->Apply(args);
BENCHMARK(BM_Crosscorrelation_fftw)->Name("BM_Crosscorrelation/fftw_measure")->Apply(args);
BENCHMARK(BM_Crosscorrelation_direct_loop)->Name("BM_Crosscorrelation/direct_loop")->Apply(args);
BENCHMARK(BM_Crosscorrelation_ours_auto)->Name("BM_Autocorrelation/ours")->Apply(args);
