// Advanced localisation beside the inverse FFTs it cannot avoid.
//
//   BM_Locadv
//       one frame of the advanced localisation at its defaults: two arrays
//       of four microphones (2 x 6 pairs), PHAT-MX, N = 256, K = 129, 16 kHz;
//       delay estimation and position search.  Counter us_per_frame.
//   BM_LocadvBareInverseFfts
//       twelve fftwf_execute calls of a 256-point complex-to-real plan made
//       with the same planning effort (measure), on prepared bins.  Counter
//       us_per_frame.
// Both run alternately in one run on a ring of 16 frames of a source with
// fractional delays between the microphones, plus noise.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "sigenh_bench_support.h"
#include "core/speechenh/icc/sigenh/locadv.h"

namespace
{

const int kN = 256, kK = 129, kMics = 8, kRing = 16;

struct Input
{
    Input() : X(kRing, std::vector<std::vector<tTovixAlgCoreComplex>>(kMics, std::vector<tTovixAlgCoreComplex>(kK)))
    {
        std::mt19937 rng(3u);
        std::normal_distribution<float> g(0.0f, 1.0f);
        for (auto& frame : X)
            for (int k = 0; k < kK; ++k)
            {
                const float re = g(rng), im = g(rng);
                for (int m = 0; m < kMics; ++m)
                {
                    const float ph = -6.2831853f * k * 1.3f * (m % 4) / kN;
                    frame[m][k] = {re * std::cos(ph) - im * std::sin(ph) + 0.05f * g(rng),
                                   re * std::sin(ph) + im * std::cos(ph) + 0.05f * g(rng)};
                }
            }
    }
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> X;
};

void BM_Locadv(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreSpeechenhIccSigenhLocadv* ps =
        TovixAlgCoreSpeechenhIccSigenhLocadvInit(nullptr, psRoot, nullptr, kN, kK, 16000.0f, 64, kMics);
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    Input in;
    std::vector<tTovixAlgCoreComplex*> rows(kMics);
    int f = 0;
    for (auto _ : state)
    {
        for (int m = 0; m < kMics; ++m)
            rows[m] = in.X[f][m].data();
        TovixAlgCoreSpeechenhIccSigenhLocadvProcess(ps, rows.data());
        benchmark::DoNotOptimize(ps->ppfLocadvActualPos[0][0]);
        f = (f + 1) % kRing;
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreSpeechenhIccSigenhLocadvFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void BM_LocadvBareInverseFfts(benchmark::State& state)
{
    runBareInverseFfts(state, 2 * 6, kN);
}

}  // namespace

BENCHMARK(BM_Locadv);
BENCHMARK(BM_LocadvBareInverseFfts);
BENCHMARK(BM_Locadv);
BENCHMARK(BM_LocadvBareInverseFfts);
