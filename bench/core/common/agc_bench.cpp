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
//   BM_AgcAlternating          ours and the peer in turns of one second each
//                              within one loop (bench/alternating_turns.h):
//                              counter ratio_speexdsp_agc_only = ours / peer
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <speex/speex_preprocess.h>

#include "core/common/agc.h"
#include "core/pal/fft.h"
#include "../../alternating_turns.h"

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

// Ours, one second of audio per call.
class OursJob
{
public:
    bool ok(benchmark::State& state) const { return m_agc.ok(state); }
    void second()
    {
        tTovixAlgCoreComplex* pcRow = m_spec.data();
        for (int f = 0; f < kFrames; ++f)
        {
            std::copy(m_frame.begin() + kHop, m_frame.end(), m_frame.begin());
            std::copy(m_x.begin() + f * kHop, m_x.begin() + (f + 1) * kHop, m_frame.begin() + kHop);
            TovixAlgCorePalFftForwardReal(m_agc.psFft, m_frame.data(), m_spec.data());
            TovixAlgCoreCommonAgcProcess(m_agc.ps, &pcRow, nullptr, nullptr);
            TovixAlgCorePalFftInverseReal(m_agc.psFft, m_spec.data(), m_out.data());
            benchmark::DoNotOptimize(m_out.data());
        }
    }

private:
    AgcSetup m_agc;
    const std::vector<float> m_x = signal();
    std::vector<float> m_frame = std::vector<float>(kFft, 0.0f), m_out = std::vector<float>(kFft, 0.0f);
    std::vector<tTovixAlgCoreComplex> m_spec = std::vector<tTovixAlgCoreComplex>(kBins);
};

// The peer, one second of audio per call.
class SpeexJob
{
public:
    SpeexJob() : m_ps(speex_preprocess_state_init(kHop, int(kFs)))
    {
        int iOn = 1, iOff = 0;
        speex_preprocess_ctl(m_ps, SPEEX_PREPROCESS_SET_DENOISE, &iOff);
        speex_preprocess_ctl(m_ps, SPEEX_PREPROCESS_SET_DEREVERB, &iOff);
        speex_preprocess_ctl(m_ps, SPEEX_PREPROCESS_SET_VAD, &iOff);
        speex_preprocess_ctl(m_ps, SPEEX_PREPROCESS_SET_AGC, &iOn);
    }
    ~SpeexJob() { speex_preprocess_state_destroy(m_ps); }
    SpeexJob(const SpeexJob&) = delete;
    SpeexJob& operator=(const SpeexJob&) = delete;
    void second()
    {
        for (int f = 0; f < kFrames; ++f)
        {
            for (int n = 0; n < kHop; ++n)
                m_pcm[size_t(n)] = spx_int16_t(32767.0f * m_x[size_t(f * kHop + n)]);
            speex_preprocess_run(m_ps, m_pcm.data());
            benchmark::DoNotOptimize(m_pcm.data());
        }
    }

private:
    SpeexPreprocessState* m_ps;
    const std::vector<float> m_x = signal();
    std::vector<spx_int16_t> m_pcm = std::vector<spx_int16_t>(kHop);
};

void BM_Agc_ours(benchmark::State& state)
{
    OursJob ours;
    if (!ours.ok(state))
        return;
    for (auto _ : state)
        ours.second();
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
    SpeexJob peer;
    for (auto _ : state)
        peer.second();
}

// Both in turns of one second each, in an order drawn anew each iteration.
void BM_AgcAlternating(benchmark::State& state)
{
    OursJob ours;
    SpeexJob peer;
    if (!ours.ok(state))
        return;
    static const char* const kNames[] = {"ours", "speexdsp_agc_only"};
    bench_turns::timeInTurns(state, kNames, 2, 1, [&](int iWho, int iCalls) {
        for (int k = 0; k < iCalls; ++k)
        {
            if (iWho == 0)
                ours.second();
            else
                peer.second();
        }
    });
}

}  // namespace

BENCHMARK(BM_Agc_ours)->Name("BM_Agc/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Agc_ours_stage)->Name("BM_Agc/ours_stage")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Agc_speexdsp)->Name("BM_Agc/speexdsp_agc_only")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AgcAlternating)->UseManualTime()->Unit(benchmark::kMicrosecond);
