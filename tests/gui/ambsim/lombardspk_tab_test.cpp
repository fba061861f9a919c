// The Lombard speaker's pages on a live module: the transition boxes of a
// state turn #DDAAAA while its probabilities add up to more than 1 (the
// values already in the record) and white again below; the details show
// the state and level a test forces once a refresh arrives; a control state
// has no levels box, a deactivated state an empty disabled one; the diagram
// and sub-pages; no layout faults, saved for review.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

#include <string>

#include "app/widgets/overview_page.h"
#include "core/ambsim/lombardspk.h"
#include "core/runtime/shared_field.h"
#include "gui/ambsim/lombardspk_tab.h"
#include "core_root_fixture.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_ambsim_lombardspk_tab_test {

namespace
{

// Builds a real Lombard speaker module from a small INI file whose three states cover the cases
// the page treats differently: a question with two levels and two transitions, an answer with
// neither, and a control state with one transition and no level. The tests write into this
// module's record directly and through the page.
class LombardspkTabGui : public CoreRootTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the lines below use the inherited m_folder, psRoot and
        // psRootProfiler.
        CoreRootTest::SetUp();
        writeSilentMonoWav(m_folder + "q0.wav", 800, 16000);
        writeSilentMonoWav(m_folder + "q1.wav", 800, 16000);
        // State 0 starts at 0.5 + 0.5 = 1, exactly on the limit the colour test crosses. State 1
        // gets an utterance type but no level or transition count, which is what makes it the
        // deactivated state. The transition IDs name states 0 and 2 only.
        writeConfigFile("lombardspk.ini",
                        "CommonPath = \"" + m_folder + "\"\niNumStatesOfDataSet = 3\n"
                        "StateId0UtteranceType = question\nStateId0iNumLombardLevel = 2\nStateId0iNumTransition = 2\n"
                        "StateId0ppcWavFileNameLombardLevelNo0 = q0.wav\nStateId0ppcWavFileNameLombardLevelNo1 = q1.wav\n"
                        "StateId0pfNoiseLevel0 = -60\nStateId0pfNoiseLevel1 = -30\n"
                        "StateId0pfTransitionProb0 = 0.5\nStateId0piTransitionID0 = 0\n"
                        "StateId0pfTransitionProb1 = 0.5\nStateId0piTransitionID1 = 2\n"
                        "StateId1UtteranceType = answer\n"
                        "StateId2UtteranceType = control_state\nStateId2iNumTransition = 1\n"
                        "StateId2pfTransitionProb0 = 1\nStateId2piTransitionID0 = 0\n");
        ps = TovixAlgCoreAmbsimLombardspkInit(psRoot, psRootProfiler, 16, 16000.0f, 1, 2);
        ASSERT_NE(ps, nullptr);
        // The tests dereference psSignalsel and index its three states unchecked. A fatal failure
        // here makes GoogleTest skip the test body.
        ASSERT_NE(ps->psSignalsel, nullptr);
        ASSERT_EQ(ps->psSignalsel->iNumStatesOfDataSet, 3);
    }
    void TearDown() override
    {
        // The module was built on psRoot, so it goes before the base tears down. The tabs are
        // locals of the test bodies and are already destroyed by then, so no page outlives the
        // record it points to.
        EXPECT_EQ(TovixAlgCoreAmbsimLombardspkFree(ps), 0);
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreAmbsimLombardspk* ps = nullptr;
};

}  // namespace

// Drives the two probability boxes of state 0 across the limit in both directions and checks the
// record and both colours after each step. It then checks how the control state and the
// deactivated state are presented.
TEST_F(LombardspkTabGui, TransitionBoxesRedWhileTheSumExceedsOne)
{
    TabAlgstructAmbsimLombardspk tab(ps, nullptr, nullptr);
    ASSERT_NE(tab.signalsel(), nullptr);
    ASSERT_NE(tab.signalsel()->dataSet(), nullptr);
    const auto& states = tab.signalsel()->dataSet()->states();
    ASSERT_EQ(states.size(), 3);
    const QVector<QDoubleSpinBox*>& boxes = states[0]->transitionBoxes();
    ASSERT_EQ(boxes.size(), 2);
    // Points into the live record, so the loop sees what a box wrote without any refresh.
    const float* pf = ps->psSignalsel->ppsDataSet[0]->pfTransitionProb;
    struct Step
    {
        int iBox;
        double dValue;
        const char* pcColour;
    };
    // The steps build on each other, so their order matters. From 0.5 and 0.5 the sums are 0.5 +
    // 0.6 = 1.1 (red), 0.4 + 0.6 = 1.0 (white), 0.45 + 0.6 = 1.05 (red) and 0.45 + 0.55 = 1.0
    // (white). A sum of exactly 1 must stay white despite float rounding.
    for (const Step& s : {Step{1, 0.6, "#DDAAAA"}, Step{0, 0.4, "#FFFFFF"}, Step{0, 0.45, "#DDAAAA"},
                          Step{1, 0.55, "#FFFFFF"}})
    {
        SCOPED_TRACE(s.dValue);
        boxes[s.iBox]->setValue(s.dValue);
        EXPECT_FLOAT_EQ(pf[s.iBox], float(s.dValue));
        // The colour belongs to the state's sum, so the box that was not touched has to change
        // along with the edited one.
        for (QDoubleSpinBox* p : boxes)
            EXPECT_EQ(p->styleSheet(), QStringLiteral("background-color: %1;").arg(s.pcColour));
    }
    // The probabilities are not normalised: 0.45 + 0.55 stand as set.
    EXPECT_FLOAT_EQ(pf[0] + pf[1], 1.0f);

    // A control state: transitions but no levels; a deactivated state: an
    // empty, disabled box with its number.
    EXPECT_NE(states[0]->levelsBox(), nullptr);
    EXPECT_EQ(states[2]->levelsBox(), nullptr);
    EXPECT_EQ(states[2]->transitionBoxes().size(), 1);
    EXPECT_TRUE(states[2]->isEnabled());
    EXPECT_FALSE(states[1]->isEnabled());
    EXPECT_EQ(states[1]->title(), QStringLiteral("State ID 1"));
    // A layout would count as a child too, so the box must have been left without one.
    EXPECT_TRUE(states[1]->children().isEmpty());
}

TEST_F(LombardspkTabGui, DetailsShowTheForcedStateAfterARefreshAndTheDiagramBindsTheSwitches)
{
    TabAlgstructAmbsimLombardspk tab(ps, nullptr, nullptr);
    QStringList titles;
    for (int i = 0; i < tab.tabs()->count(); ++i)
        titles << tab.tabs()->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Main", "Analysis filterbank", "Noise estimation", "Signal selection"}));
    TabAlgstructAmbsimLombardspkSignalselDetails* pDetails = tab.signalsel()->details();
    EXPECT_EQ(pDetails->stateLabel()->text(), QStringLiteral("none"));
    EXPECT_EQ(pDetails->levelLabel()->text(), QStringLiteral("none"));
    // These stores change only the record; the labels follow at the next update request. State 2
    // is the control state without levels, so the pair 2 and 1 also shows that the page displays
    // the fields as stored.
    TovixAlgCoreFieldStore(&ps->psSignalsel->iCurrentState, 2);
    TovixAlgCoreFieldStore(&ps->psSignalsel->iCurrentLevel, 1);
    tab.handleUpdateRequest(QStringLiteral("Signalsel"));
    EXPECT_EQ(pDetails->stateLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(pDetails->levelLabel()->text(), QStringLiteral("1"));

    TabAlgoStructureCommonOverviewGui* o = tab.diagram();
    ASSERT_EQ(o->checkBoxes().size(), 3u);
    // Same order as the diagram's check boxes and push buttons, since the loop pairs them by
    // index.
    T_BOOL* apb[3] = {&ps->psAnalysisFb->bActive, &ps->psNoiseest->bActive, &ps->psSignalsel->bActiveSignalsel};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(o->pushButtons()[size_t(i)]->isEnabled());
        // Comparing with the value read beforehand keeps the check independent of the switch's
        // default. The second click puts the switch back before the layout checks.
        const T_BOOL before = *apb[i];
        o->checkBoxes()[size_t(i)]->click();
        EXPECT_EQ(*apb[i], before ? 0 : 1);
        o->checkBoxes()[size_t(i)]->click();
    }
    for (const int w : {900, 1400})
    {
        SCOPED_TRACE(w);
        // The diagram's page has to be the current one while it is checked; the two sub-pages of
        // the signal selection follow. Faults are collected over all three, so one failure lists
        // everything found at that width.
        tab.tabs()->setCurrentIndex(0);
        QStringList faults = overviewFaultsAt(&tab, w, 600);
        tab.tabs()->setCurrentWidget(tab.signalsel());
        for (int i = 0; i < 2; ++i)
        {
            tab.signalsel()->tabs()->setCurrentIndex(i);
            faults += layoutFaultsAt(&tab, w, 600);
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
    // The loop leaves the second sub-page of the signal selection in front, and that is what the
    // picture shows.
    tab.resize(1200, 700);
    EXPECT_TRUE(tab.grab().save(reviewPicture(QStringLiteral("ambsim_lombard_data_set.png"))));
}

}  // namespace gui_ambsim_lombardspk_tab_test
