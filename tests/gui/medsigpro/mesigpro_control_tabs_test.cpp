// Pages of the ME control branch, built offscreen over modules made by
// their real inits: the carrier-compensation page's state and gain texts,
// rows greyed by their error channel, spin-box ranges that the module's own
// reader accepts at both ends and refuses beyond, Adjust and Stop; the DC
// anti-field page's frequency labels and bound controls; the control page's
// sub-tabs and blocks by switch and its refresh routing; every page without
// layout faults at 1100 and 1600 px (pictures for review); and Adjust, Stop
// and bin changes from the GUI thread while another thread runs frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/siggen.h"
#include "core/common/siggen_dcgen.h"
#include "core/common/siggen_singen.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/mesigpro_control_carcan_tab.h"
#include "gui/medsigpro/mesigpro_control_dcantifield_tab.h"
#include "gui/medsigpro/mesigpro_control_tab.h"
#include "layout_checks.h"
#include "mesigpro_control_fixture.h"
#include "overview_test_helpers.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_control_tabs_test {

// Channel 0 compensates with analysis channel 1, channel 1 is off.
const char kCarcanIni[] =
    "ControlCarcanbActive = true\n"
    "ControlCarcaniNumWaitFrames = 1\n"
    "ControlCarcaniNumSubbandsBW = 3\n"
    "ControlCarcanpiCenterSubbandCh0 = 100\n"
    "ControlCarcanpiErrorMEChannelCh0 = 1\n"
    "ControlCarcanpiCenterSubbandCh1 = 120\n"
    "ControlCarcanpiErrorMEChannelCh1 = -1\n";

// State, domain, direction and gain shown after a refresh.
TEST_F(MesigproControlTest, CarcanPageShowsStatesAndGains)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* ps = makeCarcan(kCarcanIni);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproControlCarcan page(ps, nullptr, nullptr);
    EXPECT_EQ(page.stateLabel(0)->text(), QStringLiteral("-"));
    EXPECT_EQ(page.gainLabel(0)->text(), QStringLiteral("- dB"));
    struct Case
    {
        int iState, iDomain, iDirection;
        float fGain;
        const char* pcState;
        const char* pcGain;
    };
    const float fInf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {TOVIX_CARCAN_STATE_RUN, TOVIX_CARCAN_DOMAIN_PHASE, TOVIX_CARCAN_DIRECTION_UP, 1.0f, "PHASE-UP", "0 dB"},
        {TOVIX_CARCAN_STATE_RUN, TOVIX_CARCAN_DOMAIN_AMPLITUDE, TOVIX_CARCAN_DIRECTION_DOWN, 100.0f,
         "AMPLITUDE-DOWN", "40 dB"},
        {TOVIX_CARCAN_STATE_RUN, TOVIX_CARCAN_DOMAIN_AMPLITUDE, TOVIX_CARCAN_DIRECTION_UP, 0.5f, "AMPLITUDE-UP",
         "-6.0206 dB"},
        {TOVIX_CARCAN_STATE_LOCK, TOVIX_CARCAN_DOMAIN_AMPLITUDE, TOVIX_CARCAN_DIRECTION_DOWN, 1234.5f, "LOCK",
         "61.8298 dB"},
        {TOVIX_CARCAN_STATE_DECIDE, TOVIX_CARCAN_DOMAIN_PHASE, TOVIX_CARCAN_DIRECTION_UP, fInf, "DECIDE", "inf dB"},
        {TOVIX_CARCAN_STATE_START, TOVIX_CARCAN_DOMAIN_PHASE, TOVIX_CARCAN_DIRECTION_DOWN, 1.0f, "START", "0 dB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcState);
        ps->peCurrentState[1] = c.iState;
        ps->peCurrentStateDomain[1] = c.iDomain;
        ps->peCurrentStateDirection[1] = c.iDirection;
        ps->pfGain[1] = c.fGain;
        ps->pfAmplitude[1] = 0.5f;
        ps->pfPhase[1] = -12.5f;
        page.handleUpdateRequest(QString());
        EXPECT_EQ(page.stateLabel(1)->text(), QString::fromLatin1(c.pcState));
        EXPECT_EQ(page.gainLabel(1)->text(), QString::fromLatin1(c.pcGain));
        EXPECT_NEAR(page.amplitudeBox(1)->value(), -6.021, 1e-3);
        EXPECT_DOUBLE_EQ(page.phaseBox(1)->value(), -12.5);
    }
}

// A row follows its error channel at once: −1 greys the eight widgets
// (not the error channel's own box) and writes −1 into the struct; a
// channel given back enables them again.  The centre subband's frequency
// label follows its box for every channel.
TEST_F(MesigproControlTest, CarcanRowsFollowTheirErrorChannel)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* ps = makeCarcan(kCarcanIni);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproControlCarcan page(ps, nullptr, nullptr);
    const auto enabledCount = [&](int i) {
        int n = 0;
        for (QWidget* p : page.channelWidgets(i))
            n += p->isEnabled() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(page.channelWidgets(0).size(), 8);
    EXPECT_EQ(enabledCount(0), 8);
    EXPECT_EQ(enabledCount(1), 0);
    EXPECT_TRUE(page.errorChannelBox(1)->isEnabled());

    page.errorChannelBox(0)->setValue(-1);
    EXPECT_EQ(ps->piErrorMEChannel[0], -1);
    EXPECT_EQ(enabledCount(0), 0);
    EXPECT_TRUE(page.errorChannelBox(0)->isEnabled());
    page.errorChannelBox(1)->setValue(0);
    EXPECT_EQ(ps->piErrorMEChannel[1], 0);
    EXPECT_EQ(enabledCount(1), 8);

    // At construction the number alone, after a change with its unit.
    EXPECT_EQ(page.centerFrequencyLabel(0)->text(), QStringLiteral("2153.32"));
    page.centerSubbandBox(1)->setValue(200);
    EXPECT_EQ(ps->piCenterSubband[1], 200);
    EXPECT_EQ(page.centerFrequencyLabel(1)->text(), QStringLiteral("4306.64 Hz"));
    EXPECT_EQ(page.centerFrequencyLabel(0)->text(), QStringLiteral("2153.32 Hz"));
    EXPECT_EQ(page.bandwidthLabel()->text(), QStringLiteral("64.5996 Hz"));
}

// The spin boxes of values the module checks when it reads its file offer
// exactly what it accepts: the module keeps a file's value at either end
// of a box's range and replaces one beyond it (beyond the upper end where
// the module checks one; the other boxes end at the bound the module's
// table gives controls).
TEST_F(MesigproControlTest, CarcanSpinBoxRangesAreTheModulesChecks)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* ps = makeCarcan(kCarcanIni);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproControlCarcan page(ps, nullptr, nullptr);
    using Read = std::function<double(const tTovixAlgCoreMedsigproMesigproControlCarcan*)>;
    struct Case
    {
        const char* pcKey;
        QDoubleSpinBox* pBox;
        double dStep;   // beyond the range by this
        bool bUpper;    // the module checks an upper bound too
        Read read;
    };
    const QList<TovixGuiSpinBox*>& c = page.controlBoxes();
    ASSERT_EQ(c.size(), 8);
    const Case cases[] = {
        {"iNumWaitFrames", c[0], 1, false, [](auto* p) { return p->iNumWaitFrames; }},
        {"iNumWaitDirectionMin", c[1], 1, false, [](auto* p) { return p->iNumWaitDirectionMin; }},
        {"iNumWaitDirectionMax", c[2], 1, false, [](auto* p) { return p->iNumWaitDirectionMax; }},
        {"fPhaseRangeMinToStartAmp", c[4], 0.5, false, [](auto* p) { return p->fPhaseRangeMinToStartAmp; }},
        {"fPhaseRangeMin", c[5], 0.5, false, [](auto* p) { return p->fPhaseRangeMin; }},
        {"fAmplitudeRangeMin", c[6], 0.5, true, [](auto* p) { return p->fAmplitudeRangeMin; }},
        {"piCenterSubbandCh0", page.centerSubbandBox(0), 1, true, [](auto* p) { return p->piCenterSubband[0]; }},
        {"piErrorMEChannelCh0", page.errorChannelBox(0), 1, true, [](auto* p) { return p->piErrorMEChannel[0]; }},
        {"pfPhaseInitialCh0", page.phaseInitialBox(0), 0.5, true, [](auto* p) { return p->pfPhaseInitial[0]; }},
        {"pfPhaseRangeInitialCh0", page.phaseRangeInitialBox(0), 0.5, true,
         [](auto* p) { return p->pfPhaseRangeInitial[0]; }},
        {"pfFrequencyCh0", page.frequencyBox(0), 0.5, false, [](auto* p) { return p->pfFrequency[0]; }},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pcKey);
        const double dMin = k.pBox->minimum();
        const double dMax = k.pBox->maximum();
        const auto readBack = [&](double dValue) {
            // The first of two lines of a key counts.
            const std::string ini = std::string("ControlCarcan") + k.pcKey + " = " +
                                    QString::number(dValue, 'g', 10).toStdString() + "\n" + kCarcanIni;
            tTovixAlgCoreMedsigproMesigproControlCarcan* p = makeCarcan(ini.c_str());
            return p != nullptr ? k.read(p) : std::nan("");
        };
        EXPECT_FLOAT_EQ(float(readBack(dMin)), float(dMin));
        EXPECT_FLOAT_EQ(float(readBack(dMax)), float(dMax));
        EXPECT_NE(float(readBack(dMin - k.dStep)), float(dMin - k.dStep));
        if (k.bUpper)
        {
            EXPECT_NE(float(readBack(dMax + k.dStep)), float(dMax + k.dStep));
        }
    }
    // The amplitude limit in dB: no factor below 0, none above the check's.
    EXPECT_DOUBLE_EQ(c[7]->minimum(), -300.0);
}

// Adjust publishes the start of every channel with the reset request, which
// the next frame takes; Stop locks every channel and leaves the current
// amplitude and phase in place.
TEST_F(MesigproControlTest, CarcanAdjustAndStop)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* ps = makeCarcan(kCarcanIni);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanReset(ps), 0);
    TabAlgoStructureTovixMedsigproMesigproControlCarcan page(ps, nullptr, nullptr);
    std::vector<tTovixAlgCoreComplex> aRows(kChannels * kSubbands, tTovixAlgCoreComplex{1.0f, 0.0f});
    tTovixAlgCoreComplex* apcRows[kChannels] = {&aRows[0], &aRows[kSubbands]};
    T_BOOL abActive[kChannels] = {0, 0};
    T_FLOAT afFreq[kChannels] = {0, 0}, afAmp[kChannels] = {0, 0}, afPhase[kChannels] = {0, 0};
    tTovixAlgCoreCommonSiggenSingenExternalControl sSine{abActive, afFreq, afAmp, afPhase, kChannels};

    QTest::mouseClick(page.adjustButton(), Qt::LeftButton);
    EXPECT_TRUE(TovixAlgCoreFlagLoad(&ps->bResetRequest) != 0);
    for (int i = 0; i < kChannels; ++i)
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanState(ps, i), TOVIX_CARCAN_STATE_START);
    TovixAlgCoreMedsigproMesigproControlCarcanProcess(ps, apcRows, &sSine);
    EXPECT_FALSE(TovixAlgCoreFlagLoad(&ps->bResetRequest) != 0);
    // The channel with an error channel starts its search; the other is off.
    TovixAlgCoreMedsigproMesigproControlCarcanProcess(ps, apcRows, &sSine);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanState(ps, 0), TOVIX_CARCAN_STATE_RUN);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanState(ps, 1), TOVIX_CARCAN_STATE_LOCK);
    EXPECT_TRUE(abActive[0] != 0);
    EXPECT_FALSE(abActive[1] != 0);
    page.handleUpdateRequest(QString());
    EXPECT_EQ(page.stateLabel(0)->text(), QStringLiteral("PHASE-UP"));

    const float fAmp = ps->pfAmplitude[0];
    const float fPhase = ps->pfPhase[0];
    QTest::mouseClick(page.stopButton(), Qt::LeftButton);
    for (int n = 0; n < 10; ++n)
        TovixAlgCoreMedsigproMesigproControlCarcanProcess(ps, apcRows, &sSine);
    page.handleUpdateRequest(QString());
    EXPECT_EQ(page.stateLabel(0)->text(), QStringLiteral("LOCK"));
    EXPECT_EQ(ps->pfAmplitude[0], fAmp);
    EXPECT_EQ(ps->pfPhase[0], fPhase);
    EXPECT_EQ(afAmp[0], fAmp);
    EXPECT_EQ(afPhase[0], fPhase);
}

// The DC anti-field page: both frequency labels of every channel follow
// either bin; the gains, offset and switches write the struct.
TEST_F(MesigproControlTest, DcantifieldPageControls)
{
    tTovixAlgCoreMedsigproMesigproControlDcantifield* ps = makeDc("DCantifieldpiCostfunctionCarrierBin1 = 1600\n");
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureMedsigproMesigproControlDcantifield page(ps, nullptr, nullptr);
    // 4096 points at 22.05 kHz: 5.38330078125 Hz per bin; the pilot of 11 Hz
    // is bin 2.
    EXPECT_EQ(ps->piCostfunctionPilotBin[0], 2);
    EXPECT_EQ(page.pilotFrequencyLabel(0)->text(), QStringLiteral("10.7666 Hz"));
    EXPECT_EQ(page.carrierFrequencyLabel(1)->text(), QStringLiteral("8613.28 Hz"));
    EXPECT_DOUBLE_EQ(page.carrierBinBox(0)->maximum(), kFftDc / 2);
    page.carrierBinBox(0)->setValue(1500);
    page.pilotBinBox(1)->setValue(7);
    EXPECT_EQ(ps->piCostfunctionCarrierBin[0], 1500);
    EXPECT_EQ(ps->piCostfunctionPilotBin[1], 7);
    EXPECT_EQ(page.carrierFrequencyLabel(0)->text(), QStringLiteral("8074.95 Hz"));
    EXPECT_EQ(page.pilotFrequencyLabel(1)->text(), QStringLiteral("37.6831 Hz"));
    EXPECT_EQ(page.carrierFrequencyLabel(1)->text(), QStringLiteral("8613.28 Hz"));

    // The default smoothing of 0.99 per frame, 20 log10(100) x 22050 / 64
    // dB/s, lies beyond the usual 300 dB/s and is shown as it is; a step
    // from it writes the constant of the new rate.
    EXPECT_NEAR(page.smoothingBox()->value(), 40.0 * 22050.0 / 64.0, 0.01);
    EXPECT_FLOAT_EQ(ps->fSmoothingConstant, 0.99f);
    page.smoothingBox()->setValue(200.0);
    EXPECT_NEAR(ps->fSmoothingConstant, 1.0 - std::pow(10.0, -200.0 * 64.0 / 22050.0 / 20.0), 1e-6);
    EXPECT_NEAR(page.controlIBox()->value(), -120.0, 1e-3);
    EXPECT_NEAR(page.controlPBox()->value(), -100.0, 1e-3);
    page.controlPBox()->setValue(-80.0);
    EXPECT_NEAR(ps->fControlP, 1e-4f, 1e-9f);
    page.offsetBox(1)->setValue(0.25);
    EXPECT_FLOAT_EQ(ps->pfOffset[1], 0.25f);
    page.invertBox(0)->click();
    page.activeBox(1)->click();
    EXPECT_TRUE(ps->pbInvertDirection[0] != 0);
    EXPECT_TRUE(ps->pbActiveControl[1] != 0);
    EXPECT_FALSE(ps->pbActiveControl[0] != 0);
}

// The control page: its sub-tabs and blocks follow the branch's switches,
// the "On" boxes are bound to the children's bActive (unbound and disabled
// for an absent child), a block opens its page; refresh paths reach the
// carrier-compensation page only under its module key.
TEST_F(MesigproControlTest, ControlPageFollowsSwitchesAndRoutesRefreshes)
{
    {
        SCOPED_TRACE("every child");
        tTovixAlgCoreMedsigproMesigproControl* ps = makeControl(kCarcanIni);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psCarcan, nullptr);
        TabAlgoStructureTovixMedsigproMesigproControl tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()),
                  QStringList({"Main", "Signal selection to analysis", "DC anti field", "Analysis filterbank",
                               "Analysis filterbank (DC control)", "Signal selection (DC control)",
                               "Signal selection", "Carrier cancellation"}));
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        EXPECT_EQ(tab.overview()->narrowWidthThreshold(), 1325);
        TovixGuiCommonOverviewPushButton* pCarcan = overviewBlock(tab.overview(), "Carrier\ncancellation");
        ASSERT_NE(pCarcan, nullptr);
        EXPECT_TRUE(pCarcan->isEnabled());
        ASSERT_NE(overviewBoxRightOf(tab.overview(), pCarcan), nullptr);
        EXPECT_EQ(overviewBoxRightOf(tab.overview(), pCarcan)->flag(), &ps->psCarcan->bActive);
        TovixGuiCommonOverviewPushButton* pFb = overviewBlock(tab.overview(), "Analysis\nfilterbank", 1);
        ASSERT_NE(pFb, nullptr);
        EXPECT_EQ(overviewBoxRightOf(tab.overview(), pFb)->flag(), &ps->psAnaFB->bActive);
        TovixGuiCommonOverviewPushButton* pDc = overviewBlock(tab.overview(), "DC\nantifield");
        ASSERT_NE(pDc, nullptr);
        EXPECT_EQ(overviewBoxRightOf(tab.overview(), pDc)->flag(), &ps->psDcantifield->bActive);
        pCarcan->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.carcanPage());

        // Unticking "On" of the analysis filterbank freezes the spectrum the
        // carrier compensation measures.
        std::vector<T_FLOAT> afIn(kChannels * kF);
        T_FLOAT* apfIn[kChannels] = {&afIn[0], &afIn[kF]};
        T_BOOL abSine[kChannels] = {0, 0};
        T_FLOAT afFreq[kChannels] = {0, 0}, afAmp[kChannels] = {0, 0}, afPhase[kChannels] = {0, 0};
        tTovixAlgCoreCommonSiggenSingenExternalControl sSine{abSine, afFreq, afAmp, afPhase, kChannels};
        tTovixAlgCoreCommonSiggenExternalControl sControl{&sSine, nullptr, nullptr, nullptr};
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlReset(ps), 0);
        const auto frame = [&](float fLevel) {
            for (int n = 0; n < kChannels * kF; ++n)
                afIn[n] = fLevel * std::sin(0.3f * float(n));
            TovixAlgCoreMedsigproMesigproControlProcess(ps, apfIn, apfIn, nullptr, &sControl);
        };
        frame(1.0f);
        const tTovixAlgCoreComplex cBefore = ps->ppcSpectrum[1][10];
        overviewBoxRightOf(tab.overview(), pFb)->click();
        EXPECT_FALSE(ps->psAnaFB->bActive != 0);
        frame(0.25f);
        EXPECT_EQ(ps->ppcSpectrum[1][10].re, cBefore.re);
        EXPECT_EQ(ps->ppcSpectrum[1][10].im, cBefore.im);
        overviewBoxRightOf(tab.overview(), pFb)->click();
        frame(0.25f);
        EXPECT_NE(ps->ppcSpectrum[1][10].re, cBefore.re);

        ps->psCarcan->peCurrentState[0] = TOVIX_CARCAN_STATE_RUN;
        ps->psCarcan->peCurrentStateDomain[0] = TOVIX_CARCAN_DOMAIN_AMPLITUDE;
        ps->psCarcan->peCurrentStateDirection[0] = TOVIX_CARCAN_DIRECTION_DOWN;
        tab.handleUpdateRequest(QStringLiteral("ControlSigsel"));
        tab.handleUpdateRequest(QStringLiteral("Carcan"));
        EXPECT_EQ(tab.carcanPage()->stateLabel(0)->text(), QStringLiteral("-"));
        tab.handleUpdateRequest(QStringLiteral("ControlCarcan"));
        EXPECT_EQ(tab.carcanPage()->stateLabel(0)->text(), QStringLiteral("AMPLITUDE-DOWN"));
    }
    // Each switch with a key takes its page away and disables its block,
    // whose box is then unbound.
    struct Switch
    {
        const char* pcKey;
        const char* pcTitle;
        const char* pcBlock;
        int iBlock;  // which block of that text (DC path first)
    };
    const Switch switches[] = {
        {"ControlbSigselAnaEnabled", "Signal selection to analysis", "Signal\nselection", 1},
        {"ControlbAnaFBEnabled", "Analysis filterbank", "Analysis\nfilterbank", 1},
        {"ControlbSigselEnabled", "Signal selection", "Signal\nselection", 2},
    };
    for (const Switch& w : switches)
    {
        SCOPED_TRACE(w.pcKey);
        const std::string ini = std::string(w.pcKey) + " = false\n";
        tTovixAlgCoreMedsigproMesigproControl* ps = makeControl(ini.c_str());
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixMedsigproMesigproControl tab(ps, nullptr, nullptr);
        const QStringList titles = overviewTitles(tab.tabs());
        EXPECT_EQ(titles.size(), 7);
        EXPECT_FALSE(titles.contains(QString::fromLatin1(w.pcTitle)));
        TovixGuiCommonOverviewPushButton* pBlock = overviewBlock(tab.overview(), w.pcBlock, w.iBlock);
        ASSERT_NE(pBlock, nullptr);
        EXPECT_FALSE(pBlock->isEnabled());
        EXPECT_EQ(overviewBoxRightOf(tab.overview(), pBlock)->flag(), nullptr);
        EXPECT_TRUE(overviewBlock(tab.overview(), "Carrier\ncancellation")->isEnabled());
    }
    {
        SCOPED_TRACE("no carrier compensation");
        const std::string ini = std::string(kCarcanIni) + "ControlbCarcanEnabled = false\n";
        tTovixAlgCoreMedsigproMesigproControl* ps = makeControl(ini.c_str());
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixMedsigproMesigproControl tab(ps, nullptr, nullptr);
        EXPECT_FALSE(overviewTitles(tab.tabs()).contains(QStringLiteral("Carrier cancellation")));
        EXPECT_EQ(tab.carcanPage(), nullptr);
        TovixGuiCommonOverviewPushButton* pCarcan = overviewBlock(tab.overview(), "Carrier\ncancellation");
        ASSERT_NE(pCarcan, nullptr);
        EXPECT_FALSE(pCarcan->isEnabled());
        TovixGuiCommonOverviewCheckBox* pBox = overviewBoxRightOf(tab.overview(), pCarcan);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->flag(), nullptr);
        EXPECT_FALSE(pBox->isEnabled());
        tab.handleUpdateRequest(QStringLiteral("ControlCarcan"));  // dropped
    }
}

// Every page at 1100 and 1600 px without clipped, overlapping or squeezed
// controls; pictures for review.
TEST_F(MesigproControlTest, PagesShowNoLayoutFaultAtEitherWidth)
{
    OverviewFontScope font;
    tTovixAlgCoreMedsigproMesigproControl* ps = makeControl(kCarcanIni);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psCarcan, nullptr);
    ASSERT_NE(ps->psDcantifield, nullptr);
    struct Page
    {
        const char* pcName;
        std::function<QWidget*()> make;
    };
    const Page pages[] = {
        {"control", [&] { return new TabAlgoStructureTovixMedsigproMesigproControl(ps, nullptr, nullptr); }},
        {"carcan",
         [&] { return new TabAlgoStructureTovixMedsigproMesigproControlCarcan(ps->psCarcan, nullptr, nullptr); }},
        {"dcantifield",
         [&] {
             return new TabAlgoStructureMedsigproMesigproControlDcantifield(ps->psDcantifield, nullptr, nullptr);
         }},
    };
    for (const Page& p : pages)
    {
        SCOPED_TRACE(p.pcName);
        std::unique_ptr<QWidget> pPage(p.make());
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = layoutFaultsAt(pPage.get(), iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file =
                reviewPicture(QStringLiteral("medsigpro_mesigpro_control_%1_%2.png").arg(p.pcName).arg(iWidth));
            if (!file.isEmpty())
                pPage->grab().save(file);
        }
    }
}

// Adjust, Stop, error channels and DC bins changed from the GUI thread
// while another thread runs frames of both modules on spectra with a
// carrier line: every frame sees whole values (run under ThreadSanitizer
// too), the states stay valid and the generator gets finite values.
TEST_F(MesigproControlTest, ControlsChangedWhileFramesRun)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan = makeCarcan(kCarcanIni);
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psDc = makeDc(
        "DCantifieldpiCostfunctionCarrierBin0 = 1000\nDCantifieldpiCostfunctionCarrierBin1 = 1000\n"
        "DCantifieldpbActiveControl0 = true\nDCantifieldpbActiveControl1 = true\n");
    ASSERT_NE(psCarcan, nullptr);
    ASSERT_NE(psDc, nullptr);
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanReset(psCarcan), 0);
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldReset(psDc), 0);
    TabAlgoStructureTovixMedsigproMesigproControlCarcan carcanPage(psCarcan, nullptr, nullptr);
    TabAlgoStructureMedsigproMesigproControlDcantifield dcPage(psDc, nullptr, nullptr);

    const int iDcSubbands = kFftDc / 2 + 1;
    std::vector<tTovixAlgCoreComplex> aSpec(kChannels * kSubbands, tTovixAlgCoreComplex{1e-3f, 0.0f});
    std::vector<tTovixAlgCoreComplex> aDcSpec(kChannels * iDcSubbands, tTovixAlgCoreComplex{1e-3f, 0.0f});
    tTovixAlgCoreComplex* apcSpec[kChannels] = {&aSpec[0], &aSpec[kSubbands]};
    tTovixAlgCoreComplex* apcDcSpec[kChannels] = {&aDcSpec[0], &aDcSpec[iDcSubbands]};
    T_BOOL abSine[kChannels] = {0, 0};
    T_FLOAT afFreq[kChannels] = {0, 0}, afAmp[kChannels] = {0, 0}, afPhase[kChannels] = {0, 0};
    tTovixAlgCoreCommonSiggenSingenExternalControl sSine{abSine, afFreq, afAmp, afPhase, kChannels};
    T_BOOL abDc[kChannels] = {0, 0};
    T_FLOAT afDc[kChannels] = {0, 0};
    tTovixAlgCoreCommonSiggenDcgenExternalControl sDcgen{abDc, afDc, kChannels};
    tTovixAlgCoreCommonSiggenExternalControl sControl{&sSine, &sDcgen, nullptr, nullptr};

    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::thread frames([&] {
        int n = 0;
        while (!bStop.load())
        {
            // The carrier line of analysis channel 1 falls with the
            // compensation's amplitude.
            const float fLine = 1.0f + std::fabs(1.0f - afAmp[0]);
            aSpec[kSubbands + 100] = {fLine, 0.0f};
            aDcSpec[1000 + 2] = {1.0f + 0.01f * float(n % 7), 0.0f};
            aDcSpec[1000 - 2] = {1.0f, 0.0f};
            TovixAlgCoreMedsigproMesigproControlCarcanProcess(psCarcan, apcSpec, &sSine);
            TovixAlgCoreMedsigproMesigproControlDcantifieldProcess(psDc, nullptr, apcDcSpec, &sControl);
            iFrames.store(++n);
        }
    });
    // Each change once the frame thread has moved on by a few frames (a
    // loaded machine may take a while; nothing here asserts when).
    const auto afterFrames = [&](int iCount) {
        const int iTarget = iFrames.load() + iCount;
        while (iFrames.load() < iTarget)
        {
            QApplication::processEvents();
            std::this_thread::yield();
        }
    };
    for (int round = 0; round < 20; ++round)
    {
        QTest::mouseClick(carcanPage.adjustButton(), Qt::LeftButton);
        afterFrames(3);
        dcPage.carrierBinBox(round % 2)->setValue(round % 3 == 0 ? kFftDc / 2 : 1000);
        dcPage.pilotBinBox(round % 2)->setValue(round % 4 == 0 ? 1200 : 2);
        carcanPage.errorChannelBox(1)->setValue(round % 2 == 0 ? 0 : -1);
        carcanPage.centerSubbandBox(0)->setValue(99 + round % 3);
        afterFrames(3);
        carcanPage.handleUpdateRequest(QString());
        if (round % 5 == 4)
            QTest::mouseClick(carcanPage.stopButton(), Qt::LeftButton);
    }
    dcPage.carrierBinBox(0)->setValue(1000);
    dcPage.carrierBinBox(1)->setValue(1000);
    dcPage.pilotBinBox(0)->setValue(2);
    dcPage.pilotBinBox(1)->setValue(2);
    afterFrames(3);
    bStop.store(true);
    frames.join();

    for (int i = 0; i < kChannels; ++i)
    {
        SCOPED_TRACE(i);
        const int iState = TovixAlgCoreMedsigproMesigproControlCarcanState(psCarcan, i);
        EXPECT_TRUE(iState >= TOVIX_CARCAN_STATE_RUN && iState <= TOVIX_CARCAN_STATE_START) << iState;
        EXPECT_TRUE(std::isfinite(afAmp[i]));
        EXPECT_TRUE(std::isfinite(afPhase[i]));
        EXPECT_TRUE(std::isfinite(afDc[i]));
        EXPECT_TRUE(std::isfinite(psDc->pfOutput[i]));
    }
}

// The information pages the control and DC anti-field pages name are
// compiled in, with a title and nothing fetched from outside.
TEST(MesigproControlInfoPages, PagesExist)
{
    for (const char* pcPage : {"gui_pc_medsigpro_mesigpro_control.html", "gui_pc_common_siggen_dcgen.html"})
    {
        QFile file(QStringLiteral(":/res/") + QString::fromLatin1(pcPage));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pcPage;
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<title>"))) << pcPage;
        EXPECT_FALSE(text.contains(QStringLiteral("<script"), Qt::CaseInsensitive)) << pcPage;
        EXPECT_FALSE(text.contains(QStringLiteral("http"), Qt::CaseInsensitive)) << pcPage;
    }
}

}  // namespace gui_medsigpro_mesigpro_control_tabs_test
