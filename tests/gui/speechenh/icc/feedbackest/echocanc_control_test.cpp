// The echo canceller's control sub-pages driven like a user: coupling
// factors (adaptive and constant modes, per-filter overrides, remote and
// local VAD), the delay page, the enclosure dislocation groups with "Apply
// now", and the step-size groups.  Writes of whole vectors reach the
// canceller through its mailbox, so the checks run one frame after the edit.
// References are closed forms evaluated in double; float32 results are held
// to 1e-6 relative (a few float ulps of a pow near 1).

#include "gui/speechenh/icc/feedbackest/echocanc_control.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "core/common/noiseest_basic_extended.h"
#include "core/runtime/message.h"
#include "echocanc_gui_fixture.h"

namespace gui_speechenh_icc_feedbackest_echocanc_control_test {

namespace
{

using Coupling = TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling;
using Enclosure = TabAlgoStructureTovixSpeechEnhIccEchocancControlEnclosure;

const double kRel = 1e-6;

double rate(double x)
{
    return std::pow(10.0, x / 20.0 * 64.0 / 16000.0);
}

}  // namespace

class EchocancControl : public EchocancGuiTest
{
};

// The rising and falling boxes of both groups write the dB/s field and the
// per-frame gain together: 1.5 dB/s -> 1.000691, -35 dB/s -> 0.984011 at
// 16 kHz / 64.
TEST_F(EchocancControl, CouplingRatesStoreDbAndGainPerFrame)
{
    make("");
    Coupling tab(ps, nullptr, nullptr);
    struct Case
    {
        int kind;
        bool falling;
        double value;
        float* pfDb;
        float* pfFactor;
        double expected;
    } cases[] = {
        {0, false, 1.5, &ps->fRisingTimConstCouplingdBperSecond, &ps->fRisingTimConstCoupling, 1.000691},
        {0, true, -35.0, &ps->fFallingTimConstCouplingdBperSecond, &ps->fFallingTimConstCoupling, 0.984011},
        {1, false, 1.5, &ps->fRisingTimConstCouplingMicdBperSecond, &ps->fRisingTimConstCouplingMic, 1.000691},
        {1, true, -35.0, &ps->fFallingTimConstCouplingMicdBperSecond, &ps->fFallingTimConstCouplingMic, 0.984011},
        {0, false, 12.25, &ps->fRisingTimConstCouplingdBperSecond, &ps->fRisingTimConstCoupling, rate(12.25)},
        {1, true, -20.5, &ps->fFallingTimConstCouplingMicdBperSecond, &ps->fFallingTimConstCouplingMic, rate(-20.5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        *c.pfFactor = 0.0f;
        QDoubleSpinBox* box = c.falling ? tab.group(c.kind)->fallingBox() : tab.group(c.kind)->mainBox();
        box->setValue(c.value == box->value() ? c.value + 1.0 : c.value);
        box->setValue(c.value);
        EXPECT_FLOAT_EQ(*c.pfDb, float(c.value));
        EXPECT_NEAR(*c.pfFactor, c.expected, kRel * c.expected);
        EXPECT_NEAR(*c.pfFactor, rate(c.value), kRel);
    }
}

// Constant mode: without ticks every loudspeaker-error vector becomes 0.01
// (-40 dB) at the next frame; a ticked filter at -20 dB gets 0.1, and keeps
// it through a change of the common value; back in adaptive mode the flag and
// both gains return.
TEST_F(EchocancControl, ConstantModeAndPerFilterOverrides)
{
    make("");
    Coupling tab(ps, nullptr, nullptr);
    IccECCouplingControlParamMain* g = tab.group(0);
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands;
    // Only the page moves the factors here (no estimation, no room-change
    // reaction of the canceller).
    ps->bActiveCouplingFactors = 0;
    ps->bActiveEnclosureDislocationDetection = 0;
    const double rising = g->mainBox()->value();
    g->modeBox()->setCurrentIndex(1);
    EXPECT_EQ(ps->bAdaptiveCouplingLspMic, 0);
    EXPECT_EQ(g->mainLabel()->text(), QStringLiteral("Set value (in dB)"));
    EXPECT_TRUE(g->fallingBox()->isHidden());
    EXPECT_DOUBLE_EQ(g->mainBox()->value(), -40.0);
    frame();
    for (int m = 0; m < M; ++m)
        for (int r = 0; r < R; ++r)
            for (int k = 0; k < K; ++k)
                ASSERT_NEAR(ps->pppfCouplingFactorsLspMic[m][r][k], 0.01, 0.01 * kRel) << m << r << k;

    // Row of microphone 0, reference 1 (microphone-major rows).
    IccECCouplingControlparam* row = g->rows()[1];
    ASSERT_EQ(row->mic(), 0);
    ASSERT_EQ(row->ref(), 1);
    row->checkBox()->click();
    row->spinBox()->setValue(-20.0);
    g->mainBox()->setValue(-6.0);
    frame();
    for (int m = 0; m < M; ++m)
        for (int r = 0; r < R; ++r)
        {
            const double expected = (m == 0 && r == 1) ? 0.1 : std::pow(10.0, -6.0 / 20.0);
            for (int k = 0; k < K; ++k)
                ASSERT_NEAR(ps->pppfCouplingFactorsLspMic[m][r][k], expected, expected * kRel) << m << r << k;
        }
    // Unticking writes nothing; the next common value reaches it again.
    row->checkBox()->click();
    frame();
    EXPECT_NEAR(ps->pppfCouplingFactorsLspMic[0][1][0], 0.1, 0.1 * kRel);
    g->mainBox()->setValue(-10.0);
    frame();
    EXPECT_NEAR(ps->pppfCouplingFactorsLspMic[0][1][0], std::pow(10.0, -0.5), kRel);

    ps->fRisingTimConstCoupling = 0.0f;
    g->modeBox()->setCurrentIndex(0);
    EXPECT_EQ(ps->bAdaptiveCouplingLspMic, 1);
    EXPECT_DOUBLE_EQ(g->mainBox()->value(), rising);
    EXPECT_NEAR(ps->fRisingTimConstCoupling, rate(rising), kRel);
    EXPECT_FALSE(g->fallingBox()->isHidden());
}

// What the constant mode shows is what the canceller holds: every vector of
// both groups at the level of its own box when ticked, else of the set
// value (the test never unticks a box, which would leave the vector at its
// last own value).
static void expectVectorsAsShown(const Coupling& tab, const tTovixAlgCoreSpeechenhIccEchocanc* ps)
{
    for (int iKind = 0; iKind < 2; ++iKind)
    {
        const IccECCouplingControlParamMain* g = tab.group(iKind);
        for (const IccECCouplingControlparam* row : g->rows())
        {
            const double dDb = row->checkBox()->isChecked() ? row->spinBox()->value() : g->mainBox()->value();
            const double expected = std::pow(10.0, dDb / 20.0);
            const float* pf = iKind == 0 ? ps->pppfCouplingFactorsLspMic[row->mic()][row->ref()]
                                         : ps->ppfCouplingFactorsMic[row->mic()];
            for (int k = 0; k < ps->iNumSubbands; ++k)
                ASSERT_NEAR(pf[k], expected, expected * kRel)
                    << "kind " << iKind << " mic " << row->mic() << " ref " << row->ref() << " subband " << k;
        }
    }
}

// Processing stopped, 4 microphones and 4 references (16 + 4 vectors, and
// every change of a set value rewrites all unticked ones): 100 edits of set
// values, ticks and own values, then processing starts and the first frame
// holds the last value of every vector, no edit refused.  Then 100 more
// edits with a frame after every third: each frame holds what the page shows.
TEST_F(EchocancControl, CouplingEditsWhileProcessingIsStoppedAreAllKept)
{
    make("", 4, 4);
    // Only the page moves the factors.
    ps->bActiveCouplingFactors = 0;
    ps->bActiveEnclosureDislocationDetection = 0;
    Coupling tab(ps, nullptr, nullptr);
    MessageCapture capture;
    IccECCouplingControlParamMain* groups[2] = {tab.group(0), tab.group(1)};
    for (IccECCouplingControlParamMain* g : groups)
        g->modeBox()->setCurrentIndex(1);
    auto edit = [&](int n) {
        IccECCouplingControlParamMain* g = groups[(n / 4) % 2];
        IccECCouplingControlparam* row = g->rows()[(n * 7) % g->rows().size()];
        switch (n % 4)
        {
        case 0:
        case 1: g->mainBox()->setValue(-40.0 + (n * 13) % 81); break;
        case 2:
            if (!row->checkBox()->isChecked())
                row->checkBox()->click();
            break;
        case 3: row->spinBox()->setValue(-40.0 + (n * 29) % 81); break;
        }
    };
    for (int n = 0; n < 100; ++n)
        edit(n);
    frame();
    expectVectorsAsShown(tab, ps);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&ps->sCommands), 0);
    for (int n = 100; n < 200; ++n)
    {
        edit(n);
        if (n % 3 == 2)
        {
            frame();
            SCOPED_TRACE(n);
            expectVectorsAsShown(tab, ps);
        }
    }
    EXPECT_EQ(capture.count("were not changed"), 0) << capture.dump();
}

// In constant mode the per-filter rows lie one below the other under the set
// value, without a gap between any two, at 1,100 and 1,600 px.
TEST_F(EchocancControl, ConstantModeRowsStayTogether)
{
    make("", 2, 2);
    for (const int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        Coupling tab(ps, nullptr, nullptr);
        tab.resize(iWidth, 700);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
        for (int iKind = 0; iKind < 2; ++iKind)
        {
            IccECCouplingControlParamMain* g = tab.group(iKind);
            g->modeBox()->setCurrentIndex(1);
            QApplication::processEvents();
            const int iSpacing = std::max(g->group()->layout()->spacing(), 0);
            std::vector<const QWidget*> column = {g->mainBox()};
            for (const IccECCouplingControlparam* row : g->rows())
                column.push_back(row->checkBox());
            for (size_t i = 1; i < column.size(); ++i)
            {
                const QRect above = column[i - 1]->geometry();
                const QRect below = column[i]->geometry();
                EXPECT_LE(below.top() - above.bottom(), above.height() / 2 + iSpacing + 2)
                    << "kind " << iKind << " row " << i - 1;
                EXPECT_GT(below.top(), above.bottom()) << "kind " << iKind << " row " << i - 1;
            }
        }
        if (iWidth == 1100)
            tab.grab().save(reviewPicture(QStringLiteral("echocanc_control_coupling_constant.png")));
    }
}

// Building the page hands what the coupling and remote-VAD boxes show back
// to the canceller: a configured value outside a box's range becomes the
// limit the box shows, a finer one its two-decimal value, each with its
// derived value (the minimum-SNR vector at the next frame).  The local-VAD
// boxes get their values before they are connected: a configured -3 shows
// as 0.00 and stays -3 in the canceller.  Edits then write the field with
// its linear value.
TEST_F(EchocancControl, BuildingWritesTheValuesTheBoxesShowBack)
{
    make("ECRadMinSnrInDb = 50\nECSmoothConstWtIndB = -3\nECRisingTimConstCouplingdBperSecond = 55\n"
         "ECFallingTimConstCouplingMicdBperSecond = -47.5\nECRisingTimConstCouplingMicdBperSecond = 3.456\n"
         "ECRadMinActiveSubbandsInPercent = 12.345\n");
    const float fWt = ps->fSmoothConstWt;
    Coupling tab(ps, nullptr, nullptr);
    struct Shown
    {
        const char* name;
        const QDoubleSpinBox* box;
        double shown;
        const float* pfDb;
        const float* pfFactor;  // per-frame gain of the dB/s value, or null
    } shown[] = {
        {"rising", tab.group(0)->mainBox(), 40.0, &ps->fRisingTimConstCouplingdBperSecond,
         &ps->fRisingTimConstCoupling},
        {"error falling", tab.group(1)->fallingBox(), -40.0, &ps->fFallingTimConstCouplingMicdBperSecond,
         &ps->fFallingTimConstCouplingMic},
        {"error rising", tab.group(1)->mainBox(), 3.46, &ps->fRisingTimConstCouplingMicdBperSecond,
         &ps->fRisingTimConstCouplingMic},
        {"minimum SNR", tab.radBox(0), 40.0, &ps->fRadMinSnrInDb, nullptr},
        {"active subbands", tab.radBox(1), 12.35, &ps->fRadMinActiveSubbandsInPercent, nullptr},
    };
    for (const Shown& c : shown)
    {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.box->value(), c.shown);
        EXPECT_FLOAT_EQ(*c.pfDb, float(c.shown));
        if (c.pfFactor != nullptr)
        {
            EXPECT_NEAR(*c.pfFactor, rate(c.shown), kRel);
        }
    }
    EXPECT_EQ(ps->iRadMinActiveSubbands, 15);  // trunc(0.1235 * 129)
    frame();
    for (int k = 0; k < ps->iNumSubbands; ++k)
        ASSERT_NEAR(ps->pfRadMinSnr[k], 100.0, 100.0 * kRel) << k;
    EXPECT_FLOAT_EQ(ps->fSmoothConstWtIndB, -3.0f);
    EXPECT_FLOAT_EQ(ps->fSmoothConstWt, fWt);
    EXPECT_DOUBLE_EQ(tab.localVadBox(6)->value(), 0.0);

    tab.radBox(0)->setValue(20.0);
    frame();
    for (int k = 0; k < ps->iNumSubbands; ++k)
        ASSERT_NEAR(ps->pfRadMinSnr[k], 10.0, 10.0 * kRel);
    tab.radBox(1)->setValue(25.0);
    EXPECT_EQ(ps->iRadMinActiveSubbands, 32);  // trunc(0.25 * 129)
    struct Case
    {
        int box;
        double value;
        float* pfDb;
        float* pfLin;
        double expected;
    } cases[] = {
        {0, 6.0, &ps->fMaxDistanceIndB, &ps->fMaxDistance, std::pow(10.0, 0.3)},
        {1, 3.0, &ps->fNoiseEstConstantIndB, &ps->fNoiseEstConstant, std::pow(10.0, 0.15)},
        {2, 26.0, &ps->fEchoOverEstNoSpeechIndB, &ps->fEchoOverEstNoSpeech, std::pow(10.0, 1.3)},
        {3, 2.0, &ps->fEchoOverEstPartialIndB, &ps->fEchoOverEstPartial, std::pow(10.0, 0.1)},
        {4, 20.0, &ps->fEchoOverEstFullIndB, &ps->fEchoOverEstFull, 10.0},
        {5, 3.0, &ps->fSmoothConstDeltaIndB, &ps->fSmoothConstDelta, std::pow(10.0, -0.3)},
        {6, 1.5, &ps->fSmoothConstWtIndB, &ps->fSmoothConstWt, std::pow(10.0, -0.15)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.box);
        tab.localVadBox(c.box)->setValue(c.value);
        EXPECT_FLOAT_EQ(*c.pfDb, float(c.value));
        EXPECT_NEAR(*c.pfLin, c.expected, c.expected * kRel);
    }
}

TEST_F(EchocancControl, DelayPageShowsTheDefaults)
{
    make("ECSubbandLimitInHz = 1100\nECSmoothDelayIndBperSecond = 3000\nECDecayConstantIndB = -0.04\n");
    TabAlgoStructureTovixSpeechEnhIccEchocancControlDelay tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.valueLabel(0)->text(), QStringLiteral("1100"));
    EXPECT_EQ(tab.valueLabel(1)->text(), QStringLiteral("3000"));
    EXPECT_EQ(tab.valueLabel(2)->text(), QStringLiteral("-0.04"));
}

// Frame counts, thresholds and the dB fields of the enclosure groups.
TEST_F(EchocancControl, EnclosureSlotsKeepDbAndLinearTogether)
{
    make("ECSoftEnclosureChangeConstIndB = 85\n");
    Enclosure tab(ps, nullptr, nullptr);
    IccECEnclosureDislocation* soft = tab.group(0);
    IccECEnclosureDislocation* hard = tab.group(1);
    IccECEnclosureDislocation* div = tab.group(2);
    // Built without writing: 85 dB shows as 80, the hard threshold 150 as 99.99.
    EXPECT_FLOAT_EQ(ps->fSoftEnclosureChangeConstIndB, 85.0f);
    EXPECT_DOUBLE_EQ(soft->ratioBox()->value(), 80.0);
    EXPECT_FLOAT_EQ(ps->fHardEnclosureThreshold, 150.0f);
    EXPECT_DOUBLE_EQ(hard->thresholdBox()->value(), 99.99);
    EXPECT_TRUE(div->activeBox()->isHidden());
    EXPECT_FALSE(hard->micBox()->isHidden());
    EXPECT_TRUE(soft->micBox()->isHidden());

    // 10 shadow subbands, increment 3, 40 %: 4 frames give 48 at the next
    // frame; a new increment alone leaves it.
    ASSERT_EQ(ps->iNumSubbandsShadowFilters, 10);
    soft->framesBox()->setValue(4.0);
    frame();
    EXPECT_EQ(ps->iSoftEnclosureNumFrames, 4);
    EXPECT_FLOAT_EQ(ps->fSoftEnclosureThreshold, 48.0f);
    soft->incrementBox()->setValue(5.0);
    frame();
    EXPECT_FLOAT_EQ(ps->fSoftEnclosureChangeIncrement, 5.0f);
    EXPECT_FLOAT_EQ(ps->fSoftEnclosureThreshold, 48.0f);

    // Each edited dB field agrees with its linear value.
    struct Case
    {
        QDoubleSpinBox* box;
        double value;
        float* pfDb;
        float* pfLin;
        double expected;
    } cases[] = {
        {soft->ratioBox(), 7.0, &ps->fSoftEnclosureChangeConstIndB, &ps->fSoftEnclosureChangeConst,
         std::pow(10.0, 7.0 / 20.0)},
        {hard->ratioBox(), 9.0, &ps->fHardEnclosureChangeConstIndB, &ps->fHardEnclosureChangeConst,
         std::pow(10.0, 9.0 / 20.0)},
        {div->ratioBox(), 5.0, &ps->fShadowFiltersResetConstIndB, &ps->fShadowFiltersResetConst,
         std::pow(10.0, 5.0 / 20.0)},
        // The soft reaction in dB/s as the canceller's init converts it.
        {soft->reactionBox(), 30.0, &ps->fSoftEnclosureChangeMultiplicativeIndBPerSecond,
         &ps->fSoftEnclosureChangeMultiplicative, std::pow(10.0, 30.0 / 10.0 * 64.0 / 16000.0)},
        {hard->reactionBox(), 3.0, &ps->fCouplingFactorsLspIniIndB, &ps->fCouplingFactorsLspIni,
         std::pow(10.0, 3.0 / 20.0)},
        {hard->micBox(), 6.0, &ps->fCouplingFactorsMicIniIndB, &ps->fCouplingFactorsMicIni, std::pow(10.0, 0.3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        c.box->setValue(c.value);
        EXPECT_FLOAT_EQ(*c.pfDb, float(c.value));
        EXPECT_NEAR(*c.pfLin, c.expected, c.expected * kRel);
    }
    // The derived value a reload would compute from the dB field is the one
    // the page stored.
    const float fLin = ps->fSoftEnclosureChangeMultiplicative;
    TovixAlgCoreSpeechenhIccEchocancUpdateDerived(ps);
    EXPECT_NEAR(ps->fSoftEnclosureChangeMultiplicative, fLin, fLin * kRel);
}

// The filter combo lists microphone-major entries; an entry selects
// microphone entry / R.  "Apply now" (hard) on microphone 1 touches only
// microphone 1.
TEST_F(EchocancControl, ApplyNowHardActsOnTheSelectedMicrophoneOnly)
{
    make("", 3, 2);
    Enclosure tab(ps, nullptr, nullptr);
    IccECEnclosureDislocation* hard = tab.group(1);
    ASSERT_EQ(hard->filterBox()->count(), 6);
    EXPECT_EQ(hard->filterBox()->itemText(3), QStringLiteral("Filter lsp. 1 to mic 1"));
    for (int e = 0; e < 6; ++e)
    {
        hard->filterBox()->setCurrentIndex(e);
        EXPECT_EQ(hard->selectedMic(), e / 2) << e;
    }
    hard->filterBox()->setCurrentIndex(2);
    ASSERT_EQ(hard->selectedMic(), 1);
    for (int i = 0; i < 20; ++i)
        frame();
    hard->micBox()->setValue(6.0);
    hard->reactionBox()->setValue(3.0);
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands;
    // Distinct values everywhere, so that any write shows.
    for (int m = 0; m < M; ++m)
    {
        ps->pfDeltaDislocationIndicator[m] = 7.0f + m;
        for (int k = 0; k < K; ++k)
        {
            ps->ppfCouplingFactorsMic[m][k] = 0.5f + 0.001f * k + m;
            for (int r = 0; r < R; ++r)
                ps->pppfCouplingFactorsLspMic[m][r][k] = 0.25f + 0.002f * k + m + r;
        }
    }
    std::vector<float> before;
    for (int m = 0; m < M; ++m)
        for (int k = 0; k < K; ++k)
        {
            before.push_back(ps->ppfCouplingFactorsMic[m][k]);
            for (int r = 0; r < R; ++r)
                before.push_back(ps->pppfCouplingFactorsLspMic[m][r][k]);
        }
    // Apply the reaction as the first command of a frame: compare right after
    // the mailbox ran, through a frame with silence in the control (the
    // factors of microphone 1 are then the reset values, the others as set).
    hard->applyButton()->click();
    // Run only the mailbox: the frame's own estimation would move the values.
    ps->bActiveStepsizeControl = 0;
    ps->bActiveCouplingFactors = 0;
    ps->bActiveEnclosureDislocationDetection = 0;
    frame();
    size_t n = 0;
    for (int m = 0; m < M; ++m)
        for (int k = 0; k < K; ++k)
        {
            const float fMic = m == 1 ? std::pow(10.0f, 0.3f) : before[n];
            EXPECT_NEAR(ps->ppfCouplingFactorsMic[m][k], fMic, fMic * kRel) << m << k;
            ++n;
            for (int r = 0; r < R; ++r, ++n)
            {
                const float fLsp = m == 1 ? std::pow(10.0f, 0.15f) : before[n];
                EXPECT_NEAR(ps->pppfCouplingFactorsLspMic[m][r][k], fLsp, fLsp * kRel) << m << r << k;
            }
        }
    EXPECT_EQ(ps->pfDeltaDislocationIndicator[1], 0.0f);
    EXPECT_EQ(ps->pfDeltaDislocationIndicator[0], 7.0f);
    EXPECT_EQ(ps->pfDeltaDislocationIndicator[2], 9.0f);
}

// "Apply now" of the divergence group: microphone 1's shadow filters equal
// the main filters at the mapped subbands bit for bit, and its smoothed
// shadow errors the main error magnitudes there; microphone 0 keeps its own.
TEST_F(EchocancControl, ShadowRestartCopiesTheMainFiltersBitExactly)
{
    make("");
    Enclosure tab(ps, nullptr, nullptr);
    IccECEnclosureDislocation* div = tab.group(2);
    for (int i = 0; i < 30; ++i)
        frame();
    div->filterBox()->setCurrentIndex(ps->iNumRefs);  // microphone 1, reference 0
    ASSERT_EQ(div->selectedMic(), 1);
    const int R = ps->iNumRefs, P = ps->iImpRespLengthInFrames, S = ps->iNumSubbandsShadowFilters;
    std::vector<tTovixAlgCoreComplex> shadow0;
    for (int r = 0; r < R; ++r)
        for (int p = 0; p < P; ++p)
            for (int s = 0; s < S; ++s)
                shadow0.push_back(ps->ppppcEstimatedFrequencyResponseShadowFitlers[0][r][p][s]);
    // Only the mailbox: no adaptation in the frame that applies it.
    ps->bActiveAdaptation = 0;
    ps->bActiveShadowFilters = 0;
    ps->bActiveStepsizeControl = 0;
    ps->bActiveNoiseest = 0;
    div->applyButton()->click();
    frame();
    size_t n = 0;
    for (int r = 0; r < R; ++r)
        for (int p = 0; p < P; ++p)
            for (int s = 0; s < S; ++s, ++n)
            {
                const int k = ps->piSubbandShadowFilters[s];
                const tTovixAlgCoreComplex a = ps->ppppcEstimatedFrequencyResponseShadowFitlers[1][r][p][s];
                const tTovixAlgCoreComplex b = ps->ppppcEstimatedFrequencyResponse[1][r][p][k];
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << r << p << s;
                const tTovixAlgCoreComplex c = ps->ppppcEstimatedFrequencyResponseShadowFitlers[0][r][p][s];
                EXPECT_EQ(std::memcmp(&c, &shadow0[n], sizeof c), 0) << r << p << s;
            }
    for (int s = 0; s < S; ++s)
        EXPECT_EQ(ps->ppfSmoothedErrorShadowFilters[1][s],
                  ps->psNoiseestLocal->ppfSmoothedMag1[1][ps->piSubbandShadowFilters[s]])
            << s;
}

// Without coupling-factor buffers "Apply now" changes nothing and says so
// at level 2.
TEST_F(EchocancControl, ApplyNowWithoutBuffersIsRefused)
{
    make("");
    Enclosure tab(ps, nullptr, nullptr);
    T_FLOAT** ppfMic = ps->ppfCouplingFactorsMic;
    ps->ppfCouplingFactorsMic = nullptr;
    const uint32_t posted = ps->sCommands.uPosted.load();
    {
        MessageCapture messages;
        tab.group(1)->applyButton()->click();
        tab.group(0)->applyButton()->click();
        EXPECT_EQ(messages.count("\"Apply now\" needs the coupling factors", TOVIX_MESSAGE_WARNING), 2)
            << messages.dump();
    }
    EXPECT_EQ(ps->sCommands.uPosted.load(), posted);
    ps->ppfCouplingFactorsMic = ppfMic;
}

// Step-size groups in microphone-major order; "Fixed" switches the
// computation off and the value sets the microphone's whole row at the next
// frame.
TEST_F(EchocancControl, StepsizeGroupsAndFixedValue)
{
    // Without remote activity detection the adaptation leaves the rows as set.
    make("EnabledECRad = false\n");
    TabAlgoStructureTovixSpeechEnhIccEchocancControlStepsize tab(ps, nullptr, nullptr);
    ASSERT_EQ(tab.groups().size(), 4);
    const char* const titles[] = {"Loudspeaker 0 to mic 0", "Loudspeaker 1 to mic 0", "Loudspeaker 0 to mic 1",
                                  "Loudspeaker 1 to mic 1"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tab.groups()[i]->group()->title(), QString::fromLatin1(titles[i]));
    IccECStepsizeControl* g = tab.groups()[2];
    EXPECT_TRUE(g->valueBox()->isHidden());
    g->methodBox()->setCurrentIndex(1);
    EXPECT_EQ(ps->bActiveStepsizeComp, 0);
    EXPECT_FALSE(g->valueBox()->isHidden());
    std::vector<float> row0(ps->ppfStepSizeMatrix[0], ps->ppfStepSizeMatrix[0] + ps->iNumSubbands);
    ps->bActiveStepsizeControl = 0;
    g->valueBox()->setValue(0.37);
    frame();
    for (int k = 0; k < ps->iNumSubbands; ++k)
    {
        ASSERT_EQ(ps->ppfStepSizeMatrix[1][k], 0.37f) << k;
        ASSERT_EQ(ps->ppfStepSizeMatrix[0][k], row0[size_t(k)]) << k;
    }
    g->methodBox()->setCurrentIndex(0);
    EXPECT_EQ(ps->bActiveStepsizeComp, 1);
    EXPECT_TRUE(g->valueBox()->isHidden());
}

// Frames run on a processing thread (1250 frames, 5 s at 16 kHz / 64) while
// the GUI thread works through the slot tables and "Apply now", each edit
// followed by at least one frame.  Every coupling vector a frame sees after
// the mailbox ran holds one value throughout (constant mode): no frame sees
// a half-written vector.  The thread sanitizer build checks the accesses.
TEST_F(EchocancControl, SlotsAndApplyNowWhileFramesRun)
{
    make("");
    Coupling coupling(ps, nullptr, nullptr);
    Enclosure enclosure(ps, nullptr, nullptr);
    coupling.group(0)->modeBox()->setCurrentIndex(1);
    // The canceller itself must not move the factors in this run.
    ps->bActiveCouplingFactors = 0;
    ps->bActiveEnclosureDislocationDetection = 0;
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands;
    const long kFrames = 1250;
    std::atomic<long> frames{0};
    std::atomic<long> torn{0};
    std::atomic<bool> stop{false};
    std::thread processing([&] {
        while (!stop.load())
        {
            frame();
            // Read right after the frame: the mailbox runs only inside one.
            for (int m = 0; m < M; ++m)
                for (int r = 0; r < R; ++r)
                {
                    const float* pf = ps->pppfCouplingFactorsLspMic[m][r];
                    for (int k = 1; k < K; ++k)
                        if (pf[k] != pf[0])
                        {
                            torn.fetch_add(1);
                            break;
                        }
                }
            frames.fetch_add(1, std::memory_order_release);
        }
    });
    auto waitFrame = [&] {
        const long target = frames.load(std::memory_order_acquire) + 1;
        while (frames.load(std::memory_order_acquire) < target)
            std::this_thread::yield();
    };
    int round = 0;
    while (frames.load(std::memory_order_acquire) < kFrames || round < 200)
    {
        const int r = round / 8;
        switch (round % 8)
        {
        case 0: coupling.group(0)->mainBox()->setValue(-30.0 + r % 25); break;
        case 1: coupling.group(1)->fallingBox()->setValue(-(r % 30)); break;
        case 2: coupling.radBox(0)->setValue(r % 20); break;
        case 3: coupling.localVadBox(r % 7)->setValue(r % 40); break;
        case 4: enclosure.group(1)->filterBox()->setCurrentIndex(r % (M * R)); break;
        case 5: enclosure.group(1)->reactionBox()->setValue(r % 10); break;
        case 6: enclosure.group(0)->framesBox()->setValue(1 + r % 8); break;
        case 7: enclosure.group(2)->applyButton()->click(); break;
        }
        ++round;
        waitFrame();
    }
    stop = true;
    processing.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GE(frames.load(), kFrames);
}

}  // namespace gui_speechenh_icc_feedbackest_echocanc_control_test
