// Cost of the time-domain filters: ns per sample and section of the biquad
// cascade (mono and 8 channels), and the converters' cost per output sample
// beside libsamplerate's fastest sinc converter and soxr (quick and high
// quality) on the same conversions, named BM_Src<in>to<out>/<impl> (ours: the
// converter with fractional stage, blocks of 64; ours_integer: the
// integer-rate converter, 96 input samples per call).  Calls differ in their
// output count, so the counter ns_per_output is what compares them
// (scripts/bench_ratios.py takes it when both sides have it).  44.1 -> 48 kHz
// lies outside what the converters bridge: peers only.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <samplerate.h>
#include <soxr.h>

#include "core/common/biquad.h"
#include "core/common/sampleratecon.h"
#include "core/common/sampleratecon_v2.h"

namespace
{

// Test signal of r rows by c samples, plus the table of row pointers that the filters take. The
// pointers lead into data, so data must not be resized while rows is in use, and a copied object's
// rows would still point into the source.
struct Frames
{
    Frames(int r, int c) : data(r, std::vector<float>(c)), rows(r)
    {
        for (int i = 0; i < r; ++i)
        {
            rows[i] = data[i].data();
            // Row i starts at phase i radians, so the channels carry different samples of the same
            // sine.
            for (int j = 0; j < c; ++j)
                data[i][j] = float(std::sin(0.1 * j + i));
        }
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

// Times the cascade on blocks of 64 samples and divides by all the work done: with 8 channels and
// 4 sections one call counts 64 * 8 * 4 = 2048 units. kIsRate makes units per second and kInvert
// turns that into seconds per unit, which the console prints with an n suffix for nanoseconds.
void BM_BiquadPerSampleSection(benchmark::State& state)
{
    const int iChannels = int(state.range(0));
    const int iSections = int(state.range(1));
    const int L = 64;
    tTovixAlgCoreCommonBiquad* ps = TovixAlgCoreCommonBiquadInit(nullptr, nullptr, nullptr, "", L, 48000.0f,
                                                                 iChannels, iSections, 1, 1000.0f, 0.0f);
    Frames f(iChannels, L);
    for (auto _ : state)
    {
        TovixAlgCoreCommonBiquadProcess(ps, f.rows.data());
        // Makes the compiler treat the samples as observed, so writes to them cannot be dropped.
        benchmark::ClobberMemory();
    }
    const double units = double(state.iterations()) * L * iChannels * iSections;
    state.counters["ns_per_sample_section"] =
        benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonBiquadFree(ps);
}
// The pairs are channels, then sections. With one section the fixed cost of a call is spread over
// a quarter of the units that four sections give.
BENCHMARK(BM_BiquadPerSampleSection)->Args({1, 4})->Args({8, 4})->Args({1, 1})->Args({8, 1});

// Takes the total number of output samples over all iterations, not the number per call, so it
// belongs after the timing loop. The inverted rate yields time per output sample.
void perOutput(benchmark::State& state, double outputs)
{
    state.counters["ns_per_output"] =
        benchmark::Counter(outputs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 48 -> 16 kHz, frames of 64 input samples, mono.
void BM_Src48to16_Integer(benchmark::State& state)
{
    tTovixAlgCoreCommonSampleratecon* ps =
        TovixAlgCoreCommonSamplerateconInit(nullptr, nullptr, 96, 32, 48000.0f, 16000.0f, 1, 0, 3);
    Frames in(1, 96), out(1, 96);
    for (auto _ : state)
        TovixAlgCoreCommonSamplerateconProcessDown(ps, in.rows.data(), out.rows.data());
    // The count per call is fixed here: 96 samples at 48 kHz last as long as 32 at 16 kHz, so it
    // is multiplied out instead of summed.
    perOutput(state, double(state.iterations()) * 32);
    TovixAlgCoreCommonSamplerateconFree(ps);
}
BENCHMARK(BM_Src48to16_Integer)->Name("BM_Src48to16/ours_integer");

void BM_Src48to16_V2(benchmark::State& state)
{
    tTovixAlgCoreCommonSamplerateconV2* ps =
        TovixAlgCoreCommonSamplerateconV2Init(nullptr, nullptr, 48000.0f, 16000.0f, 64, 1, 1, 0);
    Frames in(1, 64), out(1, 64);
    // 64 input samples correspond to 21.33 outputs at a third of the rate, which no single call
    // can deliver, so the returned counts are summed.
    double outputs = 0;
    for (auto _ : state)
        outputs += TovixAlgCoreCommonSamplerateconV2Process(ps, 64, in.rows.data(), out.rows.data());
    perOutput(state, outputs);
    TovixAlgCoreCommonSamplerateconV2Free(ps);
}
BENCHMARK(BM_Src48to16_V2)->Name("BM_Src48to16/ours");

// The fractional stage alone (47 -> 48 kHz; 44.1 -> 48 kHz lies outside the
// 5 % the converter bridges).
void BM_Src47to48_V2(benchmark::State& state)
{
    tTovixAlgCoreCommonSamplerateconV2* ps =
        TovixAlgCoreCommonSamplerateconV2Init(nullptr, nullptr, 47000.0f, 48000.0f, 64, 1, 1, 0);
    // 64 samples at 47 kHz correspond to about 65.4 at 48 kHz, so the output row is longer than
    // the input; 80 leaves headroom.
    Frames in(1, 64), out(1, 80);
    double outputs = 0;
    for (auto _ : state)
        outputs += TovixAlgCoreCommonSamplerateconV2Process(ps, 64, in.rows.data(), out.rows.data());
    perOutput(state, outputs);
    TovixAlgCoreCommonSamplerateconV2Free(ps);
}
BENCHMARK(BM_Src47to48_V2)->Name("BM_Src47to48/ours");

// Streams the same 64-sample sine block through one mono converter state, created outside the
// timed loop. The total comes from what each call reports, since the converter holds samples back
// and its output per call varies.
void libsamplerate(benchmark::State& state, double fi, double fo)
{
    int err = 0;
    SRC_STATE* src = src_new(SRC_SINC_FASTEST, 1, &err);
    std::vector<float> in(64), out(256);
    for (int j = 0; j < 64; ++j)
        in[j] = float(std::sin(0.1 * j));
    SRC_DATA d{};
    // The library wants output rate over input rate: 48000 to 16000 gives 0.333, 44100 to 48000
    // gives 1.088.
    d.src_ratio = fo / fi;
    double outputs = 0;
    for (auto _ : state)
    {
        d.data_in = in.data();
        d.input_frames = 64;
        d.data_out = out.data();
        // Capacity of the output buffer, not a request; at ratio 1.088 a block corresponds to only
        // about 70 samples.
        d.output_frames = 256;
        // Zero keeps the stream open, so the filter's history carries over from block to block and
        // no tail is flushed.
        d.end_of_input = 0;
        src_process(src, &d);
        outputs += double(d.output_frames_gen);
    }
    perOutput(state, outputs);
    src_delete(src);
}

// Same scheme as libsamplerate() above, with the quality recipe as a parameter; soxr takes the two
// rates themselves instead of a ratio.
void soxr(benchmark::State& state, double fi, double fo, unsigned long quality)
{
    soxr_error_t err;
    soxr_quality_spec_t q = soxr_quality_spec(quality, 0);
    // Interleaved float on both sides; with one channel that is a plain array of samples.
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_t s = soxr_create(fi, fo, 1, &err, &io, &q, nullptr);
    std::vector<float> in(64), out(256);
    for (int j = 0; j < 64; ++j)
        in[j] = float(std::sin(0.1 * j));
    double outputs = 0;
    for (auto _ : state)
    {
        size_t idone = 0, odone = 0;
        // The count in odone may be zero while the resampler fills its filter, so it is
        // accumulated rather than assumed.
        soxr_process(s, in.data(), 64, &idone, out.data(), 256, &odone);
        outputs += double(odone);
    }
    perOutput(state, outputs);
    soxr_delete(s);
}

// BENCHMARK registers functions that take only the state, so each of these wrappers fixes the
// rates and, for soxr, the quality.
void BM_Src48to16_LibsamplerateSincFastest(benchmark::State& s) { libsamplerate(s, 48000, 16000); }
void BM_Src44to48_LibsamplerateSincFastest(benchmark::State& s) { libsamplerate(s, 44100, 48000); }
void BM_Src47to48_LibsamplerateSincFastest(benchmark::State& s) { libsamplerate(s, 47000, 48000); }
void BM_Src48to16_SoxrQuick(benchmark::State& s) { soxr(s, 48000, 16000, SOXR_QQ); }
void BM_Src44to48_SoxrQuick(benchmark::State& s) { soxr(s, 44100, 48000, SOXR_QQ); }
void BM_Src48to16_SoxrHQ(benchmark::State& s) { soxr(s, 48000, 16000, SOXR_HQ); }
// soxr's medium quality: the peer the converter's speed goal names.
void BM_Src48to16_SoxrMQ(benchmark::State& s) { soxr(s, 48000, 16000, SOXR_MQ); }
void BM_Src44to48_SoxrHQ(benchmark::State& s) { soxr(s, 44100, 48000, SOXR_HQ); }
// Name() replaces the function's name, which puts the contenders for one conversion under a common
// prefix with the implementation after the slash. A --benchmark_filter on BM_Src48to16 thus
// selects ours and the peers together.
BENCHMARK(BM_Src48to16_LibsamplerateSincFastest)->Name("BM_Src48to16/libsamplerate_sinc_fastest");
BENCHMARK(BM_Src44to48_LibsamplerateSincFastest)->Name("BM_Src44to48/libsamplerate_sinc_fastest");
BENCHMARK(BM_Src47to48_LibsamplerateSincFastest)->Name("BM_Src47to48/libsamplerate_sinc_fastest");
BENCHMARK(BM_Src48to16_SoxrQuick)->Name("BM_Src48to16/soxr_quick");
BENCHMARK(BM_Src44to48_SoxrQuick)->Name("BM_Src44to48/soxr_quick");
BENCHMARK(BM_Src48to16_SoxrHQ)->Name("BM_Src48to16/soxr_hq");
BENCHMARK(BM_Src48to16_SoxrMQ)->Name("BM_Src48to16/soxr_mq");
BENCHMARK(BM_Src44to48_SoxrHQ)->Name("BM_Src44to48/soxr_hq");

}  // namespace
