// The family tab built for a top with every module on: "Scenario control"
// and "Overview", the overview's pages in their order, the ten blocks with
// their targets and "On" boxes writing each module's bActive, refreshes
// routed by the module path's first section, the processing hooks; with one
// module only, the other blocks disabled and their boxes greyed; nothing
// happens before the tab is built; no layout faults, saved for review.
#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/ambsim/ambsim.h"
#include "gui/ambsim/ambsig_tab.h"
#include "gui/ambsim/ambsim_tab.h"
#include "gui/ambsim/control_tab.h"
#include "gui/ambsim/lombardspk_tab.h"
#include "core/runtime/shared_field.h"
#include <QLabel>
#include "gui/ambsim/small_pages.h"
#include "ambsim_gui_fixture.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"
#include "test_support_gui.h"

namespace gui_ambsim_ambsim_tab_test {

namespace
{

typedef tTovixAlgCoreAmbsim tAmbsim;

const int kF = 64;
const float kFs = 16000.0f;

const char* const kEveryModule =
    "AmbsimFftOrder = 128\n"
    "AmbsimbAmbsigEnabled = 1\nAmbsimbPreprocEnabled = 1\nAmbsimbPostprocEnabled = 1\n"
    "AmbsimbSignalGenerationEnabled = 1\nAmbsimbVsourcesEnabled = 1\nAmbsimiNumVsources = 1\n"
    "AmbsimbCalibrationEnabled = 1\nAmbsimCalibbRoomestEnabled = 1\n"
    "AmbsimCalibbDelayEnabled = 1\nAmbsimCalibbEqualEnabled = 1\n"
    "AmbsimbRenderingEnabled = 1\nAmbsimbSigsplitEnabled = 1\nAmbsimbLombardspkEnabled = 1\n"
    "AmbsimbVideoPlayerEnabled = 1\nAmbsimiNumScenarios = 2\n";

class AmbsimTabGui : public AmbsimGui
{
protected:
    void freeModules() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
        }
        ps = nullptr;
        config.reset();
    }
    tAmbsim* make(const char* pcIni)
    {
        writeFileBytes((dir.path() + "/ambsim.ini").toStdString(), pcIni);
        config.reset(new ScopedConfigPath((dir.path() + "/").toStdString()));
        ps = TovixAlgCoreAmbsimInit(psRoot, nullptr, kF, kFs, 1, 4);
        return ps;
    }
    // The enable byte and module record of each block, in the diagram's order.
    std::vector<std::pair<T_BOOL, void*>> blocks() const
    {
        return {{ps->bAmbsigEnabled, ps->psAmbsig},   {ps->bPreprocEnabled, ps->psPreproc},
                {ps->bVsourcesEnabled, ps->psVsources}, {ps->bLombardspkEnabled, ps->psLombardspk},
                {ps->bVideoPlayerEnabled, ps->psVidplay}, {ps->bSignalGenerationEnabled, ps->psSiggen},
                {ps->bCalibrationEnabled, ps->psCalib}, {ps->bSigsplitEnabled, ps->psSigsplit},
                {ps->bRenderingEnabled, ps->psRendering}, {ps->bPostprocEnabled, ps->psPostproc}};
    }

    tAmbsim* ps = nullptr;
    std::unique_ptr<ScopedConfigPath> config;
};

QStringList tabTitles(const QTabWidget* p)
{
    QStringList titles;
    for (int i = 0; i < p->count(); ++i)
        titles << p->tabText(i);
    return titles;
}

}  // namespace

TEST_F(AmbsimTabGui, EveryModuleOnGivesEveryPageAndBoxesWriteTheSwitches)
{
    ASSERT_NE(make(kEveryModule), nullptr);
    // Modules the core could not build here stay without a page.
    QStringList expected{QStringLiteral("Main")};
    const struct
    {
        T_BOOL bOn;
        const void* pv;
        const char* pcTitle;
    } aPages[] = {{ps->bPreprocEnabled, ps->psPreproc, "Preprocessing"},
                  {ps->bAmbsigEnabled, ps->psAmbsig, "Ambiance signals"},
                  {ps->bSignalGenerationEnabled, ps->psSiggen, "Signal analysis and generation"},
                  {ps->bCalibrationEnabled, ps->psCalib, "Calibration"},
                  {ps->bVsourcesEnabled, ps->psVsources, "Virtual sources"},
                  {ps->bRenderingEnabled, ps->psRendering, "Rendering"},
                  {ps->bSigsplitEnabled, ps->psSigsplit, "Signal splitting"},
                  {ps->bPostprocEnabled, ps->psPostproc, "Post processing"},
                  {ps->bLombardspkEnabled, ps->psLombardspk, "Lombard speaker"},
                  {ps->bVideoPlayerEnabled, ps->psVidplay, "Video player"}};
    int iBuilt = 0;
    for (const auto& p : aPages)
        if (p.bOn && p.pv != nullptr)
        {
            expected << QString::fromLatin1(p.pcTitle);
            ++iBuilt;
        }
    EXPECT_EQ(iBuilt, 10) << "modules the core built";

    TabAlgstructAmbsim tab(ps, nullptr, nullptr);
    EXPECT_EQ(tabTitles(tab.tabs()), (QStringList{"Scenario control", "Overview"}));
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.control());
    TabAlgstructAmbsimOverview* pOverview = tab.overview();
    EXPECT_EQ(tabTitles(pOverview->tabs()), expected);
    EXPECT_EQ(pOverview->tabs()->currentIndex(), 0);

    // Each block: enabled with its switch; its box bound to the module's
    // first byte (bActive) and writing it.
    TabAlgoStructureCommonOverviewGui* o = pOverview->diagram();
    const auto b = blocks();
    ASSERT_EQ(o->pushButtons().size(), b.size());
    ASSERT_EQ(o->checkBoxes().size(), b.size());
    for (size_t i = 0; i < b.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(o->pushButtons()[i]->isEnabled(), b[i].first != 0);
        TovixGuiCommonOverviewCheckBox* pBox = o->checkBoxes()[i];
        if (b[i].first == 0 || b[i].second == nullptr)
        {
            EXPECT_FALSE(pBox->isEnabled());
            continue;
        }
        T_BOOL* pbActive = static_cast<T_BOOL*>(b[i].second);
        ASSERT_TRUE(pBox->isEnabled());
        const T_BOOL before = *pbActive;
        pBox->click();
        EXPECT_EQ(*pbActive, before ? 0 : 1);
        pBox->click();
        EXPECT_EQ(*pbActive, before);
    }
    // The video player's block shows its page.
    if (pOverview->vidplayPage() != nullptr)
    {
        o->pushButtons()[4]->click();
        EXPECT_EQ(pOverview->tabs()->currentWidget(), pOverview->vidplayPage());
    }
    for (const int w : {800, 950, 1100, 1600})
    {
        SCOPED_TRACE(w);
        for (QWidget* pPage : {static_cast<QWidget*>(tab.control()), static_cast<QWidget*>(o)})
        {
            tab.tabs()->setCurrentWidget(pPage == o ? static_cast<QWidget*>(pOverview) : pPage);
            pOverview->tabs()->setCurrentIndex(0);
            const QStringList faults = pPage == o ? overviewFaultsAt(&tab, w, 560) : layoutFaultsAt(&tab, w, 560);
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        }
    }
    tab.resize(1600, 800);
    tab.tabs()->setCurrentWidget(pOverview);
    pOverview->tabs()->setCurrentIndex(0);
    EXPECT_TRUE(tab.grab().save(reviewPicture(QStringLiteral("ambsim_family_overview.png"))));
    tab.tabs()->setCurrentWidget(tab.control());
    EXPECT_TRUE(tab.grab().save(reviewPicture(QStringLiteral("ambsim_family_control.png"))));
}

// A refresh reaches the control page always and, by its first section, only
// the module page it names (with the rest of the path); processing start and
// stop lock and free the reference reader's file selection.
TEST_F(AmbsimTabGui, RefreshesReachThePageTheyNameAndHooksReachTheControl)
{
    ASSERT_NE(make(kEveryModule), nullptr);
    ASSERT_NE(ps->psAmbsig, nullptr);
    TabAlgstructAmbsim tab(ps, nullptr, nullptr);
    TabAlgstructAmbsimControl* pControl = tab.control();
    const int iRows = pControl->infoList()->topLevelItemCount();
    // A module page's refresh adds no state row; the top's does.
    tab.handleUpdateRequest(QStringLiteral("Siggen.Noisegen"));
    EXPECT_EQ(pControl->infoList()->topLevelItemCount(), iRows);
    tab.handleUpdateRequest(QStringLiteral("Rendering"));
    EXPECT_EQ(pControl->infoList()->topLevelItemCount(), iRows);
    tab.handleUpdateRequest(QStringLiteral("Ambsim"));
    EXPECT_EQ(pControl->infoList()->topLevelItemCount(), iRows + 1);
    tab.handleUpdateRequest(QString());
    EXPECT_EQ(pControl->infoList()->topLevelItemCount(), iRows + 2);

    // The Lombard speaker's details show a refresh that reached them: only
    // paths naming the Lombard speaker (or none) do.
    TabAlgstructAmbsimLombardspk* pLombard = tab.overview()->lombardspkPage();
    ASSERT_NE(pLombard, nullptr);
    ASSERT_NE(pLombard->signalsel(), nullptr);
    QLabel* pState = pLombard->signalsel()->details()->stateLabel();
    // The empty path above reached them already.
    EXPECT_EQ(pState->text(), QStringLiteral("0"));
    TovixAlgCoreFieldStore(&ps->psLombardspk->psSignalsel->iCurrentState, 7);
    for (const char* pc : {"Siggen", "Siggen.Noisegen", "Rendering", "Ambsig", "Calib", "Vidplay", "Ambsim"})
    {
        tab.handleUpdateRequest(QString::fromLatin1(pc));
        EXPECT_EQ(pState->text(), QStringLiteral("0")) << pc;
    }
    tab.handleUpdateRequest(QStringLiteral("Lombardspk.Signalsel"));
    EXPECT_EQ(pState->text(), QStringLiteral("7"));
    TovixAlgCoreFieldStore(&ps->psLombardspk->psSignalsel->iCurrentState, 3);
    tab.handleUpdateRequest(QString());
    EXPECT_EQ(pState->text(), QStringLiteral("3"));

    EXPECT_FALSE(pControl->processingRunning());
    tab.startProcessing();
    EXPECT_TRUE(pControl->processingRunning());
    EXPECT_TRUE(pControl->stopButton()->isEnabled());
    tab.stopProcessing();
    EXPECT_FALSE(pControl->processingRunning());
    EXPECT_FALSE(pControl->stopButton()->isEnabled());
}

// The player's last state sets "Start" and "Stop" (a refresh of "Ambsig"),
// by whether the operator stopped the scene and whether processing runs;
// "loading failed" and "playback started" leave them as they are.
TEST_F(AmbsimTabGui, PlayerStatesSetStartAndStop)
{
    ASSERT_NE(make(kEveryModule), nullptr);
    ASSERT_NE(ps->psAmbsig, nullptr);
    TabAlgstructAmbsim tab(ps, nullptr, nullptr);
    TabAlgstructAmbsimControl* pControl = tab.control();
    tab.startProcessing();
    EXPECT_FALSE(pControl->startButton()->isEnabled());
    EXPECT_TRUE(pControl->stopButton()->isEnabled());
    struct Step
    {
        int iState;  // -1: processing stops
        bool bStart, bStop, bOperator;
    };
    const Step steps[] = {{3, true, false, false}, {0, false, true, false}, {5, true, false, true},
                          {1, true, false, true},  {0, true, false, true},  {7, true, false, false},
                          {1, false, true, false}, {6, false, true, false}, {2, false, true, false},
                          {4, true, false, false}, {-1, false, false, false}, {4, false, false, false}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.iState);
        if (s.iState < 0)
            tab.stopProcessing();
        else
        {
            TovixAlgCoreFieldStore(&ps->psAmbsig->iLspReaderState, s.iState);
            tab.handleUpdateRequest(QStringLiteral("Ambsig"));
        }
        EXPECT_EQ(pControl->startButton()->isEnabled(), s.bStart);
        EXPECT_EQ(pControl->stopButton()->isEnabled(), s.bStop);
        EXPECT_EQ(pControl->stoppedByOperator(), s.bOperator);
    }
    // The operator's Stop and Start, remembered for the next states.
    pControl->stopScenario();
    EXPECT_TRUE(pControl->stoppedByOperator());
    pControl->startScenario();
    EXPECT_FALSE(pControl->stoppedByOperator());
}

// Only the ambiance signals: "Main" and its page; the other blocks are
// disabled and their boxes greyed.  A tab without a top does nothing.
TEST_F(AmbsimTabGui, OneModuleLeavesTheOtherBlocksDisabledAndAnUnbuiltTabIsInert)
{
    ASSERT_NE(make("AmbsimFftOrder = 128\nAmbsimbAmbsigEnabled = 1\n"), nullptr);
    TabAlgstructAmbsim tab(ps, nullptr, nullptr);
    EXPECT_EQ(tabTitles(tab.overview()->tabs()), (QStringList{"Main", "Ambiance signals"}));
    TabAlgoStructureCommonOverviewGui* o = tab.overview()->diagram();
    for (size_t i = 0; i < o->pushButtons().size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(o->pushButtons()[i]->isEnabled(), i == 0);
        EXPECT_EQ(o->checkBoxes()[i]->isEnabled(), i == 0);
    }
    // Clicking a disabled block changes nothing.
    o->pushButtons()[3]->click();
    EXPECT_EQ(tab.overview()->tabs()->currentIndex(), 0);

    TabAlgstructAmbsim none(nullptr, nullptr, nullptr);
    none.handleUpdateRequest(QString());
    none.startProcessing();
    none.stopProcessing();
    EXPECT_EQ(none.tabs(), nullptr);
}

}  // namespace gui_ambsim_ambsim_tab_test
