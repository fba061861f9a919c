// ME frequency-domain processing ("Sigpro") at I = 4 ME and J = 4 reference
// channels, K = 100 base-band subbands, 44.1 kHz and frameshift 64 (the
// frame period of 1.45 ms):
//
//   BM_NoiseCancellation/c     the noise reduction with its cancellation
//                              (L = 16 partitions) alone (c = 0) and with the
//                              cancellation and suppression control (c = 1);
//                              counters us_per_frame and allocs
//   BM_SigproStage/N           the whole stage at FFT size N with every stage
//                              on (filterbanks, noise-reference selection,
//                              subband selection, noise reduction with
//                              control and suppression, post equaliser,
//                              frequency demodulation, combiner and its
//                              control), inline and with its transforms on a
//                              pool of three workers (the frame thread on the
//                              first processor of the set, the workers on the
//                              others; from N = 4096 on), the two alternating
//                              frame by frame: frame_share = the pooled
//                              processing thread's time per frame / 1.45 ms
//                              (goal <= 0.5 at 65536, <= 0.10 at 4096; below
//                              4096 the stage stays inline), worst_share,
//                              inline_us / inline_share the inline stage,
//                              workers_cpu_us / workers_cpu_share the
//                              workers' CPU per frame, ready_us /
//                              ready_frames the wall time from a frame's
//                              call until the jobs it submitted (its
//                              analyses, the previous frame's syntheses)
//                              are done, on idle workers,
//                              late / dropped the pooled stage's counts
//   BM_SigproFilterbanks/N     the stage's filterbanks alone at FFT size N
//                              (4 ME and 4 SPP analyses, 4 syntheses): the
//                              part of BM_SigproStage that grows with N,
//                              in turn with its floor, 12 bare real FFTW
//                              transforms of size N (counters us_per_frame,
//                              budget_share = frame_share, fftw_us,
//                              fftw_share, ratio)
//   BM_SpeexMdf4x4             speexdsp's MDF echo canceller as a peer on the
//                              equivalent time-domain case (4 microphones =
//                              ME channels, 4 loudspeakers = references,
//                              frame 64, tail 16 x 64 = 1024): us_per_frame
//                              and its noise reduction nr_db on a scene with
//                              static couplings and the signal 39.6 dB
//                              under the coupled noise (printed, not gated)
//
// Run with --benchmark_enable_random_interleaving=true and repetitions to
// alternate the cases in one run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bench_pinned_pool.h"
#include "bench_scene.h"
#include "fftw_peer.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/medsigpro/mesigpro_noisered.h"
#include "core/medsigpro/mesigpro_sigpro.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message_list.h"

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
#include <speex/speex_echo.h>
#endif

namespace
{

const int kR = 64;
const float kFs = 44100.0f;
const int kI = 4, kJ = 4, kK = 100, kL = 16;
const double kFramePeriod = double(kR) / double(kFs);
const int kPoolWorkers = 3;

void quiet()
{
    tovixMessageList().setEcho(false);
    tovixMessageList().setKeeping(false);
}

// Complex rows [rows][cols] with their row table.
struct CxRows
{
    CxRows(int iRows, int iCols) : data(iRows, std::vector<tTovixAlgCoreComplex>(iCols)), ptrs(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            ptrs[r] = data[r].data();
    }
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<tTovixAlgCoreComplex*> ptrs;
};

void perFrame(benchmark::State& state)
{
    state.counters["us_per_frame"] =
        benchmark::Counter(1e-6 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A cycle of 64 frames of reference subbands and ME subbands that carry
// them through a fixed coupling (the filters keep adapting on it).
struct SubbandScene
{
    static const int kFrames = 64;
    SubbandScene()
    {
        std::mt19937 rng(3);
        std::normal_distribution<float> g(0.0f, 1.0f);
        for (int f = 0; f < kFrames; ++f)
        {
            ref.emplace_back(kJ, kK);
            me.emplace_back(kI, kK);
            for (int j = 0; j < kJ; ++j)
                for (int k = 0; k < kK; ++k)
                    ref[f].data[j][k] = tTovixAlgCoreComplex{g(rng), g(rng)};
            for (int i = 0; i < kI; ++i)
                for (int k = 0; k < kK; ++k)
                {
                    tTovixAlgCoreComplex v{0.01f * g(rng), 0.01f * g(rng)};
                    for (int j = 0; j < kJ; ++j)
                    {
                        const float c = 0.5f / float(1 + i + j);
                        v.re += c * ref[f].data[j][k].re;
                        v.im += c * ref[f].data[j][k].im;
                    }
                    me[f].data[i][k] = v;
                }
        }
    }
    std::vector<CxRows> ref, me;
};

void BM_NoiseCancellation(benchmark::State& state)
{
    quiet();
    BenchConfigFolder config{"noisecan"};
    const bool bControl = state.range(0) != 0;
    config.write("medsigpro_mesigpro.ini",
                 std::string("BenchNrbActive = 1\nBenchNrbCanEnabled = 1\nBenchNrCanbActive = 1\n"
                             "BenchNrCaniFilterOrder = 16\nBenchNrCaniSubbandsCarrier = 0\nBenchNrbControlEnabled = ") +
                     (bControl ? "1" : "0") + "\n");
    tTovixAlgCoreMedsigproMesigproSigproNoisered* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredInit(
        config.root(), config.profiler(), "BenchNr", kR, kFs, kI, kJ, kK, 256, 96.0f);
    const bool bReady = ps != nullptr && ps->psNoisecan != nullptr && ps->psNoisecan->iFilterOrder == kL &&
                        (ps->psControl != nullptr) == bControl;
    const SubbandScene scene;
    CxRows work(kI, kK), sigref(kI, kK);
    int f = 0;
    benchRunFrames(state, bReady, [&] {
        const int t = f++ % SubbandScene::kFrames;
        work.data = scene.me[size_t(t)].data;  // same shape: no allocation
        TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(
            ps, work.ptrs.data(), const_cast<tTovixAlgCoreComplex**>(scene.ref[size_t(t)].ptrs.data()),
            sigref.ptrs.data());
        benchmark::DoNotOptimize(work.data[0][0]);
    });
    perFrame(state);
    if (ps != nullptr)
        TovixAlgCoreMedsigproMesigproSigproNoiseredFree(ps);
}
BENCHMARK(BM_NoiseCancellation)->Arg(0)->Arg(1);

std::string stageIni()
{
    std::string s =
        "SigprobActive = 1\nSigprobNoiseReductionEnabled = 1\nSigprobPostEqMeEnabled = 1\n"
        "SigprobDemodulationEnabled = 1\nSigproFreqdemodulationbActive = 1\nSigproiNumSubbandsOut = 100\n"
        "SigproiNumFramesStartUp = 4\nSigproNoiseredbActive = 1\nSigproNoiseredbCanEnabled = 1\n"
        "SigproNoiseredbControlEnabled = 1\nSigproNoiseredbSuppEnabled = 1\nSigproNoiseredCanbActive = 1\n"
        "SigproNoiseredCaniFilterOrder = 16\nSigproSigselbActive = 1\n";
    for (int i = 0; i < kI; ++i)
    {
        s += "SigproSubselMepiSubbandOffset" + std::to_string(i) + " = 3\n";
        s += "SigproSubselRefpiSubbandOffset" + std::to_string(i) + " = 3\n";
        s += "SigproSubselSignalRefpiSubbandOffset" + std::to_string(i) + " = 3\n";
    }
    return s;
}

tTovixAlgCoreMedsigproMesigproSigpro* makeStage(BenchConfigFolder& config, int N)
{
    tTovixAlgCoreMedsigproMesigproSigpro* ps =
        TovixAlgCoreMedsigproMesigproSigproInit(config.root(), config.profiler(), kR, kFs, kI, kJ, N, N / 2 + 1);
    const bool bReady = ps != nullptr && ps->iNumSubbandsOut == kK && ps->psNoisered != nullptr &&
                        ps->psNoisered->psControl != nullptr && ps->psNoisered->psNoisesupp != nullptr &&
                        ps->psPostEqMe != nullptr && ps->psFreqdemod != nullptr && ps->psCombiner != nullptr &&
                        ps->psCombcon != nullptr && ps->psSubselMe != nullptr;
    if (!bReady && ps != nullptr)
    {
        TovixAlgCoreMedsigproMesigproSigproFree(ps);
        ps = nullptr;
    }
    return ps;
}

double threadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double processCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// True once every job of the stage has finished the frames staged for it.
bool stageJobsDone(const tTovixAlgCoreMedsigproMesigproSigpro* ps, int k0, int k1, uint32_t uFrames)
{
    for (int k = k0; k < k1; ++k)
        if (ps->psJobs[k].uDone.load(std::memory_order_acquire) != uFrames)
            return false;
    return true;
}

void BM_SigproStage(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    quiet();
    BenchConfigFolder config{"sigpro"};
    const int N = int(state.range(0));
    config.write("medsigpro_mesigpro.ini", stageIni());
    PinnedPool pool(kPoolWorkers, true);
    setTovixJobPool(nullptr);
    tTovixAlgCoreMedsigproMesigproSigpro* psInline = makeStage(config, N);
    setTovixJobPool(pool.get());
    tTovixAlgCoreMedsigproMesigproSigpro* psPooled = makeStage(config, N);
    BenchRows me(kI, kR), spp(kJ, kR), out(kI, kR);
    unsigned u = 7;
    spp.fillNoise(&u, 0.5f);
    me.fillNoise(&u, 0.5f);
    double dInline = 0.0, dPooled = 0.0, dPooledWorst = 0.0, dThreadCpu = 0.0, dAllCpu = 0.0;
    long lFrames = 0;
    benchRunFrames(state, psInline != nullptr && psPooled != nullptr, [&] {
        // The pooled stage's jobs run beside the frames (mostly beside the
        // next inline one): their CPU is the process's less this thread's.
        const double c0 = threadCpuSeconds(), p0 = processCpuSeconds();
        setTovixJobPool(nullptr);
        const auto t0 = Clock::now();
        TovixAlgCoreMedsigproMesigproSigproProcess(psInline, me.ptrs.data(), spp.ptrs.data(), out.ptrs.data());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(out.data[0][0]);
        setTovixJobPool(pool.get());
        const auto t2 = Clock::now();
        TovixAlgCoreMedsigproMesigproSigproProcess(psPooled, me.ptrs.data(), spp.ptrs.data(), out.ptrs.data());
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(out.data[0][0]);
        dThreadCpu -= c0;
        dAllCpu -= p0;
        dThreadCpu += threadCpuSeconds();
        dAllCpu += processCpuSeconds();
        const double dThis = std::chrono::duration<double>(t3 - t2).count();
        dInline += std::chrono::duration<double>(t1 - t0).count();
        dPooled += dThis;
        dPooledWorst = dThis > dPooledWorst ? dThis : dPooledWorst;
        ++lFrames;
    });
    if (psInline != nullptr && psPooled != nullptr)
    {
        // Wall time from a frame's process call until every job it submitted
        // is done (its analyses, the syntheses of the frame before), on
        // workers that were idle when the call began; two frames in turn.
        const int A = kI + kJ;
        double dReady = 0.0;
        const int iProbes = 100;
        for (int n = 0; n < iProbes; ++n)
        {
            TovixAlgCoreMedsigproMesigproSigproWaitForJobs(psPooled);
            const auto t0 = Clock::now();
            TovixAlgCoreMedsigproMesigproSigproProcess(psPooled, me.ptrs.data(), spp.ptrs.data(), out.ptrs.data());
            const uint32_t uStaged = psPooled->uAnaStaged.load(std::memory_order_relaxed);
            const uint32_t uSyn = psPooled->uSynStaged.load(std::memory_order_relaxed);
            while (!stageJobsDone(psPooled, 0, A, uStaged) || !stageJobsDone(psPooled, A, A + kI, uSyn))
            {
            }
            dReady += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        state.counters["ready_us"] = 1e6 * dReady / iProbes;
        state.counters["ready_frames"] = dReady / iProbes / kFramePeriod;
        state.counters["late"] = psPooled->iLateFrames;
        state.counters["dropped"] = psPooled->iDroppedFrames;
        state.counters["pooled"] = psPooled->bPooled;
    }
    setTovixJobPool(nullptr);
    const double n = lFrames > 0 ? double(lFrames) : 1.0;
    state.counters["inline_us"] = 1e6 * dInline / n;
    state.counters["inline_share"] = dInline / n / kFramePeriod;
    state.counters["us_per_frame"] = 1e6 * dPooled / n;
    state.counters["frame_share"] = dPooled / n / kFramePeriod;
    state.counters["worst_share"] = dPooledWorst / kFramePeriod;
    state.counters["workers_cpu_us"] = 1e6 * (dAllCpu - dThreadCpu) / n;
    state.counters["workers_cpu_share"] = (dAllCpu - dThreadCpu) / n / kFramePeriod;
    if (psPooled != nullptr)
        TovixAlgCoreMedsigproMesigproSigproFree(psPooled);
    if (psInline != nullptr)
        TovixAlgCoreMedsigproMesigproSigproFree(psInline);
}
BENCHMARK(BM_SigproStage)->Arg(256)->Arg(1024)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_SigproFilterbanks(benchmark::State& state)
{
    quiet();
    BenchConfigFolder config{"sigprofb"};
    const int N = int(state.range(0));
    tTovixAlgCoreCommonFilterbankAnalysis* psMe = TovixAlgCoreCommonFilterbankAnalysisInit(
        config.root(), config.profiler(), nullptr, "", "AnaFBMe", "Analysis Filterbank ME", 0, N, kR, kFs, kI, 0);
    tTovixAlgCoreCommonFilterbankAnalysis* psSpp = TovixAlgCoreCommonFilterbankAnalysisInit(
        config.root(), config.profiler(), nullptr, "", "AnaFBSpp", "Analysis Filterbank Spp", 0, N, kR, kFs, kJ, 0);
    tTovixAlgCoreCommonFilterbankSynthesis* psSyn = TovixAlgCoreCommonFilterbankSynthesisInit(
        config.root(), config.profiler(), nullptr, "", "SynFBMe", "Synthesis Filterbank ME", 0, N, N, kR, kFs, kI, 0);
    BenchRows me(kI, kR), spp(kJ, kR), out(kI, kR);
    unsigned u = 7;
    spp.fillNoise(&u, 0.5f);
    me.fillNoise(&u, 0.5f);
    CxRows specMe(kI, N / 2 + 1), specSpp(kJ, N / 2 + 1), specOut(kI, N / 2 + 1);
    // The floor: the frame's 12 transforms as bare real FFTs of a measured
    // plan, timed in turn with the filterbanks.
    BenchFftwPeer peer(N, kI + kJ + kI);
    benchRunAgainstPeer(state, psMe != nullptr && psSpp != nullptr && psSyn != nullptr, peer, kFramePeriod, [&] {
        TovixAlgCoreCommonFilterbankAnalysisProcess(psMe, me.ptrs.data(), specMe.ptrs.data());
        TovixAlgCoreCommonFilterbankAnalysisProcess(psSpp, spp.ptrs.data(), specSpp.ptrs.data());
        for (int i = 0; i < kI; ++i)
            for (int k = 0; k < kK; ++k)
                specOut.data[size_t(i)][size_t(k)] = specMe.data[size_t(i)][size_t(k)];
        TovixAlgCoreCommonFilterbankSynthesisProcess(psSyn, specOut.ptrs.data(), out.ptrs.data());
        benchmark::DoNotOptimize(out.data[0][0]);
    });
    state.counters["fftw_share"] = state.counters["fftw_us"] * 1e-6 / kFramePeriod;
    TovixAlgCoreCommonFilterbankSynthesisFree(psSyn);
    TovixAlgCoreCommonFilterbankAnalysisFree(psSpp);
    TovixAlgCoreCommonFilterbankAnalysisFree(psMe);
}
BENCHMARK(BM_SigproFilterbanks)->Arg(256)->Arg(1024)->Arg(4096)->Arg(65536);

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
// The time-domain scene: four white references, each microphone the sum of
// the references through static 48-tap couplings (inside the 1024-sample
// tail) plus its own white signal 39.6 dB under the coupled noise.  Samples
// interleaved by channel, as the canceller takes them.
struct TimeScene
{
    static const int kFrames = 2500;
    TimeScene() : far(size_t(kFrames) * kR * kJ), mic(size_t(kFrames) * kR * kI), sig(mic.size())
    {
        std::mt19937 rng(11);
        std::normal_distribution<double> g(0.0, 1.0);
        const int iTaps = 48;
        std::vector<double> h(size_t(kI) * kJ * iTaps);
        for (double& v : h)
            v = 0.15 * g(rng);
        const size_t n = size_t(kFrames) * kR;
        std::vector<double> x(n * kJ), noise(n * kI);
        for (double& v : x)
            v = 3000.0 * g(rng);
        for (size_t t = 0; t < n; ++t)
            for (int i = 0; i < kI; ++i)
            {
                double d = 0.0;
                for (int j = 0; j < kJ; ++j)
                    for (int l = 0; l < iTaps && size_t(l) <= t; ++l)
                        d += h[(size_t(i) * kJ + j) * iTaps + l] * x[(t - l) * kJ + j];
                noise[t * kI + i] = d;
            }
        double dNoise = 0.0;
        for (double v : noise)
            dNoise += v * v;
        const double dSigma = std::sqrt(dNoise / double(noise.size())) * std::pow(10.0, -39.6 / 20.0);
        for (size_t t = 0; t < n * kI; ++t)
        {
            sig[t] = dSigma * g(rng);
            mic[t] = short(std::lround(noise[t] + sig[t]));
            coupled.push_back(noise[t]);
        }
        for (size_t t = 0; t < n * kJ; ++t)
            far[t] = short(std::lround(x[t]));
    }
    std::vector<short> far, mic;
    std::vector<double> sig, coupled;
};

void BM_SpeexMdf4x4(benchmark::State& state)
{
    const TimeScene scene;
    const int iFrameValuesMic = kR * kI, iFrameValuesFar = kR * kJ;
    SpeexEchoState* st = speex_echo_state_init_mc(kR, kL * kR, kI, kJ);
    int iRate = int(kFs);
    speex_echo_ctl(st, SPEEX_ECHO_SET_SAMPLING_RATE, &iRate);
    // Untimed: the whole scene once, the noise reduction over its last
    // quarter (coupled noise against what remains of it).
    std::vector<short> out(scene.mic.size());
    for (int f = 0; f < TimeScene::kFrames; ++f)
        speex_echo_cancellation(st, scene.mic.data() + size_t(f) * iFrameValuesMic,
                                scene.far.data() + size_t(f) * iFrameValuesFar,
                                out.data() + size_t(f) * iFrameValuesMic);
    double dIn = 0.0, dRest = 0.0;
    for (size_t t = size_t(TimeScene::kFrames) * 3 / 4 * iFrameValuesMic; t < out.size(); ++t)
    {
        dIn += scene.coupled[t] * scene.coupled[t];
        const double r = double(out[t]) - scene.sig[t];
        dRest += r * r;
    }
    const BenchAllocCount count;
    int f = 0;
    for (auto _ : state)
    {
        const size_t t = size_t(f++ % TimeScene::kFrames);
        speex_echo_cancellation(st, scene.mic.data() + t * iFrameValuesMic, scene.far.data() + t * iFrameValuesFar,
                                out.data() + t * iFrameValuesMic);
        benchmark::DoNotOptimize(out[t * iFrameValuesMic]);
    }
    state.counters["allocs"] = count.since();
    perFrame(state);
    state.counters["nr_db"] = 10.0 * std::log10(dIn / (dRest + 1e-30));
    speex_echo_state_destroy(st);
}
BENCHMARK(BM_SpeexMdf4x4);
#endif

}  // namespace
