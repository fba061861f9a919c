/*
 * Builds a mel filterbank, checks its band edges and weight tables, then feeds it spectra and
 * compares the band values with sums computed from those same tables. The expected edge list
 * drives the checks: band j rises from edge j, peaks at edge j+1 and ends at edge j+2, so 20 bands
 * need 22 edges.
 */
#include "core/common/mel_filterbank.h"

#include <vector>

#include "filter_fixture.h"
#include "test_support.h"

class MelFilterbankTest : public FilterTest
{
};

TEST_F(MelFilterbankTest, EdgesWeightsAndProcess)
{
    MessageCapture capture;
    tTovixAlgCoreCommonMelFilterbank* psMel = TovixAlgCoreCommonMelFilterbankInit(psRoot, 257, 20, 8000.0f);
    ASSERT_NE(psMel, nullptr);
    EXPECT_TRUE(capture.contains("Initialization of mel filterbank...", 0));
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(psMel->psMemManagement), "Melfb");
    const std::vector<int> fwd = {0, 3, 6, 10, 14, 18, 24, 30, 36, 44, 52, 62, 72, 85, 98, 114, 131, 150, 173, 197, 225, 257};
    EXPECT_EQ(std::vector<int>(psMel->piMelBandEdges, psMel->piMelBandEdges + 22), fwd);
    for (int j = 0; j < 20; ++j)
    {
        SCOPED_TRACE(j);
        // Both end edges count, hence the +1: band 0 covers bins 0 to 6 and holds 7 weights, with
        // its peak at index 3.
        const int iLen = psMel->piMelBandLengths[j];
        EXPECT_EQ(iLen, fwd[j + 2] - fwd[j] + 1);
        double dSum = 0.0;
        for (int i = 0; i < iLen; ++i)
            dSum += psMel->ppfMelFilters[j][i];
        EXPECT_NEAR(dSum, 1.0, 1e-6);  // unit area
        // Triangle shape relative to the peak (weight 1 before normalisation).
        const int n = fwd[j + 1] - fwd[j], d = fwd[j + 2] - fwd[j + 1];
        // Dividing by the peak weight cancels the unit-area scaling. The outer flanks are flat:
        // band 0 stays at 1 before its peak, band 19 after it.
        const double dPeak = psMel->ppfMelFilters[j][n];
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(psMel->ppfMelFilters[j][i] / dPeak, j == 0 ? 1.0 : double(i) / n, 1e-6);
        for (int i = 0; i <= d; ++i)
            EXPECT_NEAR(psMel->ppfMelFilters[j][n + i] / dPeak, j == 19 ? 1.0 : 1.0 - double(i) / d, 1e-6);
    }
    // A constant bin vector gives the constant in every band but the last.
    std::vector<float> bins(257, 2.5f), bands(20);
    TovixAlgCoreCommonMelFilterbankProcess(psMel, bins.data(), bands.data());
    for (int j = 0; j < 19; ++j)
        EXPECT_NEAR(bands[j], 2.5f, 1e-5f) << j;
    // Band 19 ends at edge 257, one past the last bin, so its final nonzero weight gets no input:
    // 2.5 * 45.5 / 46.5 is about 2.446.
    EXPECT_LT(bands[19], 2.5f);
    // Direct double-precision reference of the forward sums on noise.
    const std::vector<float> x = noise(257, 4);
    TovixAlgCoreCommonMelFilterbankProcess(psMel, x.data(), bands.data());
    for (int j = 0; j < 20; ++j)
    {
        double dRef = 0.0;
        // The last weight is left out: it is 0 in bands 0 to 18, and in band 19 it would read
        // x[257].
        for (int i = 0; i < psMel->piMelBandLengths[j] - 1; ++i)
            dRef += double(x[fwd[j] + i]) * psMel->ppfMelFilters[j][i];
        EXPECT_NEAR(bands[j], dRef, 1e-5);
    }
    EXPECT_EQ(TovixAlgCoreCommonMelFilterbankFree(psMel), 0);
    // More bands than bins: edges are clamped, tables stay inside the vector.
    psMel = TovixAlgCoreCommonMelFilterbankInit(psRoot, 8, 20, 8000.0f);
    ASSERT_NE(psMel, nullptr);
    std::vector<float> small(8, 1.0f), sb(20);
    TovixAlgCoreCommonMelFilterbankProcess(psMel, small.data(), sb.data());
    TovixAlgCoreCommonMelFilterbankFree(psMel);
    EXPECT_EQ(TovixAlgCoreCommonMelFilterbankInit(psRoot, 0, 20, 8000.0f), nullptr);
}
