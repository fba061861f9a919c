// The wave reader beside libsndfile, the usual way to read WAV files, on the
// same files (16-bit mono, read from the page cache): loading a buffered
// file of 262,144 frames whole, one ring refill of 65,536 samples of a
// streamed file, and playing one frame per channel against a plain scaled
// copy.  Then the conversion of a 2 s file from 48 to 44.1 kHz, file to
// file, beside libsndfile with soxr (the same resampler and quality) and
// with libsamplerate's medium sinc converter.  Run with
// --benchmark_enable_random_interleaving to alternate the peers.
#include <benchmark/benchmark.h>

#include <samplerate.h>
#include <sndfile.h>
#include <soxr.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/common/wavreader.h"
#include "core/common/wavreader_sampleratecon.h"
#include "core/runtime/wavfile.h"

namespace
{

std::string tempFile(const char* pcStem)
{
    return std::string("/tmp/tovix_bench_") + std::to_string(getpid()) + "_" + pcStem + ".wav";
}

// A 16-bit mono file of a 1 kHz tone with a little of a second tone.
std::string makeFile(const char* pcStem, int frames, int rate)
{
    const std::string name = tempFile(pcStem);
    std::vector<float> x(static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k)
        x[size_t(k)] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * k / rate) + 0.1 * std::sin(0.37 * k));
    const float* rows[] = {x.data()};
    tTovixAlgCoreWavefileWriterInfo* psWriter = TovixAlgCoreWavefileWriterOpen(name.c_str(), "", nullptr, rate, 1, 0);
    TovixAlgCoreWavefileWriterWrite(psWriter, rows, frames);
    TovixAlgCoreWavefileWriterClose(psWriter, nullptr);
    return name;
}

const int kBufferedFrames = 262144;

void BM_Load_wavreader(benchmark::State& state)
{
    const std::string name = makeFile("load", kBufferedFrames, 48000);
    tTovixAlgCoreCommonWavreader* ps =
        TovixAlgCoreCommonWavreaderInit(nullptr, nullptr, nullptr, "", "", "", 64, 48000.0f, 1);
    for (auto _ : state)
    {
        TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
        TovixAlgCoreCommonWavreaderLoadFiles(ps);
        benchmark::DoNotOptimize(ps->psWaveAbstraction[0].pfSignalBuffer[kBufferedFrames / 2]);
    }
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * kBufferedFrames,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonWavreaderFree(ps);
    std::remove(name.c_str());
}

void BM_Load_sndfile(benchmark::State& state)
{
    const std::string name = makeFile("load_sf", kBufferedFrames, 48000);
    std::vector<float> buffer(kBufferedFrames);
    for (auto _ : state)
    {
        SF_INFO sInfo{};
        SNDFILE* pf = sf_open(name.c_str(), SFM_READ, &sInfo);
        sf_readf_float(pf, buffer.data(), kBufferedFrames);
        sf_close(pf);
        benchmark::DoNotOptimize(buffer[kBufferedFrames / 2]);
    }
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * kBufferedFrames,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::remove(name.c_str());
}

// One ring half of a streamed file (the refill job's work), always from the
// start of the file so that both sides read the same bytes.
const int kStreamFrames = 600000;

void BM_Refill_wavreader(benchmark::State& state)
{
    const std::string name = makeFile("refill", kStreamFrames, 48000);
    tTovixAlgCoreCommonWavreader* ps =
        TovixAlgCoreCommonWavreaderInit(nullptr, nullptr, nullptr, "", "", "", 64, 48000.0f, 1);
    TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
    TovixAlgCoreCommonWavreaderLoadFiles(ps);
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[0];
    for (auto _ : state)
    {
        psCh->iLoadPos = 0;
        TovixAlgCoreCommonWavreaderLoadBlock(ps, 0);
        benchmark::DoNotOptimize(psCh->pfSignalBuffer[100]);
    }
    const int h = psCh->iBufferSize / 2;
    state.counters["samples"] = h;
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * h,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonWavreaderFree(ps);
    std::remove(name.c_str());
}

void BM_Refill_sndfile(benchmark::State& state)
{
    const std::string name = makeFile("refill_sf", kStreamFrames, 48000);
    SF_INFO sInfo{};
    SNDFILE* pf = sf_open(name.c_str(), SFM_READ, &sInfo);
    const int h = 65536;
    std::vector<float> buffer(static_cast<size_t>(h));
    for (auto _ : state)
    {
        sf_seek(pf, 0, SEEK_SET);
        sf_readf_float(pf, buffer.data(), h);
        benchmark::DoNotOptimize(buffer[100]);
    }
    state.counters["samples"] = h;
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * h,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    sf_close(pf);
    std::remove(name.c_str());
}

// One frame of 64 samples per channel from buffered files.
void BM_Play_wavreader(benchmark::State& state)
{
    const int C = int(state.range(0));
    const std::string name = makeFile("play", 48000, 48000);
    tTovixAlgCoreCommonWavreader* ps =
        TovixAlgCoreCommonWavreaderInit(nullptr, nullptr, nullptr, "", "", "", 64, 48000.0f, C);
    for (int c = 0; c < C; ++c)
    {
        TovixAlgCoreCommonWavreaderSetFileName(ps, c, name.c_str());
        ps->psWaveAbstraction[c].fGain = 0.5f;
    }
    TovixAlgCoreCommonWavreaderLoadFiles(ps);
    std::vector<std::vector<float>> out(size_t(C), std::vector<float>(64));
    std::vector<float*> rows;
    for (auto& r : out)
        rows.push_back(r.data());
    for (auto _ : state)
    {
        TovixAlgCoreCommonWavreaderProcess(ps, rows.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * C * 64,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonWavreaderFree(ps);
    std::remove(name.c_str());
}

// The plain peer: the same scaled copy with the wrap at the end of the
// buffer, nothing else.
void BM_Play_plain(benchmark::State& state)
{
    const int C = int(state.range(0));
    const int L = 48000 / 64 * 64;
    std::vector<std::vector<float>> buffers(size_t(C), std::vector<float>(size_t(L), 0.25f));
    std::vector<std::vector<float>> out(size_t(C), std::vector<float>(64));
    std::vector<int> pos(size_t(C), 0);
    volatile float fGlobal = 1.0f;
    for (auto _ : state)
    {
        for (int c = 0; c < C; ++c)
        {
            const float g = 0.5f * fGlobal;
            const float* src = buffers[size_t(c)].data() + pos[size_t(c)];
            float* dst = out[size_t(c)].data();
            for (int k = 0; k < 64; ++k)
                dst[k] = g * src[k];
            pos[size_t(c)] = (pos[size_t(c)] + 64) % L;
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * C * 64,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const int kConvFrames = 96000;

void BM_Convert_module(benchmark::State& state)
{
    const std::string source = makeFile("conv_src", kConvFrames, 48000);
    const std::string target = tempFile("conv_dst");
    tTovixAlgCoreCommonWavreader* ps =
        TovixAlgCoreCommonWavreaderInit(nullptr, nullptr, nullptr, "", "", "", 64, 44100.0f, 1);
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[0];
    std::snprintf(psCh->pcFileName, sizeof(psCh->pcFileName), "%s", source.c_str());
    psCh->fFileSampleRate = 48000.0f;
    for (auto _ : state)
    {
        std::snprintf(psCh->pcConvertedFileName, sizeof(psCh->pcConvertedFileName), "%s", target.c_str());
        tTovixAlgCoreCommonWavreaderSampleratecon* psConv = TovixAlgCoreCommonWavreaderSamplerateconInit(ps, psCh);
        while (TovixAlgCoreCommonWavreaderSamplerateconProcess(psConv) < 100)
        {
        }
        TovixAlgCoreCommonWavreaderSamplerateconFree(psConv);
        std::remove(target.c_str());
    }
    state.counters["ns_per_input_sample"] = benchmark::Counter(
        double(state.iterations()) * kConvFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonWavreaderFree(ps);
    std::remove(source.c_str());
}

// File to file with libsndfile and a resampler fed in the same 64-sample
// blocks, written as 16-bit PCM.
template <typename Step>
void convertWithSndfile(benchmark::State& state, const char* pcStem, Step step)
{
    const std::string source = makeFile(pcStem, kConvFrames, 48000);
    const std::string target = tempFile("conv_peer_dst");
    std::vector<float> in(64), out(256);
    for (auto _ : state)
    {
        SF_INFO sIn{};
        SNDFILE* pIn = sf_open(source.c_str(), SFM_READ, &sIn);
        SF_INFO sOut{};
        sOut.samplerate = 44100;
        sOut.channels = 1;
        sOut.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* pOut = sf_open(target.c_str(), SFM_WRITE, &sOut);
        void* pvState = nullptr;
        for (;;)
        {
            const sf_count_t n = sf_readf_float(pIn, in.data(), 64);
            const long m = step(&pvState, in.data(), long(n), out.data(), 256, n < 64);
            if (m > 0)
                sf_writef_float(pOut, out.data(), m);
            if (n < 64)
                break;
        }
        step(&pvState, nullptr, -1, nullptr, 0, true);  // free
        sf_close(pOut);
        sf_close(pIn);
        std::remove(target.c_str());
    }
    state.counters["ns_per_input_sample"] = benchmark::Counter(
        double(state.iterations()) * kConvFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::remove(source.c_str());
}

void BM_Convert_sndfile_soxr(benchmark::State& state)
{
    convertWithSndfile(state, "conv_soxr", [](void** ppv, const float* in, long n, float* out, long cap, bool end) {
        if (n < 0)
        {
            soxr_delete(static_cast<soxr_t>(*ppv));
            return 0L;
        }
        if (*ppv == nullptr)
        {
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
            *ppv = soxr_create(48000.0, 44100.0, 1, nullptr, &io, &q, nullptr);
        }
        size_t done = 0;
        soxr_process(static_cast<soxr_t>(*ppv), in, size_t(n), nullptr, out, size_t(cap), &done);
        (void)end;
        return long(done);
    });
}

void BM_Convert_sndfile_libsamplerate(benchmark::State& state)
{
    convertWithSndfile(state, "conv_src", [](void** ppv, const float* in, long n, float* out, long cap, bool end) {
        if (n < 0)
        {
            src_delete(static_cast<SRC_STATE*>(*ppv));
            return 0L;
        }
        if (*ppv == nullptr)
        {
            int err = 0;
            *ppv = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &err);
        }
        SRC_DATA d{};
        d.data_in = in;
        d.input_frames = n;
        d.data_out = out;
        d.output_frames = cap;
        d.src_ratio = 44100.0 / 48000.0;
        d.end_of_input = end ? 1 : 0;
        src_process(static_cast<SRC_STATE*>(*ppv), &d);
        return long(d.output_frames_gen);
    });
}

}  // namespace

BENCHMARK(BM_Load_wavreader)->Name("BM_WavLoad/ours");
BENCHMARK(BM_Load_sndfile)->Name("BM_WavLoad/sndfile");
BENCHMARK(BM_Refill_wavreader)->Name("BM_WavRefill/ours");
BENCHMARK(BM_Refill_sndfile)->Name("BM_WavRefill/sndfile");
BENCHMARK(BM_Play_wavreader)->Name("BM_WavPlay/ours")->Arg(1)->Arg(8);
BENCHMARK(BM_Play_plain)->Name("BM_WavPlay/plain")->Arg(1)->Arg(8);
BENCHMARK(BM_Convert_module)->Name("BM_WavConvert48to44/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_sndfile_soxr)->Name("BM_WavConvert48to44/sndfile_soxr")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_sndfile_libsamplerate)
    ->Name("BM_WavConvert48to44/sndfile_libsamplerate")
    ->Unit(benchmark::kMillisecond);
