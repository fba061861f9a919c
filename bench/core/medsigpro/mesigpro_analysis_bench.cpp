// ME analysis:
//
//   BM_Inputspec/<iNumFft>/<frameshift>  the input spectrum analyser at
//                              262144 points (48 kHz, three bands of 300 Hz),
//                              the same input frame by frame to an analyser
//                              run inline (old: no pool published, its
//                              transforms inside the frame), iNumFft bare
//                              transforms of a measured real plan of the
//                              same size (each on a signal and spectrum of
//                              its own, as the analyses have) and an
//                              analyser whose transforms run on a pool of
//                              iNumFft workers (new), in turn; counters
//                              old_us, fftw_us, ratio = old / FFTW (target
//                              <= 1.3: the work the jobs do), old_share,
//                              new_us, new_share and new_worst_share = time
//                              per frame / frame time (target <= 0.5),
//                              same_bits (1: both analysers end with the
//                              same bits in every result), dropped and
//                              skipped (frames staged too late and
//                              transforms left out, goal 0)
//                              (third argument 1: the workers kept off the
//                              benchmark thread's processor, 0: not)
//   BM_InputspecPaced/<iNumFft>/<pinned> the pooled analyser paced at real
//                              time
//   BM_MeAnalysis/<frameshift> the ME top at 44.1 kHz with its default FFT
//                              (65536) and two ME channels: ME
//                              pre-processing with gain and delay, generator,
//                              system analysis and signal analysis;
//                              budget_share = time per frame / frame time
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_pinned_pool.h"
#include "bench_scene.h"
#include "fftw_peer.h"
#include "core/medsigpro/inputspec.h"
#include "core/medsigpro/mesigpro.h"
#include "core/runtime/jobs.h"

namespace
{

// An analyser at 48 kHz, 262144 points, three bands of 300 Hz, iNumFft
// analyses on inputs 0, 1, ...
tTovixAlgCoreMagsigenhInputspec* makeInputspec(BenchConfigFolder& config, int iNumFft, int F)
{
    std::string ini = "InputspeciNumFft = " + std::to_string(iNumFft) + "\n";
    for (int f = 0; f < iNumFft; ++f)
        ini += "InputspecpiChannelSelectionFft" + std::to_string(f) + " = " + std::to_string(f) + "\n";
    config.write("medsigpro_mesigpro.ini", ini);
    return TovixAlgCoreMagsigenhInputspecInit(config.root(), config.profiler(), "Inputspec", F, 48000.0f, 4, 0);
}

// Transforms the analyser's jobs left out, all analyses.
double skippedTransforms(const tTovixAlgCoreMagsigenhInputspec* ps)
{
    double d = 0.0;
    for (int f = 0; f < ps->iNumFft; ++f)
        d += ps->psJobs[f].iSkippedTransforms;
    return d;
}

// True when both analysers hold the same bits in every result.
bool sameResults(const tTovixAlgCoreMagsigenhInputspec* a, const tTovixAlgCoreMagsigenhInputspec* b)
{
    for (int f = 0; f < a->iNumFft; ++f)
    {
        if (std::memcmp(a->ppcSpec[f], b->ppcSpec[f], sizeof(tTovixAlgCoreComplex) * size_t(a->iNumBins)) != 0)
            return false;
        for (int k = 0; k < a->iNumChAFft; ++k)
            if (std::memcmp(a->pppfSpecSmoothed[f][k], b->pppfSpecSmoothed[f][k],
                            sizeof(float) * size_t(a->iNumBinsBand)) != 0 ||
                std::memcmp(a->pppcSpecCurrent[f][k], b->pppcSpecCurrent[f][k],
                            sizeof(tTovixAlgCoreComplex) * size_t(a->iNumBinsBand)) != 0)
                return false;
    }
    return true;
}

void BM_Inputspec(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int iNumFft = int(state.range(0)), F = int(state.range(1));
    const double dFrame = double(F) / 48000.0;
    BenchConfigFolder config{"inputspec"};
    BenchRows in(4, F);
    unsigned u = 1;
    PinnedPool pool(iNumFft, state.range(2) != 0);
    tTovixAlgCoreMagsigenhInputspec* psOld = makeInputspec(config, iNumFft, F);
    tTovixAlgCoreMagsigenhInputspec* psNew = makeInputspec(config, iNumFft, F);
    BenchFftwPeer peer(262144, iNumFft);
    double dOld = 0.0, dFftw = 0.0, dNew = 0.0, dNewWorst = 0.0;
    benchRunFrames(state, psOld != nullptr && psNew != nullptr, [&] {
        in.fillNoise(&u, 0.3f);
        setTovixJobPool(nullptr);
        const auto t0 = Clock::now();
        TovixAlgCoreMagsigenhInputspecProcess(psOld, in.ptrs.data());
        const auto t1 = Clock::now();
        peer.run();
        const auto t2 = Clock::now();
        setTovixJobPool(pool.get());
        TovixAlgCoreMagsigenhInputspecProcess(psNew, in.ptrs.data());
        const auto t3 = Clock::now();
        const double dThis = std::chrono::duration<double>(t3 - t2).count();
        dOld += std::chrono::duration<double>(t1 - t0).count();
        dFftw += std::chrono::duration<double>(t2 - t1).count();
        dNew += dThis;
        dNewWorst = dThis > dNewWorst ? dThis : dNewWorst;
    });
    setTovixJobPool(nullptr);
    const double n = double(state.iterations()) + 8.0;
    if (psOld != nullptr && psNew != nullptr)
    {
        TovixAlgCoreMagsigenhInputspecFinishJobs(psNew);
        state.counters["same_bits"] = sameResults(psOld, psNew) ? 1.0 : 0.0;
        state.counters["dropped"] = psNew->iDroppedFrames;
        state.counters["skipped"] = skippedTransforms(psNew);
    }
    state.counters["old_us"] = 1e6 * dOld / n;
    state.counters["fftw_us"] = 1e6 * dFftw / n;
    state.counters["ratio"] = dFftw > 0.0 ? dOld / dFftw : 0.0;
    state.counters["old_share"] = dOld / n / dFrame;
    state.counters["new_us"] = 1e6 * dNew / n;
    state.counters["new_share"] = dNew / n / dFrame;
    state.counters["new_worst_share"] = dNewWorst / dFrame;
    TovixAlgCoreMagsigenhInputspecFree(psOld);
    TovixAlgCoreMagsigenhInputspecFree(psNew);
}
BENCHMARK(BM_Inputspec)
    ->ArgsProduct({{1, 2, 3, 4}, {64, 256, 1024}, {1}})
    ->ArgsProduct({{1, 4}, {64}, {0}})
    ->Unit(benchmark::kMicrosecond);

// The analyser on the pool paced at real time (the benchmark thread sleeps
// until each frame is due, at the frame period of 1.333 ms, 2 s of signal
// per repetition): the processing thread's
// share of the frame (mean and worst), the frames the jobs fell too far
// behind for (dropped) and the transforms they left out to catch up
// (skipped), goal 0 for both.
void BM_InputspecPaced(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int iNumFft = int(state.range(0)), F = 64;
    const double dFrame = double(F) / 48000.0;
    BenchConfigFolder config{"inputspec"};
    BenchRows in(4, F);
    unsigned u = 1;
    in.fillNoise(&u, 0.3f);
    PinnedPool pool(iNumFft, state.range(1) != 0);
    tTovixAlgCoreMagsigenhInputspec* ps = makeInputspec(config, iNumFft, F);
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    setTovixJobPool(pool.get());
    const int iFrames = int(2.0 / dFrame);
    double dSum = 0.0, dWorst = 0.0;
    long lFrames = 0;
    for (auto _ : state)
    {
        auto tNext = Clock::now();
        for (int i = 0; i < iFrames; ++i)
        {
            tNext += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dFrame));
            // Asleep until the frame is due, as a processing thread waits
            // for its device.
            std::this_thread::sleep_until(tNext);
            const auto t0 = Clock::now();
            TovixAlgCoreMagsigenhInputspecProcess(ps, in.ptrs.data());
            const double d = std::chrono::duration<double>(Clock::now() - t0).count();
            dSum += d;
            dWorst = d > dWorst ? d : dWorst;
            ++lFrames;
        }
    }
    TovixAlgCoreMagsigenhInputspecFinishJobs(ps);
    setTovixJobPool(nullptr);
    state.counters["share"] = lFrames > 0 ? dSum / double(lFrames) / dFrame : 0.0;
    state.counters["worst_share"] = dWorst / dFrame;
    state.counters["dropped"] = ps->iDroppedFrames;
    state.counters["skipped"] = skippedTransforms(ps);
    state.counters["frames"] = double(lFrames);
    TovixAlgCoreMagsigenhInputspecFree(ps);
}
BENCHMARK(BM_InputspecPaced)->ArgsProduct({{1, 4}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);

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
