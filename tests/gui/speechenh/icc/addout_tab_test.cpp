// Additional-outputs tab and the speaker separation's pages over real
// modules: pages and "Main" blocks follow the enable flags, the check boxes
// bind the run switches, the control page writes dB values with their
// derived values, and every named information page is compiled in.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>

#include <cmath>

#include "../speechenh_gui_fixture.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/config.h"
#include "core/speechenh/icc/addout.h"
#include "core/speechenh/icc/spksep.h"
#include "gui/speechenh/icc/addout_tab.h"
#include "gui/speechenh/icc/spksep_tab.h"

namespace gui_speechenh_icc_addout_tab_test {

namespace
{

// A single row of two talkers. The row count passed to the init in make() has to match the length
// of this array.
const T_INT kTalkers[1] = {2};

// Holds module and tab as members, so TearDown still releases both when an ASSERT leaves a test
// half way.
class AddoutTabTest : public SpeechenhGuiTest
{
protected:
    // The output counts are parameters because they decide which parts can be built at all. The
    // result is stored in ps without freeing a former one, so each test calls this once.
    tTovixAlgCoreSpeechenhIccAddoutput* make(const std::string& text, int iPhone, int iRecog)
    {
        writeConfigFile("addout.ini", text);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("addout.ini");
        ps = TovixAlgCoreSpeechenhIccAddoutputInit(psRoot, psRootProfiler, psConfig, 256, 129, 16000.0f, 64, 0, 1, 2,
                                                   1, kTalkers, 2, iPhone, iRecog, nullptr);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    void TearDown() override
    {
        // The tab goes first: its check boxes and control page refer to fields inside the module
        // freed next. Deleting a null tab does nothing, which covers a test that stopped before
        // building it.
        delete tab;
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputFree(ps), 0);
        }
        SpeechenhGuiTest::TearDown();
    }
    tTovixAlgCoreSpeechenhIccAddoutput* ps = nullptr;
    TabAlgoStructureTovixSpeechEnhIccAddOut* tab = nullptr;
};

// Two phone outputs and one recognizer output are the smallest setup in which all the optional
// parts exist, given their enable flags.
TEST_F(AddoutTabTest, EverythingBuiltGivesEveryPageAndBoundBoxes)
{
    ASSERT_NE(make("EnabledAddOutSpeakerSep = true\r\nEnabledLimiterPhone = true\r\nEnabledLimiterRecognizer = true\r\n",
                   2, 1),
              nullptr);
    tab = new TabAlgoStructureTovixSpeechEnhIccAddOut(ps, nullptr, nullptr);
    TovixTabWidget* t = tab->tabWidget();
    // "Main" plus one page for each of the six blocks. The titles after "Main" follow the block
    // order, so block i has its page at index i + 1.
    ASSERT_EQ(t->count(), 7);
    const char* titles[] = {"Main", "Mixer", "Speaker separation", "Synthesis filterbank network upl.",
                            "Synthesis filterbank recognizer", "Limiter (network upl.)", "Limiter (recognizer)"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t->tabText(i), QString::fromLatin1(titles[i]));
    EXPECT_EQ(t->currentIndex(), 0);
    // Indexed by block number, so the order has to match the block constants and the page titles.
    // The pointers lead straight to the run switches in the module.
    const T_BOOL* bound[] = {&ps->bActiveAddOutMixer,          &ps->psSpeakerSep->bActive,
                             &ps->psSynFbPhoneOut->bActive,    &ps->psSynFbRecognizerOut->bActive,
                             &ps->psLimiterPhone->bActive,     &ps->psLimiterRecognizer->bActive};
    for (int i = 0; i < TabAlgoStructureTovixSpeechEnhIccAddOut::kNumBlocks; ++i)
    {
        EXPECT_TRUE(tab->block(i)->isEnabled()) << i;
        // click() has no effect on a disabled button, so this has to hold before the click can
        // prove anything.
        ASSERT_TRUE(tab->blockCheckBox(i)->isEnabled()) << i;
        tab->blockCheckBox(i)->click();
        // A click toggles. Reading 0 afterwards shows both that the switch was on before, without
        // being configured, and that the box writes into exactly this field.
        EXPECT_EQ(*bound[i], 0) << i;
    }
    // The speaker separation's control page.
    TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl* c = tab->speakerSepPage()->controlPage();
    c->overestBox()->setValue(-6.0);
    EXPECT_FLOAT_EQ(ps->psSpeakerSep->fOverestdB, -6.0f);
    // The overestimation is a power ratio: 10^(-6 / 10) = 0.2512, which the label rounds to 0.25.
    EXPECT_NEAR(ps->psSpeakerSep->fOverestLin, std::pow(10.0, -0.6), 1e-6);
    EXPECT_EQ(c->overestLinearLabel()->text(), QStringLiteral("(Linear: 0.25)"));
    // A spin box signals a change only when its value differs from the one it holds. Going through
    // 300 first makes the step to 600 a real change whatever the starting value was.
    c->smoothingBox()->setValue(300.0);
    c->smoothingBox()->setValue(600.0);
    // 600 dB per second over a frame of 64 / 16000 s is 2.4 dB per frame. As an amplitude that is
    // 10^(-0.12) = 0.759, which leaves a coefficient of about 0.241.
    EXPECT_NEAR(ps->psSpeakerSep->fSmoothingCoeff, 1.0 - std::pow(10.0, -600.0 / 20.0 * 64.0 / 16000.0), 1e-6);
    c->floorBox()->setValue(20.0);
    // The floor is entered as a positive attenuation and converted as an amplitude: 10^(-20 / 20)
    // = 0.1. This differs from the division by 10 used for the overestimation.
    EXPECT_NEAR(ps->psSpeakerSep->fSpectralFloorLin, 0.1, 1e-7);
}

// The separation is requested but dropped for want of a second phone output. The recognizer parts
// are missing because there are 0 such outputs, and the phone limiter because its flag is not set.
TEST_F(AddoutTabTest, PartsThatAreNotBuiltHaveNoPageAndDisabledBlocks)
{
    // Created before the module, because the warning is raised during the init.
    MessageCapture messages;
    ASSERT_NE(make("EnabledAddOutSpeakerSep = true\r\n", 1, 0), nullptr);
    EXPECT_TRUE(messages.contains("Number of ICC phone outputs is less than 2. Speaker separation disabled.", 2));
    tab = new TabAlgoStructureTovixSpeechEnhIccAddOut(ps, nullptr, nullptr);
    EXPECT_EQ(tab->tabWidget()->count(), 3);  // Main, Mixer, phone synthesis
    // A part that is not built still has its block and check box on "Main", both disabled, while
    // page() returns null for it. Code that walks the blocks has to allow for that null page.
    for (int i : {TabAlgoStructureTovixSpeechEnhIccAddOut::kSpeakerSep,
                  TabAlgoStructureTovixSpeechEnhIccAddOut::kSynFbRecognizer,
                  TabAlgoStructureTovixSpeechEnhIccAddOut::kLimiterPhone,
                  TabAlgoStructureTovixSpeechEnhIccAddOut::kLimiterRecognizer})
    {
        EXPECT_FALSE(tab->block(i)->isEnabled()) << i;
        EXPECT_FALSE(tab->blockCheckBox(i)->isEnabled()) << i;
        EXPECT_EQ(tab->page(i), nullptr);
    }
}

TEST(AddoutPages, EveryNamedInformationPageIsCompiledIn)
{
    // Paths starting with ":/" name Qt resources linked into the program. A page missing from the
    // resource list would otherwise show up only when somebody opens it.
    for (const char* pc : {":/res/gui_pc_algstruct_speechenh_icc_add_out_overview.html",
                           ":/res/gui_pc_algstruct_speechenh_icc_add_out_mixer.html",
                           ":/res/gui_pc_algstruct_speechenh_icc_add_out_speaker_sep.html"})
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(pc))) << pc;
}

}  // namespace

}  // namespace gui_speechenh_icc_addout_tab_test
