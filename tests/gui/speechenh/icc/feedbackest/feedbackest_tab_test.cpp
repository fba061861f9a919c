// Echo-and-feedback tab: the pages of the enabled children in their order,
// the diagram's blocks and "On" boxes, and the "Signal flow" box, driven
// with clicks on a real feedback estimation.

#include "gui/speechenh/icc/feedbackest/feedbackest_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/common/sigsel.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/feedbackest/residual_echo.h"
#include "core/speechenh/icc/feedbackest/residual_feedback.h"
#include "feedbackest_ini_fixture.h"
#include "page_geometry.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/icc/feedbackest/combcanc_tab.h"
#include "gui/speechenh/icc/feedbackest/echocanc_tab.h"
#include "gui/speechenh/icc/feedbackest/residual_feedback.h"
#include "test_support_gui.h"

namespace gui_speechenh_icc_feedbackest_feedbackest_tab_test {

namespace
{

using namespace feedbackest_test;
using Tab = TabAlgoStructureTovixSpeechEnhIccEchoFeedback;

// Titles come in index order, so comparing the whole vector checks the number of pages and their
// order as well as their texts.
std::vector<std::string> tabTitles(const QTabWidget* pTabs)
{
    std::vector<std::string> titles;
    for (int i = 0; i < pTabs->count(); ++i)
        titles.push_back(pTabs->tabText(i).toStdString());
    return titles;
}

// The diagram's block with the wide text, the n-th of that text.
TovixGuiCommonOverviewPushButton* block(const TabAlgoStructureCommonOverviewGui* p, const char* pcText, int n = 0)
{
    // The && stops at a different text, so n counts down on matches only. With n = 1 the first
    // match compares 1 and lowers n to 0, and the second match is returned. If there are too few
    // matches the result is null.
    for (TovixGuiCommonOverviewPushButton* b : p->pushButtons())
        if (b->qWideText == QString::fromLatin1(pcText) && n-- == 0)
            return b;
    return nullptr;
}

// The "On" box at the grid position.
TovixGuiCommonOverviewCheckBox* onBox(const TabAlgoStructureCommonOverviewGui* p, double x, double y)
{
    // Comparing doubles with == works because the callers pass small whole grid positions, which a
    // double holds exactly.
    for (TovixGuiCommonOverviewCheckBox* c : p->checkBoxes())
        if (c->x == x && c->y == y)
            return c;
    return nullptr;
}

// Whether a connector runs along row 0 (a bypass of a subtraction).
bool hasBypass(const TabAlgoStructureCommonOverviewGui* p, double x1)
{
    // A hit needs a connector of orientation 0 with both ends on row 0 and its start exactly at
    // x1. The callers' 3.5 and 5.5 are exact in binary, so no tolerance is needed.
    for (const TovixGuiCommonOverviewConnector* c : p->connectors())
        if (c->orientation() == 0 && c->y1() == 0 && c->y2() == 0 && c->x1() == x1)
            return true;
    return false;
}

// One configuration and the complete row of page titles it has to produce, "Main" included.
struct tPages
{
    const char* pcName;
    tSwitches switches;
    std::vector<std::string> titles;
};

TEST_F(FeedbackestIniTest, PagesFollowTheEnableSwitchesInTheirOrder)
{
    // The three sets differ from the defaults only in the fields named here. "combined" leaves
    // bSigSel and bResFeedback alone, which is why its list still holds "Signal selection" and
    // "Magnitude estimation feedback".
    tSwitches all;
    all.bCombined = true;
    tSwitches echo;
    echo.bSigSel = echo.bFeedback = echo.bResFeedback = false;
    tSwitches combined;
    combined.bEcho = combined.bFeedback = combined.bResEcho = false;
    combined.bCombined = true;
    combined.bResFeedbEstimation = false;
    const tPages kCases[] = {
        {"all", all,
         {"Main", "Signal selection", "Echo cancellation", "Feedback cancellation", "Combined cancellation",
          "Magnitude estimation echo", "Magnitude estimation feedback"}},
        {"echo", echo, {"Main", "Echo cancellation", "Magnitude estimation echo"}},
        {"combined", combined, {"Main", "Signal selection", "Combined cancellation", "Magnitude estimation feedback"}},
    };
    for (const tPages& c : kCases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = load(configurationText(configurationKeys(c.switches)));
        ASSERT_NE(ps, nullptr);
        // Echo canceller first: its "On" box at 5, the feedback canceller's at 7.
        ps->bProcessEchoCancellationFirst = 1;
        // The diagram is laid out from the order found in the structure during construction, so
        // the field has to be set before this line. The positions 5 and 7 in the table below hold
        // for this order only.
        Tab tab(ps, nullptr, nullptr);
        EXPECT_EQ(tabTitles(tab.tabs()), c.titles);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        const TabAlgoStructureCommonOverviewGui* p = tab.overview();
        ASSERT_NE(p, nullptr);
        // Blocks: enabled and opening their page exactly for the built
        // children; "On" boxes bound to the child's switch, else disabled
        // and unbound.
        struct tBlock
        {
            const char* pcText;
            // Which block of that text is meant, counted from 0. The two magnitude estimations
            // share one caption, so only this index tells them apart.
            int n;
            // Null when the child was not built. The checks below take this pointer as the sign of
            // whether the child exists.
            QWidget* pPage;
            double xOn, yOn;
            // The child's own bActive, or null without a child.
            T_BOOL* pbFlag;
        };
        // A child that is switched off has a null pointer in the structure, so each row tests the
        // pointer before it takes the address of bActive.
        const tBlock kBlocks[] = {
            {"Signal\nselection", 0, tab.sigsel(), 1, 6, ps->psSigSel ? &ps->psSigSel->bActive : nullptr},
            {"Combined\ncancellation", 0, tab.combCanc(), 3, 2, ps->psCombCanc ? &ps->psCombCanc->bActive : nullptr},
            {"Echo\ncancellation", 0, tab.echocanc(), 5, 2, ps->psEchocanc ? &ps->psEchocanc->bActive : nullptr},
            {"Feedback\ncancellation", 0, tab.feedbcanc(), 7, 2,
             ps->psFeedbcanc ? &ps->psFeedbcanc->bActive : nullptr},
            {"Spec. magn.\nestimation", 0, tab.residualEcho(), 9, 6,
             ps->psResidualEcho ? &ps->psResidualEcho->bActive : nullptr},
            {"Spec. magn.\nestimation", 1, tab.residualFeedback(), 9, 8,
             ps->psResidualFeedback ? &ps->psResidualFeedback->bActive : nullptr},
        };
        for (const tBlock& b : kBlocks)
        {
            SCOPED_TRACE(b.pcText);
            TovixGuiCommonOverviewPushButton* pBlock = block(p, b.pcText, b.n);
            // The block and its "On" box must be found in every configuration: a missing child
            // leaves them in the diagram, disabled, and does not remove them.
            ASSERT_NE(pBlock, nullptr);
            EXPECT_EQ(pBlock->isEnabled(), b.pPage != nullptr);
            // For a child that was not built this also demands a null target, so that the disabled
            // block leads to no page.
            EXPECT_EQ(pBlock->pTargetPage, static_cast<QWidget*>(b.pPage));
            TovixGuiCommonOverviewCheckBox* pOn = onBox(p, b.xOn, b.yOn);
            ASSERT_NE(pOn, nullptr);
            // This compares addresses, not values: the box has to be bound to the very field the
            // processing structure holds, not to a copy of it.
            EXPECT_EQ(pOn->flag(), b.pPage != nullptr ? b.pbFlag : nullptr);
            EXPECT_EQ(pOn->isEnabled(), b.pPage != nullptr);
        }
        // The flow box: the subtraction switches of the cancellers that
        // exist, the order only with both.
        EXPECT_EQ(tab.echoSubtractionBox() != nullptr, c.switches.bEcho);
        EXPECT_EQ(tab.feedbackSubtractionBox() != nullptr, c.switches.bFeedback);
        EXPECT_EQ(tab.echoFirstButton() != nullptr, c.switches.bEcho && c.switches.bFeedback);
        // isHidden() is used because this tab is never shown. isVisible() would be false in each
        // case here, whereas isHidden() reports only whether the box itself was hidden.
        EXPECT_EQ(tab.signalFlowBox()->isHidden(), !c.switches.bEcho && !c.switches.bFeedback);
    }
}

TEST_F(FeedbackestIniTest, FeedbackFirstSwapsTheBlocksAndSetsTheOrder)
{
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = load(configurationText(configurationKeys(tSwitches())));
    ASSERT_NE(ps, nullptr);
    // The configuration puts the feedback canceller first and switches the
    // subtractions off; start from the other order, subtracting.
    ps->bProcessEchoCancellationFirst = 1;
    ps->psEchocanc->bActiveEchoSubtraction = 1;
    ps->psFeedbcanc->bActiveFeedbackSubtraction = 1;
    Tab tab(ps, nullptr, nullptr);
    tab.resize(1200, 700);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    // A QPointer turns null by itself once its object is deleted. That lets the test follow the
    // old page past its removal without touching freed memory.
    QPointer<TabAlgoStructureCommonOverviewGui> pOld = tab.overview();
    // A block starts one grid unit left of its "On" box: x1 is 4 and 6 here, while the boxes stand
    // at 5 and 7.
    EXPECT_EQ(block(pOld, "Echo\ncancellation")->TovixGuiCommonOverviewWidget::x1, 4.0);
    EXPECT_EQ(block(pOld, "Feedback\ncancellation")->TovixGuiCommonOverviewWidget::x1, 6.0);
    ASSERT_TRUE(tab.echoFirstButton()->isChecked());

    QTest::mouseClick(tab.feedbackFirstButton(), Qt::LeftButton);
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->bProcessEchoCancellationFirst), 0);
    // A new diagram at once; the old one, which held the clicked button,
    // after the click has returned.
    TabAlgoStructureCommonOverviewGui* pNew = tab.overview();
    ASSERT_NE(pNew, pOld.data());
    // The new diagram takes over index 0 together with title and selection, and the old one has to
    // be out of the tab widget already, even if it still exists as an object.
    EXPECT_EQ(tab.tabs()->widget(0), pNew);
    EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
    EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    EXPECT_EQ(tab.tabs()->indexOf(pOld), -1);
    // The deletion is deferred, so it needs a running event loop. QTRY_VERIFY keeps processing
    // events until the pointer is null or its time limit is reached; a plain check here could come
    // too early.
    QTRY_VERIFY(pOld.isNull());
    EXPECT_EQ(block(pNew, "Echo\ncancellation")->TovixGuiCommonOverviewWidget::x1, 6.0);
    EXPECT_EQ(block(pNew, "Feedback\ncancellation")->TovixGuiCommonOverviewWidget::x1, 4.0);
    // The positions of the boxes stay and their bindings swap: the box at 7 now switches the echo
    // canceller and the one at 5 the feedback canceller.
    EXPECT_EQ(onBox(pNew, 7, 2)->flag(), &ps->psEchocanc->bActive);
    EXPECT_EQ(onBox(pNew, 5, 2)->flag(), &ps->psFeedbcanc->bActive);
    // The buttons are fetched through the accessors again, because the pair used before the click
    // belonged to the diagram that has just been deleted.
    EXPECT_TRUE(tab.feedbackFirstButton()->isChecked());
    EXPECT_FALSE(tab.echoFirstButton()->isChecked());
    // The next frame runs with the new order (and touches nothing of the
    // deleted page).
    {
        // One block of memory holds all complex rows of kK values each. They start as a small
        // finite value other than zero, so the frame has something to work on.
        std::vector<tTovixAlgCoreComplex> spectra(static_cast<size_t>(kK) * (3 * kM + kR + 2 * kL), {1e-3f, -2e-3f});
        std::vector<float> magnitudes(static_cast<size_t>(kK) * 2 * kM, 0.0f);
        std::vector<tTovixAlgCoreComplex*> rows;
        // Row r begins at offset r * kK. The pointers stay valid only as long as the two value
        // vectors are not resized, and nothing below does that.
        for (size_t r = 0; r < spectra.size() / kK; ++r)
            rows.push_back(spectra.data() + r * kK);
        std::vector<float*> realRows;
        for (size_t r = 0; r < magnitudes.size() / kK; ++r)
            realRows.push_back(magnitudes.data() + r * kK);
        std::vector<T_BOOL> flags(kK, 0);
        T_BOOL bRemote = 0;
        // The row table is cut into consecutive groups: kM microphone rows, kR reference rows,
        // twice kL loudspeaker rows, then the output. ppcOut therefore starts at row kM + kR + 2 *
        // kL, and a changed group size moves all the groups after it.
        tTovixAlgCoreComplex** ppcMic = rows.data();
        tTovixAlgCoreComplex** ppcRef = ppcMic + kM;
        tTovixAlgCoreComplex** ppcLsp = ppcRef + kR;
        tTovixAlgCoreComplex** ppcLspUncorr = ppcLsp + kL;
        tTovixAlgCoreComplex** ppcOut = ppcLspUncorr + kL;
        // The two real-valued arguments are the first and the second kM rows of the magnitude
        // block. The call runs on the test's own thread, so no frame can overlap the clicks.
        TovixAlgCoreSpeechenhIccFeedbackestProcess(ps, ppcMic, ppcRef, ppcLsp, ppcLspUncorr, realRows.data(),
                                                   realRows.data() + kM, ppcOut, &bRemote, flags.data());
        // Only finiteness is asked for. The values depend on the adaptation and are not part of
        // what this test fixes.
        for (int m = 0; m < kM; ++m)
            for (int k = 0; k < kK; ++k)
                ASSERT_TRUE(std::isfinite(ppcOut[m][k].re) && std::isfinite(ppcOut[m][k].im));
    }

    // Switching the echo subtraction off (now the second canceller) draws
    // the bypass from 5.5.
    ASSERT_NE(ps->psEchocanc->bActiveEchoSubtraction, 0);
    // A bypass starts half a unit left of its canceller's block: 6 - 0.5 = 5.5 for the second
    // canceller and 4 - 0.5 = 3.5 for the first.
    EXPECT_FALSE(hasBypass(tab.overview(), 5.5));
    // Switching a subtraction replaces the diagram too, so this page is watched in the same way as
    // the first one.
    QPointer<TabAlgoStructureCommonOverviewGui> pSecond = tab.overview();
    QTest::mouseClick(tab.echoSubtractionBox(), Qt::LeftButton);
    EXPECT_EQ(ps->psEchocanc->bActiveEchoSubtraction, 0);
    EXPECT_TRUE(hasBypass(tab.overview(), 5.5));
    // The feedback canceller, now first, still subtracts, so nothing may bypass it.
    EXPECT_FALSE(hasBypass(tab.overview(), 3.5));
    EXPECT_FALSE(tab.echoSubtractionBox()->isChecked());
    QTRY_VERIFY(pSecond.isNull());

    // Back to echo first.
    QTest::mouseClick(tab.echoFirstButton(), Qt::LeftButton);
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->bProcessEchoCancellationFirst), 1);
    EXPECT_EQ(block(tab.overview(), "Echo\ncancellation")->TovixGuiCommonOverviewWidget::x1, 4.0);
    // The echo subtraction is still off from the step before. Its bypass has moved along with the
    // block, from 5.5 to 3.5.
    EXPECT_TRUE(hasBypass(tab.overview(), 3.5));
    QApplication::processEvents();
    tab.tabs()->setCurrentIndex(0);
    // The picture is for looking at only; whether saving worked is not tested.
    tab.grab().save(reviewPicture(QStringLiteral("feedbackest_main.png")));
}

// The "Signal flow" box as a user sees it at 1,100 and 1,600 px, in both
// orders: it is as large as its contents ask, its four controls lie inside
// it, apart, each with its whole text, and no line, block or "On" box of the
// diagram lies on it.
TEST_F(FeedbackestIniTest, SignalFlowBoxShowsItsControlsWholeAndClearOfTheDiagram)
{
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = load(configurationText(configurationKeys(tSwitches())));
    ASSERT_NE(ps, nullptr);
    for (const int iWidth : {1100, 1600})
        for (const T_BOOL bEchoFirst : {T_BOOL(1), T_BOOL(0)})
        {
            SCOPED_TRACE(::testing::Message() << iWidth << " px, echo first " << int(bEchoFirst));
            // The order goes straight into the structure before the tab is built, so each of the
            // four rounds lays out its diagram from scratch and no click is involved.
            ps->bProcessEchoCancellationFirst = bEchoFirst;
            Tab tab(ps, nullptr, nullptr);
            tab.resize(iWidth, 700);
            tab.show();
            // Sizes and positions are final only after the window has been shown and laid out, so
            // the measurements wait for the exposure and for the events still queued after it.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
            QApplication::processEvents();
            const TabAlgoStructureCommonOverviewGui* page = tab.overview();
            const QGroupBox* box = tab.signalFlowBox();
            ASSERT_TRUE(box->isVisible());
            // A layout short of space can squeeze a box below its minimum size hint, and the
            // controls inside would then be cut off or pushed together.
            EXPECT_GE(box->height(), box->minimumSizeHint().height());
            EXPECT_GE(box->width(), box->minimumSizeHint().width());
            // Check boxes and radio buttons share the base class QAbstractButton, so one loop can
            // measure all four.
            const QAbstractButton* controls[] = {tab.echoSubtractionBox(), tab.feedbackSubtractionBox(),
                                                 tab.echoFirstButton(), tab.feedbackFirstButton()};
            for (const QAbstractButton* c : controls)
            {
                SCOPED_TRACE(c->text().toStdString());
                EXPECT_TRUE(c->isVisible());
                EXPECT_TRUE(shownWhole(c)) << c->width() << " x " << c->height() << " px";
                // geometry() is relative to the parent widget, so this comparison has a meaning
                // only while the controls are direct children of the box.
                EXPECT_TRUE(box->contentsRect().contains(c->geometry()));
                // A control always overlaps itself, hence the exception for c == d.
                for (const QAbstractButton* d : controls)
                    EXPECT_TRUE(c == d || !c->geometry().intersects(d->geometry())) << d->text().toStdString();
            }
            // The frame is converted to the canvas's coordinates first, because the positions of
            // the diagram's items below are compared in that system.
            const QRect frame = rectIn(box, page->canvas());
            // Lines and labels are measured with helpers, whereas blocks and "On" boxes are taken
            // with their full widget rectangle.
            for (const TovixGuiCommonOverviewConnector* c : page->connectors())
                EXPECT_FALSE(paintedLine(c).intersects(frame))
                    << "line " << c->x1() << "," << c->y1() << " - " << c->x2() << "," << c->y2();
            for (const TovixGuiCommonOverviewPushButton* b : page->pushButtons())
                EXPECT_FALSE(b->geometry().intersects(frame)) << b->qWideText.toStdString();
            for (const TovixGuiCommonOverviewCheckBox* c : page->checkBoxes())
                EXPECT_FALSE(c->geometry().intersects(frame)) << c->x << "," << c->y;
            for (const TovixGuiCommonOverviewLabel* l : page->labels())
                EXPECT_FALSE(textRect(l).intersects(frame)) << l->text().toStdString();
            // One of the four combinations is enough for the picture; without this condition each
            // round would overwrite the same file.
            if (iWidth == 1100 && bEchoFirst)
                tab.grab().save(reviewPicture(QStringLiteral("feedbackest_main_1100.png")));
        }
}

TEST_F(FeedbackestIniTest, UpdateRequestsChangeNothing)
{
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = load(configurationText(configurationKeys(tSwitches())));
    ASSERT_NE(ps, nullptr);
    Tab tab(ps, nullptr, nullptr);
    // The test leaves the first page on purpose: a tab that rebuilt itself or jumped back to
    // "Main" would then show up as an index other than 2.
    tab.tabs()->setCurrentIndex(2);
    TabAlgoStructureCommonOverviewGui* pPage = tab.overview();
    const T_BOOL bOrder = ps->bProcessEchoCancellationFirst;
    // One request names a child and the other is a null string; neither may have an effect.
    tab.handleUpdateRequest(QStringLiteral("Feedbackest.Echocanc"));
    tab.handleUpdateRequest(QString());
    // A reaction that was only queued by the requests gets its chance to run before the state is
    // compared.
    QApplication::processEvents();
    // The same address means that the diagram was not rebuilt.
    EXPECT_EQ(tab.overview(), pPage);
    EXPECT_EQ(tab.tabs()->currentIndex(), 2);
    EXPECT_EQ(ps->bProcessEchoCancellationFirst, bOrder);
}

}  // namespace

}  // namespace gui_speechenh_icc_feedbackest_feedbackest_tab_test
