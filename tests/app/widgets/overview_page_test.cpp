#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "core/runtime/memman.h"
#include "layout_checks.h"
#include "test_support_gui.h"

namespace app_widgets_overview_page_test {

namespace
{
class OverviewPage : public ::testing::Test
{
protected:
    void SetUp() override { tovixGuiLayout.setDefaults(); }
    void TearDown() override { tovixGuiLayout.setDefaults(); }

    // A page of C x R blocks, laid out at the given size.
    std::unique_ptr<TabAlgoStructureCommonOverviewGui> makePage(int C, int R, QTabWidget* pTabs = nullptr)
    {
        return std::make_unique<TabAlgoStructureCommonOverviewGui>(C, R, pTabs, QString(), nullptr, nullptr);
    }
    static void layOut(TabAlgoStructureCommonOverviewGui* pPage, int W, int H)
    {
        pPage->resize(W, H);
        if (!pPage->isVisible())
        {
            pPage->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(pPage));
        }
        ASSERT_EQ(pPage->width(), W);
        ASSERT_EQ(pPage->height(), H);
    }
};

int countAdders(const TabAlgoStructureCommonOverviewGui& page)
{
    return int(page.adders().size());
}
}  // namespace

TEST_F(OverviewPage, GridOfNineBySevenBlocksAt1400x800)
{
    auto page = makePage(9, 7);
    layOut(page.get(), 1400, 800);
    const int* x = page->xPositions();
    const int* y = page->yPositions();

    // L = 168, block 90, gap (1400 - 810 - 45 - 336) / 8 = 26.
    EXPECT_EQ(x[0], 168);
    EXPECT_EQ(x[1], 258);
    EXPECT_EQ(x[2], 284);
    EXPECT_EQ(x[17], 168 + 9 * 90 + 8 * 26);
    EXPECT_EQ(x[18], 1380);
    // T = 64, block 38, gap min(67, 15).
    EXPECT_EQ(y[0], 64);
    EXPECT_EQ(y[1], 102);
    EXPECT_EQ(y[2], 117);
    EXPECT_EQ(y[13], 64 + 7 * 38 + 6 * 15);
    EXPECT_EQ(y[14], 780);
    EXPECT_TRUE(page->isWideLayout());
    EXPECT_FALSE(page->isScrolling());
    EXPECT_EQ(page->canvas()->parentWidget(), page.get());
    EXPECT_EQ(page->canvas()->geometry(), QRect(0, 0, 1400, 800));
    EXPECT_EQ(page->canvas()->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(OverviewPage, ElementsArePlacedOnTheGrid)
{
    auto page = makePage(9, 7);
    T_BOOL bActive = true;
    auto* pButton = page->addPushButton(page.get(), "Noise reduction", "NR", true, nullptr, 2, 4, 0, 0, 1, 1);
    auto* pWide = page->addPushButton(page.get(), "Two blocks", "2", true, nullptr, 0, 0, 5, -3, 3, 1);
    auto* pBox = page->addCheckBox(page.get(), &bActive, 3, 4, 0, 0, "On", "");
    auto* pLeft = page->addLabel("left", "l", Qt::AlignLeft | Qt::AlignVCenter, 1.5, 3, 0, 0);
    auto* pCentre = page->addLabel("centre", "c", Qt::AlignHCenter | Qt::AlignVCenter, 1.5, 3, 0, 0);
    auto* pRight = page->addLabel("right", "r", Qt::AlignRight | Qt::AlignVCenter, 1.5, 3, 0, 0);
    auto* pV = page->addConnector(1, 2, 0.5, 1, 0, 0, 0.5, 2, 0, 0, true);
    auto* pH = page->addConnector(0, 6, 1, 0.5, 0, 0, 2, 0.5, 0, 4, true);
    auto* pSplitter = page->addSplitter(0.5, 1.5, 0, 0);
    QGroupBox frame("Group");
    auto* pPlaced = page->addWidget(&frame, 0, 0, -4, -4, 3, 3, 4, 4, 0, 0, 0, 0);
    layOut(page.get(), 1400, 800);
    const int* x = page->xPositions();
    const int* y = page->yPositions();

    EXPECT_EQ(pButton->geometry(), QRect(x[2], y[4], 90, 38));
    EXPECT_EQ(pWide->geometry(), QRect(x[0] + 5, y[0] - 3, x[3] - x[0], 38));
    EXPECT_EQ(pBox->geometry(), QRect(x[3] + 5, y[4], 45, 18));
    const int xMid = int(0.5 * x[1] + 0.5 * x[2] + 0.5);
    EXPECT_EQ(pLeft->geometry(), QRect(xMid, y[3] - 19, 180, 38));
    EXPECT_EQ(pCentre->geometry(), QRect(xMid - 90, y[3] - 19, 180, 38));
    EXPECT_EQ(pRight->geometry(), QRect(xMid - 180, y[3] - 19, 180, 38));
    const int xBlock0Mid = int(0.5 * x[0] + 0.5 * x[1] + 0.5);
    EXPECT_EQ(pV->geometry(), QRect(xBlock0Mid - 45, y[1], 90, y[2] - y[1]));
    // Drawn at its start height even though its end lies 4 pixels lower.
    const int yRow0Mid = int(0.5 * y[0] + 0.5 * y[1] + 0.5);
    EXPECT_EQ(pH->geometry(), QRect(x[1], yRow0Mid - 19, x[2] - x[1], 38));
    const int yGap0Mid = int(0.5 * y[1] + 0.5 * y[2] + 0.5);
    EXPECT_EQ(pSplitter->geometry(), QRect(xBlock0Mid - 5, yGap0Mid - 5, 10, 10));
    EXPECT_EQ(frame.geometry(), QRect(x[0] - 4, y[0] - 4, x[3] + 8 - x[0], y[3] + 8 - y[0]));
    EXPECT_EQ(pPlaced->pWidget, &frame);

    // Stacking: placed widgets at the bottom, then connectors, splitters,
    // labels, blocks and check boxes on top.
    const QObjectList& children = page->canvas()->children();
    EXPECT_LT(children.indexOf(&frame), children.indexOf(pV));
    EXPECT_LT(children.indexOf(pV), children.indexOf(pSplitter));
    EXPECT_LT(children.indexOf(pSplitter), children.indexOf(pLeft));
    EXPECT_LT(children.indexOf(pRight), children.indexOf(pButton));
    EXPECT_LT(children.indexOf(pButton), children.indexOf(pBox));
    EXPECT_TRUE(pBox->isVisible());
    EXPECT_TRUE(frame.isVisible());

    // Coordinates below 0 stand for 20 pixels from the edge; coordinates past
    // the last line stay on it.
    auto* pOutside = page->addSplitter(-1, 100, 0, 0);
    page->resize(1401, 800);
    page->resize(1400, 800);
    EXPECT_EQ(pOutside->geometry(), QRect(20 - 5, y[14] - 5, 10, 10));
    // The placed widget is not the page's: it went to the canvas and dies with it.
    frame.setParent(nullptr);
}

TEST_F(OverviewPage, NarrowFormBelow1200Pixels)
{
    auto page = makePage(4, 3);
    T_BOOL bFlag = false;
    auto* pButton = page->addPushButton(page.get(), "Feedback cancellation", "FBC", true, nullptr, 2, 0, 0, 0, 1, 1);
    auto* pBox = page->addCheckBox(page.get(), &bFlag, 3, 0, 0, 0, "On", "1");
    auto* pLabel = page->addLabel("Microphones", "Mics", Qt::AlignLeft, 0, 1, 0, 0);
    QLabel marker("x");
    page->addWidget(&marker, 0, 2, 0, 0, 1, 3, 0, 0, 7, 0, 0, 0);

    layOut(page.get(), 1199, 600);
    EXPECT_FALSE(page->isWideLayout());
    EXPECT_EQ(pButton->text(), "FBC");
    EXPECT_FALSE(pButton->bWideLayout);
    EXPECT_EQ(pBox->text(), "1");
    EXPECT_EQ(pLabel->text(), "Mics");
    EXPECT_EQ(pButton->width(), 80);
    EXPECT_EQ(page->xPositions()[1] - page->xPositions()[0], 80);
    EXPECT_EQ(marker.x(), page->xPositions()[0] + 7);  // narrow offsets in use

    page->resize(1200, 600);
    EXPECT_TRUE(page->isWideLayout());
    // The wide name is wider than a block of 90 pixels: the narrow name
    // stands in and the full one is the tool tip.
    EXPECT_EQ(pButton->text(), "FBC");
    EXPECT_EQ(pButton->toolTip(), "Feedback cancellation");
    EXPECT_TRUE(pButton->bWideLayout);
    EXPECT_EQ(pBox->text(), "On");
    EXPECT_EQ(pLabel->text(), "Microphones");
    EXPECT_EQ(pButton->width(), 90);
    EXPECT_EQ(marker.x(), page->xPositions()[0]);

    // Scaled blocks.
    tovixGuiLayout.setScaleFactorX(1.5f);
    page->resize(1199, 600);
    EXPECT_EQ(pButton->width(), 120);
    page->resize(1300, 600);
    EXPECT_EQ(pButton->width(), 135);
    marker.setParent(nullptr);
}

TEST_F(OverviewPage, ScrollsWhenTooSmallAndRowsNeverSpreadBeyondFifteenPixels)
{
    auto page = makePage(9, 7);
    layOut(page.get(), 600, 300);
    const int L = int(600 * 0.12);
    const int T = int(300 * 0.08);
    EXPECT_TRUE(page->isScrolling());
    ASSERT_NE(page->scrollArea(), nullptr);
    EXPECT_TRUE(page->scrollArea()->isVisible());
    EXPECT_EQ(page->scrollArea()->parentWidget(), page.get());
    EXPECT_EQ(page->scrollArea()->widget(), page->canvas());
    EXPECT_EQ(page->scrollArea()->geometry(), QRect(0, 0, 600, 300));
    // Just wide enough for column gaps of one (narrow) block width.
    EXPECT_EQ(page->canvas()->width(), 17 * 80 + 45 + 2 * L);
    EXPECT_EQ(page->xPositions()[2] - page->xPositions()[1], 80);
    EXPECT_EQ(page->canvas()->height(), 13 * 38 + 2 * T);
    EXPECT_EQ(page->yPositions()[14], page->canvas()->height() - 20);

    page->resize(1400, 3000);
    EXPECT_FALSE(page->isScrolling());
    EXPECT_FALSE(page->scrollArea()->isVisible());
    EXPECT_NE(page->scrollArea()->parentWidget(), page.get());
    EXPECT_EQ(page->canvas()->parentWidget(), page.get());
    EXPECT_TRUE(page->canvas()->isVisible());
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(page->yPositions()[2 * j + 2] - page->yPositions()[2 * j + 1], 15);
    EXPECT_EQ(page->yPositions()[14], 2980);

    page->resize(700, 800);
    EXPECT_TRUE(page->isScrolling());
    EXPECT_EQ(page->scrollArea()->widget(), page->canvas());
    page->resize(1400, 800);
    EXPECT_FALSE(page->isScrolling());
    EXPECT_EQ(page->xPositions()[18], 1380);
}

// A box of switches beside the diagram: at its size hint, level with the
// grid's top, right of the grid's last line; the page scrolls where it is too
// low for the box, the box follows its new size hint after a font change,
// and a hidden box leaves the grid the whole width.
TEST_F(OverviewPage, SideWidgetStandsBesideTheGridAtItsSizeHint)
{
    auto page = makePage(3, 2);
    auto* box = new QGroupBox("Switches");
    auto* column = new QVBoxLayout(box);
    for (int i = 0; i < 4; ++i)
        column->addWidget(new QCheckBox(QString("Switch number %1").arg(i)));
    page->setSideWidget(box);
    EXPECT_EQ(page->sideWidget(), box);
    layOut(page.get(), 1400, 400);
    const QSize s = box->sizeHint().expandedTo(box->minimumSizeHint());
    const int W = 1400 - s.width() - 20;  // a margin of 10 on both sides
    EXPECT_EQ(box->parentWidget(), page->canvas());
    EXPECT_EQ(box->geometry(), QRect(W + 10, int(400 * 0.08), s.width(), s.height()));
    EXPECT_EQ(page->xPositions()[0], int(W * 0.12));
    EXPECT_EQ(page->xPositions()[6], W - 20);
    EXPECT_FALSE(page->isScrolling());

    layOut(page.get(), 1400, 150);
    EXPECT_TRUE(page->isScrolling());
    EXPECT_TRUE(page->canvas()->rect().contains(box->geometry()));
    EXPECT_EQ(box->size(), s);

    layOut(page.get(), 1400, 400);
    QFont font = box->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    box->setFont(font);
    QCoreApplication::sendPostedEvents();
    const QSize larger = box->sizeHint().expandedTo(box->minimumSizeHint());
    ASSERT_GT(larger.width(), s.width());
    EXPECT_EQ(box->geometry(), QRect(1400 - larger.width() - 10, int(400 * 0.08), larger.width(), larger.height()));
    EXPECT_EQ(page->xPositions()[6], 1400 - larger.width() - 40);

    box->hide();
    page->resize(1400, 401);
    EXPECT_EQ(page->xPositions()[6], 1380);
}

TEST_F(OverviewPage, GridArraysAreTakenFromTheMemoryManagerAndReturnedIntact)
{
    // The arrays carry the memory manager's guard bytes: a layout pass that
    // wrote past a line array would be reported when the page frees them.
    // (Leaks of the arrays show under the sanitizer build.)
    MessageCapture capture;
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    {
        auto page = makePage(9, 7);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore + 2);
        page->addSplitter(100, 100, 0, 0);
        layOut(page.get(), 1400, 800);
        layOut(page.get(), 500, 200);
    }
    for (const auto& e : capture.entries())
        EXPECT_LT(e.level, 2) << e.text;
}

TEST_F(OverviewPage, SingleColumnOrRowDoesNotDivideByZero)
{
    auto page = makePage(1, 1);
    page->addPushButton(page.get(), "Only", "O", true, nullptr, 0, 0, 0, 0, 1, 1);
    layOut(page.get(), 400, 300);
    EXPECT_EQ(page->xPositions()[0], 48);
    EXPECT_EQ(page->xPositions()[2], 380);
    EXPECT_EQ(page->yPositions()[2], 280);
}

TEST_F(OverviewPage, ConnectorEndsAreOrderedAndKindsPickColourAndArrowhead)
{
    auto page = makePage(3, 3);
    auto* c = page->addConnector(0, 6, 2, 1.5, 5, 3, 1, 0.5, -5, 0, true);
    EXPECT_DOUBLE_EQ(c->x1(), 1);
    EXPECT_EQ(c->xo1(), -5);
    EXPECT_DOUBLE_EQ(c->x2(), 2);
    EXPECT_EQ(c->xo2(), 5);
    EXPECT_DOUBLE_EQ(c->y1(), 0.5);
    EXPECT_EQ(c->yo1(), 0);
    EXPECT_DOUBLE_EQ(c->y2(), 1.5);
    EXPECT_EQ(c->yo2(), 3);
    // Equal coordinates ordered by their offsets.
    c->setEndPoints(1, 1, 30, 0, 1, 1, -30, 0);
    EXPECT_EQ(c->xo1(), -30);
    EXPECT_EQ(c->xo2(), 30);

    struct Case
    {
        int kind;
        bool red;
        bool arrow;
    };
    const Case cases[] = {{0, false, true},  {1, true, true},   {2, false, true},  {3, true, true},
                          {4, false, true},  {5, true, true},   {6, false, true},  {7, true, true},
                          {8, false, false}, {9, true, false},  {10, false, false}, {11, false, false},
                          {-1, false, false}};
    for (const Case& k : cases)
    {
        Connector line(nullptr, 0, k.kind);
        EXPECT_EQ(line.lineColour(), k.red ? QColor(Qt::red) : QColor(Qt::black)) << k.kind;
        EXPECT_EQ(Connector::kindHasArrowhead(k.kind), k.arrow) << k.kind;
        line.setActive(false);
        EXPECT_EQ(line.lineColour(), k.red ? QColor(Qt::red) : QColor(Qt::gray)) << k.kind;
    }
    // Overview connectors ignore the active argument.
    auto* pInactive = page->addConnector(1, 8, 0, 0, 0, 0, 0, 1, 0, 0, false);
    EXPECT_TRUE(pInactive->isActive());
}

TEST_F(OverviewPage, CrossingLinesAreCutWithASixPixelGap)
{
    auto page = makePage(3, 3);
    // A red down-arrow line crosses a horizontal line strictly inside both.
    page->addConnector(1, 3, 1.5, 0.5, 0, 0, 1.5, 4.5, 0, 0, true);
    auto* pH = page->addConnector(0, 8, 0.5, 2.5, 0, 0, 3.5, 2.5, 0, 0, true);
    // A plain down arrow crossing two horizontal lines keeps its head on the
    // lowest piece.
    page->addConnector(1, 2, 3, 0.5, 0, 0, 3, 4.5, 0, 0, true);
    page->addConnector(0, 8, 2.5, 1.5, 0, 0, 4.5, 1.5, 0, 0, true);
    // A line that only touches another is not cut.
    page->addConnector(1, 8, 0.5, 2.5, 0, 0, 0.5, 4, 0, 0, true);

    page->updateConnectorGeometry();
    const auto& list = page->connectors();
    ASSERT_EQ(list.size(), 8u);
    // Vertical pieces first, horizontal lines after them.
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(list[k]->orientation(), 1) << k;
    EXPECT_EQ(list[6], pH);

    std::vector<const TovixGuiCommonOverviewConnector*> redLine, arrowLine;
    for (const auto* c : list)
    {
        if (c->orientation() != 1)
            continue;
        if (c->x1() == 1.5)
            redLine.push_back(c);
        else if (c->x1() == 3)
            arrowLine.push_back(c);
    }
    ASSERT_EQ(redLine.size(), 2u);
    for (const auto* c : redLine)
        EXPECT_EQ(c->kind(), 8);  // black, no arrowheads
    const auto* pUpper = redLine[0]->y1() < redLine[1]->y1() ? redLine[0] : redLine[1];
    const auto* pLower = pUpper == redLine[0] ? redLine[1] : redLine[0];
    EXPECT_DOUBLE_EQ(pUpper->y2(), 2.5);
    EXPECT_EQ(pUpper->yo2(), -3);
    EXPECT_DOUBLE_EQ(pLower->y1(), 2.5);
    EXPECT_EQ(pLower->yo1(), 3);

    ASSERT_EQ(arrowLine.size(), 3u);
    int iArrowPieces = 0;
    for (const auto* c : arrowLine)
        if (c->kind() == 2)
        {
            ++iArrowPieces;
            EXPECT_DOUBLE_EQ(c->y2(), 4.5);
        }
    EXPECT_EQ(iArrowPieces, 1);

    // The cut creates no junctions, and the gap shows in pixels.
    page->updateConnectorJunctions();
    EXPECT_EQ(countAdders(*page), 0);
    layOut(page.get(), 1400, 800);
    const int yCross = int(0.5 * page->yPositions()[2] + 0.5 * page->yPositions()[3] + 0.5);
    const auto* pUpperW = static_cast<const QWidget*>(pUpper);
    const auto* pLowerW = static_cast<const QWidget*>(pLower);
    EXPECT_EQ(pUpperW->geometry().bottom() + 1, yCross - 3);
    EXPECT_EQ(pLowerW->geometry().top(), yCross + 3);
}

TEST_F(OverviewPage, JunctionsGetAddersWhereArrowsPointInAndDotsWhereLinesBranch)
{
    struct Line
    {
        int orientation, kind;
        double x1, y1, x2, y2;
    };
    struct Case
    {
        const char* name;
        std::vector<Line> lines;
        int adders;
        int splitters;
        double x, y;  // where the node sits
    };
    const Case cases[] = {
        {"down arrow ends on the end of a plain line", {{1, 2, 2, 0, 2, 3}, {0, 8, 1, 3, 2, 3}}, 1, 0, 2, 3},
        {"plain corner", {{1, 8, 2, 0, 2, 3}, {0, 8, 1, 3, 2, 3}}, 0, 0, 0, 0},
        {"left arrow leaves a corner", {{1, 8, 1, 0, 1, 3}, {0, 4, 1, 3, 2, 3}}, 1, 0, 1, 3},
        {"up arrow starts the corner", {{1, 0, 1, 1, 1, 3}, {0, 8, 0, 1, 1, 1}}, 1, 0, 1, 1},
        {"branch from the middle of a vertical line", {{1, 8, 1, 0, 1, 3}, {0, 6, 1, 1.5, 2, 1.5}}, 0, 1, 1, 1.5},
        {"left arrow into the middle of a vertical line", {{1, 8, 1, 0, 1, 3}, {0, 4, 1, 1.5, 2, 1.5}}, 1, 0, 1,
         1.5},
        {"line ending in the middle from the left", {{1, 8, 2, 0, 2, 3}, {0, 8, 0, 1.5, 2, 1.5}}, 0, 1, 2, 1.5},
        {"right arrow into the middle from the left", {{1, 8, 2, 0, 2, 3}, {0, 6, 0, 1.5, 2, 1.5}}, 1, 0, 2, 1.5},
        {"vertical line leaves a horizontal one", {{1, 8, 1, 1, 1, 3}, {0, 8, 0, 1, 2, 1}}, 0, 1, 1, 1},
        {"down arrow ends on a horizontal line", {{1, 2, 1, 0, 1, 1}, {0, 8, 0, 1, 2, 1}}, 1, 0, 1, 1},
    };
    for (const Case& k : cases)
    {
        auto page = makePage(3, 3);
        for (const Line& l : k.lines)
            page->addConnector(l.orientation, l.kind, l.x1, l.y1, 0, 0, l.x2, l.y2, 0, 0, true);
        page->updateConnectorGeometry();
        page->updateConnectorJunctions();
        EXPECT_EQ(countAdders(*page), k.adders) << k.name;
        EXPECT_EQ(int(page->splitters().size()), k.splitters) << k.name;
        for (const auto* a : page->adders())
        {
            EXPECT_DOUBLE_EQ(a->x + a->xo / 100.0, k.x) << k.name;
            EXPECT_DOUBLE_EQ(a->y + a->yo / 100.0, k.y) << k.name;
        }
        for (const auto* s : page->splitters())
        {
            EXPECT_DOUBLE_EQ(s->x, k.x) << k.name;
            EXPECT_DOUBLE_EQ(s->y, k.y) << k.name;
        }
        // A second pass finds nothing new where adders trimmed the lines.
        page->updateConnectorJunctions();
        EXPECT_EQ(countAdders(*page), k.adders) << k.name;
    }
}

TEST_F(OverviewPage, AdderTrimsEveryLineAtItsPointOnce)
{
    auto page = makePage(4, 4);
    // Three lines meet at (2, 3): a down arrow from above, a right arrow from
    // the left, a plain line leaving to the right.  A fourth line runs through.
    auto* pDown = page->addConnector(1, 2, 2, 0, 0, 0, 2, 3, 0, 0, true);
    auto* pFromLeft = page->addConnector(0, 6, 1, 3, 0, 0, 2, 3, 0, 0, true);
    auto* pToRight = page->addConnector(0, 8, 2, 3, 0, 0, 4, 3, 0, 0, true);
    page->updateConnectorJunctions();
    ASSERT_EQ(countAdders(*page), 1);
    EXPECT_EQ(pDown->yo2(), -11);
    EXPECT_EQ(pFromLeft->xo2(), -11);
    EXPECT_EQ(pToRight->xo1(), 11);
    EXPECT_EQ(page->connectors().size(), 3u);
    page->updateConnectorJunctions();
    EXPECT_EQ(countAdders(*page), 1);

    // An adder placed on the middle of a line cuts it; both pieces keep the
    // kind, so an arrow at the far end now points into the node as well.
    auto* pThrough = page->addConnector(1, 3, 6, 0, 0, 0, 6, 6, 0, 0, true);
    page->addAdder(6, 2, 0, 0);
    ASSERT_EQ(page->connectors().size(), 5u);
    const auto* pPiece = page->connectors().back();
    EXPECT_EQ(pPiece->kind(), 3);
    EXPECT_DOUBLE_EQ(pPiece->y1(), 0);
    EXPECT_DOUBLE_EQ(pPiece->y2(), 2);
    EXPECT_EQ(pPiece->yo2(), -11);
    EXPECT_DOUBLE_EQ(pThrough->y1(), 2);
    EXPECT_EQ(pThrough->yo1(), 11);
    EXPECT_DOUBLE_EQ(pThrough->y2(), 6);

    layOut(page.get(), 1400, 800);
    const auto* a = page->adders().front();
    EXPECT_EQ(a->size(), QSize(22, 22));
}

TEST_F(OverviewPage, BlocksSwitchToTheirSubTab)
{
    TovixTabWidget tabs(nullptr);
    auto* pOverview = new TabAlgoStructureCommonOverviewGui(3, 2, &tabs, QString(), nullptr, nullptr);
    auto* pFirst = new QWidget();
    auto* pSecond = new QWidget();
    tabs.addTab(pOverview, "Overview");
    tabs.addTab(pFirst, "First");
    tabs.addTab(pSecond, "Second");
    tabs.resize(1400, 800);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));

    auto* pToFirst = pOverview->addPushButton(pOverview, "First", "1", true, pFirst, 0, 0, 0, 0, 1, 1);
    auto* pToSecond = pOverview->addPushButton(pOverview, "Second", "2", false, pSecond, 2, 0, 0, 0, 1, 1);
    auto* pNowhere = pOverview->addPushButton(pOverview, "None", "-", true, nullptr, 4, 0, 0, 0, 1, 1);
    pOverview->resize(pOverview->size() + QSize(1, 0));
    ASSERT_TRUE(pToFirst->isVisible());

    QTest::mouseClick(pToFirst, Qt::LeftButton);
    EXPECT_EQ(tabs.currentWidget(), pFirst);
    tabs.setCurrentWidget(pOverview);

    QSignalSpy clicked(pNowhere, &TovixGuiCommonOverviewPushButton::clickedValue);
    QTest::mouseClick(pNowhere, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(tabs.currentWidget(), pOverview);

    // A disabled block does nothing until it is enabled with a page.
    QTest::mouseClick(pToSecond, Qt::LeftButton);
    EXPECT_EQ(tabs.currentWidget(), pOverview);
    pOverview->setPushButtonEnabled(1, true, pSecond);
    EXPECT_TRUE(pToSecond->isEnabled());
    QTest::mouseClick(pToSecond, Qt::LeftButton);
    EXPECT_EQ(tabs.currentWidget(), pSecond);
    tabs.setCurrentWidget(pOverview);

    // Enabling an enabled block with another page changes nothing.
    pOverview->setPushButtonEnabled(0, true, pSecond);
    EXPECT_EQ(pToFirst->pTargetPage, pFirst);
    // Disabling clears the page.
    pOverview->setPushButtonEnabled(0, false, nullptr);
    EXPECT_FALSE(pToFirst->isEnabled());
    EXPECT_EQ(pToFirst->pTargetPage, nullptr);
    pOverview->setPushButtonEnabled(0, true, pSecond);
    QTest::mouseClick(pToFirst, Qt::LeftButton);
    EXPECT_EQ(tabs.currentWidget(), pSecond);

    // A page without a tab widget to switch ignores block clicks.
    auto lone = makePage(2, 2);
    auto* pLoneButton = lone->addPushButton(lone.get(), "x", "x", true, pFirst, 0, 0, 0, 0, 1, 1);
    pLoneButton->click();

    MessageCapture capture;
    pOverview->setPushButtonEnabled(7, true, pFirst);
    pOverview->setCheckBoxFlag(-1, nullptr);
    EXPECT_EQ(capture.count("out of range", 2), 2) << capture.dump();
}

TEST_F(OverviewPage, CheckBoxesAreBoundToTheActivationFlags)
{
    struct Module
    {
        T_BOOL bEnable = true;
        T_BOOL bOther = false;
    } m;
    auto page = makePage(3, 2);
    auto* pBox = page->addCheckBox(page.get(), &m.bEnable, 1, 0, 0, 0, "On", "");
    auto* pNull = page->addCheckBox(page.get(), nullptr, 3, 0, 0, 0, "On", "");
    layOut(page.get(), 1400, 800);

    EXPECT_TRUE(pBox->isChecked());
    EXPECT_TRUE(pBox->isEnabled());
    EXPECT_FALSE(pNull->isEnabled());
    EXPECT_FALSE(pNull->isChecked());

    QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, pBox->height() / 2));
    EXPECT_FALSE(m.bEnable);

    // The core switches the module on again; the page's refresh shows it
    // without writing.
    m.bEnable = true;
    page->updateWidgets();
    EXPECT_TRUE(pBox->isChecked());

    page->setCheckBoxFlag(1, &m.bOther);
    EXPECT_TRUE(pNull->isEnabled());
    QTest::mouseClick(pNull, Qt::LeftButton, Qt::NoModifier, QPoint(6, pNull->height() / 2));
    EXPECT_TRUE(m.bOther);
    EXPECT_TRUE(m.bEnable);
    page->setCheckBoxFlag(1, nullptr);
    EXPECT_FALSE(pNull->isEnabled());
    EXPECT_FALSE(pNull->isChecked());
    EXPECT_TRUE(m.bOther);
}

TEST_F(OverviewPage, PlacementCornersAreOrdered)
{
    QWidget w;
    TovixGuiCommonOverviewWidget r(&w, 3, 2, 4, 5, 1, 1, -4, -5, 6, 7, -6, -7);
    EXPECT_DOUBLE_EQ(r.x1, 1);
    EXPECT_EQ(r.xo1, -4);
    EXPECT_EQ(r.xo1Narrow, -6);
    EXPECT_DOUBLE_EQ(r.x2, 3);
    EXPECT_EQ(r.xo2, 4);
    EXPECT_EQ(r.xo2Narrow, 6);
    EXPECT_DOUBLE_EQ(r.y1, 1);
    EXPECT_EQ(r.yo1, -5);
    EXPECT_EQ(r.yo1Narrow, -7);
    EXPECT_DOUBLE_EQ(r.y2, 2);
}

// A sample diagram for a person to look at: set TOVIX_GRAB_DIR to get
// overview_sample_wide.png and overview_sample_narrow.png there.
TEST_F(OverviewPage, SampleDiagramLaysOutAndPaints)
{
    TovixTabWidget tabs(nullptr);
    auto* pPage = new TabAlgoStructureCommonOverviewGui(5, 3, &tabs, QString(), nullptr, nullptr);
    tabs.addTab(pPage, "Overview");
    T_BOOL flags[4] = {true, false, true, true};
    const char* names[5] = {"Analysis", "Echo canc.", "Noise red.", "Equaliser",
                            "Synthesis"};
    const char* shortNames[5] = {"AFB", "EC", "NR", "EQ", "SFB"};
    for (int i = 0; i < 5; ++i)
    {
        auto* pSub = new QWidget();
        tabs.addTab(pSub, shortNames[i]);
        pPage->addPushButton(pPage, names[i], shortNames[i], i != 3, pSub, 2 * i, 2, 0, 0, 1, 1);
        if (i > 0 && i < 5)
            pPage->addCheckBox(pPage, &flags[i - 1], 2 * i + 1, 2, 0, 10, "On", "");
        if (i < 4)
            pPage->addConnector(0, 6, 2 * i + 1, 2.5, 0, 0, 2 * i + 2, 2.5, 0, 0, true);
    }
    pPage->addLabel("Microphones", "Mics", Qt::AlignLeft | Qt::AlignVCenter, 0, 1.5, 0, 0);
    pPage->addLabel("Loudspeakers", "Lsps", Qt::AlignRight | Qt::AlignVCenter, 10, 1.5, 0, 0);
    // Input from the top into the filterbank with a branch to the echo
    // canceller (junction dot), a feedback path from the output back up into
    // the noise reduction, a side input summed into it (summation node) and a
    // red test line crossing the feedback path (cut with a gap).
    pPage->addConnector(1, 2, 0.5, 0, 0, 0, 0.5, 2, 0, 0, true);
    pPage->addConnector(0, 8, 0.5, 1, 0, 0, 2.5, 1, 0, 0, true);
    pPage->addConnector(1, 2, 2.5, 1, 0, 0, 2.5, 2, 0, 0, true);
    pPage->addConnector(1, 8, 8.5, 3, 0, 0, 8.5, 4.5, 0, 0, true);
    pPage->addConnector(0, 8, 4.5, 4.5, 0, 0, 8.5, 4.5, 0, 0, true);
    pPage->addConnector(1, 0, 4.5, 3, 0, 0, 4.5, 4.5, 0, 0, true);
    pPage->addConnector(0, 6, 3.5, 4, 0, 0, 4.5, 4, 0, 0, true);
    pPage->addConnector(1, 3, 6.5, 4, 0, 0, 6.5, 5, 0, 0, true);
    QGroupBox* pFrame = new QGroupBox("Signal enhancement");
    pPage->addWidget(pFrame, 2, 1, -10, 0, 7, 4, 10, 0, 0, 0, 0, 0);
    pPage->updateConnectorGeometry();
    pPage->updateConnectorJunctions();
    EXPECT_EQ(countAdders(*pPage), 1);
    EXPECT_EQ(pPage->splitters().size(), 1u);

    tabs.resize(1400, 500);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    const QImage wide = pPage->grab().toImage();
    EXPECT_EQ(wide.size(), pPage->size());
    tabs.resize(1000, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPage->size().width() < wide.width(); }));
    const QImage narrow = pPage->grab().toImage();
    EXPECT_FALSE(pPage->isWideLayout());
    if (const char* pcDir = std::getenv("TOVIX_GRAB_DIR"))
    {
        wide.save(QString("%1/overview_sample_wide.png").arg(pcDir));
        narrow.save(QString("%1/overview_sample_narrow.png").arg(pcDir));
    }
}

namespace
{
// A signal chain as the family tabs draw it: seven blocks in a row with
// long names and an "On" box at the right edge of each processing block; a
// far-end reference fed up into the echo canceller and a test tone summed in
// before the loudspeakers; captions of two block widths; a frame around the
// enhancement blocks.  Wide enough pages hold it; narrower ones scroll.
struct ChainDiagram
{
    T_BOOL flags[4] = {1, 0, 1, 1};
    TabAlgoStructureCommonOverviewGui* page;
    QGroupBox* frame;

    ChainDiagram()
    {
        page = new TabAlgoStructureCommonOverviewGui(7, 4, nullptr, QString(), nullptr, nullptr);
        const char* wide[7] = {"Microphone input",       "Analysis filterbank",  "Echo cancellation",
                               "Noise reduction",        "Automatic gain control", "Synthesis filterbank",
                               "Loudspeaker output"};
        const char* narrow[7] = {"Mic in", "AFB", "EC", "NR", "AGC", "SFB", "Lsp out"};
        for (int i = 0; i < 7; ++i)
        {
            page->addPushButton(page, wide[i], narrow[i], true, nullptr, 2 * i, 2, 0, 0, 1, 1);
            if (i >= 1 && i <= 4)
                page->addCheckBox(page, &flags[i - 1], 2 * i + 1, 2, 0, -2, "On", "");
            if (i < 6)
                page->addConnector(0, 6, 2 * i + 1, 2.6, 0, 0, 2 * i + 2, 2.6, 0, 0, true);
        }
        // Far-end reference up into the echo canceller.
        page->addPushButton(page, "Far-end reference", "Ref", true, nullptr, 4, 6, 0, 0, 1, 1);
        page->addConnector(1, 0, 4.5, 6, 0, 0, 4.5, 3, 0, 0, true);
        // Test tone summed into the chain in front of the loudspeakers.
        page->addPushButton(page, "Test tone generator", "Tone", false, nullptr, 10, 6, 0, 0, 1, 1);
        page->addConnector(0, 8, 11, 6.5, 0, 0, 11.5, 6.5, 0, 0, true);
        page->addConnector(1, 0, 11.5, 6.5, 0, 0, 11.5, 2.6, 0, 0, true);
        page->addLabel("Microphone signals", "Mics", Qt::AlignHCenter | Qt::AlignVCenter, 0.5, 1, 0, 0);
        page->addLabel("Loudspeaker signals", "Lsps", Qt::AlignHCenter | Qt::AlignVCenter, 12.5, 1, 0, 0);
        page->addLabel("Reference signals from the far end", "Far end", Qt::AlignHCenter | Qt::AlignVCenter,
                       4.5, 7, 0, 16);
        page->addLabel("Tone for checking the loudspeakers", "Check", Qt::AlignHCenter | Qt::AlignVCenter, 10.5,
                       7, 0, 16);
        frame = new QGroupBox("Signal enhancement");
        page->addWidget(frame, 4, 1, -12, -6, 9, 3, 58, 8, 0, 0, 0, 0);
        page->updateConnectorGeometry();
        page->updateConnectorJunctions();
    }
};

// Room for the text of each kind of element, as the style draws it.
int textRoom(const QLabel* pLabel)
{
    return pLabel->contentsRect().width() - 2 * pLabel->margin();
}

int textRoom(const QPushButton* pButton)
{
    QStyleOptionButton option;
    option.initFrom(pButton);
    option.text = pButton->text();
    return pButton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, pButton).width();
}

int textRoom(const QCheckBox* pBox)
{
    return toggleTextRoom(pBox);
}

template <typename W>
int textWidth(const W* pWidget)
{
    return pWidget->fontMetrics().horizontalAdvance(pWidget->text());
}

}  // namespace

// What a user reads and clicks on a chain of nine blocks: at 700, 1100 and
// 1600 pixels, with the default font, a 9 pt and a 12 pt one, every text fits its
// box (wide, narrow or shortened with an ellipsis) and no "On" box lies on a
// block or a summation node.  The pictures of the default font go to the
// build folder for review.
TEST_F(OverviewPage, TextsFitAndCheckBoxesStayOffBlocks)
{
    for (int iPointSize : {0, 9, 12})
    {
        for (int iWidth : {700, 1100, 1600})
        {
            SCOPED_TRACE(QString("%1 px, font %2").arg(iWidth).arg(iPointSize).toStdString());
            ChainDiagram diagram;
            TabAlgoStructureCommonOverviewGui* page = diagram.page;
            if (iPointSize > 0)
            {
                QFont font = page->font();
                font.setPointSize(iPointSize);
                page->setFont(font);
            }
            layOut(page, iWidth, 360);

            for (auto* pLabel : page->labels())
            {
                EXPECT_LE(textWidth(pLabel), textRoom(pLabel)) << pLabel->text().toStdString();
            }
            for (auto* pButton : page->pushButtons())
            {
                EXPECT_LE(textWidth(pButton), textRoom(pButton)) << pButton->text().toStdString();
                EXPECT_FALSE(pButton->text().isEmpty());
            }
            for (auto* pBox : page->checkBoxes())
            {
                EXPECT_LE(textWidth(pBox), textRoom(pBox)) << pBox->text().toStdString();
            }
            for (auto* pBox : page->checkBoxes())
            {
                for (auto* pButton : page->pushButtons())
                {
                    EXPECT_FALSE(pBox->geometry().intersects(pButton->geometry()))
                        << "box at " << pBox->geometry().x() << " on block " << pButton->text().toStdString();
                }
                for (auto* pAdder : page->adders())
                {
                    EXPECT_FALSE(pBox->geometry().intersects(pAdder->geometry())) << "box at " << pBox->geometry().x();
                }
            }
            // Narrow pages keep their narrow texts where those fit.
            if (iWidth < 1200 && iPointSize == 0)
            {
                EXPECT_EQ(page->pushButtons()[3]->text(), "NR");
            }

            if (iPointSize == 0)
            {
                const QString qFile = reviewPicture(QString("overview_%1.png").arg(iWidth));
                if (!qFile.isEmpty())
                {
                    EXPECT_TRUE(page->grab().save(qFile)) << qFile.toStdString();
                }
            }
            delete page;
        }
    }
}

// Two-line block texts are measured line by line: a line that fits is
// shown unchanged, only a line too wide is shortened with an ellipsis.
TEST_F(OverviewPage, TwoLineBlockTextsFitLineByLine)
{
    struct Case
    {
        const char* second;
        bool fits;
    };
    for (const Case& c : {Case{"Chorus", true}, Case{"Frequency modulation", false}})
    {
        SCOPED_TRACE(c.second);
        auto page = makePage(5, 2);
        const QString qText = QStringLiteral("FX (0,1)\n") + QString::fromLatin1(c.second);
        auto* pBlock = page->addPushButton(page.get(), qText, qText, true, nullptr, 0, 0, 0, 0, 1, 1);
        layOut(page.get(), 1400, 400);
        const int iRoom = textRoom(pBlock);
        const QFontMetrics metrics = pBlock->fontMetrics();
        ASSERT_LE(metrics.horizontalAdvance(QStringLiteral("FX (0,1)")), iRoom);
        ASSERT_EQ(metrics.horizontalAdvance(QString::fromLatin1(c.second)) <= iRoom, c.fits) << iRoom;
        const QStringList shown = pBlock->text().split(QLatin1Char('\n'));
        ASSERT_EQ(shown.size(), 2) << pBlock->text().toStdString();
        EXPECT_EQ(shown[0], QStringLiteral("FX (0,1)"));
        EXPECT_LE(metrics.horizontalAdvance(shown[1]), iRoom);
        if (c.fits)
        {
            EXPECT_EQ(shown[1], QString::fromLatin1(c.second));
        }
        else
        {
            ASSERT_TRUE(shown[1].endsWith(QChar(0x2026))) << shown[1].toStdString();
            EXPECT_TRUE(QString::fromLatin1(c.second).startsWith(shown[1].chopped(1))) << shown[1].toStdString();
            EXPECT_GE(shown[1].size(), 4);
        }
    }
}

namespace
{
// Where a label draws its lines, placed in its box by its alignment.
QRect linesOf(const QLabel* pLabel)
{
    const QFontMetrics metrics(pLabel->font());
    const QStringList lines = pLabel->text().split(QLatin1Char('\n'));
    int iWidth = 0;
    for (const QString& qLine : lines)
        iWidth = std::max(iWidth, metrics.horizontalAdvance(qLine));
    const QSize need(iWidth, metrics.height() + int(lines.size() - 1) * metrics.lineSpacing());
    return QStyle::alignedRect(pLabel->layoutDirection(), pLabel->alignment(), need, pLabel->geometry());
}

bool within(const QSize& need, const QSize& room)
{
    return need.width() <= room.width() && need.height() <= room.height();
}
}  // namespace

// Labels, blocks and "On" boxes of hand-drawn diagrams in boxes smaller
// than they need in a 14 pt font: each shows in a smaller font (not below
// three fifths of its own) in which it needs no more than its box, and keeps
// the box; where even that font needs more, the box grows from the edges the
// element keeps (a label's alignment, else top and left).  A font set from
// outside later (the controller scales the fonts) is fitted the same way.
TEST_F(OverviewPage, HandDrawnDiagramElementsFitTheirBoxes)
{
    struct Case
    {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        QRect box;
        bool bShrinks;  // needs a smaller font
        bool bGrows;    // needs more than the box even then
        Qt::Alignment keep;
    };
    auto label = [](const char* pcText, Qt::Alignment a) {
        return [pcText, a](QWidget* pParent) {
            auto* pLabel = new QLabel(QString::fromLatin1(pcText), pParent);
            pLabel->setAlignment(a);
            return pLabel;
        };
    };
    const Qt::Alignment topLeft = Qt::AlignTop | Qt::AlignLeft;
    const Case cases[] = {
        {"label below a line", label("signals", topLeft), QRect(20, 37, 117, 16), true, false, topLeft},
        {"label above a line", label("Microphone", Qt::AlignBottom | Qt::AlignLeft), QRect(20, 15, 117, 16), true,
         false, Qt::AlignBottom | Qt::AlignLeft},
        {"label as wide as its text in a smaller font", label("Feedb. canc.", Qt::AlignBottom | Qt::AlignLeft),
         QRect(20, 15, 100, 19), true, false, Qt::AlignBottom | Qt::AlignLeft},
        {"label that fits", label("In", topLeft), QRect(20, 15, 200, 60), false, false, topLeft},
        {"two-line block", [](QWidget* p) { return new QPushButton(QStringLiteral("Crest\nfactor"), p); },
         QRect(140, 60, 80, 38), true, false, topLeft},
        // The style gives a check box more height than 18 pixels in any font.
        {"\"On\" box", [](QWidget* p) { return new QCheckBox(QStringLiteral("On"), p); }, QRect(225, 60, 45, 18),
         true, true, topLeft},
        {"label of four lines above a line", label("a\nb\nc\nd", Qt::AlignBottom | Qt::AlignRight),
         QRect(300, 100, 60, 16), true, true, Qt::AlignBottom | Qt::AlignRight},
    };
    auto expectFitted = [](const QWidget* pElement, const Case& c, qreal dOwn) {
        const qreal dShown = pElement->font().pointSizeF();
        const qreal dFloor = 0.6 * dOwn;
        EXPECT_GE(dShown, dFloor);
        EXPECT_LE(dShown, dOwn);
        const QRect g = pElement->geometry();
        const QSize need = pElement->minimumSizeHint();
        EXPECT_TRUE(within(need, g.size())) << need.width() << " x " << need.height();
        if (dShown > dFloor)
        {
            EXPECT_EQ(g, c.box);
        }
        EXPECT_TRUE(g.contains(c.box));
        EXPECT_EQ(g.size(), c.box.size().expandedTo(need));
        if (c.keep & Qt::AlignTop)
        {
            EXPECT_EQ(g.top(), c.box.top());
        }
        if (c.keep & Qt::AlignBottom)
        {
            EXPECT_EQ(g.bottom(), c.box.bottom());
        }
        if (c.keep & Qt::AlignLeft)
        {
            EXPECT_EQ(g.left(), c.box.left());
        }
        if (c.keep & Qt::AlignRight)
        {
            EXPECT_EQ(g.right(), c.box.right());
        }
        if (auto* pLabel = qobject_cast<const QLabel*>(pElement))
        {
            EXPECT_TRUE(g.contains(linesOf(pLabel))) << pLabel->text().toStdString();
        }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QWidget page;
        page.resize(600, 300);
        QWidget* pElement = c.make(&page);
        QFont font = pElement->font();
        font.setPointSizeF(14.0);
        pElement->setFont(font);
        const QSize ownNeed = pElement->minimumSizeHint();
        ASSERT_EQ(within(ownNeed, c.box.size()), !c.bShrinks) << ownNeed.width() << " x " << ownNeed.height();

        placeInDiagram(pElement, c.box);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const qreal dShown = pElement->font().pointSizeF();
        EXPECT_EQ(dShown < 14.0, c.bShrinks) << dShown;
        EXPECT_EQ(pElement->geometry() != c.box, c.bGrows);
        expectFitted(pElement, c, 14.0);

        for (qreal dOutside : {18.0, 11.0})
        {
            SCOPED_TRACE(dOutside);
            font.setPointSizeF(dOutside);
            pElement->setFont(font);
            expectFitted(pElement, c, dOutside);
        }
        // A font that fits is kept as it is.
        font.setPointSizeF(5.0);
        pElement->setFont(font);
        EXPECT_EQ(pElement->font().pointSizeF(), 5.0);
        // Placing again starts from the element's own font.
        font.setPointSizeF(14.0);
        pElement->setFont(font);
        placeInDiagram(pElement, c.box);
        EXPECT_EQ(pElement->font().pointSizeF(), dShown);
    }
}

// Buttons kept lower than they need by a maximum height, in a 14 pt font: the
// largest smaller font (half points, not below three fifths) whose minimum
// fits the cap; a font set later is fitted again; a button that fits keeps
// its font.
TEST_F(OverviewPage, ControlsCappedInSizeTakeTheLargestFontThatFits)
{
    QWidget page;
    auto* pCapped = new QPushButton(QStringLiteral("Fade-out"), &page);
    auto* pRoomy = new QPushButton(QStringLiteral("Rewind"), &page);
    QFont font = pCapped->font();
    font.setPointSizeF(14.0);
    pCapped->setFont(font);
    pRoomy->setFont(font);
    const int iCap = pCapped->minimumSizeHint().height() - 3;
    pCapped->setMaximumHeight(iCap);
    pRoomy->setMaximumHeight(pRoomy->minimumSizeHint().height());
    fitToMaximumSize(pCapped);
    fitToMaximumSize(pRoomy);
    EXPECT_EQ(pRoomy->font().pointSizeF(), 14.0);
    for (qreal dOwn : {14.0, 18.0})
    {
        SCOPED_TRACE(dOwn);
        font.setPointSizeF(dOwn);
        pCapped->setFont(font);
        const qreal dShown = pCapped->font().pointSizeF();
        EXPECT_LT(dShown, dOwn);
        EXPECT_GE(dShown, 0.6 * dOwn);
        EXPECT_LE(pCapped->minimumSizeHint().height(), iCap);
        QPushButton larger(pCapped->text());
        QFont next = font;
        next.setPointSizeF(dShown + 0.5);
        larger.setFont(next);
        EXPECT_GT(larger.minimumSizeHint().height(), iCap);
    }
}

// Boxes of fixed width holding a grid of labels and spin boxes that need
// more width in a 14 pt font: shown, the labels take the same fraction of
// their own fonts and the grid fits the box; a font set from outside before
// the next showing is fitted from there; a box with room keeps its fonts.
TEST_F(OverviewPage, FixedWidthBoxesFitTheirLabelsToTheirWidth)
{
    struct Row
    {
        const char* pcLabel;
        const char* pcSub;
    };
    const Row rows[] = {{"Peak steps in dB/sec ", "(increment) "}, {"Smoothing const. in dB/s", ""}};
    for (int iWidth : {300, 700})
    {
        SCOPED_TRACE(iWidth);
        QWidget window;
        auto* pBox = new QGroupBox(QStringLiteral("Parameters"), &window);
        pBox->setFixedWidth(iWidth);
        auto* pGrid = new QGridLayout(pBox);
        std::vector<QLabel*> labels;
        QFont font = pBox->font();
        for (int r = 0; r < 2; ++r)
        {
            labels.push_back(new QLabel(QString::fromLatin1(rows[r].pcLabel), pBox));
            labels.back()->setWordWrap(true);
            pGrid->addWidget(labels.back(), r, 0);
            if (rows[r].pcSub[0] != '\0')
            {
                labels.push_back(new QLabel(QString::fromLatin1(rows[r].pcSub), pBox));
                pGrid->addWidget(labels.back(), r, 1);
            }
            pGrid->addWidget(new QDoubleSpinBox(pBox), r, 2);
        }
        for (size_t i = 0; i < labels.size(); ++i)
        {
            font.setPointSizeF(i == 0 ? 16.0 : 14.0);
            labels[i]->setFont(font);
        }
        const bool bRoomy = pGrid->totalMinimumSize().width() <= iWidth;
        EXPECT_EQ(bRoomy, iWidth == 700);
        fitTextsToWidth(pBox);
        for (qreal dScale : {1.0, 1.25})
        {
            SCOPED_TRACE(dScale);
            window.hide();
            for (size_t i = 0; i < labels.size(); ++i)
            {
                font.setPointSizeF((i == 0 ? 16.0 : 14.0) * dScale);
                labels[i]->setFont(font);
            }
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const qreal dRatio = labels[0]->font().pointSizeF() / (16.0 * dScale);
            for (size_t i = 1; i < labels.size(); ++i)
                EXPECT_DOUBLE_EQ(labels[i]->font().pointSizeF(), 14.0 * dScale * dRatio);
            EXPECT_GE(dRatio, 0.6);
            EXPECT_LE(pGrid->totalMinimumSize().width(), iWidth);
            if (bRoomy)
                EXPECT_EQ(dRatio, 1.0);
            else
                EXPECT_LT(dRatio, 1.0);
        }
    }
}

// A least minimum width on a box with a layout: the box is never narrower
// than that nor than its layout needs, also after its texts grow.
TEST_F(OverviewPage, LeastMinimumWidthNeverHidesTheLayoutsMinimum)
{
    QWidget window;
    auto* pBox = new QGroupBox(QStringLiteral("Box"), &window);
    auto* pGrid = new QGridLayout(pBox);
    auto* pLabel = new QLabel(QStringLiteral("Range"), pBox);
    pGrid->addWidget(pLabel, 0, 0);
    keepMinimumWidth(pBox, 150);
    EXPECT_EQ(pBox->minimumWidth(), 150);
    pLabel->setText(QStringLiteral("Range for error measure computation:"));
    QFont font = pLabel->font();
    font.setPointSizeF(14.0);
    pLabel->setFont(font);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const int iNeed = pGrid->totalMinimumSize().width();
    ASSERT_GT(iNeed, 150);
    EXPECT_EQ(pBox->minimumWidth(), iNeed);
    pLabel->setText(QStringLiteral("Range"));
    QCoreApplication::processEvents();
    EXPECT_EQ(pBox->minimumWidth(), 150);
}

// Group boxes whose titles are wider than their contents, in the main
// window's title style (margins beside the title): the plain one is laid out
// narrower than its title, the one kept by keepMinimumWidth shows it whole.
TEST_F(OverviewPage, LeastMinimumWidthHoldsAGroupTitleWithItsMargins)
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; margin-top: 2ex; }"
                                        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                                        " margin-left:2ex; margin-right:2ex; padding: 0 3px; }"));
    auto* pRow = new QHBoxLayout(&window);
    QGroupBox* apBoxes[2];
    for (int i = 0; i < 2; ++i)
    {
        QGroupBox*& pBox = apBoxes[i];
        pBox = new QGroupBox(QStringLiteral("Mixing activation and gain in dB %1").arg(i), &window);
        (new QVBoxLayout(pBox))->addWidget(new QCheckBox(QStringLiteral("In"), pBox));
        pRow->addWidget(pBox);
    }
    pRow->addStretch(1);
    keepMinimumWidth(apBoxes[1], 0);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QFont font = apBoxes[1]->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    for (QGroupBox* pBox : apBoxes)
        pBox->setFont(font);
    window.resize(window.minimumSizeHint());
    QCoreApplication::processEvents();
    const QStringList cut = clippedTexts(&window);
    ASSERT_EQ(cut.size(), 1) << cut.join('\n').toStdString();
    EXPECT_TRUE(cut[0].contains(QStringLiteral("dB 0"))) << cut[0].toStdString();
}

// Labels of an overview page near its edges and beside "On" boxes, in a 14 pt
// font: every label's text lies inside the canvas and off every box; a
// label that gave way to a box shows its whole text (smaller) or offers it
// as tool tip.
TEST_F(OverviewPage, LabelTextsStayInsideThePageAndOffTheOnBoxes)
{
    for (int iWidth : {1000, 1400})
    {
        SCOPED_TRACE(iWidth);
        auto page = makePage(3, 3);
        T_BOOL abFlags[3] = {1, 1, 1};
        QFont font = page->font();
        font.setPointSizeF(14.0);
        page->setFont(font);
        // Captions centred on the left edge of the page (20 pixels in), as
        // the family diagrams draw their inputs.
        page->addLabel("Audio", "Audio", Qt::AlignTop | Qt::AlignHCenter, -1, 0.5, 0, 0);
        page->addLabel("input", "input", Qt::AlignBottom | Qt::AlignHCenter, -1, 0.5, 0, 0);
        page->addLabel("Microphone", "Mic.", Qt::AlignTop | Qt::AlignHCenter, -1, 2.5, 0, 0);
        for (int i = 0; i < 3; ++i)
        {
            page->addPushButton(page.get(), "Block", "B", true, nullptr, 2 * i, 0, 0, 0, 1, 1);
            page->addCheckBox(page.get(), &abFlags[i], 2 * i + 1, 0, 0, 0, "On", "");
        }
        // Output captions right-aligned 20 pixels before the right margin
        // line, beside the last "On" box.
        page->addLabel("Loudspeaker", "Loudspeaker", Qt::AlignTop | Qt::AlignRight, 10, 0.5, -20, 0);
        page->addLabel("output", "output", Qt::AlignBottom | Qt::AlignRight, 10, 0.5, -20, 0);
        page->addLabel("Centred caption", "Centred", Qt::AlignTop | Qt::AlignHCenter, 5, 0.5, 0, 0);
        layOut(page.get(), iWidth, 300);

        const QRect canvas = page->canvas()->rect();
        for (const TovixGuiCommonOverviewLabel* pLabel : page->labels())
        {
            SCOPED_TRACE(pLabel->qWideText.toStdString());
            const QRect lines = linesOf(pLabel);
            EXPECT_TRUE(canvas.contains(lines)) << lines.x() << "," << lines.y() << " " << lines.width() << " x "
                                                << lines.height() << " in " << canvas.width() << " x "
                                                << canvas.height();
            EXPECT_TRUE(pLabel->geometry().contains(lines));
            for (const TovixGuiCommonOverviewCheckBox* pBox : page->checkBoxes())
            {
                QRect drawn = pBox->geometry();
                drawn.setWidth(std::min(drawn.width(), pBox->sizeHint().width()));
                const QRect common = lines.intersected(drawn);
                EXPECT_FALSE(common.width() > 1 && common.height() > 1)
                    << "text at " << lines.x() << " on the box at " << drawn.x();
            }
            const bool bWhole = pLabel->text() == pLabel->qWideText || pLabel->text() == pLabel->qNarrowText;
            EXPECT_TRUE(bWhole || pLabel->toolTip() == pLabel->qWideText) << pLabel->text().toStdString();
        }
    }
}


// Labels beside blocks and texts of three lines (a line above the signal
// line, an empty one, a line below) on a page too small for them: a text
// that reaches onto a block gives way to it (smaller, narrow or shortened
// with its full text as tool tip); a wide text higher than its box takes
// its lower narrow text; a text of more lines than its box holds gets a box
// high enough for all of them.
TEST_F(OverviewPage, LabelTextsStayOffTheBlocksAndShowAllTheirLines)
{
    for (int iWidth : {800, 1400})
    {
        SCOPED_TRACE(iWidth);
        auto page = makePage(5, 4);
        for (int i = 0; i < 5; ++i)
            page->addPushButton(page.get(), "Block", "B", true, nullptr, 2 * i, 0, 0, 0, 1, 3);
        // Past the last block, reaching back onto it.
        auto* pOutput = page->addLabel("Speech enhancement output signals", "Speech enhancement",
                                       Qt::AlignTop | Qt::AlignRight, 10, 0.5, 0, 0);
        // Between two blocks, reaching into the next one.
        auto* pBetween = page->addLabel("Microphone enhanced smoothed magnitude", "Mic enh. smthd. mag.",
                                        Qt::AlignTop, 1.1, 1.5, 0, 0);
        // Three lines, with a single-line narrow text and without one.
        auto* pWide = page->addLabel("Noise power \n\nspectral density", "Noise PSD.", Qt::AlignTop, -1, 4.5, 0, 0);
        auto* pTall = page->addLabel("Head orientation \n\nestimation", "Head ori. \n\nest.", Qt::AlignTop, 9, 4.5,
                                     -40, 0);
        layOut(page.get(), iWidth, 240);

        for (const TovixGuiCommonOverviewLabel* pLabel : {pOutput, pBetween, pWide, pTall})
        {
            SCOPED_TRACE(pLabel->qWideText.toStdString());
            const QRect lines = linesOf(pLabel);
            EXPECT_TRUE(pLabel->geometry().contains(lines)) << "every line of the text is shown";
            for (const TovixGuiCommonOverviewPushButton* pBlock : page->pushButtons())
            {
                const QRect common = lines.intersected(pBlock->geometry());
                EXPECT_FALSE(common.width() > 1 && common.height() > 1)
                    << "text at " << lines.x() << "," << lines.y() << " on the block at " << pBlock->x();
            }
            const bool bWhole = pLabel->text() == pLabel->qWideText || pLabel->text() == pLabel->qNarrowText;
            EXPECT_TRUE(bWhole || pLabel->toolTip() == pLabel->qWideText) << pLabel->text().toStdString();
        }
        EXPECT_EQ(pWide->text(), "Noise PSD.");
        EXPECT_EQ(pTall->text().count('\n'), 2);
    }
}

// A page that scrolled and then grows so that the diagram fits: the canvas
// comes back onto the page, and under a style sheet its labels fit their
// texts again on the way; each caption then stays where the grid puts it,
// not where the smaller canvas of the scrolling form would have kept it.
TEST_F(OverviewPage, LabelsKeepTheirPlaceWhenTheScrollingDiagramComesBackOnThePage)
{
    QWidget styled;
    styled.setStyleSheet("QLabel { color: black; }");
    auto* pPage = new TabAlgoStructureCommonOverviewGui(3, 4, nullptr, QString(), nullptr, &styled);
    T_BOOL abFlags[3] = {1, 1, 1};
    for (int i = 0; i < 3; ++i)
    {
        pPage->addPushButton(pPage, "Block", "B", true, nullptr, 2 * i, 0, 0, 0, 1, 1);
        pPage->addCheckBox(pPage, &abFlags[i], 2 * i + 1, 0, 0, 0, "On", "");
    }
    // An output caption past the last block, as the family diagrams draw it.
    auto* pOutput = pPage->addLabel("Output", "Out", Qt::AlignTop | Qt::AlignRight, 5.9, 0.5, 0, 0);
    styled.resize(500, 120);
    styled.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&styled));
    pPage->setGeometry(0, 0, 500, 120);
    ASSERT_TRUE(pPage->isScrolling());

    styled.resize(1400, 400);
    pPage->setGeometry(0, 0, 1400, 400);
    ASSERT_FALSE(pPage->isScrolling());
    ASSERT_EQ(pPage->canvas()->size(), QSize(1400, 400));
    const int* piX = pPage->xPositions();
    const int iRight = int(0.1 * piX[5] + 0.9 * piX[6] + 0.5);
    EXPECT_EQ(pOutput->geometry().right() + 1, iRight);
    EXPECT_GT(linesOf(pOutput).left(), pPage->checkBoxes().back()->geometry().left());
}

}  // namespace app_widgets_overview_page_test
