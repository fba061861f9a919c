// Speech-quality bench of the noise reductions: our two chains (the basic
// noise estimation with the recursive Wiener rule, and the basic noise
// estimation with the public-address noise reduction), speexdsp's
// preprocessor (noise suppression only) and WebRTC's noise suppression on the
// noise-reduction scenes of scripts/quality_scenes.py (folder nr: two talkers,
// white, pink and babble noise at 0, 5, 10 and 15 dB, and the clean speech).
//
// Usage: bench_quality_noisered SCENES_FOLDER
//
// Per condition: noise removed in the speech pauses (input over output power
// where the clean speech is silent), segmental SNR of the output against the
// clean speech (20 ms segments where the talker is within 30 dB of its
// loudest segment, each clipped to -10..35 dB) and, on the clean speech alone,
// the speech distortion (power of output minus input over the input's power
// in the active segments).  Each output is aligned with its input by the lag
// (0 to 512 samples) of the largest cross-correlation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/noiseest_basic.h"
#include "core/common/noisered.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/pas/noisered.h"
#include "quality_wav.h"

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
#include <speex/speex_preprocess.h>
#endif
#ifdef TOVIX_BENCH_HAVE_WEBRTC
#include <webrtc/modules/audio_processing/include/audio_processing.h>
#endif

namespace
{

constexpr int kRate = quality::kWavRate;
constexpr int kFft = 256, kShift = 64;

enum class Ours
{
    kWiener,  // basic noise estimation + recursive Wiener rule
    kPas      // basic noise estimation + public-address noise reduction
};

// One of our chains at its defaults: analysis filterbank, the basic noise
// estimation on the complex spectrum (its smoothed magnitude is the input
// magnitude of the rule), the rule, synthesis filterbank.
std::vector<float> runOurs(const std::vector<float>& in, Ours which)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProf = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int K = kFft / 2 + 1;
    tTovixAlgCoreCommonFilterbankAnalysis* psAna = TovixAlgCoreCommonFilterbankAnalysisInit(
        psRoot, psProf, nullptr, "", "FbanaIn", "", 0, kFft, kShift, float(kRate), 1, 0);
    tTovixAlgCoreCommonFilterbankSynthesis* psSyn = TovixAlgCoreCommonFilterbankSynthesisInit(
        psRoot, psProf, nullptr, "", "", "", 0, kFft, kFft, kShift, float(kRate), 1, 0);
    tTovixAlgCoreCommonNoiseestBasic* psEst =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "", 1, float(kRate), K, kShift, 1);
    tTovixAlgCoreCommonNoiseredWienerRec* psWiener =
        which == Ours::kWiener ? TovixAlgCoreCommonNoiseredWienerRecInit(psRoot, K, 1) : nullptr;
    tTovixAlgCoreSpeechenhPasNoiseRed* psPas =
        which == Ours::kPas ? TovixAlgCoreSpeechenhPasNoiseRedInit(psRoot, psProf, nullptr, kShift, float(kRate), K, 1)
                            : nullptr;
    if (psAna == nullptr || psSyn == nullptr || psEst == nullptr || (psWiener == nullptr && psPas == nullptr))
    {
        std::fprintf(stderr, "our noise reduction could not be set up\n");
        std::exit(2);
    }
    std::vector<tTovixAlgCoreComplex> x(K), y(K);
    std::vector<float> frame(kShift), out(in.size() + kFft, 0.0f);
    tTovixAlgCoreComplex* pX = x.data();
    tTovixAlgCoreComplex* pY = y.data();
    float* pfFrame = frame.data();
    for (size_t t = 0; t + kShift <= in.size(); t += kShift)
    {
        std::copy(in.begin() + long(t), in.begin() + long(t + kShift), frame.begin());
        TovixAlgCoreCommonFilterbankAnalysisProcess(psAna, &pfFrame, &pX);
        TovixAlgCoreCommonNoiseestBasicProcessComplex(psEst, &pX);
        if (psWiener != nullptr)
        {
            std::copy(x.begin(), x.end(), y.begin());
            TovixAlgCoreCommonNoiseredWienerRecProcess(psWiener, &pY, psEst->ppfSmoothedMag, psEst->ppfNoiseEstMag);
        }
        else
            TovixAlgCoreSpeechenhPasNoiseRedProcess(psPas, &pX, &pY, psEst->ppfSmoothedMag, psEst->ppfNoiseEstMag);
        float* pfOut = out.data() + t;
        TovixAlgCoreCommonFilterbankSynthesisProcess(psSyn, &pY, &pfOut);
    }
    if (psPas != nullptr)
        TovixAlgCoreSpeechenhPasNoiseRedFree(psPas);
    if (psWiener != nullptr)
        TovixAlgCoreCommonNoiseredWienerRecFree(psWiener);
    TovixAlgCoreCommonNoiseestBasicFree(psEst);
    TovixAlgCoreCommonFilterbankSynthesisFree(psSyn);
    TovixAlgCoreCommonFilterbankAnalysisFree(psAna);
    TovixAlgCoreProfilerDeinit(psProf, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    out.resize(in.size());
    return out;
}

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
// speexdsp's preprocessor with its noise suppression alone (its default
// suppression of -15 dB), 10 ms frames.
std::vector<float> runSpeex(const std::vector<float>& in)
{
    const int N = kRate / 100;
    SpeexPreprocessState* st = speex_preprocess_state_init(N, kRate);
    int iOn = 1, iOff = 0;
    speex_preprocess_ctl(st, SPEEX_PREPROCESS_SET_DENOISE, &iOn);
    speex_preprocess_ctl(st, SPEEX_PREPROCESS_SET_AGC, &iOff);
    speex_preprocess_ctl(st, SPEEX_PREPROCESS_SET_VAD, &iOff);
    speex_preprocess_ctl(st, SPEEX_PREPROCESS_SET_DEREVERB, &iOff);
    std::vector<short> f(static_cast<size_t>(N));
    std::vector<float> out(in.size(), 0.0f);
    for (size_t t = 0; t + size_t(N) <= in.size(); t += size_t(N))
    {
        for (int i = 0; i < N; ++i)
            f[size_t(i)] = short(std::lround(std::max(-32768.0f, std::min(32767.0f, in[t + size_t(i)] * 32768.0f))));
        speex_preprocess_run(st, f.data());
        for (int i = 0; i < N; ++i)
            out[t + size_t(i)] = float(f[size_t(i)]) / 32768.0f;
    }
    speex_preprocess_state_destroy(st);
    return out;
}
#endif

#ifdef TOVIX_BENCH_HAVE_WEBRTC
// WebRTC's noise suppression alone at its default level (moderate), 10 ms
// frames.
std::vector<float> runWebrtc(const std::vector<float>& in)
{
    const int N = kRate / 100;
    webrtc::AudioProcessing* apm = webrtc::AudioProcessing::Create();
    apm->high_pass_filter()->Enable(false);
    apm->noise_suppression()->set_level(webrtc::NoiseSuppression::kModerate);
    apm->noise_suppression()->Enable(true);
    std::vector<float> f(static_cast<size_t>(N)), out(in.size(), 0.0f);
    for (size_t t = 0; t + size_t(N) <= in.size(); t += size_t(N))
    {
        std::copy(in.begin() + long(t), in.begin() + long(t) + N, f.begin());
        const float* pi[1] = {f.data()};
        float* po[1] = {f.data()};
        apm->ProcessStream(pi, size_t(N), kRate, webrtc::AudioProcessing::kMono, kRate,
                           webrtc::AudioProcessing::kMono, po);
        std::copy(f.begin(), f.end(), out.begin() + long(t));
    }
    delete apm;
    return out;
}
#endif

// ---------------------------------------------------------------- measures

// The output shifted back by the lag (0..512) of its largest
// cross-correlation with the reference.
std::vector<float> aligned(const std::vector<float>& ref, const std::vector<float>& out)
{
    int iBest = 0;
    double dBest = -1e300;
    for (int lag = 0; lag <= 512; ++lag)
    {
        double c = 0.0;
        for (size_t t = 0; t + size_t(lag) < out.size() && t < ref.size(); ++t)
            c += double(ref[t]) * out[t + size_t(lag)];
        if (c > dBest)
        {
            dBest = c;
            iBest = lag;
        }
    }
    std::vector<float> a(ref.size(), 0.0f);
    for (size_t t = 0; t + size_t(iBest) < out.size() && t < a.size(); ++t)
        a[t] = out[t + size_t(iBest)];
    return a;
}

constexpr size_t kSeg = kRate / 50;  // 20 ms

// Per 20 ms segment: 1 where the clean speech is within 30 dB of its
// loudest segment, 0 where it is more than 50 dB below it (a pause), -1
// between.
std::vector<int> segments(const std::vector<float>& clean)
{
    std::vector<double> p;
    for (size_t a = 0; a + kSeg <= clean.size(); a += kSeg)
    {
        double s = 0.0;
        for (size_t t = a; t < a + kSeg; ++t)
            s += double(clean[t]) * clean[t];
        p.push_back(s);
    }
    const double pmax = *std::max_element(p.begin(), p.end());
    std::vector<int> v;
    for (double s : p)
        v.push_back(s > pmax * 1e-3 ? 1 : (s < pmax * 1e-5 ? 0 : -1));
    return v;
}

struct Row
{
    double pauses = NAN, segsnr = NAN;
};

// Noise removed in the pauses (from 1 s on, after every estimator's start)
// and segmental SNR.
Row measure(const std::vector<float>& clean, const std::vector<float>& noisy, const std::vector<float>& out,
            const std::vector<int>& seg)
{
    Row r;
    double pin = 0.0, pout = 0.0, sum = 0.0;
    int n = 0;
    for (size_t s = 0; s < seg.size(); ++s)
    {
        const size_t a = s * kSeg;
        double pc = 0.0, pe = 0.0, pi = 0.0, po = 0.0;
        for (size_t t = a; t < a + kSeg; ++t)
        {
            const double e = double(out[t]) - clean[t];
            pc += double(clean[t]) * clean[t];
            pe += e * e;
            pi += double(noisy[t]) * noisy[t];
            po += double(out[t]) * out[t];
        }
        if (seg[s] == 0 && a >= size_t(kRate))
        {
            pin += pi;
            pout += po;
        }
        if (seg[s] == 1)
        {
            sum += std::max(-10.0, std::min(35.0, 10.0 * std::log10(pc / (pe + 1e-30))));
            ++n;
        }
    }
    r.pauses = pout > 0.0 ? 10.0 * std::log10(pin / pout) : NAN;
    r.segsnr = n > 0 ? sum / n : NAN;
    return r;
}

// Output minus input over the input in the active segments, in dB (lower
// is better).
double distortion(const std::vector<float>& clean, const std::vector<float>& out, const std::vector<int>& seg)
{
    double pc = 0.0, pe = 0.0;
    for (size_t s = 0; s < seg.size(); ++s)
        if (seg[s] == 1)
            for (size_t t = s * kSeg; t < (s + 1) * kSeg; ++t)
            {
                const double e = double(out[t]) - clean[t];
                pc += double(clean[t]) * clean[t];
                pe += e * e;
            }
    return 10.0 * std::log10(pe / pc);
}

// Seconds until the basic noise estimation (defaults, start 0.5) on the
// noise alone settles: the mean over the subbands of the level difference
// to its estimate at the end stays within 3 dB from then on.
double settlingSeconds(const std::vector<float>& noise)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProf = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int K = kFft / 2 + 1;
    tTovixAlgCoreCommonFilterbankAnalysis* psAna = TovixAlgCoreCommonFilterbankAnalysisInit(
        psRoot, psProf, nullptr, "", "FbanaIn", "", 0, kFft, kShift, float(kRate), 1, 0);
    tTovixAlgCoreCommonNoiseestBasic* psEst =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "", 1, float(kRate), K, kShift, 1);
    std::vector<tTovixAlgCoreComplex> x(K);
    std::vector<float> frame(kShift);
    tTovixAlgCoreComplex* pX = x.data();
    float* pfFrame = frame.data();
    std::vector<std::vector<float>> est;
    for (size_t t = 0; t + kShift <= noise.size(); t += kShift)
    {
        std::copy(noise.begin() + long(t), noise.begin() + long(t + kShift), frame.begin());
        TovixAlgCoreCommonFilterbankAnalysisProcess(psAna, &pfFrame, &pX);
        TovixAlgCoreCommonNoiseestBasicProcessComplex(psEst, &pX);
        est.emplace_back(psEst->ppfNoiseEstMag[0], psEst->ppfNoiseEstMag[0] + K);
    }
    TovixAlgCoreCommonNoiseestBasicFree(psEst);
    TovixAlgCoreCommonFilterbankAnalysisFree(psAna);
    TovixAlgCoreProfilerDeinit(psProf, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    size_t iSettled = 0;
    for (size_t f = 0; f < est.size(); ++f)
    {
        double d = 0.0;
        for (int k = 1; k < K - 1; ++k)
            d += 20.0 * std::log10(double(est[f][size_t(k)]) / est.back()[size_t(k)]);
        if (std::fabs(d / (K - 2)) > 3.0)
            iSettled = f + 1;
    }
    return double(iSettled) * kShift / kRate;
}

struct Reducer
{
    const char* name;
    std::vector<float> (*run)(const std::vector<float>&);
};

std::vector<float> runOursWiener(const std::vector<float>& in)
{
    return runOurs(in, Ours::kWiener);
}

std::vector<float> runOursPas(const std::vector<float>& in)
{
    return runOurs(in, Ours::kPas);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s SCENES_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/nr/";
    const std::vector<Reducer> reducers = {
        {"ours Wiener", runOursWiener},
        {"ours PAS", runOursPas},
#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
        {"speexdsp", runSpeex},
#endif
#ifdef TOVIX_BENCH_HAVE_WEBRTC
        {"webrtc", runWebrtc},
#endif
    };
    const size_t R = reducers.size();
    std::vector<double> sumPauses(R, 0.0), sumSnr(R, 0.0), sumDist(R, 0.0);
    int nConditions = 0;
    std::string settling;
    std::printf("Noise removed in pauses (dB, from 1 s on), segmental SNR (dB) per reducer; input segSNR first.\n"
                "Speech distortion: output minus input over input on clean speech (dB, lower is better).\n\n");
    std::printf("%-12s %6s", "condition", "input");
    for (const Reducer& r : reducers)
        std::printf("  %14s", r.name);
    std::printf("\n%-12s %6s", "", "segSNR");
    for (size_t i = 0; i < R; ++i)
        std::printf("  %6s %7s", "pauses", "segSNR");
    std::printf("\n");
    for (const char* talker : {"m", "f"})
    {
        std::vector<float> clean;
        if (!quality::readWav(folder + talker + "_clean.wav", &clean))
        {
            std::fprintf(stderr, "%s%s_clean.wav cannot be read\n", folder.c_str(), talker);
            return 2;
        }
        const std::vector<int> seg = segments(clean);
        for (size_t i = 0; i < R; ++i)
            sumDist[i] += distortion(clean, aligned(clean, reducers[i].run(clean)), seg);
        for (const char* kind : {"white", "pink", "babble"})
            for (int snr : {0, 5, 10, 15})
            {
                const std::string name = std::string(talker) + "_" + kind + "_" + std::to_string(snr);
                std::vector<float> noisy;
                if (!quality::readWav(folder + name + ".wav", &noisy))
                {
                    std::fprintf(stderr, "%s%s.wav cannot be read\n", folder.c_str(), name.c_str());
                    return 2;
                }
                if (std::strcmp(kind, "pink") == 0 && snr == 0)
                {
                    std::vector<float> noise(noisy.size());
                    for (size_t t = 0; t < noise.size(); ++t)
                        noise[t] = noisy[t] - clean[t];
                    settling += talker + std::string(": ") + std::to_string(settlingSeconds(noise)).substr(0, 4) +
                                " s  ";
                }
                std::printf("%-12s %6.1f", name.c_str(), measure(clean, noisy, noisy, seg).segsnr);
                for (size_t i = 0; i < R; ++i)
                {
                    const Row row = measure(clean, noisy, aligned(noisy, reducers[i].run(noisy)), seg);
                    std::printf("  %6.1f %7.1f", row.pauses, row.segsnr);
                    sumPauses[i] += row.pauses;
                    sumSnr[i] += row.segsnr;
                }
                std::printf("\n");
                ++nConditions;
            }
    }
    std::printf("%-12s %6s", "mean", "");
    for (size_t i = 0; i < R; ++i)
        std::printf("  %6.1f %7.1f", sumPauses[i] / nConditions, sumSnr[i] / nConditions);
    std::printf("\n%-12s %6s", "distortion", "");
    for (size_t i = 0; i < R; ++i)
        std::printf("  %14.1f", sumDist[i] / 2.0);
    std::printf("\n\nBasic noise estimation on the pink noise of the 0 dB scenes alone, settled within 3 dB "
                "(mean over subbands) after: %s\n", settling.c_str());
    return 0;
}
