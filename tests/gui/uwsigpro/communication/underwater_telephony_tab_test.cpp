// The analog telephony's page and its stage pages: which pages exist, the
// eleven blocks and their "On" boxes (bound, or grey for a stage not built),
// the stage pages' blocks, and the tree in the layout check.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <memory>
#include <string>

#include "app/widgets/overview_page.h"
#include "core/common/agc.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "gui/uwsigpro/communication/underwater_telephony_stage_tabs.h"
#include "gui/uwsigpro/communication/underwater_telephony_tab.h"
#include "overview_layout_checks.h"
#include "test_support_gui.h"

namespace
{

class UnderwaterTelephonyTabTest : public CoreRootTest
{
protected:
    // The communication node was built on psRoot and psRootProfiler, so it is freed before the
    // base fixture does its own clean-up. The guard covers a test in which start() was not reached
    // or its Init gave null.
    void TearDown() override
    {
        if (m_top && m_top->psUnderwaterCommunication != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(m_top->psUnderwaterCommunication), 0);
        }
        CoreRootTest::TearDown();
    }
    // The speech branch with the analog telephony only; two microphones, one
    // hydrophone, one projector, one loudspeaker.
    tTovixAlgCoreUnderwaterTelephony* start(const std::string& telephonyFile)
    {
        // Both files have to be in place before the Init call, which builds the stages according
        // to them.
        writeConfigFile("sonar_processing_underwatercommunication.ini",
                        "bUnderwaterSpeechCommEnabled = true\nbMadCommEnabled = false\n");
        writeConfigFile("sonar_processing_underwatertelephony.ini", telephonyFile);
        m_top.reset(new tTovixAlgCoreUwsigpro());
        m_top->psUnderwaterCommunication =
            TovixAlgCoreUnderwaterCommunicationInit(psRoot, psRootProfiler, 256, 48000.0f, 2, 1, 1, 1, 1024);
        if (m_top->psUnderwaterCommunication == nullptr)
            return nullptr;
        // The returned node belongs to the communication node above it and must not be freed
        // separately.
        return m_top->psUnderwaterCommunication->psSpeechComm->psAnalogTelephony;
    }
    // Held by the fixture rather than by the test body, so it outlives the pages, which are locals
    // of the tests and write into the nodes below it.
    std::unique_ptr<tTovixAlgCoreUwsigpro> m_top;
};

// Titles come in tab order, so comparing the whole list also checks the page positions.
QStringList uwtTabTitles(TovixTabWidget* p)
{
    QStringList titles;
    for (int i = 0; i < p->count(); i++)
        titles << p->tabText(i);
    return titles;
}

TEST_F(UnderwaterTelephonyTabTest, EveryStageOnGivesElevenBoundBlocksAndAPagePerStage)
{
    tTovixAlgCoreUnderwaterTelephony* ps = start("bActive = true\n");
    ASSERT_NE(ps, nullptr);
    TabAlgStructTovixAnalogUnderwaterTelephony tab(m_top.get(), nullptr, nullptr);
    // This order fixes the page numbers used below: 2 is speech enhancement, 7 near end listening,
    // 9 postprocessing. Nine stage pages and Main make ten, while eleven blocks are shown, since
    // two of them have no page.
    EXPECT_EQ(uwtTabTitles(tab.pages()),
              QStringList({"Main", "Analysis filterbank (microphon)", "Speech enhancement", "Modulation",
                           "Synthesis filterbank (Lsp Out)", "Analysis filterbank (hydrophone)", "Demodulation",
                           "Near end listening enhancement", "Talk intention", "Postprocessing (Projector out)"}));
    EXPECT_EQ(tab.pages()->currentIndex(), 0);
    TabAlgoStructureCommonOverviewGui* o = tab.overview();
    ASSERT_EQ(o->pushButtons().size(), 11u);
    ASSERT_EQ(o->checkBoxes().size(), 11u);
    for (size_t i = 0; i < 11; i++)
    {
        EXPECT_TRUE(o->pushButtons()[i]->isEnabled()) << i;
        EXPECT_TRUE(o->checkBoxes()[i]->isEnabled()) << i;
    }
    // The bandpass blocks open nothing; the others their pages.
    EXPECT_EQ(o->pushButtons()[2]->pTargetPage, nullptr);
    EXPECT_EQ(o->pushButtons()[7]->pTargetPage, nullptr);
    EXPECT_EQ(o->pushButtons()[1]->pTargetPage, tab.pages()->widget(2));
    // Box 7: the hydrophone bandpasses' common switch; box 3: the modulation.
    o->checkBoxes()[7]->click();
    EXPECT_EQ(ps->HydroBandpassActive, 0);
    // The box starts ticked, so the first click writes 0 and the second writes 1, which leaves the
    // modulation as it was built.
    o->checkBoxes()[3]->click();
    EXPECT_EQ(ps->psModulation->bActive, 0);
    o->checkBoxes()[3]->click();
    EXPECT_EQ(ps->psModulation->bActive, 1);
    EXPECT_EQ(o->labels().size(), 10u);
    EXPECT_GE(o->connectors().size(), 16u);  // junctions may split a line
    for (int w : {1100, 1600})
    {
        const QStringList faults = overviewFaultsAt(&tab, w, 700);
        EXPECT_TRUE(faults.isEmpty()) << w << ": " << faults.join(QStringLiteral("\n")).toStdString();
    }
    EXPECT_TRUE(tab.grab().save(reviewPicture(QStringLiteral("uwt_analog_telephony.png"))));
    // The stage pages.
    auto* pSe = qobject_cast<TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnh*>(tab.pages()->widget(2));
    ASSERT_NE(pSe, nullptr);
    EXPECT_EQ(uwtTabTitles(pSe->pages()), QStringList({"Main", "Noise suppression"}));
    ASSERT_NE(pSe->noiseSuppression(), nullptr);
    EXPECT_EQ(uwtTabTitles(pSe->noiseSuppression()->pages()), QStringList({"Main", "Noise estimation"}));
    EXPECT_EQ(pSe->noiseSuppression()->overview()->pushButtons().size(), 2u);
    // The Wiener block is enabled with its filter but opens no page.
    EXPECT_TRUE(pSe->noiseSuppression()->overview()->pushButtons()[1]->isEnabled());
    EXPECT_EQ(pSe->noiseSuppression()->overview()->pushButtons()[1]->pTargetPage, nullptr);
    auto* pNele = qobject_cast<TabAlgoStructureTovixSonarsigproUnderwaterTelephonyNele*>(tab.pages()->widget(7));
    ASSERT_NE(pNele, nullptr);
    EXPECT_EQ(uwtTabTitles(pNele->pages()), QStringList({"Main", "Automatic gain control"}));
    // One click on a ticked box unticks it; the change must arrive in the gain control's own
    // bActive, two levels below ps.
    pNele->overview()->checkBoxes()[0]->click();
    EXPECT_EQ(ps->psNele->psAgc->bActive, 0);
    auto* pPost = qobject_cast<TabAlgoStructureTovixUwtPostproc*>(tab.pages()->widget(9));
    ASSERT_NE(pPost, nullptr);
    EXPECT_EQ(uwtTabTitles(pPost->pages()), QStringList({"Main", "Synthesis Filterbank", "Limiter"}));
    // The casts give the list one element type, without which the loop could not deduce it from
    // three different page classes.
    for (TovixWidget* pStage : {static_cast<TovixWidget*>(pSe), static_cast<TovixWidget*>(pNele),
                                static_cast<TovixWidget*>(pPost)})
    {
        const QStringList faults = overviewFaultsAt(pStage, 1100, 600);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    }
    {
        // The noise suppression page is nested inside the speech enhancement page, so it is
        // measured on its own, at a smaller size.
        const QStringList faults = overviewFaultsAt(pSe->noiseSuppression(), 900, 500);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
        EXPECT_TRUE(pSe->noiseSuppression()->grab().save(reviewPicture(QStringLiteral("uwt_noise_suppression.png"))));
    }
}

TEST_F(UnderwaterTelephonyTabTest, StagesOffAtBuildTimeHaveGreyBlocksAndNoPage)
{
    // These four switches decide at Init whether a stage is built at all, unlike the boxes, which
    // turn a built stage on and off.
    tTovixAlgCoreUnderwaterTelephony* ps =
        start("ModulatorEnabled = false\nTalkIntEnabled = false\nNeleAutomaticgaincontrolenabled = false\n"
              "SpeechEnhNoiseSupWienerFilterenabled = false\n");
    ASSERT_NE(ps, nullptr);
    TabAlgStructTovixAnalogUnderwaterTelephony tab(m_top.get(), nullptr, nullptr);
    const QStringList titles = uwtTabTitles(tab.pages());
    EXPECT_FALSE(titles.contains(QStringLiteral("Modulation")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Talk intention")));
    TabAlgoStructureCommonOverviewGui* o = tab.overview();
    ASSERT_EQ(o->pushButtons().size(), 11u);
    // All eleven blocks stay in the diagram, so the numbers do not shift: 3 is still the
    // modulation and 5 the talk intention, both now grey.
    for (size_t i : {3u, 5u})
    {
        EXPECT_FALSE(o->pushButtons()[i]->isEnabled()) << i;
        EXPECT_FALSE(o->checkBoxes()[i]->isEnabled()) << i;
    }
    // Pages do shift when stages are absent. Without the modulation page, near end listening moves
    // from 7 to 6, so the page is looked up by title.
    auto* pNele = qobject_cast<TabAlgoStructureTovixSonarsigproUnderwaterTelephonyNele*>(
        tab.pages()->widget(titles.indexOf(QStringLiteral("Near end listening enhancement"))));
    ASSERT_NE(pNele, nullptr);
    EXPECT_EQ(uwtTabTitles(pNele->pages()), QStringList({"Main"}));
    EXPECT_FALSE(pNele->overview()->pushButtons()[0]->isEnabled());
    EXPECT_FALSE(pNele->overview()->checkBoxes()[0]->isEnabled());
    // The neighbouring block stays enabled, so a missing gain control greys its own block and not
    // the whole page.
    EXPECT_TRUE(pNele->overview()->pushButtons()[1]->isEnabled());
    auto* pSe = qobject_cast<TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnh*>(
        tab.pages()->widget(titles.indexOf(QStringLiteral("Speech enhancement"))));
    ASSERT_NE(pSe, nullptr);
    // Disabled here because the filter was not built; with it built, the same block is enabled
    // although it opens no page.
    EXPECT_FALSE(pSe->noiseSuppression()->overview()->pushButtons()[1]->isEnabled());
}

}  // namespace
