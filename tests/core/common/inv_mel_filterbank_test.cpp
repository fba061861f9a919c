/*
 * Builds an inverse mel filterbank, checks its band edges and triangle weights against a fixed
 * edge list, then spreads per-band gains over the bins and ends with the smallest sizes Init is
 * given here.
 */
#include "core/common/inv_mel_filterbank.h"

#include <vector>

#include "filter_fixture.h"
#include "test_support.h"

class InvMelFilterbankTest : public FilterTest
{
};

TEST_F(InvMelFilterbankTest, EdgesWeightsAndProcess)
{
    MessageCapture capture;
    tTovixAlgCoreCommonInvMelFilterbank* psInv = TovixAlgCoreCommonInvMelFilterbankInit(psRoot, 257, 20, 8000.0f);
    ASSERT_NE(psInv, nullptr);
    EXPECT_TRUE(capture.contains("Initialization of inverse mel filterbank...", 0));
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(psInv->psMemManagement), "Invmelfb");
    // Twenty bands need 22 edges, because band j spans inv[j] up to inv[j + 2] and so overlaps its
    // neighbours.
    const std::vector<int> inv = {0, 2, 6, 9, 13, 18, 23, 29, 36, 43, 52, 61, 72, 84, 97, 113, 130, 149, 171, 196, 224, 257};
    EXPECT_EQ(std::vector<int>(psInv->piMelBandEdges, psInv->piMelBandEdges + 22), inv);
    for (int j = 0; j < 20; ++j)
    {
        // Band 1 rises over bins 2 to 5 with 0, 0.25, 0.5, 0.75 and falls over bins 6 to 8 with 1,
        // 2/3, 1/3: seven bins in all.
        SCOPED_TRACE(j);
        // Unnormalised triangles, band 0 starts flat, the last ends flat.
        const int ni = inv[j + 1] - inv[j], di = inv[j + 2] - inv[j + 1];
        EXPECT_EQ(psInv->piMelBandLengths[j], ni + di);
        EXPECT_FLOAT_EQ(psInv->pfRelMelBandLengths[j], float(ni + di) / 257.0f);
        for (int i = 0; i < ni; ++i)
            EXPECT_FLOAT_EQ(psInv->ppfMelFilters[j][i], j == 0 ? 1.0f : float(i) / ni);
        for (int i = 0; i < di; ++i)
            EXPECT_FLOAT_EQ(psInv->ppfMelFilters[j][ni + i], j == 19 ? 1.0f : 1.0f - float(i) / di);
    }
    // Constant gains of 1 give 1 on every bin up to the crossovers.
    std::vector<float> gains(20, 1.0f), out(257, -1.0f);
    // Bin 3 gets 0.75 from band 0 and 0.25 from band 1, which sums to 1. The initial -1 exposes a
    // bin that was not written.
    TovixAlgCoreCommonInvMelFilterbankProcess(psInv, gains.data(), out.data());
    for (int k = 0; k < 257; ++k)
        EXPECT_NEAR(out[k], 1.0f, 1e-5f) << k;
    EXPECT_EQ(TovixAlgCoreCommonInvMelFilterbankFree(psInv), 0);
    // More bands than bins: edges are clamped, tables stay inside the vector.
    psInv = TovixAlgCoreCommonInvMelFilterbankInit(psRoot, 8, 20, 8000.0f);
    ASSERT_NE(psInv, nullptr);
    std::vector<float> small(8, 1.0f), sb(20, 1.0f);
    TovixAlgCoreCommonInvMelFilterbankProcess(psInv, sb.data(), small.data());
    TovixAlgCoreCommonInvMelFilterbankFree(psInv);
    // With zero bins Init returns null, so there is nothing to free.
    EXPECT_EQ(TovixAlgCoreCommonInvMelFilterbankInit(psRoot, 0, 20, 8000.0f), nullptr);
}
