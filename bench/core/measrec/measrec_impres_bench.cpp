// Impulse-response measurement at R = 64, 44.1 kHz, 50 ms responses (N 256,
// P 39, 129 bins), one loudspeaker and one microphone in a loopback
// (microphone = the loudspeaker's previous frame through a decaying
// 1500-tap response, plus noise at -80 dBFS), the file jobs on a real pool.
//
//  - BM_ImpresFrame: steady-state cost of one frame of the measurements
//    module while a pair is identified (the pair never ends).
//  - BM_ImpresFrame/speexdsp: the peer, speexdsp's echo canceller (a
//    partitioned block frequency-domain adaptive filter) with 64-sample
//    frames and a 2200-sample filter on the same signals.
//  - BM_ImpresPairEnd/handover and /on_processing_thread: the frame that
//    ends a pair (manual time around that one call): the filter copied for
//    the write job, against the response made on the processing thread (its
//    K*P inverse transforms; the file write then still goes to the job).
//  Counter "min_us": the fastest single call, less disturbed by a loaded
//  machine than the mean.
//  - BM_ImpresConvergence: frames until the smoothed error falls to -30 dB
//    (counter "frames", and "ms" of signal), with speexdsp's frames to the
//    same error ratio on the same signals (counter "speex_frames"; capped
//    at 4000 frames).
// Run with --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=5 to measure the peers alternately.

#include "core/measrec/measrec_impres.h"
#include "core/measrec/measrec_meas.h"
#include "core/measrec/measrec_rec.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
#include <speex/speex_echo.h>
#endif

namespace
{

const int F = 64;
const float kFs = 44100.0f;

// A decaying random response after 100 samples of delay.
std::vector<float> response()
{
    std::mt19937 gen(3);
    std::normal_distribution<float> nd(0.0f, 1.0f);
    std::vector<float> h(1600, 0.0f);
    for (int i = 0; i < 1500; ++i)
        h[size_t(100 + i)] = 0.5f * nd(gen) * std::exp(-float(i) / 250.0f);
    return h;
}

struct Rig
{
    explicit Rig(const char* ini)
    {
        char pcTemplate[] = "/tmp/tovix_impres_bench_XXXXXX";
        folder = std::string(mkdtemp(pcTemplate)) + "/";
        std::snprintf(config, sizeof config, "%s", folder.c_str());
        std::snprintf(meas, sizeof meas, "%smeas/", folder.c_str());
        std::string cmd = "mkdir -p " + std::string(meas);
        if (std::system(cmd.c_str()) != 0)
            std::abort();
        FILE* f = std::fopen((folder + "measrec.ini").c_str(), "wb");
        std::fputs(ini, f);
        std::fclose(f);
        globals.pcConfigPath = config;
        globals.pcRecordingsPath = config;
        globals.pcMeasurementsPath = meas;
        previous = TovixAlgCoreGetGlobals();
        TovixAlgCoreSetGlobals(&globals);
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        pool = createJobPool(2, 64);
        setTovixJobPool(pool);
        const float latency = -1.0f;
        const tTovixAlgCoreMeasrecChannels channels = {1, 0, 1, 0, &latency};
        ps = TovixAlgCoreMeasrecMeasInit(root, profiler, nullptr, F, kFs, &channels);
        if (ps == nullptr || ps->psImpres == nullptr)
            std::abort();
        imp = ps->psImpres;
        h = response();
    }
    ~Rig()
    {
        TovixAlgCoreMeasrecMeasFree(ps);
        setTovixJobPool(nullptr);
        delete pool;
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
        TovixAlgCoreSetGlobals(previous);
        std::system(("rm -rf " + folder).c_str());
    }
    // Microphone frame from the loudspeaker history, then one frame of the
    // module; the loudspeaker frame it left is appended to the history.
    void frame()
    {
        const size_t t0 = x.size();
        for (int n = 0; n < F; ++n)
        {
            double s = 0.0;
            const long t = long(t0) + n - F;
            for (long k = 0; k < long(h.size()) && t - k >= 0; ++k)
                s += double(h[size_t(k)]) * x[size_t(t - k)];
            mic[size_t(n)] = float(s) + 1e-4f * nd(gen);
        }
        std::fill(lsp.begin(), lsp.end(), 0.0f);
        float* pm = mic.data();
        float* pl = lsp.data();
        TovixAlgCoreMeasrecMeasProcess(ps, &pm, nullptr, &pl, nullptr);
        x.insert(x.end(), lsp.begin(), lsp.end());
        if (x.size() > 200000)
            x.erase(x.begin(), x.end() - 4096);
    }
    void start()
    {
        TovixAlgCoreFlagStore(&imp->bStartRequest, 1);
        frame();
        pool->waitUntilPendingAtMost(0);
    }

    std::string folder;
    char config[256];
    char meas[256];
    tTovixAlgCoreGlobals globals{};
    tTovixAlgCoreGlobals* previous = nullptr;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    TovixJobPool* pool = nullptr;
    tTovixAlgCoreMeasrecMeas* ps = nullptr;
    tTovixAlgCoreMeasrecMeasImpres* imp = nullptr;
    std::vector<float> h, x, mic = std::vector<float>(F), lsp = std::vector<float>(F);
    std::mt19937 gen{11};
    std::normal_distribution<float> nd{0.0f, 1.0f};
};

void BM_ImpresFrame(benchmark::State& state)
{
    Rig rig("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\nMaxMeasurementDuration = 3600000\r\n"
            "MeasurementError = -200\r\nMeasurementImpulseComplexityEnabled = false\r\n");
    rig.start();
    for (int i = 0; i < 400; ++i)
        rig.frame();
    // The loopback's convolution is outside the timed call.
    double dMin = 1e9;
    for (auto _ : state)
    {
        std::fill(rig.lsp.begin(), rig.lsp.end(), 0.0f);
        const auto t0 = std::chrono::steady_clock::now();
        float* pm = rig.mic.data();
        float* pl = rig.lsp.data();
        TovixAlgCoreMeasrecMeasProcess(rig.ps, &pm, nullptr, &pl, nullptr);
        const auto t1 = std::chrono::steady_clock::now();
        const double d = std::chrono::duration<double>(t1 - t0).count();
        dMin = std::min(dMin, d);
        state.SetIterationTime(d);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["min_us"] = dMin * 1e6;
}
BENCHMARK(BM_ImpresFrame)->UseManualTime();

void pairEnd(benchmark::State& state, bool bHeld)
{
    Rig rig("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\nMaxMeasurementDuration = 30\r\n"
            "MeasurementImpulseComplexityEnabled = false\r\n");
    double dMin = 1e9;
    for (auto _ : state)
    {
        rig.start();
        if (bHeld)
            TovixAlgCoreFlagStore(&rig.imp->iSnapshotPair, T_INT(1000));
        while (rig.imp->iFrameCount < rig.imp->iMaxFrames - 1)
            rig.frame();
        float* pm = rig.mic.data();
        float* pl = rig.lsp.data();
        const auto t0 = std::chrono::steady_clock::now();
        TovixAlgCoreMeasrecMeasProcess(rig.ps, &pm, nullptr, &pl, nullptr);
        const auto t1 = std::chrono::steady_clock::now();
        const double d = std::chrono::duration<double>(t1 - t0).count();
        dMin = std::min(dMin, d);
        state.SetIterationTime(d);
        rig.frame();  // serves the stop
        rig.pool->waitUntilPendingAtMost(0);
    }
    state.counters["min_us"] = dMin * 1e6;
}
BENCHMARK_CAPTURE(pairEnd, handover, false)->Name("BM_ImpresPairEnd/handover")->UseManualTime();
BENCHMARK_CAPTURE(pairEnd, on_processing_thread, true)->Name("BM_ImpresPairEnd/on_processing_thread")->UseManualTime();

void BM_ImpresConvergence(benchmark::State& state)
{
    double dFrames = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Rig rig("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\nMeasurementImpulseComplexityEnabled = false\r\n"
                "MaxMeasurementDuration = 3600000\r\n");
        state.ResumeTiming();
        rig.start();
        int n = 1;
        while (TovixAlgCoreFlagLoad(&rig.imp->bRunning) && n < 4000)
        {
            rig.frame();
            ++n;
        }
        dFrames = n;
        state.PauseTiming();
        rig.pool->waitUntilPendingAtMost(0);
        state.ResumeTiming();
    }
    state.counters["frames"] = dFrames;
    state.counters["ms"] = dFrames * F / kFs * 1000.0;
#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
    // The same loopback signals (white noise at the measurement's level)
    // through speexdsp; its residual against the microphone, smoothed as
    // the measurement smooths its powers.
    const std::vector<float> h = response();
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> ud(-1.0f, 1.0f);
    const float a = std::pow(10.0f, -30.0f / 20.0f) / 0.5771f;
    const int iFrames = 4000;
    std::vector<float> x(size_t(iFrames * F));
    for (float& v : x)
        v = a * ud(gen);
    SpeexEchoState* st = speex_echo_state_init(F, 2200);
    int iRate = int(kFs);
    speex_echo_ctl(st, SPEEX_ECHO_SET_SAMPLING_RATE, &iRate);
    const float alpha = 1.0f - std::pow(10.0f, -600.0f / 20.0f * F / kFs);
    float fPe = 0.0f, fPy = 0.0f;
    int iReached = iFrames;
    std::vector<short> far16(F), mic16(F), out16(F);
    for (int f = 0; f < iFrames && iReached == iFrames; ++f)
    {
        double dPe = 0.0, dPy = 0.0;
        for (int n = 0; n < F; ++n)
        {
            const long t = long(f) * F + n - F;
            double s = 0.0;
            for (long k = 0; k < long(h.size()) && t - k >= 0; ++k)
                s += double(h[size_t(k)]) * x[size_t(t - k)];
            far16[size_t(n)] = short(std::lrint(32767.0f * x[size_t(f * F + n)]));
            mic16[size_t(n)] = short(std::lrint(32767.0 * s));
        }
        speex_echo_cancellation(st, mic16.data(), far16.data(), out16.data());
        for (int n = 0; n < F; ++n)
        {
            dPe += double(out16[size_t(n)]) * out16[size_t(n)];
            dPy += double(mic16[size_t(n)]) * mic16[size_t(n)];
        }
        fPe += alpha * (float(dPe / F) - fPe);
        fPy += alpha * (float(dPy / F) - fPy);
        if (f > 10 && fPy > 1000.0f * fPe)
            iReached = f + 1;
    }
    speex_echo_state_destroy(st);
    state.counters["speex_frames"] = iReached;
#endif
}
BENCHMARK(BM_ImpresConvergence)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
void BM_ImpresFrameSpeex(benchmark::State& state)
{
    const std::vector<float> h = response();
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> ud(-1.0f, 1.0f);
    const float a = std::pow(10.0f, -30.0f / 20.0f) / 0.5771f;
    const int iFrames = 1024;
    std::vector<short> far16(size_t(iFrames * F)), mic16(size_t(iFrames * F)), out16(F);
    std::vector<float> x(far16.size());
    for (float& v : x)
        v = a * ud(gen);
    for (size_t t = 0; t < x.size(); ++t)
    {
        double s = 0.0;
        for (size_t k = 0; k < h.size() && k + F <= t; ++k)
            s += double(h[k]) * x[t - F - k];
        far16[t] = short(std::lrint(32767.0f * x[t]));
        mic16[t] = short(std::lrint(32767.0 * s));
    }
    SpeexEchoState* st = speex_echo_state_init(F, 2200);
    int iRate = int(kFs);
    speex_echo_ctl(st, SPEEX_ECHO_SET_SAMPLING_RATE, &iRate);
    int f = 0;
    for (auto _ : state)
    {
        speex_echo_cancellation(st, mic16.data() + size_t(f * F), far16.data() + size_t(f * F), out16.data());
        f = (f + 1) % iFrames;
    }
    speex_echo_state_destroy(st);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImpresFrameSpeex)->Name("BM_ImpresFrame/speexdsp");
#endif

}  // namespace
