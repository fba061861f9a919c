// "Mixer" page of the additional outputs over a real module: the widgets
// show the table and write each entry straight into it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

#include "../speechenh_gui_fixture.h"
#include "core/speechenh/icc/addout.h"
#include "gui/speechenh/icc/outmixer_tab.h"

namespace gui_speechenh_icc_outmixer_tab_test {

namespace
{

// Builds an additional-output module with three outputs of two inputs each, puts the mixer page on
// top of it, and checks that the widgets and the module's tables agree. Each test drives a widget
// and then reads the struct directly, with no apply step or audio frame in between. The module and
// page are created anew for each test, so edits in one test don't reach the next. The two entries
// here are the talker positions per row: two in row 0, three in row 1.
const T_INT kTalkers[2] = {2, 3};

class OutmixerTabTest : public SpeechenhGuiTest
{
protected:
    void SetUp() override
    {
        SpeechenhGuiTest::SetUp();
        ps = TovixAlgCoreSpeechenhIccAddoutputInit(psRoot, psRootProfiler, nullptr, 256, 129, 16000.0f, 64, 0, 1, 4, 2,
                                                   kTalkers, 2, 2, 1, nullptr);
        ASSERT_NE(ps, nullptr);
        // Set before the page is built, so its constructor has a loudspeaker selection to show for
        // output 0, input 1.
        ps->ppiInputType[0][1] = 3;
        ps->ppiSelectionMode[0][1] = 2;
        ps->ppiSelectionLspNumber[0][1] = 1;
        page = new TabAlgoStructureTovixSpeechEnhIccAddOutputMixer(ps, nullptr, nullptr);
    }
    // Runs even when the assertion in SetUp fails, so both pointers may still be null. The page
    // goes first because it works on the module's struct.
    void TearDown() override
    {
        delete page;
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputFree(ps), 0);
        }
        SpeechenhGuiTest::TearDown();
    }
    // Output index first, then input, the same order as the ppi tables; neither index is checked.
    WidgetInputModule* input(int n, int j) { return page->outputChannels()[n]->inputModules()[j]; }
    tTovixAlgCoreSpeechenhIccAddoutput* ps = nullptr;
    TabAlgoStructureTovixSpeechEnhIccAddOutputMixer* page = nullptr;
};

// Chooses item i of a combo box as a user does (the activated signal).
void choose(QComboBox* p, int i)
{
    p->setCurrentIndex(i);
    // setCurrentIndex alone doesn't emit activated, which Qt reserves for user interaction.
    emit p->activated(i);
}

TEST_F(OutmixerTabTest, OneGroupPerOutputNumberedOverAllOutputs)
{
    ASSERT_EQ(page->outputChannels().size(), 3);
    EXPECT_EQ(page->outputChannels()[0]->groupBox()->title(), QStringLiteral("Network uplink 0"));
    EXPECT_EQ(page->outputChannels()[1]->groupBox()->title(), QStringLiteral("Network uplink 1"));
    EXPECT_EQ(page->outputChannels()[2]->groupBox()->title(), QStringLiteral("Recognizer output 2"));
    EXPECT_EQ(page->outputChannels()[0]->inputModules().size(), 2);
    EXPECT_EQ(input(0, 0)->comboMic()->count(), 4);
    EXPECT_EQ(input(0, 0)->comboLsp()->count(), 2);
    // The loudspeaker input shows its selection.
    EXPECT_TRUE(input(0, 1)->radioLsp()->isChecked());
    EXPECT_EQ(input(0, 1)->comboLsp()->currentIndex(), 1);
    EXPECT_FALSE(input(0, 1)->comboMic()->isEnabled());
}

TEST_F(OutmixerTabTest, GainAndSwitchesWriteTheStruct)
{
    page->outputChannels()[2]->gainBox()->setValue(-6.0);
    // The box is in dB, the struct holds a linear factor: 10^(-6/20) = 0.5011872.
    EXPECT_NEAR(ps->pfOutputGain[2], 0.5011872f, 1e-7);
    QGroupBox* g = page->outputChannels()[1]->groupBox();
    emit g->clicked(false);
    EXPECT_EQ(ps->pbOutputActive[1], 0);
    input(1, 0)->checkActive()->click();
    EXPECT_EQ(ps->ppiInputActive[1][0], 0);
    choose(input(2, 1)->comboMic(), 3);
    EXPECT_EQ(ps->ppiSelectionMicNumber[2][1], 3);
}

TEST_F(OutmixerTabTest, RowChangeRefillsThePositionsAndSelectsTheFirst)
{
    WidgetInputModule* w = input(0, 0);
    choose(w->comboType(), 2);
    EXPECT_EQ(ps->ppiSelectionMode[0][0], 1);
    choose(w->comboRow(), 1);
    EXPECT_EQ(w->comboPos()->count(), 3);
    choose(w->comboPos(), 2);
    EXPECT_EQ(ps->ppiSelectionTalkerPos[0][0], 2);
    // Position 2 exists in row 1 but not in row 0, which has only 0 and 1, so the stored position
    // must drop to 0 along with the refilled list.
    choose(w->comboRow(), 0);
    EXPECT_EQ(ps->ppiSelectionTalkerRow[0][0], 0);
    EXPECT_EQ(w->comboPos()->count(), 2);
    EXPECT_EQ(w->comboPos()->currentIndex(), 0);
    EXPECT_EQ(ps->ppiSelectionTalkerPos[0][0], 0);
}

TEST_F(OutmixerTabTest, TypeDecidesTheModeAndTheEnabledSelections)
{
    WidgetInputModule* w = input(0, 1);
    struct
    {
        // Types 0 and 1 share mode 0, the microphone; type 2 gives mode 1, type 3 mode 2. Type 3
        // appears twice, so its controls are seen to come back after being disabled.
        int iType, iMode;
        bool bMic, bTalker, bLsp;
    } steps[] = {{0, 0, true, false, false}, {3, 2, false, false, true}, {2, 1, false, true, false},
                 {1, 0, true, false, false}, {3, 2, false, false, true}};
    for (const auto& s : steps)
    {
        choose(w->comboType(), s.iType);
        EXPECT_EQ(ps->ppiInputType[0][1], s.iType);
        EXPECT_EQ(ps->ppiSelectionMode[0][1], s.iMode) << "type " << s.iType;
        EXPECT_EQ(w->comboMic()->isEnabled(), s.bMic);
        EXPECT_EQ(w->radioChannel()->isEnabled(), s.bMic);
        EXPECT_EQ(w->comboRow()->isEnabled(), s.bTalker);
        EXPECT_EQ(w->comboPos()->isEnabled(), s.bTalker);
        EXPECT_EQ(w->comboLsp()->isEnabled(), s.bLsp);
        EXPECT_EQ(w->radioLsp()->isEnabled(), s.bLsp);
    }
}

}  // namespace

}  // namespace gui_speechenh_icc_outmixer_tab_test
