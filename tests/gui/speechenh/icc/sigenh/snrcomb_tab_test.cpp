// The SNR-based combiner's page over the fixture's SNR seat (0,0) (16 kHz,
// frame shift 64): every spin box stores its value and derived form
// (double-precision references), the switching mode and microphone, the
// quality limits that hold each other; and the residual-interference page.

#include "gui/speechenh/icc/sigenh/snrcomb_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/mel_filterbank.h"
#include "core/common/noisered.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/snrcomb.h"
#include "plotter/static_plot_vector.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_snrcomb_tab_test {

namespace
{
using Tab = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb;

class SnrcombTabTest : public SigenhGuiTest
{
protected:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* snrcomb(const std::string& extra = std::string())
    {
        m_ps = makeTop(sigenhFixtureIni() + extra);
        EXPECT_NE(m_ps, nullptr);
        return m_ps != nullptr ? m_ps->pppsCombpf[0][0]->psMiccomb->psSnrcomb : nullptr;
    }
    tTovixAlgCoreSpeechenhIccSigenh* m_ps = nullptr;
};

struct SpinCase
{
    int box;
    double value;
    T_FLOAT* stored;       // or null
    double storedExpected;
    T_FLOAT* derived;      // or null
    double derivedExpected;
    double tolerance;      // relative, on both
};

TEST_F(SnrcombTabTest, EverySpinBoxStoresItsValueAndItsDerivedForm)
{
    auto* P = snrcomb();
    ASSERT_NE(P, nullptr);
    ASSERT_EQ(P->fSampleRate, 16000.0f);
    ASSERT_EQ(P->iFrameshift, 64);
    auto* N = P->psNoisered;
    Tab tab(m_ps, nullptr, nullptr);
    // float results of double computations: half an ulp, 1e-7 relative.
    const double e = 1e-7;
    const SpinCase cases[] = {
        {Tab::kActMinSnr, 6, nullptr, 0, &P->fActMinSnr, std::pow(10.0, 6 / 20.0), e},
        {Tab::kActThreshold, 25, &P->fActThresholdSnr, 25, &P->fActThresholdBands, P->iNumMelBands * 0.25, e},
        {Tab::kOverestNoise, 3, &N->fOverest1dB, 3, &N->fOverest1, std::pow(10.0, 0.3), e},
        {Tab::kOverestFeedback, -2.5, &N->fOverest2dB, -2.5, &N->fOverest2, std::pow(10.0, -0.25), e},
        {Tab::kSpectralFloor, -12, &N->fMaxAttenuationdB, 12, &N->fSpectralFloor, std::pow(10.0, -0.6), e},
        {Tab::kScoreSmoothing, 2, &P->fScoreSmoothing, 0.008, nullptr, 0, e},
        {Tab::kInstatPenalty, 5, &P->fInstatPenalty, 0.02, nullptr, 0, e},
        {Tab::kHysteresis, 3, &P->fHysteresisSnr, 3, &P->fHysteresisFactor, std::pow(10.0, -0.3), e},
    };
    for (const SpinCase& c : cases)
    {
        SCOPED_TRACE("box " + std::to_string(c.box));
        QDoubleSpinBox* box = tab.spinBox(c.box);
        ASSERT_GE(c.value, box->minimum());
        ASSERT_LE(c.value, box->maximum());
        box->setValue(c.value == box->minimum() ? box->maximum() : box->minimum());
        box->setValue(c.value);
        if (c.stored != nullptr)
        {
            EXPECT_NEAR(*c.stored, c.storedExpected, e * std::fabs(c.storedExpected));
        }
        if (c.derived != nullptr)
        {
            EXPECT_NEAR(*c.derived, c.derivedExpected, c.tolerance * std::fabs(c.derivedExpected));
        }
    }
    // The floor reaches every mel band: about 0.251.
    ASSERT_GT(N->iNumSubbands, 0);
    for (int k = 0; k < N->iNumSubbands; ++k)
        EXPECT_NEAR(N->pfSpectralFloor[k], 0.2511886, 1e-6) << k;
}

TEST_F(SnrcombTabTest, FeatureWeightsFollowTheSelectedBand)
{
    auto* P = snrcomb();
    ASSERT_NE(P, nullptr);
    ASSERT_GE(P->iNumMelBands, 2);
    P->pfFeatureWeights[1] = 0.25f;
    Tab tab(m_ps, nullptr, nullptr);
    QComboBox* bands = tab.weightSelection();
    ASSERT_EQ(bands->count(), P->iNumMelBands);
    EXPECT_EQ(bands->itemText(1), "Mel band 1");
    bands->setCurrentIndex(1);
    // One decimal is shown; the shown value is what the band then holds.
    EXPECT_DOUBLE_EQ(tab.spinBox(Tab::kWeight)->value(), 0.3);
    tab.spinBox(Tab::kWeight)->setValue(0.7);
    EXPECT_FLOAT_EQ(P->pfFeatureWeights[1], 0.7f);
}

TEST_F(SnrcombTabTest, QualityLimitsHoldEachOther)
{
    auto* P = snrcomb();
    ASSERT_NE(P, nullptr);
    Tab tab(m_ps, nullptr, nullptr);
    QDoubleSpinBox* lo = tab.spinBox(Tab::kQualityMin);
    QDoubleSpinBox* hi = tab.spinBox(Tab::kQualityMax);
    lo->setValue(5);
    hi->setValue(20);
    EXPECT_EQ(P->fQualityMinSnr, 5.0f);
    EXPECT_EQ(P->fQualityMaxSnr, 20.0f);
    // Asking for a maximum below the minimum stops at the minimum.
    hi->setValue(2);
    EXPECT_EQ(P->fQualityMaxSnr, 5.0f);
    lo->setValue(25);
    EXPECT_EQ(P->fQualityMinSnr, 5.0f);
    hi->setValue(12);
    EXPECT_EQ(lo->maximum(), 12.0);
}

struct ModeCase
{
    int method;
    bool manualChecked, automaticChecked, comboEnabled;
    int comboIndex;
};

TEST_F(SnrcombTabTest, SwitchingModeAndMicrophone)
{
    const ModeCase cases[] = {
        {1, false, true, false, 0},
        {0, true, false, true, 2},
        {5, false, false, true, 2},
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE("method " + std::to_string(c.method));
        auto* P = snrcomb();
        ASSERT_NE(P, nullptr);
        P->iMethod = c.method;
        P->iActiveMicPerTalker = 1;
        Tab tab(m_ps, nullptr, nullptr);
        EXPECT_EQ(tab.manualButton()->isChecked(), c.manualChecked);
        EXPECT_EQ(tab.automaticButton()->isChecked(), c.automaticChecked);
        EXPECT_EQ(tab.micSelection()->isEnabled(), c.comboEnabled);
        EXPECT_EQ(tab.micSelection()->currentIndex(), c.comboIndex);
        EXPECT_EQ(tab.micSelection()->count(), P->iMicPerTalker + 1);
        EXPECT_EQ(P->iMethod, c.method);  // building writes nothing
    }
    auto* P = snrcomb();
    ASSERT_NE(P, nullptr);
    P->iMethod = 1;
    Tab tab(m_ps, nullptr, nullptr);
    // Manual with "Automatic" shown: enabled, still adaptive until a
    // microphone is chosen.
    tab.manualButton()->click();
    EXPECT_TRUE(tab.micSelection()->isEnabled());
    EXPECT_EQ(P->iMethod, 1);
    tab.micSelection()->setCurrentIndex(2);
    emit tab.micSelection()->activated(2);
    EXPECT_EQ(P->iMethod, 0);
    EXPECT_EQ(P->iActiveMicPerTalker, 1);
    tab.automaticButton()->click();
    EXPECT_EQ(P->iMethod, 1);
    EXPECT_FALSE(tab.micSelection()->isEnabled());
    // Bin replacement and the suppression group.
    const T_BOOL bBins = P->bBinReplacement;
    tab.binReplacementBox()->click();
    EXPECT_EQ(P->bBinReplacement, bBins ? 0 : 1);
    const T_BOOL bSupp = P->psNoisered->bActive;
    tab.noiseFeedbackGroup()->setChecked(bSupp != 0);
    emit tab.noiseFeedbackGroup()->clicked(!bSupp);
    EXPECT_EQ(P->psNoisered->bActive, bSupp ? 0 : 1);
}

TEST_F(SnrcombTabTest, AnInactiveSuppressionStartsUnchecked)
{
    auto* P = snrcomb();
    ASSERT_NE(P, nullptr);
    P->psNoisered->bActive = 0;
    Tab tab(m_ps, nullptr, nullptr);
    EXPECT_FALSE(tab.noiseFeedbackGroup()->isChecked());
    EXPECT_FALSE(tab.spinBox(Tab::kSpectralFloor)->isEnabled());
}

TEST_F(SnrcombTabTest, TheResidualInterferencePageIgnoresDoubleClicks)
{
    ASSERT_NE(snrcomb(), nullptr);
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombResinterfest page(m_ps, nullptr, nullptr);
    page.show();
    const int iWindows = QApplication::topLevelWidgets().size();
    QTest::mouseDClick(&page, Qt::LeftButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), iWindows);
}

// "Minimum required quality" is bound to the comfort-noise score: limited to
// the quality range at construction, step 1, it writes the score and follows
// it on the program-wide refresh; building the page writes nothing.
TEST_F(SnrcombTabTest, MinimumRequiredQualityIsBoundToTheComfortNoiseScore)
{
    auto* P = snrcomb();
    ASSERT_NE(P, nullptr);
    P->fComfortNoiseScore = 4.0f;
    Tab tab(m_ps, nullptr, nullptr);
    TovixGuiSpinBox* box = tab.comfortNoiseScoreBox();
    ASSERT_NE(box, nullptr);
    // Two decimals shown: the limits within half a hundredth.
    EXPECT_NEAR(box->minimum(), P->fQualityMinSnr, 0.005);
    EXPECT_NEAR(box->maximum(), P->fQualityMaxSnr, 0.005);
    EXPECT_DOUBLE_EQ(box->singleStep(), 1.0);
    EXPECT_DOUBLE_EQ(box->value(), 4.0);
    box->setValue(9.0);
    EXPECT_EQ(P->fComfortNoiseScore, 9.0f);
    box->stepBy(1);
    EXPECT_EQ(P->fComfortNoiseScore, 10.0f);
    // Above the quality maximum the box holds at the maximum.
    box->setValue(1000.0);
    EXPECT_NEAR(P->fComfortNoiseScore, P->fQualityMaxSnr, 0.005);
    // A value written elsewhere shows after the refresh of bound controls.
    P->fComfortNoiseScore = 6.0f;
    box->updateValue();
    EXPECT_DOUBLE_EQ(box->value(), 6.0);
    EXPECT_EQ(P->fComfortNoiseScore, 6.0f);
    // A score below the quality range: the box shows the range's minimum,
    // and building the page leaves the score as it is.
    P->fComfortNoiseScore = 0.0f;
    Tab other(m_ps, nullptr, nullptr);
    EXPECT_EQ(P->fComfortNoiseScore, 0.0f);
    EXPECT_NEAR(other.comfortNoiseScoreBox()->value(), P->fQualityMinSnr, 0.005);
}

// The mel-filterbank plot: even bands on curve 0, odd bands on curve 1,
// each filter in dB at its own bins and nothing elsewhere; x up to K / N fs.
TEST_F(SnrcombTabTest, MelFilterbankPlotShowsEvenAndOddBands)
{
    auto* P = snrcomb();
    ASSERT_NE(P, nullptr);
    const tTovixAlgCoreCommonMelFilterbank* F = P->psMelfb;
    ASSERT_NE(F, nullptr);
    ASSERT_EQ(F->iNumBins, 129);
    Tab tab(m_ps, nullptr, nullptr);
    TovixStaticPlotVector* plot = tab.melPlot();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->getDataSize(), 129);
    EXPECT_EQ(plot->getNumberOfCurves(), 2);
    EXPECT_FLOAT_EQ(plot->getXmax(), 129.0f / 256.0f * 16000.0f);
    EXPECT_EQ(plot->getDataLabel(0), "Even melbands");
    EXPECT_EQ(plot->getDataLabel(1), "Odd melbands");
    // Each band's weights at its bins of its parity's curve (a later band
    // of the same parity takes a shared edge bin), zero weight elsewhere.
    std::vector<double> expected[2] = {std::vector<double>(129, 0.0), std::vector<double>(129, 0.0)};
    for (int i = 0; i < F->iNumMelBands; ++i)
        for (int j = 0; j < F->piMelBandLengths[i]; ++j)
        {
            const int k = F->piMelBandEdges[i] + j;
            ASSERT_GE(k, 0) << i << " " << j;
            // Only the last weight of the last band lies one past the bins;
            // the filterbank never applies it, and the plot leaves it out.
            if (k >= 129)
            {
                EXPECT_EQ(i, F->iNumMelBands - 1);
                EXPECT_EQ(j, F->piMelBandLengths[i] - 1);
                continue;
            }
            expected[i % 2][k] = F->ppfMelFilters[i][j];
        }
    int iNonZero[2] = {0, 0};
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 129; ++k)
        {
            // Float dB of float weights: 1e-3 dB.
            const double dB = 20.0 * std::log10(expected[c][k] + 1e-15);
            EXPECT_NEAR(plot->getYDataOfCurve(c, k), dB, 1e-3) << c << " " << k;
            iNonZero[c] += expected[c][k] > 0.0;
        }
    EXPECT_GT(iNonZero[0], 20);
    EXPECT_GT(iNonZero[1], 20);
}

} // namespace

}  // namespace gui_speechenh_icc_sigenh_snrcomb_tab_test
