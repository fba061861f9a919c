// Tabs of the ICC phone signal enhancement over real modules: the blocks
// and "On" boxes of the block diagrams bind the parts' bActive bytes, the
// pages follow the enables, update requests reach the state-analysis label,
// and the VAD and noise-analysis pages write the value and its per-frame
// form.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <cstdlib>

#include "../speechenh_gui_fixture.h"
#include "app/widgets/overview_page.h"
#include "overview_layout_checks.h"
#include "test_support_gui.h"
#include "core/runtime/config.h"
#include "core/speechenh/icc/phonesigenh.h"
#include "gui/speechenh/icc/phonemixer_tab.h"
#include "gui/speechenh/icc/phonesigenh_tab.h"
#include "gui/speechenh/icc/phonestateana_tab.h"

namespace gui_speechenh_icc_phonesigenh_tab_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenh tPse;

class PhoneSigenhTabTest : public SpeechenhGuiTest
{
protected:
    void TearDown() override
    {
        tab.reset();
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhFree(ps), 0);
        }
        SpeechenhGuiTest::TearDown();
    }
    void make(const std::string& ini)
    {
        writeConfigFile("phone.ini", ini + "Dummy = 0\r\n");
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("phone.ini");
        ps = TovixAlgCoreSpeechenhIccPhonesigenhInit(psRoot, psRootProfiler, psConfig, 128, 16000.0f, 129, 2, 4);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        tab.reset(new TabAlgoStructureTovixSpeechEnhIccPhoneSigEnh(ps, nullptr, nullptr));
    }
    tPse* ps = nullptr;
    std::unique_ptr<TabAlgoStructureTovixSpeechEnhIccPhoneSigEnh> tab;
};

const char kAll[] = "EnabledPhonesigenhSpatialProc = true\r\nEnabledPhonesigenhMixAndDec = true\r\n"
                    "EnabledSpatialProcMixer = true\r\nEnabledSpatialProcStateDet = true\r\nMixerNumStates = 5\r\n";

// Every "On" box of the three block diagrams toggles the byte of its part;
// the boxes of noise suppression and gain control have none.
TEST_F(PhoneSigenhTabTest, OverviewBoxesBindTheRightBytes)
{
    make(kAll);
    struct Row
    {
        const TabAlgoStructureCommonOverviewGui* page;
        size_t index;
        T_BOOL* flag;
    };
    auto* psSp = ps->psSpatialProc;
    auto* psSd = psSp->psStatedet;
    ASSERT_NE(tab->spatialPage(), nullptr);
    ASSERT_NE(tab->spatialPage()->statedetPage(), nullptr);
    const auto* pTop = tab->mainPage();
    const auto* pSpatial = tab->spatialPage()->mainPage();
    const auto* pStatedet = tab->spatialPage()->statedetPage()->mainPage();
    const Row rows[] = {
        {pTop, 0, nullptr},
        {pTop, 1, nullptr},
        {pTop, 2, &ps->psMixAndDec->bActive},
        {pTop, 3, &psSp->bActive},
        {pTop, 4, &ps->psNoiseest->bActive},
        {pSpatial, 0, &psSp->psMixer->bActive},
        {pSpatial, 1, &psSp->psSigselSignal->bActive},
        {pSpatial, 2, &psSd->bActive},
        {pStatedet, 0, &psSd->psVad->bActive},
        {pStatedet, 1, &psSd->psVaana->bActive},
        {pStatedet, 2, &psSd->psNoiseana->bActive},
        {pStatedet, 3, &psSd->psStateana->bActive},
    };
    for (const Row& r : rows)
    {
        ASSERT_LT(r.index, r.page->checkBoxes().size());
        TovixGuiCommonOverviewCheckBox* pBox = r.page->checkBoxes()[r.index];
        EXPECT_EQ(pBox->flag(), r.flag) << r.index;
        EXPECT_EQ(pBox->isEnabled(), r.flag != nullptr) << r.index;
        if (r.flag == nullptr)
            continue;
        ASSERT_EQ(*r.flag, 1);
        pBox->click();
        EXPECT_EQ(*r.flag, 0) << r.index;
        pBox->click();
        EXPECT_EQ(*r.flag, 1) << r.index;
    }
    EXPECT_EQ(tab->tabs()->count(), 4);  // Main, Noise estimation, Spatial processing, Mixer and decorrelation
    EXPECT_FALSE(pTop->pushButtons()[0]->isEnabled());  // noise suppression is not enabled
}

// The main block diagram with every part enabled, at the two tab widths the
// window is used at: it fits without scrolling, every text whole, nothing
// drawn over anything else, no line through a block it does not join and no
// arrowhead across its line; the noise estimate is led up into the noise
// suppression.
TEST_F(PhoneSigenhTabTest, TheDiagramIsDrawnWholeAtBothWidths)
{
    make(std::string(kAll) + "EnabledPhonesigenhNoiseSup = true\r\nEnabledPhonesigenhGc = true\r\n");
    const TabAlgoStructureCommonOverviewGui* o = tab->mainPage();
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = overviewFaultsAt(tab.get(), iWidth, 700);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        EXPECT_FALSE(o->isScrolling());
        const QRect suppression = o->pushButtons()[0]->geometry();
        const QRect estimation = o->pushButtons()[4]->geometry();
        int iFeeds = 0;
        for (const TovixGuiCommonOverviewConnector* c : o->connectors())
        {
            const QRect g = c->geometry();
            const int x = g.x() + g.width() / 2;
            iFeeds += c->orientation() == 1 && c->kind() == 0 && std::abs(g.top() - suppression.bottom()) <= 2 &&
                      std::abs(g.bottom() - estimation.top()) <= 2 && x > suppression.left() &&
                      x < suppression.right();
        }
        EXPECT_EQ(iFeeds, 1);
        tab->grab().save(reviewPicture(QStringLiteral("phonesigenh_main_%1.png").arg(iWidth)));
    }
}

// A talker on channel 0, then one on channel 1: the scenario changes, and
// the update request that the state analysis posts (its path below the
// phone signal enhancement) reaches the label through the tabs.
TEST_F(PhoneSigenhTabTest, ScenarioLabelFollowsTheUpdateRequest)
{
    make(kAll);
    auto* psSa = ps->psSpatialProc->psStatedet->psStateana;
    auto* pLabel = tab->spatialPage()->statedetPage()->stateanaPage()->scenarioLabel();
    EXPECT_EQ(pLabel->text(), QStringLiteral("One speaker\nhomogenous noise"));
    for (int n = 0; n < 51; ++n)
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaProcess(psSa, 1, 0, 0);
    for (int n = 0; n < 51; ++n)
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaProcess(psSa, 1, 1, 0);
    ASSERT_EQ(psSa->iScenario, 2);
    EXPECT_EQ(pLabel->text(), QStringLiteral("One speaker\nhomogenous noise"));
    tab->handleUpdateRequest(QStringLiteral("SpatialProc.Statedet.Stateana"));
    EXPECT_EQ(pLabel->text(), QStringLiteral("Multiple speakers\nhomogenous noise"));
    // The mixer's label follows its own request.
    auto* pMixer = tab->spatialPage()->mixerPage();
    tab->handleUpdateRequest(QStringLiteral("SpatialProc.Mixer"));
    EXPECT_EQ(pMixer->currentStateLabel()->text(), QString::fromLocal8Bit(ps->psSpatialProc->psMixer->psCurrentState->pcName));
}

// The VAD page writes the dB value and then its factor; the noise-analysis
// page the speed and then its smoothing constant; the maximum VAD frequency
// its bin count.
TEST_F(PhoneSigenhTabTest, PagesWriteValueAndPerFrameForm)
{
    make(kAll);
    auto* psSd = ps->psSpatialProc->psStatedet;
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad vad(psSd->psVad, nullptr, nullptr);
    vad.overestBox()->setValue(3.0);
    EXPECT_FLOAT_EQ(psSd->psVad->fOverestdB, 3.0f);
    EXPECT_NEAR(psSd->psVad->fOverestimation, std::pow(10.0, 0.3), 1e-6);
    vad.smoothingBox()->setValue(100.0);
    EXPECT_NEAR(psSd->psVad->fSmoothingFactor, 1.0 - std::pow(10.0, -100.0 * 128 / (20.0 * 16000)), 1e-6);
    vad.maxFreqBox()->setValue(4000.0);
    EXPECT_EQ(psSd->psVad->iMaxVADBin, 64);
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetNoiseana na(psSd->psNoiseana, nullptr, nullptr);
    na.smoothingPhaseBox()->setValue(10.0);
    EXPECT_NEAR(psSd->psNoiseana->fSmoothingPhase, 1.0 - 128.0 * 10.0 / 16000.0, 1e-6);
    na.smoothingMagBox()->setValue(200.0);
    EXPECT_NEAR(psSd->psNoiseana->fSmoothingMag, 1.0 - std::pow(10.0, -200.0 * 128 / (20.0 * 16000)), 1e-6);
    // The mel plot: every band's weights on its curve; even bands never
    // overlap each other, so the curve holds each weight as stored.
    const auto* psMel = psSd->psNoiseana->psMelFilterbank;
    ASSERT_EQ(na.evenWeights().size(), size_t(psMel->iNumBins));
    for (int b = 0; b < psMel->iNumMelBands; ++b)
    {
        const auto& curve = b % 2 == 0 ? na.evenWeights() : na.oddWeights();
        for (int i = 0; i < psMel->piMelBandLengths[b]; ++i)
        {
            const int k = psMel->piMelBandEdges[b] + i;
            if (k < psMel->iNumBins && psMel->ppfMelFilters[b][i] > 0.0f)
            {
                EXPECT_EQ(curve[size_t(k)], psMel->ppfMelFilters[b][i]) << b << "/" << i;
            }
        }
    }
}

// Every information page the tabs name is compiled in.
TEST(PhoneSigenhPages, InformationPagesExist)
{
    for (const char* pc : {"phonesigenh_overview", "phonesigenh_spatialproc_overview",
                           "phonesigenh_spatialproc_mixer", "phonesigenh_spatialproc_statedet_overview",
                           "phonesigenh_spatialproc_statedet_vad", "phonesigenh_spatialproc_statedet_vaana",
                           "phonesigenh_spatialproc_statedet_noiseana", "phonesigenh_spatialproc_statedet_stateana"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/gui_pc_algstruct_speechenh_icc_") + QLatin1String(pc) +
                                  QStringLiteral(".html")))
            << pc;
}

}  // namespace

}  // namespace gui_speechenh_icc_phonesigenh_tab_test
