// Residual feedback estimation: the path model in closed form, the line-fit
// arithmetic against numpy, the T60 and pre-delay guards, and the adaptive
// estimation on synthetic canceller responses.
#include "core/speechenh/icc/feedbackest/residual_feedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "feedbcanc_fixture.h"
#include "test_support.h"

namespace
{

const float kFs = 16000.0f;
const int kF = 64;
const int kFft = 256;

class ResidualFeedbackTest : public IccConfigFolderTest
{
protected:
    void writePar(int l, int m, const std::string& text)
    {
        char name[128];
        std::snprintf(name, sizeof name, "parameters/residual_feedback_lsp%d_mic%d.par", l, m);
        writeFileBytes(m_folder + name, text);
    }
    // A path file with one pre-delay and per-subband levels and T60s.
    void writePath(int l, int m, double predelayMs, const std::vector<double>& db, const std::vector<double>& t60)
    {
        std::ostringstream s;
        s << "% feedback path, measured\r\nPre Delay = " << predelayMs << "\r\n";
        for (size_t k = 0; k < db.size(); ++k)
            s << "Coupling Factor " << k << " = " << db[k] << "\r\n";
        for (size_t k = 0; k < t60.size(); ++k)
            s << "ReverberationTime" << k << " = " << t60[k] << "\r\n";
        writePar(l, m, s.str());
    }
    tTovixAlgCoreSpeechenhIccResidualFeedback* make(const tTovixAlgCoreConfig* psConfig, int K, int M, int L,
                                                    const tTovixAlgCoreComplex* const* const* const* resp = nullptr,
                                                    const T_INT* const* len = nullptr)
    {
        return TovixAlgCoreSpeechenhIccResidualFeedbackInit(psConfig, psRoot, psRootProfiler, resp, len, kFft, K, kFs,
                                                            kF, L, M, L);
    }
};

double decayOf(double t60Ms)
{
    return std::pow(10.0, -3000.0 * kF / (t60Ms * kFs));
}

// An impulse in loudspeaker l at frame n0 reaches microphone m as
// c * D^(n - n0 - p) from frame n0 + p on; a constant magnitude x settles at
// c * x / (1 - D).  Two loudspeakers sum.
TEST_F(ResidualFeedbackTest, ModelFollowsTheClosedFormOfImpulseAndSteadyState)
{
    const int K = 3, M = 2, L = 2;
    // Path (l, m): pre-delay, levels, T60 per subband.
    writePath(0, 0, 20.0, {-10, -20, -30}, {80, 150, 300});
    writePath(0, 1, 0.0, {-6, -12, -40}, {50, 100, 200});
    writePath(1, 0, 44.0, {-15, -25, -35}, {120, 120, 120});
    writePath(1, 1, 8.0, {-3, -3, -3}, {400, 60, 90});
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = make(nullptr, K, M, L);
    ASSERT_NE(ps, nullptr);
    const int p[2][2] = {{int(20.0 / 1000 / kF * kFs), 0}, {int(44.0 / 1000 / kF * kFs), int(8.0 / 1000 / kF * kFs)}};
    const double db[2][2][3] = {{{-10, -20, -30}, {-6, -12, -40}}, {{-15, -25, -35}, {-3, -3, -3}}};
    const double t60[2][2][3] = {{{80, 150, 300}, {50, 100, 200}}, {{120, 120, 120}, {400, 60, 90}}};
    for (int l = 0; l < L; ++l)
        for (int m = 0; m < M; ++m)
        {
            EXPECT_EQ(ps->ppiPredelay[l][m], p[l][m]);
            for (int k = 0; k < K; ++k)
            {
                EXPECT_NEAR(ps->pppfCouplingFactor[l][m][k], std::pow(10.0, db[l][m][k] / 20), 1e-6);
                EXPECT_NEAR(ps->pppfDecayConstant[l][m][k], decayOf(t60[l][m][k]), 1e-6);
            }
        }
    // Impulse in loudspeaker 0 at frame 3 (magnitude |re| + |im| = 1.5),
    // loudspeaker 1 silent.
    Spectra x(L, K);
    RealRows out(M, K);
    const int n0 = 3;
    for (int n = 0; n < 60; ++n)
    {
        for (int k = 0; k < K; ++k)
            x.data[0][k] = n == n0 ? tTovixAlgCoreComplex{1.0f, -0.5f} : tTovixAlgCoreComplex{0.0f, 0.0f};
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, x.ptr(), out.ptr());
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
            {
                const int lag = n - n0 - p[0][m];
                const float c = ps->pppfCouplingFactor[0][m][k], D = ps->pppfDecayConstant[0][m][k];
                const double ref = lag < 0 ? 0.0 : 1.5 * double(c) * std::pow(double(D), lag);
                EXPECT_NEAR(out.data[m][k], ref, 1e-5 * std::max(ref, 1e-30)) << n << " " << m << " " << k;
            }
    }
    // Constant magnitudes in both loudspeakers: the steady state.
    ASSERT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackReset(ps), 0);
    const float mag[2] = {2.0f, 0.25f};
    for (int n = 0; n < 3000; ++n)
    {
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
                x.data[l][k] = tTovixAlgCoreComplex{-mag[l] * 0.5f, mag[l] * 0.5f};
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, x.ptr(), out.ptr());
    }
    for (int m = 0; m < M; ++m)
        for (int k = 0; k < K; ++k)
        {
            double ref = 0;
            for (int l = 0; l < L; ++l)
                ref += double(ps->pppfCouplingFactor[l][m][k]) * mag[l] / (1.0 - ps->pppfDecayConstant[l][m][k]);
            EXPECT_NEAR(out.data[m][k], ref, 1e-5 * ref) << m << " " << k;
        }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
}

TEST_F(ResidualFeedbackTest, WithoutFilesEveryPathGetsTheDefaultsAndAWarning)
{
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = make(nullptr, 5, 2, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("could not be opened. Use default settings.", TOVIX_MESSAGE_WARNING), 6)
        << messages.dump();
    EXPECT_TRUE(messages.contains("Parameter file 'residual_feedback_lsp2_mic1.par' could not be opened."));
    EXPECT_FALSE(ps->bEnabledParameterEstimation);
    for (int l = 0; l < 3; ++l)
    {
        EXPECT_EQ(ps->piMaxPreDelayPerLsp[l], int(10.0 / 1000 / kF * kFs) + 1);
        for (int m = 0; m < 2; ++m)
        {
            EXPECT_EQ(ps->ppiPredelay[l][m], int(10.0 / 1000 / kF * kFs));
            for (int k = 0; k < 5; ++k)
            {
                EXPECT_FLOAT_EQ(ps->pppfCouplingFactor[l][m][k], 0.1f);
                EXPECT_NEAR(ps->pppfDecayConstant[l][m][k], decayOf(100.0), 1e-7);
            }
        }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
}

// Pseudo-inverse and line fit against numpy; the T60 correction against the
// decay constant of m * T60 + a.
TEST_F(ResidualFeedbackTest, FitArithmeticMatchesNumpy)
{
    const int n = 12, K = 3, P = 7;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.01f, 3.0f);
    std::vector<std::vector<float>> sm(n, std::vector<float>(K));
    std::vector<const float*> rows(n);
    for (int f = 0; f < n; ++f)
    {
        for (int k = 0; k < K; ++k)
            sm[f][k] = u(rng);
        rows[f] = sm[f].data();
    }
    std::vector<float> pinvData(2 * 10);
    float* pinv[2] = {pinvData.data(), pinvData.data() + 10};
    std::ostringstream args;
    for (int f = 0; f < n; ++f)
        args << " " << sm[f][1];
    const std::string script =
        "import sys, numpy as np\n"
        "y = np.array([float(v) for v in sys.argv[1:]])\n"
        "for P in range(2, 11):\n"
        "    A = np.array([[1.0, i] for i in range(P)])\n"
        "    print(' '.join('%.12g' % v for v in np.linalg.pinv(A).ravel()))\n"
        "for f0 in (0, 2, 5):\n"
        "    c = np.polyfit(np.arange(7), np.log10(y[f0:f0 + 7]), 1)\n"
        "    print('%.12g %.12g' % (c[1], c[0]))\n";
    std::istringstream res(runPythonScript(script, m_folder + "rf_fit.py", args.str()));
    for (int p = 2; p <= 10; ++p)
    {
        TovixAlgCoreSpeechenhIccResidualFeedbackPinvObservationMatrix(pinv, p);
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < p; ++i)
            {
                double ref = 0;
                ASSERT_TRUE(res >> ref);
                EXPECT_NEAR(pinv[r][i], ref, 1e-6) << p << " " << r << " " << i;
            }
    }
    TovixAlgCoreSpeechenhIccResidualFeedbackPinvObservationMatrix(pinv, P);
    float data[10], result[2];
    for (int f0 : {0, 2, 5})
    {
        double b = 0, a = 0;
        ASSERT_TRUE(res >> b >> a);
        TovixAlgCoreSpeechenhIccResidualFeedbackLineFit(rows.data(), data, pinv, result, f0, n, P, 1);
        EXPECT_NEAR(result[0], b, 1e-5) << f0;
        EXPECT_NEAR(result[1], a, 1e-5) << f0;
    }
    // Beyond n the previous point repeats; a start at or beyond n uses the
    // last frame only; zeros are floored before the logarithm.
    TovixAlgCoreSpeechenhIccResidualFeedbackLineFit(rows.data(), data, pinv, result, 9, n, P, 0);
    for (int i = 3; i < P; ++i)
        EXPECT_EQ(data[i], data[2]);
    for (int f0 : {n, n + 5})
    {
        TovixAlgCoreSpeechenhIccResidualFeedbackLineFit(rows.data(), data, pinv, result, f0, n, P, 2);
        EXPECT_NEAR(result[0], std::log10(sm[n - 1][2]), 1e-5);
        EXPECT_NEAR(result[1], 0.0, 1e-6);
    }
    for (int f = 0; f < n; ++f)
        sm[f][0] = f < 4 ? 0.0f : 1.0f;
    TovixAlgCoreSpeechenhIccResidualFeedbackLineFit(rows.data(), data, pinv, result, 2, n, P, 0);
    EXPECT_TRUE(std::isfinite(result[0]) && std::isfinite(result[1]));
    EXPECT_NEAR(data[0], -15.0, 1e-5);

    struct Case
    {
        double t60, a, m;
    } cases[] = {{100, 0, 1}, {100, 10, 2}, {250, -20, 1}, {40, 5, 0.5}, {300, 0, 1.5}};
    for (const Case& c : cases)
    {
        const float D = float(decayOf(c.t60));
        const double ref = decayOf(c.m * double(D == 0 ? 0 : -3000.0 * kF / (std::log10(double(D)) * kFs)) + c.a);
        EXPECT_NEAR(TovixAlgCoreSpeechenhIccResidualFeedbackOverestimateDecay(D, kF, kFs, float(c.a), float(c.m)),
                    ref, 1e-5 * ref)
            << c.t60 << " " << c.a << " " << c.m;
    }
    // Settings and smoothing constants convert both ways.
    const float a = TovixAlgCoreSpeechenhIccResidualFeedbackSettingToSmoothing(30.0f, kFs, kFft);
    EXPECT_NEAR(a, 1.0 - std::pow(10.0, -30.0 / 10000 * kFs / kFft), 1e-7);
    EXPECT_NEAR(TovixAlgCoreSpeechenhIccResidualFeedbackSmoothingToSetting(a, kFs, kFft), 30.0, 1e-3);
}

// The steering comparison 10^x > limit decides as the single-precision
// power does, at the ties (the power itself and its neighbouring floats as
// limits) as well as far from them, over the range the fits give and
// beyond it (overflow, underflow, NaN, infinities).
TEST(ResidualFeedbackPow10, ComparisonMatchesThePowerAtAndAroundTies)
{
    auto exact = [](float x, float fLimit) { return std::exp2(x * 3.32192809488736234787f) > fLimit; };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> ux(-35.0f, 35.0f);
    std::uniform_real_distribution<float> ur(-2e-3f, 2e-3f);
    long iChecked = 0;
    for (int n = 0; n < 200000; ++n)
    {
        // Intercepts and slopes of the fits lie within a few decades; a
        // quarter of the draws spans the whole range of the estimate.
        const float x = n % 4 == 0 ? ux(rng) : ux(rng) / 10.0f;
        const float p = std::exp2(x * 3.32192809488736234787f);
        const float limits[] = {p,
                                std::nextafter(p, 0.0f),
                                std::nextafter(p, 3.0e38f),
                                p * (1.0f + ur(rng)),
                                p * (1.0f + 50.0f * ur(rng)),
                                p * 0.99f};
        for (float fLimit : limits)
        {
            ASSERT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackPow10Exceeds(x, fLimit), exact(x, fLimit))
                << x << " " << fLimit;
            ++iChecked;
        }
    }
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const float xs[] = {0.0f, -0.0f, 30.0f, 30.2f, 38.5f, 40.0f, -30.0f, -30.2f, -45.0f, -50.0f, nan, inf, -inf};
    const float lims[] = {0.0f, -1.0f, 1.0f, 1e-30f, 1e30f, 1e-40f, 3.0e38f, nan, inf, -inf};
    for (float x : xs)
        for (float fLimit : lims)
            EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackPow10Exceeds(x, fLimit), exact(x, fLimit))
                << x << " " << fLimit;
    EXPECT_GT(iChecked, 1000000);
}

// A T60 at or below zero in a file, or a correction that drives it there,
// is held at one frame: every decay constant stays below 1 and the estimate
// stays finite.
TEST_F(ResidualFeedbackTest, DecayConstantsStayBelowOneForShortOrNegativeT60)
{
    const int K = 4;
    writePath(0, 0, 10.0, {0, 0, 0, 0}, {-50, 0, 2, 100});
    tTovixAlgCoreConfig* psIni =
        loadIni("ResFeedbOverestFixedT60Additive = -20\r\nResFeedbOverestFixedT60Multiplicative = 1\r\n");
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = make(psIni, K, 1, 1);
    ASSERT_NE(ps, nullptr);
    // Subbands 0..2 are held (-50, 0, 2 ms); 100 - 20 = 80 ms stays.
    EXPECT_EQ(messages.count("(Lsp, Mic) = (0, 0): 3 reverberation times", TOVIX_MESSAGE_WARNING), 1)
        << messages.dump();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(ps->pppfDecayConstant[0][0][k], 1e-3, 1e-9);
    EXPECT_NEAR(ps->pppfDecayConstant[0][0][3], decayOf(80.0), 1e-6);
    Spectra x(1, K);
    RealRows out(1, K);
    for (int n = 0; n < 20000; ++n)
    {
        for (int k = 0; k < K; ++k)
            x.data[0][k] = tTovixAlgCoreComplex{1.0f, 0.0f};
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, x.ptr(), out.ptr());
    }
    for (int k = 0; k < K; ++k)
        EXPECT_TRUE(std::isfinite(out.data[0][k]) && out.data[0][k] < 10.0f) << k;
    // The same hold acts on the conversion the tab uses.
    EXPECT_LT(TovixAlgCoreSpeechenhIccResidualFeedbackOverestimateDecay(float(decayOf(30)), kF, kFs, -40.0f, 1.0f),
              1.0f);
    EXPECT_LT(TovixAlgCoreSpeechenhIccResidualFeedbackOverestimateDecay(float(decayOf(30)), kF, kFs, 0.0f, -1.0f),
              1.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
    TovixAlgCoreConfigFree(psIni);
}

// Reverberation times and coupling factors far beyond any real path are
// bounded (60 s, +60 dB) with a warning naming the first key, its value and
// the value used: an unbounded T60 gave a decay constant of exactly 1 in
// single precision, so the path's state never decayed.
TEST_F(ResidualFeedbackTest, HugeReverberationTimesAndCouplingFactorsAreBounded)
{
    const int K = 3;
    writePar(0, 0,
             "Reverberation Time 0 = 1e30\r\nReverberationTime1 = 1e6\r\nReverberationTime2 = 100\r\n"
             "Coupling Factor 0 = 0\r\nCouplingFactor1 = 1e3\r\nCouplingFactor2 = 80\r\n");
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = make(nullptr, K, 1, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("residual_feedback_lsp0_mic0.par': ReverberationTime0 = 1e+30 ms is too large. "
                                  "Using 60000 ms (2 reverberation times in all).",
                                  TOVIX_MESSAGE_WARNING))
        << messages.dump();
    EXPECT_TRUE(messages.contains("residual_feedback_lsp0_mic0.par': CouplingFactor1 = 1000 dB is too large. "
                                  "Using 60 dB (2 coupling factors in all).",
                                  TOVIX_MESSAGE_WARNING))
        << messages.dump();
    const double dBound = decayOf(60000.0);
    ASSERT_LT(dBound, 1.0);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_LT(ps->pppfDecayConstant[0][0][k], 1.0f) << k;
        EXPECT_NEAR(ps->pppfDecayConstant[0][0][k], dBound, 1e-7) << k;
    }
    EXPECT_NEAR(ps->pppfDecayConstant[0][0][2], decayOf(100.0), 1e-6);
    EXPECT_FLOAT_EQ(ps->pppfCouplingFactor[0][0][0], 1.0f);
    EXPECT_FLOAT_EQ(ps->pppfCouplingFactor[0][0][1], 1000.0f);
    EXPECT_FLOAT_EQ(ps->pppfCouplingFactor[0][0][2], 1000.0f);
    // After the loudspeaker falls silent the state decays again.
    Spectra x(1, K);
    RealRows out(1, K);
    std::vector<float> peak(K, 0.0f);
    for (int n = 0; n < 200; ++n)
    {
        for (int k = 0; k < K; ++k)
            x.data[0][k] = tTovixAlgCoreComplex{n < 100 ? 1.0f : 0.0f, 0.0f};
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, x.ptr(), out.ptr());
        for (int k = 0; k < K; ++k)
        {
            ASSERT_TRUE(std::isfinite(out.data[0][k])) << n << " " << k;
            peak[k] = std::max(peak[k], out.data[0][k]);
        }
    }
    for (int k = 0; k < K; ++k)
        EXPECT_LT(out.data[0][k], peak[k]) << k;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
}

// A file's pre-delay sizes the history: it is limited to 1000 ms; a pre-delay
// raised between frames beyond the history reads its oldest row.
TEST_F(ResidualFeedbackTest, PredelaysAreLimitedAndAlwaysInsideTheHistory)
{
    const int K = 2;
    writePath(0, 0, 1e9, {0, 0}, {100, 100});
    writePath(1, 0, 4.0, {0, 0}, {100, 100});
    writePar(1, 1, "PreDelay = banana\r\n");
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = make(nullptr, K, 2, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("residual_feedback_lsp0_mic0.par': PreDelay = 1e+09 ms is too large. Using 1000 ms.",
                                  TOVIX_MESSAGE_WARNING))
        << messages.dump();
    EXPECT_TRUE(messages.contains("residual_feedback_lsp1_mic1.par': PreDelay is not a number. Using 10 ms.",
                                  TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(ps->ppiPredelay[0][0], 250);
    EXPECT_EQ(ps->piMaxPreDelayPerLsp[0], 251);
    EXPECT_EQ(ps->ppiPredelay[1][0], 1);
    EXPECT_EQ(ps->ppiPredelay[1][1], 2);
    EXPECT_EQ(ps->piMaxPreDelayPerLsp[1], 3);
    // A tab raises every pre-delay far beyond the history (and below 0).
    ps->ppiPredelay[1][0] = 1000;
    ps->ppiPredelay[1][1] = -7;
    Spectra x(2, K);
    RealRows out(2, K);
    std::vector<float> in1;
    for (int n = 0; n < 10; ++n)
    {
        const float v = float(n + 1);
        in1.push_back(v);
        for (int k = 0; k < K; ++k)
            x.data[1][k] = tTovixAlgCoreComplex{v, 0.0f};
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, x.ptr(), out.ptr());
    }
    // Microphone 1 from loudspeaker 1 with p = 0: the recursion on the current
    // magnitudes; microphone 0 with p = H - 1 = 2.
    double s0 = 0, s1 = 0;
    const double D = ps->pppfDecayConstant[1][0][0];
    for (int n = 0; n < 10; ++n)
    {
        s0 = s0 * D + (n >= 2 ? in1[n - 2] : 0.0);
        s1 = s1 * D + double(ps->pppfCouplingFactor[1][1][0]) * in1[n];
    }
    // Loudspeaker 0 is silent, so microphone m carries loudspeaker 1 only.
    EXPECT_NEAR(out.data[0][0], s0, 1e-5 * s0);
    EXPECT_NEAR(out.data[1][0], s1, 1e-5 * s1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
}

TEST_F(ResidualFeedbackTest, InitLimitsAreWarnedAboutWithTheValueUsed)
{
    tTovixAlgCoreConfig* psIni = loadIni(
        "ResFeedbNumUpdatedSubbandsPerFrameAndIr = 500\r\n"
        "ResFeedbNumLineFittingPointsMax = 1\r\n"
        "ResFeedbNumLineFittingPoints = 6\r\n"
        "ResFeedbOverestAdaptPredlayAdditive = 5\r\n"
        "ResFeedbMixweightFixedPredelay = 3\r\n"
        "ResFeedbEnabledParameterEstimation = 1\r\n");
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = make(psIni, 9, 1, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("Reset to number of subbands (9).", TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_TRUE(messages.contains("Reset to the maximum value (2).", TOVIX_MESSAGE_WARNING));
    EXPECT_TRUE(messages.contains("Pre-delay overestimation cannot be larger than 0 ms. Reset to 0."));
    EXPECT_TRUE(messages.contains("Feedback model parameters cannot be estimated adaptively"));
    EXPECT_EQ(ps->iNumUpdatedSubbandsPerFrameAndIr, 9);
    EXPECT_EQ(ps->iNumLineFittingPoints, 2);
    EXPECT_EQ(ps->fOverestAdaptPredelayAdditive, 0.0f);
    EXPECT_EQ(ps->fMixweightFixedPredelay, 1.0f);
    EXPECT_EQ(ps->fMixweightAdaptPredelay, 0.0f);
    EXPECT_FALSE(ps->bEnabledParameterEstimation);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
    TovixAlgCoreConfigFree(psIni);
}

// Synthetic canceller responses: per subband a known peak lag, intercept and
// decay after the peak.
struct SyntheticResponses
{
    SyntheticResponses(int M, int L, int n, int K)
        : data(size_t(M * L * n), std::vector<tTovixAlgCoreComplex>(size_t(K))), len(size_t(M), std::vector<T_INT>(L, n))
    {
        frames.resize(size_t(M * L));
        paths.resize(size_t(M));
        for (int m = 0; m < M; ++m)
        {
            for (int l = 0; l < L; ++l)
            {
                auto& fr = frames[size_t(m * L + l)];
                for (int f = 0; f < n; ++f)
                    fr.push_back(data[size_t((m * L + l) * n + f)].data());
            }
            for (int l = 0; l < L; ++l)
                paths[m].push_back(frames[size_t(m * L + l)].data());
            top.push_back(paths[m].data());
            lenRows.push_back(len[m].data());
        }
    }
    const tTovixAlgCoreComplex* const* const* const* resp() const
    {
        return reinterpret_cast<const tTovixAlgCoreComplex* const* const* const*>(top.data());
    }
    const T_INT* const* lengths() const { return lenRows.data(); }
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<std::vector<T_INT>> len;
    std::vector<std::vector<tTovixAlgCoreComplex*>> frames;
    std::vector<std::vector<tTovixAlgCoreComplex**>> paths;
    std::vector<tTovixAlgCoreComplex***> top;
    std::vector<const T_INT*> lenRows;
};

// Fixed weights 1 (the defaults): whatever the estimation does, the applied
// parameters are the fixed ones exactly.
TEST_F(ResidualFeedbackTest, WithFixedWeightsTheAppliedParametersAreTheFixedOnes)
{
    const int K = 8, M = 1, L = 2, n = 10;
    SyntheticResponses r(M, L, n, K);
    std::mt19937 rng(3);
    std::normal_distribution<float> g;
    for (auto& row : r.data)
        for (auto& c : row)
            c = tTovixAlgCoreComplex{g(rng), g(rng)};
    writePath(0, 0, 12.0, std::vector<double>(K, -12), std::vector<double>(K, 90));
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = make(nullptr, K, M, L, r.resp(), r.lengths());
    ASSERT_NE(ps, nullptr);
    ASSERT_TRUE(ps->bEnabledParameterEstimation);
    Spectra x(L, K);
    RealRows out(M, K);
    for (int frame = 0; frame < 50; ++frame)
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, x.ptr(), out.ptr());
    for (int l = 0; l < L; ++l)
        for (int m = 0; m < M; ++m)
        {
            EXPECT_EQ(ps->ppiPredelay[l][m], ps->ppiPredelayFixed[l][m]);
            for (int k = 0; k < K; ++k)
            {
                EXPECT_EQ(ps->pppfCouplingFactor[l][m][k], ps->pppfCouplingFactorFixed[l][m][k]);
                EXPECT_EQ(ps->pppfDecayConstant[l][m][k], ps->pppfDecayConstantFixed[l][m][k]);
            }
        }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
}

// Estimation enabled but inactive: the fixed tables are copied every frame;
// a fixed pre-delay raised beyond the history still reads its oldest row.
TEST_F(ResidualFeedbackTest, InactiveEstimationCopiesFixedTablesInsideTheHistory)
{
    const int K = 4, M = 1, L = 1, n = 6;
    SyntheticResponses r(M, L, n, K);
    writePath(0, 0, 8.0, std::vector<double>(K, 0), std::vector<double>(K, 100));
    tTovixAlgCoreConfig* psIni = loadIni("ResFeedbActiveParameterEstimation = 0\r\n");
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = make(psIni, K, M, L, r.resp(), r.lengths());
    ASSERT_NE(ps, nullptr);
    ASSERT_TRUE(ps->bEnabledParameterEstimation);
    ASSERT_EQ(ps->piMaxPreDelayPerLsp[0], 3);
    ps->ppiPredelayFixed[0][0] = 40;  // as a tab would after a smaller correction
    ps->pppfDecayConstantFixed[0][0][1] = 0.5f;
    Spectra x(L, K);
    RealRows out(M, K);
    std::vector<double> in;
    for (int frame = 0; frame < 8; ++frame)
    {
        in.push_back(frame + 1.0);
        for (int k = 0; k < K; ++k)
            x.data[0][k] = tTovixAlgCoreComplex{float(frame + 1), 0.0f};
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, x.ptr(), out.ptr());
        EXPECT_EQ(ps->ppiPredelay[0][0], 40);
        EXPECT_EQ(ps->pppfDecayConstant[0][0][1], 0.5f);
    }
    double s = 0;
    for (int frame = 0; frame < 8; ++frame)
        s = s * 0.5 + (frame >= 2 ? in[frame - 2] : 0.0);
    EXPECT_NEAR(out.data[0][1], s, 1e-5 * s);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
    TovixAlgCoreConfigFree(psIni);
}

// Adaptive weights 1: after 5 s the applied coupling is within 1.5 dB of the
// responses' intercept at the pre-delay, the T60 within 15 % and the
// pre-delay within one frame.  The fixed model starts 6 dB, 40 % and three
// frames away from the truth.
TEST_F(ResidualFeedbackTest, AdaptiveEstimationFindsKnownPathParameters)
{
    const int K = 16, M = 1, L = 1, n = 16;
    const int truePeak = 5;
    SyntheticResponses r(M, L, n, K);
    std::vector<double> trueDb(K), trueT60(K);
    for (int k = 0; k < K; ++k)
    {
        trueDb[k] = -18.0;        // smooth along frequency (the smoothing keeps it)
        trueT60[k] = 120.0;
        const double D = decayOf(trueT60[k]);
        for (int f = 0; f < n; ++f)
        {
            // Rising to the peak, then a clean exponential decay.
            const double mag = f < truePeak ? std::pow(10.0, trueDb[k] / 20) * 0.1 * (f + 1) / truePeak
                                            : std::pow(10.0, trueDb[k] / 20) * std::pow(D, f - truePeak);
            r.data[size_t(f)][size_t(k)] = tTovixAlgCoreComplex{float(mag * 0.6), float(-mag * 0.4)};
        }
    }
    // Fixed model: 8 frames pre-delay (32 ms), -24 dB, T60 72 ms.
    writePath(0, 0, 32.0, std::vector<double>(K, -24), std::vector<double>(K, 72));
    tTovixAlgCoreConfig* psIni = loadIni(
        "ResFeedbMixweightFixedPredelay = 0\r\n"
        "ResFeedbMixweightFixedCouplingfactor = 0\r\n"
        "ResFeedbMixweightFixedDecayconstant = 0\r\n"
        "ResFeedbNumUpdatedSubbandsPerFrameAndIr = 4\r\n"
        "ResFeedbPeakSearchRange = 40\r\n");
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = make(psIni, K, M, L, r.resp(), r.lengths());
    ASSERT_NE(ps, nullptr);
    Spectra x(L, K);
    RealRows out(M, K);
    const int frames = int(5.0 * kFs / kF);
    for (int frame = 0; frame < frames; ++frame)
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, x.ptr(), out.ptr());
    EXPECT_LE(std::abs(ps->ppiPredelay[0][0] - truePeak), 1);
    for (int k = 1; k < K - 1; ++k)
    {
        const double dbGot = 20 * std::log10(double(ps->pppfCouplingFactor[0][0][k]));
        EXPECT_NEAR(dbGot, trueDb[k], 1.5) << k;
        const double D = ps->pppfDecayConstant[0][0][k];
        const double t60 = -3000.0 * kF / (std::log10(D) * kFs);
        EXPECT_NEAR(t60, trueT60[k], 0.15 * trueT60[k]) << k;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
    TovixAlgCoreConfigFree(psIni);
}

// Edits of the corrections and the point count while no frame runs
// (processing stopped), interleaved and far more than the mailbox has
// slots: none is refused, and the next frame leaves the tables of a twin
// module that was given only the last value of each.
TEST_F(ResidualFeedbackTest, EditsWhileProcessingIsStoppedKeepTheLastValueOfEach)
{
    const int K = 4, M = 1, L = 2, n = 6;
    SyntheticResponses r(M, L, n, K);
    writePath(0, 0, 8.0, std::vector<double>(K, -6), std::vector<double>(K, 100));
    writePath(1, 0, 4.0, std::vector<double>(K, -9), std::vector<double>(K, 150));
    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = make(nullptr, K, M, L, r.resp(), r.lengths());
    tTovixAlgCoreSpeechenhIccResidualFeedback* psTwin = make(nullptr, K, M, L, r.resp(), r.lengths());
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psTwin, nullptr);
    ASSERT_TRUE(ps->bEnabledParameterEstimation);
    ASSERT_GE(ps->iNumLineFittingPointsMax, 3);
    const float fStepMs = 1000.0f * kF / kFs;
    const int iEdits = 100;
    ASSERT_GT(iEdits, ps->sCommands.iNumSlots);
    float fAdd = 0.0f, fMul = 1.0f, fPredelay = 0.0f;
    int iPoints = 2;
    for (int i = 0; i < iEdits; ++i)
    {
        SCOPED_TRACE(i);
        fAdd = 2.0f * float(i % 7);
        fMul = 1.0f + 0.05f * float(i % 5);
        fPredelay = -fStepMs * float((i + 1) % 3);
        iPoints = 2 + i % (ps->iNumLineFittingPointsMax - 1);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackPostFixedT60(ps, fAdd, fMul), 0);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackPostFixedPredelay(ps, fPredelay, fStepMs), 0);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackPostLineFitPoints(ps, iPoints), 0);
    }
    TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedT60(psTwin, fAdd, fMul);
    TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedPredelay(psTwin, fPredelay, fStepMs);
    TovixAlgCoreSpeechenhIccResidualFeedbackApplyLineFitPoints(psTwin, iPoints);
    Spectra x(L, K);
    RealRows out(M, K);
    TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, x.ptr(), out.ptr());
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&ps->sCommands), 0);
    EXPECT_EQ(ps->fOverestFixedT60Additive, fAdd);
    EXPECT_EQ(ps->fOverestFixedT60Multiplicative, fMul);
    EXPECT_EQ(ps->fOverestFixedPredelayAdditive, fPredelay);
    EXPECT_EQ(ps->iNumLineFittingPoints, iPoints);
    for (int l = 0; l < L; ++l)
        for (int m = 0; m < M; ++m)
        {
            EXPECT_EQ(ps->ppiPredelayFixed[l][m], psTwin->ppiPredelayFixed[l][m]) << l;
            for (int k = 0; k < K; ++k)
                EXPECT_FLOAT_EQ(ps->pppfDecayConstantFixed[l][m][k], psTwin->pppfDecayConstantFixed[l][m][k])
                    << l << " " << k;
        }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(psTwin), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps), 0);
}

}  // namespace
