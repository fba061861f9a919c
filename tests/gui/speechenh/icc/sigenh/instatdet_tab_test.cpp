// The instationarity-detection page over real tops (16 kHz, frame shift 64,
// N 256): each box stores its value and derived form (double references),
// lowering the maximum offset correction clamps the offsets, the wind range
// can neither be inverted nor leave the seat's bins, building writes
// nothing, and an update request re-reads nothing.

#include "gui/speechenh/icc/sigenh/instatdet_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_instatdet_tab_test {

namespace
{
using Tab = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet tInstat;

class InstatdetTabTest : public SigenhGuiTest
{
protected:
    tInstat* instat(const SigenhLayout& layout = SigenhLayout())
    {
        m_ps = makeTop("", layout);
        EXPECT_NE(m_ps, nullptr);
        if (m_ps == nullptr)
            return nullptr;
        m_ps->iRowSelected = 1;
        m_ps->iPosSelected = 0;
        return m_ps->pppsCombpf[1][0]->psInstatdet;
    }
    tTovixAlgCoreSpeechenhIccSigenh* m_ps = nullptr;
};

// x dB/s as the per-frame decay at 16 kHz and frame shift 64, in double.
double decay(double x)
{
    return std::pow(10.0, -x / 20.0 * 64.0 / 16000.0);
}

struct BoxCase
{
    int box;
    double value;
    std::function<void(const tInstat*)> check;
};

TEST_F(InstatdetTabTest, EachBoxStoresItsValueAndDerivedForm)
{
    tInstat* I = instat();
    ASSERT_NE(I, nullptr);
    Tab tab(m_ps, nullptr, nullptr);
    // Score range 0 .. 100 over 64/16000 s: 0.004 per frame for 1 %/s.
    EXPECT_NEAR(tab.scoreRateFactor(), 0.004, 1e-9);
    // Float stores of double references: 1e-6 relative, 1e-7 for the
    // weights below 0.1.
    const BoxCase cases[] = {
        {Tab::kWindPsdSmooth, 100.0,
         [](const tInstat* s) {
             EXPECT_EQ(s->fWindEstPsdSmoothConst, 100.0f);
             EXPECT_NEAR(s->fWindEstPsdSmoothDecay, decay(100.0), 1e-6);
         }},
        {Tab::kWindPsdNormSpeech, 0.35, [](const tInstat* s) { EXPECT_EQ(s->fWindEstPsdNormSpeechThreshold, 0.35f); }},
        {Tab::kWindThreshold, 0.27, [](const tInstat* s) { EXPECT_EQ(s->fWindEstDetectThreshold, 0.27f); }},
        {Tab::kWindWeight, 0.55, [](const tInstat* s) { EXPECT_EQ(s->fWindEstWeight, 0.55f); }},
        {Tab::kTimeConstSmooth, 200.0,
         [](const tInstat* s) {
             EXPECT_EQ(s->fSmoothingTimeConstant, 200.0f);
             EXPECT_NEAR(s->fSmoothing, 1.0 - decay(200.0), 1e-7);
         }},
        {Tab::kOffsetVadMinSnr, -7.5, [](const tInstat* s) { EXPECT_EQ(s->fOffsetVadMinSNR, -7.5f); }},
        {Tab::kOffsetVadMinSfr, 12.5, [](const tInstat* s) { EXPECT_EQ(s->fOffsetVadMinSFR, 12.5f); }},
        {Tab::kOffsetVadAct, 40.0, [](const tInstat* s) { EXPECT_NEAR(s->fOffsetVadActThreshold, 0.4, 1e-7); }},
        {Tab::kOffsetChange, 2.0, [](const tInstat* s) { EXPECT_NEAR(s->fOffsetCorrChange, 0.008, 1e-9); }},
        {Tab::kThresDiff, 13.0, [](const tInstat* s) { EXPECT_EQ(s->fThresholdDiff, 13.0f); }},
        {Tab::kThresComfortNoise, -4.0, [](const tInstat* s) { EXPECT_EQ(s->fComfortNoiseThreshold, -4.0f); }},
        // Bins of 62.5 Hz: 187.5 Hz is 3 bins, 200 Hz still 3.
        {Tab::kComfortExtension, 187.5, [](const tInstat* s) { EXPECT_EQ(s->iComfortNoiseExtension, 3); }},
        {Tab::kComfortExtension, 200.0, [](const tInstat* s) { EXPECT_EQ(s->iComfortNoiseExtension, 3); }},
        {Tab::kThresDet, 21.0, [](const tInstat* s) { EXPECT_EQ(s->fInstatDetThreshold, 21.0f); }},
        {Tab::kScoreThreshold, 60.0, [](const tInstat* s) { EXPECT_EQ(s->fScoreThreshold, 60.0f); }},
        {Tab::kScoreInc, 50.0, [](const tInstat* s) { EXPECT_NEAR(s->fScoreIncrement, 0.2, 1e-7); }},
        {Tab::kScoreDec, 15.0, [](const tInstat* s) { EXPECT_NEAR(s->fScoreDecrement, 0.06, 1e-7); }},
    };
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(c.box);
        tab.box(c.box)->setValue(c.value);
        c.check(I);
    }
    // The comfort-noise extension steps by one bin, up to K bins.
    EXPECT_DOUBLE_EQ(tab.box(Tab::kComfortExtension)->singleStep(), 62.5);
    EXPECT_DOUBLE_EQ(tab.box(Tab::kComfortExtension)->maximum(), 129.0 / 256.0 * 16000.0);
    // Offset compensation: unchecked, partial (flag unchanged), checked.
    tab.offsetCompBox()->setTristate(true);
    tab.offsetCompBox()->setCheckState(Qt::Unchecked);
    EXPECT_EQ(I->bActiveOffsetCorr, 0);
    tab.offsetCompBox()->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(I->bActiveOffsetCorr, 0);
    tab.offsetCompBox()->setCheckState(Qt::Checked);
    EXPECT_EQ(I->bActiveOffsetCorr, 1);
    // The wind group box is bound to the wind detection's switch.
    EXPECT_EQ(tab.windGroup()->flag(), &I->bActiveWindNoiseEst);
}

TEST_F(InstatdetTabTest, LoweringTheMaximumOffsetCorrectionClampsTheOffsetsAtOnce)
{
    tInstat* I = instat();
    ASSERT_NE(I, nullptr);
    ASSERT_GE(I->iNumMelBands, 2);
    ASSERT_EQ(I->fOffsetCorrMaxCorr, 6.0f);
    const float start[3][2] = {{-5.5f, 3.0f}, {5.9f, -1.0f}, {4.0f, -4.5f}};
    for (int m = 0; m < I->iNumMics; ++m)
        for (int b = 0; b < I->iNumMelBands; ++b)
            I->ppfOffsetCorr[m][b] = b < 2 ? start[m % 3][b] : 0.25f;
    Tab tab(m_ps, nullptr, nullptr);
    tab.box(Tab::kOffsetMaxCorr)->setValue(4.2);
    for (int m = 0; m < I->iNumMics; ++m)
        for (int b = 0; b < I->iNumMelBands; ++b)
        {
            const float v = b < 2 ? start[m % 3][b] : 0.25f;
            EXPECT_EQ(I->ppfOffsetCorr[m][b], std::fmax(-4.2f, std::fmin(4.2f, v))) << m << " " << b;
        }
    EXPECT_EQ(I->fOffsetCorrMaxCorr, 4.2f);
    // Raising it leaves the offsets as they are.
    std::vector<float> before;
    for (int m = 0; m < I->iNumMics; ++m)
        before.insert(before.end(), I->ppfOffsetCorr[m], I->ppfOffsetCorr[m] + I->iNumMelBands);
    tab.box(Tab::kOffsetMaxCorr)->setValue(9.0);
    std::vector<float> after;
    for (int m = 0; m < I->iNumMics; ++m)
        after.insert(after.end(), I->ppfOffsetCorr[m], I->ppfOffsetCorr[m] + I->iNumMelBands);
    EXPECT_EQ(after, before);
    EXPECT_EQ(I->fOffsetCorrMaxCorr, 9.0f);
}

TEST_F(InstatdetTabTest, TheWindRangeCannotBeInvertedNorLeaveTheSeatsBins)
{
    // A bandwidth-limited seat: K = 113 of N = 256 at 16 kHz (7 kHz).
    SigenhLayout layout;
    layout.K = 113;
    tInstat* I = instat(layout);
    ASSERT_NE(I, nullptr);
    Tab tab(m_ps, nullptr, nullptr);
    QDoubleSpinBox* low = tab.box(Tab::kWindLowHz);
    QDoubleSpinBox* high = tab.box(Tab::kWindHighHz);
    EXPECT_DOUBLE_EQ(high->maximum(), 8000.0);
    low->setValue(300.0);
    EXPECT_DOUBLE_EQ(high->minimum(), 300.0);
    high->setValue(350.0);
    EXPECT_DOUBLE_EQ(low->maximum(), 350.0);
    // Bins floor(300 * 256 / 16000) = 4 and ceil(350 * 256 / 16000) = 6.
    EXPECT_EQ(I->iWindEstDetectRangeLowBin, 4);
    EXPECT_EQ(I->iWindEstDetectRangeHighBin, 6);
    EXPECT_NEAR(I->fWindEstDetectRangeNorm, 1.0 / 3.0, 1e-7);
    // Below the low edge: the box holds at 300 Hz.
    high->setValue(100.0);
    EXPECT_DOUBLE_EQ(high->value(), 300.0);
    EXPECT_LE(I->iWindEstDetectRangeLowBin, I->iWindEstDetectRangeHighBin);
    // Up to fs/2: the bins stay inside the 113 the seat has.
    high->setValue(8000.0);
    EXPECT_EQ(I->fWindEstDetectRangeHighHz, 8000.0f);
    EXPECT_EQ(I->iWindEstDetectRangeHighBin, 112);
    EXPECT_NEAR(I->fWindEstDetectRangeNorm, 1.0 / (112 - 4 + 1), 1e-7);
    low->setValue(7900.0);
    EXPECT_LE(I->iWindEstDetectRangeLowBin, 112);
    EXPECT_LE(I->iWindEstDetectRangeLowBin, I->iWindEstDetectRangeHighBin);
    EXPECT_GT(I->fWindEstDetectRangeNorm, 0.0f);
}

TEST_F(InstatdetTabTest, BuildingWritesNothingAndAnUpdateRequestReReadsNothing)
{
    tInstat* I = instat();
    ASSERT_NE(I, nullptr);
    std::vector<char> before(sizeof(*I));
    std::memcpy(before.data(), I, sizeof(*I));
    Tab tab(m_ps, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(before.data(), I, sizeof(*I)), 0);
    // Start values from the struct.
    EXPECT_NEAR(tab.box(Tab::kTimeConstSmooth)->value(), 300.0, 0.005);
    EXPECT_NEAR(tab.box(Tab::kOffsetChange)->value(), 0.5, 0.005);
    EXPECT_NEAR(tab.box(Tab::kOffsetVadAct)->value(), 50.0, 0.005);
    EXPECT_NEAR(tab.box(Tab::kScoreInc)->value(), 75.0, 0.005);
    EXPECT_NEAR(tab.box(Tab::kComfortExtension)->value(), 750.0, 0.005);
    I->fThresholdDiff = 33.0f;
    tab.handleUpdateRequest(QStringLiteral("CombpfRow1Pos0.Instatdet"));
    EXPECT_DOUBLE_EQ(tab.box(Tab::kThresDiff)->value(), 10.0);
}

TEST_F(InstatdetTabTest, PicturesAreArchivedForReview)
{
    ASSERT_NE(instat(), nullptr);
    Tab tab(m_ps, nullptr, nullptr);
    EXPECT_TRUE(archiveReviewPictures(&tab, nullptr, "sigenh_instatdet"));
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_instatdet_tab_test
