// Cost of the sine generator per sample: its three modes beside a plain
// loop that calls std::sin per sample on a double phase (the direct way to
// get the same sine) and one that calls sinf on a float phase.  Frames of
// 64 samples, 1 and 8 channels at 48 kHz.  Run with
// --benchmark_enable_random_interleaving to alternate the peers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/common/siggen_singen.h"

namespace
{

const int kN = 64;
const float kFs = 48000.0f;

// Owns one buffer of kN samples per channel plus the float** table the generator writes through.
// The pointers lead into the vectors in data, so data must not be resized after construction.
struct Rows
{
    explicit Rows(int n) : data(size_t(n), std::vector<float>(kN, 0.0f))
    {
        for (auto& r : data)
            rows.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

// Channel i runs at 440 + 97 i Hz, so eight channels span 440 to 1119 Hz, the same set as in both
// plain loops.
void runModule(benchmark::State& state, bool bRecursion, bool bFrames)
{
    const int n = int(state.range(0));
    tTovixAlgCoreCommonSiggenSingen* ps =
        TovixAlgCoreCommonSiggenSingenInit(nullptr, nullptr, nullptr, "", "", kN, kFs, n);
    for (int i = 0; i < n; ++i)
        ps->pfFreq[i] = 440.0f + 97.0f * float(i);
    ps->bRecursionEnabled = bRecursion;
    ps->bFramebasedEnabled = bFrames;
    // Comes after the frequencies and mode flags, so that the reset runs with the final settings.
    TovixAlgCoreCommonSiggenSingenReset(ps);
    Rows out(n);
    for (auto _ : state)
    {
        TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.rows.data());
        benchmark::ClobberMemory();
    }
    // One iteration makes n * kN samples, 512 for eight channels. kIsRate with kInvert turns the
    // count into time per sample, held in seconds.
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * n * kN,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonSiggenSingenFree(ps);
}

void BM_Sine_accumulator(benchmark::State& state)
{
    runModule(state, false, false);
}
void BM_Sine_sample_recursion(benchmark::State& state)
{
    runModule(state, true, false);
}
// Frame mode needs both flags here; the sample recursion differs only in leaving
// bFramebasedEnabled off.
void BM_Sine_frame_recursion(benchmark::State& state)
{
    runModule(state, true, true);
}

void BM_Sine_std_sin_double(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<double> phase(static_cast<size_t>(n), 0.0), step(static_cast<size_t>(n), 0.0);
    // Phase advance per sample in radians: channel 0 gets 2 pi * 440 / 48000, about 0.0576.
    for (int i = 0; i < n; ++i)
        step[size_t(i)] = 6.283185307179586 * (440.0 + 97.0 * i) / kFs;
    Rows out(n);
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
        {
            double p = phase[size_t(i)];
            float* pf = out.rows[size_t(i)];
            for (int k = 0; k < kN; ++k)
            {
                // The phase advances before the sine is taken, so the first sample is sin(step),
                // not 0.
                p += step[size_t(i)];
                pf[k] = static_cast<float>(std::sin(p));
            }
            // Wrapping once per frame is enough in double: channel 7 adds about 1.5 turns in 64
            // samples. Without it the phase would grow through the whole run and lose precision.
            phase[size_t(i)] = std::fmod(p, 6.283185307179586);
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * n * kN,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Sine_sinf_float(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> phase(static_cast<size_t>(n), 0.0f), step(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i)
        step[size_t(i)] = 6.2831855f * (440.0f + 97.0f * float(i)) / kFs;
    Rows out(n);
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
        {
            float p = phase[size_t(i)];
            float* pf = out.rows[size_t(i)];
            for (int k = 0; k < kN; ++k)
            {
                p += step[size_t(i)];
                // One subtraction suffices because the largest step is about 0.15 rad. Wrapping at
                // each sample keeps the float phase small, where its rounding is finest.
                if (p > 6.2831855f)
                    p -= 6.2831855f;
                // The float argument selects the float overload of std::sin.
                pf[k] = std::sin(p);
            }
            phase[size_t(i)] = p;
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * n * kN,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Sine_accumulator)->Name("BM_Sine/accumulator")->Arg(1)->Arg(8);
BENCHMARK(BM_Sine_sample_recursion)->Name("BM_Sine/sample_recursion")->Arg(1)->Arg(8);
BENCHMARK(BM_Sine_frame_recursion)->Name("BM_Sine/frame_recursion")->Arg(1)->Arg(8);
BENCHMARK(BM_Sine_std_sin_double)->Name("BM_Sine/std_sin_double")->Arg(1)->Arg(8);
BENCHMARK(BM_Sine_sinf_float)->Name("BM_Sine/sinf_float")->Arg(1)->Arg(8);
