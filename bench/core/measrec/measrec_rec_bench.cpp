// Recordings: cost of the per-frame step on the processing thread for C
// channels of 64 samples at 44.1 kHz, recorded to a binary data file and one
// float WAV file per channel, with the write jobs on a real pool.
//
//  - BM_RecordFreeRun/C: as under the file master in free run: the writer
//    sets the pace (frames wait for it, none is dropped); time per frame
//    includes those waits, so it is the sustained recording rate.
//  - BM_RecordCopy/C: the step alone (manual time around each call) while
//    the writer keeps up; the figure the 5 µs target is about.
//  - BM_PlainRowCopy/C: the peer, C memcpy calls of one row each into a
//    ring slot, without any bookkeeping.
// Counters: dropped (must be 0), frames recorded.

#include "core/measrec/measrec_rec.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/sal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const int F = 64;

struct Rig
{
    explicit Rig(int channels, bool waitForWriter)
    {
        char pcTemplate[] = "/tmp/tovix_rec_bench_XXXXXX";
        folder = std::string(mkdtemp(pcTemplate)) + "/";
        std::snprintf(config, sizeof config, "%s", folder.c_str());
        std::snprintf(recordings, sizeof recordings, "%s", folder.c_str());
        globals.pcConfigPath = config;
        globals.pcRecordingsPath = recordings;
        previous = TovixAlgCoreGetGlobals();
        TovixAlgCoreSetGlobals(&globals);
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        core = TovixAlgCoreMemmanInit(root, "Algcore", "Algorithmic core");
        sig = TovixAlgCoreMemmanInit(core, "Sig", "Signals");
        TovixAlgCoreMemmanSetLeakReport(sig, 0);
        TovixAlgCoreMemmanAlloc2D(&ppfRows, channels, F, sizeof(float), "ppfRows", sig);
        TovixAlgCoreSalAddSignal(ppfRows, sig, "ppfRows", "Rows", 44100.0f, F, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                 {{TOVIX_SAL_AXIS_CHANNEL, channels}, {TOVIX_SAL_AXIS_SAMPLE, F}});
        tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(sig, "ppfRows");
        TovixAlgCoreSalSelectForRecording(e, 1);
        TovixAlgCoreSalSelectForWav(e, 1);
        pool = createJobPool(2, 64);
        setTovixJobPool(pool);
        rec = TovixAlgCoreMeasrecRecInit(core, profiler, nullptr, F, 44100.0f, core);
        rec->iWavFormat = 1;
        rec->bWaitForWriter = waitForWriter ? 1 : 0;
        TovixAlgCoreMeasrecRecStart(rec);
        TovixAlgCoreMeasrecRecProcess(rec);
        pool->waitUntilPendingAtMost(0);
    }
    ~Rig()
    {
        TovixAlgCoreMeasrecRecStop(rec);
        TovixAlgCoreMeasrecRecProcess(rec);
        pool->waitUntilPendingAtMost(0);
        TovixAlgCoreMeasrecRecFree(rec);
        setTovixJobPool(nullptr);
        delete pool;
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(sig);
        TovixAlgCoreMemmanDeinit(core);
        TovixAlgCoreMemmanDeinit(root);
        TovixAlgCoreSetGlobals(previous == &globals ? nullptr : previous);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    int64_t pending() const { return rec->iFramesIn - __atomic_load_n(&rec->iFramesOut, __ATOMIC_ACQUIRE); }

    std::string folder;
    char config[256];
    char recordings[256];
    tTovixAlgCoreGlobals globals{};
    tTovixAlgCoreGlobals* previous;
    tTovixAlgCoreMemManagement* root;
    tTovixAlgCoreMemManagement* core;
    tTovixAlgCoreMemManagement* sig;
    tTovixAlgCoreProfiler* profiler;
    float** ppfRows = nullptr;
    TovixJobPool* pool;
    tTovixAlgCoreMeasrecRec* rec;
};

void BM_RecordFreeRun(benchmark::State& state)
{
    const int C = static_cast<int>(state.range(0));
    Rig rig(C, true);
    long k = 0;
    for (auto _ : state)
    {
        rig.ppfRows[0][0] = static_cast<float>(k++);
        TovixAlgCoreMeasrecRecProcess(rig.rec);
    }
    state.counters["dropped"] = static_cast<double>(rig.rec->iDroppedFrames);
    state.counters["frames"] = static_cast<double>(rig.rec->iFramesIn);
    state.SetBytesProcessed(state.iterations() * C * F * 4);
}

void BM_RecordCopy(benchmark::State& state)
{
    const int C = static_cast<int>(state.range(0));
    Rig rig(C, false);
    long k = 0;
    for (auto _ : state)
    {
        rig.ppfRows[0][0] = static_cast<float>(k++);
        const auto t0 = std::chrono::steady_clock::now();
        TovixAlgCoreMeasrecRecProcess(rig.rec);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (rig.pending() >= 192)
            rig.pool->waitUntilPendingAtMost(0);  // outside the measured time
    }
    state.counters["dropped"] = static_cast<double>(rig.rec->iDroppedFrames);
}

void BM_PlainRowCopy(benchmark::State& state)
{
    const int C = static_cast<int>(state.range(0));
    std::vector<std::vector<float>> in(C, std::vector<float>(F, 1.0f));
    std::vector<float> ring(static_cast<size_t>(256) * C * F);
    long k = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        float* pfSlot = ring.data() + static_cast<size_t>(k % 256) * C * F;
        for (int c = 0; c < C; c++)
            std::memcpy(pfSlot + c * F, in[c].data(), F * sizeof(float));
        benchmark::DoNotOptimize(pfSlot);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        k++;
    }
}

}  // namespace

BENCHMARK(BM_RecordFreeRun)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordCopy)->Arg(1)->Arg(8)->Arg(32)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRowCopy)->Arg(1)->Arg(8)->Arg(32)->UseManualTime()->Unit(benchmark::kMicrosecond);
