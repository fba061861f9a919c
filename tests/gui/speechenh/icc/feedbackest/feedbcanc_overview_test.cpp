// Feedback-cancellation overview page: the hand-laid geometry against an
// independent evaluation of the layout rules, the long/short text switch, and
// the blocks and "On" boxes for several enable-flag sets.

#include "gui/speechenh/icc/feedbackest/feedbcanc_overview.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/info_tab.h"
#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "test_support_gui.h"

namespace gui_speechenh_icc_feedbackest_feedbcanc_overview_test {

namespace
{

using Page = TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview;

// The layout rules evaluated in double precision with Python's truncating
// int(): one line "W index x y width height" per element, elements in the
// order of the rule table.
const char* const kGeometryScript = R"PY(
import sys
def t(x):
    return int(x)
for W in map(int, sys.argv[1:]):
    a = 80 if W < 1200 else 90
    c, k = 38, 18
    d = t(W * 0.14)
    e = t((W - 5 * a - 2 * d - 45) * 0.25)
    o = min(45, max(k, e - 5))  # the "On" box ends before the next block
    h, q = t(c / 2), t(a / 4)
    xP, xC, xA, xS = d, a + d + e, d + 2 * a + 2 * e, d + 3 * a + 3 * e
    xR = d + 5 * a + 4 * e + 45
    rects = [
        (20, 15, d - 20, h - 3), (20, h + 18, d - 20, h - 3), (20, 15, xS - 20 + t(3 * a / 4), c),
        (20, c + 15, d - 20, h - 3), (20, c + h + 18, d - 20, h - 3), (20, c + 15, d - 20, c),
        (20, 3 * c + h + 60, d - 20, h - 3), (20, 4 * c + 63, d - 20, h - 3),
        (20, 3 * c + h + 60, xS - 20 + t(3 * a / 4), c),
        (xP, c + 15, a, c), (a + d + 5, c + 15, o, k), (a + d, c + 15, 2 * a + q + 3 * e, c),
        (xC, 2 * c + 30, a, c), (xC + a + 5, 2 * c + 30, o, k), (xC, c + h + 15, a, h + 15),
        (xC + t(a / 2) - 5, c + h + 10, 10, 10), (xC, 3 * c + 30, a, h + 15),
        (xA, 2 * c + 30, a, c), (xA + a + 5, 2 * c + 30, o, k), (xA, c + h + 15, a, h + 15),
        (xA + t(a / 2) - 5, c + h + 10, 10, 10), (xC + a, 2 * c + 33, e, c), (xA, 3 * c + 30, a, 32),
        (xA, 3 * c + 67, a, c - 7), (xA + t(a / 2) - 5, 4 * c + 55, 10, 10),
        (xS, 2 * c + 30, a, c), (xS + a + 5, 2 * c + 30, o, k), (xS - q, c + h + 14, a, h + 16),
        (xS + q, h + 15, a, 2 * c + 15 - h), (xS - q, 3 * c + 30, a, h + 15), (xS + q, 3 * c + 30, a, h + 12),
        (xS + q, 3 * c + 67, a, c - 7), (xA + a, 2 * c + 33, e, c), (xS + a, 2 * c + 33, xC + 25, c),
        (xR, 2 * c + 33, d - 45, h), (xR, 2 * c + h + 35, d - 45, h), (xS + q - 4, 3 * c + h + 40, 10, 10),
        (xC + t(a / 2), 3 * c + 45, xC + 25 + t(5 * a / 2) + 2 * e, c),
        (xR, 3 * c + 48, d - 45, h), (xR, 3 * c + h + 47, d - 45, h),
    ]
    for i, r in enumerate(rects):
        print(W, i, *r)
)PY";

// The page's elements in the order of the rule table.
std::vector<QWidget*> elementsInTableOrder(const Page& page)
{
    auto L = [&](Page::Label e) -> QWidget* { return page.label(e); };
    auto C = [&](int i) -> QWidget* { return page.connector(i); };
    auto D = [&](int i) -> QWidget* { return page.dot(i); };
    auto B = [&](Page::Block e) -> QWidget* { return page.block(e); };
    auto O = [&](Page::Block e) -> QWidget* { return page.onBox(e); };
    // Entry j here belongs to row j of the script's rects list: 10 labels, 18 connectors, 4 dots,
    // 4 blocks and 4 "On" boxes make 40. Adding or moving an element means changing both lists at
    // the same place, since nothing but the position ties them together.
    return {L(Page::LabelMic),      L(Page::LabelMicSub),    C(0),
            L(Page::LabelLsp),      L(Page::LabelLspSub),    C(1),
            L(Page::LabelOutput),   L(Page::LabelOutputSub), C(2),
            B(Page::BlockProjectionFilter), O(Page::BlockProjectionFilter), C(3),
            B(Page::BlockConvolution), O(Page::BlockConvolution), C(4), D(0), C(5),
            B(Page::BlockAdaptation), O(Page::BlockAdaptation), C(6), D(1), C(7), C(8), C(9), D(2),
            B(Page::BlockControl), O(Page::BlockControl), C(10), C(11), C(12), C(13), C(14), C(15), C(16),
            L(Page::LabelResidual), L(Page::LabelResidualSub), D(3), C(17),
            L(Page::LabelEstimate), L(Page::LabelEstimateSub)};
}

// Uses a bare, zeroed canceller struct instead of an initialised one; the tests set the enable and
// activation flags they need before they build a page. The page gets a pointer to fc, so fc has to
// outlive it.
class FeedbcancOverview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Scale 1 and a fixed font, so that sizes and pictures do not depend
        // on the machine.
        tovixGuiLayout.setScaleFactorX(1.0f);
        tovixGuiLayout.setScaleFactorY(1.0f);
        // The application font is shared by the whole test program, so the old one is kept and put
        // back in TearDown.
        m_qOldFont = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        fc = tTovixAlgCoreSpeechenhIccFeedbcanc{};
    }
    void TearDown() override { QApplication::setFont(m_qOldFont); }

    // Shows the page at width W (and a fixed height) and waits for the resize.
    static void showAt(Page& page, int W)
    {
        // Qt holds back the resize event of a hidden widget until it is shown; a visible one gets
        // it at once. The first call therefore has to show the page and wait, while later calls
        // only resize it.
        page.resize(W, 320);
        if (!page.isVisible())
        {
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        }
        // A minimum size or the window system could force another width, and the expected
        // positions are worked out from W.
        ASSERT_EQ(page.width(), W);
    }

    tTovixAlgCoreSpeechenhIccFeedbcanc fc{};
    QFont m_qOldFont;
};

}  // namespace

TEST_F(FeedbcancOverview, GeometryFollowsTheLayoutRules)
{
    Page page(&fc, nullptr, nullptr);
    // 640 makes the gap e only 4 px (17 * 0.25 cut off), which puts the "On" box at its lower
    // limit of 18. 1199 and 1200 stand on both sides of the step in the block width from 80 to 90.
    const std::vector<int> widths = {640, 1000, 1199, 1200, 1300, 1920};
    std::string args;
    for (int W : widths)
        args += std::to_string(W) + " ";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The script prints 40 rows for each width. If it prints nothing, expected[width] below is an
    // empty vector made on access, and the size check fails instead of the test passing with no
    // comparisons.
    std::istringstream in(
        runPythonScript(kGeometryScript, dir.filePath("geometry.py").toStdString(), args));
    std::map<int, std::vector<QRect>> expected;
    int W = 0, i = 0, x = 0, y = 0, w = 0, h = 0;
    while (in >> W >> i >> x >> y >> w >> h)
        expected[W].push_back(QRect(x, y, w, h));
    const std::vector<QWidget*> elements = elementsInTableOrder(page);
    ASSERT_EQ(elements.size(), 40u);
    for (int width : widths)
    {
        SCOPED_TRACE(width);
        ASSERT_EQ(expected[width].size(), elements.size());
        showAt(page, width);
        for (size_t j = 0; j < elements.size(); ++j)
            EXPECT_TRUE(placedInDiagram(elements[j], expected[width][j])) << "element " << j;
    }
}

// The figures a reader can check by hand at 1000 px: a 80, c 38, d 140, e 68.
TEST_F(FeedbcancOverview, HandCheckedFiguresAt1000)
{
    fc.bEnabledConvolution = fc.bEnabledAdaptation = fc.bEnabledStepsizeControl = 1;
    fc.bActiveConvolution = fc.bActiveAdaptation = fc.bActiveStepsizeControl = 1;
    Page page(&fc, nullptr, nullptr);
    showAt(page, 1000);
    const Page::Block blocks[] = {Page::BlockConvolution, Page::BlockAdaptation, Page::BlockControl};
    // Each step is a + e = 148, and the first block sits at d + a + e = 140 + 80 + 68 = 288. The
    // common y is 2 * c + 30 = 106.
    const int xs[] = {288, 436, 584};
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(page.block(blocks[j])->geometry(), QRect(xs[j], 106, 80, 38));
    EXPECT_EQ(page.block(Page::BlockProjectionFilter)->geometry(), QRect(140, 53, 80, 38));
    EXPECT_EQ(page.label(Page::LabelMic)->width(), 120);       // d - 20
    EXPECT_EQ(page.connector(7)->width(), 68);                 // e
    // These four share xR = d + 5 * a + 4 * e + 45 = 140 + 400 + 272 + 45 = 857.
    for (Page::Label e : {Page::LabelResidual, Page::LabelResidualSub, Page::LabelEstimate, Page::LabelEstimateSub})
        EXPECT_EQ(page.label(e)->x(), 857);
    page.grab().save(reviewPicture(QStringLiteral("feedbcanc_overview_1000.png")));
    showAt(page, 1300);
    // At 1300 the block width is 90, d is 182 and e is 110 (441 * 0.25 cut off), so the block
    // starts at 182 + 90 + 110 = 382.
    EXPECT_EQ(page.block(Page::BlockConvolution)->geometry(), QRect(382, 106, 90, 38));
    page.grab().save(reviewPicture(QStringLiteral("feedbcanc_overview_1300.png")));
}

TEST_F(FeedbcancOverview, TextsSwitchOnceAtTheThreshold)
{
    fc.bEnabledProjectionFilter = fc.bEnabledConvolution = 1;
    Page page(&fc, nullptr, nullptr);
    EXPECT_FALSE(page.shortTextsShown());
    showAt(page, 1300);
    EXPECT_FALSE(page.shortTextsShown());
    EXPECT_EQ(page.label(Page::LabelOutput)->text(), QStringLiteral("Feedback canceled"));
    EXPECT_EQ(page.block(Page::BlockProjectionFilter)->text(), QStringLiteral("Projection\nfilter"));
    // The control is not enabled in this test, yet its box says "On": the wording depends on the
    // width and not on the flags.
    EXPECT_EQ(page.onBox(Page::BlockControl)->text(), QStringLiteral("On"));

    // 1300 and 1250 must show the long texts, 1100 and 1000 the short ones, so the switch lies
    // somewhere between 1100 and 1250.
    showAt(page, 1100);
    EXPECT_TRUE(page.shortTextsShown());
    const struct
    {
        Page::Label e;
        const char* text;
    } shortLabels[] = {{Page::LabelMic, "Mic."},          {Page::LabelMicSub, "signals"},
                       {Page::LabelLsp, "Lsp."},          {Page::LabelLspSub, "signals"},
                       {Page::LabelOutput, "Feedb. canc."}, {Page::LabelOutputSub, "mic spec."},
                       {Page::LabelResidual, "Res. feedb."}, {Page::LabelResidualSub, "mag. spec."},
                       {Page::LabelEstimate, "Est."},     {Page::LabelEstimateSub, "feedb. spec."}};
    for (const auto& c : shortLabels)
        EXPECT_EQ(page.label(c.e)->text(), QString::fromLatin1(c.text));
    const char* const shortBlocks[] = {"Proj.\nfil.", "Conv.", "Adap.", "Ctrl."};
    for (int b = 0; b < Page::NumBlocks; ++b)
    {
        EXPECT_EQ(page.block(Page::Block(b))->text(), QString::fromLatin1(shortBlocks[b]));
        EXPECT_TRUE(page.onBox(Page::Block(b))->text().isEmpty());
    }

    // A second narrow width touches no text.
    page.label(Page::LabelMic)->setText(QStringLiteral("marker"));
    // The marker written by hand survives because texts are set only when the page changes between
    // long and short, not at each resize. Going back to 1250 has to replace it.
    showAt(page, 1000);
    EXPECT_EQ(page.label(Page::LabelMic)->text(), QStringLiteral("marker"));

    showAt(page, 1250);
    EXPECT_FALSE(page.shortTextsShown());
    EXPECT_EQ(page.label(Page::LabelMic)->text(), QStringLiteral("Microphone"));
    EXPECT_EQ(page.label(Page::LabelEstimateSub)->text(), QStringLiteral("feedback spectrum"));
    EXPECT_EQ(page.block(Page::BlockControl)->text(), QStringLiteral("Control"));
    EXPECT_EQ(page.onBox(Page::BlockAdaptation)->text(), QStringLiteral("On"));
}

// Three sets of enable and activation flags: what each block and box shows,
// that building writes nothing, what clicks on blocks emit and what clicks on
// boxes write.
TEST_F(FeedbcancOverview, BlocksAndBoxesFollowTheEnableFlags)
{
    struct Case
    {
        const char* name;
        T_BOOL enabled[Page::NumBlocks];  // projection filter, convolution, adaptation, control
        T_BOOL active[Page::NumBlocks];
    };
    // In "none" the activation flags stay 1, so an unchecked box can be told from a flag that was
    // cleared. "mixed" pairs enabled with inactive (projection filter, control) and disabled with
    // active (adaptation).
    const Case cases[] = {
        {"all", {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"none", {0, 0, 0, 0}, {1, 1, 1, 1}},
        {"mixed", {1, 1, 0, 1}, {0, 1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fc = tTovixAlgCoreSpeechenhIccFeedbcanc{};
        // Both pointer tables follow the order of Page::Block, so that one index b picks the flag,
        // the block and the box that belong together.
        T_BOOL* const enabled[] = {&fc.bEnabledProjectionFilter, &fc.bEnabledConvolution, &fc.bEnabledAdaptation,
                                   &fc.bEnabledStepsizeControl};
        T_BOOL* const active[] = {&fc.bActiveProjectionFilter, &fc.bActiveConvolution, &fc.bActiveAdaptation,
                                  &fc.bActiveStepsizeControl};
        for (int b = 0; b < Page::NumBlocks; ++b)
        {
            *enabled[b] = c.enabled[b];
            *active[b] = c.active[b];
        }
        // Built after the flags are in place, because the enabled state and the check marks are
        // expected right after building. The page is local to the loop body, so it is gone before
        // fc is reset for the next case.
        Page page(&fc, nullptr, nullptr);
        showAt(page, 1000);
        page.grab().save(reviewPicture(QStringLiteral("feedbcanc_overview_%1.png").arg(QLatin1String(c.name))));
        for (int b = 0; b < Page::NumBlocks; ++b)
        {
            SCOPED_TRACE(b);
            EXPECT_EQ(*active[b], c.active[b]);  // building wrote nothing
            EXPECT_EQ(page.block(Page::Block(b))->isEnabled(), c.enabled[b] != 0);
            EXPECT_EQ(page.onBox(Page::Block(b))->isEnabled(), c.enabled[b] != 0);
            // A box is checked only if its block is both enabled and active. For the adaptation in
            // "mixed" that means unchecked, while its flag stays 1.
            EXPECT_EQ(page.onBox(Page::Block(b))->isChecked(), c.enabled[b] != 0 && c.active[b] != 0);
        }

        QSignalSpy conv(&page, &Page::switchToTabFeedbcancConvolution);
        QSignalSpy adap(&page, &Page::switchToTabFeedbcancAdaptation);
        QSignalSpy ctrl(&page, &Page::switchToTabFeedbcancControl);
        // The projection filter is clicked along with the others but has no spy: its click must
        // not add to the three counts. Disabled blocks ignore the click, so they count 0.
        for (int b = 0; b < Page::NumBlocks; ++b)
            QTest::mouseClick(page.block(Page::Block(b)), Qt::LeftButton);
        EXPECT_EQ(conv.count(), c.enabled[Page::BlockConvolution] ? 1 : 0);
        EXPECT_EQ(adap.count(), c.enabled[Page::BlockAdaptation] ? 1 : 0);
        EXPECT_EQ(ctrl.count(), c.enabled[Page::BlockControl] ? 1 : 0);

        // Each box clicked twice: an enabled box flips its flag and back, a
        // disabled one leaves it alone.
        for (int b = 0; b < Page::NumBlocks; ++b)
        {
            SCOPED_TRACE(b);
            QCheckBox* box = page.onBox(Page::Block(b));
            const T_BOOL before = *active[b];
            // At this width the box text is empty, so the click aims near the left edge, where the
            // check mark is drawn. The middle of the 45 px wide box, where mouseClick goes by
            // default, could miss the part that reacts.
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
            if (c.enabled[b])
            {
                // This alone would also hold if the click had missed, as box and flag agree before
                // it; the next check makes sure the flag really changed.
                EXPECT_EQ(*active[b], box->isChecked() ? 1 : 0);
                EXPECT_NE(*active[b] != 0, before != 0);
            }
            else
            {
                EXPECT_EQ(*active[b], before);
                EXPECT_FALSE(box->isChecked());
            }
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
            // After two clicks the flag has its first value again in both cases. The projection
            // filter in "mixed" goes 0, 1, 0; the disabled adaptation stays at 1 throughout.
            EXPECT_EQ(*active[b] != 0, c.enabled[b] ? (c.enabled[b] && c.active[b]) != 0 : before != 0);
        }
        // Clicks on the boxes must not reach the blocks and ask for a tab: the totals stay at 3
        // for "all", 0 for "none" and 2 for "mixed".
        EXPECT_EQ(conv.count() + adap.count() + ctrl.count(),
                  (c.enabled[1] ? 1 : 0) + (c.enabled[2] ? 1 : 0) + (c.enabled[3] ? 1 : 0));
    }
}

TEST_F(FeedbcancOverview, NamesItsCompiledInPage)
{
    const bool bWasEnabled = TovixWidget::infoTabsEnabled();
    // The setting is global, so the old value returns as soon as the page is built and before the
    // asserts, which may leave the test early.
    TovixWidget::setInfoTabsEnabled(true);
    Page page(&fc, nullptr, nullptr);
    TovixWidget::setInfoTabsEnabled(bWasEnabled);
    ASSERT_NE(page.infoTab(), nullptr);
    EXPECT_EQ(page.infoTab()->url(), QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_feedbcanc_overview.html"));
    EXPECT_TRUE(page.infoTab()->isAvailable());
}

}  // namespace gui_speechenh_icc_feedbackest_feedbcanc_overview_test
