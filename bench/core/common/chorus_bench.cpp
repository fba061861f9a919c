// Cost of the chorus per sample and channel (sinusoidal and noise
// modulation) beside a plain loop of the same line, feedback and
// interpolated tap with one sine per sample.  Frames of 64 and 256 samples,
// 1, 2 and 8 channels at 48 kHz; "budget_pct" is the share of the frame
// period F / fs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/common/chorus.h"
#include "core/runtime/config.h"

namespace
{

const float kFs = 48000.0f;

void counters(benchmark::State& state, int iChannels, int iLength)
{
    // kIsRate with kInvert yields elapsed time divided by the given count, so the value is in
    // seconds per sample and channel; the console shows nanoseconds through its n suffix.
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * iChannels * iLength,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Elapsed time over a hundredth of the audio time processed. With 64 samples at 48 kHz the
    // frame lasts 1.333 ms, so 13.33 us per iteration reads as 1.
    state.counters["budget_pct"] =
        benchmark::Counter(double(state.iterations()) * iLength / kFs / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void run(benchmark::State& state, int iType)
{
    const int iLength = int(state.range(0)), iChannels = int(state.range(1));
    tTovixAlgCoreCommonChorus* ps = TovixAlgCoreCommonChorusInit(nullptr, nullptr, nullptr, "", iLength, kFs,
                                                                 iChannels);
    // Init gets a null configuration here, so the modulation type is written straight into the
    // field before the first frame.
    ps->eDelaymodType = iType;
    std::vector<std::vector<float>> data(size_t(iChannels), std::vector<float>(size_t(iLength), 0.25f));
    std::vector<float*> rows;
    for (auto& v : data)
        rows.push_back(v.data());
    for (auto _ : state)
    {
        TovixAlgCoreCommonChorusProcess(ps, rows.data());
        benchmark::ClobberMemory();
    }
    counters(state, iChannels, iLength);
    TovixAlgCoreCommonChorusFree(ps);
}

void BM_Chorus_ours_sine(benchmark::State& state)
{
    run(state, TOVIX_CHORUS_MOD_SINE);
}

void BM_Chorus_ours_noise(benchmark::State& state)
{
    run(state, TOVIX_CHORUS_MOD_NOISE);
}

void BM_Chorus_plain_loop_sine(benchmark::State& state)
{
    const int iLength = int(state.range(0)), iChannels = int(state.range(1));
    // At 48 kHz the line holds 30 ms, the base delay is 10 ms and the swing 10 ms either way. The
    // oldest sample read lies 961 behind w, well inside the 1440.
    const int L = 1440, D = 480, A = 480;
    std::vector<std::vector<float>> line(size_t(iChannels), std::vector<float>(static_cast<size_t>(L)));
    std::vector<std::vector<float>> data(size_t(iChannels), std::vector<float>(size_t(iLength), 0.25f));
    int w = 0;
    float t = 0.0f;
    for (auto _ : state)
    {
        for (int n = 0; n < iLength; ++n)
        {
            int r = w - D;
            r += r < 0 ? L : 0;
            const float m = std::sin(6.2831853f * 0.5f * t) * A;
            const int k = int(m);
            const float phi = m - float(k);
            int i = r + k;
            // One correction is enough because r is within 0 to L - 1 and k within -480 to 480: r
            // = 1300 and k = 300 give 1600, which wraps to 160.
            i += i < 0 ? L : (i >= L ? -L : 0);
            const int ip = i == 0 ? L - 1 : i - 1;
            // Position and fraction are shared by the channels, so the cost of the sine is spread
            // over them.
            for (int c = 0; c < iChannels; ++c)
            {
                float* p = line[size_t(c)].data();
                // Must precede the output line, which reads p[w] back as its direct path.
                p[w] = data[size_t(c)][size_t(n)] - 0.7071f * p[r];
                data[size_t(c)][size_t(n)] = (1.0f - phi) * p[ip] + phi * p[i] + 0.7071f * p[w];
            }
            w = w + 1 == L ? 0 : w + 1;
            t += 1.0f / kFs;
            // Two seconds is one full period of the 0.5 Hz sine, so the wrap keeps the phase
            // continuous and t small.
            t -= t > 2.0f ? 2.0f : 0.0f;
        }
        benchmark::ClobberMemory();
    }
    counters(state, iChannels, iLength);
}

void args(benchmark::internal::Benchmark* b)
{
    // Six runs per benchmark; range(0) is the frame length and range(1) the channel count.
    for (int F : {64, 256})
        for (int C : {1, 2, 8})
            b->Args({F, C});
}

}  // namespace

BENCHMARK(BM_Chorus_ours_sine)->Apply(args);
BENCHMARK(BM_Chorus_plain_loop_sine)->Apply(args);
BENCHMARK(BM_Chorus_ours_noise)->Apply(args);
