// Cost of one CTC post frame at the defaults (44.1 kHz, 64 samples, FFT
// length 256), one phone channel split into two, with every stage on:
// telephone transmission quality (12 sections), mono/stereo, the equaliser
// with its 5 peak filters and both shelves active, gain, a 10 ms delay and
// the phone channel splitter (analysis, splitter, synthesis).  Target: below
// 30 us per frame.  No outside peer exists; the same frame with every stage
// off (the copies alone) and with the splitter alone show where the time
// goes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/core/ctc/ctc_bench_setup.h"
#include "core/ctc/post.h"

namespace
{

const int kR = 64;

void run(benchmark::State& state, const std::string& post, bool bAllOn)
{
    const CtcBenchFiles files("ctc_post.ini", post, bAllOn);
    tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(nullptr, nullptr, kR, 44100.0f, 1, 2);
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    if (bAllOn)
        ctcBenchEveryStageWorks(ps, true);
    std::vector<float> in(kR), out0(kR), out1(kR);
    for (int n = 0; n < kR; ++n)
        in[size_t(n)] = 0.1f * float((n * 37) % 17 - 8);
    float* pIn[1] = {in.data()};
    float* pOut[2] = {out0.data(), out1.data()};
    for (auto _ : state)
    {
        TovixAlgCoreCtcPostProcess(ps, pIn, pOut);
        benchmark::ClobberMemory();
    }
    ctcBenchCountFrames(state);
    TovixAlgCoreCtcPostFree(ps);
}

void BM_CtcPost_EveryStageOn(benchmark::State& state)
{
    run(state, "", true);
}

void BM_CtcPost_SplitterOnly(benchmark::State& state)
{
    run(state, ctcBenchChainOff(), false);
}

void BM_CtcPost_EveryStageOff(benchmark::State& state)
{
    run(state, std::string(ctcBenchChainOff()) + "bSplitterEnabled = false\n", false);
}

}  // namespace

BENCHMARK(BM_CtcPost_EveryStageOn);
BENCHMARK(BM_CtcPost_SplitterOnly);
BENCHMARK(BM_CtcPost_EveryStageOff);
