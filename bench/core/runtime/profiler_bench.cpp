// Cost of one profiler start/stop pair, as every module's process function
// pays it twice per frame (steady clock, no lock, no allocation).

#include <benchmark/benchmark.h>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

static void BM_ProfilerStartStop(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 44100.0f);
    for (auto _ : state)
    {
        TovixAlgCoreProfilerStart(psProfiler);
        benchmark::DoNotOptimize(TovixAlgCoreProfilerStop(psProfiler));
    }
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
}
BENCHMARK(BM_ProfilerStartStop);
