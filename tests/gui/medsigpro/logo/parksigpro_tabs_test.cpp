// Tabs of the Parkinson top, built offscreen on real modules: the pages
// follow the switches (every block disabled and without "On" box when its
// module is off), the boxes and spin boxes write the core fields, the gain
// correction's smoothing range follows the frame rate, the recording's
// length is locked while processing runs, and the pages lay out without
// faults at two widths (pictures for review).
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/distmeas.h"
#include "core/medsigpro/logo/parkpreproc.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/medsigpro/logo/parksigana.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/medsigpro/logo/speechtherapy.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/logo/parkchain_tab.h"
#include "gui/medsigpro/logo/parkman_tab.h"
#include "gui/medsigpro/logo/parksigpro_tab.h"
#include "layout_checks.h"
#include "test_support_gui.h"
#include "../overview_test_helpers.h"

namespace gui_medsigpro_logo_parksigpro_tabs_test {

namespace
{

// Text for "parksigpro.ini" that turns on the modules behind the Speech Analysis and Training
// pages and keeps the manager off, so the top shows two pages, not three. It ends with a line
// break, so a test can append another setting and have it read as a line of its own.
const char kParkAllOn[] =
    "bManagerEnabled = false\r\nbRecordingEnabled = true\r\nbSpeechTherapyEnabled = true\r\n"
    "bSigAnaEnabled = true\r\nbFbAnaEnabled = true\r\nbSiggenEnabledLsp = true\r\nbSiggenEnabledMed = true\r\n"
    "bSigselEnabled = true\r\nbSiganaPreproEnabled = true\r\nbTrainingEnabled = true\r\n";

// Fixture that builds real Parkinson tops and frees them after the test body. The tabs are locals
// of the tests, so they are gone before the modules they point into are released.
class ParksigproTabs : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // The modules were initialised on the root and profiler of the base fixture, so they have
        // to go before the base class tears down. A free that does not return 0 fails the test
        // that built the module.
        for (tTovixAlgCoreLogoPark* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreLogoParkFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }
    // Writes both configuration files before the init so that the init finds them. A further call
    // in the same test overwrites the files but leaves earlier modules alive until TearDown. The
    // result can be null, which is why each caller asserts on it before building a tab.
    tTovixAlgCoreLogoPark* make(const std::string& ini)
    {
        writeConfigFile("parksigpro.ini", ini);
        // The n-puzzle is off for every test of this fixture. The check that its block is disabled
        // and has no box relies on this line.
        writeConfigFile("speechtherapy.ini", "bNPuzzleEnabled = false\r\n");
        // The frame size of 64 samples and the rate of 44100 Hz also fix the smoothing limit
        // expected further down, so changing either one here means recalculating 13781.25.
        tTovixAlgCoreLogoPark* ps = TovixAlgCoreLogoParkInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 4, 2, 2, nullptr);
        // Only a successful init is recorded, so TearDown has no null pointer to free.
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }
    std::vector<tTovixAlgCoreLogoPark*> m_modules;
};

// Block labels exactly as the overview shows them, line breaks included, because overviewBlock
// finds a block by this text. A label that differs by one character makes the lookup fail.
const char* const kSpeechAnaBlocks[] = {"Preprocessing",      "Signal\nanalysis",   "Recordings",
                                        "Speech\nTherapy",    "Signal\nselection",  "Analysis\nfilterbank"};

TEST_F(ParksigproTabs, ManagerPageFollowsItsSwitchAndTheProcessing)
{
    // Only the manager and the training are named in the file. Speech Analysis is still expected
    // among the pages, because that page does not depend on a switch.
    tTovixAlgCoreLogoPark* ps = make("bManagerEnabled = true\r\nbTrainingEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psMan, nullptr);
    TabAlgoStructureTovixLogoPark tab(ps, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()), (QStringList{QStringLiteral("Manager"), QStringLiteral("Speech Analysis"),
                                                       QStringLiteral("Training")}));
    // Manager is the first page here, so this shows that the tab opens on Speech Analysis by
    // choice and not merely because it sits at index 0.
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.speechAnalysisPage());
    TabAlgoStructureTovixLogoParkMan* man = tab.managerPage();
    ASSERT_NE(man, nullptr);
    // The button follows the processing state: disabled after construction, enabled by
    // startProcessing and disabled again by stopProcessing.
    EXPECT_FALSE(man->okButton()->isEnabled());
    tab.handleUpdateRequest(QStringLiteral("Man.Refresh"));
    tab.startProcessing();
    EXPECT_TRUE(man->okButton()->isEnabled());
    tab.stopProcessing();
    EXPECT_FALSE(man->okButton()->isEnabled());
    EXPECT_EQ(ps->psMan->bStopRequested, 1);  // the end of processing aborted the examination
}

TEST_F(ParksigproTabs, PagesAndBlocksFollowTheSwitches)
{
    {
        SCOPED_TRACE("every module off");
        // An empty file leaves the switches at their defaults, which the expectations below take
        // as off. The tab and its pages end with this scope, before the second top is built.
        tTovixAlgCoreLogoPark* ps = make("");
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixLogoPark tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), QStringList{QStringLiteral("Speech Analysis")});
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.speechAnalysisPage());
        EXPECT_EQ(tab.trainingPage(), nullptr);
        TabAlgoStructureTovixLogoParkSpeechAna* ana = tab.speechAnalysisPage();
        EXPECT_EQ(overviewTitles(ana->tabs()), QStringList{QStringLiteral("Main")});
        // The label is streamed into the message because the loop would otherwise not tell which
        // block was wrongly enabled.
        for (TovixGuiCommonOverviewPushButton* b : ana->overview()->pushButtons())
            EXPECT_FALSE(b->isEnabled()) << b->qWideText.toStdString();
        EXPECT_TRUE(ana->overview()->checkBoxes().empty());
        // No page takes the manager's requests; they are dropped.
        tab.handleUpdateRequest(QStringLiteral("Man.Refresh"));
        // Nothing is checked after these calls. They have to get through while the manager and
        // training pages do not exist.
        tab.startProcessing();
        tab.stopProcessing();
    }
    {
        SCOPED_TRACE("every module on, the localisation off");
        // The appended setting turns off only the localisation inside the pre-processing. The
        // pre-processing itself stays on, so its page exists but has to show one disabled block.
        tTovixAlgCoreLogoPark* ps = make(std::string(kParkAllOn) + "PREPROC bDistMeasEnabled = false\r\n");
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixLogoPark tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()),
                  (QStringList{QStringLiteral("Speech Analysis"), QStringLiteral("Training")}));
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.speechAnalysisPage());
        // Pages are compared as widgets and not by index, since the index moves with the switches:
        // Training is at 1 here but at 2 when the manager is on.
        tab.switchToTabTraining();
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.trainingPage());
        tab.switchToTabSpeechAnalysis();
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.speechAnalysisPage());
        TabAlgoStructureTovixLogoParkSpeechAna* ana = tab.speechAnalysisPage();
        EXPECT_EQ(overviewTitles(ana->tabs()),
                  (QStringList{QStringLiteral("Main"), QStringLiteral("Signal selection"),
                               QStringLiteral("Signal generation LspOut"), QStringLiteral("Signal generation MedOut"),
                               QStringLiteral("Analysis Filterbank"), QStringLiteral("Preprocessing"),
                               QStringLiteral("Signal analysis"), QStringLiteral("Speech Therapy"),
                               QStringLiteral("Recordings")}));
        // Every block opens its page, and its box switches the module.
        for (const char* pcBlock : kSpeechAnaBlocks)
        {
            // Names the block in the failure output, as the same five checks run for each label.
            SCOPED_TRACE(pcBlock);
            TovixGuiCommonOverviewPushButton* b = overviewBlock(ana->overview(), QString::fromUtf8(pcBlock));
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isEnabled());
            EXPECT_NE(overviewBoxRightOf(ana->overview(), b), nullptr);
            // The click has to bring up the page stored in the block itself, so the check holds
            // without a second table of labels and pages.
            b->click();
            EXPECT_EQ(ana->tabs()->currentWidget(), b->pTargetPage);
        }
        TovixGuiCommonOverviewCheckBox* pBox =
            overviewBoxRightOf(ana->overview(), overviewBlock(ana->overview(), QStringLiteral("Signal\nanalysis")));
        ASSERT_NE(pBox, nullptr);
        // The box has to start from the module's state. Only with 1 before the click does the 0
        // afterwards show that the click reached the core field.
        EXPECT_EQ(ps->psSigana->bActive, 1);
        pBox->click();
        EXPECT_EQ(ps->psSigana->bActive, 0);

        // Pre-processing without the localisation: no page, block off, no box.
        TabAlgoStructureTovixLogoParkPreproc* pre = ana->preprocPage();
        ASSERT_NE(pre, nullptr);
        // The inner tabs are the first sign of the missing localisation: only Main and Gain
        // correction remain, while the overview still draws the Localization block in its disabled
        // form.
        EXPECT_EQ(overviewTitles(pre->tabs()), (QStringList{QStringLiteral("Main"), QStringLiteral("Gain correction")}));
        TovixGuiCommonOverviewPushButton* pLoc = overviewBlock(pre->overview(), QStringLiteral("Localization"));
        ASSERT_NE(pLoc, nullptr);
        EXPECT_FALSE(pLoc->isEnabled());
        EXPECT_EQ(overviewBoxRightOf(pre->overview(), pLoc), nullptr);
        // The counterpart to the localisation: an enabled block with its box on the same overview,
        // so the missing box above is tied to that one module.
        TovixGuiCommonOverviewPushButton* pGain = overviewBlock(pre->overview(), QStringLiteral("Gain\ncorrection"));
        ASSERT_NE(pGain, nullptr);
        EXPECT_TRUE(pGain->isEnabled());
        EXPECT_NE(overviewBoxRightOf(pre->overview(), pGain), nullptr);

        // The signal analysis's three pages; the speech therapy without the
        // n-puzzle has its block off and no box.
        TabAlgoStructureTovixLogoParkSigana* sig = ana->siganaPage();
        ASSERT_NE(sig, nullptr);
        EXPECT_EQ(overviewTitles(sig->tabs()),
                  (QStringList{QStringLiteral("Main"), QStringLiteral("Analysis Filterbank"),
                               QStringLiteral("Pitch Estimation"), QStringLiteral("A-Weighting")}));
        TabAlgoStructureTovixLogoParkSpeechtherapy* thera = ana->speechtherapyPage();
        ASSERT_NE(thera, nullptr);
        TovixGuiCommonOverviewPushButton* pPuzzle = overviewBlock(thera->overview(), QStringLiteral("N-Puzzle"));
        ASSERT_NE(pPuzzle, nullptr);
        EXPECT_FALSE(pPuzzle->isEnabled());
        EXPECT_EQ(overviewBoxRightOf(thera->overview(), pPuzzle), nullptr);
    }
}

// The gain correction's boxes and their ranges (20 dB per frame at 64
// samples and 44.1 kHz: 13781.25 dB/s); the recording's length locked while
// processing runs.
TEST_F(ParksigproTabs, GainCorrectionAndRecordingControls)
{
    tTovixAlgCoreLogoPark* ps = make(kParkAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixLogoPark tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixLogoParkPreprocGaincorr* gain = tab.speechAnalysisPage()->preprocPage()->gaincorrPage();
    ASSERT_NE(gain, nullptr);
    TovixGuiSpinBox* pSmooth = gain->smoothingBox();
    EXPECT_DOUBLE_EQ(pSmooth->minimum(), 0.0);
    // The limit is 20 dB for each frame: 44100 / 64 = 689.0625 frames per second, times 20 gives
    // 13781.25. The number is exact in both float and double, so comparing it brings no rounding
    // error.
    EXPECT_DOUBLE_EQ(pSmooth->maximum(), 13781.25);
    EXPECT_DOUBLE_EQ(pSmooth->singleStep(), 0.5);
    // No line of the configuration sets the smoothing, so 15 is the value the init gives the core
    // field and the box has to show it.
    EXPECT_DOUBLE_EQ(pSmooth->value(), 15.0);
    // Sets the upper limit itself, which shows that the end of the range is accepted and arrives
    // in the core unclamped.
    pSmooth->setValue(13781.25);
    EXPECT_FLOAT_EQ(ps->psPreproc->psGaincorr->fGainCorrectionSmooth, 13781.25f);
    TovixGuiSpinBox* pRef = gain->referenceBox();
    EXPECT_DOUBLE_EQ(pRef->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(pRef->maximum(), 0.6);
    // Two decimals are needed for the 0.42 set next. With one decimal the box would round it to
    // 0.4 and the core comparison would fail.
    EXPECT_EQ(pRef->decimals(), 2);
    pRef->setValue(0.42);
    EXPECT_FLOAT_EQ(ps->psPreproc->psGaincorr->fDistToClosestMicRef, 0.42f);

    TabAlgoStructureTovixLogoParkRec* rec = tab.speechAnalysisPage()->recPage();
    ASSERT_NE(rec, nullptr);
    TovixGuiSpinBox* pLen = rec->lengthBox();
    EXPECT_DOUBLE_EQ(pLen->minimum(), 0.5);
    EXPECT_DOUBLE_EQ(pLen->maximum(), 20.0);
    EXPECT_EQ(pLen->decimals(), 1);
    // The lower limit serves as a known starting value: it must stay at 0.5 while the box is
    // locked and reach 1.0 with one step after that.
    pLen->setValue(0.5);
    EXPECT_FLOAT_EQ(ps->psRec->fMaxRecLengthInMin, 0.5f);
    tab.startProcessing();
    EXPECT_FALSE(pLen->isEnabled());
    // A key press takes the user's way through the event system, where a disabled widget ignores
    // it. Calling setValue or stepUp instead would bypass the lock and prove nothing.
    QTest::keyClick(pLen, Qt::Key_Up);
    EXPECT_FLOAT_EQ(ps->psRec->fMaxRecLengthInMin, 0.5f);
    tab.stopProcessing();
    EXPECT_TRUE(pLen->isEnabled());
    // One step of 0.5 takes the length from 0.5 to 1.0, so the box is not just enabled again but
    // also writes to the core again.
    pLen->stepUp();
    EXPECT_FLOAT_EQ(ps->psRec->fMaxRecLengthInMin, 1.0f);
}

TEST_F(ParksigproTabs, PagesLayOutWithoutFaults)
{
    // Declared first and therefore destroyed last, so the scope covers the whole life of each page
    // built below.
    OverviewFontScope font;
    tTovixAlgCoreLogoPark* ps = make(kParkAllOn);
    ASSERT_NE(ps, nullptr);
    // Pairs a short name, used in the trace and the picture's file name, with a function that
    // builds the page. Building is put off until the loop reaches the entry, so only one page
    // exists at a time.
    struct Page
    {
        const char* pcName;
        std::function<QWidget*()> make;
    };
    // The functions hold a reference to ps and follow its sub-module pointers when they are
    // called. The entry "gaincorr" goes through psPreproc, so this list needs a top with the
    // pre-processing on.
    const Page pages[] = {
        {"park", [&] { return new TabAlgoStructureTovixLogoPark(ps, nullptr, nullptr); }},
        {"speechana", [&] { return new TabAlgoStructureTovixLogoParkSpeechAna(ps, nullptr, nullptr); }},
        {"preproc", [&] { return new TabAlgoStructureTovixLogoParkPreproc(ps->psPreproc, nullptr, nullptr); }},
        {"gaincorr",
         [&] { return new TabAlgoStructureTovixLogoParkPreprocGaincorr(ps->psPreproc->psGaincorr, nullptr, nullptr); }},
        {"sigana", [&] { return new TabAlgoStructureTovixLogoParkSigana(ps->psSigana, nullptr, nullptr); }},
        {"speechtherapy",
         [&] { return new TabAlgoStructureTovixLogoParkSpeechtherapy(ps->psSpeechTherapy, nullptr, nullptr); }},
        {"rec", [&] { return new TabAlgoStructureTovixLogoParkRec(ps->psRec, nullptr, nullptr); }},
    };
    for (const Page& page : pages)
    {
        SCOPED_TRACE(page.pcName);
        std::unique_ptr<QWidget> pPage(page.make());
        // One page object is laid out at both widths in turn, so the wide pass starts from a page
        // that has already been through the narrow one.
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = layoutFaultsAt(pPage.get(), iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            // An empty name means that no picture is wanted, and the layout check then stands
            // alone. For the page "rec" at width 1100 the name asked for is
            // "medsigpro_park_rec_1100.png".
            const QString file = reviewPicture(QStringLiteral("medsigpro_park_%1_%2.png").arg(page.pcName).arg(iWidth));
            if (!file.isEmpty())
                pPage->grab().save(file);
        }
    }
}

}  // namespace

}  // namespace gui_medsigpro_logo_parksigpro_tabs_test
