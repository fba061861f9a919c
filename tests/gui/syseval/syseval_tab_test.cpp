// Family tab of the system evaluation: pages for each combination of the
// evaluations, the diagram's blocks and "On" boxes bound to the modules, the
// selection slots, refresh routing, the control page's buttons through a
// whole preparation and run, and the layout at two widths.

#include "gui/syseval/syseval_tab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "core/ambsim/ambsim.h"
#include "core/common/sigsel.h"
#include "core/runtime/shared_field.h"
#include "core/syseval/comsys.h"
#include "core/syseval/comsys_dtmf.h"
#include "core/syseval/spchcomsys.h"
#include "gui/common/sigsel.h"
#include "gui/syseval/syseval_pages.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"
#include "syseval_gui_fixture.h"
#include "test_support_gui.h"

namespace
{

const char kSysevalBoth[] = "Syseval bSpchcomsysEvalEnabled = true\r\nSyseval bComsysEvalEnabled = true\r\n";

QStringList sysevalTitles(QTabWidget* p)
{
    QStringList list;
    for (int i = 0; i < p->count(); ++i)
        list << p->tabText(i);
    return list;
}

// The diagram's block and box of one place, by the order they were added:
// 3 input selections, the converter down, the evaluation, the converter up,
// the loudspeaker selection, then the phone row's 5 blocks.
enum
{
    kBlockStdMic,
    kBlockAuxMic,
    kBlockStdLsp,
    kBlockSrcDown,
    kBlockSpch,
    kBlockSrcUp,
    kBlockAuxLsp,
    kBlockPhoneDown,
    kBlockSrcComsysDown,
    kBlockComsys,
    kBlockSrcComsysUp,
    kBlockPhoneUp,
    kSysevalBlocks
};

class SysevalTabTest : public SysevalGuiTest
{
};

// The tabs and blocks of each combination: both off only "Main" with every
// block disabled; the communication evaluation alone its two tabs with the
// upper blocks disabled and their boxes unbound; both on every tab, the
// selection tab with its four pages; no playback: no "Playback" page and a
// disabled block.
TEST_F(SysevalTabTest, PagesAndBlocksFollowTheEvaluations)
{
    struct Case
    {
        const char* pcName;
        std::string syseval, comsys;
        QStringList titles;
        std::vector<bool> enabled;  // per block
    };
    const Case cases[] = {
        {"both off", "", "", {"Main"}, std::vector<bool>(kSysevalBlocks, false)},
        {"communication only",
         "Syseval bComsysEvalEnabled = true\r\n",
         "",
         {"Main", "Communication system evaluation", "Com. sys. input signal selection"},
         {false, false, false, false, false, false, false, true, false, true, false, false}},
        {"both",
         kSysevalBoth,
         "",
         {"Main", "Speech communication system evaluation", "Signal selection", "Communication system evaluation",
          "Com. sys. input signal selection"},
         {true, true, true, false, true, false, true, true, false, true, false, false}},
        {"both, no playback",
         kSysevalBoth,
         "bPlayEnabled = false\r\n",
         {"Main", "Speech communication system evaluation", "Signal selection", "Communication system evaluation",
          "Com. sys. input signal selection"},
         {true, true, true, false, true, false, true, true, false, true, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        ASSERT_NE(make(c.syseval, "", c.comsys), nullptr);
        TabAlgoStructureTovixSysEval tab(ps, nullptr, nullptr);
        EXPECT_EQ(sysevalTitles(tab.tabs()).join("|").toStdString(), c.titles.join("|").toStdString());
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
        const auto& blocks = tab.overview()->pushButtons();
        const auto& boxes = tab.overview()->checkBoxes();
        ASSERT_EQ(blocks.size(), size_t(kSysevalBlocks));
        ASSERT_EQ(boxes.size(), size_t(kSysevalBlocks));
        for (int i = 0; i < kSysevalBlocks; i++)
        {
            EXPECT_EQ(blocks[size_t(i)]->isEnabled(), bool(c.enabled[size_t(i)])) << "block " << i;
            EXPECT_EQ(boxes[size_t(i)]->isEnabled(), bool(c.enabled[size_t(i)])) << "box " << i;
        }
        if (tab.sigselTab() != nullptr)
        {
            EXPECT_EQ(sysevalTitles(tab.sigselTab()->tabs()).join("|").toStdString(),
                      "Standard microphone input signals for Spchcomsys|Auxiliary microphone input signals for "
                      "Spchcomsys|Standard loudspeaker input signals for Spchcomsys|Auxiliary loudspeaker output "
                      "signals for Spchcomsys");
        }
        if (tab.comsysTab() != nullptr)
        {
            const bool bPlay = ps->psComsys->bPlayEnabled != 0;
            EXPECT_EQ(sysevalTitles(tab.comsysTab()->tabs()).join("|").toStdString(),
                      bPlay ? "Main|Playback" : "Main");
            const auto& comsysBlocks = tab.comsysTab()->overview()->pushButtons();
            ASSERT_EQ(comsysBlocks.size(), 3u);
            EXPECT_TRUE(comsysBlocks[0]->isEnabled());
            EXPECT_EQ(comsysBlocks[1]->isEnabled(), bPlay);
            EXPECT_EQ(comsysBlocks[1]->pTargetPage, static_cast<QWidget*>(tab.comsysTab()->playPage()));
            if (bPlay)
            {
                EXPECT_EQ(sysevalTitles(tab.comsysTab()->playPage()->tabs()).join("|").toStdString(),
                          "Wave raeder|Mix matrix");
            }
        }
        // Refresh paths of every kind change nothing and do not crash.
        for (const char* pcPath : {"", "Spchcomsyseval", "Comsys", "Comsys.x", "Other"})
            tab.handleUpdateRequest(QString::fromLatin1(pcPath));
    }
}

// The "On" boxes write the bound bytes; the blocks switch to their pages,
// the selection blocks to their own selection's page.
TEST_F(SysevalTabTest, BoxesWriteTheModulesAndBlocksSwitchPages)
{
    ASSERT_NE(make(kSysevalBoth, ""), nullptr);
    TabAlgoStructureTovixSysEval tab(ps, nullptr, nullptr);
    tab.resize(1000, 600);
    tab.show();
    const auto& blocks = tab.overview()->pushButtons();
    const auto& boxes = tab.overview()->checkBoxes();
    struct Bound
    {
        int iBlock;
        T_BOOL* pbFlag;
    };
    const Bound bound[] = {
        {kBlockStdMic, &ps->psSigselStdMic->bActive},     {kBlockAuxMic, &ps->psSigselAuxMic->bActive},
        {kBlockStdLsp, &ps->psSigselStdLsp->bActive},     {kBlockSpch, &ps->psSpchcomsys->bActive},
        {kBlockAuxLsp, &ps->psSigselAuxLsp->bActive},     {kBlockPhoneDown, &ps->psSigselPhoneDown->bActive},
        {kBlockComsys, &ps->psComsys->bActive},
    };
    for (const Bound& b : bound)
    {
        SCOPED_TRACE(b.iBlock);
        QCheckBox* pBox = boxes[size_t(b.iBlock)];
        ASSERT_EQ(pBox->isChecked(), TovixAlgCoreFieldLoad(b.pbFlag) != 0);
        const bool bWas = pBox->isChecked();
        pBox->click();
        EXPECT_EQ(TovixAlgCoreFieldLoad(b.pbFlag) != 0, !bWas);
        pBox->click();
        EXPECT_EQ(TovixAlgCoreFieldLoad(b.pbFlag) != 0, bWas);
    }
    // A call state switching the communication evaluation shows after the
    // refresh it posts.
    TovixAlgCoreFieldStore(&ps->psComsys->psDtmf->bActive, T_BOOL(1));
    tab.handleUpdateRequest(QStringLiteral("Comsys"));
    EXPECT_TRUE(tab.comsysTab()->overview()->checkBoxes()[0]->isChecked());
    TovixAlgCoreFieldStore(&ps->psComsys->psDtmf->bActive, T_BOOL(0));
    tab.handleUpdateRequest(QStringLiteral("Comsys"));
    EXPECT_FALSE(tab.comsysTab()->overview()->checkBoxes()[0]->isChecked());

    struct Target
    {
        int iBlock;
        QWidget* pPage;
        QWidget* pSubPage;
    };
    const Target targets[] = {
        {kBlockStdMic, tab.sigselTab(), tab.sigselTab()->page(0)},
        {kBlockAuxMic, tab.sigselTab(), tab.sigselTab()->page(1)},
        {kBlockStdLsp, tab.sigselTab(), tab.sigselTab()->page(2)},
        {kBlockAuxLsp, tab.sigselTab(), tab.sigselTab()->page(3)},
        {kBlockSpch, tab.spchcomsysTab(), nullptr},
        {kBlockComsys, tab.comsysTab(), nullptr},
        {kBlockPhoneDown, tab.phoneDownTab(), nullptr},
    };
    for (const Target& t : targets)
    {
        SCOPED_TRACE(t.iBlock);
        tab.tabs()->setCurrentWidget(tab.overview());
        QTest::mouseClick(blocks[size_t(t.iBlock)], Qt::LeftButton);
        EXPECT_EQ(tab.tabs()->currentWidget(), t.pPage);
        if (t.pSubPage != nullptr)
        {
            EXPECT_EQ(tab.sigselTab()->tabs()->currentWidget(), t.pSubPage);
        }
    }
    // The selection pages carry their own names.
    EXPECT_EQ(tab.sigselTab()->page(3)->groups().size(), 1);
}

// The control page through one test, the evaluation waiting for the
// buttons: Preparation while it waits for a preparation, nothing while it
// prepares, Run once the evaluated side reports ready, nothing while it
// runs.  Without a job pool the jobs run at once.  The tree holds the test
// with both scenarios.
TEST_F(SysevalTabTest, ControlPageFollowsTheEvaluationState)
{
    ASSERT_NE(make(kSysevalBoth, "Spchcomsyseval iProceedProcessing = 1\r\nSpchcomsyseval bHtmlOutputEnabled = false\r\n"),
              nullptr);
    tTovixAlgCoreSysevalSpchcomsys* psSpch = ps->psSpchcomsys;
    ASSERT_NE(psSpch, nullptr);
    TabAlgoStructureTovixSysEval tab(ps, nullptr, nullptr);
    ASSERT_NE(tab.spchcomsysTab(), nullptr);
    EXPECT_EQ(sysevalTitles(tab.spchcomsysTab()->tabs()).join("|").toStdString(), "Evaluation control|Overview");
    TabAlgstructSysEvalSpchcomsysControl* c = tab.spchcomsysTab()->controlPage();

    QTreeWidget* t = c->evaluationTree();
    ASSERT_EQ(t->topLevelItemCount(), 1);
    EXPECT_EQ(t->topLevelItem(0)->text(0), QStringLiteral("SNR"));
    EXPECT_EQ(t->topLevelItem(0)->checkState(1), Qt::Unchecked);
    ASSERT_EQ(t->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(t->topLevelItem(0)->child(0)->text(0), QStringLiteral("Kitchen"));
    EXPECT_EQ(t->topLevelItem(0)->child(1)->text(0), QStringLiteral("Motorway"));
    EXPECT_EQ(c->inputTree()->topLevelItemCount(), 0);
    EXPECT_FALSE(c->startButton()->isEnabled());
    EXPECT_FALSE(c->stopButton()->isEnabled());

    struct Case
    {
        int iState;
        bool bPrep, bRun;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, false}, {3, false, true},
                          {4, false, false}, {8, false, false}, {9, false, false}};
    for (const Case& k : cases)
    {
        TovixAlgCoreFieldStore(&psSpch->iEvaluationState, k.iState);
        tab.handleUpdateRequest(QStringLiteral("Spchcomsyseval"));
        EXPECT_EQ(c->preparationButton()->isEnabled(), k.bPrep) << k.iState;
        EXPECT_EQ(c->runButton()->isEnabled(), k.bRun) << k.iState;
    }

    TovixAlgCoreFieldStore(&psSpch->iEvaluationState, int(TOVIX_SPCHCOMSYS_READY_FOR_PREP));
    tab.handleUpdateRequest(QStringLiteral("Spchcomsyseval"));
    c->preparationButton()->click();
    EXPECT_EQ(TovixAlgCoreFieldLoad(&psSpch->iEvaluationState), int(TOVIX_SPCHCOMSYS_PREPARATION));
    EXPECT_FALSE(c->preparationButton()->isEnabled());
    EXPECT_FALSE(c->runButton()->isEnabled());
    // The evaluated side reports "ready to start".
    TovixAlgCoreFieldStore(&psSpch->iEvaluationState, int(TOVIX_SPCHCOMSYS_READY_TO_START));
    tab.handleUpdateRequest(QStringLiteral("Spchcomsyseval"));
    ASSERT_TRUE(c->runButton()->isEnabled());
    c->runButton()->click();
    EXPECT_EQ(TovixAlgCoreFieldLoad(&psSpch->iEvaluationState), int(TOVIX_SPCHCOMSYS_RUNNING));
    tab.handleUpdateRequest(QStringLiteral("Spchcomsyseval"));
    EXPECT_FALSE(c->preparationButton()->isEnabled());
    EXPECT_FALSE(c->runButton()->isEnabled());
}

// The evaluated system's side as a test stands it in: answers "scene ready"
// by reporting "ready to start", counts the runs.
struct SysevalTabSide
{
    tTovixAlgCoreSysevalSpchcomsysExternalControl sControl;
    tTovixAlgCoreSysevalSpchcomsys* ps = nullptr;
    int iReady = 0, iRuns = 0;
};
void sysevalTabSideReady(void* pv, int)
{
    SysevalTabSide* p = static_cast<SysevalTabSide*>(pv);
    p->iReady++;
    TovixAlgCoreFieldStore(&p->ps->iEvaluationState, int(TOVIX_SPCHCOMSYS_READY_TO_START));
}
void sysevalTabSideRun(void* pv, int)
{
    static_cast<SysevalTabSide*>(pv)->iRuns++;
}

// One test driven from the control page with the evaluated side attached:
// the scene becomes ready for preparation, Preparation prepares it (the
// side is told and reports ready), Run runs the scene and the side.
TEST_F(SysevalTabTest, ControlPageDrivesATestWithTheEvaluatedSide)
{
    ASSERT_NE(make(kSysevalBoth, "Spchcomsyseval iProceedProcessing = 1\r\nSpchcomsyseval bHtmlOutputEnabled = false\r\n"),
              nullptr);
    tTovixAlgCoreSysevalSpchcomsys* psSpch = ps->psSpchcomsys;
    ASSERT_NE(psSpch, nullptr);
    SysevalTabSide side;
    side.ps = psSpch;
    side.sControl = {1, sysevalTabSideReady, sysevalTabSideRun, &side};
    psSpch->psExternalControl = &side.sControl;
    TabAlgoStructureTovixSysEval tab(ps, nullptr, nullptr);
    TabAlgstructSysEvalSpchcomsysControl* c = tab.spchcomsysTab()->controlPage();

    ASSERT_EQ(TovixAlgCoreAmbsimPauseAndReinit(psAmbsim, 1), 0);
    tab.handleUpdateRequest(QStringLiteral("Spchcomsyseval"));
    EXPECT_EQ(TovixAlgCoreFieldLoad(&psSpch->iEvaluationState), int(TOVIX_SPCHCOMSYS_READY_FOR_PREP));
    ASSERT_TRUE(c->preparationButton()->isEnabled());
    EXPECT_EQ(side.iReady, 0);  // nothing prepared before the button

    c->preparationButton()->click();
    EXPECT_EQ(side.iReady, 1);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&psAmbsim->iControlState), 3);  // scene ready for running
    tab.handleUpdateRequest(QStringLiteral("Spchcomsyseval"));
    EXPECT_FALSE(c->preparationButton()->isEnabled());
    ASSERT_TRUE(c->runButton()->isEnabled());

    c->runButton()->click();
    EXPECT_EQ(side.iRuns, 1);
    EXPECT_EQ(TovixAlgCoreFieldLoad(&psSpch->iEvaluationState), int(TOVIX_SPCHCOMSYS_RUNNING));
    tab.handleUpdateRequest(QStringLiteral("Spchcomsyseval"));
    EXPECT_FALSE(c->runButton()->isEnabled());
    psSpch->psExternalControl = nullptr;
}

// Nothing clipped or overlapping at the widths the block diagrams are made
// for (1100 and 1600 px) on every page that has
// something to show; the diagrams' labels a line apart; review pictures.
TEST_F(SysevalTabTest, LayoutAtTwoWidths)
{
    ASSERT_NE(make(kSysevalBoth, ""), nullptr);
    TabAlgoStructureTovixSysEval tab(ps, nullptr, nullptr);
    for (const QSize size : {QSize(1100, 700), QSize(1600, 700)})
    {
        SCOPED_TRACE(size.width());
        struct Page
        {
            const char* pcName;
            QWidget* pPage;
            QTabWidget* pTabs;
        };
        const Page pages[] = {
            {"main", tab.overview(), tab.tabs()},
            {"control", tab.spchcomsysTab(), tab.tabs()},
            {"comsys", tab.comsysTab(), tab.tabs()},
            {"phone_down", tab.phoneDownTab(), tab.tabs()},
        };
        for (const Page& p : pages)
        {
            SCOPED_TRACE(p.pcName);
            p.pTabs->setCurrentWidget(p.pPage);
            const QStringList faults = layoutFaultsAt(&tab, size.width(), size.height());
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
            tab.grab().save(reviewPicture(QStringLiteral("syseval_%1_%2.png").arg(p.pcName).arg(size.width())));
        }
        tab.tabs()->setCurrentWidget(tab.overview());
        const QStringList diagram = overviewFaultsAt(&tab, size.width(), size.height());
        EXPECT_TRUE(diagram.isEmpty()) << diagram.join(QStringLiteral("; ")).toStdString();
        tab.tabs()->setCurrentWidget(tab.comsysTab());
        const QStringList comsysDiagram = overviewFaultsAt(&tab, size.width(), size.height());
        EXPECT_TRUE(comsysDiagram.isEmpty()) << comsysDiagram.join(QStringLiteral("; ")).toStdString();
    }
}

}  // namespace
