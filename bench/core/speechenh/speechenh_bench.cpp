// One main frame of the speech-enhancement top.
//   IccPrePost: top plus the ICC pre- and post-processing (the other ICC
//     parts off, their bridges on) at 16 kHz / 64 with 4 microphones,
//     4 loudspeakers, 2 references and 1 phone, FFT 256, ICC at the main
//     rate; target below 10 % of the 4 ms frame (400 us).
//   TopOnly: the top alone at 44.1 kHz / 64 with 8 microphones and
//     4 loudspeakers, the ICC at a quarter of the rate with every part off,
//     so that the frame is selections, both converters and the adds; next to
//     it the same routing written as plain copies (no conversion), the floor
//     any top pays.
// The counter "allocs" is the number of heap allocations and memory-manager
// blocks made during the timed frames (0 expected).
#include <benchmark/benchmark.h>

#include <string>

#include "speechenh_scene.h"

namespace
{

// The top with the ICC configuration given.
struct Scene : SpeechenhTopScene
{
    Scene(const std::string& iccIni, int F, float fs, int iMics, int iRefs, int iPhones, int iLsps)
        : SpeechenhTopScene("se", F, fs, iMics, iPhones, 0, iRefs, iLsps)
    {
        config.write("speechenh.ini", "bIccEnabled = true\n");
        config.write("speechenh_icc.ini", iccIni);
        build();
    }
};

void run(benchmark::State& state, Scene& s)
{
    benchRunFrames(state, s.ps != nullptr, [&] { s.frame(); });
}

void BM_IccPrePost(benchmark::State& state)
{
    Scene s("EnabledFeedbackest = false\nEnabledSigenh = false\nEnabledSplitterEq = false\n"
            "EnabledPhonesigenh = true\n",
            64, 16000.0f, 4, 2, 1, 4);
    run(state, s);
}
BENCHMARK(BM_IccPrePost)->Unit(benchmark::kMicrosecond);

const char* const kIccOff =
    "IccSampleRate = 11025\nEnabledPreproc = false\nEnabledFeedbackest = false\nEnabledSigenh = false\n"
    "EnabledSplitterEq = false\nEnabledPostproc = false\nEnabledPostProcPhone = false\n";

void BM_TopOnly(benchmark::State& state)
{
    Scene s(kIccOff, 64, 44100.0f, 8, 0, 1, 4);
    run(state, s);
}
BENCHMARK(BM_TopOnly)->Unit(benchmark::kMicrosecond);

// The floor: the same rows routed by plain copies and adds, no conversion.
void BM_TopOnlyPlainCopies(benchmark::State& state)
{
    BenchRows in(9, 64), mid(9, 64), out(5, 64);
    for (auto _ : state)
    {
        for (int r = 0; r < 9; ++r)
            for (int n = 0; n < 64; ++n)
                mid.data[size_t(r)][size_t(n)] = in.data[size_t(r)][size_t(n)];
        for (int r = 0; r < 5; ++r)
            for (int n = 0; n < 64; ++n)
                out.data[size_t(r)][size_t(n)] += mid.data[size_t(r)][size_t(n)];
        benchmark::DoNotOptimize(out.data[0][0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TopOnlyPlainCopies)->Unit(benchmark::kMicrosecond);

}  // namespace
