// The postfilter pages over real tops (16 kHz, frame shift 64): the curves
// of the noise-reduction page against a numpy evaluation of the gain rules,
// the floor's bounds on them, each control's value and derived form (the
// dB table row following the combiner type), the block diagram's elements,
// and the postfilter's plot registration.

#include "gui/speechenh/icc/sigenh/post_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/common/noiseest.h"
#include "core/common/noisered.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/post.h"
#include "gain_curve_fixture.h"
#include "gui/speechenh/icc/sigenh/post_plots.h"
#include "plotter/static_plot_vector.h"
#include "overview_layout_checks.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_post_tab_test {

namespace
{
using Noisered = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered;
using Post = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPost;

// Distinct overestimations per term for both rows, seat (0,0) type 0 and
// seat (0,1) type 1.
const char* const kIni = "CombpfRow0Pos1MiccombType = 1\n"
                         "CombpfRow0Pos0PostNoiseredOverestNoise1IndBSnrcomb = 3\n"
                         "CombpfRow0Pos0PostNoiseredOverestNoise2IndBSnrcomb = -2\n"
                         "CombpfRow0Pos0PostNoiseredOverestNoise3IndBSnrcomb = 6\n"
                         "CombpfRow0Pos0PostNoiseredOverestNoise4IndBSnrcomb = 1\n"
                         "CombpfRow0Pos0PostNoiseredOverestNoise5IndBSnrcomb = 9\n"
                         "CombpfRow0Pos0PostNoiseredSpectralFloorIndB = 15\n";

class PostTabTest : public SigenhGuiTest
{
protected:
    tTovixAlgCoreSpeechenhIccSigenhCombpf* seat(int iPos)
    {
        // Every call makes a fresh top from kIni, so values entered through one page do not carry
        // over to the next seat requested.
        m_ps = makeTop(kIni);
        EXPECT_NE(m_ps, nullptr);
        if (m_ps == nullptr)
            return nullptr;
        // Read by the pages that are built from the whole top. The noise-reduction page is handed
        // the seat itself.
        m_ps->iRowSelected = 0;
        m_ps->iPosSelected = iPos;
        return m_ps->pppsCombpf[0][iPos];
    }
    tTovixAlgCoreSpeechenhIccSigenh* m_ps = nullptr;
};

// The gain a curve shows at point i (the plot holds 20 log10(G + 1e-15)).
double shownGain(const Noisered& tab, int c, int i)
{
    // Inverts the plot's scale: 10^(dB/20) gives G + 1e-15, and the small offset, which keeps the
    // logarithm finite at G = 0, is taken off again.
    return std::pow(10.0, double(tab.plot()->getYDataOfCurve(c, i)) / 20.0) - 1e-15;
}

// Every curve of the page against numpy within 1e-6 (float rule against
// float64, through the plot's float dB values).
void expectCurvesMatchNumpy(const Noisered& tab, const tTovixAlgCoreCommonNoisered5Terms* W, const std::string& folder)
{
    // Collects the five factors in the order of the terms, so that index k here is also the index
    // of the page's boxes. They are read at each call, so the reference follows values entered
    // just before.
    const float beta[5] = {W->fOverestNoise1Lin, W->fOverestNoise2Lin, W->fOverest3, W->fOverest4, W->fOverest5};
    std::vector<std::pair<float, std::string>> curves;
    for (int k = 0; k < 5; ++k)
    {
        // Two curves per term, pushed in the order the plot numbers them: term k owns curves 2k
        // and 2k+1, so term 3 has 6 and 7. Only term 0 has separate rising and falling rules; the
        // others get the same rule twice.
        curves.emplace_back(beta[k], k == 0 ? "rising" : "plain");
        curves.emplace_back(beta[k], k == 0 ? "falling" : "plain");
    }
    // One floor serves as the bound for all curves. Subband 0 can stand for the rest because the
    // page's floor box writes the same value to every subband.
    const std::vector<std::vector<double>> ref = gainCurvesByNumpy(curves, W->pfSpectralFloor[0], folder);
    // The sizes are asserted before indexing: ten curves here and 300 points each below, as many
    // as are read from the plot.
    ASSERT_EQ(ref.size(), 10u);
    for (int c = 0; c < 10; ++c)
    {
        ASSERT_EQ(ref[c].size(), 300u);
        // Keeps the largest deviation, so a wrong curve gives one failure with its number instead
        // of up to 300.
        double dWorst = 0.0;
        for (int i = 0; i < 300; ++i)
            dWorst = std::fmax(dWorst, std::fabs(shownGain(tab, c, i) - ref[c][i]));
        EXPECT_LT(dWorst, 1e-6) << "curve " << c;
    }
}

// Compares the page with the reference as built and again after two factors have changed, once in
// the term with hysteresis and once in a term without.
TEST_F(PostTabTest, CurvesFollowTheGainRulesWithTheStationaryHysteresis)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(0);
    ASSERT_NE(S, nullptr);
    Noisered tab(S, nullptr, nullptr);
    const tTovixAlgCoreCommonNoisered5Terms* W = S->psPost->psNoisered;
    expectCurvesMatchNumpy(tab, W, folder);
    // The stationary pair differs (hysteresis), the other pairs coincide.
    double dPair[5] = {};
    // Largest distance in dB between the two curves of each term. The stationary pair must part by
    // more than 1 dB somewhere, while the other pairs must agree to the last bit.
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 300; ++i)
            dPair[k] = std::fmax(dPair[k], std::fabs(tab.plot()->getYDataOfCurve(2 * k, i) -
                                                     tab.plot()->getYDataOfCurve(2 * k + 1, i)));
    EXPECT_GT(dPair[0], 1.0);
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(dPair[k], 0.0) << k;
    // A new overestimation redraws against the new factor.
    tab.overestBox(0)->setValue(7.5);
    // Term 3 draws curves 6 and 7. The second comparison covers all ten curves, so it also shows
    // that the terms not touched stayed as they were.
    tab.overestBox(3)->setValue(-4.0);
    expectCurvesMatchNumpy(tab, W, folder);
}

TEST_F(PostTabTest, TheSpectralFloorBoundsEveryCurve)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(0);
    ASSERT_NE(S, nullptr);
    Noisered tab(S, nullptr, nullptr);
    // 0 dB: every curve at 0 dB (float dB of G = 1).
    tab.floorBox()->setValue(0.0);
    // ASSERT stops at the first bad point; a floor that is not applied would otherwise report up
    // to 3000 failures.
    for (int c = 0; c < 10; ++c)
        for (int i = 0; i < 300; ++i)
            ASSERT_NEAR(tab.plot()->getYDataOfCurve(c, i), 0.0, 1e-5) << c << " " << i;
    // 80 dB: never below -80 dB.
    tab.floorBox()->setValue(80.0);
    // Starting from 0 dB loses nothing, as only values below it matter for the two bounds checked
    // next.
    float fLowest = 0.0f;
    for (int c = 0; c < 10; ++c)
        for (int i = 0; i < 300; ++i)
            fLowest = std::fmin(fLowest, tab.plot()->getYDataOfCurve(c, i));
    // The small slack allows for float rounding in the conversion of the floor to a gain and back
    // to dB.
    EXPECT_GE(fLowest, -80.0f - 1e-4f);
    // Shows that some curve comes within 1 dB of the floor; without this, curves that stay far
    // above it would satisfy the bound too.
    EXPECT_LT(fLowest, -79.0f);
    expectCurvesMatchNumpy(tab, S->psPost->psNoisered, folder);
}

// Runs the same controls on a type 0 and a type 1 seat, whose dB values live in rows 0 and 1 of
// the table, then on a seat whose type is only requested.
TEST_F(PostTabTest, ControlsStoreValuesAndTheDbRowFollowsTheCombinerType)
{
    struct Case
    {
        int pos;
        int row;  // of the dB table
    } const cases[] = {{0, 0}, {1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pos);
        tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(c.pos);
        ASSERT_NE(S, nullptr);
        tTovixAlgCoreSpeechenhIccSigenhCombpfPost* P = S->psPost;
        tTovixAlgCoreCommonNoisered5Terms* W = P->psNoisered;
        Noisered tab(S, nullptr, nullptr);
        // The same term in the row not in use, remembered so that a write to the wrong row or to
        // both is noticed.
        const float before = P->ppfOverestNoiseIndB[1 - c.row][2];
        tab.overestBox(2)->setValue(4.5);
        EXPECT_EQ(P->ppfOverestNoiseIndB[c.row][2], 4.5f);
        EXPECT_EQ(P->ppfOverestNoiseIndB[1 - c.row][2], before);
        // Overestimations are power ratios: 4.5 dB is 10^(4.5/10), about 2.818. The tolerance is
        // scaled by the expected value, which makes it relative.
        EXPECT_NEAR(W->fOverest3, std::pow(10.0, 0.45), 1e-6 * std::pow(10.0, 0.45));
        tab.floorBox()->setValue(12.0);
        EXPECT_EQ(W->fMaxAttenuationdB, 12.0f);
        // The floor is a magnitude, hence the division by 20: 12 dB is 10^(-12/20), about 0.251.
        // Every subband is checked because one box has to fill the whole vector.
        for (int k = 0; k < P->iNumSubbands; ++k)
            ASSERT_NEAR(W->pfSpectralFloor[k], std::pow(10.0, -0.6), 1e-7) << k;
        // Check states: 0 clears, 2 sets, partial leaves the flag.
        T_BOOL* const flags[6] = {&W->bStatNoiseSupp, &W->bInstatNoiseSupp, &W->bEchoSupp, &W->bTerm4, &W->bResInterfSupp, &W->bComfortNoise};
        // Entries 0 to 4 of flags follow the order of the term boxes, and entry 5 is the comfort
        // noise, which has a box of its own.
        for (int k = 0; k < 6; ++k)
        {
            QCheckBox* box = k < 5 ? tab.termBox(k) : tab.comfortNoiseBox();
            box->setTristate(true);
            box->setCheckState(Qt::Checked);
            EXPECT_EQ(*flags[k], 1) << k;
            // Comes after the ticked state on purpose: the flag is 1 here, so a partial state that
            // cleared it would show.
            box->setCheckState(Qt::PartiallyChecked);
            EXPECT_EQ(*flags[k], 1) << k;
            box->setCheckState(Qt::Unchecked);
            EXPECT_EQ(*flags[k], 0) << k;
        }
    }
    // A type chosen but not yet taken over already selects the row.
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(0);
    ASSERT_NE(S, nullptr);
    // Type 2 is only requested on a seat set up as type 0. The write must land in row 1, the row
    // type 1 uses as well, so row 0 belongs to type 0 alone among the types tried.
    TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(S, 2);
    Noisered tab(S, nullptr, nullptr);
    tab.overestBox(0)->setValue(-3.0);
    EXPECT_EQ(S->psPost->ppfOverestNoiseIndB[1][0], -3.0f);
}

TEST_F(PostTabTest, BuildingWritesNothingAndPlotControlHidesBothCurvesOfATerm)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(0);
    ASSERT_NE(S, nullptr);
    tTovixAlgCoreCommonNoisered5Terms* W = S->psPost->psNoisered;
    // A byte image of the structure catches a write to any of its members, including ones the page
    // has no control for. It holds the floor only as a pointer, so the floor's values are copied
    // separately below.
    std::vector<char> before(sizeof(*W));
    std::memcpy(before.data(), W, sizeof(*W));
    const std::vector<float> floors(W->pfSpectralFloor, W->pfSpectralFloor + S->iNumSubbands);
    Noisered tab(S, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(before.data(), W, sizeof(*W)), 0);
    EXPECT_EQ(std::vector<float>(W->pfSpectralFloor, W->pfSpectralFloor + S->iNumSubbands), floors);
    // Start values: overestimations from the linear factors in use.
    EXPECT_NEAR(tab.overestBox(4)->value(), 9.0, 0.005);
    // 15 dB is the value in kIni. The tolerance is half a step of the second decimal, since the
    // shown number comes back from factors in linear form.
    EXPECT_NEAR(tab.floorBox()->value(), 15.0, 0.005);
    // Only the first curve of a pair carries a label, so the even curves are named and the odd
    // ones are empty; curve 8 is the first of term 4.
    EXPECT_EQ(tab.plot()->getDataLabel(0), "Stationary noise suppression");
    EXPECT_EQ(tab.plot()->getDataLabel(8), "Residual interference suppression");
    EXPECT_EQ(tab.plot()->getDataLabel(1), "");
    // Term 1 owns curves 2 and 3, and both must vanish while curve 0 of the first term stays.
    tab.plotBox(1)->setChecked(false);
    EXPECT_FALSE(tab.plot()->curveIsVisible(2));
    EXPECT_FALSE(tab.plot()->curveIsVisible(3));
    EXPECT_TRUE(tab.plot()->curveIsVisible(0));
    // A term switch does not redraw.
    const int iUpdates = tab.plotUpdates();
    // Inverting the current state makes sure the switch really changes, whatever the seat starts
    // with.
    tab.termBox(0)->setChecked(!tab.termBox(0)->isChecked());
    EXPECT_EQ(tab.plotUpdates(), iUpdates);
}

TEST_F(PostTabTest, PostfilterPageDiagramAndSubPages)
{
    // Selects position 1; the page below receives only the top and has to find this seat through
    // the selection.
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(1);
    ASSERT_NE(S, nullptr);
    Post tab(m_ps, nullptr, nullptr);
    // tabText() returns the text as it was set, so the doubled ampersand, which Qt draws as a
    // single one, appears here too.
    const QStringList expected{"Main", "Noise estimation", "Noise && disturbance reduction"};
    QStringList titles;
    for (int i = 0; i < tab.tabWidget()->count(); ++i)
        titles << tab.tabWidget()->tabText(i);
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(tab.tabWidget()->currentWidget(), tab.overviewPage());
    const TabAlgoStructureCommonOverviewGui* o = tab.overviewPage();
    EXPECT_EQ(o->pushButtons().size(), 2u);
    EXPECT_EQ(o->checkBoxes().size(), 2u);
    EXPECT_EQ(o->labels().size(), 6u);
    EXPECT_TRUE(tab.block(0)->isEnabled());
    // Compares addresses, not values: the flags of two seats may be equal, and only the address
    // proves that the box is bound to the selected one.
    EXPECT_EQ(tab.blockCheckBox(0)->flag(), &S->psPost->psNoiseest->bActive);
    EXPECT_EQ(tab.blockCheckBox(1)->flag(), &S->psPost->psNoisered->bActive);
}

TEST_F(PostTabTest, PlotRegistrationOfThePostfilterBuffers)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(1);
    ASSERT_NE(S, nullptr);
    tTovixAlgCoreSpeechenhIccSigenhCombpfPost* P = S->psPost;
    tCombpfPostPlotObject object;
    // The call hands back the object it was given, and no plot category is passed, so the registry
    // entries can be checked on their own.
    EXPECT_EQ(registerCombpfPostPlotSignals(&object, P, nullptr, 0, 1), &object);
    EXPECT_EQ(object.psPost, P);
    QStringList list;
    // Walks the entries of this context and puts each in front of the list, which turns the
    // registry's order round into that of the golden text.
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(P->psMemManagement); e != nullptr;
         e = e->psNext)
    {
        QString line = QStringLiteral("%1 \"%2\" %3/%4/%5").arg(e->pcName, e->pcDescription).arg(e->iKind).arg(e->iDataType).arg(e->iDomain);
        // Appends axis and size per dimension, so " 15:1 15:1 2:129" stands for a 1 x 1 x 129
        // signal.
        for (int d = 0; d < e->iNumDims; ++d)
            line += QStringLiteral(" %1:%2").arg(e->piAxes[d]).arg(e->piDims[d]);
        list.prepend(line);
    }
    EXPECT_EQ(list.join('\n').toStdString(),
              "pppfSmoothedMag_post_row0_pos1 \"Smoothed talker signal magnitude\" 0/2/1 15:1 15:1 2:129\n"
              "pppfNoiseEstMag_post_row0_pos1 \"Noise estimate magnitude\" 0/2/1 15:1 15:1 2:129\n"
              "ppfAttFactor_post_row0_pos1 \"Attenuation factor\" 0/2/1 2:129");
    // Looks the signal up by the address of its data instead of its name; the attenuation factor
    // is known by the start of its first row.
    EXPECT_TRUE(TovixAlgCoreSalFindSignalByData(P->psMemManagement, P->psNoisered->ppfAttFactor[0]) != nullptr);
}

// The block diagram at the two tab widths the window is used at and at the
// width of the review pictures: every text whole, nothing drawn over
// anything else, no line through a block it does not join.
TEST_F(PostTabTest, TheDiagramIsDrawnWholeAtBothWidths)
{
    // Only the selection that seat() leaves in m_ps is needed here, so the returned seat is
    // checked and dropped.
    ASSERT_NE(seat(0), nullptr);
    Post tab(m_ps, nullptr, nullptr);
    // Index 0 is "Main", the page with the diagram. It has to be the current one, since the layout
    // check and the grab work on what the tab displays.
    tab.tabWidget()->setCurrentIndex(0);
    for (int iWidth : {1100, 1400, 1600})
    {
        // Returns one text per fault found at this width and a height of 800; an empty list is the
        // pass, and the texts go into the failure message.
        const QStringList faults = overviewFaultsAt(&tab, iWidth, 800);
        EXPECT_TRUE(faults.isEmpty()) << iWidth << "\n" << faults.join("\n").toStdString();
        tab.grab().save(reviewPicture(QStringLiteral("sigenh_post_main_%1.png").arg(iWidth)));
    }
}

// Passes the page together with its tab widget, and only the result of the archiving is checked,
// not what the pictures show.
TEST_F(PostTabTest, PicturesAreArchivedForReview)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(0);
    ASSERT_NE(S, nullptr);
    Post tab(m_ps, nullptr, nullptr);
    EXPECT_TRUE(archiveReviewPictures(&tab, tab.tabWidget(), "sigenh_post"));
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_post_tab_test
