// One frame of the whole ICC splitter and equaliser with every sub-module
// created and switched on: frequency-shift equaliser combination (automatic
// equaliser control and equaliser-based shift), NDGC with its music part,
// adaptive splitter with loss control, magnitude and phase equaliser,
// de-esser and decorrelation.  Sizes (16 kHz, R 64):
//   (a) K 129, one row of 2 talkers and 2 listeners, 4 loudspeakers;
//       decorrelation with the basic shift and the mixer; NDGC 1 band,
//       1 mel band, 2 points
//   (b) K 257, two rows of 3 talkers and 2 listeners, 8 loudspeakers (2 per
//       seat); decorrelation with every branch (extended shift, nonlinear
//       copy, perceptual-entropy noise, VAD-controlled mixer); NDGC 3 bands,
//       8 mel bands, 5 points
// Every talker is heard by every listener seat (the splitter's worst case).
// Targets: (a) < 20 us, (b) < 60 us per frame.  Counters: "allocs" counts
// heap allocations and memory-manager blocks made during the timed frames (0
// expected); "<key> us" is the mean time per frame of each profiler node
// over the timed frames (the module and its sub-modules, nested).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include <stdio.h>
#include <sys/stat.h>

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "../splittereq_scene.h"

namespace
{

const SplitterEqSize kSizes[] = {
    {129, {2}, {2}, 4, 1, "NDGCNumAccumulationBands = 1\nNDGCNumMelBands = 1\nNDGCNumMappingPoints = 2\n"},
    {257, {3, 3}, {2, 2}, 8, 2,
     "NDGCNumAccumulationBands = 3\nNDGCNumMelBands = 8\nNDGCNumMappingPoints = 5\n"
     "EnabledDecorrelationFrequencyShiftExtended = 1\nEnabledDecorrelationNonlinearProcessing = 1\n"
     "EnabledDecorrelationNoiseGenerator = 1\nEnabledDecorrelationNoiseEstVad = 1\n"
     "DecorrelationNoiseGenMaskingType = 3\nDecorrelationMixType = 4\n"},
};

std::string iniText(const SplitterEqSize& z)
{
    std::string s = "EnabledFreqshiftEqComb = 1\nEnabledNoiseDepGainControl = 1\nEnabledSplitter = 1\n"
                    "EnabledFreqEqualizer = 1\nEnabledDeEsserFd = 1\nEnabledDecorrelation = 1\n"
                    "EnabledMagnitudeEq = 1\nEnabledPhaseEq = 1\nNDGCbEnabledMDGC = 1\nEnabledLossControl = 1\n";
    s += z.pcExtra;
    return s + splitterEqSeatText(z);
}

unsigned g_u = 3;
float uniform()
{
    g_u = g_u * 1664525u + 1013904223u;
    return float(g_u >> 8) / 16777216.0f;
}

struct Harness : SplitterEqRig
{
    explicit Harness(const SplitterEqSize& s)
        : SplitterEqRig(s,
                        {{"parameters/frequency_domain_eq_mag.par", splitterEqCurveText(s, "0.8")},
                         {"parameters/frequency_domain_eq_phase.par", splitterEqCurveText(s, "2.5")},
                         {"speechenh_icc.ini", iniText(s)}},
                        true)
    {
        if (ps == nullptr || ps->psFseqcomb == nullptr || ps->psNdgc == nullptr || ps->psSplitter == nullptr ||
            ps->psFreqEq == nullptr || ps->psDeEsserFd == nullptr || ps->psDecorr == nullptr)
            abort();
        TovixAlgCoreSpeechenhIccSplitterEqDecorrSeed(ps->psDecorr, 1);
        for (auto& rows : x)
            for (auto& row : rows)
                for (auto& c : row)
                    c = tTovixAlgCoreComplex{2.0f * uniform() - 1.0f, 2.0f * uniform() - 1.0f};
        for (int k = 0; k < z.K; k += 7)
            noise[k] = 1;
        for (auto& m : mic)
            for (auto& f : m)
                f = 0.01f + 0.1f * uniform();
        for (auto& c : ref)
            c = tTovixAlgCoreComplex{0.1f * uniform(), 0.1f * uniform()};
    }
};

// Total time and call count of every profiler node, by its key path.
struct NodeTimes
{
    std::vector<const tTovixAlgCoreProfiler*> nodes;
    std::vector<double> total;
    std::vector<int> calls;
};
NodeTimes nodeTimes(const tTovixAlgCoreProfiler* psFirst)
{
    NodeTimes t;
    for (const tTovixAlgCoreProfiler* p = psFirst; p != nullptr; p = TovixAlgCoreProfilerGetNext(p))
    {
        t.nodes.push_back(p);
        t.total.push_back(p->fTotalTime);
        t.calls.push_back(p->iCallCount);
    }
    return t;
}

void BM_SplitterEqWholeFrame(benchmark::State& state)
{
    Harness h(kSizes[state.range(0)]);
    for (int i = 0; i < 20; ++i)
        h.frame();
    const NodeTimes before = nodeTimes(h.ps->psProfiler);
    const BenchAllocCount allocs;
    for (auto _ : state)
    {
        h.frame();
        benchmark::DoNotOptimize(h.o1[0][0]);
    }
    state.counters["allocs"] = allocs.since();
    const NodeTimes after = nodeTimes(h.ps->psProfiler);
    const double dFrames = double(state.iterations());
    for (size_t i = 0; i < after.nodes.size() && i < before.nodes.size(); ++i)
    {
        const tTovixAlgCoreProfiler* p = after.nodes[i];
        if (after.calls[i] == before.calls[i] || p->iDepth < h.ps->psProfiler->iDepth)
            continue;
        std::string name(size_t(p->iDepth - h.ps->psProfiler->iDepth), '.');
        name += TovixAlgCoreProfilerGetName(p);
        state.counters[name + " us"] = (after.total[i] - before.total[i]) / dFrames;
    }
}
}  // namespace

BENCHMARK(BM_SplitterEqWholeFrame)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterEqWholeFrame)->Arg(1)->Unit(benchmark::kMicrosecond);
