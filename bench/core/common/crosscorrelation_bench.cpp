// Cost of one energy-normalised cross-correlation over all lags (two
// forward and one inverse real FFT of F >= 2N + 1) and of one
// autocorrelation (one forward FFT less), for N = 64 ... 2048, beside
//   fftw_measure      the same job by FFTW directly on the module's length
//                     (the smallest power of two F >= 2N + 1, which fixes
//                     the lag range users read): both sequences zero-padded,
//                     two r2c, the cross spectrum, one c2r, scaled and put in
//                     lag order (measured plans made once; the like-for-like
//                     peer)
//   fftw_measure_min  the same on the shortest length without circular wrap,
//                     the smallest power of two F >= 2N - 1 (half the
//                     module's length when N is a power of two): what a free
//                     choice of length would give, information
//   direct_loop       the direct sums over every lag (N x (2N - 1) products):
//                     what the FFT saves, not a peer of equal method.
// Names: BM_Crosscorrelation/<impl>/<N>; BM_Autocorrelation/ours/<N>;
// BM_CrosscorrelationAlternating/<N>: the four in turns within one loop
// (bench/alternating_turns.h), counters ratio_direct_loop, ratio_fftw_measure,
// ratio_fftw_measure_min.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/common/crosscorrelation.h"
#include "core/runtime/memman.h"
#include "../../alternating_turns.h"

namespace
{

std::vector<float> ramp(int n, float f)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        x[size_t(i)] = std::sin(f * float(i)) + 0.1f * float(i % 7);
    return x;
}

// The module on its own memory tree; call() correlates once.
class OursCorr
{
public:
    OursCorr(int N, bool bAuto)
        : m_bAuto(bAuto), m_psRoot(TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench")),
          m_ps(TovixAlgCoreCommonCrosscorrelationInit(m_psRoot, nullptr, N, TOVIX_CROSSCORR_NORM_ENERGY, -1, N,
                                                      44100.0f)),
          m_x1(ramp(N, 0.05f)), m_x2(ramp(N, 0.07f)), m_r(m_ps != nullptr ? size_t(2 * m_ps->iMaxLag + 1) : 0, 0.0f)
    {
    }
    ~OursCorr()
    {
        TovixAlgCoreCommonCrosscorrelationFree(m_ps);
        TovixAlgCoreMemmanDeinit(m_psRoot);
    }
    OursCorr(const OursCorr&) = delete;
    OursCorr& operator=(const OursCorr&) = delete;
    bool ok() const { return m_ps != nullptr; }
    void call()
    {
        TovixAlgCoreCommonCrosscorrelationProcess(m_ps, m_x1.data(), m_bAuto ? m_x1.data() : m_x2.data(), m_r.data());
        benchmark::DoNotOptimize(m_r.data());
        benchmark::ClobberMemory();
    }

private:
    bool m_bAuto;
    tTovixAlgCoreMemManagement* m_psRoot;
    tTovixAlgCoreCommonCrosscorrelation* m_ps;
    std::vector<float> m_x1, m_x2, m_r;
};

void run(benchmark::State& state, bool bAuto)
{
    OursCorr ours(int(state.range(0)), bAuto);
    if (!ours.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    for (auto _ : state)
        ours.call();
    state.counters["calls_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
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

class DirectCorr
{
public:
    explicit DirectCorr(int N) : m_x1(ramp(N, 0.05f)), m_x2(ramp(N, 0.07f)), m_r(size_t(2 * N - 1), 0.0f) {}
    void call()
    {
        directCorrelation(m_x1, m_x2, m_r);
        benchmark::DoNotOptimize(m_r.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<float> m_x1, m_x2, m_r;
};

void BM_Crosscorrelation_direct_loop(benchmark::State& state)
{
    DirectCorr direct(int(state.range(0)));
    for (auto _ : state)
        direct.call();
    state.counters["calls_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Peer: FFTW doing the same job, normalised the same way, on the module's
// transform length or (bShortest) on the shortest one without wrap.
class FftwCorr
{
public:
    FftwCorr(int N, bool bShortest)
        : m_N(N), m_F(fftSize(N, bShortest)), m_x1(ramp(N, 0.05f)), m_x2(ramp(N, 0.07f)), m_r(size_t(2 * N - 1), 0.0f),
          a(fftwf_alloc_real(size_t(m_F))), b(fftwf_alloc_real(size_t(m_F))),
          A(fftwf_alloc_complex(size_t(m_F / 2 + 1))), B(fftwf_alloc_complex(size_t(m_F / 2 + 1))),
          m_forward(fftwf_plan_dft_r2c_1d(m_F, a, A, FFTW_MEASURE)),
          m_inverse(fftwf_plan_dft_c2r_1d(m_F, A, a, FFTW_MEASURE))
    {
    }
    ~FftwCorr()
    {
        fftwf_destroy_plan(m_forward);
        fftwf_destroy_plan(m_inverse);
        fftwf_free(a);
        fftwf_free(b);
        fftwf_free(A);
        fftwf_free(B);
    }
    FftwCorr(const FftwCorr&) = delete;
    FftwCorr& operator=(const FftwCorr&) = delete;
    void call()
    {
        const int N = m_N, F = m_F;
        double d1 = 0.0, d2 = 0.0;
        for (int i = 0; i < N; i++)
        {
            d1 += double(m_x1[size_t(i)]) * m_x1[size_t(i)];
            d2 += double(m_x2[size_t(i)]) * m_x2[size_t(i)];
        }
        std::memcpy(a, m_x1.data(), sizeof(float) * size_t(N));
        std::memset(a + N, 0, sizeof(float) * size_t(F - N));
        std::memcpy(b, m_x2.data(), sizeof(float) * size_t(N));
        std::memset(b + N, 0, sizeof(float) * size_t(F - N));
        fftwf_execute_dft_r2c(m_forward, a, A);
        fftwf_execute_dft_r2c(m_forward, b, B);
        // X1 times the conjugate of X2: the sums of x1[m + t] x2[m].
        for (int k = 0; k <= F / 2; k++)
        {
            const float re = A[k][0] * B[k][0] + A[k][1] * B[k][1];
            const float im = A[k][1] * B[k][0] - A[k][0] * B[k][1];
            A[k][0] = re;
            A[k][1] = im;
        }
        fftwf_execute_dft_c2r(m_inverse, A, a);
        const float fScale = float(1.0 / (std::sqrt(d1 * d2) * F));
        for (int t = -(N - 1); t < N; t++)
            m_r[size_t(t + N - 1)] = a[t < 0 ? F + t : t] * fScale;
        benchmark::DoNotOptimize(m_r.data());
        benchmark::ClobberMemory();
    }
    // The peer computes what the direct sums give.
    bool matchesDirectSums() const
    {
        std::vector<float> direct(m_r.size());
        directCorrelation(m_x1, m_x2, direct);
        float fMaxError = 0.0f;
        for (size_t i = 0; i < m_r.size(); i++)
            fMaxError = std::fmax(fMaxError, std::fabs(m_r[i] - direct[i]));
        return fMaxError < 1e-4f;
    }

private:
    static int fftSize(int N, bool bShortest)
    {
        const int iMin = bShortest ? 2 * N - 1 : 2 * N + 1;
        int F = 1;
        while (F < iMin)
            F *= 2;
        return F;
    }
    int m_N, m_F;
    std::vector<float> m_x1, m_x2, m_r;
    float* a;
    float* b;
    fftwf_complex* A;
    fftwf_complex* B;
    fftwf_plan m_forward, m_inverse;
};

void runFftw(benchmark::State& state, bool bShortest)
{
    FftwCorr peer(int(state.range(0)), bShortest);
    for (auto _ : state)
        peer.call();
    state.counters["calls_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (!peer.matchesDirectSums())
        state.SkipWithError("the FFTW peer differs from the direct sums");
}

void BM_Crosscorrelation_fftw(benchmark::State& state)
{
    runFftw(state, false);
}

void BM_Crosscorrelation_fftw_min(benchmark::State& state)
{
    runFftw(state, true);
}

// The four in turns of calls within one loop, in an order drawn anew each iteration.
void BM_CrosscorrelationAlternating(benchmark::State& state)
{
    const int N = int(state.range(0));
    OursCorr ours(N, false);
    DirectCorr direct(N);
    FftwCorr fftw(N, false);
    FftwCorr fftwShortest(N, true);
    if (!ours.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    static const char* const kNames[] = {"ours", "direct_loop", "fftw_measure", "fftw_measure_min"};
    // About 16 us per turn of ours.
    const int iCalls = std::max(1, 16384 / (8 * N));
    bench_turns::timeInTurns(state, kNames, 4, iCalls, [&](int iWho, int iN) {
        for (int k = 0; k < iN; ++k)
        {
            if (iWho == 0)
                ours.call();
            else if (iWho == 1)
                direct.call();
            else if (iWho == 2)
                fftw.call();
            else
                fftwShortest.call();
        }
    });
    if (!fftw.matchesDirectSums() || !fftwShortest.matchesDirectSums())
        state.SkipWithError("the FFTW peer differs from the direct sums");
}

void args(benchmark::internal::Benchmark* b)
{
    for (int N : {64, 256, 1024, 2048})
        b->Arg(N);
}

}  // namespace

BENCHMARK(BM_Crosscorrelation_ours)->Name("BM_Crosscorrelation/ours")->Apply(args);
BENCHMARK(BM_Crosscorrelation_fftw)->Name("BM_Crosscorrelation/fftw_measure")->Apply(args);
BENCHMARK(BM_Crosscorrelation_fftw_min)->Name("BM_Crosscorrelation/fftw_measure_min")->Apply(args);
BENCHMARK(BM_Crosscorrelation_direct_loop)->Name("BM_Crosscorrelation/direct_loop")->Apply(args);
BENCHMARK(BM_CrosscorrelationAlternating)->Apply(args)->UseManualTime();
BENCHMARK(BM_Crosscorrelation_ours_auto)->Name("BM_Autocorrelation/ours")->Apply(args);
