// Family tab of the system simulation: the pages of the children that
// exist, the block diagram's blocks and "On" boxes against the diagram's
// table (texts, positions, enabled, pages, bound flags), a box switching its
// child, the refresh routing, and the diagram drawn whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QResizeEvent>
#include <QTabWidget>

#include <string>
#include <vector>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/overview_page.h"
#include "core/syssim/syssim.h"
#include "core_root_fixture.h"
#include "gui/common/wavreader.h"
#include "gui/syssim/sonar/sonar_tab.h"
#include "gui/syssim/syssim_tab.h"
#include "overview_layout_checks.h"
#include "syssim_gui_fixture.h"
#include "test_support_gui.h"

namespace gui_syssim_syssim_tab_test {

// A child page that records the refresh paths it gets.
class RecordingPage : public TovixWidget
{
    Q_OBJECT
public:
    // The owner is handed to the base class twice and the name stays empty, because the tests
    // reach the page through the pointer the factory keeps and never by name.
    explicit RecordingPage(TovixWidget* pOwner) : TovixWidget(pOwner, pOwner, QString()) {}
    QStringList paths;
    int iStarts = 0, iStops = 0;
public slots:
    // Every call is appended, also one with an empty path, so a refresh of everything shows up as
    // an "" entry and can be told from no call at all.
    void handleUpdateRequest(const QString& qPath) { paths << qPath; }
    void startProcessing() { ++iStarts; }
    void stopProcessing() { ++iStops; }
};

namespace
{

typedef tTovixAlgCoreSyssim tSs;

// The titles come in tab order, so comparing the list checks the order and the number of the pages
// as well as their names.
QStringList titles(QTabWidget* p)
{
    QStringList list;
    for (int i = 0; i < p->count(); ++i)
        list << p->tabText(i);
    return list;
}

class SyssimTabTest : public CoreRootTest
{
protected:
    // The child factories are static and outlive a test, and the ones set here capture test locals
    // by reference. Each is reset to null so that a later test cannot call a lambda whose
    // variables are gone.
    void TearDown() override
    {
        for (int c = 0; c < TabAlgstructSyssim::ChildCount; ++c)
            TabAlgstructSyssim::setChildFactory(TabAlgstructSyssim::Child(c), nullptr);
        CoreRootTest::TearDown();
    }
    // Counts as in the parameter-object tests.
    tSs* make(const std::string& text)
    {
        // The file has to be written before the init call below, which takes the module's settings
        // from it.
        writeConfigFile("syssim.ini", text);
        // The caller owns the result: it checks it for null and frees it with
        // TovixAlgCoreSyssimFree once no tab uses it any more.
        return TovixAlgCoreSyssimInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 1, 1, 1, 2, 2, 1, 1, 2, 1, 2);
    }
};

// Everything but the passthrough (which the converter switches off).
const char kEverything[] =
    "SysSimulationActive = 1\nSigselStdAuxLspInEnabled = 1\nSigselExtLspInEnabled = 1\nLocalSourceEnabled = 1\n"
    "LocalSourceEqEnabled = 1\nSimMicEnabled = 1\nSimHpEnabled = 1\nSigselMicOutEnabled = 1\n"
    "SigselHpOutEnabled = 1\nTimerEnabled = 1\nSigselMedInEnabled = 1\nSigselMedOutEnabled = 1\n"
    "SrcMedicalEnabled = 1\nSimMedicalEnabled = 1\nSigselHydInEnabled = 1\nSigselProjOutEnabled = 1\n"
    "SrcSonarEnabled = 1\nSimSonarEnabled = 1\n";

typedef DiagramBlock<tSs> Block;

// The rows stand in the order of the overview's push buttons and check boxes, and the tests pick
// boxes by row number (2, 6, 16, 17), so a row inserted or moved here shifts those numbers too.
// Each sample rate converter has two rows with the same page and enable flag, one bound to
// bActiveDown and one to bActiveUp. The passthrough has no child: its box is bound to the enable
// flag itself, and the expected flag is null as soon as that is 0.
std::vector<Block> table()
{
    return {
        {"Signal\nselection", "Sigsel lsp", 0, 0, 3, &tSs::bSigselStdAuxLspInEnabled,
         [](tSs* p) { return switchOf(p->psSigselStdAuxLspIn); }},
        {"Signal\nselection", "Sigsel act ext.", 0, 4, 1, &tSs::bSigselExtLspInEnabled,
         [](tSs* p) { return switchOf(p->psSigselExtLspIn); }},
        {"Acoustic\nsimulation\nof\nmicrophones", "Simulation mic.", 4, 0, 3, &tSs::bSimMicEnabled,
         [](tSs* p) { return switchOf(p->psSimMic); }},
        {"Signal\nselection", "Sigsel mic.", 8, 0, 5, &tSs::bSigselMicOutEnabled,
         [](tSs* p) { return switchOf(p->psSigselMicOut); }},
        {"Local\nsource", "Local source", 0, 6, 1, &tSs::bLocalSourceEnabled,
         [](tSs* p) { return switchOf(p->psWavreaderLocSource); }},
        {"Equalizer", "Local source EQ", 2, 6, 1, &tSs::bLocalSourceEqEnabled,
         [](tSs* p) { return switchOf(p->psEqualizerLocSource); }},
        {"Acoustic\nsimulation\nof\nheadphones", "Simulation headph.", 4, 4, 3, &tSs::bSimHpEnabled,
         [](tSs* p) { return switchOf(p->psSimHp); }},
        {"Signal\nselection", "Sigsel headph.", 8, 6, 1, &tSs::bSigselHpOutEnabled,
         [](tSs* p) { return switchOf(p->psSigselHpOut); }},
        {"Signal\nselection", "Sigsel med. out.", 0, 8, 1, &tSs::bSigselMedOutEnabled,
         [](tSs* p) { return switchOf(p->psSigselMedOut); }},
        {"Sample rate\nconversion", "SRC med.", 2, 8, 1, &tSs::bSrcMedicalEnabled,
         [](tSs* p) { return p->psSrcMedical != nullptr ? &p->psSrcMedical->bActiveDown : nullptr; }},
        {"Medical\nsys. sim.", "Simulation med.", 4, 8, 1, &tSs::bSimMedicalEnabled,
         [](tSs* p) { return switchOf(p->psSimMedical); }},
        {"Sample rate\nconversion", "SRC med.", 6, 8, 1, &tSs::bSrcMedicalEnabled,
         [](tSs* p) { return p->psSrcMedical != nullptr ? &p->psSrcMedical->bActiveUp : nullptr; }},
        {"Signal\nselection", "Sigsel med. in.", 8, 8, 1, &tSs::bSigselMedInEnabled,
         [](tSs* p) { return switchOf(p->psSigselMedIn); }},
        {"Signal\nselection", "Sigsel Projector", 0, 10, 3, &tSs::bSigselProjOutEnabled,
         [](tSs* p) { return switchOf(p->psSigselProjOut); }},
        {"Sample rate\nconversion", "SRC sonar", 2, 10, 1, &tSs::bSrcSonarEnabled,
         [](tSs* p) { return p->psSrcSonar != nullptr ? &p->psSrcSonar->bActiveDown : nullptr; }},
        {"Sonar\nsys. sim.", "Simulation sonar", 4, 10, 1, &tSs::bSimSonarEnabled,
         [](tSs* p) { return switchOf(p->psSimSonar); }},
        {"Direct\npassthrough", "", 4, 12, 1, &tSs::bSonarPassthroughEnabled,
         [](tSs* p) { return p->bSonarPassthroughEnabled ? &p->bSonarPassthroughEnabled : nullptr; }},
        {"Sample rate\nconversion", "SRC sonar", 6, 10, 1, &tSs::bSrcSonarEnabled,
         [](tSs* p) { return p->psSrcSonar != nullptr ? &p->psSrcSonar->bActiveUp : nullptr; }},
        {"Signal\nselection", "Sigsel hydroph.", 8, 10, 3, &tSs::bSigselHydInEnabled,
         [](tSs* p) { return switchOf(p->psSigselHydIn); }},
    };
}

// Supplies the table and the tab's own widgets to the template. The tab must be built already,
// since the template looks page titles up in tabs().
void expectDiagramAsTable(TabAlgstructSyssim& tab, tSs* ps)
{
    expectDiagramAsTable(tab.overview(), tab.tabs(), ps, table());
}

TEST_F(SyssimTabTest, EveryChildGetsItsPageBlockAndBox)
{
    // With these switches 19 blocks lead to 16 child pages: the passthrough has none and each of
    // the two converters shares one page between two blocks. "Main" makes it 17 titles.
    tSs* ps = make(kEverything);
    ASSERT_NE(ps, nullptr);
    {
        // The tab lives in its own block so that it is destroyed before the module is freed; its
        // boxes point at flags inside that module.
        TabAlgstructSyssim tab(ps, nullptr, nullptr);
        // The pages have an order of their own, which is not that of the diagram's rows; for
        // example "Local source" is the third child page but the fifth block.
        EXPECT_EQ(titles(tab.tabs()),
                  (QStringList{"Main", "Sigsel lsp", "Sigsel act ext.", "Local source", "Local source EQ",
                               "Simulation mic.", "Simulation headph.", "Sigsel mic.", "Sigsel headph.",
                               "Sigsel med. out.", "Sigsel med. in.", "SRC med.", "Simulation med.",
                               "Sigsel Projector", "Sigsel hydroph.", "SRC sonar", "Simulation sonar"}));
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
        // This also covers a row that is off: the passthrough is not enabled here, so its block
        // and its box must both be disabled and the box must have no flag.
        expectDiagramAsTable(tab, ps);
        // The sonar simulation's own page, on the live module.
        EXPECT_NE(qobject_cast<TabAlgstructSyssimSonar*>(tab.childPage(TabAlgstructSyssim::ChildSimSonar)), nullptr);
        // The microphone simulation's box switches the module.
        TovixGuiCommonOverviewCheckBox* pBox = tab.overview()->checkBoxes()[2];
        // The value before the click is kept because the test makes no assumption about the
        // module's starting state; the first click has to change it and the second has to bring it
        // back.
        const T_BOOL bBefore = ps->psSimMic->bActive;
        pBox->click();
        EXPECT_NE(ps->psSimMic->bActive, bBefore);
        pBox->click();
        EXPECT_EQ(ps->psSimMic->bActive, bBefore);
        // The sonar converter's right box is its up flag.
        tab.overview()->checkBoxes()[17]->click();
        // Row 17 is the second "SRC sonar" row, at x = 6; row 14 is the down flag of the same
        // converter. One click must leave 0, so the flag is expected to start switched on.
        EXPECT_EQ(ps->psSrcSonar->bActiveUp, 0);
        // The diagram is checked at a narrow and a wide size, both 700 high, since a layout that
        // fits at one width can overlap or cut texts at the other.
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            // The helper returns one text per fault, so an empty list is a pass and the joined
            // list becomes the failure message.
            const QStringList faults = overviewFaultsAt(&tab, iWidth, 700);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QStringList elided = elidedTexts(*tab.overview());
            EXPECT_TRUE(elided.isEmpty()) << elided.join("\n").toStdString();
            // The picture is there to be looked at; whether it could be saved does not decide the
            // test.
            tab.grab().save(reviewPicture(QStringLiteral("syssim_family_tab_%1.png").arg(iWidth)));
        }
    }
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

TEST_F(SyssimTabTest, PassthroughBlockOpensNothingAndItsBoxSwitchesThePassthrough)
{
    // The sonar converter stays out of this file because it would switch the passthrough off
    // again.
    tSs* ps = make("SigselProjOutEnabled = 1\nSonarPassthroughEnabled = 1\n");
    ASSERT_NE(ps, nullptr);
    {
        TabAlgstructSyssim tab(ps, nullptr, nullptr);
        EXPECT_EQ(titles(tab.tabs()), (QStringList{"Main", "Sigsel Projector"}));
        // The comparison has to come before the click: once the passthrough flag is 0, the table
        // expects a disabled block and a null flag for row 16.
        expectDiagramAsTable(tab, ps);
        tab.overview()->checkBoxes()[16]->click();
        // No separate active flag exists for this block, so unticking the box clears the enable
        // flag.
        EXPECT_EQ(ps->bSonarPassthroughEnabled, 0);
    }
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

// Only the headphone simulation: its page comes from the factory and gets
// the refresh paths that name it (the rest of the path), or every one when
// the path is empty; the processing hooks reach it.
TEST_F(SyssimTabTest, RefreshPathsReachTheChildTheyName)
{
    RecordingPage* pPage = nullptr;
    // The factory is set before the tab is constructed, because without deferral the constructor
    // already builds the pages. It receives the child's module as an untyped pointer and the
    // widget that is to own the page.
    TabAlgstructSyssim::setChildFactory(TabAlgstructSyssim::ChildSimHp, [&](void* pv, TovixWidget* pOwner) {
        EXPECT_NE(pv, nullptr);
        pPage = new RecordingPage(pOwner);
        return pPage;
    });
    tSs* ps = make("SimHpEnabled = 1\n");
    ASSERT_NE(ps, nullptr);
    {
        TabAlgstructSyssim tab(ps, nullptr, nullptr);
        EXPECT_EQ(titles(tab.tabs()), (QStringList{"Main", "Simulation headph."}));
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(tab.childPage(TabAlgstructSyssim::ChildSimHp), pPage);
        expectDiagramAsTable(tab, ps);
        // Of the next three requests two arrive. "SimHp.LocalNoise" loses its first part and comes
        // in as "LocalNoise", "SimMic.LocalNoise" names another child and is dropped, and the
        // empty path goes to every page as "".
        tab.handleUpdateRequest(QStringLiteral("SimHp.LocalNoise"));
        tab.handleUpdateRequest(QStringLiteral("SimMic.LocalNoise"));
        tab.handleUpdateRequest(QString());
        EXPECT_EQ(pPage->paths, (QStringList{"LocalNoise", ""}));
        // The box follows a flag changed elsewhere after a refresh.
        ps->psSimHp->bActive = 1;
        // Writing bActive directly tells the widget nothing, so the box is read only after this
        // request. Row 6 of the table is the headphone simulation.
        tab.handleUpdateRequest(QStringLiteral("SimHp"));
        EXPECT_TRUE(tab.overview()->checkBoxes()[6]->isChecked());
        tab.startProcessing();
        tab.stopProcessing();
        EXPECT_EQ(pPage->iStarts, 1);
        EXPECT_EQ(pPage->iStops, 1);
    }
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

// With page building deferred the tab holds nothing until its first resize
// (it is about to be shown): refreshes before that reach no page, and a tab
// built while processing runs starts its pages as the others did.
TEST_F(SyssimTabTest, DeferredTabBuildsOnItsFirstResizeOnce)
{
    RecordingPage* pPage = nullptr;
    int iBuilt = 0;
    TabAlgstructSyssim::setChildFactory(TabAlgstructSyssim::ChildSimHp, [&](void*, TovixWidget* pOwner) {
        ++iBuilt;
        pPage = new RecordingPage(pOwner);
        return pPage;
    });
    tSs* ps = make("SimHpEnabled = 1\n");
    ASSERT_NE(ps, nullptr);
    // The setting is global and has to be on before the tab is constructed. It is put back at the
    // end of the test, otherwise tabs of later tests would stay empty too.
    tovixGuiLayout.setDeferPageBuilding(true);
    {
        TabAlgstructSyssim tab(ps, nullptr, nullptr);
        EXPECT_FALSE(tab.isBuilt());
        EXPECT_EQ(tab.tabs(), nullptr);
        EXPECT_EQ(iBuilt, 0);
        // This request comes before any page exists and is not kept for later: the page's list is
        // still empty after the build.
        tab.handleUpdateRequest(QStringLiteral("SimHp.LocalNoise"));
        // Unlike the refresh, the start is remembered, and the page built afterwards gets exactly
        // one startProcessing().
        tab.startProcessing();
        tab.resize(900, 600);
        // Qt holds back the resize event of a widget that is not shown, so the event is sent by
        // hand. sendEvent delivers it before it returns, and the result can be checked at once.
        QResizeEvent first(QSize(900, 600), QSize());
        QCoreApplication::sendEvent(&tab, &first);
        ASSERT_TRUE(tab.isBuilt());
        ASSERT_NE(tab.tabs(), nullptr);
        EXPECT_EQ(titles(tab.tabs()), (QStringList{"Main", "Simulation headph."}));
        ASSERT_NE(pPage, nullptr);
        EXPECT_TRUE(pPage->paths.isEmpty());
        EXPECT_EQ(pPage->iStarts, 1);
        // A later resize must not call the factory again; a second build would replace the page
        // and lose its state.
        QResizeEvent second(QSize(1000, 700), QSize(900, 600));
        QCoreApplication::sendEvent(&tab, &second);
        EXPECT_EQ(iBuilt, 1);
        tab.handleUpdateRequest(QStringLiteral("SimHp.LocalNoise"));
        EXPECT_EQ(pPage->paths, (QStringList{"LocalNoise"}));
        // The main window's "Main" page is asked for through this signal.
        EXPECT_GE(tab.metaObject()->indexOfSignal("switchToTabMainProcessing()"), 0);
    }
    tovixGuiLayout.setDefaults();
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

}  // namespace

}  // namespace gui_syssim_syssim_tab_test

#include "syssim_tab_test.moc"
