// Basic frequency-shift page over a real module: bypass, modulation
// frequency against the stored indices, chained band limits in subband
// steps, the staircase curves, and centres down to -5000 Hz against the
// module's phase wrap.

#include "gui/speechenh/icc/splittereq/decorr_freqshiftbasic_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QtTest/QTest>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "decorr_gui_fixture.h"
#include "plotter/static_plot_vector.h"

namespace gui_speechenh_icc_splittereq_decorr_freqshiftbasic_page_test {

namespace
{
using Page = TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic;
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic tFb;
const double kTwoPi = 6.2831855f;

void choose(QComboBox* p, int i)
{
    p->setCurrentIndex(i);
    emit p->activated(i);
}
}  // namespace

class DecorrFreqShiftBasicPage : public DecorrGuiTest
{
protected:
    tFb* fb() const { return ps->psFreqshiftbasic; }
};

// Ticking the bypass copies the input from the next frame on and holds the
// modulation; unticking resumes it where it stood.
TEST_F(DecorrFreqShiftBasicPage, BypassHoldsTheModulation)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    Page page(fb(), nullptr, nullptr);
    EXPECT_EQ(page.bypassBox()->text(), QStringLiteral("Copy input directly to output (bypass frequency shift module)"));
    frame();
    page.bypassBox()->click();
    EXPECT_EQ(fb()->bBypass, 1);
    const float fAngle = fb()->pfModAngle[1];
    frame();
    frame();
    EXPECT_EQ(fb()->pfModAngle[1], fAngle);
    for (int k = 0; k < kK; ++k)
        ASSERT_EQ(ps->ppcDecorrFreqshiftOut[1][k].re, m_in->data[1][k].re) << k;
    page.bypassBox()->click();
    frame();
    EXPECT_NEAR(fb()->pfModAngle[1], fAngle + fb()->pfModAngleUpdate[1], 1e-6);
}

// Modulation frequency 1 Hz -> 2 Hz: the amplitude boxes keep their hertz,
// the stored indices halve, the angle step doubles.
TEST_F(DecorrFreqShiftBasicPage, ModulationFrequencyKeepsTheAmplitudesInHertz)
{
    Keys keys = allBranches(false);
    for (int j = 0; j < 3; ++j)
        keys.push_back({"FreqShiftPMShiftAmpLsp0PMSbb" + std::to_string(j), std::to_string(20 * (j + 1))});
    ASSERT_NE(make(keys), nullptr);
    Page page(fb(), nullptr, nullptr);
    const auto& rows = page.bandRows();
    ASSERT_EQ(rows.size(), 6);
    ASSERT_NE(rows[0]->frequencyBox(), nullptr);
    EXPECT_EQ(rows[1]->frequencyBox(), nullptr);
    rows[0]->frequencyBox()->setValue(2.0);
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_DOUBLE_EQ(rows[j]->box(1)->value(), 20.0 * (j + 1)) << j;
        EXPECT_FLOAT_EQ(fb()->ppfPMShiftAmp[0][j], 10.0f * (j + 1)) << j;
        EXPECT_FLOAT_EQ(fb()->ppfPMShiftAmp[1][j], 0.0f) << j;
    }
    EXPECT_FLOAT_EQ(fb()->pfModFreq[0], 2.0f);
    EXPECT_NEAR(fb()->pfModAngleUpdate[0], 2.0 * kTwoPi * kR / kFs, 1e-7);
    rows[2]->box(1)->setValue(30.0);
    EXPECT_FLOAT_EQ(fb()->ppfPMShiftAmp[0][2], 15.0f);
    EXPECT_FLOAT_EQ(fb()->ppfPMShiftAmpHz[0][2], 30.0f);
    rows[1]->box(0)->setValue(12.5);
    EXPECT_FLOAT_EQ(fb()->ppfPMShiftCenter[0][1], 12.5f);
    EXPECT_NEAR(fb()->ppfPMFactorUpdate[0][1], 12.5 * kTwoPi * kR / kFs, 1e-6);
}

// Three bands (limits 2666.67, 5333.33, 8000 Hz): the middle box cannot
// pass the third band's limit, the first band's limit raises the second
// band's minimum to the same value, the boxes step by one subband
// (fs / N), and a limit stores its edge ceil((N + 2) limit / fs).
TEST_F(DecorrFreqShiftBasicPage, BandLimitsAreChained)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    Page page(fb(), nullptr, nullptr);
    const auto& rows = page.bandRows();
    for (int n = 0; n < 6; ++n)
        EXPECT_DOUBLE_EQ(rows[n]->box(2)->singleStep(), 62.5) << n;
    EXPECT_DOUBLE_EQ(rows[1]->box(2)->maximum(), 8000.0);  // the third band's limit
    EXPECT_DOUBLE_EQ(rows[2]->box(2)->maximum(), 8000.0);  // the processed band
    rows[2]->box(2)->setValue(7000.0);
    EXPECT_DOUBLE_EQ(rows[1]->box(2)->maximum(), 7000.0);
    rows[1]->box(2)->setValue(7500.0);
    EXPECT_DOUBLE_EQ(rows[1]->box(2)->value(), 7000.0);
    rows[0]->box(2)->setValue(3000.0);
    EXPECT_DOUBLE_EQ(rows[1]->box(2)->minimum(), 3000.0);
    EXPECT_FLOAT_EQ(fb()->ppfPMShiftFreqLimit[0][0], 3000.0f);
    EXPECT_EQ(fb()->ppiPMShiftFreqLimitSbb[0][1], 49);  // ceil(258 x 3000 / 16000) = ceil(48.375)
    rows[1]->box(2)->setValue(4000.0);
    EXPECT_DOUBLE_EQ(rows[0]->box(2)->maximum(), 4000.0);
    EXPECT_DOUBLE_EQ(rows[2]->box(2)->minimum(), 4000.0);
    EXPECT_EQ(fb()->ppiPMShiftFreqLimitSbb[0][2], 65);  // ceil(64.5)
    EXPECT_EQ(fb()->ppiPMShiftFreqLimitSbb[1][1], 43);  // loudspeaker 1 untouched
}

// A curve set to the second loudspeaker's centres: one step per band and 0
// above the last band's limit; the amplitudes curve shows the stored index.
TEST_F(DecorrFreqShiftBasicPage, CurvesAreStaircasesOverTheBands)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    Page page(fb(), nullptr, nullptr);
    const auto& rows = page.bandRows();
    const double centres[3] = {10.0, -20.0, 30.0};
    for (int j = 0; j < 3; ++j)
        rows[3 + j]->box(0)->setValue(centres[j]);
    rows[3 + 2]->box(2)->setValue(6000.0);  // edge ceil(258 x 6000 / 16000) = 97
    rows[3 + 1]->box(1)->setValue(4.0);
    const auto& plots = page.plotRows();
    EXPECT_EQ(plots[0]->choiceBox()->itemText(2), QStringLiteral("Lsp 1: Shift center frequency"));
    choose(plots[0]->choiceBox(), 2);
    choose(plots[1]->choiceBox(), 3);
    EXPECT_EQ(page.plot()->getDataLabel(0), QStringLiteral("Shifting center frequency lsp 1"));
    EXPECT_EQ(page.plot()->getDataLabel(1), QStringLiteral("Shifting amplitude lsp 1"));
    for (int k = 0; k < kK; ++k)
    {
        const double expect = k < 43 ? 10.0 : (k < 86 ? -20.0 : (k < 97 ? 30.0 : 0.0));
        ASSERT_EQ(page.plot()->getYDataOfCurve(0, k), float(expect)) << k;
        ASSERT_EQ(page.plot()->getYDataOfCurve(1, k), (k >= 43 && k < 86) ? 4.0f : 0.0f) << k;
    }
    plots[0]->curveBox()->click();
    EXPECT_FALSE(page.plot()->curveIsVisible(0));
    EXPECT_TRUE(page.plot()->curveIsVisible(1));
}

// Centres down to -5000 Hz: at -4987.5 Hz the band phase runs backwards by
// 2 pi x 19.95 per frame and stays in [0, 2 pi), every step the configured
// one modulo 2 pi (the single-precision step of about 125 rad is good to
// about 1e-5 rad: tolerance 1e-4).
TEST_F(DecorrFreqShiftBasicPage, NegativeCentresKeepThePhaseInRange)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    Page page(fb(), nullptr, nullptr);
    EXPECT_DOUBLE_EQ(page.bandRows()[1]->box(0)->minimum(), -5000.0);
    page.bandRows()[1]->box(0)->setValue(-4987.5);
    const double dStep = std::fmod(-4987.5 * kTwoPi * kR / kFs, kTwoPi) + kTwoPi;
    double dPrevious = fb()->ppfPMFactor[0][1];
    for (int n = 0; n < 2000; ++n)
    {
        frame();
        const double d = fb()->ppfPMFactor[0][1];
        ASSERT_TRUE(d >= 0.0 && d < kTwoPi) << n << " " << d;
        double dDelta = std::fmod(d - dPrevious - dStep + 3.0 * kTwoPi, kTwoPi);
        dDelta = std::min(dDelta, kTwoPi - dDelta);
        ASSERT_LT(dDelta, 1e-4) << n;
        dPrevious = d;
    }
}

}  // namespace gui_speechenh_icc_splittereq_decorr_freqshiftbasic_page_test
