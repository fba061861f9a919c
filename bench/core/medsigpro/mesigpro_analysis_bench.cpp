// ME analysis:
//
//   BM_Inputspec/<iNumFft>/<frameshift>  the input spectrum analyser at
//                              262144 points (48 kHz, three bands of 300 Hz)
//                              frame by frame, alternating with iNumFft bare
//                              transforms of a measured real plan of the same
//                              size, each on a signal and spectrum of its own
//                              (as the analyses have); counters us_per_frame,
//                              fftw_us and ratio (target <= 1.3) and
//                              budget_share = time per frame / frame time
//   BM_MeAnalysis/<frameshift> the ME top at 44.1 kHz with its default FFT
//                              (65536) and two ME channels: ME
//                              pre-processing with gain and delay, generator,
//                              system analysis and signal analysis;
//                              budget_share = time per frame / frame time
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_scene.h"
#include "fftw_peer.h"
#include "core/medsigpro/inputspec.h"
#include "core/medsigpro/mesigpro.h"

namespace
{

void BM_Inputspec(benchmark::State& state)
{
    const int iNumFft = int(state.range(0)), F = int(state.range(1));
    const float fs = 48000.0f;
    const int N = 262144;
    BenchConfigFolder config{"inputspec"};
    std::string ini = "InputspeciNumFft = " + std::to_string(iNumFft) + "\n";
    for (int f = 0; f < iNumFft; ++f)
        ini += "InputspecpiChannelSelectionFft" + std::to_string(f) + " = " + std::to_string(f) + "\n";
    config.write("medsigpro_mesigpro.ini", ini);
    BenchRows in(4, F);
    unsigned u = 1;
    in.fillNoise(&u, 0.3f);
    tTovixAlgCoreMagsigenhInputspec* ps =
        TovixAlgCoreMagsigenhInputspecInit(config.root(), config.profiler(), "Inputspec", F, fs, 4, 0);
    BenchFftwPeer peer(N, iNumFft);
    benchRunAgainstPeer(state, ps != nullptr, peer, double(F) / fs,
                        [&] { TovixAlgCoreMagsigenhInputspecProcess(ps, in.ptrs.data()); });
    TovixAlgCoreMagsigenhInputspecFree(ps);
}
BENCHMARK(BM_Inputspec)
    ->ArgsProduct({{1, 2, 3, 4}, {64, 256, 1024}})
    ->Unit(benchmark::kMicrosecond);

void BM_MeAnalysis(benchmark::State& state)
{
    const int F = int(state.range(0));
    const float fs = 44100.0f;
    BenchConfigFolder config{"meanalysis"};
    config.write("medsigpro_mesigpro.ini",
                 "iNumMe = 2\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 2\n"
                 "bMEPreproEnabled = 1\nPreprobDemodulationEnabled = 0\nPreprobPreFilterEnabled = 0\n"
                 "PreprobPostFilterEnabled = 0\nPreprobGainAndDelayEnabled = 1\n"
                 "bSignalgeneratorEnabled = 1\nbSystemAnalysisEnabled = 1\nbSignalAnalysisEnabled = 1\n"
                 "SiggeniNumChannelsWaveread = 2\nSiggeniNumChannelsSinegen = 2\nSiggeniNumChannelsDcgen = 2\n"
                 "SiggeniNumChannelsChirpgen = 2\nSysanapfScenarioTimeSc0 = 1000\nSysanappiModesSc0Ch0 = SINE\n"
                 "SysanappfFrequencyStartSc0Ch0 = 440\nSysanappfAmplitudeStartSc0Ch0 = 0.5\n");
    BenchRows me(2, F), none(1, F), out(2, F), mod(2, F);
    unsigned u = 1;
    me.fillNoise(&u, 0.3f);
    tTovixAlgCoreMedsigproMesigpro* ps =
        TovixAlgCoreMedsigproMesigproInit(config.root(), config.profiler(), F, fs, 2, 0, 0, 2);
    benchRunFrames(state, ps != nullptr && ps->psSigana != nullptr, [&] {
        TovixAlgCoreMedsigproMesigproProcess(ps, me.ptrs.data(), none.ptrs.data(), none.ptrs.data(),
                                             out.ptrs.data(), mod.ptrs.data());
    });
    state.counters["budget_share"] = benchmark::Counter(double(state.iterations()) * double(F) / double(fs),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreMedsigproMesigproFree(ps);
}
BENCHMARK(BM_MeAnalysis)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace
