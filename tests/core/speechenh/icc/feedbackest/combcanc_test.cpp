#include "core/speechenh/icc/feedbackest/combcanc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/pal/pal_nd.h"
#include "core/pal/pal_primitives.h"
#include "core/pal/random.h"
#include "core/runtime/config.h"
#include "feedbcanc_fixture.h"

namespace core_speechenh_icc_feedbackest_combcanc_test {

namespace
{

typedef std::complex<double> cd;

class CombCancTest : public IccConfigFolderTest
{
protected:
    tTovixAlgCoreSpeechenhIccCombCanc* make(const std::string& text, int M = 2, int L = 2, int iFft = 256,
                                           float fs = 16000.0f, int R = 64)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(text);
        tTovixAlgCoreSpeechenhIccCombCanc* ps = TovixAlgCoreSpeechenhIccCombCancInit(
            psConfig, psRoot, psRootProfiler, &m_ppppcFilters, iFft, iFft / 2 + 1, fs, R, M, L, 3);
        TovixAlgCoreConfigFree(psConfig);
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancReset(ps), 0);
        }
        return ps;
    }
    tTovixAlgCoreComplex**** m_ppppcFilters = nullptr;
};

// Input of one frame: X = Xe + Xi per loudspeaker, Y per microphone.
struct Frame
{
    Frame(int M, int L, int K) : y(M, K), x(L, K), xe(L, K), xi(L, K), out(M, K), flags(size_t(K), 0) {}
    void run(tTovixAlgCoreSpeechenhIccCombCanc* ps)
    {
        TovixAlgCoreSpeechenhIccCombCancProcess(ps, y.ptr(), x.ptr(), xe.ptr(), xi.ptr(), out.ptr(), flags.data());
    }
    Spectra y, x, xe, xi, out;
    std::vector<T_BOOL> flags;
};

inline cd c(const tTovixAlgCoreComplex& v)
{
    return cd(v.re, v.im);
}

TEST_F(CombCancTest, DefaultsAndDerivedValues)
{
    // The subsampling factor is not one of this module's keys.
    tTovixAlgCoreSpeechenhIccCombCanc* ps = make("FCImpRespSubsamplingFactor = 4\nFCVADThresh = 20\n", 2, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActiveExternalAdaptation, 1);
    EXPECT_EQ(ps->bActiveIccAdaptation, 0);
    EXPECT_EQ(ps->bActiveFeedbackSubtraction, 0);
    EXPECT_EQ(ps->iDivDetResetIrMode, 0);
    EXPECT_EQ(ps->fDivDetResetIrOverest, 1.0f);
    EXPECT_EQ(ps->iNumRefs, 3);
    // 20 ms at 16 kHz / 64: 5 + 1 frames, one partition per frame; 10 ms
    // initial delay: 2.5 frames.
    for (int m = 0; m < 2; ++m)
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(ps->ppiImpRespLengthInFrames[m][l], 6);
    EXPECT_FLOAT_EQ(ps->fInitialDelay, 2.5f);
    EXPECT_NEAR(ps->fVADThresh, 10.0, 1e-5);
    EXPECT_NEAR(ps->fCouplFacIncFactor, std::pow(10.0, 0.5 / 20.0 * 64.0 / 16000.0), 1e-7);
    EXPECT_NEAR(ps->fCouplFacDecFactor, std::pow(10.0, -10.0 / 20.0 * 64.0 / 16000.0), 1e-7);
    EXPECT_EQ(m_ppppcFilters, ps->ppppcEstimatedFrequencyResponse);
    EXPECT_NE(ps->psCouplfac, nullptr);
    EXPECT_NE(ps->psNoiseestErrMic, nullptr);
    EXPECT_NE(ps->psNoiseestLsp, nullptr);
    // Without subtraction the microphones pass unchanged.
    Frame f(2, 3, ps->iNumSubbands);
    std::mt19937 rng(5u);
    std::normal_distribution<float> g;
    for (int n = 0; n < 20; ++n)
    {
        for (auto* s : {&f.y, &f.x, &f.xe, &f.xi})
            for (auto& row : s->data)
                for (auto& v : row)
                    v = {g(rng), g(rng)};
        f.run(ps);
        for (int m = 0; m < 2; ++m)
            for (int k = 0; k < ps->iNumSubbands; ++k)
            {
                ASSERT_EQ(f.out.data[m][k].re, f.y.data[m][k].re);
                ASSERT_EQ(f.out.data[m][k].im, f.y.data[m][k].im);
            }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
}

TEST_F(CombCancTest, StepSizesOfOneComponentFollowTheClosedForm)
{
    // U = sum_l s c; mu = (U / e)^2 limited to [0, max]; 0 / 0 gives 0.
    struct Case
    {
        float s0, c0, s1, c1, e, fMax;
        bool bFixed;
        float mu, u;
    } const cases[] = {
        {1.0f, 0.1f, 2.0f, 0.05f, 0.4f, 1.0f, false, 0.25f, 0.2f},
        {1.0f, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f, false, 1.0f, 1.0f},
        {1.0f, 0.5f, 1.0f, 0.5f, 0.5f, 0.3f, false, 0.3f, 1.0f},
        {0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 1.0f, false, 0.0f, 0.0f},
        {1.0f, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f, true, 0.125f, 0.0f},
    };
    for (const Case& t : cases)
    {
        FloatTables s(1, 2, 1), cf(1, 2, 1);
        s.rows[0][0] = t.s0;
        s.rows[1][0] = t.s1;
        cf.rows[0][0] = t.c0;
        cf.rows[1][0] = t.c1;
        RealRows e(1, 1, t.e), mu(1, 1, -1.0f), u(1, 1, -1.0f);
        TovixAlgCoreSpeechenhIccCancStepsizeLimited(mu.ptr(), e.ptr(), s.ptr(), u.ptr(), cf.ptr(), 1, 2, 1, t.bFixed,
                                                    0.125f, t.fMax);
        EXPECT_NEAR(mu.data[0][0], t.mu, 1e-6) << t.s0 << " " << t.e << " " << t.fMax;
        EXPECT_NEAR(u.data[0][0], t.u, 1e-6);
    }
}

// The float64 model of one frame: histories, the estimate of every pair
// from the total history, the error, the external update and then the ICC
// update on the filters it left, both with the power of the total history.
struct Model
{
    Model(const tTovixAlgCoreSpeechenhIccCombCanc* ps)
        : M(ps->iNumMics), L(ps->iNumLsps), K(ps->iNumSubbands), P(M, std::vector<int>(L)), H(L),
          w(L, 0), X(L), Xe(L), Xi(L), W(M * L)
    {
        for (int l = 0; l < L; ++l)
        {
            H[l] = ps->piMaxImpRespLengthInFrames[l];
            for (auto* h : {&X[l], &Xe[l], &Xi[l]})
                h->assign(H[l], std::vector<cd>(K, cd(0.0, 0.0)));
        }
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
            {
                P[m][l] = ps->ppiImpRespLengthInFrames[m][l];
                W[m * L + l].assign(P[m][l], std::vector<cd>(K, cd(1e-15, 1e-15)));
            }
    }
    void frame(const Frame& f, double muExt, double muIcc, bool bExt, bool bIcc, std::vector<std::vector<cd>>* out)
    {
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
            {
                X[l][w[l]][k] = c(f.x.data[l][k]);
                Xe[l][w[l]][k] = c(f.xe.data[l][k]);
                Xi[l][w[l]][k] = c(f.xi.data[l][k]);
            }
        std::vector<double> Q(K, 0.0);
        for (int l = 0; l < L; ++l)
            for (int h = 0; h < H[l]; ++h)
                for (int k = 0; k < K; ++k)
                    Q[k] += std::norm(X[l][h][k]);
        out->assign(M, std::vector<cd>(K));
        for (int m = 0; m < M; ++m)
        {
            std::vector<cd> e(K);
            for (int k = 0; k < K; ++k)
            {
                cd est(0.0, 0.0);
                for (int l = 0; l < L; ++l)
                    for (int p = 0; p < P[m][l]; ++p)
                        est += X[l][slot(l, p)][k] * std::conj(W[m * L + l][p][k]);
                e[k] = c(f.y.data[m][k]) - est;
            }
            (*out)[m] = e;
            auto update = [&](const std::vector<std::vector<std::vector<cd>>>& hist, double mu) {
                for (int l = 0; l < L; ++l)
                    for (int p = 0; p < P[m][l]; ++p)
                        for (int k = 0; k < K; ++k)
                            if (Q[k] >= 1e-5)
                                W[m * L + l][p][k] += hist[l][slot(l, p)][k] * std::conj(e[k]) * mu / Q[k];
            };
            if (bExt)
                update(Xe, muExt);
            if (bIcc)
                update(Xi, muIcc);
        }
        for (int l = 0; l < L; ++l)
            w[l] = (w[l] + 1) % H[l];
    }
    int slot(int l, int p) const { return ((w[l] - p) % H[l] + H[l]) % H[l]; }
    int M, L, K;
    std::vector<std::vector<int>> P;
    std::vector<int> H, w;
    std::vector<std::vector<std::vector<cd>>> X, Xe, Xi;  // [L][H][K]
    std::vector<std::vector<std::vector<cd>>> W;          // [M L][P][K]
};

// Unequal pair lengths, both components adapting with the fixed step size:
// 60 frames of output and filters against the float64 model.  The
// tolerance covers float accumulation over 60 frames of unit-level spectra.
TEST_F(CombCancTest, AgreesWithTheFloat64ModelOfBothUpdates)
{
    tTovixAlgCoreSpeechenhIccCombCanc* ps =
        make("ActiveFCFcSubtraction = 1\nFCActiveFixedStepSize = 1\nFCFixedStepSize = 0.3\n"
             "FCImpRespLengthInMilliSecondsLsp0ToMic0 = 20\nFCImpRespLengthInMilliSecondsLsp1ToMic0 = 12\n"
             "FCImpRespLengthInMilliSecondsLsp0ToMic1 = 8\nFCImpRespLengthInMilliSecondsLsp1ToMic1 = 30\n",
             2, 2, 16);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->ppiImpRespLengthInFrames[1][1], 8);
    ASSERT_EQ(ps->ppiImpRespLengthInFrames[0][1], 4);
    ps->bActiveIccAdaptation = 1;
    const int M = 2, L = 2, K = ps->iNumSubbands;
    Model model(ps);
    Frame f(M, L, K);
    std::mt19937 rng(11u);
    std::normal_distribution<float> g(0.0f, 0.7f);
    std::vector<std::vector<cd>> expected;
    double dWorstOut = 0.0, dWorstW = 0.0;
    for (int n = 0; n < 60; ++n)
    {
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
            {
                f.xe.data[l][k] = {g(rng), g(rng)};
                f.xi.data[l][k] = {0.5f * g(rng), 0.5f * g(rng)};
                f.x.data[l][k] = {f.xe.data[l][k].re + f.xi.data[l][k].re, f.xe.data[l][k].im + f.xi.data[l][k].im};
            }
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
                f.y.data[m][k] = {g(rng), g(rng)};
        f.run(ps);
        model.frame(f, 0.3, 0.3, true, true, &expected);
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
                dWorstOut = std::max(dWorstOut, std::abs(c(f.out.data[m][k]) - expected[m][k]) /
                                                    (std::abs(expected[m][k]) + 1e-3));
    }
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
            for (int p = 0; p < model.P[m][l]; ++p)
                for (int k = 0; k < K; ++k)
                    dWorstW = std::max(dWorstW, std::abs(c(ps->ppppcEstimatedFrequencyResponse[m][l][p][k]) -
                                                         model.W[m * L + l][p][k]));
    EXPECT_LT(dWorstOut, 1e-4);
    EXPECT_LT(dWorstW, 1e-5);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
}

// Model-matched echo of a white external signal (the ICC component silent)
// through random conjugate-stored paths: the external adaptation alone
// brings the misalignment below -25 dB.
TEST_F(CombCancTest, ExternalAdaptationConvergesOnAWhiteExternalSignal)
{
    tTovixAlgCoreSpeechenhIccCombCanc* ps =
        make("ActiveFCFcSubtraction = 1\nFCActiveFixedStepSize = 1\nFCFixedStepSize = 0.5\n", 2, 2, 32);
    ASSERT_NE(ps, nullptr);
    const int M = 2, L = 2, K = ps->iNumSubbands, P = 6;
    std::mt19937 rng(7u);
    std::normal_distribution<double> g(0.0, std::sqrt(0.5));
    std::vector<std::vector<std::vector<cd>>> h(M * L, std::vector<std::vector<cd>>(P, std::vector<cd>(K)));
    for (auto& path : h)
        for (int p = 0; p < P; ++p)
            for (auto& v : path[p])
                v = 0.5 * std::pow(0.6, p) * cd(g(rng), g(rng));
    std::vector<std::vector<std::vector<cd>>> hist(L, std::vector<std::vector<cd>>(P, std::vector<cd>(K)));
    Frame f(M, L, K);
    for (int n = 0; n < 1000; ++n)
    {
        for (int l = 0; l < L; ++l)
        {
            for (int p = P - 1; p > 0; --p)
                hist[l][p] = hist[l][p - 1];
            for (int k = 0; k < K; ++k)
            {
                hist[l][0][k] = cd(g(rng), g(rng));
                f.xe.data[l][k] = {float(hist[l][0][k].real()), float(hist[l][0][k].imag())};
                f.x.data[l][k] = f.xe.data[l][k];
                f.xi.data[l][k] = {0.0f, 0.0f};
            }
        }
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
            {
                cd y = 1e-3 * cd(g(rng), g(rng));
                for (int l = 0; l < L; ++l)
                    for (int p = 0; p < P; ++p)
                        y += hist[l][p][k] * std::conj(h[m * L + l][p][k]);
                f.y.data[m][k] = {float(y.real()), float(y.imag())};
            }
        f.run(ps);
    }
    double num = 0.0, den = 0.0;
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
            for (int p = 0; p < P; ++p)
                for (int k = 0; k < K; ++k)
                {
                    num += std::norm(c(ps->ppppcEstimatedFrequencyResponse[m][l][p][k]) - h[m * L + l][p][k]);
                    den += std::norm(h[m * L + l][p][k]);
                }
    const double dMis = 10.0 * std::log10(num / den);
    std::printf("combined canceller, external adaptation: misalignment %.1f dB after 1000 frames\n", dMis);
    EXPECT_LE(dMis, -25.0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
}

// Exact sums of the last H frames of one loudspeaker's total signal.
std::vector<double> exactNorm(const std::vector<std::vector<cd>>& frames, int H, int K)
{
    std::vector<double> v(K, 0.0);
    for (int j = 0; j < H && j < int(frames.size()); ++j)
        for (int k = 0; k < K; ++k)
            v[k] += std::norm(frames[frames.size() - 1 - j][k]);
    return v;
}

// Equal lengths of H frames: loudspeaker t's norm is replaced by the exact
// sum of its history at the frames where its write index reaches H - 1, in
// turn t = 0, 1, 2, one every H frames; every microphone row holds it.
TEST_F(CombCancTest, EqualLengthsReplaceTheNormsByExactSumsInTurn)
{
    tTovixAlgCoreSpeechenhIccCombCanc* ps = make("", 2, 3, 16);
    ASSERT_NE(ps, nullptr);
    const int M = 2, L = 3, K = ps->iNumSubbands, H = 6;
    ASSERT_EQ(ps->piMaxImpRespLengthInFrames[0], H);
    Frame f(M, L, K);
    std::mt19937 rng(17u);
    std::normal_distribution<float> g;
    std::vector<std::vector<std::vector<cd>>> frames(L);
    int iReplaced = 0;
    const int t0 = ps->iTempNormLspIndex;
    for (int n = 0; n < 20 * H; ++n)
    {
        const float fLevel = (n / 7) % 2 == 0 ? 1.0f : 0.01f;
        for (int l = 0; l < L; ++l)
        {
            frames[l].emplace_back(K);
            for (int k = 0; k < K; ++k)
            {
                f.x.data[l][k] = {fLevel * g(rng), fLevel * g(rng)};
                frames[l].back()[k] = c(f.x.data[l][k]);
            }
        }
        const int t = ps->iTempNormLspIndex;
        const bool bLast = n % H == H - 1;
        f.run(ps);
        if (bLast)
        {
            // The turn has passed on, and t's norm is the exact sum.
            ASSERT_EQ(t, (t0 + n / H) % L) << n;
            EXPECT_EQ(ps->iTempNormLspIndex, (t + 1) % L);
            const std::vector<double> v = exactNorm(frames[t], H, K);
            for (int k = 0; k < K; ++k)
                EXPECT_NEAR(ps->pppfSignalNorm[0][t][k], v[k], 1e-5 * v[k]) << n << " " << k;
            ++iReplaced;
        }
        else
            EXPECT_EQ(ps->iTempNormLspIndex, t);
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
                ASSERT_EQ(ps->pppfSignalNorm[1][l][k], ps->pppfSignalNorm[0][l][k]);
    }
    EXPECT_EQ(iReplaced, 20);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
}

// A million frames with unequal history lengths (6 and 13 frames): every
// norm stays within 1e-3 of the exact sum of its history.  A sum started in
// the middle of a history would cover part of it and understate the power.
TEST_F(CombCancTest, NormsStayExactOverAMillionFramesWithUnequalLengths)
{
    tTovixAlgCoreSpeechenhIccCombCanc* ps =
        make("EnabledFCConvolution = 0\nEnabledFCAdaptation = 0\nEnabledFCNoiseest = 0\n"
             "EnabledFCDelayEstimation = 0\nEnabledFCStepsizeControl = 0\n"
             "FCImpRespLengthInMilliSecondsLsp1ToMic0 = 50\n",
             1, 2, 6);
    ASSERT_NE(ps, nullptr);
    const int M = 1, L = 2, K = ps->iNumSubbands;
    ASSERT_EQ(ps->piMaxImpRespLengthInFrames[0], 6);
    ASSERT_EQ(ps->piMaxImpRespLengthInFrames[1], 13);
    Frame f(M, L, K);
    std::mt19937 rng(23u);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    double dWorst = 0.0;
    for (int n = 0; n < 1000000; ++n)
    {
        const float fLevel = 0.5f + 0.5f * float((n / 500) % 3);
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
                f.x.data[l][k] = {fLevel * u(rng), fLevel * u(rng)};
        f.run(ps);
        if (n % 997 != 0 && n < 999990)
            continue;
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
            {
                double d = 0.0;
                for (int h = 0; h < ps->piMaxImpRespLengthInFrames[l]; ++h)
                    d += std::norm(c(ps->pppcLspOutBuffer[l][h][k]));
                ASSERT_GE(ps->pppfSignalNorm[0][l][k], 0.0f);
                dWorst = std::max(dWorst, std::fabs(ps->pppfSignalNorm[0][l][k] - d) / d);
            }
    }
    std::printf("combined canceller: worst relative norm error over 10^6 frames %.2g\n", dWorst);
    EXPECT_LT(dWorst, 1e-3);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
}

// The tracked ratios move by exactly one factor per frame while the
// microphone (and, for the loudspeaker ratios, the external signal) is
// active: at most +0.5 dB/s up and -10 dB/s down; without activity they
// keep their value.
TEST_F(CombCancTest, TrackedRatiosMoveAtMostTheirRates)
{
    tTovixAlgCoreSpeechenhIccCombCanc* ps = make("ActiveFCFcSubtraction = 1\n", 1, 1, 16);
    ASSERT_NE(ps, nullptr);
    const int K = ps->iNumSubbands;
    const float fInc = ps->fCouplFacIncFactor, fDec = ps->fCouplFacDecFactor;
    Frame f(1, 1, K);
    std::mt19937 rng(29u);
    std::normal_distribution<float> g;
    int iUp = 0, iDown = 0, iActive = 0, iKept = 0;
    for (int n = 0; n < 2000; ++n)
    {
        // 2 s quiet, then loud speech-like bursts with quiet gaps.
        const bool bLoud = n >= 500 && (n / 60) % 2 == 0;
        const float fMic = bLoud ? 1.0f : 1e-3f, fLsp = bLoud ? 0.5f : 1e-3f;
        for (int k = 0; k < K; ++k)
        {
            f.xe.data[0][k] = {fLsp * g(rng), fLsp * g(rng)};
            f.x.data[0][k] = f.xe.data[0][k];
            f.y.data[0][k] = {fMic * g(rng), fMic * g(rng)};
        }
        std::vector<float> r0(ps->ppfRatioErrToMicSmoothed[0], ps->ppfRatioErrToMicSmoothed[0] + K);
        std::vector<float> c0(ps->pppfCouplingFactorsLspErr[0][0], ps->pppfCouplingFactorsLspErr[0][0] + K);
        f.run(ps);
        for (int k = 0; k < K; ++k)
        {
            const float r1 = ps->ppfRatioErrToMicSmoothed[0][k], c1 = ps->pppfCouplingFactorsLspErr[0][0][k];
            if (!ps->ppiVADActive[0][k])
            {
                ASSERT_EQ(r1, r0[k]);
                ASSERT_EQ(c1, c0[k]);
                ++iKept;
                continue;
            }
            ++iActive;
            ASSERT_TRUE(r1 == r0[k] * fInc || r1 == r0[k] * fDec) << n << " " << k;
            iUp += r1 > r0[k];
            iDown += r1 < r0[k];
            if (ps->ppiVADActivePhone[0][k])
                ASSERT_TRUE(c1 == c0[k] * fInc || c1 == c0[k] * fDec) << n << " " << k;
            else
                ASSERT_EQ(c1, c0[k]);
        }
    }
    EXPECT_GT(iActive, 1000);
    EXPECT_GT(iKept, 1000);
    EXPECT_GT(iUp + iDown, 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
}

// A requested reset runs at the next frame start and keeps the estimators;
// the reset from outside resets them too.  The exact-norm turn runs on.
TEST_F(CombCancTest, ResetsClearTheStateAndKeepTheNormTurn)
{
    tTovixAlgCoreSpeechenhIccCombCanc* ps = make("ActiveFCFcSubtraction = 1\n", 1, 2, 16);
    ASSERT_NE(ps, nullptr);
    const int K = ps->iNumSubbands;
    Frame f(1, 2, K);
    std::mt19937 rng(31u);
    std::normal_distribution<float> g;
    auto fill = [&]() {
        for (auto* s : {&f.y, &f.xe})
            for (auto& row : s->data)
                for (auto& v : row)
                    v = {g(rng), g(rng)};
        f.x.data = f.xe.data;
        for (auto& row : f.xi.data)
            for (auto& v : row)
                v = {0.0f, 0.0f};
    };
    for (int n = 0; n < 20; ++n)
    {
        fill();
        f.run(ps);
    }
    const int iTurn = ps->iTempNormLspIndex;
    EXPECT_EQ(iTurn, 1);  // 20 frames of 6: three turns
    const float fNoise = ps->psNoiseestErrMic->ppfNoiseEstMag[0][3];
    TovixAlgCoreSpeechenhIccCombCancRequestReset(ps);
    for (auto& row : f.y.data)
        for (auto& v : row)
            v = {0.0f, 0.0f};
    f.run(ps);
    EXPECT_EQ(ps->bReset, 0);
    EXPECT_EQ(ps->iTempNormLspIndex, iTurn);
    EXPECT_EQ(ps->piSignalMatrixTimeFrameIndex[0], 1);
    // Filters back at 1e-15 (untouched by this frame's update: E is tiny).
    EXPECT_LT(std::abs(c(ps->ppppcEstimatedFrequencyResponse[0][0][2][3])), 1e-12);
    EXPECT_EQ(ps->pppfCouplingfactorsEstEchoErr[0][1][5], 1.0f);
    EXPECT_NE(ps->psNoiseestErrMic->ppfNoiseEstMag[0][3], 0.5f);
    (void)fNoise;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancReset(ps), 0);
    EXPECT_EQ(ps->psNoiseestErrMic->ppfNoiseEstMag[0][3], 0.5f);
    EXPECT_EQ(ps->pppfSignalNorm[0][1][4], 0.0f);
    EXPECT_EQ(ps->ppfRatioErrToMicSmoothed[0][4], 1.0f);
    EXPECT_FLOAT_EQ(ps->ppfEstimatedDelayOfLspOutSignal[0][1], 2.5f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
}

// With the step-size control inactive the stored step sizes stay, and the
// boost of decorrelation-noise subbands acts on each frame's copy (limited
// to the maximum) instead of compounding.
TEST_F(CombCancTest, TheNoiseInjectionBoostDoesNotCompound)
{
    tTovixAlgCoreSpeechenhIccCombCanc* ps =
        make("FCDivDetNoiseInjection = 1\nFCDivDetStepsizeBoost = 6\nFCMaxStepSize = 0.9\n", 1, 1, 16);
    ASSERT_NE(ps, nullptr);
    const int K = ps->iNumSubbands;
    ps->bActiveStepsizeControl = 0;
    ps->bActiveAdaptation = 0;
    ps->ppfStepSizeMatrixExternal[0][2] = 0.1f;
    ps->ppfStepSizeMatrixExternal[0][3] = 0.5f;
    Frame f(1, 1, K);
    for (int n = 0; n < 50; ++n)
    {
        for (int k = 0; k < K; ++k)
            f.flags[k] = 1;
        ps->piDecorrNoiseInjCounter[2] = ps->piDecorrNoiseInjCounter[3] = 10;
        f.run(ps);
        EXPECT_FLOAT_EQ(ps->ppfStepSizeMatrixExternal[0][2], 0.1f);
        EXPECT_NEAR(ps->ppfStepSizeFrameExternal[0][2], 0.1f * std::pow(10.0f, 0.6f), 1e-6);
        EXPECT_FLOAT_EQ(ps->ppfStepSizeFrameExternal[0][3], 0.9f);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
}

// The cancellers' per-frame tiny noise draws the process-wide generator's
// values in its order, sixteen steps at a time: the same bits as the layer's
// fill from the same state, and the generator left where the layer's fill
// leaves it, on every instruction set.  Rows shorter than, equal to and
// around the sixteen-value blocks.
TEST(CancTinyNoise, MatchesTheSharedGeneratorBitForBit)
{
    struct Case
    {
        int iRows, K;
        uint32_t uState;
    };
    const Case kCases[] = {{1, 1, 1u},    {1, 3, 7u},         {1, 8, 0u},          {3, 9, 0xFFFFFFFFu},
                           {2, 17, 99u},  {4, 129, 123456789u}, {2, 257, 0x80000000u},
                           {5, 64, 42u},  {1, 1000, 0xDEADBEEFu}};
    const uint32_t uKept = TovixPalGetRandomUniformState();
    for (int iIsa : {TOVIX_PAL_ISA_PLAIN, TOVIX_PAL_ISA_AVX2})
    {
        const int iInForce = TovixPalLimitIsa(iIsa);
        for (const Case& t : kCases)
        {
            Spectra a(t.iRows, t.K), b(t.iRows, t.K);
            TovixPalSetRandomUniformState(t.uState);
            TovixPalSet2DComplexToTinyNoise(a.ptr(), t.iRows, t.K);
            const uint32_t uAfterLayer = TovixPalGetRandomUniformState();
            TovixPalSetRandomUniformState(t.uState);
            TovixAlgCoreSpeechenhIccCancTinyNoise(b.ptr(), t.iRows, t.K);
            EXPECT_EQ(TovixPalGetRandomUniformState(), uAfterLayer) << iInForce << ": " << t.iRows << " x " << t.K;
            for (int r = 0; r < t.iRows; ++r)
                for (int k = 0; k < t.K; ++k)
                {
                    ASSERT_EQ(std::memcmp(&a.data[r][k], &b.data[r][k], sizeof(tTovixAlgCoreComplex)), 0)
                        << iInForce << ": " << t.iRows << " x " << t.K << " at " << r << ", " << k;
                    ASSERT_LE(std::fabs(b.data[r][k].re), 1e-10f);
                }
        }
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    TovixPalSetRandomUniformState(uKept);
}

// The canceller's results at the sizes it runs with (every feature on,
// the external adaptation alone or both), 80 frames of uniform noise from a
// fixed generator state, on each instruction set: the digests recorded from
// the straightforward update (two whole passes over the filters, step sizes
// one component at a time).  Any change in a result bit changes them.
TEST_F(CombCancTest, ResultsKeepTheirRecordedBitsOnEveryInstructionSet)
{
    struct Case
    {
        int M, L, iFft;
        float fs;
        bool bIcc;
        uint64_t uDigest;
    };
    const Case kCases[] = {{4, 4, 256, 16000.0f, false, 0xad4acf4439b7ce1aull},
                           {4, 4, 256, 16000.0f, true, 0x861dddce15d84687ull},
                           {4, 8, 512, 44100.0f, false, 0x14cb974ded2ffebaull},
                           {4, 8, 512, 44100.0f, true, 0x0d15691c62be24a1ull}};
    const uint32_t uKept = TovixPalGetRandomUniformState();
    for (int iIsa : {TOVIX_PAL_ISA_PLAIN, TOVIX_PAL_ISA_SSE2, TOVIX_PAL_ISA_AVX2})
    {
        const int iInForce = TovixPalLimitIsa(iIsa);
        for (const Case& t : kCases)
        {
            TovixPalSetRandomUniformState(12345u);
            tTovixAlgCoreSpeechenhIccCombCanc* ps = make("ActiveFCFcSubtraction = 1\n", t.M, t.L, t.iFft, t.fs);
            ASSERT_NE(ps, nullptr);
            ps->bActiveIccAdaptation = t.bIcc ? 1 : 0;
            const int K = ps->iNumSubbands;
            Frame f(t.M, t.L, K);
            std::mt19937 rng(7u);
            std::uniform_real_distribution<float> u(-1.0f, 1.0f);
            Fnv d;
            for (int n = 0; n < 80; ++n)
            {
                for (auto* s : {&f.y, &f.xe, &f.xi})
                    for (auto& row : s->data)
                        for (auto& v : row)
                            v = {u(rng), u(rng)};
                for (int l = 0; l < t.L; ++l)
                    for (int k = 0; k < K; ++k)
                        f.x.data[l][k] = {f.xe.data[l][k].re + f.xi.data[l][k].re,
                                          f.xe.data[l][k].im + f.xi.data[l][k].im};
                f.run(ps);
                for (const auto& row : f.out.data)
                    d.add(row.data(), row.size() * sizeof(row[0]));
            }
            for (int m = 0; m < t.M; ++m)
            {
                d.add(ps->ppfStepSizeMatrixExternal[m], sizeof(float) * size_t(K));
                d.add(ps->pppfStepSizeMatrixIcc[m], sizeof(float) * size_t(K));
                for (int l = 0; l < t.L; ++l)
                    for (int p = 0; p < ps->ppiImpRespLengthInFrames[m][l]; ++p)
                        d.add(ps->ppppcEstimatedFrequencyResponse[m][l][p], sizeof(tTovixAlgCoreComplex) * size_t(K));
            }
            EXPECT_EQ(d.h, t.uDigest) << "set " << iInForce << ", M " << t.M << ", L " << t.L << ", K " << K
                                      << (t.bIcc ? ", both adaptations" : ", external adaptation") << ": 0x"
                                      << std::hex << d.h;
            EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
        }
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    TovixPalSetRandomUniformState(uKept);
}

}  // namespace

// Resets requested from another thread while frames run (5 s of frames at
// 16 kHz / 64, a request every few frames): every frame's output is finite,
// and once the requests stop a last request is taken whole by the next frame
// (filters back at 1e-15, the flag cleared).  The thread sanitizer build
// checks the handshake.
TEST_F(CombCancTest, ResetsRequestedFromAnotherThreadWhileFramesRun)
{
    tTovixAlgCoreSpeechenhIccCombCanc* ps = make("ActiveFCFcSubtraction = 1\n", 2, 2, 64);
    ASSERT_NE(ps, nullptr);
    const int K = ps->iNumSubbands;
    const long kFrames = 1250;
    std::atomic<long> frames{0};
    std::atomic<long> badFrames{0};
    std::atomic<bool> stop{false};
    std::thread processing([&] {
        Frame f(2, 2, K);
        std::mt19937 rng(5u);
        std::normal_distribution<float> g;
        while (!stop.load())
        {
            for (auto* s : {&f.y, &f.xe, &f.xi})
                for (auto& row : s->data)
                    for (auto& v : row)
                        v = {g(rng), g(rng)};
            for (size_t l = 0; l < f.x.data.size(); ++l)
                for (int k = 0; k < K; ++k)
                    f.x.data[l][size_t(k)] = {f.xe.data[l][size_t(k)].re + f.xi.data[l][size_t(k)].re,
                                              f.xe.data[l][size_t(k)].im + f.xi.data[l][size_t(k)].im};
            f.run(ps);
            bool bad = false;
            for (const auto& row : f.out.data)
                for (const auto& v : row)
                    bad = bad || !std::isfinite(v.re) || !std::isfinite(v.im);
            if (bad)
                badFrames.fetch_add(1);
            frames.fetch_add(1, std::memory_order_relaxed);
        }
    });
    long requests = 0;
    while (frames.load(std::memory_order_relaxed) < kFrames || requests < 200)
    {
        TovixAlgCoreSpeechenhIccCombCancRequestReset(ps);
        ++requests;
        const long target = frames.load(std::memory_order_relaxed) + 1 + requests % 5;
        while (frames.load(std::memory_order_relaxed) < target)
            std::this_thread::yield();
    }
    stop = true;
    processing.join();
    EXPECT_EQ(badFrames.load(), 0);
    EXPECT_GE(frames.load(), kFrames);

    TovixAlgCoreSpeechenhIccCombCancRequestReset(ps);
    Frame f(2, 2, K);
    f.run(ps);  // zero microphones: the update leaves the cleared filters
    EXPECT_EQ(ps->bReset, 0);
    for (int m = 0; m < 2; ++m)
        for (int l = 0; l < 2; ++l)
            for (int p = 0; p < ps->ppiImpRespLengthInFrames[m][l]; ++p)
                for (int k = 0; k < K; ++k)
                    ASSERT_LT(std::abs(c(ps->ppppcEstimatedFrequencyResponse[m][l][p][k])), 1e-12) << m << l << p << k;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(ps), 0);
}

}  // namespace core_speechenh_icc_feedbackest_combcanc_test
