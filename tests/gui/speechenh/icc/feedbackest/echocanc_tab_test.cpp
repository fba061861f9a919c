// Page frames of the echo-and-feedback tab built offscreen (DejaVu font,
// scale 1) for real cancellers: the sub-tab order of the echo cancellation
// tab and its control tab, which blocks are enabled and which "On" boxes are
// bound, the page each block click opens, the operation-bandwidth box, the
// residual echo page and the feedback cancellation frame.  PNGs of the
// "Main" pages are saved for review.

#include "gui/speechenh/icc/feedbackest/echocanc_tab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "echocanc_gui_fixture.h"
#include "feedbcanc_gui_fixture.h"
#include "page_geometry.h"
#include "gui/speechenh/icc/feedbackest/echocanc_control.h"
#include "gui/speechenh/icc/feedbackest/echocanc_filters.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_control.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_filters.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_overview.h"

namespace gui_speechenh_icc_feedbackest_echocanc_tab_test {

namespace
{

using Tab = TabAlgoStructureTovixSpeechEnhIccEchoFeedbackEchocanc;

// Tab texts in index order joined by bars, so one string comparison covers the number of tabs,
// their order and their wording. Serves the outer tab, the control tab and the feedback frame.
QString titles(const QTabWidget* p)
{
    QStringList list;
    for (int i = 0; i < p->count(); ++i)
        list << p->tabText(i);
    return list.join(QLatin1Char('|'));
}

// Blocks in the order the diagram adds them; the expected state of each.
struct BlockCase
{
    // Expected state of the block itself. It is separate from target: an enabled block may have no
    // page to open.
    bool enabled;
    T_BOOL* bound;     // null: disabled, unbound box
    QWidget* target;   // null: a click keeps the current page
};

// Compares blocks and boxes position by position with the expected list, then clicks each enabled
// block and looks at which page is current. The tab widget is left on the page of the last block,
// so callers that need the first page must select it again.
void checkBlocks(TabAlgoStructureCommonOverviewGui* page, QTabWidget* tabs, const std::vector<BlockCase>& blocks)
{
    // Both sizes are checked fatally because the loop indexes both lists by the position in
    // blocks. A fatal check leaves this helper, not the calling test.
    ASSERT_EQ(page->pushButtons().size(), blocks.size());
    ASSERT_EQ(page->checkBoxes().size(), blocks.size());
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        SCOPED_TRACE(b);
        TovixGuiCommonOverviewPushButton* block = page->pushButtons()[b];
        TovixGuiCommonOverviewCheckBox* box = page->checkBoxes()[b];
        EXPECT_EQ(block->isEnabled(), blocks[b].enabled);
        // Compares addresses, not values: the box has to be bound to the canceller's own flag, and
        // a different flag with the same value would fail.
        EXPECT_EQ(box->flag(), blocks[b].bound);
        EXPECT_EQ(box->isEnabled(), blocks[b].bound != nullptr);
        EXPECT_EQ(box->qWideText, QStringLiteral("On"));
        // Each block starts from the first page. Otherwise the page opened by the previous block
        // would still be current and a click without effect could go unnoticed.
        tabs->setCurrentIndex(0);
        // A disabled block gets no click, so its expected target has to be null and the first page
        // has to stay current.
        if (block->isEnabled())
            QTest::mouseClick(block, Qt::LeftButton);
        if (blocks[b].target != nullptr)
            EXPECT_EQ(tabs->currentWidget(), blocks[b].target);
        else
            EXPECT_EQ(tabs->currentIndex(), 0);
    }
}

}  // namespace

class EchocancTab : public EchocancGuiTest
{
};

TEST_F(EchocancTab, SubTabsBlocksAndBoxesFollowTheEnableSwitches)
{
    struct Case
    {
        // Goes into the trace and into the picture names, so it has to differ between the cases.
        const char* name;
        const char* text;
        const char* tabs;
        const char* controlTabs;
    } cases[] = {
        {"all", "EnabledECProjectionFilter = true\n",
         "Main|Convolution|Adaptation|Stepsize control|Residual echo overest.",
         "Main|Enclosure dislocation detection|Delay estimation|Coupling factors estimation|Stepsize computation"},
        {"no_convolution", "EnabledECConvolution = false\n", "Main|Adaptation|Stepsize control|Residual echo overest.",
         "Main|Enclosure dislocation detection|Delay estimation|Coupling factors estimation|Stepsize computation"},
        {"no_shadow", "EnabledECShadowFilters = false\n",
         "Main|Convolution|Adaptation|Stepsize control|Residual echo overest.",
         "Main|Delay estimation|Coupling factors estimation|Stepsize computation"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        make(c.text);
        {
            // The tab works on pointers into ps, so the surrounding block destroys it before the
            // next pass calls make again.
            Tab tab(ps, nullptr, nullptr);
            tab.resize(1000, 600);
            tab.show();
            // The clicks and the picture need a window that is really shown, so the test stops
            // here if it does not appear.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
            EXPECT_EQ(titles(tab.tabs()), QString::fromLatin1(c.tabs));
            EXPECT_EQ(tab.tabs()->currentIndex(), 0);
            ASSERT_NE(tab.control(), nullptr);
            EXPECT_EQ(titles(tab.control()->tabs()), QString::fromLatin1(c.controlTabs));
            EXPECT_EQ(tab.control()->tabs()->currentIndex(), 0);
            // Comparing the two conditions checks both directions: no page without the switch, and
            // a page with it.
            EXPECT_EQ(tab.convolution() == nullptr, ps->bEnabledConvolution == 0);
            tab.grab().save(reviewPicture(QStringLiteral("echocanc_main_%1.png").arg(QLatin1String(c.name))));

            // The expected states come from the canceller's switches instead of the case table, so
            // the block list below serves all three cases.
            const bool conv = ps->bEnabledConvolution != 0;
            const bool proj = ps->bEnabledProjectionFilter != 0;
            // The projection filter has no page: its block may be enabled, as in "all", and a
            // click still stays on the first page. In "no_convolution" the second entry becomes a
            // disabled block, an unbound box and a null page, since convolution() is null as well.
            checkBlocks(tab.mainPage(), tab.tabs(),
                        {{proj, proj ? &ps->bActiveProjectionFilter : nullptr, nullptr},
                         {conv, conv ? &ps->bActiveConvolution : nullptr, tab.convolution()},
                         {true, &ps->bActiveAdaptation, tab.adaptation()},
                         {true, &ps->bActiveStepsizeControl, tab.control()},
                         {true, &ps->bActiveLocalSpeechDetection, tab.residualOverest()}});
            // The number of connectors is a lower bound, the number of labels is exact. Both hold
            // for all three cases.
            EXPECT_EQ(tab.mainPage()->connectors().size() >= 18u, true);
            EXPECT_EQ(tab.mainPage()->labels().size(), 10u);

            // The enclosure block is enabled by its own switch; without
            // shadow filters it has no page to open.
            TabAlgoStructureTovixSpeechEnhIccEchocancControl* control = tab.control();
            // The checks above end on the residual echo page. The control tab must be current so
            // that the next clicks reach visible blocks.
            tab.tabs()->setCurrentWidget(control);
            // All four blocks are enabled and bound in every case. In "no_shadow" enclosure() is
            // null, so the first click is expected to leave the page unchanged although the block
            // is enabled.
            checkBlocks(control->mainPage(), control->tabs(),
                        {{true, &ps->bActiveEnclosureDislocationDetection, control->enclosure()},
                         {true, &ps->bActiveDelayEstimation, control->delay()},
                         {true, &ps->bActiveCouplingFactors, control->coupling()},
                         {true, &ps->bActiveStepsizeComp, control->stepsize()}});
            EXPECT_EQ(control->enclosure() == nullptr, ps->bEnabledShadowFilters == 0);
            // checkBlocks ended on the step-size computation page; the picture has to show the
            // diagram.
            control->tabs()->setCurrentIndex(0);
            control->grab().save(
                reviewPicture(QStringLiteral("echocanc_control_main_%1.png").arg(QLatin1String(c.name))));
        }
    }
}

// The control tab's diagram as a user sees it at 1,100 and 1,600 px: no
// label is drawn on a block or an "On" box, none reaches out of the page
// (the outputs of the step-size computation lie right of its "On" box).
TEST_F(EchocancTab, ControlDiagramLabelsLieBesideTheBlocksAndBoxes)
{
    make("");
    for (const int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        TabAlgoStructureTovixSpeechEnhIccEchocancControl control(ps, nullptr, nullptr);
        control.resize(iWidth, 600);
        control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
        // Lets pending resize and layout events run, so that the positions read below are those of
        // the current width.
        QApplication::processEvents();
        const TabAlgoStructureCommonOverviewGui* page = control.mainPage();
        for (const TovixGuiCommonOverviewLabel* l : page->labels())
        {
            SCOPED_TRACE(l->text().toStdString());
            // The rectangle is compared directly with the canvas rectangle, which starts at 0, 0,
            // so it has to be in canvas coordinates.
            const QRect text = feedbackest_test::textRect(l);
            EXPECT_TRUE(page->canvas()->rect().contains(text));
            // Two rectangles intersect when they share at least one pixel, so a label may touch
            // the edge of a block but not cover it.
            for (const TovixGuiCommonOverviewPushButton* b : page->pushButtons())
                EXPECT_FALSE(text.intersects(b->geometry())) << "block " << b->text().toStdString();
            for (const TovixGuiCommonOverviewCheckBox* c : page->checkBoxes())
                EXPECT_FALSE(text.intersects(c->geometry())) << "box at " << c->x << "," << c->y;
        }
        // The width in the name keeps these pictures apart from those of the switch test, which
        // end in the case name.
        control.grab().save(reviewPicture(QStringLiteral("echocanc_control_main_%1.png").arg(iWidth)));
    }
}

// A bound box writes its flag; an unbound one stays disabled.
TEST_F(EchocancTab, BoundBoxesWriteTheirFlags)
{
    make("");
    Tab tab(ps, nullptr, nullptr);
    tab.resize(1000, 600);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    // Position 2 is the adaptation, after the projection filter and the convolution, in the order
    // checkBlocks uses above.
    TovixGuiCommonOverviewCheckBox* box = tab.mainPage()->checkBoxes()[2];
    // The flag must start at 1, otherwise the first click would set it and both comparisons below
    // would be reversed.
    ASSERT_EQ(ps->bActiveAdaptation, 1);
    box->click();
    EXPECT_EQ(ps->bActiveAdaptation, 0);
    box->click();
    EXPECT_EQ(ps->bActiveAdaptation, 1);
    EXPECT_FALSE(tab.mainPage()->checkBoxes()[0]->isEnabled());  // projection filter not enabled
}

TEST_F(EchocancTab, OperationBandwidthBoxOnlyBelowHalfTheSampleRate)
{
    struct Case
    {
        const char* text;
        // Expected presence of the box. 4000 Hz lies below the limit and 8000 Hz gives none, where
        // bandwidthBox() has to return null.
        bool box;
    } cases[] = {{"ECOperationBandwidth = 4000\n", true}, {"ECOperationBandwidth = 8000\n", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        make(c.text);
        // The tab is not shown here: the box is expected to exist as soon as the constructor
        // returns.
        Tab tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.bandwidthBox() != nullptr, c.box);
        if (tab.bandwidthBox() != nullptr)
        {
            EXPECT_EQ(tab.bandwidthBox()->title(), QStringLiteral("Operation bandwidth"));
            // Takes the first label found at any depth inside the box. Its text is compared with
            // the bandwidth of the first case, the one that is expected to have a box.
            QLabel* label = tab.bandwidthBox()->findChild<QLabel*>();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QStringLiteral("4000 Hz"));
        }
    }
}

TEST_F(EchocancTab, ResidualEchoPageHasAnEmptyScrolledGrid)
{
    // Built without a canceller, so the constructor has to work with null pointers.
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestEcho page(nullptr, nullptr, nullptr);
    EXPECT_EQ(page.findChildren<QWidget*>().size() > 0, true);
    // The search goes through all levels and covers push buttons, check boxes and tool buttons
    // alike, since they share this base class.
    EXPECT_EQ(page.findChildren<QAbstractButton*>().size(), 0);
}

// The feedback cancellation frame hosts the feedback canceller's pages as
// its switches give them; the overview's signals select them.
class FeedbcancFrame : public FeedbcancGuiTest
{
};

TEST_F(FeedbcancFrame, SlotsFollowTheSwitches)
{
    using Frame = TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc;
    using Overview = TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview;
    // The third case switches off all three blocks with a page, so every page pointer is null and
    // "Main" remains alone.
    struct Case
    {
        const char* text;
        const char* titles;
    } cases[] = {
        {"", "Main|Convolution|Adaptation|Stepsize control"},
        {"EnabledFCAdaptation = false\n", "Main|Convolution|Stepsize control"},
        {"EnabledFCConvolution = false\nEnabledFCAdaptation = false\nEnabledFCStepsizeControl = false\n", "Main"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        make(c.text);
        {
            // The frame sits in its own block so that it is gone before the canceller it shows is
            // freed below.
            Frame frame(ps, nullptr, nullptr);
            EXPECT_EQ(titles(frame.tabs()), QString::fromLatin1(c.titles));
            // Pairs each overview signal with the page it should open. The casts bring three page
            // types to one pointer type, and a missing page stays null.
            const struct
            {
                void (Overview::*signal)();
                QWidget* page;
            } switches[] = {{&Overview::switchToTabFeedbcancConvolution, static_cast<QWidget*>(frame.convolution())},
                         {&Overview::switchToTabFeedbcancAdaptation, static_cast<QWidget*>(frame.adaptation())},
                         {&Overview::switchToTabFeedbcancControl, static_cast<QWidget*>(frame.control())}};
            for (const auto& s : switches)
            {
                // Starts from the first page each time, so that a page reached through the
                // previous signal cannot count for this one.
                frame.tabs()->setCurrentIndex(0);
                // The parentheses are needed: the member pointer has to be bound to the overview
                // before the call.
                emit(frame.overview()->*s.signal)();
                // With its page missing, a signal has to be ignored and must not select some other
                // tab.
                if (s.page != nullptr)
                    EXPECT_EQ(frame.tabs()->currentWidget(), s.page);
                else
                    EXPECT_EQ(frame.tabs()->currentIndex(), 0);
            }
        }
        // Each pass frees its canceller here, before make builds the next one. Clearing ps
        // afterwards leaves no pointer to freed memory in the fixture.
        TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        ps = nullptr;
    }
}

}  // namespace gui_speechenh_icc_feedbackest_echocanc_tab_test
