/*
 * Compares the spectral weighting module with closed-form curves, at the table bins and through
 * its curve function, and then checks how a curve is selected. weightingDb supplies the reference
 * in dB, while the module stores linear factors, hence the 20 * log10 around its values. The
 * selected index is a plain struct field that Process reads on each call, so the test switches
 * curves without a new Init. Configurations are freed after the module that was built from them.
 */
#include "core/common/spectralwgt.h"

#include <cmath>
#include <vector>

#include "filter_fixture.h"
#include "test_support.h"

class SpectralwgtTest : public FilterTest
{
};

namespace
{
// Closed-form IEC 61672 weightings in dB (double precision).
double weightingDb(int iCurve, double f)
{
    const double f2 = f * f;
    const double c1 = 20.598997 * 20.598997, c4 = 12194.217 * 12194.217;
    double r;
    switch (iCurve)
    {
    case 0:
        r = c4 * f2 * f2 / ((f2 + c1) * std::sqrt((f2 + 107.65265 * 107.65265) * (f2 + 737.86223 * 737.86223)) * (f2 + c4));
        return 20.0 * std::log10(r) + 2.0;
    case 1:
        r = c4 * f2 * f / ((f2 + c1) * std::sqrt(f2 + 158.48932 * 158.48932) * (f2 + c4));
        return 20.0 * std::log10(r) + 0.17;
    // Curve 2 lands here, and so would any other index; the callers stay within 0 to 2.
    default:
        r = c4 * f2 / ((f2 + c1) * (f2 + c4));
        return 20.0 * std::log10(r) + 0.06;
    }
}
}  // namespace

TEST_F(SpectralwgtTest, WeightingCurvesFollowTheStandard)
{
    MessageCapture capture;
    tTovixAlgCoreCommonSpectralwgt* ps =
        TovixAlgCoreCommonSpectralwgtInit(psRoot, psRootProfiler, nullptr, 64, 2, 16000.0f, 257, "Ear");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("Initialization of spectral weighting...", 0));
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "EarSpectralwgt");
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(ps->ppfWeightCurves[c][0], 1e-15f);
        // Bins are 8000 / 256 = 31.25 Hz apart, so bin 32 is exactly 1000 Hz, where each curve
        // passes through 0 dB.
        EXPECT_NEAR(20.0 * std::log10(ps->ppfWeightCurves[c][32]), 0.0, 0.01) << "1 kHz, curve " << c;
        // Third-octave test frequencies that fall on bins (31.25 Hz spacing).
        for (int k : {1, 2, 4, 8, 16, 32, 64, 128, 160, 200, 256})
            EXPECT_NEAR(20.0 * std::log10(ps->ppfWeightCurves[c][k]), weightingDb(c, k * 31.25), 0.01)
                << "curve " << c << " at " << k * 31.25 << " Hz";
    }
    EXPECT_NEAR(20.0 * std::log10(ps->ppfWeightCurves[0][8]), -8.7, 0.05);
    EXPECT_NEAR(20.0 * std::log10(ps->ppfWeightCurves[1][8]), -1.4, 0.05);
    // Usual test frequencies off the bin grid, through the curve function.
    for (double f : {10.0, 20.0, 31.5, 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0, 20000.0})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(20.0 * std::log10(TovixAlgCoreCommonSpectralwgtCurve(c, float(f))), weightingDb(c, f), 0.01)
                << "curve " << c << " at " << f << " Hz";
    Frames bins(2, 257);
    for (int k = 0; k < 257; ++k)
        bins.data[0][k] = bins.data[1][k] = 2.0f;
    ps->iIndxSelectedWeightCurve = 2;
    TovixAlgCoreCommonSpectralwgtProcess(ps, bins.ptr());
    // The second row is checked to show that both channels are weighted. At bin 100, 3125 Hz,
    // curve 2 is not exactly 1, so a missing multiplication is noticed.
    EXPECT_FLOAT_EQ(bins.data[1][100], 2.0f * ps->ppfWeightCurves[2][100]);
    // A selection outside the table leaves the bins alone.
    ps->iIndxSelectedWeightCurve = 7;
    TovixAlgCoreCommonSpectralwgtProcess(ps, bins.ptr());
    // Index 7 must neither read past the three curves nor change the 2.0 * weight left by the call
    // before.
    EXPECT_FLOAT_EQ(bins.data[1][100], 2.0f * ps->ppfWeightCurves[2][100]);
    EXPECT_EQ(TovixAlgCoreCommonSpectralwgtFree(ps), 0);

    tTovixAlgCoreConfig* psConfig =
        loadConfigText("EarSpectralwgtActive = 0\nEarSpectralwgtiIndxSelectedWeightCurve = 5\n");
    ps = TovixAlgCoreCommonSpectralwgtInit(psRoot, psRootProfiler, psConfig, 64, 1, 16000.0f, 257, "Ear");
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->bActive);
    // Index 5 falls back to 0 and is reported at level 2; Init still returns a usable module.
    EXPECT_EQ(ps->iIndxSelectedWeightCurve, 0);
    EXPECT_TRUE(capture.contains("weighting curve 5 does not exist", 2));
    TovixAlgCoreCommonSpectralwgtFree(ps);
    TovixAlgCoreConfigFree(psConfig);
    psConfig = loadConfigText("SpectralwgtiIndxSelectedWeightCurve = 1\n");
    ps = TovixAlgCoreCommonSpectralwgtInit(psRoot, psRootProfiler, psConfig, 64, 1, 16000.0f, 257, "");
    ASSERT_NE(ps, nullptr);
    // An existing index is taken over as configured.
    EXPECT_EQ(ps->iIndxSelectedWeightCurve, 1);
    TovixAlgCoreCommonSpectralwgtFree(ps);
    TovixAlgCoreConfigFree(psConfig);
}
