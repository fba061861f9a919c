// One frame of the speaker separation with 4 phone outputs and 257
// subbands (16 kHz / 128, defaults: smoothing, comfort noise and full
// comfort noise on); the cross-talk sums grow with the square of the
// outputs.  Figure: microseconds per frame against the 8000 us frame.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>
#include <xmmintrin.h>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/spksep.h"

namespace
{

typedef tTovixAlgCoreComplex Cx;

void BM_SpeakerSeparation(benchmark::State& state)
{
    _mm_setcsr(_mm_getcsr() | 0x8040);
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
    const int C = 4, K = 257;
    tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps =
        TovixAlgCoreSpeechenhIccAddoutputSpeakerSepInit(psRoot, nullptr, nullptr, K, 16000.0f, 128, C);
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    TovixAlgCoreSpeechenhIccAddoutputSpeakerSepReset(ps);
    std::mt19937 gen(2);
    std::normal_distribution<float> n(0.0f, 1.0f);
    const int iSets = 16;
    std::vector<std::vector<Cx>> input(iSets, std::vector<Cx>(size_t(C) * K));
    for (auto& v : input)
        for (Cx& c : v)
            c = Cx{n(gen), n(gen)};
    std::vector<Cx> work(size_t(C) * K);
    std::vector<Cx*> rows(C);
    for (int c = 0; c < C; ++c)
        rows[c] = work.data() + size_t(c) * K;
    int i = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        work = input[i++ % iSets];
        state.ResumeTiming();
        TovixAlgCoreSpeechenhIccAddoutputSpeakerSepProcess(ps, rows.data());
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["frame_us_budget"] = 8000;
    TovixAlgCoreSpeechenhIccAddoutputSpeakerSepFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}
BENCHMARK(BM_SpeakerSeparation)->Unit(benchmark::kMicrosecond);

}  // namespace
