// Short quality gates of the echo canceller, the feedback canceller and the
// noise reduction, on scenes made here (a few seconds each, our own modules
// only): the default suite's version of the speech-quality bench
// (bench/core/speechenh/quality), which runs the long espeak-ng scenes beside
// speexdsp and WebRTC.
//
// The talker is synthetic: glottal pulses at 95 to 150 Hz through three
// formant resonators, syllables of 110 to 260 ms in sentences, pauses between
// the sentences; the room is a noise tail decaying with an RT60 of 160 ms,
// 120 ms long (the car of the bench); the near-end noise lies 30 dB below the
// echo.  Everything is drawn from fixed seeds.  Each gate prints its figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/noiseest_basic.h"
#include "core/common/noisered.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "core_root_fixture.h"

namespace
{

constexpr int kRate = 16000;
constexpr int kFft = 256, kShift = 64, kK = kFft / 2 + 1;
typedef tTovixAlgCoreComplex Cx;
typedef std::vector<float> Signal;

// ------------------------------------------------------------------ scenes

// One talker: sentences of syllables with pauses between them, `seconds`
// long, unit active level.  f0 is the mean fundamental, fFormants scales
// the formant frequencies (a second voice).
Signal talker(double seconds, unsigned uSeed, double f0, double fFormants, double dPauseMin, double dPauseMax)
{
    static const double kVowels[5][3] = {
        {730, 1090, 2440}, {270, 2290, 3010}, {300, 870, 2240}, {530, 1840, 2480}, {570, 840, 2410}};
    std::mt19937 rng(uSeed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> g(0.0, 1.0);
    const size_t n = size_t(seconds * kRate);
    Signal out(n, 0.0f);
    size_t t = size_t(0.3 * kRate);
    while (t < n)
    {
        const int iSyllables = 5 + int(u(rng) * 8);
        for (int s = 0; s < iSyllables && t < n; ++s)
        {
            const size_t len = size_t((0.11 + 0.15 * u(rng)) * kRate);
            const double* v = kVowels[int(u(rng) * 5) % 5];
            const double f = f0 * (0.8 + 0.4 * u(rng));
            // Three resonators (bandwidth 80, 100, 140 Hz) in cascade.
            double state[3][2] = {{0, 0}, {0, 0}, {0, 0}};
            double a1[3], a2[3];
            const double bw[3] = {80, 100, 140};
            for (int r = 0; r < 3; ++r)
            {
                const double rad = std::exp(-M_PI * bw[r] / kRate);
                a1[r] = -2.0 * rad * std::cos(2.0 * M_PI * v[r] * fFormants / kRate);
                a2[r] = rad * rad;
            }
            double phase = 0.0;
            for (size_t i = 0; i < len && t + i < n; ++i)
            {
                phase += f / kRate;
                double x = 0.02 * g(rng);  // breath
                if (phase >= 1.0)
                {
                    phase -= 1.0;
                    x += 1.0;
                }
                for (int r = 0; r < 3; ++r)
                {
                    const double y = x - a1[r] * state[r][0] - a2[r] * state[r][1];
                    state[r][1] = state[r][0];
                    state[r][0] = y;
                    x = y * (1.0 - a2[r]);
                }
                const double env = std::sin(M_PI * double(i) / double(len));
                out[t + i] = float(x * env);
            }
            t += len + size_t(0.02 * u(rng) * kRate);
        }
        t += size_t((dPauseMin + (dPauseMax - dPauseMin) * u(rng)) * kRate);
    }
    // Unit RMS over the samples within 30 dB of the loudest 20 ms.
    double dMax = 0.0, dSum = 0.0;
    std::vector<double> p;
    for (size_t a = 0; a + 320 <= n; a += 320)
    {
        double e = 0.0;
        for (size_t i = a; i < a + 320; ++i)
            e += double(out[i]) * out[i];
        p.push_back(e / 320.0);
        dMax = std::max(dMax, e / 320.0);
    }
    int nOn = 0;
    for (double e : p)
        if (e > dMax * 1e-3)
        {
            dSum += e;
            ++nOn;
        }
    const float fScale = float(1.0 / std::sqrt(dSum / std::max(1, nOn)));
    for (float& x : out)
        x *= fScale;
    return out;
}

// A room: direct sound after 1.5 ms, then a noise tail decaying by 60 dB in
// rt60, `seconds` long, unit energy.
std::vector<double> room(double rt60, double seconds, unsigned uSeed)
{
    std::mt19937 rng(uSeed);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> h(size_t(seconds * kRate), 0.0);
    const size_t d = size_t(0.0015 * kRate);
    h[d] = 1.0;
    for (size_t i = d + 1; i < h.size(); ++i)
        h[i] = 0.3 * g(rng) * std::pow(10.0, -3.0 * double(i - d) / (rt60 * kRate));
    double e = 0.0;
    for (double v : h)
        e += v * v;
    for (double& v : h)
        v /= std::sqrt(e);
    return h;
}

Signal convolve(const Signal& x, const std::vector<double>& h)
{
    Signal y(x.size(), 0.0f);
    for (size_t t = 0; t < x.size(); ++t)
    {
        if (x[t] == 0.0f)
            continue;
        for (size_t i = 0; i < h.size() && t + i < y.size(); ++i)
            y[t + i] += float(double(x[t]) * h[i]);
    }
    return y;
}

struct Scene
{
    Signal far, mic, echo;  // mic = echo + noise + near end
};

// Echo of the far end through the room at -26 dBFS, white noise 30 dB below
// the echo, and the near end (may be empty) at the echo's level.
Scene scene(const Signal& far, const std::vector<double>& h, const Signal& nearEnd, unsigned uSeed)
{
    Scene s;
    s.far = far;
    for (float& x : s.far)
        x *= 0.1f;
    s.echo = convolve(s.far, h);
    double e = 0.0;
    for (float v : s.echo)
        e += double(v) * v;
    const double dEcho = std::sqrt(e / double(s.echo.size()));
    std::mt19937 rng(uSeed);
    std::normal_distribution<double> g(0.0, 1.0);
    s.mic.resize(s.echo.size());
    for (size_t t = 0; t < s.mic.size(); ++t)
        s.mic[t] = s.echo[t] + float(0.0316 * dEcho * g(rng)) +
                   (t < nearEnd.size() ? float(0.1 * nearEnd[t]) : 0.0f);
    return s;
}

// --------------------------------------------------------------- the chains

class QualityGatesTest : public CoreRootTest
{
protected:
    tTovixAlgCoreConfig* settings(const std::string& text)
    {
        writeConfigFile("speechenh_icc.ini", text);
        return TovixAlgCoreConfigLoad("speechenh_icc.ini");
    }
    // The scene frame by frame through two analysis filterbanks (far end,
    // microphone), process(far, microphone, output) and the synthesis
    // filterbank; the output moved earlier by the pair's delay.
    template <typename F>
    Signal frames(const Signal& far, const Signal& mic, F process)
    {
        tTovixAlgCoreCommonFilterbankAnalysis* psFar = TovixAlgCoreCommonFilterbankAnalysisInit(
            psRoot, psRootProfiler, nullptr, "", "FbanaFar", "", 0, kFft, kShift, float(kRate), 1, 0);
        tTovixAlgCoreCommonFilterbankAnalysis* psMic = TovixAlgCoreCommonFilterbankAnalysisInit(
            psRoot, psRootProfiler, nullptr, "", "FbanaMic", "", 0, kFft, kShift, float(kRate), 1, 0);
        tTovixAlgCoreCommonFilterbankSynthesis* psOut = TovixAlgCoreCommonFilterbankSynthesisInit(
            psRoot, psRootProfiler, nullptr, "", "", "", 0, kFft, kFft, kShift, float(kRate), 1, 0);
        EXPECT_TRUE(psFar != nullptr && psMic != nullptr && psOut != nullptr);
        Signal out(mic.size() + kFft, 0.0f);
        if (psFar == nullptr || psMic == nullptr || psOut == nullptr)
            return Signal(mic.size(), 0.0f);
        std::vector<Cx> x(kK), y(kK), e(kK);
        Signal bufFar(kShift), bufMic(kShift);
        Cx* pX = x.data();
        Cx* pY = y.data();
        Cx* pE = e.data();
        float* pfFar = bufFar.data();
        float* pfMic = bufMic.data();
        for (size_t t = 0; t + kShift <= mic.size(); t += kShift)
        {
            std::copy(far.begin() + long(t), far.begin() + long(t + kShift), bufFar.begin());
            std::copy(mic.begin() + long(t), mic.begin() + long(t + kShift), bufMic.begin());
            TovixAlgCoreCommonFilterbankAnalysisProcess(psFar, &pfFar, &pX);
            TovixAlgCoreCommonFilterbankAnalysisProcess(psMic, &pfMic, &pY);
            process(pX, pY, pE);
            float* pfOut = out.data() + t;
            TovixAlgCoreCommonFilterbankSynthesisProcess(psOut, &pE, &pfOut);
        }
        TovixAlgCoreCommonFilterbankSynthesisFree(psOut);
        TovixAlgCoreCommonFilterbankAnalysisFree(psMic);
        TovixAlgCoreCommonFilterbankAnalysisFree(psFar);
        Signal aligned(mic.size(), 0.0f);
        for (size_t t = 0; t + (kFft - kShift) < mic.size(); ++t)
            aligned[t] = out[t + (kFft - kShift)];
        return aligned;
    }
    // The echo canceller at its defaults with a filter of `ms` and the extra
    // settings.
    Signal echoCanceller(const Scene& s, int ms, const std::string& extra = "")
    {
        tTovixAlgCoreConfig* psConfig = settings("ECImpRespLengthInMs = " + std::to_string(ms) + "\n" + extra);
        tTovixAlgCoreSpeechenhIccEchocanc* ps = TovixAlgCoreSpeechenhIccEchocancInit(
            psConfig, psRoot, psRootProfiler, float(kRate), kFft, kShift, kK, 1, 1);
        TovixAlgCoreConfigFree(psConfig);
        EXPECT_NE(ps, nullptr);
        if (ps == nullptr)
            return Signal(s.mic.size(), 0.0f);
        std::vector<float> rres(kK);
        float* pR = rres.data();
        T_BOOL bFlag = 0;
        Signal out = frames(s.far, s.mic, [&](Cx* pX, Cx* pY, Cx* pE) {
            TovixAlgCoreSpeechenhIccEchocancProcess(ps, &pY, &pX, &pE, &pR, &bFlag);
        });
        EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
        return out;
    }
    // The feedback estimation with the feedback canceller alone (subtraction
    // on, a filter of `ms`), the far end played as the loudspeaker signal.
    Signal feedbackCanceller(const Scene& s, int ms)
    {
        tTovixAlgCoreConfig* psConfig =
            settings("EnabledEchoCancellation = false\nActiveFCFcSubtraction = true\n"
                     "FCImpRespLengthInMilliSecondsLsp0ToMic0 = " + std::to_string(ms) + "\n");
        tTovixAlgCoreSpeechenhIccFeedbackest* ps =
            TovixAlgCoreSpeechenhIccFeedbackestInit(psRoot, psRootProfiler, psConfig, kFft, kK, float(kRate), kShift, 1, 1, 1);
        TovixAlgCoreConfigFree(psConfig);
        EXPECT_NE(ps, nullptr);
        if (ps == nullptr)
            return Signal(s.mic.size(), 0.0f);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestReset(ps), 0);
        std::vector<float> rfb(kK), recho(kK);
        std::vector<T_BOOL> flags(kK, 0);
        float* pRfb = rfb.data();
        float* pRecho = recho.data();
        T_BOOL bRemote = 0;
        Signal out = frames(s.far, s.mic, [&](Cx* pX, Cx* pY, Cx* pE) {
            Cx* pL = pX;
            Cx* pLu = pX;
            TovixAlgCoreSpeechenhIccFeedbackestProcess(ps, &pY, &pX, &pL, &pLu, &pRfb, &pRecho, &pE, &bRemote,
                                                       flags.data());
        });
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
        return out;
    }
    // The basic noise estimation with the recursive Wiener rule at their
    // defaults (the bench's "ours Wiener").
    Signal noiseReduction(const Signal& in)
    {
        tTovixAlgCoreCommonNoiseestBasic* psEst =
            TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "", 1, float(kRate), kK, kShift, 1);
        tTovixAlgCoreCommonNoiseredWienerRec* psWiener = TovixAlgCoreCommonNoiseredWienerRecInit(psRoot, kK, 1);
        EXPECT_TRUE(psEst != nullptr && psWiener != nullptr);
        if (psEst == nullptr || psWiener == nullptr)
            return Signal(in.size(), 0.0f);
        Signal out = frames(in, in, [&](Cx*, Cx* pY, Cx* pE) {
            TovixAlgCoreCommonNoiseestBasicProcessComplex(psEst, &pY);
            std::copy(pY, pY + kK, pE);
            TovixAlgCoreCommonNoiseredWienerRecProcess(psWiener, &pE, psEst->ppfSmoothedMag, psEst->ppfNoiseEstMag);
        });
        TovixAlgCoreCommonNoiseredWienerRecFree(psWiener);
        TovixAlgCoreCommonNoiseestBasicFree(psEst);
        return out;
    }
};

// ----------------------------------------------------------------- measures

constexpr size_t kBlock = kRate / 10;  // 100 ms

// Echo-only ERLE over [t0, t1) s: the echo over what is left of it in the
// output (the output less the microphone's other parts), over the blocks
// whose echo lies within 20 dB of the active level (the 90th percentile).
double erle(const Scene& s, const Signal& out, double t0, double t1)
{
    const size_t nb = s.mic.size() / kBlock;
    std::vector<double> echo(nb, 0.0), resid(nb, 0.0);
    for (size_t b = 0; b < nb; ++b)
        for (size_t t = b * kBlock; t < (b + 1) * kBlock; ++t)
        {
            const double r = double(out[t]) - (double(s.mic[t]) - s.echo[t]);
            echo[b] += double(s.echo[t]) * s.echo[t];
            resid[b] += r * r;
        }
    std::vector<double> sorted(echo);
    std::sort(sorted.begin(), sorted.end());
    const double dActive = sorted[sorted.size() * 9 / 10];
    double num = 0.0, den = 0.0;
    for (size_t b = size_t(t0 * 10.0); b < nb && double(b) < t1 * 10.0 - 1e-9; ++b)
        if (echo[b] > dActive * 0.01)
        {
            num += echo[b];
            den += resid[b];
        }
    return den > 0.0 ? 10.0 * std::log10(num / den) : NAN;
}

const double kCarRt60 = 0.16, kCarLength = 0.12;
const int kMatchedMs = 128;

// The car's room cut to 24 ms with a half-Hann fade over its second half.
std::vector<double> shortRoom()
{
    std::vector<double> h = room(kCarRt60, 0.024, 5u);
    const size_t half = h.size() / 2;
    for (size_t i = half; i < h.size(); ++i)
        h[i] *= 0.5 * (1.0 + std::cos(M_PI * double(i - half) / double(h.size() - half)));
    return h;
}

// ------------------------------------------------------------------- gates

// Steady echo-only ERLE of the echo canceller with the filter matched to
// the room (the last 5 s of 12 s of single talk), and during 2 s of a
// near-end talker at the echo's level (gate of the bench: 15 dB).
TEST_F(QualityGatesTest, EchoCancellerAtTheMatchedLengthInSingleAndDoubleTalk)
{
    const std::vector<double> h = room(kCarRt60, kCarLength, 5u);
    const Scene single = scene(talker(12.0, 1u, 120.0, 1.0, 0.3, 0.8), h, {}, 7u);
    const double dSteady = erle(single, echoCanceller(single, kMatchedMs), 7.0, 12.0);
    Signal nearEnd(size_t(12 * kRate), 0.0f);
    const Signal other = talker(2.0, 3u, 210.0, 1.18, 2.0, 2.0);
    std::copy(other.begin(), other.end(), nearEnd.begin() + 8 * kRate);
    const Scene doubleTalk = scene(talker(12.0, 1u, 120.0, 1.0, 0.3, 0.8), h, nearEnd, 7u);
    const double dDoubleTalk = erle(doubleTalk, echoCanceller(doubleTalk, kMatchedMs), 8.0, 10.0);
    std::printf("echo canceller, %d ms filter in a %.0f ms room: steady echo-only ERLE %.1f dB, during double talk "
                "%.1f dB\n",
                kMatchedMs, 1000.0 * kCarLength, dSteady, dDoubleTalk);
    EXPECT_GE(dSteady, 25.0);
    EXPECT_GE(dDoubleTalk, 15.0);
}

// A filter of twice the room's length keeps at least 90 % of the matched
// filter's ERLE in dB (20 s of single talk, from 12 s on; the bench measures
// from 14 to 24 s).
TEST_F(QualityGatesTest, EchoCancellerWithTwiceTheMatchedLength)
{
    const std::vector<double> h = room(kCarRt60, kCarLength, 5u);
    const Scene s = scene(talker(20.0, 1u, 120.0, 1.0, 0.3, 0.8), h, {}, 7u);
    const double dMatched = erle(s, echoCanceller(s, kMatchedMs), 12.0, 20.0);
    const double dTwice = erle(s, echoCanceller(s, 2 * kMatchedMs), 12.0, 20.0);
    std::printf("echo canceller: echo-only ERLE %.1f dB with %d ms, %.1f dB (%.0f %%) with %d ms\n", dMatched,
                kMatchedMs, dTwice, 100.0 * dTwice / dMatched, 2 * kMatchedMs);
    EXPECT_GE(dTwice, 0.9 * dMatched);
}

// The echo path changes at 10 s (another room of the same kind) while the
// far end talks on: with the hard room-change reaction off the canceller is
// back at 20 dB (echo-only ERLE over 0.5 s) within 8 s of the change.
TEST_F(QualityGatesTest, EchoCancellerReadaptsAfterAPathChangeWithoutTheHardReaction)
{
    const Signal far = talker(24.0, 1u, 120.0, 1.0, 0.3, 0.8);
    Scene s = scene(far, room(kCarRt60, kCarLength, 5u), {}, 7u);
    const Scene other = scene(far, room(kCarRt60, kCarLength, 6u), {}, 7u);
    const size_t change = size_t(10 * kRate);
    for (size_t t = change; t < s.mic.size(); ++t)
    {
        s.mic[t] += other.echo[t] - s.echo[t];
        s.echo[t] = other.echo[t];
    }
    const Signal out = echoCanceller(s, kMatchedMs, "ActiveECHardRoomChangeDetection = false\n");
    const double dBefore = erle(s, out, 5.0, 10.0);
    double dBack = NAN;
    for (double t = 10.0; t + 0.5 <= 24.0 + 1e-9; t += 0.1)
        if (erle(s, out, t, t + 0.5) >= 20.0)
        {
            dBack = t - 10.0;
            break;
        }
    std::printf("echo canceller, hard reaction off: %.1f dB before the path change, back at 20 dB %.1f s after it\n",
                dBefore, dBack);
    EXPECT_GE(dBefore, 25.0);
    EXPECT_LE(dBack, 8.0);
}

// A far end with pauses of 1 to 4 s: the lowest echo-only ERLE over 5 s
// windows from 10 s to the end of 40 s stays at 20 dB or more (bench: the
// same over 60 s).
// The same in a 24 ms room with the default 30 ms filter (the bench's short
// room).
TEST_F(QualityGatesTest, EchoCancellerHoldsOverPauses)
{
    for (const int iShort : {0, 1})
    {
        const std::vector<double> h = iShort ? shortRoom() : room(kCarRt60, kCarLength, 5u);
        const Scene s = scene(talker(40.0, 9u, 120.0, 1.0, 1.0, 4.0), h, {}, 11u);
        const int ms = iShort ? 30 : kMatchedMs;
        const Signal out = echoCanceller(s, ms);
        double dLowest = INFINITY;
        for (double t = 10.0; t + 5.0 <= 40.0 + 1e-9; t += 1.0)
        {
            const double v = erle(s, out, t, t + 5.0);
            if (!std::isnan(v))
                dLowest = std::min(dLowest, v);
        }
        std::printf("echo canceller over pauses, %d ms filter in a %.0f ms room: lowest echo-only ERLE over 5 s "
                    "%.1f dB\n",
                    ms, 1000.0 * double(h.size()) / kRate, dLowest);
        EXPECT_GE(dLowest, 20.0) << ms;
    }
}

// The feedback canceller with a short filter (30 ms) on the far end through
// a 24 ms room, 60 s of speech with pauses of 1 to 4 s (it converges
// slowly): steady echo-only ERLE over the last third of at least 15 dB
// (before the normalisation's collapse was mended it held 6 dB on the
// bench's scene).
TEST_F(QualityGatesTest, FeedbackCancellerWithAShortFilter)
{
    const std::vector<double> h = shortRoom();
    const Scene s = scene(talker(60.0, 9u, 120.0, 1.0, 1.0, 4.0), h, {}, 13u);
    const double dSteady = erle(s, feedbackCanceller(s, 30), 40.0, 60.0);
    std::printf("feedback canceller, 30 ms filter in a 24 ms room: steady echo-only ERLE %.1f dB\n", dSteady);
    EXPECT_GE(dSteady, 15.0);
}

// The noise reduction (basic noise estimation, recursive Wiener rule) on the
// talker with white noise at 5 dB: the noise removed in the pauses (from 1 s
// on) and the speech distortion on the clean talker (output minus input
// over the input in the active segments; bench: 8.9 dB and -22.0 dB on
// espeak-ng speech, measured here 9.0 and -17.6 dB; the rule's floor of 9 dB
// caps the first).
TEST_F(QualityGatesTest, NoiseReductionRemovesNoiseInPausesAndKeepsTheSpeech)
{
    const Signal clean = [] {
        Signal x = talker(8.0, 21u, 120.0, 1.0, 0.5, 1.2);
        for (float& v : x)
            v *= 0.05f;
        return x;
    }();
    std::mt19937 rng(23u);
    std::normal_distribution<double> g(0.0, 1.0);
    Signal noisy(clean.size());
    const double dNoise = 0.05 * std::pow(10.0, -5.0 / 20.0);
    for (size_t t = 0; t < clean.size(); ++t)
        noisy[t] = clean[t] + float(dNoise * g(rng));
    const Signal out = noiseReduction(noisy);
    const Signal outClean = noiseReduction(clean);
    // 20 ms segments: pauses (clean 50 dB below its loudest) and active ones
    // (within 30 dB of it).
    const size_t seg = kRate / 50;
    std::vector<double> p;
    for (size_t a = 0; a + seg <= clean.size(); a += seg)
    {
        double e = 0.0;
        for (size_t t = a; t < a + seg; ++t)
            e += double(clean[t]) * clean[t];
        p.push_back(e);
    }
    const double dMax = *std::max_element(p.begin(), p.end());
    double pin = 0.0, pout = 0.0, pc = 0.0, pe = 0.0;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t t = i * seg; t < (i + 1) * seg; ++t)
        {
            if (p[i] < dMax * 1e-5 && t >= size_t(kRate))
            {
                pin += double(noisy[t]) * noisy[t];
                pout += double(out[t]) * out[t];
            }
            if (p[i] > dMax * 1e-3)
            {
                const double e = double(outClean[t]) - clean[t];
                pc += double(clean[t]) * clean[t];
                pe += e * e;
            }
        }
    const double dPauses = 10.0 * std::log10(pin / pout);
    const double dDistortion = 10.0 * std::log10(pe / pc);
    std::printf("noise reduction, white noise at 5 dB: %.1f dB removed in the pauses, speech distortion %.1f dB\n",
                dPauses, dDistortion);
    EXPECT_GE(dPauses, 8.0);
    EXPECT_LE(dDistortion, -15.0);
}

}  // namespace
