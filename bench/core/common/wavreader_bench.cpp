// The wave reader beside libsndfile, the usual way to read WAV files, on the
// same files (16-bit mono, read from the page cache): loading a buffered
// file of 262,144 frames whole, one ring refill of 65,536 samples of a
// streamed file, and playing one frame per channel beside a plain loop of
// the same job (BM_WavPlay/ours and /plain timed apart; BM_WavPlayAlternating
// both in turns within one loop, counters ratio_plain = ours / plain and
// ns_ours, ns_plain per frame).  Then the conversion of a 2 s file from 48 to 44.1 kHz, file to
// file, beside libsndfile with soxr (the same resampler and quality) and
// with libsamplerate's medium sinc converter.  Run with
// --benchmark_enable_random_interleaving to alternate the peers.
#include <benchmark/benchmark.h>

#include <samplerate.h>
#include <sndfile.h>
#include <soxr.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/common/wavreader.h"
#include "core/common/wavreader_sampleratecon.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/wavfile.h"
#include "../../alternating_turns.h"
#include "../../isa_peer.h"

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

// One frame of 64 samples per channel from buffered files: the reader with
// every channel on the same file at channel gain 0.5.
tTovixAlgCoreCommonWavreader* playingReader(int C, const std::string& name)
{
    tTovixAlgCoreCommonWavreader* ps =
        TovixAlgCoreCommonWavreaderInit(nullptr, nullptr, nullptr, "", "", "", 64, 48000.0f, C);
    for (int c = 0; c < C; ++c)
    {
        TovixAlgCoreCommonWavreaderSetFileName(ps, c, name.c_str());
        ps->psWaveAbstraction[c].fGain = 0.5f;
    }
    TovixAlgCoreCommonWavreaderLoadFiles(ps);
    return ps;
}

struct OutRows
{
    explicit OutRows(int C) : data(size_t(C), std::vector<float>(64))
    {
        for (auto& r : data)
            rows.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

void setPlayCounters(benchmark::State& state, int C)
{
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * C * 64,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Play_wavreader(benchmark::State& state)
{
    const int C = int(state.range(0));
    const std::string name = makeFile("play", 48000, 48000);
    tTovixAlgCoreCommonWavreader* ps = playingReader(C, name);
    OutRows out(C);
    for (auto _ : state)
    {
        TovixAlgCoreCommonWavreaderProcess(ps, out.rows.data());
        benchmark::ClobberMemory();
    }
    setPlayCounters(state, C);
    TovixAlgCoreCommonWavreaderFree(ps);
    std::remove(name.c_str());
}

// The plain peer: the frame's work that the player must do for buffered
// channels, written out plainly.  The hand-over with a load (a flag set
// with a full barrier, the load's flag tested, the flag cleared with a
// release), the fade-in and fade-out tests and factors, the global gain and
// loop switch read once per frame; per channel the end-of-file or
// end-of-section test, the channel's on flag and gain, a scaled copy from
// the play position (wrapped within the section where a frame crosses its
// end) and the position's advance.  It plays the reader's own buffers and is
// built for the set the module's vector kernels run.
struct PlainChannel
{
    T_BOOL bLoaded, bActive, bLoopSection;
    float fGain;
    int iPlayPos, iLength;
    const float* pf;
};

struct PlainPlayer
{
    explicit PlainPlayer(const tTovixAlgCoreCommonWavreader* ps) : R(ps->iFrameshift)
    {
        iFadeInFrames = ps->iFadeInFrames;
        iFadeOutFrames = ps->iFadeOutFrames;
        for (int c = 0; c < ps->iNumChannels; ++c)
        {
            const tTovixAlgCoreCommonWavreaderWaveAbstraction& s = ps->psWaveAbstraction[c];
            ch.push_back({s.bLoaded, s.bActive, s.bLoopSection, s.fGain, 0, s.iLength, s.pfSignalBuffer});
        }
    }
    T_BOOL bProcessing = 0, bLoading = 0, bSignalsFadeIn = 0, bFadeOutRequest = 0, bSignalsLoop = 1;
    int iFadeInFrames = 0, iFadeInCounter = 0, iFadeOutFrames = 0, iFadeOutCounter = 0;
    int iLoopStart = 0, iLoopStop = 0;
    float fGlobalGain = 1.0f;
    int R;
    std::vector<PlainChannel> ch;
};

TOVIX_BENCH_PEER_BODY void plainPlayBody(PlainPlayer& p, float* const* out)
{
    const int R = p.R;
    __atomic_store_n(&p.bProcessing, T_BOOL(1), __ATOMIC_SEQ_CST);
    if (__atomic_load_n(&p.bLoading, __ATOMIC_SEQ_CST) != 0)
    {
        for (size_t c = 0; c < p.ch.size(); ++c)
            std::memset(out[c], 0, sizeof(float) * size_t(R));
        __atomic_store_n(&p.bProcessing, T_BOOL(0), __ATOMIC_RELEASE);
        return;
    }
    float f = 1.0f;
    const int iInFrames = TovixAlgCoreFieldLoad(&p.iFadeInFrames);
    const int iOutFrames = TovixAlgCoreFieldLoad(&p.iFadeOutFrames);
    const int iInCounter = TovixAlgCoreFieldLoad(&p.iFadeInCounter);
    if (TovixAlgCoreFieldLoad(&p.bSignalsFadeIn) && iInCounter != 0 && iInFrames != 0)
    {
        f = 1.0f - float(iInCounter) / float(iInFrames);
        TovixAlgCoreFieldStore(&p.iFadeInCounter, iInCounter - 1);
    }
    else if (TovixAlgCoreFieldLoad(&p.bFadeOutRequest) && iOutFrames != 0)
    {
        const int n = p.iFadeOutCounter;
        p.iFadeOutCounter = n + 1;
        f = 1.0f - float(n) / float(iOutFrames);
        if (n + 1 >= iOutFrames)
        {
            TovixAlgCoreFieldStore(&p.bFadeOutRequest, 0);
            p.iFadeOutCounter = 0;
            for (PlainChannel& c : p.ch)
                TovixAlgCoreFieldStore(&c.bActive, 0);
        }
    }
    const float g = TovixAlgCoreFieldLoad(&p.fGlobalGain) * f;
    const bool bLoop = TovixAlgCoreFieldLoad(&p.bSignalsLoop) != 0;
    for (size_t c = 0; c < p.ch.size(); ++c)
    {
        PlainChannel& h = p.ch[c];
        float* o = out[c];
        if (!h.bLoaded)
        {
            std::memset(o, 0, sizeof(float) * size_t(R));
            continue;
        }
        const int iStart = h.bLoopSection ? p.iLoopStart : 0;
        const int iEnd = h.bLoopSection ? p.iLoopStop : h.iLength;
        if (h.iPlayPos >= iEnd)
        {
            if (bLoop)
                h.iPlayPos += iStart - iEnd;
            else if (TovixAlgCoreFieldLoad(&h.bActive))
            {
                if (!h.bLoopSection)
                    h.iPlayPos -= h.iLength;
                TovixAlgCoreFieldStore(&h.bActive, 0);
            }
        }
        const float fGain = g * TovixAlgCoreFieldLoad(&h.fGain);
        if (!TovixAlgCoreFieldLoad(&h.bActive))
            std::memset(o, 0, sizeof(float) * size_t(R));
        else if (h.iPlayPos + R <= iEnd)
        {
            const float* src = h.pf + h.iPlayPos;
            for (int k = 0; k < R; ++k)
                o[k] = fGain * src[k];
        }
        else
            for (int k = 0, i = h.iPlayPos; k < R; ++k, i = i + 1 < iEnd ? i + 1 : iStart)
                o[k] = fGain * h.pf[i];
        h.iPlayPos += R;
    }
    __atomic_store_n(&p.bProcessing, T_BOOL(0), __ATOMIC_RELEASE);
}

TOVIX_BENCH_PEER void plainPlayBase(PlainPlayer& p, float* const* out)
{
    plainPlayBody(p, out);
}

#if defined(TOVIX_BENCH_HAVE_PEER_V3)
TOVIX_BENCH_PEER_V3 void plainPlayV3(PlainPlayer& p, float* const* out)
{
    plainPlayBody(p, out);
}
#endif

// The peer built for the set the module's vector kernels run
// (bench/isa_peer.h).
void plainPlay(PlainPlayer& p, float* const* out)
{
#if defined(TOVIX_BENCH_HAVE_PEER_V3)
    if (bench_peer::usePeerV3())
        return plainPlayV3(p, out);
#endif
    plainPlayBase(p, out);
}

void BM_Play_plain(benchmark::State& state)
{
    const int C = int(state.range(0));
    const std::string name = makeFile("play_plain", 48000, 48000);
    tTovixAlgCoreCommonWavreader* ps = playingReader(C, name);
    PlainPlayer p(ps);
    OutRows out(C);
    for (auto _ : state)
    {
        plainPlay(p, out.rows.data());
        benchmark::ClobberMemory();
    }
    setPlayCounters(state, C);
    TovixAlgCoreCommonWavreaderFree(ps);
    std::remove(name.c_str());
}

// Ours and the plain peer on the same buffers in turns of frames; first
// both play two passes of the file (with its wrap) and must give the same
// bits.
void BM_Play_alternating(benchmark::State& state)
{
    const int C = int(state.range(0));
    const std::string name = makeFile("play_alt", 48000, 48000);
    tTovixAlgCoreCommonWavreader* ps = playingReader(C, name);
    PlainPlayer p(ps);
    OutRows a(C), b(C);
    for (int f = 0; f < 2 * 48000 / 64 + 3; ++f)
    {
        TovixAlgCoreCommonWavreaderProcess(ps, a.rows.data());
        plainPlay(p, b.rows.data());
        if (a.data != b.data)
        {
            state.SkipWithError("the plain peer's output differs from the module's");
            break;
        }
    }
    const char* const apcName[] = {"ours", "plain"};
    if (!state.error_occurred())
        bench_turns::timeInTurns(state, apcName, 2, std::max(32, 512 / C), [&](int iWho, int iCalls) {
            for (int i = 0; i < iCalls; ++i)
            {
                if (iWho == 0)
                    TovixAlgCoreCommonWavreaderProcess(ps, a.rows.data());
                else
                    plainPlay(p, a.rows.data());
                benchmark::ClobberMemory();
            }
        });
    TovixAlgCoreCommonWavreaderFree(ps);
    std::remove(name.c_str());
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
BENCHMARK(BM_Play_alternating)->Name("BM_WavPlayAlternating")->Arg(1)->Arg(8)->UseManualTime();
BENCHMARK(BM_Convert_module)->Name("BM_WavConvert48to44/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_sndfile_soxr)->Name("BM_WavConvert48to44/sndfile_soxr")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_sndfile_libsamplerate)
    ->Name("BM_WavConvert48to44/sndfile_libsamplerate")
    ->Unit(benchmark::kMillisecond);
