// The tracking pages over a real sonar's tracking: which pages exist for the
// tracker's enable flags and in what order, the diagrams' blocks and
// switches, the routing of update requests, and processing hooks that change
// nothing.
#include "sonar_tab_fixture.h"

#include <QCheckBox>

#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/uwsigpro/sonar/track_simulation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "gui/uwsigpro/sonar_tracking_tabs.h"
#include "gui/uwsigpro/sonar_tracksim_tab.h"
#include "layout_checks.h"
#include "test_support_gui.h"

namespace gui_uwsigpro_sonar_tracking_tabs_test {

namespace
{

// Names no single tracking stage, so a test can append the enable keys it needs without repeating
// one.
const char kSonar[] = "EnableDetection = false\nSoundVelocity = 1500\nFseCenterFrequency = 10000\n"
                      "FseBandwidth = 4000\nEnableTracking = true\n";

using Titles = std::vector<std::string>;

class SonarTrackingTabsTest : public SonarTabTest
{
};

}  // namespace

// For each set of keys a new sonar and a new page are made. The tab titles, the blocks' state and
// the sub-page accessors must then all agree on which stages exist.
TEST_F(SonarTrackingTabsTest, PagesAndBlocksFollowTheEnableFlags)
{
    struct Case
    {
        const char* pcKeys;
        Titles tracking;
        std::vector<bool> enabledBlocks;  // simulation, updating, initialisation, extraction, cancellation
    };
    // Pages and blocks are ordered differently: initialisation is the last page but the third
    // block. Without extraction, for example, the tab "Track extraction" is gone and block 3,
    // counted from 0, is disabled, while the other blocks keep their places. The first case adds
    // no key and so shows that the stages are on by default.
    const Case cases[] = {
        {"",
         {"Main", "Track simulation", "Track updating", "Track extraction", "Track cancellation",
          "Track initialisation"},
         {true, true, true, true, true}},
        {"EnableTrackExtraction = false\n",
         {"Main", "Track simulation", "Track updating", "Track cancellation", "Track initialisation"},
         {true, true, true, false, true}},
        {"EnableTrackSimulation = false\nEnableTrackInitialisation = false\n",
         {"Main", "Track updating", "Track extraction", "Track cancellation"},
         {false, true, false, true, true}},
        {"EnableTrackUpdating = false\nEnableTrackCancellation = false\n",
         {"Main", "Track simulation", "Track extraction", "Track initialisation"},
         {true, false, true, true, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcKeys);
        tTovixAlgCoreSonar* ps = make(std::string(kSonar) + c.pcKeys);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSonarTracking* T = ps->psTracking;
        ASSERT_NE(T, nullptr);
        TabAlgStructTovixSonarTracking tab(&m_uw, nullptr, nullptr);
        EXPECT_EQ(tabTitles(tab.tabs()), c.tracking);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        const std::vector<DiagramBlock> blocks = diagramBlocks(tab.mainPage());
        // The diagram shows five blocks in every case: a switched-off stage loses its page, not
        // its block. The loop below relies on this count to index the arrays of five.
        ASSERT_EQ(blocks.size(), 5u);
        const char* const apcTexts[] = {"Track\nsimulation", "Track\nupdating", "Track\ninitialisation",
                                        "Track\nextraction", "Track\ncancellation"};
        // Listed in block order. A stage that wasn't created has a null pointer, so the address of
        // its byte may only be formed after the test for null.
        T_BOOL* const apbActive[] = {
            T->psTrackSimulation != nullptr ? &T->psTrackSimulation->bActive : nullptr,
            T->psTrackUpdating != nullptr ? &T->psTrackUpdating->bActive : nullptr,
            T->psTrackInitialisation != nullptr ? &T->psTrackInitialisation->bActive : nullptr,
            T->psTrackExtraction != nullptr ? &T->psTrackExtraction->bActive : nullptr,
            T->psTrackCancellation != nullptr ? &T->psTrackCancellation->bActive : nullptr};
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            const DiagramBlock& b = blocks[i];
            EXPECT_EQ(b.pButton->qWideText.toStdString(), apcTexts[i]);
            EXPECT_EQ(b.pButton->isEnabled(), c.enabledBlocks[i]) << i;
            EXPECT_EQ(b.pBox->isEnabled(), c.enabledBlocks[i]) << i;
            EXPECT_EQ(b.pBox->flag(), c.enabledBlocks[i] ? apbActive[i] : nullptr) << i;
            // The target page is null exactly when the block is disabled, so no dead button can
            // lead to a page.
            EXPECT_EQ(b.pButton->pTargetPage == nullptr, !c.enabledBlocks[i]) << i;
            if (c.enabledBlocks[i])
            {
                // The block opens its page; the box writes the stage's byte.
                b.pButton->click();
                EXPECT_EQ(tab.tabs()->currentWidget(), b.pButton->pTargetPage);
                // The box is clicked twice: the first click must flip the byte and the second
                // restore it, so each stage is left as it was found.
                const T_BOOL before = *apbActive[i];
                b.pBox->click();
                EXPECT_EQ(*apbActive[i], before ? 0 : 1);
                b.pBox->click();
                EXPECT_EQ(*apbActive[i], before);
            }
        }
        // The accessors must be null for a disabled stage. Callers therefore have to test them
        // before use, as the other tests here do.
        EXPECT_EQ(tab.simulationTab() != nullptr, c.enabledBlocks[0]);
        EXPECT_EQ(tab.updatingTab() != nullptr, c.enabledBlocks[1]);
    }
}

// The updating page is a tab of the tracking page and has tabs and a diagram of its own. The test
// checks that inner diagram the same way, then the pages below it.
TEST_F(SonarTrackingTabsTest, TrackUpdatingPageAndItsSwitches)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarTrackUpdating* U = ps->psTracking->psTrackUpdating;
    ASSERT_NE(U, nullptr);
    TabAlgStructTovixSonarTracking tab(&m_uw, nullptr, nullptr);
    TabAlgStructTovixTrackupdating* pUpdating = tab.updatingTab();
    ASSERT_NE(pUpdating, nullptr);
    EXPECT_EQ(tabTitles(pUpdating->tabs()), Titles({"Main", "Gating", "Estimation", "Merging", "Prediction"}));
    const std::vector<DiagramBlock> blocks = diagramBlocks(pUpdating->mainPage());
    ASSERT_EQ(blocks.size(), 4u);
    // One text serves as both the block's caption and the title of the tab it opens. That works
    // because these names are single words; the outer diagram's captions hold a line break that
    // the tab titles don't.
    const struct
    {
        const char* pcText;
        T_BOOL* pbActive;
    } expected[] = {{"Gating", &U->psGating->bActive},
                    {"Estimation", &U->psEstimation->bActive},
                    {"Merging", &U->psMerging->bActive},
                    {"Prediction", &U->psPrediction->bActive}};
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(blocks[i].pButton->qWideText.toStdString(), expected[i].pcText);
        EXPECT_EQ(blocks[i].pBox->flag(), expected[i].pbActive);
        blocks[i].pButton->click();
        EXPECT_EQ(pUpdating->tabs()->tabText(pUpdating->tabs()->currentIndex()).toStdString(), expected[i].pcText);
        blocks[i].pBox->click();
        // Expects 0 after the first click and 1 after the second, so all four steps must start
        // active with the ini text used here.
        EXPECT_EQ(*expected[i].pbActive, 0);
        blocks[i].pBox->click();
        EXPECT_EQ(*expected[i].pbActive, 1);
    }
    // The leaf pages: "Main" with an empty diagram.
    for (int i = 1; i < pUpdating->tabs()->count(); ++i)
    {
        // The cast gives null for a page of another type, so the assertion must come before the
        // page's tabs are used.
        auto* pLeaf = dynamic_cast<TovixSonarStagePage*>(pUpdating->tabs()->widget(i));
        ASSERT_NE(pLeaf, nullptr);
        EXPECT_EQ(tabTitles(pLeaf->tabs()), Titles({"Main"}));
        EXPECT_TRUE(diagramBlocks(pLeaf->mainPage()).empty());
    }
}

// A request is a path with dots between its sections. The tracking page compares the first section
// with its simulation page's title and hands on the rest, of which the simulation tab remembers
// the first section.
TEST_F(SonarTrackingTabsTest, RequestsReachOnlyTheSimulationAndHooksChangeNothing)
{
    ASSERT_NE(make(kSonar), nullptr);
    TabAlgStructTovixSonarTracking tab(&m_uw, nullptr, nullptr);
    ASSERT_NE(tab.simulationTab(), nullptr);
    struct Route
    {
        const char* pcPath;
        const char* pcReached;  // first section the simulation tab took
    };
    // "Track simulation.Rows.More" arrives as "Rows.More" and is remembered as "Rows", while the
    // bare title arrives as an empty text. "Gating" names a page two levels down and must not be
    // found from here.
    const Route routes[] = {
        {"Track simulation.Settings", "Settings"},
        {"Track updating.Gating", "<none>"},
        {"Track simulation", ""},
        {"Track simulation.Rows.More", "Rows"},
        {"Gating", "<none>"},
    };
    for (const Route& r : routes)
    {
        const QString qBefore = QStringLiteral("<none>");
        tab.simulationTab()->handleUpdateRequest(qBefore);
        tab.handleUpdateRequest(QString::fromLatin1(r.pcPath));
        EXPECT_EQ(tab.simulationTab()->lastRequest().toStdString(), r.pcReached)
            << r.pcPath;
    }
    // Start and stop: the enabled state of every control stays.
    QList<bool> before;
    // The list is taken once and covers all levels of nested widgets. Using the same list for each
    // comparison keeps its indexes in step with the saved states.
    const QList<QWidget*> widgets = tab.findChildren<QWidget*>();
    for (const QWidget* w : widgets)
        before << w->isEnabled();
    tab.startProcessing();
    for (int i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(widgets[i]->isEnabled(), before[i]);
    tab.stopProcessing();
    for (int i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(widgets[i]->isEnabled(), before[i]);
}

TEST_F(SonarTrackingTabsTest, LayoutAndReviewPicture)
{
    ASSERT_NE(make(kSonar), nullptr);
    TabAlgStructTovixSonarTracking tab(&m_uw, nullptr, nullptr);
    for (int iWidth : {1100, 1600})
        for (TovixSonarStagePage* pPage : {static_cast<TovixSonarStagePage*>(&tab),
                                           static_cast<TovixSonarStagePage*>(tab.updatingTab())})
            for (int i = 0; i < pPage->tabs()->count(); ++i)
            {
                // The updating page has to be the current tab of the tracking page before one of
                // its own tabs can show. The layout is measured on the outer page in both cases,
                // so the nested tabs are checked in the space they really get.
                tab.tabs()->setCurrentWidget(pPage);
                pPage->tabs()->setCurrentIndex(i);
                const QStringList faults = layoutFaultsAt(&tab, iWidth, 700);
                EXPECT_TRUE(faults.isEmpty()) << iWidth << " " << i << ": " << faults.join("\n").toStdString();
            }
    // The loops leave both pages on their last tab; the pictures are to show the two diagrams.
    tab.tabs()->setCurrentIndex(0);
    tab.updatingTab()->tabs()->setCurrentIndex(0);
    for (int iPage : {0, 1})
    {
        QWidget* pTop = iPage == 0 ? static_cast<QWidget*>(&tab) : static_cast<QWidget*>(tab.updatingTab());
        pTop->resize(1100, 700);
        const QImage picture = pTop->grab().toImage();
        // More than two colours means that something was drawn; a blank page would fail here even
        // when no picture file is wanted.
        EXPECT_GT(colourCount(picture), 2);
        const QString file = reviewPicture(QStringLiteral("uwsigpro_sonar_tracking_%1.png").arg(iPage));
        if (!file.isEmpty())
        {
            EXPECT_TRUE(picture.save(file));
        }
    }
}

}  // namespace gui_uwsigpro_sonar_tracking_tabs_test
