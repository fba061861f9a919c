// One frame of the acoustic simulation's loudspeaker path, 8 loudspeakers
// to 4 microphones through 4,096-tap room responses at 44.1 kHz and 64
// samples per frame, against the bare matrix convolution of the same job:
//
//   BM_SyssimAcoustic/ours   the simulation's process (the other parts off)
//   BM_SyssimAcoustic/conv   the matrix convolution alone, same responses
//
// Counter us_per_frame; both run alternately in one run (registered twice).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "core/common/conv_matrix.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/syssim/acoustic.h"

namespace
{

// With these sizes a response spans 4096 / 64 = 64 frames, about 93 ms, so an output frame depends
// on far more input than the frame just handed in.
const int kL = 8, kM = 4, kF = 64, kTaps = 4096;
const float kFs = 44100.0f;

tTovixAlgCoreConfig* loadConfig()
{
    // Switches everything but the loudspeaker convolution off and gives both matrices room for
    // kTaps taps, the length Setup later loads. The prefixes SimMic and Bare must match the ones
    // Setup passes to the two init calls.
    std::ostringstream s;
    s << "SimMicActive = 1\nSimMicLocalNoiseEnabled = 0\nSimMicEqualizerEnabled = 0\n"
         "SimMicGainDelayLspEnabled = 0\nSimMicSnrEstimationEnabled = 0\nSimMicLimiterEnabled = 0\n"
         "SimMicConvLspMaxFilterLength = "
      << kTaps << "\nBareConvMaxFilterLength = " << kTaps << "\n";
    // mkstemp writes the final name into this array, so it has to be a writable buffer and not a
    // pointer to a literal.
    char pcName[] = "/tmp/tovix_syssim_acoustic_bench_XXXXXX";
    const int fd = mkstemp(pcName);
    if (fd < 0)
        return nullptr;
    // The stream takes over fd, so the fclose below closes both. It also flushes the text, which
    // has to happen before the loader opens the file by name.
    FILE* f = fdopen(fd, "w");
    std::fputs(s.str().c_str(), f);
    std::fclose(f);
    tTovixAlgCoreConfig* ps = TovixAlgCoreConfigLoad(pcName);
    std::remove(pcName);
    return ps;
}

// Decaying noise, a different response per pair.
std::vector<float> response(int i, int j)
{
    std::vector<float> h(kTaps);
    // The seeds differ for all 32 pairs because 13 * j is at most 39, below the step of 97 between
    // loudspeakers. Pair (2, 3) starts from 1234 + 194 + 39 = 1467. Fixed seeds give the same
    // responses in every run.
    unsigned seed = 1234u + 97u * unsigned(i) + 13u * unsigned(j);
    for (int t = 0; t < kTaps; ++t)
    {
        // Unsigned arithmetic wraps modulo 2^32, which this generator relies on.
        seed = seed * 1664525u + 1013904223u;
        // The shift keeps the upper 24 bits, which a float holds exactly; dividing by 2^24 and
        // subtracting 0.5 gives values from -0.5 to just below 0.5. The envelope falls to 1/e at
        // tap 900 and to about 1 % at the last tap.
        h[t] = (float(seed >> 8) / 16777216.0f - 0.5f) * std::exp(-float(t) / 900.0f);
    }
    return h;
}

struct Setup
{
    Setup()
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        tTovixAlgCoreConfig* psConfig = loadConfig();
        psAc = TovixAlgCoreSyssimAcousticInit(psRoot, nullptr, psConfig, "SimMic", "Microphones", kF, kFs, kL, 0, kM);
        psConv = TovixAlgCoreCommonConvMatrixInit(psRoot, nullptr, psConfig, "Conv", "Bare", "Bare", kF, kFs, kL, kM);
        // The configuration is gone before the first frame runs, so it serves the two init calls
        // only.
        TovixAlgCoreConfigFree(psConfig);
        for (int i = 0; i < kL; ++i)
            for (int j = 0; j < kM; ++j)
            {
                // Both matrices get the same h, which keeps the two timings comparable. The
                // separate null checks let one benchmark run even if the other's object could not
                // be created.
                const std::vector<float> h = response(i, j);
                if (psAc != nullptr)
                    TovixAlgCoreCommonConvMatrixSetImpulseResponse(psAc->psConvLsp, h.data(), kTaps, i, j);
                if (psConv != nullptr)
                    TovixAlgCoreCommonConvMatrixSetImpulseResponse(psConv, h.data(), kTaps, i, j);
            }
        in.assign(kL, std::vector<float>(kF));
        out.assign(kM, std::vector<float>(kF));
        // The row tables point into the inner vectors' storage, so in and out must not be resized
        // from here on.
        for (int i = 0; i < kL; ++i)
            inRows.push_back(in[i].data());
        for (int j = 0; j < kM; ++j)
            outRows.push_back(out[j].data());
    }
    ~Setup()
    {
        // Both objects go before the memory manager root they were created under.
        TovixAlgCoreSyssimAcousticFree(psAc);
        TovixAlgCoreCommonConvMatrixFree(psConv);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    // A new frame of input (the convolutions may scale it in place).
    void fill(int k)
    {
        // The phase runs on across frames: frame 1 starts at sample 64, where frame 0 ended.
        // Loudspeaker i advances 0.001 * (i + 1) rad per sample, so each gets its own frequency,
        // about 7 Hz for the first and 56 Hz for the last.
        for (int i = 0; i < kL; ++i)
            for (int t = 0; t < kF; ++t)
                in[i][t] = std::sin(0.001f * float((k * kF + t) * (i + 1)));
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSyssimAcoustic* psAc = nullptr;
    tTovixAlgCoreCommonConvMatrix* psConv = nullptr;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inRows, outRows;
};

void finish(benchmark::State& state)
{
    // kIsRate divides by the measured time and kInvert takes the reciprocal. For 1000 iterations
    // in 0.05 s that is 0.001 / 0.05 = 0.02, inverted 50 us per frame.
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SyssimAcousticOurs(benchmark::State& state)
{
    Setup x;
    if (x.psAc == nullptr)
    {
        state.SkipWithError("the acoustic simulation could not be created");
        return;
    }
    int k = 0;
    for (auto _ : state)
    {
        // The refill is inside the timed loop, here and in the bare convolution's benchmark, so
        // its cost adds equally to both results.
        x.fill(k++);
        TovixAlgCoreSyssimAcousticProcess(x.psAc, x.inRows.data(), nullptr, x.outRows.data());
        benchmark::DoNotOptimize(x.out[0].data());
    }
    finish(state);
}

void BM_SyssimAcousticConv(benchmark::State& state)
{
    Setup x;
    // Only the bare matrix matters here, though Setup builds the simulation as well.
    if (x.psConv == nullptr)
    {
        state.SkipWithError("the convolution could not be created");
        return;
    }
    int k = 0;
    for (auto _ : state)
    {
        x.fill(k++);
        TovixAlgCoreCommonConvMatrixProcess(x.psConv, x.inRows.data(), x.outRows.data());
        benchmark::DoNotOptimize(x.out[0].data());
    }
    finish(state);
}

}  // namespace

// The second pair repeats the first under the same names, so a drift in machine speed shows as a
// gap between two readings of one name.
BENCHMARK(BM_SyssimAcousticOurs)->Name("BM_SyssimAcoustic/ours");
BENCHMARK(BM_SyssimAcousticConv)->Name("BM_SyssimAcoustic/conv");
BENCHMARK(BM_SyssimAcousticOurs)->Name("BM_SyssimAcoustic/ours");
BENCHMARK(BM_SyssimAcousticConv)->Name("BM_SyssimAcoustic/conv");
