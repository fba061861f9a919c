// Cost of the automatic gain control per second of 16 kHz mono audio beside
// speexdsp's preprocessor with only its AGC on.  Both do the whole job from
// time signal to time signal: ours a 256-point real FFT every 128 samples,
// the gain control on its 129 bins (own noise estimator) and the inverse
// FFT; speexdsp its own analysis, AGC and synthesis on 128-sample frames
// (its AGC cannot run without them, so the whole jobs are compared).
// One iteration is one second of audio, so the time per iteration is the
// share of real time.
//   BM_Agc/ours                the whole job, ours
//   BM_Agc/speexdsp_agc_only   the peer: speexdsp's preprocessor, AGC only
//   BM_Agc/ours_stage          the gain control alone on the spectra (no
//                              FFTs): what the AGC stage itself costs
// Run with --benchmark_enable_random_interleaving to alternate the peers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <speex/speex_preprocess.h>

#include "core/common/agc.h"
#include "core/pal/fft.h"

namespace
{

const float kFs = 16000.0f;
const int kHop = 128;
const int kFft = 256;
const int kBins = kFft / 2 + 1;
const int kFrames = 125;  // one second

// One second of a tone burst over a low noise floor, repeated.
std::vector<float> signal()
{
    std::vector<float> x(size_t(kHop * kFrames));
    unsigned u = 12345u;
    for (size_t n = 0; n < x.size(); ++n)
    {
        u = u * 1664525u + 1013904223u;
        const float fNoise = 0.001f * (float(u >> 8) / float(1u << 24) - 0.5f);
        const bool bOn = (n / 4000) % 2 == 1;
        x[n] = fNoise + (bOn ? 0.3f * std::sin(0.2f * float(n)) : 0.0f);
    }
    return x;
}

// The gain control and its 256-point real FFT, as a module sets them up.
struct AgcSetup
{
    tTovixAlgCoreCommonAgc* ps =
        TovixAlgCoreCommonAgcInit(nullptr, nullptr, nullptr, "", "", kHop, kFs, kBins, 1, 0, 0);
    tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(nullptr, kFft, 1);
    AgcSetup() = default;
    AgcSetup(const AgcSetup&) = delete;
    AgcSetup& operator=(const AgcSetup&) = delete;
    ~AgcSetup()
    {
        TovixAlgCorePalFftFree(psFft);
        TovixAlgCoreCommonAgcFree(ps);
    }
    bool ok(benchmark::State& state) const
    {
        if (ps != nullptr && psFft != nullptr)
            return true;
        state.SkipWithError("init failed");
        return false;
    }
};

void BM_Agc_ours(benchmark::State& state)
{
    AgcSetup agc;
    if (!agc.ok(state))
        return;
    const std::vector<float> x = signal();
    std::vector<float> frame(kFft, 0.0f), out(kFft, 0.0f);
    std::vector<tTovixAlgCoreComplex> spec(kBins);
    tTovixAlgCoreComplex* pcRow = spec.data();
    for (auto _ : state)
    {
        for (int f = 0; f < kFrames; ++f)
        {
            std::copy(frame.begin() + kHop, frame.end(), frame.begin());
            std::copy(x.begin() + f * kHop, x.begin() + (f + 1) * kHop, frame.begin() + kHop);
            TovixAlgCorePalFftForwardReal(agc.psFft, frame.data(), spec.data());
            TovixAlgCoreCommonAgcProcess(agc.ps, &pcRow, nullptr, nullptr);
            TovixAlgCorePalFftInverseReal(agc.psFft, spec.data(), out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// The gain control alone, on the spectra of the same second of audio
// (computed once before timing).
void BM_Agc_ours_stage(benchmark::State& state)
{
    AgcSetup agc;
    if (!agc.ok(state))
        return;
    const std::vector<float> x = signal();
    std::vector<float> frame(kFft, 0.0f);
    std::vector<tTovixAlgCoreComplex> spectra(size_t(kBins) * kFrames), spec(kBins);
    for (int f = 0; f < kFrames; ++f)
    {
        std::copy(frame.begin() + kHop, frame.end(), frame.begin());
        std::copy(x.begin() + f * kHop, x.begin() + (f + 1) * kHop, frame.begin() + kHop);
        TovixAlgCorePalFftForwardReal(agc.psFft, frame.data(), spectra.data() + size_t(f) * kBins);
    }
    tTovixAlgCoreComplex* pcRow = spec.data();
    for (auto _ : state)
    {
        for (int f = 0; f < kFrames; ++f)
        {
            std::copy(spectra.begin() + f * kBins, spectra.begin() + (f + 1) * kBins, spec.begin());
            TovixAlgCoreCommonAgcProcess(agc.ps, &pcRow, nullptr, nullptr);
            benchmark::DoNotOptimize(spec.data());
        }
    }
}

void BM_Agc_speexdsp(benchmark::State& state)
{
    SpeexPreprocessState* ps = speex_preprocess_state_init(kHop, int(kFs));
    int iOn = 1, iOff = 0;
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_DENOISE, &iOff);
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_DEREVERB, &iOff);
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_VAD, &iOff);
    speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_AGC, &iOn);
    const std::vector<float> x = signal();
    std::vector<spx_int16_t> pcm(kHop);
    for (auto _ : state)
    {
        for (int f = 0; f < kFrames; ++f)
        {
            for (int n = 0; n < kHop; ++n)
                pcm[size_t(n)] = spx_int16_t(32767.0f * x[size_t(f * kHop + n)]);
            speex_preprocess_run(ps, pcm.data());
            benchmark::DoNotOptimize(pcm.data());
        }
    }
    speex_preprocess_state_destroy(ps);
}

}  // namespace

BENCHMARK(BM_Agc_ours)->Name("BM_Agc/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Agc_ours_stage)->Name("BM_Agc/ours_stage")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Agc_speexdsp)->Name("BM_Agc/speexdsp_agc_only")->Unit(benchmark::kMicrosecond);
