// The mixer per frame against a plain loop doing the same multiply-adds over
// the same routes (the peer, run alternately in the same program), for 8 x 8
// and 16 x 16 channel matrices with every route on; and the hardware test's
// evaluation frame (L * M energy-normalised cross-correlations over the
// record rows, FFT size 262144 for rows of 2 s) for 2 x 4 pairs.
// Frame 64 at 44.1 kHz: the budget is 1451 µs per frame.

#include "core/hwtest/hwtest.h"
#include "core/mixer/mixer.h"

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

const int kF = 64;

// Rows [n][kF] with a float** view.
struct Rows
{
    explicit Rows(int n) : data(size_t(n) * kF, 0.1f), rows(size_t(n))
    {
        for (int i = 0; i < n; ++i)
            rows[size_t(i)] = data.data() + size_t(i) * kF;
    }
    float** ptr() { return rows.data(); }
    std::vector<float> data;
    std::vector<float*> rows;
};

struct Root
{
    Root()
    {
        std::snprintf(pcPath, sizeof pcPath, "%s/", dir.path().toUtf8().constData());
        pcSaved = TovixAlgCoreGetGlobals()->pcConfigPath;
        TovixAlgCoreGetGlobals()->pcConfigPath = pcPath;
        // The routing alone: without the embedded generator (its sources
        // would run every frame).
        std::FILE* f = std::fopen((std::string(pcPath) + "mixer.ini").c_str(), "wb");
        std::fputs("bSiggenEnabled = false\n", f);
        std::fclose(f);
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    }
    ~Root()
    {
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        TovixAlgCoreGetGlobals()->pcConfigPath = pcSaved;
    }
    QTemporaryDir dir;
    char pcPath[256];
    char* pcSaved = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
};

// Groups of n / 4 channels each; n / 2 loudspeaker, n / 4 reference and
// n / 4 projector outputs; every route on.
tTovixAlgCoreMixer* makeMixer(Root& r, int n)
{
    tTovixAlgCoreMixer* ps = TovixAlgCoreMixerInit(r.psRoot, r.psProfiler, kF, 44100.0f, n / 4, n / 4, n / 4, n / 4,
                                                   n / 4, n / 2, n / 4, 1, 1, 1);
    for (int j = 0; j < ps->iNumIn; ++j)
        for (int i = 0; i < ps->iNumOut; ++i)
            ps->ppbInToOutActive[j][i] = 1;
    return ps;
}

void BM_MixerFrame(benchmark::State& state)
{
    Root r;
    const int n = static_cast<int>(state.range(0));
    tTovixAlgCoreMixer* ps = makeMixer(r, n);
    Rows a(n / 4), s(n / 4), l(n / 4), p(n / 4), lsp(n / 2), proj(n / 4), ref(n / 4);
    for (auto _ : state)
    {
        TovixAlgCoreMixerProcess(ps, a.ptr(), s.ptr(), l.ptr(), p.ptr(), lsp.ptr(), proj.ptr(), ref.ptr());
        benchmark::DoNotOptimize(lsp.data.data());
    }
    state.counters["routes"] = double(ps->iNumIn) * ps->iNumOut;
    TovixAlgCoreMixerFree(ps);
}

// The peer: the same routes as one flat table of (input row, output row,
// gain), cleared outputs, plain multiply-adds.
void BM_PlainRouteLoop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Rows in(n), out(n);
    std::vector<float> gains(size_t(n) * n, 0.5f);
    for (auto _ : state)
    {
        for (float& v : out.data)
            v = 0.0f;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                const float g = gains[size_t(j) * n + i];
                const float* x = in.rows[size_t(j)];
                float* y = out.rows[size_t(i)];
                for (int k = 0; k < kF; ++k)
                    y[k] += g * x[k];
            }
        benchmark::DoNotOptimize(out.data.data());
    }
    state.counters["routes"] = double(n) * n;
}

void BM_HwtestEvaluation(benchmark::State& state)
{
    Root r;
    const int L = 2;
    const int M = 4;
    tTovixAlgCoreHwtest* ps = TovixAlgCoreHwtestInit(r.psRoot, r.psProfiler, M, L, 512, kF, 44100.0f, 1024);
    Rows mic(M), lsp(L);
    // One short test fills the state; then only the evaluation frame is timed.
    TovixAlgCoreHwtestSetDuration(ps, 0.1f);
    ps->iFrameCounter = 0;
    while (ps->iFrameCounter != -1)
        TovixAlgCoreHwtestProcess(ps, mic.ptr(), lsp.ptr());
    for (auto _ : state)
    {
        ps->iFrameCounter = L * ps->iNumFramesPerLspInTest;
        TovixAlgCoreHwtestProcess(ps, mic.ptr(), lsp.ptr());
    }
    state.counters["fft_size"] = ps->psCrossCorrelation->iFftSize;
    TovixAlgCoreHwtestFree(ps);
}

}  // namespace

BENCHMARK(BM_MixerFrame)->Arg(8)->Arg(16);
BENCHMARK(BM_PlainRouteLoop)->Arg(8)->Arg(16);
BENCHMARK(BM_MixerFrame)->Arg(8)->Arg(16);
BENCHMARK(BM_PlainRouteLoop)->Arg(8)->Arg(16);
BENCHMARK(BM_HwtestEvaluation)->Unit(benchmark::kMillisecond);
