// Noise, feedback and breathing suppression: the gains against a
// double-precision loop of the gain rule over several frames (the previous
// combined gain is its only memory), the floors, the outputs' copies, and
// bins whose reference is 0.
#include <cmath>
#include <random>

#include "breathmask_fixture.h"
#include "core/common/noiseest.h"
#include "core/speechenh/breathmask/breathdet.h"
#include "core/speechenh/breathmask/feedbackest.h"
#include "core/speechenh/breathmask/noisefeedbsupp.h"

namespace core_speechenh_breathmask_noisefeedbsupp_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;
typedef tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp tNs;

const int kK = 33, kM = 2;

// Fixture that owns the suppression module and the three estimators it is wired to. A test calls
// build() first with its own ini text, then fills rows and calls Process directly, so the gain
// rule is checked apart from any real estimate.
class NoisefeedbsuppTest : public SpeechenhTest
{
protected:
    void build(const std::string& ini)
    {
        writeConfigFile("ns.ini", ini);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad((m_folder + "ns.ini").c_str());
        ps = TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppInit(psRoot, psRootProfiler, psConfig, 64, 16000.0f, kK,
                                                              kM, 1);
        // The configuration is released straight after Init, so every setting under test has to be
        // in the ini text passed to build(); later changes go through the module's fields.
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        // Real estimators, only as the switches the rule reads.
        psN = TovixAlgCoreCommonNoiseestInit(psRoot, psRootProfiler, nullptr, "SigenhMicsigenh", 16000.0f, kK, 64, kM,
                                             1, 1, 1, 1, 1);
        psF = TovixAlgCoreSpeechenhBreathmaskFeedbackestInit(psRoot, psRootProfiler, nullptr, 64, 16000.0f, kK, kM, 1);
        psB = TovixAlgCoreSpeechenhBreathmaskBreathdetInit(psRoot, psRootProfiler, nullptr, 64, 16000.0f, kK, kM);
        ASSERT_TRUE(psN && psF && psB);
        // None of these estimators processes a frame in these tests: the disturbance rows come
        // from the test itself. Setting bActive by hand leaves the choice of terms to the
        // suppression's own switches and to the rows.
        psN->bActive = psF->bActive = psB->bActive = 1;
        ps->psNoiseest = psN;
        ps->psFeedbackest = psF;
        ps->psBreathdet = psB;
    }
    void TearDown() override
    {
        // The suppression goes first because it holds pointers to the estimators, and it does not
        // own them, so each is freed here separately. The base class comes last, since all four
        // were created with its psRoot.
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppFree(ps), 0);
        }
        TovixAlgCoreCommonNoiseestFree(psN);
        TovixAlgCoreSpeechenhBreathmaskFeedbackestFree(psF);
        TovixAlgCoreSpeechenhBreathmaskBreathdetFree(psB);
        SpeechenhTest::TearDown();
    }
    tNs* ps = nullptr;
    tTovixAlgCoreCommonNoiseest* psN = nullptr;
    tTovixAlgCoreSpeechenhBreathmaskFeedbackest* psF = nullptr;
    tTovixAlgCoreSpeechenhBreathmaskBreathdet* psB = nullptr;
};

// One row of kK magnitudes per microphone, starting at 0, with the pointer array that Process
// takes. The pointers refer to this object's own vectors, so a copy would still point into the
// rows of its source.
struct Rows2
{
    std::vector<float> a[kM];
    float* p[kM];
    Rows2()
    {
        for (int m = 0; m < kM; ++m)
        {
            a[m].assign(kK, 0.0f);
            p[m] = a[m].data();
        }
    }
};

// Eight frames of random estimates (disturbances of 0.05 to 2 times the
// reference, so that every branch of the floors is taken) with non-default
// overestimations and floors: the combined gain and the output within 1e-6
// of the double loop (float rounding of ratios of at most ~40, a few 1e-6
// relative at worst in 1 - T/R^2, held to the floor or near 1 elsewhere).
TEST_F(NoisefeedbsuppTest, GainsFollowTheRuleWithTheCombinedGainAsMemory)
{
    build("SigenhMicsigenhNoiseFeedbSuppOverestNoisedB = 3\r\nSigenhMicsigenhNoiseFeedbSuppOverestFeedbackdB = -2\r\n"
          "SigenhMicsigenhNoiseFeedbSuppOverestBreathingdB = 1\r\n"
          "SigenhMicsigenhNoiseFeedbSuppSpectralFloorBreathingdB = 30\r\n"
          "SigenhMicsigenhNoiseFeedbSuppSpectralFloorNoiseFeedbackdB = 12\r\n");
    // Overestimations scale squared magnitudes and convert with dB / 10, while floors limit the
    // gain on the spectrum itself and convert with -dB / 20: 3 dB becomes a factor of 1.995, a
    // floor of 12 dB a gain of 0.251.
    const double oN = std::pow(10.0, 0.3), oF = std::pow(10.0, -0.2), oB = std::pow(10.0, 0.1);
    const double fNf = std::pow(10.0, -12.0 / 20.0), fB = std::pow(10.0, -30.0 / 20.0);
    // The seed fixes the generator but not how the library's distribution maps it to floats, so
    // the tolerances have to hold for other draws too.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    Rows2 N, S, F, B;
    std::vector<Cx> x0(kK), x1(kK), radio(kK), recog(kK);
    Cx* mic[kM] = {x0.data(), x1.data()};
    Cx* pr[1] = {radio.data()};
    Cx* pc[1] = {recog.data()};
    // The reference loop keeps its own memory, starting at gain 1 like the module, so a deviation
    // in one frame also shows in the following ones.
    std::vector<double> gPrev(size_t(kM) * kK, 1.0);
    for (int n = 0; n < 8; ++n)
    {
        std::vector<Cx> in[kM];
        for (int m = 0; m < kM; ++m)
        {
            for (int k = 0; k < kK; ++k)
            {
                // The offset of 0.1 keeps the reference away from 0, because the loop below
                // divides by its square; a zero reference has its own test.
                S.a[m][k] = 0.1f + u(gen);
                N.a[m][k] = S.a[m][k] * (0.05f + 0.6f * u(gen));
                F.a[m][k] = S.a[m][k] * (0.05f + 0.6f * u(gen));
                // Breathing is present in odd frames only. Even frames take the branch with
                // breathing gain 1, and start from combined gains that the frame before may have
                // pushed below 0.5.
                B.a[m][k] = n % 2 ? S.a[m][k] * (0.05f + 1.95f * u(gen)) : 0.0f;
                mic[m][k] = Cx{u(gen) - 0.5f, u(gen) - 0.5f};
            }
            // Process scales the spectra in place, so the input is saved first for the comparison.
            in[m].assign(mic[m], mic[m] + kK);
        }
        TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppProcess(ps, mic, pr, pc, N.p, S.p, F.p, B.p);
        for (int m = 0; m < kM; ++m)
            for (int k = 0; k < kK; ++k)
            {
                const double R2 = double(S.a[m][k]) * S.a[m][k];
                double& gp = gPrev[size_t(m) * kK + k];
                // gp still holds the previous frame's combined gain here. With N = F = 0.5 R and
                // gp = 1, T / R^2 is about 0.499 + 0.158 and the gain 0.343; with gp at 0.5 or
                // below the noise part doubles, the sum passes 1 and the floor 0.251 applies.
                const double T = oN * double(N.a[m][k]) * N.a[m][k] / (std::max(0.5, gp) + 1e-10) +
                                 oF * double(F.a[m][k]) * F.a[m][k];
                const double gnf = std::max(fNf, 1.0 - T / R2);
                const double U = oB * double(B.a[m][k]) * B.a[m][k];
                // Breathing has no memory term. B = 0.8 R gives 1 - 1.259 * 0.64 = 0.194, while B
                // = R would go negative and is held at 0.0316.
                const double gb = U > 0.0 ? std::max(fB, 1.0 - U / R2) : 1.0;
                gp = gnf * gb;
                ASSERT_NEAR(ps->ppfAttFactorNoiseFeedback[m][k], gp, 1e-6) << n << ' ' << m << ' ' << k;
                ASSERT_NEAR(mic[m][k].re, in[m][k].re * gp, 1e-6);
                ASSERT_NEAR(mic[m][k].im, in[m][k].im * gp, 1e-6);
            }
        for (int k = 0; k < kK; ++k)
        {
            // Both outputs carry the processed microphone 0, compared exactly because they are
            // copies rather than a second calculation.
            ASSERT_EQ(radio[k].re, x0[k].re);
            ASSERT_EQ(recog[k].im, x0[k].im);
        }
    }
}

// Edge values: each case one bin of every microphone.
TEST_F(NoisefeedbsuppTest, FloorsSwitchesAndZeroReference)
{
    build("");
    // The default overestimation is 7 dB, stored as the power factor 10^0.7.
    EXPECT_NEAR(ps->fOverestNoise, 5.0119, 1e-4);
    struct Case
    {
        const char* pcName;
        // The magnitudes are listed with the reference first, whereas Process takes the noise row
        // before the reference row.
        float S, N, F, B;
        bool bNoise, bFeedback, bBreath;
        double dGain;
    };
    const double dNf = std::pow(10.0, -5.0 / 20.0);
    const Case asCases[] = {
        {"all terms off: gain 1", 1, 1, 1, 1, false, false, false, 1.0},
        {"feedback equal to R: noise floor", 1, 0, 1, 0, false, true, false, dNf},
        {"breathing equal to R: 0.01", 1, 0, 0, 1, false, false, true, 0.01},
        {"R = 0 with terms: both floors", 0, 1, 1, 1, true, true, true, dNf * 0.01},
        {"R = 0 without terms: 1", 0, 0, 0, 0, true, true, true, 1.0},
    };
    for (const Case& c : asCases)
    {
        SCOPED_TRACE(c.pcName);
        // The combined gain of one case would be the memory of the next, so each case starts from
        // a reset.
        TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppReset(ps);
        ps->bNoiseSupp = c.bNoise;
        ps->bFeedbackSupp = c.bFeedback;
        ps->bBreathingSupp = c.bBreath;
        Rows2 N, S, F, B;
        std::vector<Cx> x0(kK, Cx{0.25f, -0.5f}), x1(kK, Cx{0.25f, -0.5f}), radio(kK), recog(kK);
        Cx* mic[kM] = {x0.data(), x1.data()};
        Cx* pr[1] = {radio.data()};
        Cx* pc[1] = {recog.data()};
        for (int m = 0; m < kM; ++m)
            for (int k = 0; k < kK; ++k)
            {
                S.a[m][k] = c.S;
                N.a[m][k] = c.N;
                F.a[m][k] = c.F;
                B.a[m][k] = c.B;
            }
        TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppProcess(ps, mic, pr, pc, N.p, S.p, F.p, B.p);
        for (int m = 0; m < kM; ++m)
            for (int k = 0; k < kK; ++k)
            {
                // With a reference of 0 a plain T / R^2 would be infinite, or NaN when the terms
                // are 0 as well. The expected gains are the product of the floors, about 0.0056,
                // in the first case and 1 in the second.
                ASSERT_TRUE(std::isfinite(mic[m][k].re) && std::isfinite(mic[m][k].im));
                ASSERT_NEAR(ps->ppfAttFactorNoiseFeedback[m][k], c.dGain, 1e-6);
            }
        EXPECT_EQ(radio[3].re, x0[3].re);
        EXPECT_EQ(recog[3].im, x0[3].im);
    }
}

// The memory: a previous combined gain of 0.01 halves the noise term's
// denominator to 0.5; of 1 it is 1 + 1e-10.
TEST_F(NoisefeedbsuppTest, PreviousGainBoundsTheNoiseTerm)
{
    // An overestimation of 0 dB is a factor of 1, and a floor of 100 dB is a gain of 1e-5, so
    // neither hides the effect of the denominator.
    build("SigenhMicsigenhNoiseFeedbSuppOverestNoisedB = 0\r\nSigenhMicsigenhNoiseFeedbSuppSpectralFloorNoiseFeedbackdB = 100\r\n");
    Rows2 N, S, F, B;
    std::vector<Cx> x0(kK, Cx{1, 0}), x1(kK, Cx{1, 0});
    Cx* mic[kM] = {x0.data(), x1.data()};
    for (int m = 0; m < kM; ++m)
        for (int k = 0; k < kK; ++k)
        {
            S.a[m][k] = 1.0f;
            N.a[m][k] = 0.5f;
        }
    // The same array is memory and result: the value written here is read as the previous gain and
    // then overwritten by Process. The other bins keep the initial gain 1.
    ps->ppfAttFactorNoiseFeedback[0][0] = 0.01f;
    // Without output, feedback and breathing rows only the noise term acts on the gain.
    TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppProcess(ps, mic, nullptr, nullptr, N.p, S.p, nullptr, nullptr);
    // The bound gives 0.25 / 0.5, hence a gain of 0.5; dividing by 0.01 would have driven the bin
    // to the floor.
    EXPECT_NEAR(ps->ppfAttFactorNoiseFeedback[0][0], 1.0 - 0.25 / 0.5, 1e-6);
    EXPECT_NEAR(ps->ppfAttFactorNoiseFeedback[0][1], 1.0 - 0.25, 1e-6);
}

}  // namespace

}  // namespace core_speechenh_breathmask_noisefeedbsupp_test
