#include "core/common/gain.h"

#include <cmath>
#include <limits>

#include "filter_fixture.h"
#include "test_support.h"

class GainTest : public FilterTest
{
};

// Factors from the default and the "Gain%d" keys in dB: 10^(dB/20) within
// 1e-6 relative (float pow of a float exponent: a few ulps).
TEST_F(GainTest, FactorsFollowTheDefaultAndTheKeys)
{
    struct Case
    {
        const char* text;   // configuration, or null for none
        float fDefaultDb;
        double pdDb[3];     // expected gains in dB (-inf for 0)
    };
    const double kMinusInf = -std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {nullptr, 0.0f, {0.0, 0.0, 0.0}},
        {nullptr, -6.0f, {-6.0, -6.0, -6.0}},
        {"AmpGain0 = -6\nAmp Gain 2 = 20\n", 0.0f, {-6.0, 0.0, 20.0}},
        {"AmpGain1 = -inf\nGain0 = 12\n", 3.0f, {3.0, kMinusInf, 3.0}},
        {"AmpGain0 = 0.5\nAmpGain1 = -120\nAmpGain2 = 6.0206\n", -1.0f, {0.5, -120.0, 6.0206}},
        // Gains that would overflow keep the default,
        // with a warning.
        {"AmpGain0 = inf\nAmpGain1 = 301\nAmpGain2 = 1e39\n", -1.0f, {-1.0, -1.0, -1.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(none)");
        tTovixAlgCoreCommonGain* ps = TovixAlgCoreCommonGainInit(psRoot, 16, 3);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, 1);
        tTovixAlgCoreConfig* psConfig = c.text != nullptr ? loadConfigText(c.text) : nullptr;
        EXPECT_EQ(TovixAlgCoreCommonGainSetParameters(ps, psConfig, c.fDefaultDb, "Amp"), 0);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        for (int ch = 0; ch < 3; ++ch)
        {
            const double dExpected = std::pow(10.0, c.pdDb[ch] / 20.0);
            EXPECT_NEAR(ps->pfGains[ch], dExpected, 1e-6 * dExpected) << "channel " << ch;
        }
        EXPECT_EQ(TovixAlgCoreCommonGainFree(ps), 0);
    }
}

TEST_F(GainTest, MinusSixDecibelsIsTheFactorOfTheDecibelRule)
{
    tTovixAlgCoreCommonGain* ps = TovixAlgCoreCommonGainInit(psRoot, 4, 1);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreConfig* psConfig = loadConfigText("Gain0 = -6\n");
    TovixAlgCoreCommonGainSetParameters(ps, psConfig, 0.0f, "");
    TovixAlgCoreConfigFree(psConfig);
    EXPECT_NEAR(ps->pfGains[0], 0.501187, 1e-6);
    TovixAlgCoreCommonGainFree(ps);
}

// Each channel is multiplied by its own factor, also one stored while the
// module runs (as a tab does); the product is the float product.
TEST_F(GainTest, EveryChannelIsScaledByItsOwnFactor)
{
    const int N = 37;  // odd: remainders of the vector loops
    tTovixAlgCoreCommonGain* ps = TovixAlgCoreCommonGainInit(psRoot, N, 3);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonGainSetParameters(ps, nullptr, 0.0f, "");
    const float pfGains[3][3] = {{1.0f, 1.0f, 1.0f}, {0.5f, -2.0f, 0.0f}, {3.25f, 1e-3f, 7.0f}};
    const std::vector<float> x = noise(3 * N, 7);
    for (const auto& g : pfGains)
    {
        for (int ch = 0; ch < 3; ++ch)
            ps->pfGains[ch] = g[ch];
        Frames f(3, N);
        for (int ch = 0; ch < 3; ++ch)
            std::copy(x.begin() + ch * N, x.begin() + (ch + 1) * N, f.data[ch].begin());
        TovixAlgCoreCommonGainProcess(ps, f.ptr());
        for (int ch = 0; ch < 3; ++ch)
            for (int n = 0; n < N; ++n)
                ASSERT_EQ(f.data[ch][n], g[ch] * x[ch * N + n]) << "channel " << ch << " sample " << n;
    }
    TovixAlgCoreCommonGainFree(ps);
}

TEST_F(GainTest, ZeroChannelsAndTheNodeName)
{
    tTovixAlgCoreCommonGain* ps = TovixAlgCoreCommonGainInit(psRoot, 8, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Gain");
    EXPECT_EQ(TovixAlgCoreCommonGainSetParameters(ps, nullptr, 0.0f, "X"), 0);
    TovixAlgCoreCommonGainProcess(ps, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonGainFree(ps), 0);
}
