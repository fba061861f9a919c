#ifndef TOVIX_BENCH_CORE_SPEECHENH_ICC_SIGENH_SIGENH_BENCH_SUPPORT_H
#define TOVIX_BENCH_CORE_SPEECHENH_ICC_SIGENH_SIGENH_BENCH_SUPPORT_H

// What the signal-enhancement benchmarks share: a ring of noise spectra per
// microphone, and the bare inverse FFTs a localisation cannot avoid.

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <random>
#include <vector>

#include "core/runtime/types.h"

// kRing frames of iMics rows of iBins complex values of white noise (seed 3).
struct SigenhSpectraRing
{
    static const int kRing = 16;
    SigenhSpectraRing(int iMics, int iBins)
        : X(kRing, std::vector<std::vector<tTovixAlgCoreComplex>>(iMics, std::vector<tTovixAlgCoreComplex>(iBins)))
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

// iCount fftwf_execute calls of an iSize-point complex-to-real plan made with
// the planning effort the layer uses (measure), on prepared bins; counter
// us_per_frame.
inline void runBareInverseFfts(benchmark::State& state, int iCount, int iSize)
{
    std::vector<fftwf_complex*> bins(iCount);
    std::vector<float*> gcc(iCount);
    for (int p = 0; p < iCount; ++p)
    {
        bins[p] = fftwf_alloc_complex(iSize / 2 + 1);
        gcc[p] = fftwf_alloc_real(iSize);
    }
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(iSize, bins[0], gcc[0], FFTW_MEASURE);
    std::mt19937 rng(3u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (int p = 0; p < iCount; ++p)
        for (int b = 0; b <= iSize / 2; ++b)
        {
            bins[p][b][0] = g(rng);
            bins[p][b][1] = g(rng);
        }
    for (auto _ : state)
    {
        for (int p = 0; p < iCount; ++p)
            fftwf_execute_dft_c2r(plan, bins[p], gcc[p]);
        benchmark::DoNotOptimize(gcc[0]);
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    fftwf_destroy_plan(plan);
    for (int p = 0; p < iCount; ++p)
    {
        fftwf_free(bins[p]);
        fftwf_free(gcc[p]);
    }
}

#endif
