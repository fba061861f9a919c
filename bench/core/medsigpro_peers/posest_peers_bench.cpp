// Position estimation of the localisation beside its peers (benchmark only):
//
//   BM_PosestBeamformerProduct/ours       the beamformer's frame product,
//   BM_PosestBeamformerProduct/openblas   Y (Np x N) = W (Np x M) X (M x N)
//                                         at Np 3,000, M 16, N 64, and the
//                                         same product by OpenBLAS's
//                                         cblas_sgemm on one thread, as ours
//                                         runs (target: ours <= 1.2 x)
//   BM_PosestBeamformerProduct/openblas_threads   the same with OpenBLAS's
//                                         normal threads (its count at
//                                         start, OPENBLAS_NUM_THREADS or one
//                                         per core), in wall time: what the
//                                         library gives a caller that lets it
//                                         take the machine (information)
//   BM_PosestSvd/ours, /lapack_sgesvd     MUSIC's decomposition of a 16 x 16
//                                         correlation matrix, and LAPACK's
//                                         sgesvd (U and V wanted)
//   BM_PosestFrame/ours_inline, /ours_pool
//                                         one frame of the whole estimation
//                                         (autocorrelation, matched filter,
//                                         beamformer, MUSIC, minimum norm,
//                                         combination) at the default grid
//                                         (3,000 dipoles), 16 sensors, 2
//                                         coils, N 64 after a decimation by
//                                         10 of 640-sample frames at
//                                         44.1 kHz; counter "budget_share":
//                                         the time over the 14.5 ms frame
//                                         budget (with the pool: the
//                                         processing thread's part),
//                                         printed with a time unit: read
//                                         "0.11s" as 11 %
#include <benchmark/benchmark.h>

#include <cblas.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/medsigpro/loc_arraygeometry.h"
#include "core/medsigpro/loc_posest.h"
#include "core/pal/matrix.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"

#include "bench_scene.h"

extern "C" void sgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, float* a, const int* lda,
                        float* s, float* u, const int* ldu, float* vt, const int* ldvt, float* work,
                        const int* lwork, int* info);

namespace
{

const int kNp = 3000, kM = 16, kN = 64;

// A contiguous row-major matrix with a float** view.
struct Matrix
{
    Matrix(int r, int c) : data(size_t(r) * size_t(c)), rows(size_t(r))
    {
        for (int i = 0; i < r; ++i)
            rows[size_t(i)] = data.data() + size_t(i) * size_t(c);
    }
    void random(unsigned seed)
    {
        std::mt19937 gen(seed);
        std::normal_distribution<float> d(0.0f, 1.0f);
        for (float& x : data)
            x = d(gen);
    }
    std::vector<float> data;
    std::vector<float*> rows;
};

void BM_PosestBeamformerProductOurs(benchmark::State& state)
{
    Matrix w(kNp, kM), x(kM, kN), y(kNp, kN);
    w.random(1);
    x.random(2);
    for (auto _ : state)
    {
        TovixAlgCoreMedsigproLocPosestBeamformerProduct(w.rows.data(), x.rows.data(), y.rows.data(), kNp, kM, kN);
        benchmark::DoNotOptimize(y.data[7]);
    }
    state.counters["MAC_per_s"] = benchmark::Counter(double(kNp) * kM * kN, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PosestBeamformerProductOurs)->Name("BM_PosestBeamformerProduct/ours")->Unit(benchmark::kMicrosecond);

// OpenBLAS's own thread count when the program started.
int normalOpenblasThreads()
{
    static const int s_iThreads = openblas_get_num_threads();
    return s_iThreads;
}
const int g_iNormalOpenblasThreads = normalOpenblasThreads();

// iThreads 0: OpenBLAS's normal thread count.
void BM_PosestBeamformerProductOpenblas(benchmark::State& state, int iThreads)
{
    openblas_set_num_threads(iThreads > 0 ? iThreads : normalOpenblasThreads());
    state.counters["threads"] = double(openblas_get_num_threads());
    Matrix w(kNp, kM), x(kM, kN), y(kNp, kN);
    w.random(1);
    x.random(2);
    for (auto _ : state)
    {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, kNp, kN, kM, 1.0f, w.data.data(), kM, x.data.data(),
                    kN, 0.0f, y.data.data(), kN);
        benchmark::DoNotOptimize(y.data[7]);
    }
    state.counters["MAC_per_s"] = benchmark::Counter(double(kNp) * kM * kN, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_PosestBeamformerProductOpenblas, one_thread, 1)
    ->Name("BM_PosestBeamformerProduct/openblas")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PosestBeamformerProductOpenblas, normal_threads, 0)
    ->Name("BM_PosestBeamformerProduct/openblas_threads")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// A correlation matrix of rank 16 with two strong directions.
Matrix correlation()
{
    Matrix a(kM, 4 * kM), r(kM, kM);
    a.random(3);
    for (int i = 0; i < kM; ++i)
        for (int j = 0; j < kM; ++j)
        {
            double s = 0.0;
            for (int k = 0; k < 4 * kM; ++k)
                s += double(a.rows[size_t(i)][k]) * a.rows[size_t(j)][k];
            r.rows[size_t(i)][j] = float(s / (4 * kM));
        }
    return r;
}

void BM_PosestSvdOurs(benchmark::State& state)
{
    const Matrix r = correlation();
    Matrix u(kM, kM), v(kM, kM);
    std::vector<float> w(kM), s1(kM), s2(kM);
    for (auto _ : state)
    {
        u.data = r.data;
        TovixPalSvd2DFloat(u.rows.data(), w.data(), v.rows.data(), s1.data(), s2.data(), kM, kM, 30);
        benchmark::DoNotOptimize(w[0]);
    }
}
BENCHMARK(BM_PosestSvdOurs)->Name("BM_PosestSvd/ours")->Unit(benchmark::kMicrosecond);

void BM_PosestSvdLapack(benchmark::State& state)
{
    const Matrix r = correlation();
    std::vector<float> a(size_t(kM) * kM), s(kM), u(size_t(kM) * kM), vt(size_t(kM) * kM), work(1024);
    const int m = kM, lwork = int(work.size());
    int info = 0;
    for (auto _ : state)
    {
        a = r.data;  // symmetric: row- and column-major are the same
        sgesvd_("A", "A", &m, &m, a.data(), &m, s.data(), u.data(), &m, vt.data(), &m, work.data(), &lwork, &info);
        benchmark::DoNotOptimize(s[0]);
    }
    if (info != 0)
        state.SkipWithError("sgesvd failed");
}
BENCHMARK(BM_PosestSvdLapack)->Name("BM_PosestSvd/lapack_sgesvd")->Unit(benchmark::kMicrosecond);

// The whole estimation per frame; iThreads 0: jobs inline.
void posestFrame(benchmark::State& state, int iThreads)
{
    std::unique_ptr<TovixJobPool> pool(iThreads > 0 ? createJobPool(iThreads, 64) : nullptr);
    setTovixJobPool(pool.get());
    {
        BenchConfigFolder config("posest");
        config.write("localization.ini",
                     "bAcfEnabled = true\nbBeamformerEnabled = true\nbMusicEnabled = true\n"
                     "bMatchedfiltEnabled = true\nbMinnormEnabled = true\nbCombEnabled = true\n");
        const float fs = 4410.0f;
        tTovixAlgCoreMedsigproLocArraygeometry* psGeo =
            TovixAlgCoreMedsigproLocArraygeometryInit(config.root(), config.profiler(), kN, fs, kM, 0);
        tTovixAlgCoreMedsigproLocPosest* ps =
            psGeo == nullptr ? nullptr
                             : TovixAlgCoreMedsigproLocPosestInit(config.root(), config.profiler(), kN, fs, kM, 2,
                                                                  psGeo->iNumPotDip, 0, psGeo->ppfLfMat,
                                                                  psGeo->ppfPotDip, psGeo->piResPoints);
        BenchRows sensors(kM, kN), coils(2, kN), est(2, 6);
        unsigned uNoise = 1;
        long long f = 0;
        benchRunFrames(state, ps != nullptr && ps->psBeamformer != nullptr && ps->psMusic != nullptr, [&] {
            sensors.fillNoise(&uNoise, 1.0f);
            for (int n = 0; n < kN; ++n)
            {
                coils.data[0][size_t(n)] = float(std::sin(0.3 * double(f * kN + n)));
                coils.data[1][size_t(n)] = float(std::sin(0.7 * double(f * kN + n)));
                for (int m = 0; m < kM; ++m)
                    sensors.data[size_t(m)][size_t(n)] += 10.0f * coils.data[0][size_t(n)] * float(m % 3);
            }
            TovixAlgCoreMedsigproLocPosestProcess(ps, sensors.ptrs.data(), coils.ptrs.data(), est.ptrs.data());
            ++f;
        });
        // One 640-sample frame at 44.1 kHz.
        const double dBudget = 640.0 / 44100.0;
        state.counters["budget_share"] = benchmark::Counter(dBudget, benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
        if (ps != nullptr)
            TovixAlgCoreMedsigproLocPosestFree(ps);
        TovixAlgCoreMedsigproLocArraygeometryFree(psGeo);
    }
    setTovixJobPool(nullptr);
}

void BM_PosestFrameInline(benchmark::State& state)
{
    posestFrame(state, 0);
}
BENCHMARK(BM_PosestFrameInline)->Name("BM_PosestFrame/ours_inline")->Unit(benchmark::kMicrosecond);

void BM_PosestFramePool(benchmark::State& state)
{
    posestFrame(state, 2);
}
BENCHMARK(BM_PosestFramePool)->Name("BM_PosestFrame/ours_pool")->Unit(benchmark::kMicrosecond);

}  // namespace
