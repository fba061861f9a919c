// Static nonlinearity: the three curves against their closed forms, the
// level stages against a float64 per-sample model, the init replacements
// and their messages, and the states reset leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/common/nonlinearity.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_nonlinearity_test {

namespace
{

// Fixture for tests that build the object from config text. The key prefix is "Nl", so keys in the
// test strings start with or contain it. Each test frees the object it gets from make().
class NonlinearityTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonNonlinearity* make(const std::string& ini, int iChannels = 2, float fs = 44100.0f)
    {
        // Empty text passes a null config to Init, which the defaults test relies on to get the
        // built-in values.
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonNonlinearity* ps =
            TovixAlgCoreCommonNonlinearityInit(psRoot, psRootProfiler, psConfig, "Nl", 64, fs, iChannels);
        // The config is released as soon as Init returns, so the object is used from then on
        // without it. Later changes in the tests go straight to its fields.
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// A fixed seed repeats the same samples from run to run. The standard leaves the algorithm of
// uniform_real_distribution open, so another library may give other samples; compare outputs with
// this vector or a model of it, not with stored numbers.
std::vector<float> noise(int n, unsigned seed, float fAmplitude)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-fAmplitude, fAmplitude);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& f : v)
        f = dist(gen);
    return v;
}

}  // namespace

// Each curve in single precision against its closed form in double over
// [-1.5, 1.5]: values of order 1, a few roundings of 6e-8 each, so 1e-6.
TEST(NonlinearityCurves, MatchTheirClosedForms)
{
    const float pfPoly[4] = {0.1f, 0.8f, -0.3f, 0.05f};
    const float pfSig[2] = {1.5f, 3.0f};
    for (int i = 0; i <= 300; ++i)
    {
        const double x = -1.5 + i * 0.01;
        const float fx = static_cast<float>(x);
        // The closed forms take the rounded float as their input, so the error of converting x to
        // float is not charged to the curve.
        const double xd = fx;
        float f = fx;
        TovixAlgCoreCommonNonlinearityPolynomial(&f, 4, pfPoly);
        EXPECT_NEAR(f, double(pfPoly[0]) + pfPoly[1] * xd + pfPoly[2] * xd * xd + pfPoly[3] * xd * xd * xd, 1e-6);
        f = fx;
        // Orders below 2 evaluate c0 + c1 x.
        TovixAlgCoreCommonNonlinearityPolynomial(&f, 0, pfPoly);
        EXPECT_NEAR(f, double(pfPoly[0]) + pfPoly[1] * xd, 1e-6);
        f = fx;
        const float fRet = TovixAlgCoreCommonNonlinearitySigmoid(&f, pfSig);
        EXPECT_EQ(fRet, f);
        // The second coefficient is the slope for positive input, the first for the rest: x = 1
        // gives tanh(1.5) = 0.905, x = -1 gives tanh(-0.75) = -0.635. At x = 0 both give 0, so the
        // choice there does not matter.
        EXPECT_NEAR(f, std::tanh(0.5 * (xd > 0 ? pfSig[1] : pfSig[0]) * xd), 1e-6);
        f = fx;
        TovixAlgCoreCommonNonlinearityAddAbs(&f, -0.7f);
        // A weight of -0.7 scales positive input by 0.3 and negative input by 1.7. x = -1.5 must
        // give -2.55, so the curve itself does not clip; the limit to [-1, 1] shows up only
        // through Process.
        EXPECT_NEAR(f, xd - 0.7 * std::fabs(xd), 1e-6);
    }
    const float pfOnes[2] = {1.0f, 1.0f};
    for (float x : {1.0f, -1.0f})
    {
        float f = x;
        TovixAlgCoreCommonNonlinearitySigmoid(&f, pfOnes);
        EXPECT_NEAR(f, x * 0.462117, 1e-6);
    }
}

TEST_F(NonlinearityTest, DefaultsAndRatesAsCoefficients)
{
    tTovixAlgCoreCommonNonlinearity* ps = make("");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_NEAR(ps->fTimeConstantPowerEstimation, 0.000261009, 1e-9);
    EXPECT_NEAR(ps->fTimeConstantMeanEstimation, 2.384e-07, 1e-10);
    EXPECT_EQ(ps->iPolynomialMaxOrder, 3);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(ps->peNonlinType[c], 3);
        EXPECT_EQ(ps->pbPowerAdjustment[c], 1);
        EXPECT_EQ(ps->pbActiveMeanRemoval[c], 1);
        EXPECT_EQ(ps->piPolyOrder[c], 3);
        EXPECT_EQ(ps->ppfPolyCoeffs[c][0], 0.0f);
        // Order 3 counts coefficients, not the highest power: 0, 1, 0 means 0 + 1 x + 0 x^2, the
        // identity.
        EXPECT_EQ(ps->ppfPolyCoeffs[c][1], 1.0f);
        EXPECT_EQ(ps->ppfPolyCoeffs[c][2], 0.0f);
        EXPECT_EQ(ps->ppfSigmoidCoeffs[c][0], 1.0f);
        EXPECT_EQ(ps->ppfSigmoidCoeffs[c][1], 1.0f);
        EXPECT_EQ(ps->pfAddabsCoeffs[c], 0.0f);
        // Init leaves the magnitude at 0 and Reset sets the starting value 0.1, so tests that run
        // the level stages call Reset before the first Process.
        EXPECT_EQ(ps->pfInputMag[c], 0.0f);
    }
    EXPECT_EQ(TovixAlgCoreCommonNonlinearityReset(ps), 0);
    EXPECT_EQ(ps->pfInputMag[1], 0.1f);
    EXPECT_EQ(ps->pfOutputMag[1], 0.1f);
    EXPECT_EQ(ps->pfOutputMean[1], 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonNonlinearityFree(ps), 0);
}

TEST_F(NonlinearityTest, KeysAndTheirReplacements)
{
    struct Case
    {
        const char* ini;
        const char* message;  // level 2, or null for none
        int iType0, iMaxOrder, iOrder0;
        float fCoeff0_2;
        bool bActive;
    };
    // Type 7 is replaced with a warning, while -1 is kept silently. A channel order of 5 ends at
    // the maximum of 3 without a warning, and raising the maximum from 1 to 2 brings the channel
    // order to 2 as well.
    const Case cases[] = {
        {"NlTypeChannel0 = 7\r\n", "Nonlinearity type 7 not available. Reset to default 3.", 3, 3, 3, 0.0f, true},
        {"NlTypeChannel0 = -1\r\n", nullptr, -1, 3, 3, 0.0f, true},
        {"NlPolynomialChannel0Order = 5\r\n", nullptr, 3, 3, 3, 0.0f, true},
        {"NlPolynomialMaxOrder = 1\r\n", "Polynomial maximum order 1 of the nonlinearity is too small. Reset to 2.", 3,
         2, 2, 0.0f, true},
        {"NlPolynomialMaxOrder = 5\r\nNlPolynomialChannel0Order = 3\r\nNlPolynomialChannel0Coefficient2 = 0.25\r\n"
         "NlPolynomialChannel0Coefficient3 = 9\r\nActiveNlNonlinearity = false\r\n",
         nullptr, 3, 5, 3, 0.25f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        // The capture has to exist before make(), because the replacements are reported during
        // Init.
        MessageCapture capture;
        tTovixAlgCoreCommonNonlinearity* ps = make(c.ini);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->peNonlinType[0], c.iType0);
        EXPECT_EQ(ps->peNonlinType[1], 3);
        EXPECT_EQ(ps->iPolynomialMaxOrder, c.iMaxOrder);
        EXPECT_EQ(ps->piPolyOrder[0], c.iOrder0);
        // With a maximum order of 2 the coefficients have indices 0 and 1 only, so index 2 is not
        // looked at.
        if (c.iMaxOrder > 2)
        {
            EXPECT_EQ(ps->ppfPolyCoeffs[0][2], c.fCoeff0_2);
        }
        EXPECT_EQ(ps->bActive != 0, c.bActive);
        if (c.iMaxOrder > 3)
        {
            EXPECT_EQ(ps->ppfPolyCoeffs[0][3], 0.0f);  // above the order: not read
        }
        if (c.message != nullptr)
        {
            EXPECT_TRUE(capture.contains(c.message, TOVIX_MESSAGE_WARNING)) << capture.dump();
        }
        else
        {
            EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
        }
        EXPECT_EQ(TovixAlgCoreCommonNonlinearityFree(ps), 0);
    }
}

// Type 0 without level stages is bit-exact; type 3 with weight 0 is the
// identity up to the clip; the default polynomial is the identity.
TEST_F(NonlinearityTest, NeutralSettingsPassTheSignal)
{
    tTovixAlgCoreCommonNonlinearity* ps = make("NlTypeChannel0 = 0\r\nNlTypeChannel1 = 3\r\n");
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonNonlinearityReset(ps);
    for (int c = 0; c < 2; ++c)
        ps->pbPowerAdjustment[c] = ps->pbActiveMeanRemoval[c] = 0;
    // The amplitude of 1.6 puts samples beyond 1, without which the clip would go untested: 1.4
    // stays 1.4 on channel 0 and becomes 1 on channel 1.
    const std::vector<float> x = noise(640, 5, 1.6f);
    Frames fr(2, 640);
    fr.data[0] = x;
    fr.data[1] = x;
    TovixAlgCoreCommonNonlinearityProcess(ps, fr.ptr(), 640);
    for (int n = 0; n < 640; ++n)
    {
        EXPECT_EQ(fr.data[0][n], x[n]);
        EXPECT_EQ(fr.data[1][n], std::min(1.0f, std::max(-1.0f, x[n])));
    }
    ps->peNonlinType[1] = 1;
    // Process works in place, so channel 1 needs the input again before the polynomial runs on it.
    fr.data[1] = x;
    TovixAlgCoreCommonNonlinearityProcess(ps, fr.ptr(), 640);
    for (int n = 0; n < 640; ++n)
        EXPECT_EQ(fr.data[1][n], std::min(1.0f, std::max(-1.0f, x[n])));
    EXPECT_EQ(TovixAlgCoreCommonNonlinearityFree(ps), 0);
}

// A second of noise through every combination of the level stages, for
// no curve, the sigmoid and the added absolute value, against the float64
// model started from the reset state.  The single-precision recursions
// forget their rounding within 1/aP samples; outputs of order 1 stay within
// 1e-5.
TEST_F(NonlinearityTest, LevelStagesMatchTheFloat64Model)
{
    // One second in 100 blocks of 441. The length must stay a multiple of 441, or the last block
    // would run past the end of the vector.
    const int N = 44100;
    const std::vector<float> x = noise(N, 11, 0.3f);
    for (int iType : {0, 2, 3})
        for (int iPower : {0, 1})
            for (int iMean : {0, 1})
            {
                SCOPED_TRACE(std::to_string(iType) + " " + std::to_string(iPower) + " " + std::to_string(iMean));
                tTovixAlgCoreCommonNonlinearity* ps =
                    make("NlTimeConstantMeanEstimation = 300\r\nNlTypeChannel0 = " + std::to_string(iType) + "\r\n", 1);
                ASSERT_NE(ps, nullptr);
                TovixAlgCoreCommonNonlinearityReset(ps);
                ps->pbPowerAdjustment[0] = static_cast<T_BOOL>(iPower);
                ps->pbActiveMeanRemoval[0] = static_cast<T_BOOL>(iMean);
                ps->pfAddabsCoeffs[0] = 0.5f;
                // The model gets the coefficients as the object rounded them, then the weight 0.5
                // and the reset states 0.1 and 0. The sigmoid coefficients are not passed, so type
                // 2 is comparable only while they keep their defaults.
                const std::vector<double> ref = runReferenceScript(
                    "dynamics_ref.py", "nonlin", std::vector<double>(x.begin(), x.end()),
                    {double(iType), double(iPower), double(iMean), double(ps->fTimeConstantPowerEstimation),
                     double(ps->fTimeConstantMeanEstimation), 0.5, 0.1, 0.0});
                // Stops here if the script returned too few values, since the loop below indexes
                // ref up to N - 1.
                ASSERT_EQ(ref.size(), x.size());
                Frames fr(1, N);
                fr.data[0] = x;
                for (int n = 0; n < N; n += 441)
                {
                    float* pf = fr.data[0].data() + n;
                    // The model sees the signal in one piece, so agreement also shows that the
                    // level states carry over from block to block.
                    TovixAlgCoreCommonNonlinearityProcess(ps, &pf, 441);
                }
                double dMax = 0.0;
                for (int n = 0; n < N; ++n)
                    dMax = std::max(dMax, std::fabs(double(fr.data[0][n]) - ref[n]));
                EXPECT_LT(dMax, 1e-5);
                EXPECT_EQ(TovixAlgCoreCommonNonlinearityFree(ps), 0);
            }
}

}  // namespace core_common_nonlinearity_test
