// Speech-quality bench of the echo canceller: runs our canceller directly
// (analysis filterbank, canceller, synthesis filterbank) and as the ICC frame
// runs it (the frame's low-delay filterbanks with pre- and de-emphasis, the
// whole feedback estimation module between them; also its feedback canceller
// with the far end as the loudspeaker), speexdsp's echo canceller and
// WebRTC's on the scenes that scripts/quality_scenes.py writes, and prints
// one table.
//
// Usage: bench_quality_echocanc SCENES_FOLDER [--gates main|pauses|length | --sweep]
//
// Every scene folder holds far.wav, mic.wav, echo.wav, near.wav, noise.wav
// (16 kHz, 16-bit mono) and scene.txt.  The echo-only ERLE compares the echo
// with what is left of it in the output: the output minus the near-end part
// of the microphone (near-end talker and noise), aligned by the canceller's
// own latency.  With --gates the program also checks the quality gates and
// exits non-zero when one fails.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/common/biquad.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "quality_wav.h"

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
#include <speex/speex_echo.h>
#endif
#ifdef TOVIX_BENCH_HAVE_WEBRTC
#include <webrtc/modules/audio_processing/include/audio_processing.h>
#endif

namespace
{

constexpr int kRate = 16000;
constexpr int kFft = 256, kShift = 64;

struct Scene
{
    std::string name;
    std::map<std::string, std::string> info;
    std::vector<float> far, mic, echo, nearEnd, noise;
    double value(const char* key, double dDefault) const
    {
        auto it = info.find(key);
        return it == info.end() ? dDefault : std::atof(it->second.c_str());
    }
};

bool loadScene(const std::string& folder, const std::string& name, Scene* ps)
{
    ps->name = name;
    const std::string d = folder + "/" + name + "/";
    std::ifstream f(d + "scene.txt");
    std::string line;
    while (std::getline(f, line))
    {
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos)
            ps->info[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return !ps->info.empty() && quality::readWav(d + "far.wav", &ps->far) && quality::readWav(d + "mic.wav", &ps->mic) &&
           quality::readWav(d + "echo.wav", &ps->echo) && quality::readWav(d + "near.wav", &ps->nearEnd) &&
           quality::readWav(d + "noise.wav", &ps->noise);
}

// ---------------------------------------------------------------- cancellers

struct Output
{
    std::vector<float> out;  // aligned with the microphone
    std::vector<int> hold;   // per frame of ours: 1 while the hard reaction holds
    double frameSeconds = double(kShift) / kRate;
};

typedef tTovixAlgCoreComplex Cx;

// The scene frame by frame through the analysis filterbanks (far end,
// microphone), process(t, far, microphone, output subbands) and the synthesis
// filterbank; frees the three filterbanks and returns the output moved
// earlier by iDelay samples, aligned with the microphone.
template <typename F>
std::vector<float> runFrames(const Scene& scene, tTovixAlgCoreCommonFilterbankAnalysis* psFar,
                             tTovixAlgCoreCommonFilterbankAnalysis* psMic,
                             tTovixAlgCoreCommonFilterbankSynthesis* psOut, size_t iDelay, F process)
{
    const int K = kFft / 2 + 1;
    std::vector<Cx> x(K), y(K), e(K);
    std::vector<float> far(kShift), mic(kShift), out(scene.mic.size() + kFft, 0.0f);
    Cx* pX = x.data();
    Cx* pY = y.data();
    Cx* pE = e.data();
    float* pfFar = far.data();
    float* pfMic = mic.data();
    for (size_t t = 0; t + kShift <= scene.mic.size(); t += kShift)
    {
        std::copy(scene.far.begin() + long(t), scene.far.begin() + long(t + kShift), far.begin());
        std::copy(scene.mic.begin() + long(t), scene.mic.begin() + long(t + kShift), mic.begin());
        TovixAlgCoreCommonFilterbankAnalysisProcess(psFar, &pfFar, &pX);
        TovixAlgCoreCommonFilterbankAnalysisProcess(psMic, &pfMic, &pY);
        process(t, pX, pY, pE);
        float* pfOut = out.data() + t;
        TovixAlgCoreCommonFilterbankSynthesisProcess(psOut, &pE, &pfOut);
    }
    TovixAlgCoreCommonFilterbankSynthesisFree(psOut);
    TovixAlgCoreCommonFilterbankAnalysisFree(psMic);
    TovixAlgCoreCommonFilterbankAnalysisFree(psFar);
    std::vector<float> aligned(scene.mic.size(), 0.0f);
    for (size_t t = 0; t + iDelay < scene.mic.size(); ++t)
        aligned[t] = out[t + iDelay];
    return aligned;
}

// The ICC settings file with the scene's filter length (echo canceller and,
// for the ICC path's feedback rows, the feedback canceller) and the extra
// lines; null when it cannot be written.
tTovixAlgCoreConfig* loadSettings(const Scene& scene, const std::string& extra)
{
    char dir[] = "/tmp/tovix_quality_XXXXXX";
    if (mkdtemp(dir) == nullptr)
        return nullptr;
    const std::string folder = std::string(dir) + "/";
    {
        std::ofstream ini(folder + "speechenh_icc.ini");
        ini << "ECImpRespLengthInMs = " << scene.value("filter_ms", 128) << "\n"
            << "FCImpRespLengthInMilliSecondsLsp0ToMic0 = " << scene.value("filter_ms", 128) << "\n"
            << extra;
    }
    char* pcPrevious = TovixAlgCoreGetGlobals()->pcConfigPath;
    std::vector<char> path(folder.begin(), folder.end());
    path.push_back('\0');
    TovixAlgCoreGetGlobals()->pcConfigPath = path.data();
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    TovixAlgCoreGetGlobals()->pcConfigPath = pcPrevious;
    std::remove((folder + "speechenh_icc.ini").c_str());
    rmdir(dir);
    return psConfig;
}

// Our canceller with the given extra INI lines; filter length from the scene.
Output runOurs(const Scene& scene, const std::string& extra)
{
    Output r;
    tTovixAlgCoreConfig* psConfig = loadSettings(scene, extra);

    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProf = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int K = kFft / 2 + 1;
    tTovixAlgCoreSpeechenhIccEchocanc* ps =
        TovixAlgCoreSpeechenhIccEchocancInit(psConfig, psRoot, psProf, float(kRate), kFft, kShift, K, 1, 1);
    TovixAlgCoreConfigFree(psConfig);
    tTovixAlgCoreCommonFilterbankAnalysis* psFar = TovixAlgCoreCommonFilterbankAnalysisInit(
        psRoot, psProf, nullptr, "", "FbanaFar", "", 0, kFft, kShift, float(kRate), 1, 0);
    tTovixAlgCoreCommonFilterbankAnalysis* psMic = TovixAlgCoreCommonFilterbankAnalysisInit(
        psRoot, psProf, nullptr, "", "FbanaMic", "", 0, kFft, kShift, float(kRate), 1, 0);
    tTovixAlgCoreCommonFilterbankSynthesis* psOut = TovixAlgCoreCommonFilterbankSynthesisInit(
        psRoot, psProf, nullptr, "", "", "", 0, kFft, kFft, kShift, float(kRate), 1, 0);
    if (ps == nullptr || psFar == nullptr || psMic == nullptr || psOut == nullptr)
    {
        std::fprintf(stderr, "our canceller could not be set up\n");
        std::exit(2);
    }
    std::vector<float> rres(K);
    float* pR = rres.data();
    T_BOOL bFlag = 0;
    // The filterbank pair delays the microphone by FFT size minus frameshift.
    r.out = runFrames(scene, psFar, psMic, psOut, kFft - kShift, [&](size_t t, Cx* pX, Cx* pY, Cx* pE) {
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, &pY, &pX, &pE, &pR, &bFlag);
        r.hold.push_back(ps->pfDeltaDislocationIndicator[0] > ps->fHardEnclosureThreshold ? 1 : 0);
        // TOVIX_QUALITY_TRACE=SCENE: one line per frame on stderr for that
        // scene (default settings): indicator, shadow subbands behind by
        // the hard margin and ahead by the reset margin, subbands with far-end
        // activity, a step size and error coupling (subband 20), and the
        // main-to-shadow error ratio in dB per shadow subband.
        const char* pcTrace = std::getenv("TOVIX_QUALITY_TRACE");
        if (pcTrace != nullptr && scene.name == pcTrace && r.hold.size() == 1)
            std::fprintf(stderr, "TR settings: %s\n", extra.c_str());
        if (pcTrace != nullptr && scene.name == pcTrace)
        {
            int nHard = 0, nReset = 0, nAct = 0;
            std::string ratios;
            for (int sb = 0; sb < ps->iNumSubbandsShadowFilters; ++sb)
            {
                const float em = ps->psNoiseestLocal->ppfSmoothedMag1[0][ps->piSubbandShadowFilters[sb]];
                const float esh = ps->ppfSmoothedErrorShadowFilters[0][sb];
                nHard += em > ps->fHardEnclosureChangeConst * esh;
                nReset += esh > em * ps->fShadowFiltersResetConst;
                char b[16];
                std::snprintf(b, sizeof b, " %5.1f", 20.0 * std::log10(em / esh));
                ratios += b;
            }
            for (int k = 0; k < K; ++k)
                nAct += ps->pfNlmsTemp2[k] > 0.5f;
            // Subband 20: the reference norm over the filter's partitions
            // against the squared smoothed reference magnitude, the smoothed
            // error magnitude and the loudspeaker coupling.
            const int kb = 20;
            const float fXs = ps->psNoiseestRemote->ppfSmoothedMag[0][kb];
            std::fprintf(stderr,
                         "TR %7.3f d %8.1f hard %d reset %d act %3d mu %.3g cm %.3g norm %.3g xs2 %.3g es1 %.3g cl %.3g "
                         "|%s\n",
                         double(t) / kRate, double(ps->pfDeltaDislocationIndicator[0]), nHard, nReset, nAct,
                         double(ps->ppfStepSizeMatrix[0][kb]), double(ps->ppfCouplingFactorsMic[0][kb]),
                         double(ps->pppfSignalNorm[0][0][kb]), double(fXs) * fXs,
                         double(ps->psNoiseestLocal->ppfSmoothedMag1[0][kb]),
                         double(ps->pppfCouplingFactorsLspMic[0][0][kb]), ratios.c_str());
        }
    });
    TovixAlgCoreSpeechenhIccEchocancFree(ps);
    TovixAlgCoreProfilerDeinit(psProf, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    return r;
}

// ------------------------------------------------ through the ICC frame

// Which canceller of the feedback estimation the ICC-path rows exercise.
enum class IccPath
{
    echo,      // the frame's defaults: echo canceller, then the feedback canceller on silent loudspeakers
    feedback   // echo canceller off, the far end played as the ICC loudspeaker
};

// The frame's filterbank pair: low-delay analysis with its pre-emphasis
// ("PreEmphase") and low-delay synthesis over half the FFT size with its
// de-emphasis ("DeEmphase"), one biquad each, as the preprocessing and the
// postprocessing build them.

tTovixAlgCoreCommonFilterbankAnalysis* iccAnalysis(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf,
                                                   const tTovixAlgCoreConfig* psConfig, const char* pcNode)
{
    tTovixAlgCoreCommonFilterbankAnalysis* psFb = TovixAlgCoreCommonFilterbankAnalysisInit(
        psRoot, psProf, psConfig, "", pcNode, nullptr, 1, kFft, kShift, float(kRate), 1, 1);
    if (psFb != nullptr && psFb->psPreEmphasis != nullptr &&
        TovixAlgCoreCommonBiquadSetFilterType(psFb->psPreEmphasis, psConfig, "PreEmphase", 5) != 0)
    {
        TovixAlgCoreCommonFilterbankAnalysisFree(psFb);
        return nullptr;
    }
    return psFb;
}

tTovixAlgCoreCommonFilterbankSynthesis* iccSynthesis(tTovixAlgCoreMemManagement* psRoot,
                                                     tTovixAlgCoreProfiler* psProf,
                                                     const tTovixAlgCoreConfig* psConfig)
{
    tTovixAlgCoreCommonFilterbankSynthesis* psFb = TovixAlgCoreCommonFilterbankSynthesisInit(
        psRoot, psProf, psConfig, "", "SynFbLspOut", nullptr, 1, kFft, kFft / 2, kShift, float(kRate), 1, 1);
    if (psFb != nullptr && psFb->psDeEmphasis != nullptr &&
        TovixAlgCoreCommonBiquadSetFilterType(psFb->psDeEmphasis, psConfig, "DeEmphase", 6) != 0)
    {
        TovixAlgCoreCommonFilterbankSynthesisFree(psFb);
        return nullptr;
    }
    return psFb;
}

// The delay of the frame's filterbank pair in samples: where an impulse
// through analysis and synthesis comes out largest.
size_t iccDelay(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf, const tTovixAlgCoreConfig* psConfig)
{
    tTovixAlgCoreCommonFilterbankAnalysis* psAna = iccAnalysis(psRoot, psProf, psConfig, "AnaFBMic");
    tTovixAlgCoreCommonFilterbankSynthesis* psSyn = iccSynthesis(psRoot, psProf, psConfig);
    size_t iBest = 0;
    if (psAna != nullptr && psSyn != nullptr)
    {
        const int K = kFft / 2 + 1;
        std::vector<tTovixAlgCoreComplex> x(K);
        std::vector<float> in(kShift), out(8 * kShift);
        tTovixAlgCoreComplex* pX = x.data();
        float* pfIn = in.data();
        for (int f = 0; f < 8; ++f)
        {
            std::fill(in.begin(), in.end(), 0.0f);
            if (f == 0)
                in[0] = 1.0f;
            float* pfOut = out.data() + f * kShift;
            TovixAlgCoreCommonFilterbankAnalysisProcess(psAna, &pfIn, &pX);
            TovixAlgCoreCommonFilterbankSynthesisProcess(psSyn, &pX, &pfOut);
        }
        for (size_t t = 1; t < out.size(); ++t)
            if (std::fabs(out[t]) > std::fabs(out[iBest]))
                iBest = t;
    }
    if (psSyn != nullptr)
        TovixAlgCoreCommonFilterbankSynthesisFree(psSyn);
    if (psAna != nullptr)
        TovixAlgCoreCommonFilterbankAnalysisFree(psAna);
    return iBest;
}

// Our cancellers as the ICC frame runs them: the microphone and the far end
// through the frame's analysis filterbanks, the whole feedback estimation
// module on their subbands (one microphone, one reference, one loudspeaker),
// its output through the frame's synthesis filterbank.
Output runIcc(const Scene& scene, const std::string& extra, IccPath path)
{
    Output r;
    std::string settings = extra;
    // The frame subtracts no feedback estimate by default (it feeds the
    // residual feedback estimation); the feedback rows subtract it.
    if (path == IccPath::feedback)
        settings += "EnabledEchoCancellation = false\nActiveFCFcSubtraction = true\n";
    tTovixAlgCoreConfig* psConfig = loadSettings(scene, settings);
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProf = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int K = kFft / 2 + 1;
    const size_t iDelay = iccDelay(psRoot, psProf, psConfig);
    tTovixAlgCoreSpeechenhIccFeedbackest* ps =
        TovixAlgCoreSpeechenhIccFeedbackestInit(psRoot, psProf, psConfig, kFft, K, float(kRate), kShift, 1, 1, 1);
    tTovixAlgCoreCommonFilterbankAnalysis* psFar = iccAnalysis(psRoot, psProf, psConfig, "AnaFBRef");
    tTovixAlgCoreCommonFilterbankAnalysis* psMic = iccAnalysis(psRoot, psProf, psConfig, "AnaFBMic");
    tTovixAlgCoreCommonFilterbankSynthesis* psOut = iccSynthesis(psRoot, psProf, psConfig);
    TovixAlgCoreConfigFree(psConfig);
    if (ps == nullptr || psFar == nullptr || psMic == nullptr || psOut == nullptr)
    {
        std::fprintf(stderr, "the ICC path could not be set up\n");
        std::exit(2);
    }
    std::vector<tTovixAlgCoreComplex> lsp(K);
    std::vector<float> rfb(K), recho(K);
    std::vector<T_BOOL> flags(K, 0);
    Cx* pL = lsp.data();
    float* pRfb = rfb.data();
    float* pRecho = recho.data();
    T_BOOL bRemote = 0;
    r.out = runFrames(scene, psFar, psMic, psOut, iDelay, [&](size_t, Cx* pX, Cx* pY, Cx* pE) {
        // The loudspeaker: silent in the frame's default rows, the far end
        // itself where the feedback canceller stands in for the echo canceller.
        if (path == IccPath::feedback)
            std::copy(pX, pX + K, lsp.begin());
        Cx* pLspUncorr = pL;
        TovixAlgCoreSpeechenhIccFeedbackestProcess(ps, &pY, &pX, &pL, &pLspUncorr, &pRfb, &pRecho, &pE, &bRemote,
                                                   flags.data());
        // Only the echo canceller has the hard room-change reaction.
        if (path == IccPath::echo)
            r.hold.push_back(ps->psEchocanc->pfDeltaDislocationIndicator[0] > ps->psEchocanc->fHardEnclosureThreshold
                                 ? 1
                                 : 0);
    });
    TovixAlgCoreSpeechenhIccFeedbackestFree(ps);
    TovixAlgCoreProfilerDeinit(psProf, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    return r;
}

#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
Output runSpeex(const Scene& scene)
{
    Output r;
    const int N = 128;
    const int tail = int(scene.value("filter_ms", 128)) * kRate / 1000;
    SpeexEchoState* st = speex_echo_state_init(N, tail);
    int iRate = kRate;
    speex_echo_ctl(st, SPEEX_ECHO_SET_SAMPLING_RATE, &iRate);
    auto to16 = [](float f) { return short(std::lround(std::max(-32768.0f, std::min(32767.0f, f * 32768.0f)))); };
    std::vector<short> m(N), f(N), o(N);
    r.out.assign(scene.mic.size(), 0.0f);
    for (size_t t = 0; t + N <= scene.mic.size(); t += N)
    {
        for (int i = 0; i < N; ++i)
        {
            m[size_t(i)] = to16(scene.mic[t + size_t(i)]);
            f[size_t(i)] = to16(scene.far[t + size_t(i)]);
        }
        speex_echo_cancellation(st, m.data(), f.data(), o.data());
        for (int i = 0; i < N; ++i)
            r.out[t + size_t(i)] = float(o[size_t(i)]) / 32768.0f;
    }
    speex_echo_state_destroy(st);
    return r;
}
#endif

#ifdef TOVIX_BENCH_HAVE_WEBRTC
// WebRTC's canceller (its linear filter and its non-linear suppression at the
// lowest level; it has no switch for the linear part alone), 10 ms frames.
Output runWebrtc(const Scene& scene)
{
    Output r;
    const int N = kRate / 100;
    webrtc::AudioProcessing* apm = webrtc::AudioProcessing::Create();
    apm->echo_cancellation()->enable_drift_compensation(false);
    apm->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kLowSuppression);
    apm->echo_cancellation()->Enable(true);
    std::vector<float> f(static_cast<size_t>(N)), m(static_cast<size_t>(N));
    r.out.assign(scene.mic.size(), 0.0f);
    for (size_t t = 0; t + size_t(N) <= scene.mic.size(); t += size_t(N))
    {
        std::copy(scene.far.begin() + long(t), scene.far.begin() + long(t) + N, f.begin());
        std::copy(scene.mic.begin() + long(t), scene.mic.begin() + long(t) + N, m.begin());
        const float* pf[1] = {f.data()};
        apm->AnalyzeReverseStream(pf, size_t(N), kRate, webrtc::AudioProcessing::kMono);
        apm->set_stream_delay_ms(0);
        const float* pm[1] = {m.data()};
        float* po[1] = {m.data()};
        apm->ProcessStream(pm, size_t(N), kRate, webrtc::AudioProcessing::kMono, kRate,
                           webrtc::AudioProcessing::kMono, po);
        std::copy(m.begin(), m.end(), r.out.begin() + long(t));
    }
    delete apm;
    return r;
}
#endif

// ---------------------------------------------------------------- measures

constexpr int kBlock = kRate / 10;  // 100 ms

struct Erle
{
    std::vector<double> echo, resid;  // per 100 ms block
    double activeLevel = 0.0;         // echo power of an active block
};

Erle blocks(const Scene& s, const Output& o)
{
    Erle e;
    const size_t n = s.mic.size() / kBlock;
    e.echo.assign(n, 0.0);
    e.resid.assign(n, 0.0);
    for (size_t b = 0; b < n; ++b)
        for (size_t t = b * kBlock; t < (b + 1) * kBlock; ++t)
        {
            const double r = double(o.out[t]) - (double(s.mic[t]) - s.echo[t]);
            e.echo[b] += double(s.echo[t]) * s.echo[t];
            e.resid[b] += r * r;
        }
    std::vector<double> sorted(e.echo);
    std::sort(sorted.begin(), sorted.end());
    e.activeLevel = sorted[sorted.size() * 9 / 10];
    return e;
}

// Echo-only ERLE over [t0, t1) s, counting blocks with echo within 20 dB of
// the active level.
double erleOver(const Erle& e, double t0, double t1)
{
    double num = 0.0, den = 0.0;
    for (size_t b = size_t(std::max(0.0, t0 * 10.0)); b < e.echo.size() && double(b) < t1 * 10.0 - 1e-9; ++b)
        if (e.echo[b] > e.activeLevel * 0.01)
        {
            num += e.echo[b];
            den += e.resid[b];
        }
    return den > 0.0 ? 10.0 * std::log10(num / den) : NAN;
}

// First time (s) from t0 on at which the echo-only ERLE over the next 0.5 s
// reaches 20 dB; NAN when never.
double timeTo20(const Erle& e, double t0)
{
    for (double t = t0; t + 0.5 <= double(e.echo.size()) / 10.0; t += 0.1)
    {
        const double v = erleOver(e, t, t + 0.5);
        if (v >= 20.0)
            return t - t0;
    }
    return NAN;
}

// Lowest echo-only ERLE over 5 s windows from t0 to the end.
double lowestWindow(const Erle& e, double t0)
{
    double lo = INFINITY;
    for (double t = t0; t + 5.0 <= double(e.echo.size()) / 10.0 + 1e-9; t += 1.0)
        lo = std::min(lo, erleOver(e, t, t + 5.0));
    return lo;
}

// Near-end segmental SNR over [t0, t1) in 20 ms segments where the near-end
// talker is within 30 dB of its loudest segment, each clipped to -10..35 dB.
double segSnr(const Scene& s, const Output& o, double t0, double t1)
{
    const size_t L = kRate / 50;
    std::vector<double> ps, pe;
    for (size_t a = size_t(t0 * kRate); a + L <= size_t(t1 * kRate) && a + L <= s.mic.size(); a += L)
    {
        double p = 0.0, d = 0.0;
        for (size_t t = a; t < a + L; ++t)
        {
            const double err = double(o.out[t]) - s.nearEnd[t];
            p += double(s.nearEnd[t]) * s.nearEnd[t];
            d += err * err;
        }
        ps.push_back(p);
        pe.push_back(d);
    }
    const double pmax = ps.empty() ? 0.0 : *std::max_element(ps.begin(), ps.end());
    double sum = 0.0;
    int n = 0;
    for (size_t i = 0; i < ps.size(); ++i)
        if (ps[i] > pmax * 1e-3)
        {
            sum += std::max(-10.0, std::min(35.0, 10.0 * std::log10(ps[i] / (pe[i] + 1e-30))));
            ++n;
        }
    return n > 0 ? sum / n : NAN;
}

struct Row
{
    std::string scene, who;
    double t20 = NAN, steady = NAN, dtDuring = NAN, dtAfter = NAN, segsnr = NAN, lowest = NAN;
    int holds = -1, frames = 0, events = -1, holdsBefore = 0;
    double firstAfterChange = NAN;
};

Row measure(const Scene& s, const std::string& who, const Output& o)
{
    Row r;
    r.scene = s.name;
    r.who = who;
    const Erle e = blocks(s, o);
    const double T = double(s.mic.size()) / kRate;
    const double dt0 = s.value("double_talk_start", -1.0), dt1 = s.value("double_talk_end", -1.0);
    const double change = s.value("path_change", -1.0);
    r.t20 = timeTo20(e, 0.0);
    const char* pcTrace = std::getenv("TOVIX_QUALITY_TRACE");
    if (pcTrace != nullptr && s.name == pcTrace)
    {
        // The echo-only ERLE of every second (blank: no echo in it).
        std::fprintf(stderr, "ERLE %s:", who.c_str());
        for (int t = 0; t < int(T); ++t)
            std::fprintf(stderr, " %.0f", erleOver(e, t, t + 1));
        std::fprintf(stderr, "\n");
    }
    if (change > 0.0)
        r.steady = erleOver(e, change - 5.0, std::floor(change * 10.0) / 10.0);  // whole blocks before it
    else if (dt0 > 0.0)
        r.steady = erleOver(e, 20.4, T);
    else
        r.steady = erleOver(e, T * 2.0 / 3.0, T);
    if (dt0 > 0.0)
    {
        r.dtDuring = erleOver(e, dt0, dt1);
        r.dtAfter = erleOver(e, dt1, dt1 + 3.0);
        r.segsnr = segSnr(s, o, dt0, dt1);
    }
    if (change > 0.0)
        r.dtAfter = timeTo20(e, change);  // reused column: back at 20 dB after the change
    if (T >= 59.0)
        r.lowest = lowestWindow(e, 10.0);
    if (!o.hold.empty())
    {
        r.frames = int(o.hold.size());
        r.holds = r.events = 0;
        int prev = 0;
        for (size_t i = 0; i < o.hold.size(); ++i)
        {
            r.holds += o.hold[i];
            if (change > 0.0 && double(i) * o.frameSeconds < change)
                r.holdsBefore += o.hold[i];
            if (o.hold[i] != 0 && prev == 0)
            {
                ++r.events;
                const double t = double(i) * o.frameSeconds;
                if (change > 0.0 && t >= change && std::isnan(r.firstAfterChange))
                    r.firstAfterChange = t - change;
            }
            prev = o.hold[i];
        }
    }
    return r;
}

std::string num(double v, const char* fmt = "%6.1f")
{
    if (std::isnan(v))
        return "     -";
    char b[32];
    std::snprintf(b, sizeof b, fmt, v);
    return b;
}

void printRow(const Row& r)
{
    std::string hold = "      -        -";
    if (r.holds >= 0)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%4d (%4.1f%%) %4d", r.holds, 100.0 * r.holds / std::max(1, r.frames), r.events);
        hold = b;
    }
    std::printf("%-22s %-15s %s %s %s %s %s %s  %s %s\n", r.scene.c_str(), r.who.c_str(), num(r.t20).c_str(),
                num(r.steady).c_str(), num(r.dtDuring).c_str(), num(r.dtAfter).c_str(), num(r.segsnr).c_str(),
                num(r.lowest).c_str(), hold.c_str(), num(r.firstAfterChange, "%6.2f").c_str());
}

const Row* find(const std::vector<Row>& rows, const char* scene, const char* who)
{
    for (const Row& r : rows)
        if (r.scene == scene && r.who == who)
            return &r;
    return nullptr;
}

// The quality gates of our canceller with its default settings: "main" (the
// room-change reaction, steady state, double talk) or "pauses" (a far end
// with pauses over 60 s).  0 when every gate of the set holds.
int checkGates(const std::vector<Row>& rows, const std::string& set)
{
    if (set.empty())
        return 0;
    int iFailed = 0;
    auto gate = [&](bool ok, const std::string& text) {
        std::printf("%s %s\n", ok ? "pass:" : "FAIL:", text.c_str());
        iFailed += ok ? 0 : 1;
    };
    char b[200];
    if (set == "main")
    {
        for (const char* sc : {"car_speech", "office_speech"})
        {
            const Row* o = find(rows, sc, "ours");
            const Row* x = find(rows, sc, "speexdsp");
            if (x == nullptr)
            {
                gate(false, std::string(sc) + ": speexdsp not built in");
                continue;
            }
            std::snprintf(b, sizeof b, "%s: steady echo-only ERLE %.1f dB at or above speexdsp's %.1f dB", sc,
                          o->steady, x->steady);
            gate(o->steady >= x->steady, b);
        }
        for (const char* sc : {"car_doubletalk", "office_doubletalk"})
        {
            const Row* o = find(rows, sc, "ours");
            std::snprintf(b, sizeof b, "%s: echo-only ERLE during double talk %.1f dB >= 15 dB", sc, o->dtDuring);
            gate(o->dtDuring >= 15.0, b);
        }
        // The short room belongs to the pause set.
        for (const Row& r : rows)
        {
            if (r.who != "ours" || r.scene == "short_pauses60")
                continue;
            if (r.scene.find("pathchange") != std::string::npos)
            {
                std::snprintf(b, sizeof b, "%s: hard reaction %.2f s after the path change (within 1 s), %d held "
                              "before it", r.scene.c_str(), r.firstAfterChange, r.holdsBefore);
                gate(!std::isnan(r.firstAfterChange) && r.firstAfterChange <= 1.0 && r.holdsBefore == 0, b);
            }
            else
            {
                std::snprintf(b, sizeof b, "%s: hard reaction never fires (%d frames held)", r.scene.c_str(), r.holds);
                gate(r.holds == 0, b);
            }
        }
    }
    else if (set == "pauses")
    {
        for (const char* sc : {"car_pauses60", "short_pauses60"})
        {
            const Row* o = find(rows, sc, "ours");
            std::snprintf(b, sizeof b, "%s: lowest echo-only ERLE over 5 s from 10 s to 60 s %.1f dB >= 20 dB", sc,
                          o->lowest);
            gate(o->lowest >= 20.0, b);
        }
        const Row* o = find(rows, "short_pauses60", "ours");
        std::snprintf(b, sizeof b, "short_pauses60: hard reaction never fires (%d frames held)", o->holds);
        gate(o->holds == 0, b);
    }
    else
    {
        std::fprintf(stderr, "unknown gate set %s\n", set.c_str());
        return 2;
    }
    std::printf("%d gate(s) failed\n", iFailed);
    return iFailed == 0 ? 0 : 1;
}

// Echo-only ERLE of our canceller (default settings) against its filter
// length on the single-talk scenes of both rooms, over 14 to 24 s; the
// matched length is the scene's own (the room's length).
struct SweepRow
{
    std::string scene;
    int matched = 0;
    std::vector<std::pair<int, double>> erle;  // filter length in ms, ERLE in dB
    double at(int ms) const
    {
        for (const auto& p : erle)
            if (p.first == ms)
                return p.second;
        return NAN;
    }
};

const int kSweepLengths[] = {30, 64, 128, 192, 256, 384, 512, 768, 1024};

std::vector<SweepRow> lengthSweep(const std::string& folder, const std::string& extra)
{
    std::vector<SweepRow> rows;
    for (const char* pcName : {"car_speech", "office_speech"})
    {
        Scene s;
        if (!loadScene(folder, pcName, &s))
            continue;
        SweepRow row;
        row.scene = pcName;
        row.matched = int(s.value("filter_ms", 128));
        for (int ms : kSweepLengths)
        {
            // Up to four times the room's length.
            if (ms > 4 * row.matched)
                continue;
            s.info["filter_ms"] = std::to_string(ms);
            row.erle.emplace_back(ms, erleOver(blocks(s, runOurs(s, extra)), 14.0, 24.0));
        }
        rows.push_back(row);
    }
    return rows;
}

void printSweep(const std::vector<SweepRow>& rows)
{
    std::printf("\nEcho-only ERLE in dB against the filter length (ours, single talk, 14 to 24 s); in brackets the\n"
                "share of the matched length's figure (the room's length: 128 ms car, 256 ms office).\n\n");
    for (const SweepRow& r : rows)
    {
        const double m = r.at(r.matched);
        std::printf("%-15s", r.scene.c_str());
        for (const auto& p : r.erle)
            std::printf(" %4d ms %5.1f (%3.0f%%)", p.first, p.second, 100.0 * p.second / m);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s SCENES_FOLDER [--gates main|pauses|length | --sweep]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const char* pcGates = argc > 3 && std::strcmp(argv[2], "--gates") == 0 ? argv[3] : "";
    // --sweep: the filter-length sweep alone (TOVIX_QUALITY_EXTRA applies);
    // --gates length: the sweep and its gate (every length from the room's
    // to four times it keeps 90 % of the matched figure in dB).
    const bool bLengthGates = std::strcmp(pcGates, "length") == 0;
    if ((argc > 2 && std::strcmp(argv[2], "--sweep") == 0) || bLengthGates)
    {
        const char* pcExtra = std::getenv("TOVIX_QUALITY_EXTRA");
        const std::vector<SweepRow> sweep = lengthSweep(folder, pcExtra != nullptr ? pcExtra : "");
        printSweep(sweep);
        if (!bLengthGates)
            return 0;
        int iFailed = 0;
        for (const SweepRow& r : sweep)
        {
            const double m = r.at(r.matched);
            for (const auto& p : r.erle)
            {
                if (p.first < r.matched)
                    continue;
                const bool ok = p.second >= 0.9 * m;
                std::printf("%s %s: %d ms %.1f dB, %.0f %% of the matched %.1f dB (at least 90 %%)\n",
                            ok ? "pass:" : "FAIL:", r.scene.c_str(), p.first, p.second, 100.0 * p.second / m, m);
                iFailed += ok ? 0 : 1;
            }
        }
        std::printf("%d gate(s) failed\n", iFailed);
        return iFailed == 0 ? 0 : 1;
    }
    const char* const kScenes[] = {"car_speech",          "office_speech",        "office_speech_white",
                                   "office_speech_babble", "car_doubletalk",       "office_doubletalk",
                                   "car_pathchange",      "office_pathchange",    "car_pauses60",
                                   "short_pauses60"};
    std::vector<Row> rows;
    for (const char* pcName : kScenes)
    {
        // TOVIX_QUALITY_ONLY=SCENE: that scene alone.
        const char* pcOnly = std::getenv("TOVIX_QUALITY_ONLY");
        if (pcOnly != nullptr && std::strcmp(pcOnly, pcName) != 0)
            continue;
        Scene s;
        if (!loadScene(folder, pcName, &s))
        {
            std::fprintf(stderr, "scene %s/%s cannot be read\n", folder.c_str(), pcName);
            return 2;
        }
        // TOVIX_QUALITY_FILTER_MS: every canceller's filter length instead
        // of the scene's.
        if (const char* pcMs = std::getenv("TOVIX_QUALITY_FILTER_MS"))
            s.info["filter_ms"] = pcMs;
        // TOVIX_QUALITY_EXTRA: INI lines added to the first row's settings.
        const char* pcExtra = std::getenv("TOVIX_QUALITY_EXTRA");
        rows.push_back(measure(s, "ours", runOurs(s, pcExtra != nullptr ? pcExtra : "")));
        rows.push_back(measure(s, "ours hard off", runOurs(s, "ActiveECHardRoomChangeDetection = false\n")));
        rows.push_back(measure(s, "ours ICC", runIcc(s, "", IccPath::echo)));
        rows.push_back(measure(s, "ICC feedback", runIcc(s, "", IccPath::feedback)));
#ifdef TOVIX_BENCH_HAVE_SPEEXDSP
        rows.push_back(measure(s, "speexdsp", runSpeex(s)));
#endif
#ifdef TOVIX_BENCH_HAVE_WEBRTC
        rows.push_back(measure(s, "webrtc", runWebrtc(s)));
#endif
    }
    // The table after all runs, below the canceller's own messages.
    std::printf("Echo-only ERLE in dB (echo over what is left of it in the output), times in s.\n"
                "t20: first time the ERLE over 0.5 s reaches 20 dB; steady: last third (speech), the 5 s before the\n"
                "change (path change), 20.4 s to the end (double talk); DT: during the near-end talker; after: the\n"
                "3 s after it (path change: time back at 20 dB after the change); segSNR: near-end segmental SNR\n"
                "in double talk; low5s: lowest 5 s window from 10 s on (60 s scene); hard: frames holding the hard\n"
                "room-change reaction (share), reactions; 1st: first reaction after the path change.  WebRTC's\n"
                "output passes its non-linear suppression, so its rows measure suppression, not a linear filter.\n\n");
    std::printf("%-22s %-15s %6s %6s %6s %6s %6s %6s  %14s %4s %6s\n", "scene", "canceller", "t20", "steady", "DT",
                "after", "segSNR", "low5s", "hard (share)", "n", "1st");
    for (const Row& r : rows)
        printRow(r);
    return checkGates(rows, pcGates);
}
