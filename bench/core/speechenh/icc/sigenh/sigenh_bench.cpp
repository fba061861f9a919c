// Signal enhancement: cost of one frame of the whole top, beside the
// preprocessor of speexdsp on one channel.
//
//   BM_Sigenh/<K>/<full>
//       one frame of TovixAlgCoreSpeechenhIccSigenhProcess: 2 rows of 2 seats,
//       8 microphones, 3 per seat, noise estimation over the microphones,
//       voice activity detection, every seat child at its default
//       (selections, instationarity detection, head orientation, SNR-based
//       combination, postfilter); with full = 1 every seat on combiner type 3
//       (localisation, delay compensation, fixed beamformer, calibration,
//       adaptive blocking matrix, interference canceller, adaptation control)
//       and the advanced localisation on (two arrays of four).  K = 129 (FFT
//       256) and K = 257 (FFT 512) at 44.1 kHz, frameshift 64.  Counters:
//       us_per_frame, us_per_seat (the frame over the 4 seats) and
//       budget_share (time per frame over the 1.451 ms frame).
//   BM_SpeexPreprocess/<K>
//       speexdsp's preprocessor on one channel, frame size K - 1 (its own
//       FFT of 2 (K - 1) points, K bins), denoise on, VAD, AGC and
//       dereverberation off (its VAD is a placeholder in 1.2.1), 16-bit
//       frames; counter us_per_frame.
// Both run on a ring of 64 pre-computed frames of noise with speech-like
// bursts, alternating in one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/sigenh/sigenh.h"

#include <speex/speex_preprocess.h>

namespace
{

const float kFs = 44100.0f;
const int kR = 64;
const int kMics = 8;
const int kRing = 64;
const double kFrameUs = 1e6 * 64.0 / 44100.0;

// The file of the full configuration, read back through the core's reader.
tTovixAlgCoreConfig* fullConfig()
{
    char templ[] = "/tmp/tovix_sigenh_benchXXXXXX";
    const char* pcFolder = mkdtemp(templ);
    if (pcFolder == nullptr)
        return nullptr;
    const std::string path = std::string(pcFolder) + "/speechenh_icc.ini";
    std::string text = "Enabled Sigenh Loc Adv = true\n";
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
            text += "Combpf Row" + std::to_string(r) + " Pos" + std::to_string(p) + " Miccomb Type = 3\n";
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return nullptr;
    std::fputs(text.c_str(), f);
    std::fclose(f);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    std::remove(path.c_str());
    std::remove(pcFolder);
    return psConfig;
}

void BM_Sigenh(benchmark::State& state)
{
    const int K = static_cast<int>(state.range(0));
    const bool bFull = state.range(1) != 0;
    const int iFft = 2 * (K - 1);
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    const int seats[2] = {2, 2};
    tTovixAlgCoreConfig* psConfig = bFull ? fullConfig() : nullptr;
    if (bFull && psConfig == nullptr)
    {
        state.SkipWithError("configuration not written");
        return;
    }
    tTovixAlgCoreSpeechenhIccSigenh* ps =
        TovixAlgCoreSpeechenhIccSigenhInit(psRoot, nullptr, psConfig, kR, kFs, iFft, K, kMics, 2, 1, seats, seats,
                                           nullptr);
    TovixAlgCoreConfigFree(psConfig);
    if (ps != nullptr && bFull && (ps->psLocadv == nullptr || ps->pppsCombpf[1][1]->iMiccombType != 3))
    {
        TovixAlgCoreSpeechenhIccSigenhFree(ps);
        ps = nullptr;
    }
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    TovixAlgCoreSpeechenhIccSigenhReset(ps);
    std::mt19937 rng(1u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> ring(
        kRing, std::vector<std::vector<tTovixAlgCoreComplex>>(kMics, std::vector<tTovixAlgCoreComplex>(K)));
    for (int f = 0; f < kRing; ++f)
        for (int m = 0; m < kMics; ++m)
            for (int k = 0; k < K; ++k)
            {
                const float s = (f / 16) % 2 == 0 && m / 2 == (f / 32) % 4 ? 0.3f : 0.0f;
                ring[f][m][k] = {0.01f * g(rng) + s * g(rng), 0.01f * g(rng) + s * g(rng)};
            }
    std::vector<std::vector<tTovixAlgCoreComplex*>> micPtrs(kRing);
    for (int f = 0; f < kRing; ++f)
        for (int m = 0; m < kMics; ++m)
            micPtrs[f].push_back(ring[f][m].data());
    std::vector<std::vector<float>> est(kMics, std::vector<float>(K, 1e-4f));
    std::vector<float*> pEst;
    for (auto& v : est)
        pEst.push_back(v.data());
    std::vector<tTovixAlgCoreComplex> ext(K);
    tTovixAlgCoreComplex* pExt[1] = {ext.data()};
    std::vector<std::vector<tTovixAlgCoreComplex>> out(4, std::vector<tTovixAlgCoreComplex>(K));
    tTovixAlgCoreComplex* rows[2][2] = {{out[0].data(), out[1].data()}, {out[2].data(), out[3].data()}};
    tTovixAlgCoreComplex** pOut[2] = {rows[0], rows[1]};
    T_BOOL flags[2][2] = {{0, 0}, {0, 0}};
    T_BOOL* pFlags[2] = {flags[0], flags[1]};
    int f = 0;
    for (auto _ : state)
    {
        TovixAlgCoreSpeechenhIccSigenhProcess(ps, micPtrs[f].data(), pEst.data(), pEst.data(), pExt, pOut, pFlags);
        benchmark::DoNotOptimize(out[3][K - 1]);
        f = (f + 1) % kRing;
    }
    // Inverted iteration rates: CPU seconds per iteration over the value.
    const auto kPerIteration = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["us_per_frame"] = benchmark::Counter(1e-6, kPerIteration);
    state.counters["us_per_seat"] = benchmark::Counter(4e-6, kPerIteration);
    state.counters["budget_share"] = benchmark::Counter(kFrameUs * 1e-6, kPerIteration);
    TovixAlgCoreSpeechenhIccSigenhFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void BM_SpeexPreprocess(benchmark::State& state)
{
    const int K = static_cast<int>(state.range(0));
    const int R = K - 1;
    SpeexPreprocessState* ps = speex_preprocess_state_init(R, int(kFs));
    int iOn = 1, iOff = 0;
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_DENOISE, &iOn);
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_AGC, &iOff);
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_DEREVERB, &iOff);
    std::mt19937 rng(1u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<std::vector<spx_int16_t>> ring(kRing, std::vector<spx_int16_t>(size_t(R)));
    for (int f = 0; f < kRing; ++f)
        for (int n = 0; n < R; ++n)
        {
            const float s = (f / 16) % 2 == 0 ? 3000.0f * std::sin(0.05f * float(n + f * R)) : 0.0f;
            ring[f][n] = static_cast<spx_int16_t>(std::lrint(100.0f * g(rng) + s));
        }
    std::vector<spx_int16_t> frame(static_cast<size_t>(R), 0);
    int f = 0;
    for (auto _ : state)
    {
        frame = ring[f];
        benchmark::DoNotOptimize(speex_preprocess_run(ps, frame.data()));
        f = (f + 1) % kRing;
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    speex_preprocess_state_destroy(ps);
}

}  // namespace

// Alternating: ours and the peer at each size.
BENCHMARK(BM_Sigenh)->Args({129, 0});
BENCHMARK(BM_SpeexPreprocess)->Arg(129);
BENCHMARK(BM_Sigenh)->Args({129, 1});
BENCHMARK(BM_Sigenh)->Args({257, 0});
BENCHMARK(BM_SpeexPreprocess)->Arg(257);
BENCHMARK(BM_Sigenh)->Args({257, 1});
