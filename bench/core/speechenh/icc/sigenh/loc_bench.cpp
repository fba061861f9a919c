// Localisation of one seat beside the inverse FFTs it cannot avoid.
//
//   BM_Localisation
//       one frame of the localisation: M = 3 microphones (3 pairs), F = N =
//       256, K = 129, every gate open, no weighting.  Counter us_per_frame.
//   BM_BareInverseFfts
//       three fftwf_execute calls of a 256-point complex-to-real plan made
//       with the same planning effort (measure), on prepared bins.  Counter
//       us_per_frame.
// Both run alternately in one run on a ring of 16 frames of noise.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <random>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/sigenh/loc.h"

namespace
{

const int kF = 256, kK = 129, kM = 3, kRing = 16;

struct Input
{
    Input() : X(kRing, std::vector<std::vector<tTovixAlgCoreComplex>>(kM, std::vector<tTovixAlgCoreComplex>(kK)))
    {
        std::mt19937 rng(3u);
        std::normal_distribution<float> g(0.0f, 1.0f);
        for (auto& frame : X)
            for (auto& mic : frame)
                for (auto& c : mic)
                    c = {g(rng), g(rng)};
    }
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> X;
};

void BM_Localisation(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* ps =
        TovixAlgCoreSpeechenhIccSigenhCombpfLocInit(nullptr, psRoot, nullptr, kF, kK, 16000.0f, 64, kM, 0, 0);
    Input in;
    std::vector<std::vector<T_FLOAT>> d(kM - 1, std::vector<T_FLOAT>(kM - 1, 0.0f));
    std::vector<T_FLOAT*> dRows = {d[0].data(), d[1].data()};
    std::vector<tTovixAlgCoreComplex*> rows(kM);
    std::vector<T_BOOL> longFlags(kM, 0);
    int f = 0;
    for (auto _ : state)
    {
        for (int m = 0; m < kM; ++m)
            rows[m] = in.X[f][m].data();
        TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(ps, rows.data(), 1, 1, 1, longFlags.data(), dRows.data());
        benchmark::DoNotOptimize(d[0].data());
        f = (f + 1) % kRing;
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void BM_BareInverseFfts(benchmark::State& state)
{
    const int P = kM * (kM - 1) / 2;
    std::vector<fftwf_complex*> bins(P);
    std::vector<float*> gcc(P);
    for (int p = 0; p < P; ++p)
    {
        bins[p] = fftwf_alloc_complex(kF / 2 + 1);
        gcc[p] = fftwf_alloc_real(kF);
    }
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(kF, bins[0], gcc[0], FFTW_MEASURE);
    std::mt19937 rng(3u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (int p = 0; p < P; ++p)
        for (int b = 0; b <= kF / 2; ++b)
        {
            bins[p][b][0] = g(rng);
            bins[p][b][1] = g(rng);
        }
    for (auto _ : state)
    {
        for (int p = 0; p < P; ++p)
            fftwf_execute_dft_c2r(plan, bins[p], gcc[p]);
        benchmark::DoNotOptimize(gcc[0]);
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    fftwf_destroy_plan(plan);
    for (int p = 0; p < P; ++p)
    {
        fftwf_free(bins[p]);
        fftwf_free(gcc[p]);
    }
}

}  // namespace

BENCHMARK(BM_Localisation);
BENCHMARK(BM_BareInverseFfts);
BENCHMARK(BM_Localisation);
BENCHMARK(BM_BareInverseFfts);
