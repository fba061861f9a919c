// Noise estimation: cost per frame and noise-floor tracking, beside the
// preprocessor of speexdsp on the same signal and frame size.
//
//   BM_NoiseestFrame/ours_<scheme>/<input>/<K>
//       one frame of the estimator alone (basic, advanced, robust) on 8
//       channels of K subbands; counter cpu_per_audio_s (CPU seconds per
//       second of audio at 48 kHz with a hop of K - 1 samples)
//   BM_NoiseSuppression/<impl>/<input>/<K>
//       one frame of a whole noise suppression on 8 channels: ours_basic,
//       ours_robust (analysis filterbank of 2 (K - 1) points, the selector with
//       that scheme, the recursive Wiener gain, synthesis filterbank) and
//       speexdsp (its preprocessor with frame size K - 1, denoise on, one
//       state per channel); same counter
//   BM_NoiseFloorTracking/<impl>/<K>
//       one run over a 22-s scene (8 channels of white noise at -40 dBFS,
//       1-s tone bursts 8 to 20 dB above it every 4 s, +10 dB noise from
//       14 s on); counters in dB of the noise estimate against the known
//       noise level (each estimator's scale calibrated per bin over the
//       second before the first burst): err_rms_db over every bin and frame
//       of the noise-only stretches (0.5 s after a burst, the 4.5 s after the
//       step left out), err_mean_max_db the largest error of the bin average
//       there, burst_rise_db the largest rise of the tone bins' average
//       during a burst, step_time_s the time the bin average takes to come
//       within 1 dB of the new level
// <input> is "normal" (the scene) or "zero" (digital silence after 45 s of
// it, where estimates without floors decay into denormals).  Denormals are
// not flushed here (the program's flush is a setting, off by default).

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/noiseest.h"
#include "core/common/noiseest_advanced.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noiseest_basic.h"
#include "core/common/noisered.h"
#include "core/runtime/memman.h"

#include <speex/speex_preprocess.h>

namespace
{

const int kChannels = 8;
const float kFs = 48000.0f;
const double kPi = 3.141592653589793;

void noFlush()
{
    _mm_setcsr(_mm_getcsr() & ~0x8040u);
}

// The time-domain scene, frame by frame (hop R), every channel its own noise.
class Scene
{
public:
    explicit Scene(int R) : m_R(R), m_gen(2024) {}
    static constexpr double kSigma = 0.01;      // -40 dBFS
    static constexpr double kStepSeconds = 14.0;
    static constexpr double kFirstBurst = 5.0;
    static constexpr double kBurstLength = 1.0;
    static constexpr double kBurstPeriod = 4.0;
    double seconds(long lFrame) const { return double(lFrame) * m_R / kFs; }
    double sigma(long lFrame) const { return seconds(lFrame) >= kStepSeconds ? kSigma * std::sqrt(10.0) : kSigma; }
    bool inBurst(long lFrame) const
    {
        const double t = seconds(lFrame) - kFirstBurst;
        return t >= 0.0 && std::fmod(t, kBurstPeriod) < kBurstLength;
    }
    // Seconds since the last burst ended (large before the first).
    double sinceBurst(long lFrame) const
    {
        const double t = seconds(lFrame) - kFirstBurst;
        if (t < 0.0)
            return 1e9;
        const double p = std::fmod(t, kBurstPeriod);
        return p < kBurstLength ? 0.0 : p - kBurstLength;
    }
    // Tones on the bin grid of a 2R-point transform, 8 ... 20 dB above the
    // noise in their bin (a Hann window gains A^2 N / (6 sigma^2) there).
    std::vector<int> toneBins() const
    {
        std::vector<int> bins;
        for (int i = 0; i < 5; ++i)
            bins.push_back((i + 1) * m_R / 6);
        return bins;
    }
    void fill(long lFrame, float** ppf)
    {
        const double s = sigma(lFrame);
        const std::vector<int> tones = toneBins();
        for (int c = 0; c < kChannels; ++c)
            for (int n = 0; n < m_R; ++n)
            {
                double x = s * m_normal(m_gen);
                if (inBurst(lFrame))
                    for (size_t i = 0; i < tones.size(); ++i)
                    {
                        const double dSnr = std::pow(10.0, (8.0 + 3.0 * double(i)) / 10.0);
                        const double a = s * std::sqrt(6.0 * dSnr / (2.0 * m_R));
                        x += a * std::cos(kPi * tones[i] * double(lFrame * m_R + n) / m_R + c);
                    }
                ppf[c][n] = float(x);
            }
    }

private:
    int m_R;
    std::mt19937 m_gen;
    std::normal_distribution<double> m_normal{0.0, 1.0};
};

// Rows of one frame.
template <typename T>
struct Rows
{
    Rows(int iRows, int iCols) : data(size_t(iRows), std::vector<T>(size_t(iCols))), ptrs(size_t(iRows))
    {
        for (int r = 0; r < iRows; ++r)
            ptrs[size_t(r)] = data[size_t(r)].data();
    }
    T** ptr() { return ptrs.data(); }
    std::vector<std::vector<T>> data;
    std::vector<T*> ptrs;
};

// One noise suppression of ours: analysis, noise estimation (a selector
// with one scheme), recursive Wiener gain, synthesis.
class OursChain
{
public:
    OursChain(int K, int eType) : m_K(K), m_R(K - 1), m_in(kChannels, K - 1), m_out(kChannels, K - 1),
                                  m_spec(kChannels, K), m_mag(kChannels, K)
    {
        m_psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
        m_psA = TovixAlgCoreCommonFilterbankAnalysisInit(m_psRoot, nullptr, nullptr, "", "", "", 0, 2 * m_R, m_R, kFs,
                                                         kChannels, 0);
        m_psS = TovixAlgCoreCommonFilterbankSynthesisInit(m_psRoot, nullptr, nullptr, "", "", "", 0, 2 * m_R, 2 * m_R,
                                                          m_R, kFs, kChannels, 0);
        m_psNe = TovixAlgCoreCommonNoiseestInit(m_psRoot, nullptr, nullptr, "Bench", kFs, K, m_R, kChannels, 1,
                                                eType == NOISEEST_BASIC, 0, eType == NOISEEST_ADVANCED,
                                                eType == NOISEEST_ADVANCED_ROBUST);
        m_psW = TovixAlgCoreCommonNoiseredWienerRecInit(m_psRoot, K, kChannels);
        if (m_psNe != nullptr)
            TovixAlgCoreCommonNoiseestReset(m_psNe);
    }
    ~OursChain()
    {
        TovixAlgCoreCommonNoiseredWienerRecFree(m_psW);
        TovixAlgCoreCommonNoiseestFree(m_psNe);
        TovixAlgCoreCommonFilterbankSynthesisFree(m_psS);
        TovixAlgCoreCommonFilterbankAnalysisFree(m_psA);
        TovixAlgCoreMemmanDeinit(m_psRoot);
    }
    bool ok() const { return m_psA && m_psS && m_psNe && m_psW; }
    float** input() { return m_in.ptr(); }
    // One frame of the input rows (which the analysis may filter in place).
    void frame()
    {
        TovixAlgCoreCommonFilterbankAnalysisProcess(m_psA, m_in.ptr(), m_spec.ptr());
        TovixAlgCoreCommonNoiseestProcess(m_psNe, m_spec.ptr());
        for (int c = 0; c < kChannels; ++c)
            for (int k = 0; k < m_K; ++k)
            {
                const tTovixAlgCoreComplex v = m_spec.data[size_t(c)][size_t(k)];
                m_mag.data[size_t(c)][size_t(k)] = std::sqrt(v.re * v.re + v.im * v.im);
            }
        TovixAlgCoreCommonNoiseredWienerRecProcess(m_psW, m_spec.ptr(), m_mag.ptr(), m_psNe->ppfNoiseEstMag);
        TovixAlgCoreCommonFilterbankSynthesisProcess(m_psS, m_spec.ptr(), m_out.ptr());
        benchmark::DoNotOptimize(m_out.data[0][0]);
    }
    // Noise estimates of channel c in dB.
    void estimatesDb(int c, std::vector<double>& out) const
    {
        for (int k = 0; k < m_K; ++k)
            out[size_t(k)] = 20.0 * std::log10(double(m_psNe->ppfNoiseEstMag[c][k]) + 1e-30);
    }
    int bins() const { return m_K; }

private:
    int m_K, m_R;
    Rows<float> m_in, m_out;
    Rows<tTovixAlgCoreComplex> m_spec;
    Rows<float> m_mag;
    tTovixAlgCoreMemManagement* m_psRoot = nullptr;
    tTovixAlgCoreCommonFilterbankAnalysis* m_psA = nullptr;
    tTovixAlgCoreCommonFilterbankSynthesis* m_psS = nullptr;
    tTovixAlgCoreCommonNoiseest* m_psNe = nullptr;
    tTovixAlgCoreCommonNoiseredWienerRec* m_psW = nullptr;
};

// The speexdsp preprocessor, one state per channel, 16-bit frames.
class SpeexChain
{
public:
    explicit SpeexChain(int K) : m_R(K - 1), m_in(kChannels, K - 1), m_pcm(size_t(K - 1))
    {
        for (int c = 0; c < kChannels; ++c)
        {
            SpeexPreprocessState* ps = speex_preprocess_state_init(m_R, int(kFs));
            int iOn = 1, iOff = 0;
            speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_DENOISE, &iOn);
            speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_AGC, &iOff);
            speex_preprocess_ctl(ps, SPEEX_PREPROCESS_SET_DEREVERB, &iOff);
            m_states.push_back(ps);
        }
        speex_preprocess_ctl(m_states[0], SPEEX_PREPROCESS_GET_NOISE_PSD_SIZE, &m_iPsdSize);
        m_psd.assign(size_t(m_iPsdSize), 0);
    }
    ~SpeexChain()
    {
        for (SpeexPreprocessState* ps : m_states)
            speex_preprocess_state_destroy(ps);
    }
    bool ok() const { return m_iPsdSize > 0; }
    float** input() { return m_in.ptr(); }
    void frame()
    {
        for (int c = 0; c < kChannels; ++c)
        {
            for (int n = 0; n < m_R; ++n)
            {
                const float v = m_in.data[size_t(c)][size_t(n)] * 32768.0f;
                m_pcm[size_t(n)] = spx_int16_t(std::max(-32768.0f, std::min(32767.0f, std::round(v))));
            }
            speex_preprocess_run(m_states[size_t(c)], m_pcm.data());
            benchmark::DoNotOptimize(m_pcm[0]);
        }
    }
    // Noise estimates of channel c in dB (the preprocessor gives powers).
    void estimatesDb(int c, std::vector<double>& out)
    {
        speex_preprocess_ctl(m_states[size_t(c)], SPEEX_PREPROCESS_GET_NOISE_PSD, m_psd.data());
        for (int k = 0; k < m_iPsdSize; ++k)
            out[size_t(k)] = 10.0 * std::log10(double(m_psd[size_t(k)]) + 1e-30);
    }
    int bins() const { return m_iPsdSize; }

private:
    int m_R;
    Rows<float> m_in;
    std::vector<spx_int16_t> m_pcm;
    std::vector<SpeexPreprocessState*> m_states;
    int m_iPsdSize = 0;
    std::vector<spx_int32_t> m_psd;
};

// Runs a chain: 45 s of the scene, then (for "zero") as long again of
// silence, before the timed frames.
template <typename Chain>
void warmUp(Chain& chain, int R, bool bZero)
{
    Scene scene(R);
    const long lFrames = long(45.0 * kFs / R);
    for (long f = 0; f < lFrames; ++f)
    {
        scene.fill(f, chain.input());
        chain.frame();
    }
    if (bZero)
        for (long f = 0; f < lFrames; ++f)
        {
            for (int c = 0; c < kChannels; ++c)
                std::fill(chain.input()[c], chain.input()[c] + R, 0.0f);
            chain.frame();
        }
}

template <typename Chain>
void timeChain(benchmark::State& state, Chain& chain, int R, bool bZero)
{
    if (!chain.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    warmUp(chain, R, bZero);
    // A ring of input frames prepared beforehand.
    const int iRing = 64;
    std::vector<Rows<float>> ring;
    Scene scene(R);
    for (int i = 0; i < iRing; ++i)
    {
        ring.emplace_back(kChannels, R);
        if (!bZero)
            scene.fill(i, ring.back().ptr());
    }
    long lFrame = 0;
    for (auto _ : state)
    {
        const Rows<float>& in = ring[size_t(lFrame++ % iRing)];
        for (int c = 0; c < kChannels; ++c)
            std::copy(in.data[size_t(c)].begin(), in.data[size_t(c)].end(), chain.input()[c]);
        chain.frame();
    }
    state.counters["cpu_per_audio_s"] =
        benchmark::Counter(double(state.iterations()) * R / kFs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void suppressionOurs(benchmark::State& state, int eType, bool bZero, int K)
{
    noFlush();
    OursChain chain(K, eType);
    timeChain(state, chain, K - 1, bZero);
}

void suppressionSpeex(benchmark::State& state, bool bZero, int K)
{
    noFlush();
    SpeexChain chain(K);
    timeChain(state, chain, K - 1, bZero);
}

// The estimator alone on spectra prepared beforehand (the scene through
// the analysis filterbank, or zeros after the estimator has decayed on them).
void estimatorFrame(benchmark::State& state, int eScheme, bool bZero, int K)
{
    noFlush();
    const int R = K - 1;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
    tTovixAlgCoreCommonFilterbankAnalysis* psA = TovixAlgCoreCommonFilterbankAnalysisInit(
        psRoot, nullptr, nullptr, "", "", "", 0, 2 * R, R, kFs, kChannels, 0);
    tTovixAlgCoreCommonNoiseestBasic* psBasic = nullptr;
    tTovixAlgCoreCommonNoiseestAdvanced* psAdvanced = nullptr;
    tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust = nullptr;
    if (eScheme == NOISEEST_BASIC)
        psBasic = TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "", 1, kFs, K, R, kChannels);
    else if (eScheme == NOISEEST_ADVANCED)
        psAdvanced = TovixAlgCoreCommonNoiseestAdvancedInit(psRoot, kFs, K, R, kChannels);
    else
        psRobust = TovixAlgCoreCommonNoiseestAdvancedRobustInit(psRoot, nullptr, nullptr, "", kFs, K, R, kChannels);
    auto process = [&](tTovixAlgCoreComplex** ppc) {
        if (psBasic != nullptr)
            TovixAlgCoreCommonNoiseestBasicProcessComplex(psBasic, ppc);
        else if (psAdvanced != nullptr)
            TovixAlgCoreCommonNoiseestAdvancedProcess(psAdvanced, ppc);
        else
            TovixAlgCoreCommonNoiseestAdvancedRobustProcess(psRobust, ppc);
    };
    if (psA == nullptr || (psBasic == nullptr && psAdvanced == nullptr && psRobust == nullptr))
    {
        state.SkipWithError("init failed");
        return;
    }
    const int iRing = 64;
    std::vector<Rows<tTovixAlgCoreComplex>> ring;
    Scene scene(R);
    Rows<float> in(kChannels, R);
    for (int i = 0; i < iRing; ++i)
    {
        ring.emplace_back(kChannels, K);
        scene.fill(i, in.ptr());
        TovixAlgCoreCommonFilterbankAnalysisProcess(psA, in.ptr(), ring.back().ptr());
        if (bZero)
            for (auto& row : ring.back().data)
                std::fill(row.begin(), row.end(), tTovixAlgCoreComplex{0.0f, 0.0f});
    }
    // Long enough on this input for every state to settle (on zeros: to
    // its floor).
    for (long f = 0; f < long(90.0 * kFs / R); ++f)
        process(ring[size_t(f % iRing)].ptr());
    long lFrame = 0;
    for (auto _ : state)
    {
        process(ring[size_t(lFrame++ % iRing)].ptr());
        benchmark::ClobberMemory();
    }
    state.counters["cpu_per_audio_s"] =
        benchmark::Counter(double(state.iterations()) * R / kFs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds per bin (shown with an SI prefix: n for nanoseconds).
    state.counters["s_per_bin"] = benchmark::Counter(double(state.iterations()) * kChannels * K,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonNoiseestBasicFree(psBasic);
    TovixAlgCoreCommonNoiseestAdvancedFree(psAdvanced);
    TovixAlgCoreCommonNoiseestAdvancedRobustFree(psRobust);
    TovixAlgCoreCommonFilterbankAnalysisFree(psA);
    TovixAlgCoreMemmanDeinit(psRoot);
}

// Tracking figures of one chain over the scene.
template <typename Chain>
void tracking(benchmark::State& state, Chain& chain, int R)
{
    if (!chain.ok())
    {
        state.SkipWithError("init failed");
        return;
    }
    Scene scene(R);
    const long lFrames = long(22.0 * kFs / R);
    const int K = chain.bins();
    // Bins 1 ... K - 2 (DC and Nyquist hold real values only).
    const int k0 = 1, k1 = K - 2;
    std::vector<int> tones = scene.toneBins();
    std::vector<bool> isTone(size_t(K), false);
    for (int t : tones)
        for (int d = -2; d <= 2; ++d)
            if (t + d >= 0 && t + d < K)
                isTone[size_t(t + d)] = true;
    std::vector<double> offset(size_t(kChannels * K), 0.0);
    std::vector<std::vector<double>> est(size_t(kChannels), std::vector<double>(size_t(K), 0.0));
    int iCalibration = 0;
    bool bCalibrated = false;
    double dSquares = 0.0, dMeanMax = 0.0, dBurstRise = 0.0, dStepTime = -1.0, dToneBeforeBurst = 0.0;
    long lCount = 0;
    for (auto _ : state)
    {
        for (long f = 0; f < lFrames; ++f)
        {
            scene.fill(f, chain.input());
            chain.frame();
            const double t = scene.seconds(f);
            if (t < Scene::kFirstBurst - 1.0)
                continue;
            const double dTrue = 20.0 * std::log10(scene.sigma(f));
            for (int c = 0; c < kChannels; ++c)
                chain.estimatesDb(c, est[size_t(c)]);
            // The second before the first burst calibrates each estimator's
            // scale, per bin.
            if (t < Scene::kFirstBurst)
            {
                for (int c = 0; c < kChannels; ++c)
                    for (int k = k0; k <= k1; ++k)
                        offset[size_t(c * K + k)] += est[size_t(c)][size_t(k)] - dTrue;
                ++iCalibration;
                continue;
            }
            if (!bCalibrated)
            {
                for (double& o : offset)
                    o /= iCalibration;
                bCalibrated = true;
            }
            const bool bNoiseOnly = scene.sinceBurst(f) > 0.5 &&
                                    !(t >= Scene::kStepSeconds && t < Scene::kStepSeconds + 4.5);
            double dMean = 0.0, dTone = 0.0;
            int iMean = 0, iTone = 0;
            for (int c = 0; c < kChannels; ++c)
                for (int k = k0; k <= k1; ++k)
                {
                    const double d = est[size_t(c)][size_t(k)] - dTrue - offset[size_t(c * K + k)];
                    if (isTone[size_t(k)])
                    {
                        dTone += d;
                        ++iTone;
                    }
                    else
                    {
                        dMean += d;
                        ++iMean;
                    }
                    if (bNoiseOnly)
                    {
                        dSquares += d * d;
                        ++lCount;
                    }
                }
            dMean /= std::max(iMean, 1);
            dTone /= std::max(iTone, 1);
            if (bNoiseOnly)
                dMeanMax = std::max(dMeanMax, std::fabs(dMean));
            if (scene.inBurst(f) && !scene.inBurst(f - 1))
                dToneBeforeBurst = dTone;
            if (scene.inBurst(f))
                dBurstRise = std::max(dBurstRise, dTone - dToneBeforeBurst);
            if (t >= Scene::kStepSeconds && dStepTime < 0.0 && std::fabs(dMean) <= 1.0)
                dStepTime = t - Scene::kStepSeconds;
        }
    }
    state.counters["err_rms_db"] = std::sqrt(dSquares / double(std::max(lCount, 1L)));
    state.counters["err_mean_max_db"] = dMeanMax;
    state.counters["burst_rise_db"] = dBurstRise;
    state.counters["step_time_s"] = dStepTime;
}

void trackingOurs(benchmark::State& state, int eType, int K)
{
    noFlush();
    OursChain chain(K, eType);
    tracking(state, chain, K - 1);
}

void trackingSpeex(benchmark::State& state, int K)
{
    noFlush();
    SpeexChain chain(K);
    tracking(state, chain, K - 1);
}

bool registerAll()
{
    struct Scheme
    {
        const char* name;
        int eType;
    };
    const Scheme schemes[] = {{"ours_basic", NOISEEST_BASIC},
                              {"ours_advanced", NOISEEST_ADVANCED},
                              {"ours_robust", NOISEEST_ADVANCED_ROBUST}};
    for (int K : {257, 513})
        for (bool bZero : {false, true})
        {
            const std::string args = std::string(bZero ? "zero" : "normal") + "/" + std::to_string(K);
            for (const Scheme& s : schemes)
                benchmark::RegisterBenchmark(("BM_NoiseestFrame/" + std::string(s.name) + "/" + args).c_str(),
                                             estimatorFrame, s.eType, bZero, K);
            for (const Scheme& s : schemes)
                if (s.eType != NOISEEST_ADVANCED)
                    benchmark::RegisterBenchmark(("BM_NoiseSuppression/" + std::string(s.name) + "/" + args).c_str(),
                                                 suppressionOurs, s.eType, bZero, K);
            benchmark::RegisterBenchmark(("BM_NoiseSuppression/speexdsp/" + args).c_str(), suppressionSpeex, bZero,
                                         K);
        }
    for (int K : {257, 513})
    {
        for (const Scheme& s : schemes)
            benchmark::RegisterBenchmark(
                ("BM_NoiseFloorTracking/" + std::string(s.name) + "/" + std::to_string(K)).c_str(), trackingOurs,
                s.eType, K)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_NoiseFloorTracking/speexdsp/" + std::to_string(K)).c_str(), trackingSpeex,
                                     K)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}

const bool g_bRegistered = registerAll();

}  // namespace
