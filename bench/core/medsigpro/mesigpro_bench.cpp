// ME signal processing front:
//
//   BM_PreproDemodulation8     ME pre-processing of 8 channels at 44.1 kHz /
//                              64 with SRC 2 (22.05 kHz / 32): pre- and
//                              post-filters (channels off), modulation
//                              selection, IQ demodulation with anti-alias
//                              and converter, 4 x 6 low-pass sections per
//                              path; counters us_per_frame and allocs
//   BM_BiquadSameSections8     the common biquad cascade over the same section
//                              count (per channel 2 x 24 sections at 32
//                              samples and 2 x 6 at 64): the ratio of the two
//                              us_per_frame is the figure to keep (target
//                              <= 1.3)
//   BM_MeFront                 the ME top with 2 ME + 2 SPP channels, ME and
//                              SPP pre-processing, SRC 2, post-processing and
//                              the generator; counter budget_share = time per
//                              frame / (64 / 44100)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "core/common/biquad.h"
#include "core/medsigpro/mesigpro.h"

namespace
{

const int kF = 64;
const float kFs = 44100.0f;

void BM_PreproDemodulation8(benchmark::State& state)
{
    BenchConfigFolder config{"prepro"};
    BenchRows in(8, kF), ext(1, kF), mod(2, kF), out(8, kF / 2);
    unsigned u = 1;
    in.fillNoise(&u, 0.3f);
    mod.fillNoise(&u, 1.0f);
    tTovixAlgCoreMedsigproMesigproPrepro* ps = TovixAlgCoreMedsigproMesigproPreproInit(
        config.root(), config.profiler(), "Prepro", kF, kF / 2, kFs, kFs / 2, 8, 1, 2);
    benchRunFrames(state, ps != nullptr, [&] {
        TovixAlgCoreMedsigproMesigproPreproProcess(ps, in.ptrs.data(), ext.ptrs.data(), mod.ptrs.data(),
                                                   out.ptrs.data(), nullptr);
    });
    state.counters["us_per_frame"] = benchmark::Counter(1e-6 * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreMedsigproMesigproPreproFree(ps);
}
BENCHMARK(BM_PreproDemodulation8);

void BM_BiquadSameSections8(benchmark::State& state)
{
    BenchConfigFolder config{"biquad"};
    BenchRows hi(8, kF), lo(8, kF / 2);
    unsigned u = 1;
    hi.fillNoise(&u, 0.3f);
    lo.fillNoise(&u, 0.3f);
    // Per channel: two paths of 4 x 6 low-pass sections at the low rate,
    // two anti-alias paths of 6 sections at the high rate.
    tTovixAlgCoreCommonBiquad* psLow[2];
    tTovixAlgCoreCommonBiquad* psHigh[2];
    bool bReady = true;
    for (int p = 0; p < 2; ++p)
    {
        psLow[p] = TovixAlgCoreCommonBiquadInit(config.root(), config.profiler(), nullptr, "", kF / 2, kFs / 2, 8, 24,
                                                TOVIX_BIQUAD_LOWPASS, 100.0f, 100.0f);
        psHigh[p] = TovixAlgCoreCommonBiquadInit(config.root(), config.profiler(), nullptr, "", kF, kFs, 8, 6,
                                                 TOVIX_BIQUAD_LOWPASS, 8820.0f, 100.0f);
        bReady = bReady && psLow[p] != nullptr && psHigh[p] != nullptr;
    }
    benchRunFrames(state, bReady, [&] {
        for (int p = 0; p < 2; ++p)
        {
            TovixAlgCoreCommonBiquadProcess(psHigh[p], hi.ptrs.data());
            TovixAlgCoreCommonBiquadProcess(psLow[p], lo.ptrs.data());
        }
    });
    state.counters["us_per_frame"] = benchmark::Counter(1e-6 * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (int p = 0; p < 2; ++p)
    {
        TovixAlgCoreCommonBiquadFree(psLow[p]);
        TovixAlgCoreCommonBiquadFree(psHigh[p]);
    }
}
BENCHMARK(BM_BiquadSameSections8);

void BM_MeFront(benchmark::State& state)
{
    BenchConfigFolder config{"mefront"};
    config.write("medsigpro_mesigpro.ini",
                 "iNumMe = 2\niNumModIn = 0\niNumSppIn = 2\niNumModOut = 2\nbMEPreproEnabled = 1\n"
                 "bSppPreproEnabled = 1\nbSRCEnabled = 1\nbPostprocessingEnabled = 1\nbSignalgeneratorEnabled = 1\n"
                 "PostprobActive = 1\n");
    BenchRows me(2, kF), mod(1, kF), spp(2, kF), out(2, kF), modOut(2, kF);
    unsigned u = 1;
    me.fillNoise(&u, 0.3f);
    spp.fillNoise(&u, 0.3f);
    tTovixAlgCoreMedsigproMesigpro* ps =
        TovixAlgCoreMedsigproMesigproInit(config.root(), config.profiler(), kF, kFs, 2, 0, 2, 2);
    benchRunFrames(state, ps != nullptr, [&] {
        TovixAlgCoreMedsigproMesigproProcess(ps, me.ptrs.data(), mod.ptrs.data(), spp.ptrs.data(), out.ptrs.data(),
                                             modOut.ptrs.data());
    });
    state.counters["budget_share"] = benchmark::Counter(double(state.iterations()) * double(kF) / double(kFs),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreMedsigproMesigproFree(ps);
}
BENCHMARK(BM_MeFront);

}  // namespace
