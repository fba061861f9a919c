// Signal splitting: the crossover bins and weights against their closed
// form at 44.1 kHz / FFT 256, the order of the cut-offs, and the split
// spectra (high-passed full-range rows, subwoofer rows the mean of their
// group's low-passed inputs; an empty group is silent).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ambsim_fixture.h"
#include "core/ambsim/sigsplit.h"
#include "core/runtime/message.h"

namespace core_ambsim_sigsplit_test {

namespace
{

// Each test builds a splitter through make() from a few ini lines, then either reads its bin
// limits and the two weight tables directly or runs one Process call and recomputes the output
// rows from those tables. The first three tests establish the limits and weights; the last takes
// the tables as given and checks how they are applied to the spectra. The output has iLsp rows in
// all, full-range channels first and subwoofer rows after them. Where messages are checked, the
// MessageCapture exists before make(), because the warnings are raised during init.
typedef tTovixAlgCoreAmbsimSigsplit tSplit;

const int kF = 64;
const float kFs = 44100.0f;
const int kN = 256;
// A transform of 256 real samples has 129 distinct bins, 0 to 128, spaced 44100 / 256 = 172.27 Hz
// apart.
const int kBins = kN / 2 + 1;

class SigsplitTest : public AmbsimTest
{
protected:
    // "Ambsim" and "Sigsplit" form the start of the ini keys, as in AmbsimSigsplitfSubMaxFreq.
    // iLsp includes the subwoofers, so counts of 4 and 1 mean three full-range channels and one
    // subwoofer. The caller checks the result for null and frees it.
    tSplit* make(const std::string& ini, int iLsp, int iSub)
    {
        return TovixAlgCoreAmbsimSigsplitInit(psRoot, psRootProfiler, loadAmbsimIni(ini), "Sigsplit",
                                              "Signal splitting", "Ambsim", kF, kFs, kN, iLsp, iSub);
    }
};

// Deterministic spectra that differ in every row and bin.
TestRows<tTovixAlgCoreComplex> spectra(int iRows)
{
    TestRows<tTovixAlgCoreComplex> x(iRows, kBins);
    // The row number enters the phase of both parts and the offset of the real part, so exchanged
    // rows or shifted bins change the values.
    for (int r = 0; r < iRows; ++r)
        for (int k = 0; k < kBins; ++k)
            x.data[r][k] = {std::sin(0.37f * k + r) + 0.1f * r, std::cos(0.21f * k - 2.0f * r)};
    return x;
}

}  // namespace

TEST_F(SigsplitTest, DefaultCrossoverBinsAndWarnings)
{
    MessageCapture messages;
    tSplit* ps = make("AmbsimSigsplitbActive = true\n", 4, 1);
    ASSERT_NE(ps, nullptr);
    // The default cut-offs, 100 and 120 Hz, both lie within one bin spacing of 172.27 Hz. The
    // limits 1 and 2 leave no bin between them, so the crossover is a step without a ramp.
    EXPECT_EQ(ps->iSubMinBin, 1);
    EXPECT_EQ(ps->iSubCutBin, 2);
    EXPECT_EQ(ps->iLspCutBin, 1);
    EXPECT_EQ(ps->iLspMaxBin, 128);
    EXPECT_EQ(messages.count("Cut-off freq of lsp not found in scenario!", TOVIX_MESSAGE_WARNING), 1);
    EXPECT_EQ(messages.count("Cut-off freq of subw not found in scenario!", TOVIX_MESSAGE_WARNING), 1);
    EXPECT_EQ(messages.count("Cut-off subband of loudspeakers is below min subband of subwoofer!",
                             TOVIX_MESSAGE_WARNING),
              1);
    // The total equals the three messages counted above, so any further warning with this prefix
    // fails here and the dump shows it.
    EXPECT_EQ(messages.count("SignalSplitting:", TOVIX_MESSAGE_WARNING), 3) << messages.dump();
    // Loudspeakers: bins 2 .. 127 at full weight; subwoofers bin 1 only.
    for (int k = 0; k < kBins; ++k)
    {
        EXPECT_EQ(ps->pfSplitFiltLsp[k], (k >= 2 && k <= 127) ? 1.0f : 0.0f) << k;
        EXPECT_EQ(ps->pfSplitFiltSub[k], k == 1 ? 1.0f : 0.0f) << k;
        // Bins 0 and 128 have weight 0 in both tables, so the weights add up to 1 only from
        // iSubMinBin up to, but not including, iLspMaxBin.
        if (k >= ps->iSubMinBin && k < ps->iLspMaxBin)
        {
            EXPECT_EQ(ps->pfSplitFiltLsp[k] + ps->pfSplitFiltSub[k], 1.0f) << k;
        }
    }
    EXPECT_EQ(TovixAlgCoreAmbsimSigsplitFree(ps), 0);
}

TEST_F(SigsplitTest, CutOffsInTheWrongOrderFallBackToTheDefaults)
{
    MessageCapture messages;
    tSplit* ps = make("AmbsimSigsplitfFiltCutOffLspFreq = 200\nAmbsimSigsplitfFiltCutOffSubFreq = 150\n"
                      "AmbsimSigsplitfSubMaxFreq = 1000\n",
                      2, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("Cut-off frequency of loudspeakers must be below subwoofer!"));
    // 200 Hz is not below 150 Hz, and both cut-offs are replaced, not just one, which leaves an
    // ordered pair.
    EXPECT_EQ(ps->fFiltCutOffLspFreq, 100.0f);
    EXPECT_EQ(ps->fFiltCutOffSubFreq, 120.0f);
    EXPECT_EQ(TovixAlgCoreAmbsimSigsplitFree(ps), 0);
}

// A ramp between the cut-offs is complementary as well.
TEST_F(SigsplitTest, RampedCrossoverIsComplementary)
{
    tSplit* ps = make("AmbsimSigsplitfFiltCutOffLspFreq = 300\nAmbsimSigsplitfFiltCutOffSubFreq = 1500\n"
                      "AmbsimSigsplitfSubMaxFreq = 2000\n",
                      2, 1);
    ASSERT_NE(ps, nullptr);
    const double w = kFs / kN;
    // 300 / 172.27 = 1.74 is truncated to bin 1, while 1500 / 172.27 + 0.5 = 9.21 rounds to bin 9.
    EXPECT_EQ(ps->iLspCutBin, int(300.0 / w));
    EXPECT_EQ(ps->iSubCutBin, int(std::lround(1500.0 / w + 0.5)));
    for (int k = ps->iSubMinBin; k < ps->iLspMaxBin; ++k)
        EXPECT_EQ(ps->pfSplitFiltLsp[k] + ps->pfSplitFiltSub[k], 1.0f) << k;
    // The loudspeaker weight climbs in eighths from bin 1 to bin 9: bin 2 has 1 - 7/8 = 0.125, bin
    // 5 has 0.5 and bin 8 has 0.875.
    for (int k = ps->iLspCutBin + 1; k < ps->iSubCutBin; ++k)
        EXPECT_NEAR(ps->pfSplitFiltLsp[k],
                    1.0 - double(ps->iSubCutBin - k) / double(ps->iSubCutBin - ps->iLspCutBin), 1e-7);
    EXPECT_EQ(TovixAlgCoreAmbsimSigsplitFree(ps), 0);
}

// Rows of the split spectra for loudspeaker and subwoofer counts; the
// subwoofer row of group g is the mean of its members (expected, with
// empty groups silent).
TEST_F(SigsplitTest, SplitRowsAgainstDirectComputation)
{
    struct Case
    {
        int iLsp;
        int iSub;
        std::vector<std::vector<int>> groups;  // members of each subwoofer's group
    };
    // The groups index full-range channels only. With 7 and 2 there are five of them, split as
    // three and two, and the subwoofer rows are 5 and 6.
    const Case cases[] = {
        {4, 1, {{0, 1, 2}}},
        {3, 2, {{0}, {}}},  // one full-range channel, two subwoofers: the second group is empty
        {2, 0, {}},
        {7, 2, {{0, 1, 2}, {3, 4}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.iLsp << " loudspeakers, " << c.iSub << " subwoofers");
        tSplit* ps = make("AmbsimSigsplitfFiltCutOffLspFreq = 100\nAmbsimSigsplitfFiltCutOffSubFreq = 120\n", c.iLsp,
                          c.iSub);
        ASSERT_NE(ps, nullptr);
        TestRows<tTovixAlgCoreComplex> x = spectra(c.iLsp);
        // The output is prefilled with 7, so a row that Process leaves unwritten cannot pass as
        // silence.
        TestRows<tTovixAlgCoreComplex> y(c.iLsp, kBins, {7.0f, 7.0f});
        TovixAlgCoreAmbsimSigsplitProcess(ps, x.ptr(), y.ptr());
        const int F = c.iLsp - c.iSub;
        for (int i = 0; i < F; ++i)
            for (int k = 0; k < kBins; ++k)
            {
                // Each side is a single float product, so equality is exact; the group means below
                // are summed in double and need a tolerance.
                EXPECT_EQ(y.data[i][k].re, ps->pfSplitFiltLsp[k] * x.data[i][k].re);
                EXPECT_EQ(y.data[i][k].im, ps->pfSplitFiltLsp[k] * x.data[i][k].im);
            }
        for (int g = 0; g < c.iSub; ++g)
            for (int k = 0; k < kBins; ++k)
            {
                double re = 0.0, im = 0.0;
                for (int i : c.groups[g])
                {
                    re += double(ps->pfSplitFiltSub[k]) * x.data[i][k].re;
                    im += double(ps->pfSplitFiltSub[k]) * x.data[i][k].im;
                }
                // An empty group has sums of 0, and the divisor 1 keeps its expected value at 0
                // instead of 0 / 0.
                const double n = c.groups[g].empty() ? 1.0 : double(c.groups[g].size());
                const tTovixAlgCoreComplex v = y.data[F + g][k];
                ASSERT_TRUE(std::isfinite(v.re) && std::isfinite(v.im)) << "group " << g << " bin " << k;
                EXPECT_NEAR(v.re, re / n, 1e-6 * (1.0 + std::fabs(re / n))) << g << " " << k;
                EXPECT_NEAR(v.im, im / n, 1e-6 * (1.0 + std::fabs(im / n))) << g << " " << k;
            }
        EXPECT_EQ(TovixAlgCoreAmbsimSigsplitFree(ps), 0);
    }
}

}  // namespace core_ambsim_sigsplit_test
