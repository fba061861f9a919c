// The head-orientation pages over real tops: the noise-reduction curves
// against a numpy evaluation of the recursive Wiener rule (rising and
// falling SNR), the floor's bounds, each control's value and derived form,
// the block diagram (blocks without pages select none), the parameter
// object's scenario and the section writer.

#include "gui/speechenh/icc/sigenh/headori_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/common/mel_filterbank.h"
#include "core/common/noisered.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/headori.h"
#include "gain_curve_fixture.h"
#include "gui/speechenh/icc/sigenh/sigenh.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/static_plot_vector.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_headori_tab_test {

namespace
{
using Noisered = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered;
using Tab = TabAlgoStructureTovixSpeechenhIccSigenhCombpfHeadorientationest;

class HeadoriTabTest : public SigenhGuiTest
{
protected:
    // Builds a top from the ini text and returns its seat (1,1), which is also marked as selected.
    // A test has to call this before it builds a Tab, because that takes m_ps and shows the
    // selected seat. A failed start is recorded and gives nullptr, so callers assert on the
    // result; a fatal assertion is not possible in a function that returns a value.
    tTovixAlgCoreSpeechenhIccSigenhCombpf* seat(const std::string& ini = "")
    {
        m_ps = makeTop(ini);
        EXPECT_NE(m_ps, nullptr);
        if (m_ps == nullptr)
            return nullptr;
        m_ps->iRowSelected = 1;
        m_ps->iPosSelected = 1;
        return m_ps->pppsCombpf[1][1];
    }
    tTovixAlgCoreSpeechenhIccSigenh* m_ps = nullptr;
};

// Compares curve 0 with the rising and curve 1 with the falling reference, using the factor and
// floor W holds at the time of the call, so it can be repeated after every edit. Only the floor of
// subband 0 enters. An ASSERT in here leaves this function, not the calling test.
void expectCurvesMatchNumpy(const Noisered& tab, const tTovixAlgCoreCommonNoiseredWienerRec* W,
                            const std::string& folder)
{
    const std::vector<std::vector<double>> ref =
        gainCurvesByNumpy({{W->fOverestNoiseLin, "rising"}, {W->fOverestNoiseLin, "falling"}}, W->pfSpectralFloor[0], folder);
    ASSERT_EQ(ref.size(), 2u);
    for (int c = 0; c < 2; ++c)
    {
        ASSERT_EQ(ref[c].size(), 300u);
        double dWorst = 0.0;
        for (int i = 0; i < 300; ++i)
        {
            // The plot holds amplitude dB, hence the division by 20: -20 dB becomes a gain of 0.1.
            const double G = std::pow(10.0, double(tab.plot()->getYDataOfCurve(c, i)) / 20.0) - 1e-15;
            dWorst = std::fmax(dWorst, std::fabs(G - ref[c][i]));
        }
        // Float rule against float64, through the plot's dB values.
        EXPECT_LT(dWorst, 1e-6) << "curve " << c;
    }
}

TEST_F(HeadoriTabTest, CurvesAndControls)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat();
    ASSERT_NE(S, nullptr);
    tTovixAlgCoreCommonNoiseredWienerRec* W = S->psHeadOriEst->psNoisered;
    // Building the page must not write to the settings, so the struct is compared byte for byte
    // with a copy taken before. The copy holds the pointer pfSpectralFloor, not the values behind
    // it.
    std::vector<char> before(sizeof(*W));
    std::memcpy(before.data(), W, sizeof(*W));
    Noisered tab(S, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(before.data(), W, sizeof(*W)), 0);
    // The factor acts on power, so it is converted with 10 log10; the tolerance leaves room for a
    // display rounded to two decimals.
    EXPECT_NEAR(tab.overestBox()->value(), 10.0 * std::log10(double(W->fOverestNoiseLin)), 0.005);
    expectCurvesMatchNumpy(tab, W, folder);
    // The rising and the falling curve differ (hysteresis).
    double dApart = 0.0;
    // One point more than 1 dB apart is enough, as the curves may coincide elsewhere, for example
    // where both lie on the floor.
    for (int i = 0; i < 300; ++i)
        dApart = std::fmax(dApart, std::fabs(tab.plot()->getYDataOfCurve(0, i) - tab.plot()->getYDataOfCurve(1, i)));
    EXPECT_GT(dApart, 1.0);
    // 6 dB gives a linear factor of 10^(6/10), about 3.98. The dB value is exact in float and is
    // compared exactly, the derived factor only to a relative 1e-6.
    tab.overestBox()->setValue(6.0);
    EXPECT_EQ(W->fOverestNoiseIndB, 6.0f);
    EXPECT_NEAR(W->fOverestNoiseLin, std::pow(10.0, 0.6), 1e-6 * std::pow(10.0, 0.6));
    expectCurvesMatchNumpy(tab, W, folder);
    tab.floorBox()->setValue(20.0);
    EXPECT_EQ(W->fMaxAttenuationdB, 20.0f);
    // 20 dB of attenuation is an amplitude floor of 10^(-20/20) = 0.1. Every subband is checked
    // because the curve comparison reads only the first one.
    for (int k = 0; k < S->iNumSubbands; ++k)
        ASSERT_NEAR(W->pfSpectralFloor[k], 0.1, 1e-8) << k;
    float fLowest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 300; ++i)
            fLowest = std::fmin(fLowest, tab.plot()->getYDataOfCurve(c, i));
    // The floor is certain to be reached: at 0 dB SNR with the factor 3.98 still set, even g = 1
    // gives 1 - 3.98 = -2.98, so the maximum picks 0.1, which is -20 dB.
    EXPECT_NEAR(fLowest, -20.0f, 1e-4f);
    expectCurvesMatchNumpy(tab, W, folder);
    // 0 dB floor: both curves at 0 dB.
    tab.floorBox()->setValue(0.0);
    // With a floor of 1 the maximum always picks the floor, since 1 - beta / (g SNR) stays below
    // 1.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 300; ++i)
            ASSERT_NEAR(tab.plot()->getYDataOfCurve(c, i), 0.0, 1e-5);
    // Switch: 0 clears, 2 sets, partial leaves.
    tab.switchBox()->setTristate(true);
    tab.switchBox()->setCheckState(Qt::Unchecked);
    EXPECT_EQ(W->bActive, 0);
    // The partial state has the value 1 in Qt, so it is tried while the flag is 0: a handler that
    // stored the state as it comes would set the flag here.
    tab.switchBox()->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(W->bActive, 0);
    tab.switchBox()->setCheckState(Qt::Checked);
    EXPECT_EQ(W->bActive, 1);
    // Plot control hides both curves; a change then recomputes them hidden.
    tab.plotBox()->setChecked(false);
    EXPECT_FALSE(tab.plot()->curveIsVisible(0));
    EXPECT_FALSE(tab.plot()->curveIsVisible(1));
    tab.overestBox()->setValue(2.0);
    EXPECT_FALSE(tab.plot()->curveIsVisible(0));
}

TEST_F(HeadoriTabTest, DiagramBlocksAndBoundFlags)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat();
    ASSERT_NE(S, nullptr);
    Tab tab(m_ps, nullptr, nullptr);
    ASSERT_EQ(tab.tabWidget()->count(), 2);
    EXPECT_EQ(tab.tabWidget()->tabText(0), "Main");
    EXPECT_EQ(tab.tabWidget()->tabText(1), "Noise reduction");
    const TabAlgoStructureCommonOverviewGui* o = tab.overviewPage();
    EXPECT_EQ(o->pushButtons().size(), 4u);
    EXPECT_EQ(o->checkBoxes().size(), 4u);
    EXPECT_EQ(o->labels().size(), 6u);
    // Addresses are compared, not values, which proves that the box is bound to the selected
    // seat's own flag.
    EXPECT_EQ(tab.blockCheckBox(Tab::kNoiseRed)->flag(), &S->psHeadOriEst->psNoisered->bActive);
    // Three boxes share one flag, so the filterbank, network and plotter blocks cannot be switched
    // separately.
    for (int b : {Tab::kMelfb, Tab::kNeuralNet, Tab::kPlotter})
        EXPECT_EQ(tab.blockCheckBox(b)->flag(), &S->psHeadOriEst->psMelfb->bActive) << b;
    // Clicking a block without a page keeps "Main".
    tab.block(Tab::kMelfb)->click();
    EXPECT_EQ(tab.tabWidget()->currentWidget(), tab.overviewPage());
    // This click comes second on purpose: the check before it needs "Main" to be the current page
    // when the block without a page is clicked.
    tab.block(Tab::kNoiseRed)->click();
    EXPECT_EQ(tab.tabWidget()->currentWidget(), tab.noiseredTab());
}

TEST_F(HeadoriTabTest, ParameterObjectAndSection)
{
    // The two ini lines make the seats differ: (0,1) has no estimation and must be missing from
    // the section, and (1,0) gets 12 mel bands where the others keep 10.
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S =
        seat("EnabledSigenhCombpfRow0Pos1HeadOriEst = false\nCombpfRow1Pos0HeadOriEstNumMelBands = 12\n");
    ASSERT_NE(S, nullptr);
    TovixPlotterCategory* pCategory = plotParent();
    TovixAlgstructSpeechenhIccSigenhCombpfHeadorientationest object(S->psHeadOriEst, pCategory, 1, 1);
    // The object adds no text of its own; the function called below writes the lines for all seats
    // at once.
    EXPECT_EQ(object.generateIniText(), QString());
    ASSERT_NE(object.scenario(), nullptr);
    EXPECT_EQ(object.scenario()->getName(), "Head orientation estimation row 1, pos 1");
    EXPECT_EQ(object.scenario()->getNumSignals(), 0);
    // Switched off at run time, unlike seat (0,1): seat (1,1) keeps its lines and only its Active
    // entry turns false.
    m_ps->pppsCombpf[1][1]->psHeadOriEst->bActive = 0;
    const QString t =
        writeHeadorientationestIniSection(m_ps->pppsCombpf, m_ps->iNumRows, m_ps->piNumTalkersPerRow, "   ");
    const QString crlf = QStringLiteral("\r\n");
    // Only the end of the text is compared, so whatever precedes the first Active line is left
    // open. The lines come in groups, each ordered by row and then position and closed by a blank
    // line, and each line carries the indent passed in.
    EXPECT_TRUE(t.endsWith(crlf + "   ActiveSigenhCombpfRow0Pos0HeadOriEst = true" + crlf +
                           "   ActiveSigenhCombpfRow1Pos0HeadOriEst = true" + crlf +
                           "   ActiveSigenhCombpfRow1Pos1HeadOriEst = false" + crlf + crlf +
                           "   Combpf Row 0 Pos 0 HeadOriEst Num Mel Bands = 10" + crlf +
                           "   Combpf Row 1 Pos 0 HeadOriEst Num Mel Bands = 12" + crlf +
                           "   Combpf Row 1 Pos 1 HeadOriEst Num Mel Bands = 10" + crlf + crlf +
                           "   ActiveSigenhCombpfRow0Pos0HeadOriEstNoisered = true" + crlf +
                           "   ActiveSigenhCombpfRow1Pos0HeadOriEstNoisered = true" + crlf +
                           "   ActiveSigenhCombpfRow1Pos1HeadOriEstNoisered = true" + crlf +
                           "   Combpf Row 0 Pos 0 HeadOriEst Noisered Overest Noise In dB = 1.5" + crlf +
                           "   Combpf Row 0 Pos 0 HeadOriEst Noisered Spectral Floor In dB = 9" + crlf +
                           "   Combpf Row 1 Pos 0 HeadOriEst Noisered Overest Noise In dB = 1.5" + crlf +
                           "   Combpf Row 1 Pos 0 HeadOriEst Noisered Spectral Floor In dB = 9" + crlf +
                           "   Combpf Row 1 Pos 1 HeadOriEst Noisered Overest Noise In dB = 1.5" + crlf +
                           "   Combpf Row 1 Pos 1 HeadOriEst Noisered Spectral Floor In dB = 9" + crlf + crlf))
        << t.toStdString();
    // This finds the keys written without spaces; the spaced keys are covered by the exact
    // comparison above.
    EXPECT_FALSE(t.contains("Row0Pos1"));
    // Through the whole section: the switched-off estimation stays off.
    TovixAlgstructSpeechenhIccSigenh whole(m_ps, nullptr);
    tTovixAlgCoreSpeechenhIccSigenh* psBack = makeTop(whole.generateIniText().toStdString());
    ASSERT_NE(psBack, nullptr);
    EXPECT_EQ(psBack->pppsCombpf[1][1]->psHeadOriEst->bActive, 0);
    EXPECT_EQ(psBack->pppsCombpf[1][0]->psHeadOriEst->iNumMelBands, 12);
}

// Everything the noise-reduction page edits, set through its controls to
// values away from the defaults, comes back from the saved text into a
// fresh top, seat by seat (the other seats keep the defaults), and a page
// built over the fresh seat shows it.
TEST_F(HeadoriTabTest, NoiseReductionSettingsOfThePageSurviveSaving)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat();
    ASSERT_NE(S, nullptr);
    const tTovixAlgCoreCommonNoiseredWienerRec* W = S->psHeadOriEst->psNoisered;
    {
        // The page is destroyed before saving, so the values can only come from the struct, which
        // belongs to the top and outlives the page.
        Noisered tab(S, nullptr, nullptr);
        tab.overestBox()->setValue(-7.5);
        tab.floorBox()->setValue(23.5);
        tab.switchBox()->setChecked(false);
    }
    // Without these two checks the comparison below could pass on untouched defaults, since it
    // only asks whether both tops agree.
    ASSERT_EQ(W->bActive, 0);
    ASSERT_EQ(W->fOverestNoiseIndB, -7.5f);
    const std::string saved = TovixAlgstructSpeechenhIccSigenh(m_ps, nullptr).generateIniText().toStdString();
    // Created before the new top, so that messages raised while the saved text is read are
    // captured.
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccSigenh* psBack = makeTop(saved);
    ASSERT_NE(psBack, nullptr);
    EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_WARNING)) << messages.dump();
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
        {
            const tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat = m_ps->pppsCombpf[r][p];
            // The skip has to come before psHeadOriEst is dereferenced, as a seat may be
            // configured without the estimation.
            if (!psSeat->bEnabledHeadOriEst)
                continue;
            SCOPED_TRACE(testing::Message() << "row " << r << " pos " << p);
            const tTovixAlgCoreCommonNoiseredWienerRec* A = psSeat->psHeadOriEst->psNoisered;
            const tTovixAlgCoreCommonNoiseredWienerRec* B = psBack->pppsCombpf[r][p]->psHeadOriEst->psNoisered;
            EXPECT_EQ(B->bActive, A->bActive);
            EXPECT_EQ(B->fOverestNoiseIndB, A->fOverestNoiseIndB);
            // The section holds only the dB values, so the linear factor and the floors are
            // derived again on loading. Exact equality demands that loading and the page's
            // controls arrive at the same floats.
            EXPECT_EQ(B->fOverestNoiseLin, A->fOverestNoiseLin);
            EXPECT_EQ(B->fMaxAttenuationdB, A->fMaxAttenuationdB);
            for (int k = 0; k < psSeat->iNumSubbands; ++k)
                ASSERT_EQ(B->pfSpectralFloor[k], A->pfSpectralFloor[k]) << k;
        }
    // This page takes the seat itself, so no row or position has to be selected in the fresh top.
    Noisered back(psBack->pppsCombpf[1][1], nullptr, nullptr);
    EXPECT_DOUBLE_EQ(back.overestBox()->value(), -7.5);
    EXPECT_DOUBLE_EQ(back.floorBox()->value(), 23.5);
    EXPECT_FALSE(back.switchBox()->isChecked());
}

TEST_F(HeadoriTabTest, PicturesAreArchivedForReview)
{
    // The returned seat is not needed here, but the call fills m_ps and selects the seat the tab
    // will show.
    ASSERT_NE(seat(), nullptr);
    Tab tab(m_ps, nullptr, nullptr);
    EXPECT_TRUE(archiveReviewPictures(&tab, tab.tabWidget(), "sigenh_headori"));
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_headori_tab_test
