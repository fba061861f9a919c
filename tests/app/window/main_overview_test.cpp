#include "app/window/main_overview.h"

#include "app/widgets/overview_page.h"
#include "core/top/algcore.h"
#include "core/top/empty_families.h"
#include "core_fixture.h"
#include "io/io_manager.h"

#include <QGroupBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace app_window_main_overview_test {

namespace {

// A core with every input and output group but the hydrophones, speech
// enhancement and the mixer on, the other families off.
const char kParameters[] =
    "iNumExtLspIn = 1\niNumAudioIn = 2\niNumHydIn = 0\niNumPhoneIn = 1\niNumTtsIn = 1\n"
    "iNumStdMicIn = 2\niNumAuxMicIn = 1\niNumMedIn = 1\n"
    "iNumExtMicOut = 1\niNumHeadphoneOut = 2\niNumProjOut = 1\niNumPhoneOut = 1\niNumRecognizerOut = 1\n"
    "iNumStdLspOut = 2\niNumAuxLspOut = 1\niNumMedOut = 1\n"
    "bSpeechenhEnabled = true\nbMixerEnabled = true\n";

class MainOverview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test.start({{"parameters.ini", kParameters}}));
        core = test.core.get();
        io.reset(new IOManager(test.psRoot, test.psRootProfiler, core, nullptr, false));
        tabs.reset(new QTabWidget);
        main.reset(new TabAlgoStructureTovixMain(io.get(), core, nullptr, nullptr));
        main->buildOverview(tabs.get());
        tabs->addTab(main->overviewPage(), "Main");
        tabs->resize(1400, 800);
    }
    void TearDown() override
    {
        tabs.reset();  // the overview page goes with its tab widget
        main.reset();
        io.reset();
    }

    TestCore test;
    tTovixAlgCore* core = nullptr;
    std::unique_ptr<IOManager> io;
    std::unique_ptr<QTabWidget> tabs;
    std::unique_ptr<TabAlgoStructureTovixMain> main;
};

} // namespace

TEST_F(MainOverview, HasEveryBlockAndLine)
{
    TabAlgoStructureCommonOverviewGui* page = main->overviewPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pushButtons().size(), 25u);
    EXPECT_EQ(page->checkBoxes().size(), 25u);
    EXPECT_GE(page->connectors().size(), 138u);  // crossings may cut lines in two
    EXPECT_EQ(page->columns(), 9);
    EXPECT_EQ(page->rows(), 7);
    EXPECT_EQ(page->placedWidgets().size(), 2u);  // the "Inputs" and "Outputs" frames
}

// Each block: its text, whether it is enabled with this core, and the signal
// its click emits.
TEST_F(MainOverview, BlocksFollowTheCountsAndEmitTheirSignals)
{
    struct Case
    {
        int block;
        const char* wide;
        bool enabled;
        const char* signal;
    };
    const Case cases[] = {
        {0, "Actuator\ninput", true, SIGNAL(switchToTabInputsLsp())},
        {1, "Audio input\n(CD, DVD)", true, SIGNAL(switchToTabInputsAudio())},
        {2, "Hydrophones", false, SIGNAL(switchToTabInputsHydro())},
        {3, "Phone\n(downlink)", true, SIGNAL(switchToTabInputsPhone())},
        {4, "Dialog system\n(prompts)", true, SIGNAL(switchToTabInputsDialog())},
        {5, "Microphones", true, SIGNAL(switchToTabInputsAuxMic())},
        {6, "Medical\nsensors", true, SIGNAL(switchToTabInputsMed())},
        {7, "Sensor\noutputs", true, SIGNAL(switchToTabOutputsMic())},
        {8, "Head-\nphones", true, SIGNAL(switchToTabOutputsHeadphone())},
        {9, "Projectors", true, SIGNAL(switchToTabOutputsProjector())},
        {10, "Phone\n(uplink)", true, SIGNAL(switchToTabOutputsPhone())},
        {11, "Dialog system\n(recognizer)", true, SIGNAL(switchToTabOutputsDialog())},
        {12, "Loudspeakers", true, SIGNAL(switchToTabOutputsAuxLoudspeaker())},
        {13, "Medical\noutputs", true, SIGNAL(switchToTabOutputsMed())},
        {14, "System\nsimulation", false, SIGNAL(switchToTabSyssim())},
        {15, "Mixer and\namplifier sim.", true, SIGNAL(switchToTabMixerAmpsim())},
        {16, "Audio\nenhancement", false, SIGNAL(switchToTabAudioenh())},
        {17, "Underwater\nsignal proc.", false, SIGNAL(switchToTabUwsigpro())},
        {18, "Speech\nenhancement", true, SIGNAL(switchToTabSpeechenh())},
        {19, "Auto. system\nevaluation", false, SIGNAL(switchToTabSyseval())},
        {20, "Ambiance\nsimulation", false, SIGNAL(switchToTabAmbsim())},
        {21, "Medical\nsignal proc.", false, SIGNAL(switchToTabMedsigpro())},
        {22, "Chan. transm.\nchar. (post)", false, SIGNAL(switchToTabCtcPost())},
        {23, "Chan. transm.\nchar. (pre)", false, SIGNAL(switchToTabCtcPre())},
        {24, "Dialog\nsystem", false, SIGNAL(switchToTabDialogSystem())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wide);
        TovixGuiCommonOverviewPushButton* block = main->block(c.block);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->qWideText, QString(c.wide));
        EXPECT_EQ(block->isEnabled(), c.enabled);
        EXPECT_EQ(main->blockCheckBox(c.block)->flag() != nullptr, c.enabled);
        EXPECT_EQ(main->blockCheckBox(c.block)->isEnabled(), c.enabled);
        QSignalSpy spy(main.get(), c.signal);
        block->click();  // a disabled block ignores the click
        EXPECT_EQ(spy.count(), c.enabled ? 1 : 0);
    }
}

// The boxes of the signal groups write the I/O manager's flags; one box
// switches the standard and the auxiliary group together.
TEST_F(MainOverview, GroupBoxesWriteTheMapperFlags)
{
    struct Case
    {
        int block;
        bool input;
        int flag;
        int copy;  // -1: no second flag
    };
    const Case cases[] = {{0, true, 0, -1}, {1, true, 1, -1}, {5, true, 5, 6},  {6, true, 7, -1},
                          {7, false, 0, -1}, {9, false, 2, -1}, {12, false, 5, 6}, {13, false, 7, -1}};
    tabs->show();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.block);
        T_BOOL* flags = c.input ? io->inputGroupFlags() : io->outputGroupFlags();
        TovixGuiCommonOverviewCheckBox* box = main->blockCheckBox(c.block);
        ASSERT_TRUE(box->isChecked());
        box->click();
        EXPECT_EQ(flags[c.flag], 0);
        if (c.copy >= 0)
        {
            EXPECT_EQ(flags[c.copy], 0);
        }
        box->click();
        EXPECT_EQ(flags[c.flag], 1);
        if (c.copy >= 0)
        {
            EXPECT_EQ(flags[c.copy], 1);
        }
    }
    // The hydrophone group has no channels: its box is bound to nothing.
    EXPECT_EQ(main->blockCheckBox(2)->flag(), nullptr);
    EXPECT_FALSE(main->blockCheckBox(2)->isChecked());
}

// A family box is bound to the family module's bActive byte only while the
// family is enabled.
TEST_F(MainOverview, FamilyBoxesSwitchTheModules)
{
    TovixGuiCommonOverviewCheckBox* speech = main->blockCheckBox(18);
    ASSERT_EQ(speech->flag(), &core->psSpeechenh->bActive);
    tabs->show();
    speech->click();
    EXPECT_EQ(core->psSpeechenh->bActive, 0);
    speech->click();
    EXPECT_EQ(core->psSpeechenh->bActive, 1);
    EXPECT_EQ(main->blockCheckBox(15)->flag(), &core->psMixer->bActive);
    EXPECT_EQ(main->blockCheckBox(14)->flag(), nullptr);
}

// Showing the page shows the flags again for the groups with channels.
TEST_F(MainOverview, ShowingThePageRefreshesTheGroupBoxes)
{
    io->inputGroupFlags()[1] = 0;   // audio input
    io->outputGroupFlags()[1] = 0;  // headphones
    core->psSpeechenh->bActive = 0;  // families are not refreshed here
    tabs->show();
    QTRY_VERIFY(main->overviewPage()->isVisible());
    EXPECT_FALSE(main->blockCheckBox(1)->isChecked());
    EXPECT_FALSE(main->blockCheckBox(8)->isChecked());
    EXPECT_TRUE(main->blockCheckBox(0)->isChecked());
    EXPECT_TRUE(main->blockCheckBox(18)->isChecked());
}

// Narrow pages: narrow texts, no box text, and the "Inputs" frame ends 30
// pixels right of the input column instead of 50.
TEST_F(MainOverview, NarrowPagesShowNarrowTextsAndNoBoxText)
{
    TabAlgoStructureCommonOverviewGui* page = main->overviewPage();
    QWidget* inputs = page->placedWidgets()[0]->pWidget;
    ASSERT_EQ(static_cast<QGroupBox*>(inputs)->title(), QString("Inputs"));
    tabs->show();
    tabs->resize(1100, 700);
    QTRY_VERIFY(!page->isWideLayout());
    EXPECT_EQ(main->block(2)->text(), QString("Hydro."));
    EXPECT_EQ(main->blockCheckBox(0)->text(), QString());
    EXPECT_EQ(inputs->geometry().left() + inputs->geometry().width(), page->xPositions()[1] + 30);
    EXPECT_EQ(inputs->geometry().top(), page->yPositions()[0] - 18);
    tabs->resize(1500, 800);
    QTRY_VERIFY(page->isWideLayout());
    EXPECT_EQ(main->blockCheckBox(0)->text(), QString("On"));
    EXPECT_EQ(inputs->geometry().left() + inputs->geometry().width(), page->xPositions()[1] + 50);
}

}  // namespace app_window_main_overview_test
