// Speaker separation of the phone outputs: per-bin gains in closed form,
// the comfort noise's statistics and thresholds, the columns it may touch,
// and the separation of a synthetic cross-talk mix.
#include "../speechenh_fixture.h"

#include <cmath>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/pal/random.h"
#include "core/speechenh/icc/spksep.h"

namespace core_speechenh_icc_spksep_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep tSs;
typedef tTovixAlgCoreComplex Cx;

struct Spec
{
    Spec(int C, int B) : data(C, std::vector<Cx>(B))
    {
        for (auto& r : data)
            rows.push_back(r.data());
    }
    Cx** ptr() { return rows.data(); }
    std::vector<std::vector<Cx>> data;
    std::vector<Cx*> rows;
};

class SpksepTest : public SpeechenhTest
{
protected:
    tSs* make(int C, int K, float fs = 16000.0f, int R = 64)
    {
        ps = TovixAlgCoreSpeechenhIccAddoutputSpeakerSepInit(psRoot, psRootProfiler, nullptr, K, fs, R, C);
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputSpeakerSepReset(ps), 0);
        }
        return ps;
    }
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputSpeakerSepFree(ps), 0);
        }
        SpeechenhTest::TearDown();
    }
    tSs* ps = nullptr;
};

TEST_F(SpksepTest, DefaultsAndTheirDerivedValues)
{
    ASSERT_NE(make(3, 17), nullptr);
    // 1 - 10^(-300/20 x 64/16000) = 1 - 10^(-0.06).
    EXPECT_NEAR(ps->fSmoothingCoeff, 0.12903643f, 2e-7);
    EXPECT_NEAR(ps->fOverestLin, 0.5011872f, 1e-7);
    EXPECT_NEAR(ps->fSpectralFloorLin, 0.3548134f, 1e-7);
    const int expected[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(ps->ppiCrossTalker[c][j], expected[c][j]);
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ(ps->psNoiseest->ppfNoiseEstMag[1][k], 1e-4f);
}

TEST_F(SpksepTest, GainsOfTwoChannelsInClosedForm)
{
    const int K = 8, B = 12;
    ASSERT_NE(make(2, K), nullptr);
    ps->bActiveSmoothing = 0;
    ps->bActiveComfortNoise = 0;
    Spec X(2, B);
    for (int k = 0; k < B; ++k)
    {
        X.data[0][k] = Cx{1.0f, 0.0f};
        X.data[1][k] = Cx{0.0f, -0.5f};
    }
    TovixAlgCoreSpeechenhIccAddoutputSpeakerSepProcess(ps, X.ptr());
    for (int k = 0; k < K; ++k)
    {
        // G0 = 1 - 0.5011872 x 0.25; G1 = 1 - 0.5011872 x 4 < 0, so the floor.
        EXPECT_NEAR(ps->ppfAttFactor[0][k], 0.8747032f, 1e-6);
        EXPECT_NEAR(ps->ppfAttFactor[1][k], 0.3548134f, 1e-6);
        EXPECT_NEAR(X.data[0][k].re, 0.8747032f, 1e-6);
        EXPECT_NEAR(X.data[1][k].im, -0.5f * 0.3548134f, 1e-6);
        EXPECT_FALSE(ps->ppbComfortNoise[1][k]);  // comfort noise off: flags untouched
    }
    // Columns from K on pass unchanged.
    for (int k = K; k < B; ++k)
    {
        EXPECT_EQ(X.data[0][k].re, 1.0f);
        EXPECT_EQ(X.data[1][k].im, -0.5f);
    }
    ps->bActiveComfortNoise = 1;
    ps->bActiveFullComfortNoise = 0;
    for (int k = 0; k < B; ++k)
    {
        X.data[0][k] = Cx{1.0f, 0.0f};
        X.data[1][k] = Cx{0.0f, -0.5f};
    }
    TovixAlgCoreSpeechenhIccAddoutputSpeakerSepProcess(ps, X.ptr());
    for (int k = 0; k < K; ++k)
    {
        EXPECT_FALSE(ps->ppbComfortNoise[0][k]);
        EXPECT_TRUE(ps->ppbComfortNoise[1][k]);
        const float a = ps->psNoiseest->ppfNoiseEstMag[1][k] * 0.3548134f * 1.7355f;
        EXPECT_LE(std::fabs(X.data[1][k].re), a * 1.000001f);
        EXPECT_LE(std::fabs(X.data[1][k].im), a * 1.000001f);
    }
}

TEST_F(SpksepTest, ComfortNoiseIsUniformWithTheVarianceOfItsAmplitude)
{
    // Channel 0 silent: every bin floored and filled with noise of amplitude
    // a = N x floor x 1.7355; re / a and im / a are uniform in [-1, 1), whose
    // variance is 1/3.  2 x 10^5 values: the estimate's standard error is
    // about 0.3 %, the tolerance 5 %.
    const int K = 250;
    ASSERT_NE(make(2, K), nullptr);
    TovixPalSetRandomUniformState(12345u);
    Spec X(2, K);
    double dSum = 0, dSquares = 0;
    long n = 0;
    for (int f = 0; f < 400; ++f)
    {
        for (int k = 0; k < K; ++k)
        {
            X.data[0][k] = Cx{0.0f, 0.0f};
            X.data[1][k] = Cx{1.0f, 1.0f};
        }
        TovixAlgCoreSpeechenhIccAddoutputSpeakerSepProcess(ps, X.ptr());
        for (int k = 0; k < K; ++k)
        {
            ASSERT_TRUE(ps->ppbComfortNoise[0][k]);
            const double a = double(ps->psNoiseest->ppfNoiseEstMag[0][k]) * ps->fSpectralFloorLin * 1.7355;
            ASSERT_GT(a, 0.0);
            for (double v : {X.data[0][k].re / a, X.data[0][k].im / a})
            {
                ASSERT_GE(v, -1.0 - 1e-5);
                ASSERT_LT(v, 1.0 + 1e-5);
                dSum += v;
                dSquares += v * v;
                ++n;
            }
        }
    }
    const double dMean = dSum / n;
    const double dVar = dSquares / n - dMean * dMean;
    EXPECT_NEAR(dVar, 1.0 / 3.0, 0.05 / 3.0);
    EXPECT_NEAR(dMean, 0.0, 0.01);
}

TEST_F(SpksepTest, WholeChannelGetsComfortNoiseAboveItsShareOfFlooredBins)
{
    const int K = 100;
    struct
    {
        int iFloored;
        int iFlagged;
    } cases[] = {{80, 100}, {75, 75}};
    for (const auto& c : cases)
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputSpeakerSepFree(ps), 0);
        }
        ASSERT_NE(make(2, K), nullptr);
        ps->bActiveSmoothing = 0;
        Spec X(2, K);
        // Channel 0 silent in its first iFloored bins (floored), alone with
        // magnitude 1 in the others (gain 1).
        for (int k = 0; k < K; ++k)
        {
            const bool bSilent = k < c.iFloored;
            X.data[0][k] = bSilent ? Cx{0.0f, 0.0f} : Cx{1.0f, 0.0f};
            X.data[1][k] = bSilent ? Cx{1.0f, 0.0f} : Cx{0.0f, 0.0f};
        }
        TovixAlgCoreSpeechenhIccAddoutputSpeakerSepProcess(ps, X.ptr());
        int iFlagged = 0;
        for (int k = 0; k < K; ++k)
            iFlagged += ps->ppbComfortNoise[0][k] != 0;
        EXPECT_EQ(iFlagged, c.iFlagged) << c.iFloored << " floored";
        if (c.iFlagged < K)
        {
            EXPECT_EQ(X.data[0][K - 1].re, 1.0f);
        }
    }
}

// Harmonic "talker": fundamental f0, 8 harmonics with 1/h amplitudes, on in
// syllables of 180 ms every 400 ms starting at t0.
float talker(double t, double f0, double t0)
{
    const double phase = std::fmod(t - t0 + 4.0, 0.4);
    if (phase > 0.18)
        return 0.0f;
    double v = 0;
    for (int h = 1; h <= 8; ++h)
        v += std::sin(2.0 * M_PI * f0 * h * t) / h;
    return float(0.2 * v * std::sin(M_PI * phase / 0.18));
}

TEST_F(SpksepTest, SeparatesTheTalkersOfASyntheticCrossTalkMix)
{
    // ch0 = s0 + 0.3 s1, ch1 = s1 + 0.3 s0, mixed in the subband domain of a
    // real analysis filterbank; the improvement of the signal-to-interference
    // ratio is measured by applying the separation's gains to the two
    // components of each channel (defaults: -3 dB overestimation, 300 dB/s,
    // 9 dB floor).  Sanity bound: at least 6 dB on both channels.
    const int N = 256, R = 64, B = N / 2 + 1;
    const float fs = 16000.0f;
    ASSERT_NE(make(2, B, fs, R), nullptr);
    tTovixAlgCoreCommonFilterbankAnalysis* ana =
        TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, nullptr, nullptr, "", "Ana", nullptr, 0, N, R, fs, 2, 0);
    ASSERT_NE(ana, nullptr);
    Rows in(2, R);
    Spec S(2, B), X(2, B);
    double pdTarget[2][2] = {{0, 0}, {0, 0}};  // [channel][before, after]
    double pdInterf[2][2] = {{0, 0}, {0, 0}};
    const int iFrames = int(3.0 * fs / R);
    for (int f = 0; f < iFrames; ++f)
    {
        for (int i = 0; i < R; ++i)
        {
            const double t = double(f * R + i) / fs;
            in.data[0][i] = talker(t, 120.0, 0.0);
            in.data[1][i] = talker(t, 205.0, 0.13);
        }
        TovixAlgCoreCommonFilterbankAnalysisProcess(ana, in.ptr(), S.ptr());
        for (int k = 0; k < B; ++k)
            for (int c = 0; c < 2; ++c)
            {
                const Cx a = S.data[c][k], b = S.data[1 - c][k];
                X.data[c][k] = Cx{a.re + 0.3f * b.re, a.im + 0.3f * b.im};
            }
        TovixAlgCoreSpeechenhIccAddoutputSpeakerSepProcess(ps, X.ptr());
        if (f < 50)
            continue;
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < B; ++k)
            {
                const double g2 = double(ps->ppfAttFactor[c][k]) * ps->ppfAttFactor[c][k];
                const Cx a = S.data[c][k], b = S.data[1 - c][k];
                const double dT = double(a.re) * a.re + double(a.im) * a.im;
                const double dI = 0.09 * (double(b.re) * b.re + double(b.im) * b.im);
                pdTarget[c][0] += dT;
                pdInterf[c][0] += dI;
                pdTarget[c][1] += g2 * dT;
                pdInterf[c][1] += g2 * dI;
            }
    }
    for (int c = 0; c < 2; ++c)
    {
        const double dBefore = 10.0 * std::log10(pdTarget[c][0] / pdInterf[c][0]);
        const double dAfter = 10.0 * std::log10(pdTarget[c][1] / pdInterf[c][1]);
        std::printf("speaker separation, channel %d: SIR %.1f dB -> %.1f dB (+%.1f dB)\n", c, dBefore, dAfter,
                    dAfter - dBefore);
        EXPECT_GE(dAfter - dBefore, 6.0) << "channel " << c;
    }
    EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(ana), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_spksep_test
