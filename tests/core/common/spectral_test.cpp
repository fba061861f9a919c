/*
 * Checks mel filterbanks, spectral smoothing, loudness weighting and index subsets against results
 * the test works out on its own. Expected values come from listed band edges, from SmoothingModel
 * and weightingDb, which compute in double precision what the modules hold in float, and from
 * literal lists. Modules are built under psRoot by an Init call, driven, inspected through their
 * struct fields and then freed, and a configuration is freed after the module made from it.
 * Smoothing also needs its groups added and a reset before the first frame, because the model
 * starts from the reset state. A MessageCapture has to exist before the call whose message is
 * looked up.
 */
#include "core/common/mel_filterbank.h"
#include "core/common/spectral_smoothing.h"
#include "core/common/spectral_weighting.h"

#include <cmath>
#include <vector>

#include "filter_fixture.h"
#include "test_support.h"

// Adds nothing to FilterTest; it only gives these tests a suite name of their own.
class SpectralTest : public FilterTest
{
};

// Takes the edge tables as the fixed reference and derives band lengths, triangle shapes and band
// sums from them, so a changed edge shows up in several checks at once.
TEST_F(SpectralTest, MelFilterbankEdgesWeightsAndProcess)
{
    MessageCapture capture;
    tTovixAlgCoreCommonMelFilterbank* psMel = TovixAlgCoreCommonMelFilterbankInit(psRoot, 257, 20, 8000.0f);
    tTovixAlgCoreCommonInvMelFilterbank* psInv = TovixAlgCoreCommonInvMelFilterbankInit(psRoot, 257, 20, 8000.0f);
    ASSERT_NE(psMel, nullptr);
    ASSERT_NE(psInv, nullptr);
    EXPECT_TRUE(capture.contains("Initialization of mel filterbank...", 0));
    EXPECT_TRUE(capture.contains("Initialization of inverse mel filterbank...", 0));
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(psMel->psMemManagement), "Melfb");
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(psInv->psMemManagement), "Invmelfb");
    // Twenty bands need 22 edges: band j starts at edge j, peaks at edge j + 1 and ends at edge j
    // + 2. Band 1 thus runs from 3 over 6 to 10.
    const std::vector<int> fwd = {0, 3, 6, 10, 14, 18, 24, 30, 36, 44, 52, 62, 72, 85, 98, 114, 131, 150, 173, 197, 225, 257};
    // The inverse bank has its own edges although both Init calls get the same arguments; the
    // first inner edge is 2 here and 3 in the forward table.
    const std::vector<int> inv = {0, 2, 6, 9, 13, 18, 23, 29, 36, 43, 52, 61, 72, 84, 97, 113, 130, 149, 171, 196, 224, 257};
    EXPECT_EQ(std::vector<int>(psMel->piMelBandEdges, psMel->piMelBandEdges + 22), fwd);
    EXPECT_EQ(std::vector<int>(psInv->piMelBandEdges, psInv->piMelBandEdges + 22), inv);
    for (int j = 0; j < 20; ++j)
    {
        SCOPED_TRACE(j);
        const int iLen = psMel->piMelBandLengths[j];
        // The forward length counts both end edges: band 0 with edges 0, 3, 6 has 6 - 0 + 1 = 7
        // weights.
        EXPECT_EQ(iLen, fwd[j + 2] - fwd[j] + 1);
        double dSum = 0.0;
        for (int i = 0; i < iLen; ++i)
            dSum += psMel->ppfMelFilters[j][i];
        EXPECT_NEAR(dSum, 1.0, 1e-6);  // unit area
        // Triangle shape relative to the peak (weight 1 before normalisation).
        const int n = fwd[j + 1] - fwd[j], d = fwd[j + 2] - fwd[j + 1];
        // Index n is the bin of the middle edge. Dividing by its weight cancels the unit-area
        // scaling, so the plain triangle values can be compared.
        const double dPeak = psMel->ppfMelFilters[j][n];
        // Band 1 rises over n = 3 bins as 0, 1/3, 2/3. Band 0 has no lower neighbour and stays at
        // 1 on this side.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(psMel->ppfMelFilters[j][i] / dPeak, j == 0 ? 1.0 : double(i) / n, 1e-6);
        // The loop includes i = d, the closing weight: 0 for a falling side, but 1 in band 19,
        // whose upper side is flat.
        for (int i = 0; i <= d; ++i)
            EXPECT_NEAR(psMel->ppfMelFilters[j][n + i] / dPeak, j == 19 ? 1.0 : 1.0 - double(i) / d, 1e-6);
        // Inverse: unnormalised triangles, band 0 starts flat, the last ends flat.
        const int ni = inv[j + 1] - inv[j], di = inv[j + 2] - inv[j + 1];
        // Unlike the forward bank, the closing edge is not counted: edges 0, 2, 6 give 2 + 4 = 6
        // weights.
        EXPECT_EQ(psInv->piMelBandLengths[j], ni + di);
        EXPECT_FLOAT_EQ(psInv->pfRelMelBandLengths[j], float(ni + di) / 257.0f);
        for (int i = 0; i < ni; ++i)
            EXPECT_FLOAT_EQ(psInv->ppfMelFilters[j][i], j == 0 ? 1.0f : float(i) / ni);
        for (int i = 0; i < di; ++i)
            EXPECT_FLOAT_EQ(psInv->ppfMelFilters[j][ni + i], j == 19 ? 1.0f : 1.0f - float(i) / di);
    }
    // A constant bin vector gives the constant in every band but the last.
    std::vector<float> bins(257, 2.5f), bands(20);
    TovixAlgCoreCommonMelFilterbankProcess(psMel, bins.data(), bands.data());
    for (int j = 0; j < 19; ++j)
        EXPECT_NEAR(bands[j], 2.5f, 1e-5f) << j;
    // The process leaves out the closing weight, which only matters in band 19. Its weights before
    // scaling add up to 13.5 + 33 = 46.5, and one of them is dropped, so the result is about 2.5 *
    // 45.5 / 46.5 = 2.446.
    EXPECT_LT(bands[19], 2.5f);
    // Direct double-precision reference of the forward sums on noise.
    const std::vector<float> x = noise(257, 4);
    TovixAlgCoreCommonMelFilterbankProcess(psMel, x.data(), bands.data());
    for (int j = 0; j < 20; ++j)
    {
        double dRef = 0.0;
        // Stops one short of the stored length. In band 19 the last weight would belong to bin 197
        // + 60 = 257, one past the end of the 257 input bins.
        for (int i = 0; i < psMel->piMelBandLengths[j] - 1; ++i)
            dRef += double(x[fwd[j] + i]) * psMel->ppfMelFilters[j][i];
        EXPECT_NEAR(bands[j], dRef, 1e-5);
    }
    // Inverse: constant gains of 1 give 1 on every bin up to the crossovers.
    std::vector<float> gains(20, 1.0f), out(257, -1.0f);
    TovixAlgCoreCommonInvMelFilterbankProcess(psInv, gains.data(), out.data());
    // Neighbouring triangles complement each other: bin 3 gets 1 - 1/4 from band 0 and 1/4 from
    // band 1. The flat outer sides cover the bins that only one band reaches.
    for (int k = 0; k < 257; ++k)
        EXPECT_NEAR(out[k], 1.0f, 1e-5f) << k;
    EXPECT_EQ(TovixAlgCoreCommonInvMelFilterbankFree(psInv), 0);
    EXPECT_EQ(TovixAlgCoreCommonMelFilterbankFree(psMel), 0);
    // More bands than bins: edges are clamped, tables stay inside the vector.
    psMel = TovixAlgCoreCommonMelFilterbankInit(psRoot, 8, 20, 8000.0f);
    psInv = TovixAlgCoreCommonInvMelFilterbankInit(psRoot, 8, 20, 8000.0f);
    ASSERT_NE(psMel, nullptr);
    ASSERT_NE(psInv, nullptr);
    // Twenty-two edges cannot all differ within 0 to 8, so some triangle sides have zero width.
    // The resulting values are not compared.
    std::vector<float> small(8, 1.0f), sb(20);
    TovixAlgCoreCommonMelFilterbankProcess(psMel, small.data(), sb.data());
    TovixAlgCoreCommonInvMelFilterbankProcess(psInv, sb.data(), small.data());
    TovixAlgCoreCommonInvMelFilterbankFree(psInv);
    TovixAlgCoreCommonMelFilterbankFree(psMel);
    // Zero bins make Init fail with a null pointer, so there is nothing to free.
    EXPECT_EQ(TovixAlgCoreCommonMelFilterbankInit(psRoot, 0, 20, 8000.0f), nullptr);
}

namespace
{
// Double-precision model of the three smoothing stages without frequency smoothing.
struct SmoothingModel
{
    std::vector<double> T, I;
    double beta, factor;
    void step(const std::vector<tTovixAlgCoreComplex>& x, bool bIncdec)
    {
        for (size_t k = 0; k < x.size(); ++k)
        {
            T[k] += beta * (std::fabs(x[k].re) + std::fabs(x[k].im) - T[k]);
            if (!bIncdec)
                I[k] = T[k];
            else if (I[k] < T[k])
                I[k] *= factor;
            else if (I[k] > 1e-10)
                I[k] /= factor;
        }
    }
};
}  // namespace

TEST_F(SpectralTest, SmoothingConstantsStagesAndReset)
{
    const int K = 33;
    tTovixAlgCoreCommonSmoothing* ps =
        TovixAlgCoreCommonSmoothingInit(psRoot, nullptr, "", "", "", 64, 16000.0f, 2, K);
    ASSERT_NE(ps, nullptr);
    // A frame lasts 64 / 16000 = 0.004 s. A decay of 20 dB per second keeps 10^-0.004 = 0.9908 of
    // the old value per frame, which leaves about 0.0092 for the new one.
    EXPECT_NEAR(ps->fBetaTime, 1.0 - std::pow(10.0, -0.004), 1e-6);
    EXPECT_NEAR(ps->fBetaTime, 0.0092, 5e-5);
    // A factor of 1.0023 is about 0.02 dB per frame, or 5 dB per second at 250 frames per second.
    EXPECT_NEAR(ps->fIncdecFactor, 1.0023, 5e-5);
    // With a bin spacing of 8000 / 33 = 242 Hz, 40 dB per kHz gives an exponent of -0.485 and a
    // coefficient of about 0.67.
    EXPECT_NEAR(ps->fBetaFreqFixed, 1.0 - std::pow(10.0, -40.0 / 20.0 * 8000.0 / (1000.0 * K)), 1e-6);
    EXPECT_TRUE(ps->bIncdecActive && !ps->bFrequencyActive && ps->bFrequencyVariableActive && ps->bActive);
    ASSERT_EQ(TovixAlgCoreCommonSmoothingAddGroup(ps, psRootProfiler, "SmoothA", "group A", 0, 2), 0);
    ASSERT_EQ(TovixAlgCoreCommonSmoothingAddGroup(ps, psRootProfiler, "SmoothB", "group B", 1, 1), 0);
    EXPECT_NE(TovixAlgCoreCommonSmoothingAddGroup(ps, psRootProfiler, "SmoothC", "bad", 2, 1), 0);
    EXPECT_EQ(TovixAlgCoreCommonSmoothingReset(ps), 0);

    std::vector<std::vector<tTovixAlgCoreComplex>> in(2, std::vector<tTovixAlgCoreComplex>(K));
    std::vector<tTovixAlgCoreComplex*> inRows = {in[0].data(), in[1].data()};
    Frames out(2, K);
    // T = 0 and I = 0.01 repeat the state after the reset above. The constants are taken from the
    // module, so this loop tests the recursion and not their derivation.
    SmoothingModel model{std::vector<double>(K, 0.0), std::vector<double>(K, 0.01), ps->fBetaTime, ps->fIncdecFactor};
    for (int t = 0; t < 300; ++t)
    {
        const std::vector<float> x = noise(2 * K, 100 + t);
        for (int k = 0; k < K; ++k)
        {
            in[0][k] = {4.0f * x[2 * k], 4.0f * x[2 * k + 1]};
            in[1][k] = {x[k], 0.0f};
        }
        TovixAlgCoreCommonSmoothingProcess(ps, 0, inRows.data(), out.ptr());
        model.step(in[0], true);
        // The relative part of the tolerance allows for float rounding carried from frame to
        // frame, the absolute part for values near the 1e-10 floor. ASSERT stops at the first bad
        // bin, since later frames would inherit the error.
        for (int k = 0; k < K; ++k)
            ASSERT_NEAR(out.data[0][k], model.I[k], 1e-5 * model.I[k] + 1e-9) << "frame " << t << " bin " << k;
    }
    // After reset the output starts at 0.01 and rises by at most the factor per frame.
    TovixAlgCoreCommonSmoothingReset(ps);
    for (int k = 0; k < K; ++k)
        in[0][k] = {100.0f, 0.0f};
    TovixAlgCoreCommonSmoothingProcess(ps, 0, inRows.data(), out.ptr());
    // One frame of input 100 lifts the smoothed magnitude to about 0.92, far above 0.01, yet the
    // output may only reach 0.01 * 1.0023 = 0.010023.
    EXPECT_NEAR(out.data[0][0], 0.01f * ps->fIncdecFactor, 1e-7f);
    // Limit off, frequency off: output = time-smoothed |Re| + |Im|.
    ps->bIncdecActive = 0;
    TovixAlgCoreCommonSmoothingProcess(ps, 0, inRows.data(), out.ptr());
    // Exact equality is intended: with both later stages off, the time-smoothed values must come
    // through unchanged.
    for (int k = 0; k < K; ++k)
        EXPECT_EQ(out.data[0][k], ps->pSignals[0].ppfSmoothedTime[0][k]);
    // Frequency smoothing on: a smoothed, still positive and bounded spectrum.
    ps->bFrequencyActive = 1;
    // Group 1 is handed the row pointers from the second one on, so it reads in[1] and writes its
    // result to the first output row.
    TovixAlgCoreCommonSmoothingProcess(ps, 1, inRows.data() + 1, out.ptr());
    for (int k = 0; k < K; ++k)
        EXPECT_TRUE(std::isfinite(out.data[0][k]) && out.data[0][k] >= 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
}

TEST_F(SpectralTest, SmoothingKeysCarryPrefixAndModuleKey)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "SnrNoiseSmoothIncdecActive = 0\nSnrNoiseSmoothFrequencyActive = 1\nSnrNoiseSmoothBetaTimedBps = 40\n"
        "SmoothingFrequencyActive = 0\n");
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSmoothing* ps =
        TovixAlgCoreCommonSmoothingInit(psRoot, psConfig, "NoiseSmooth", "noise", "Snr", 64, 16000.0f, 1, 17);
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->bIncdecActive);
    // Only the key starting with SnrNoiseSmooth may count; the SmoothingFrequencyActive = 0 line
    // would switch this off if it were picked up.
    EXPECT_TRUE(ps->bFrequencyActive);
    // Twice the decay rate of 20 dB per second doubles the exponent from 0.004 to 0.008.
    EXPECT_NEAR(ps->fBetaTime, 1.0 - std::pow(10.0, -0.008), 1e-6);
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
    TovixAlgCoreConfigFree(psConfig);
}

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
        // The added constant brings the curve to 0 dB at 1 kHz; the other two cases do the same
        // with their own offsets.
        return 20.0 * std::log10(r) + 2.0;
    case 1:
        r = c4 * f2 * f / ((f2 + c1) * std::sqrt(f2 + 158.48932 * 158.48932) * (f2 + c4));
        return 20.0 * std::log10(r) + 0.17;
    default:
        r = c4 * f2 / ((f2 + c1) * (f2 + c4));
        return 20.0 * std::log10(r) + 0.06;
    }
}
}  // namespace

TEST_F(SpectralTest, WeightingCurvesFollowTheStandard)
{
    MessageCapture capture;
    tTovixAlgCoreCommonSpectralwgt* ps =
        TovixAlgCoreCommonSpectralwgtInit(psRoot, psRootProfiler, nullptr, 64, 2, 16000.0f, 257, "Ear");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("Initialization of spectral weighting...", 0));
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "EarSpectralwgt");
    for (int c = 0; c < 3; ++c)
    {
        // Bin 0 is 0 Hz, where the formula gives zero gain. The table holds 1e-15 instead, a
        // finite -300 dB.
        EXPECT_EQ(ps->ppfWeightCurves[c][0], 1e-15f);
        EXPECT_NEAR(20.0 * std::log10(ps->ppfWeightCurves[c][32]), 0.0, 0.01) << "1 kHz, curve " << c;
        // Third-octave test frequencies that fall on bins (31.25 Hz spacing).
        for (int k : {1, 2, 4, 8, 16, 32, 64, 128, 160, 200, 256})
            EXPECT_NEAR(20.0 * std::log10(ps->ppfWeightCurves[c][k]), weightingDb(c, k * 31.25), 0.01)
                << "curve " << c << " at " << k * 31.25 << " Hz";
    }
    // Bin 8 is 250 Hz. These rounded table values do not depend on weightingDb, so an error shared
    // by module and model would still show.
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
    EXPECT_FLOAT_EQ(bins.data[1][100], 2.0f * ps->ppfWeightCurves[2][100]);
    // A selection outside the table leaves the bins alone.
    ps->iIndxSelectedWeightCurve = 7;
    TovixAlgCoreCommonSpectralwgtProcess(ps, bins.ptr());
    // The expected value is the one from the previous call; a second weighting would have
    // multiplied it again.
    EXPECT_FLOAT_EQ(bins.data[1][100], 2.0f * ps->ppfWeightCurves[2][100]);
    EXPECT_EQ(TovixAlgCoreCommonSpectralwgtFree(ps), 0);

    tTovixAlgCoreConfig* psConfig =
        loadConfigText("EarSpectralwgtActive = 0\nEarSpectralwgtiIndxSelectedWeightCurve = 5\n");
    ps = TovixAlgCoreCommonSpectralwgtInit(psRoot, psRootProfiler, psConfig, 64, 1, 16000.0f, 257, "Ear");
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->bActive);
    // The configured index 5 is replaced by curve 0 with a message, even though the module is
    // switched off.
    EXPECT_EQ(ps->iIndxSelectedWeightCurve, 0);
    EXPECT_TRUE(capture.contains("weighting curve 5 does not exist", 2));
    TovixAlgCoreCommonSpectralwgtFree(ps);
    TovixAlgCoreConfigFree(psConfig);
    psConfig = loadConfigText("SpectralwgtiIndxSelectedWeightCurve = 1\n");
    ps = TovixAlgCoreCommonSpectralwgtInit(psRoot, psRootProfiler, psConfig, 64, 1, 16000.0f, 257, "");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iIndxSelectedWeightCurve, 1);
    TovixAlgCoreCommonSpectralwgtFree(ps);
    TovixAlgCoreConfigFree(psConfig);
}

// Covers filling one by one, filling from a range, and the refused cases.
TEST_F(SpectralTest, SubsetsHoldTheirCapacity)
{
    tTovixAlgCoreCommonSubset* ps = TovixAlgCoreCommonSubsetInit(psRoot, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(TovixAlgCoreCommonSubsetAdd(ps, 7));
    EXPECT_TRUE(TovixAlgCoreCommonSubsetAdd(ps, 2));
    EXPECT_TRUE(TovixAlgCoreCommonSubsetAdd(ps, 9));
    EXPECT_FALSE(TovixAlgCoreCommonSubsetAdd(ps, 1));
    EXPECT_EQ(ps->iCount, 3);
    // Entries stay in the order they were added and are not sorted; the refused 1 leaves no trace.
    EXPECT_EQ(std::vector<int>(ps->piChosenOnes, ps->piChosenOnes + 3), (std::vector<int>{7, 2, 9}));
    EXPECT_EQ(TovixAlgCoreCommonSubsetFree(psRoot, ps), 0);
    ps = TovixAlgCoreCommonSubsetInitRange(psRoot, 5, 2, 6);
    ASSERT_NE(ps, nullptr);
    // Both ends of the range belong to it: 2 to 6 are 5 values, which fill the capacity, so the
    // next add fails.
    EXPECT_EQ(std::vector<int>(ps->piChosenOnes, ps->piChosenOnes + ps->iCount), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_FALSE(TovixAlgCoreCommonSubsetAdd(ps, 7));
    EXPECT_EQ(TovixAlgCoreCommonSubsetFree(psRoot, ps), 0);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreCommonSubsetInitRange(psRoot, 3, 2, 6), nullptr);
    // A reversed range is refused as well, although its bounds are only 4 apart.
    EXPECT_EQ(TovixAlgCoreCommonSubsetInitRange(psRoot, 3, 6, 2), nullptr);
    EXPECT_TRUE(capture.contains("does not fit into a capacity of 3", 3));
    EXPECT_EQ(TovixAlgCoreCommonSubsetFree(psRoot, nullptr), 0);
    ps = TovixAlgCoreCommonSubsetInit(psRoot, 0);
    ASSERT_NE(ps, nullptr);
    // Capacity 0 is valid and gives a subset that is full from the start.
    EXPECT_FALSE(TovixAlgCoreCommonSubsetAdd(ps, 0));
    TovixAlgCoreCommonSubsetFree(psRoot, ps);
}
