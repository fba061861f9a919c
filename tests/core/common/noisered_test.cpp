#include "core/common/noisered.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/pal/random.h"
#include "filter_fixture.h"
#include "noiseest_fixture.h"

class NoiseredTest : public FilterTest
{
};

namespace
{
const double kFloor = 0.35481338923357547;  // 10^(-9/20)
}

TEST_F(NoiseredTest, InitValues)
{
    tTovixAlgCoreCommonNoiseredWienerRec* psW = TovixAlgCoreCommonNoiseredWienerRecInit(psRoot, 4, 2);
    tTovixAlgCoreCommonNoiseredFeedbackSupp* psF = TovixAlgCoreCommonNoiseredFeedbackSuppInit(psRoot, 4, 2);
    tTovixAlgCoreCommonNoisered3Terms* ps3 = TovixAlgCoreCommonNoisered3TermsInit(psRoot, 4, 2);
    tTovixAlgCoreCommonNoisered5Terms* ps5 =
        TovixAlgCoreCommonNoisered5TermsInit(psRoot, psRootProfiler, "IccPostfilter", 64, 44100.0f, 4, 2);
    ASSERT_TRUE(psW && psF && ps3 && ps5);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps5->psMemManagement), "IccPostfilter");
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(psW->psMemManagement), "Noiseredwienerrec");
    EXPECT_NEAR(psW->fOverestNoiseLin, 1.41254, 1e-5);
    EXPECT_NEAR(psF->fOverest1, 1.41254, 1e-5);
    EXPECT_EQ(psF->fOverest2, 1.0f);
    EXPECT_NEAR(ps3->fOverest1, 1.41254, 1e-5);
    EXPECT_NEAR(ps5->fOverestNoise1Lin, 1.18850, 1e-5);  // amplitude ratio
    EXPECT_EQ(ps5->fOverest5, 1.0f);
    EXPECT_NEAR(psW->fSpectralFloor, kFloor, 1e-7);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(psW->ppfAttFactor[c][k], 1.0f);
            EXPECT_EQ(ps5->ppfAttFactor[c][k], 0.0f);  // until the first reset
            EXPECT_EQ(psW->pfSpectralFloor[k], psW->fSpectralFloor);
        }
    EXPECT_EQ(TovixAlgCoreCommonNoisered5TermsReset(ps5), 0);
    EXPECT_EQ(ps5->ppfAttFactor[1][3], 1.0f);
    EXPECT_EQ(TovixAlgCoreCommonNoisered5TermsFree(ps5), 0);
    EXPECT_EQ(TovixAlgCoreCommonNoisered3TermsFree(ps3), 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseredFeedbackSuppFree(psF), 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseredWienerRecFree(psW), 0);
}

// The recursive Wiener rule against a table computed in double: N = 0 gives
// 1, N >= X the floor, and a last gain below 0.5 enters as 0.5 (X = 1,
// N = 0.5, G' = 0.4: 1 - 1.41254 * 0.25 / 0.5 = 0.2937, limited to the
// floor).  The spectrum is weighted by the limited gain.
TEST_F(NoiseredTest, RecursiveWienerGainTable)
{
    struct Case
    {
        float fX, fN, fLast;
    };
    const Case cases[] = {{1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f}, {1.0f, 0.5f, 0.4f},
                          {1.0f, 0.3f, 0.8f}, {2.0f, 0.5f, 0.6f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}};
    const int K = int(sizeof(cases) / sizeof(cases[0]));
    tTovixAlgCoreCommonNoiseredWienerRec* ps = TovixAlgCoreCommonNoiseredWienerRecInit(psRoot, K, 1);
    ASSERT_NE(ps, nullptr);
    Frames x(1, K), n(1, K);
    Spectra spec(1, K);
    for (int k = 0; k < K; ++k)
    {
        x.data[0][k] = cases[k].fX;
        n.data[0][k] = cases[k].fN;
        ps->ppfAttFactor[0][k] = cases[k].fLast;
        spec.data[0][k] = {3.0f, -2.0f};
    }
    TovixAlgCoreCommonNoiseredWienerRecProcess(ps, spec.ptr(), x.ptr(), n.ptr());
    for (int k = 0; k < K; ++k)
    {
        const Case& c = cases[k];
        const double g = 1.0 - double(ps->fOverestNoiseLin) * c.fN * c.fN / (double(c.fX) * c.fX * std::max(0.5, double(c.fLast)) + 1e-10);
        const double expected = std::max(g, kFloor);
        EXPECT_NEAR(ps->ppfAttFactor[0][k], expected, 1e-6) << "case " << k;
        EXPECT_NEAR(spec.data[0][k].re, 3.0 * expected, 3e-6);
        EXPECT_NEAR(spec.data[0][k].im, -2.0 * expected, 3e-6);
    }
    EXPECT_EQ(ps->ppfAttFactor[0][0], 1.0f);
    EXPECT_NEAR(ps->ppfAttFactor[0][3], kFloor, 1e-7);
    // Switched off: nothing changes.
    ps->bActive = 0;
    spec.fill(1.0f, 1.0f);
    TovixAlgCoreCommonNoiseredWienerRecProcess(ps, spec.ptr(), x.ptr(), n.ptr());
    EXPECT_EQ(spec.data[0][3].re, 1.0f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseredWienerRecReset(ps), 0);
    EXPECT_EQ(ps->ppfAttFactor[0][3], 1.0f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseredWienerRecFree(ps), 0);
}

// Feedback suppression: both terms switched off give 1 everywhere (the
// disturbances are not even read); otherwise the rule of the table.  A bin
// with X = 0 gets 1 without disturbance and the floor under one, and X and
// a disturbance at infinity (inf / inf) the floor: never NaN.
TEST_F(NoiseredTest, FeedbackSuppressionGains)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> X = {1.0f, 1.0f, 2.0f, 0.0f, 0.0f, inf, 1.0f};
    const std::vector<float> D1 = {0.0f, 0.5f, 1.0f, 0.0f, 1.0f, inf, 0.2f};
    const std::vector<float> D2 = {0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.3f};
    const int K = int(X.size());
    tTovixAlgCoreCommonNoiseredFeedbackSupp* ps = TovixAlgCoreCommonNoiseredFeedbackSuppInit(psRoot, K, 1);
    ASSERT_NE(ps, nullptr);
    Frames x(1, K), d1(1, K), d2(1, K), values(1, K);
    x.data[0] = X;
    d1.data[0] = D1;
    d2.data[0] = D2;
    for (int k = 0; k < K; ++k)
        values.data[0][k] = 2.0f;
    TovixAlgCoreCommonNoiseredFeedbackSuppProcess(ps, values.ptr(), x.ptr(), d1.ptr(), d2.ptr());
    for (int k = 0; k < K; ++k)
    {
        const float g = ps->ppfAttFactor[0][k];
        ASSERT_TRUE(std::isfinite(g)) << k;
        EXPECT_GE(g, float(kFloor) - 1e-7f);
        EXPECT_LE(g, 1.0f);
        EXPECT_EQ(values.data[0][k], 2.0f * g);
        if (k < 3 || k == K - 1)
        {
            const double s = double(ps->fOverest1) * D1[k] * D1[k] + double(ps->fOverest2) * D2[k] * D2[k];
            EXPECT_NEAR(g, std::max(1.0 - s / (double(X[k]) * X[k]), kFloor), 1e-6) << k;
        }
    }
    EXPECT_EQ(ps->ppfAttFactor[0][3], 1.0f);             // X = 0 without disturbance
    EXPECT_NEAR(ps->ppfAttFactor[0][4], kFloor, 1e-7);  // X = 0 with a disturbance
    EXPECT_NEAR(ps->ppfAttFactor[0][5], kFloor, 1e-7);  // inf / inf
    // Both terms off: 1, also where X = 0.  The values may be the array X.
    ps->bTerm1 = 0;
    ps->bTerm2 = 0;
    TovixAlgCoreCommonNoiseredFeedbackSuppProcess(ps, x.ptr(), x.ptr(), nullptr, nullptr);
    for (int k = 0; k < K; ++k)
        EXPECT_EQ(ps->ppfAttFactor[0][k], 1.0f) << k;
    EXPECT_EQ(x.data[0][2], 2.0f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseredFeedbackSuppFree(ps), 0);
}

// Five terms: the first term divided by max(0.5, G') + 1e-10, the others
// plain, output = input x limited gain; without flagged bins comfort noise
// changes nothing, and a bin without signal and disturbance keeps gain 1.
TEST_F(NoiseredTest, FiveTermGains)
{
    const int K = 5;
    tTovixAlgCoreCommonNoisered5Terms* ps =
        TovixAlgCoreCommonNoisered5TermsInit(psRoot, psRootProfiler, "", 64, 44100.0f, K, 1);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonNoisered5TermsReset(ps);
    ps->ppfAttFactor[0][1] = 0.3f;  // below 0.5: enters as 0.5
    Frames x(1, K), d1(1, K), d2(1, K), d3(1, K), d4(1, K), d5(1, K);
    x.data[0] = {1.0f, 1.0f, 2.0f, 0.0f, 1.0f};
    d1.data[0] = {0.1f, 0.2f, 0.3f, 0.0f, 0.0f};
    d2.data[0] = {0.1f, 0.0f, 0.3f, 0.0f, 0.0f};
    d3.data[0] = {0.1f, 0.1f, 0.2f, 0.0f, 0.0f};
    d4.data[0] = {0.0f, 0.1f, 0.1f, 0.0f, 0.0f};
    d5.data[0] = {0.2f, 0.1f, 0.0f, 0.0f, 0.0f};
    std::vector<T_BOOL> noFlags(K, 0);
    T_BOOL* pbFlags = noFlags.data();
    Spectra in(1, K), out(1, K);
    in.fill(1.5f, -0.5f);
    std::vector<float> last(ps->ppfAttFactor[0], ps->ppfAttFactor[0] + K);
    TovixAlgCoreCommonNoisered5TermsProcess(ps, in.ptr(), out.ptr(), x.ptr(), d1.ptr(), d2.ptr(), d3.ptr(), d4.ptr(),
                                            d5.ptr(), &pbFlags);
    for (int k = 0; k < K; ++k)
    {
        const double o1 = ps->fOverestNoise1Lin;
        double s = o1 * d1.data[0][k] * d1.data[0][k] / (std::max(0.5, double(last[k])) + 1e-10);
        for (const Frames* d : {&d2, &d3, &d4, &d5})
            s += double(d->data[0][k]) * d->data[0][k];
        const double g = k == 3 ? 1.0 : std::max(1.0 - s / (double(x.data[0][k]) * x.data[0][k]), kFloor);
        const float fGain = ps->ppfAttFactor[0][k];
        ASSERT_TRUE(std::isfinite(fGain)) << k;
        EXPECT_NEAR(fGain, g, 1e-6) << k;
        EXPECT_EQ(out.data[0][k].re, 1.5f * fGain);
        EXPECT_EQ(out.data[0][k].im, -0.5f * fGain);
    }
    EXPECT_EQ(TovixAlgCoreCommonNoisered5TermsFree(ps), 0);
}

// Each term of the five-term rule with its own switch and linear factor: a
// table of switch patterns, every term with a different factor and a
// different disturbance, against the rule evaluated here in double.  The
// defaults: 1.5 dB on the first term as an amplitude ratio (10^(1.5/20)),
// 0 dB on the others.
TEST_F(NoiseredTest, FiveTermGainsFollowEachTermsSwitchAndFactor)
{
    const int K = 4;
    tTovixAlgCoreCommonNoisered5Terms* ps =
        TovixAlgCoreCommonNoisered5TermsInit(psRoot, psRootProfiler, "", 64, 44100.0f, K, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_NEAR(ps->fOverestNoise1Lin, 1.1885022274370185, 1e-6);
    for (float f : {ps->fOverestNoise2Lin, ps->fOverest3, ps->fOverest4, ps->fOverest5})
        EXPECT_EQ(f, 1.0f);
    const double factors[5] = {1.3, 0.7, 2.0, 0.5, 1.7};
    ps->fOverestNoise1Lin = float(factors[0]);
    ps->fOverestNoise2Lin = float(factors[1]);
    ps->fOverest3 = float(factors[2]);
    ps->fOverest4 = float(factors[3]);
    ps->fOverest5 = float(factors[4]);
    T_BOOL* switches[5] = {&ps->bStatNoiseSupp, &ps->bInstatNoiseSupp, &ps->bEchoSupp, &ps->bTerm4,
                           &ps->bResInterfSupp};
    Frames x(1, K), d1(1, K), d2(1, K), d3(1, K), d4(1, K), d5(1, K);
    const Frames* d[5] = {&d1, &d2, &d3, &d4, &d5};
    x.data[0] = {1.0f, 2.0f, 1.5f, 3.0f};
    d1.data[0] = {0.11f, 0.20f, 0.05f, 0.30f};
    d2.data[0] = {0.13f, 0.17f, 0.21f, 0.40f};
    d3.data[0] = {0.07f, 0.31f, 0.19f, 0.23f};
    d4.data[0] = {0.17f, 0.05f, 0.29f, 0.37f};
    d5.data[0] = {0.19f, 0.23f, 0.11f, 0.29f};
    std::vector<T_BOOL> noFlags(K, 0);
    T_BOOL* pbFlags = noFlags.data();
    Spectra in(1, K), out(1, K);
    in.fill(1.0f, 0.0f);
    // Every single term alone, all five, none, and two mixed patterns.
    const unsigned patterns[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x1f, 0x00, 0x15, 0x0a};
    for (unsigned pattern : patterns)
    {
        SCOPED_TRACE(pattern);
        for (int t = 0; t < 5; ++t)
            *switches[t] = (pattern >> t) & 1u;
        TovixAlgCoreCommonNoisered5TermsReset(ps);
        for (int k = 0; k < K; ++k)
            ps->ppfAttFactor[0][k] = 0.8f;  // the previous gain enters term 1
        TovixAlgCoreCommonNoisered5TermsProcess(ps, in.ptr(), out.ptr(), x.ptr(), d1.ptr(), d2.ptr(), d3.ptr(),
                                                d4.ptr(), d5.ptr(), &pbFlags);
        for (int k = 0; k < K; ++k)
        {
            double s = 0.0;
            for (int t = 0; t < 5; ++t)
                if ((pattern >> t) & 1u)
                {
                    const double v = d[t]->data[0][k];
                    s += factors[t] * v * v / (t == 0 ? 0.8 + 1e-10 : 1.0);
                }
            const double xk = x.data[0][k];
            const double g = std::max(1.0 - s / (xk * xk), kFloor);
            EXPECT_NEAR(ps->ppfAttFactor[0][k], g, 2e-6) << k;
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonNoisered5TermsFree(ps), 0);
}

// Comfort noise in every flagged bin: uniform in [-a, a) in both parts with
// a = floor * D1 * 1.7355, variance a^2 / 3 within 3 % over 10^5 bins
// (standard error of a variance estimate of uniform values: 0.9 % at 10^5
// values per part), drawn from the shared generator (seeded here).
TEST_F(NoiseredTest, ComfortNoiseStatistics)
{
    const int K = 1000, C = 2, F = 50;
    tTovixAlgCoreCommonNoisered5Terms* ps =
        TovixAlgCoreCommonNoisered5TermsInit(psRoot, nullptr, "", 64, 44100.0f, K, C);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonNoisered5TermsReset(ps);
    const uint32_t uState = TovixPalGetRandomUniformState();
    TovixPalSetRandomUniformState(12345u);
    Frames x(C, K), d(C, K);
    Spectra in(C, K), out(C, K);
    std::vector<std::vector<T_BOOL>> flags(C, std::vector<T_BOOL>(K, 1));
    std::vector<T_BOOL*> flagRows = {flags[0].data(), flags[1].data()};
    for (int c = 0; c < C; ++c)
        for (int k = 0; k < K; ++k)
        {
            x.data[c][k] = 1.0f;
            d.data[c][k] = 0.5f;
        }
    const double a = ps->fSpectralFloor * 0.5 * 1.7355;
    double dSum = 0.0, dSquares = 0.0;
    long lCount = 0;
    bool bInside = true;
    for (int f = 0; f < F; ++f)
    {
        TovixAlgCoreCommonNoisered5TermsProcess(ps, in.ptr(), out.ptr(), x.ptr(), d.ptr(), d.ptr(), d.ptr(), d.ptr(),
                                                d.ptr(), flagRows.data());
        for (int c = 0; c < C; ++c)
            for (int k = 0; k < K; ++k)
                for (float v : {out.data[c][k].re, out.data[c][k].im})
                {
                    bInside = bInside && v >= -a * (1 + 1e-6) && v < a * (1 + 1e-6);
                    dSum += v;
                    dSquares += double(v) * v;
                    ++lCount;
                }
    }
    TovixPalSetRandomUniformState(uState);
    EXPECT_TRUE(bInside);
    const double dMean = dSum / lCount;
    const double dVariance = dSquares / lCount - dMean * dMean;
    EXPECT_NEAR(dVariance, a * a / 3.0, 0.03 * a * a / 3.0);
    EXPECT_NEAR(dMean, 0.0, 0.01 * a);
    EXPECT_EQ(TovixAlgCoreCommonNoisered5TermsFree(ps), 0);
}
