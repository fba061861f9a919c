// ME control branch:
//
//   BM_MeControl/<frameshift>  the control branch at 44.1 kHz with both
//                              filterbanks at 32768 points and two channels
//                              on each path (carrier compensation searching,
//                              DC anti-field control on), frame by frame,
//                              alternating with the four bare transforms it
//                              needs (a measured real plan of the same size,
//                              each on a signal and spectrum of its own);
//                              counters us_per_frame, fftw_us, ratio (target
//                              <= 1.3) and budget_share = time per frame /
//                              frame time
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "core/medsigpro/mesigpro_control.h"
#include "core/runtime/config.h"

namespace
{

double secondsOf(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_MeControl(benchmark::State& state)
{
    const int F = int(state.range(0));
    const float fs = 44100.0f;
    const int N = 32768, kTransforms = 4;
    BenchConfigFolder config{"mecontrol"};
    config.write("medsigpro_mesigpro.ini",
                 "ControlbActive = 1\nControliNumChannelsDcAna = 2\nControliFftOrderHigh = 32768\n"
                 "ControlCarcanbActive = 1\nControlCarcaniNumWaitFrames = 1\n"
                 "ControlCarcanpiErrorMEChannelCh0 = 0\nControlCarcanpiCenterSubbandCh0 = 639\n"
                 "ControlCarcanpiErrorMEChannelCh1 = 1\nControlCarcanpiCenterSubbandCh1 = 639\n"
                 "DCantifieldpiCostfunctionCarrierBin0 = 639\nDCantifieldpiCostfunctionCarrierBin1 = 639\n"
                 "DCantifieldpbActiveControl0 = 1\nDCantifieldpbActiveControl1 = 1\n");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("medsigpro_mesigpro.ini");
    tTovixAlgCoreMedsigproMesigproControl* ps = TovixAlgCoreMedsigproMesigproControlInit(
        config.root(), config.profiler(), psList, F, F, fs, fs, 2, 2, N, N / 2 + 1);
    TovixAlgCoreConfigFree(psList);
    BenchRows me(2, F);
    unsigned u = 1;
    me.fillNoise(&u, 0.3f);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < F; ++n)
            me.data[size_t(c)][size_t(n)] += float(std::sin(2.0 * M_PI * 860.0 / fs * n));
    std::vector<T_BOOL> sineOn(2, 0), dcOn(2, 0);
    std::vector<T_FLOAT> sineF(2), sineA(2), sineP(2), dcA(2);
    tTovixAlgCoreCommonSiggenSingenExternalControl sine{sineOn.data(), sineF.data(), sineA.data(), sineP.data(), 2};
    tTovixAlgCoreCommonSiggenDcgenExternalControl dc{dcOn.data(), dcA.data(), 2};
    tTovixAlgCoreCommonSiggenExternalControl control{};
    control.psSingenControl = &sine;
    control.psDcgenControl = &dc;
    if (ps != nullptr)
    {
        TovixAlgCoreMedsigproMesigproControlReset(ps);
        TovixAlgCoreMedsigproMesigproControlCarcanAdjust(ps->psCarcan);
    }

    std::vector<float*> pfIns(kTransforms, nullptr);
    std::vector<fftwf_complex*> pcOuts(kTransforms, nullptr);
    for (int f = 0; f < kTransforms; ++f)
    {
        pfIns[size_t(f)] = fftwf_alloc_real(size_t(N));
        pcOuts[size_t(f)] = fftwf_alloc_complex(size_t(N / 2 + 1));
    }
    fftwf_plan p = fftwf_plan_dft_r2c_1d(N, pfIns[0], pcOuts[0], FFTW_MEASURE);
    for (int f = 0; f < kTransforms; ++f)
        for (int i = 0; i < N; ++i)
            pfIns[size_t(f)][i] = float((i * 7919 + f) % 1000) * 1e-3f - 0.5f;
    double dModule = 0.0, dFftw = 0.0;
    benchRunFrames(state, ps != nullptr && ps->psCarcan != nullptr, [&] {
        // The branch's frame and the peer's transforms alternate, so that
        // both meet the same machine state.
        const auto t0 = std::chrono::steady_clock::now();
        TovixAlgCoreMedsigproMesigproControlProcess(ps, me.ptrs.data(), me.ptrs.data(), nullptr, &control);
        const auto t1 = std::chrono::steady_clock::now();
        for (int f = 0; f < kTransforms; ++f)
            fftwf_execute_dft_r2c(p, pfIns[size_t(f)], pcOuts[size_t(f)]);
        benchmark::DoNotOptimize(pcOuts[0][7][0]);
        const auto t2 = std::chrono::steady_clock::now();
        dModule += secondsOf(t1 - t0);
        dFftw += secondsOf(t2 - t1);
    });
    const double n = double(state.iterations()) + 8.0;
    state.counters["us_per_frame"] = 1e6 * dModule / n;
    state.counters["fftw_us"] = 1e6 * dFftw / n;
    state.counters["ratio"] = dFftw > 0.0 ? dModule / dFftw : 0.0;
    state.counters["budget_share"] = dModule / n / (double(F) / fs);
    fftwf_destroy_plan(p);
    for (int f = 0; f < kTransforms; ++f)
    {
        fftwf_free(pfIns[size_t(f)]);
        fftwf_free(pcOuts[size_t(f)]);
    }
    TovixAlgCoreMedsigproMesigproControlFree(ps);
}
BENCHMARK(BM_MeControl)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
