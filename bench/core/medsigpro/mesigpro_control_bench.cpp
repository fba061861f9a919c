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
#include <cmath>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "fftw_peer.h"
#include "core/medsigpro/mesigpro_control.h"
#include "core/runtime/config.h"

namespace
{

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

    BenchFftwPeer peer(N, kTransforms);
    benchRunAgainstPeer(state, ps != nullptr && ps->psCarcan != nullptr, peer, double(F) / fs, [&] {
        TovixAlgCoreMedsigproMesigproControlProcess(ps, me.ptrs.data(), me.ptrs.data(), nullptr, &control);
    });
    TovixAlgCoreMedsigproMesigproControlFree(ps);
}
BENCHMARK(BM_MeControl)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
