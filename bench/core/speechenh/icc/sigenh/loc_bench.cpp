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

#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "sigenh_bench_support.h"
#include "core/speechenh/icc/sigenh/loc.h"

namespace
{

const int kF = 256, kK = 129, kM = 3;

void BM_Localisation(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* ps =
        TovixAlgCoreSpeechenhIccSigenhCombpfLocInit(nullptr, psRoot, nullptr, kF, kK, 16000.0f, 64, kM, 0, 0);
    SigenhSpectraRing in(kM, kK);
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
        f = (f + 1) % SigenhSpectraRing::kRing;
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void BM_BareInverseFfts(benchmark::State& state)
{
    runBareInverseFfts(state, kM * (kM - 1) / 2, kF);
}

}  // namespace

BENCHMARK(BM_Localisation);
BENCHMARK(BM_BareInverseFfts);
BENCHMARK(BM_Localisation);
BENCHMARK(BM_BareInverseFfts);
