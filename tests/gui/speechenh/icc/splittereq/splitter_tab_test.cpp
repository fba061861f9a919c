// The adaptive splitter's tab offscreen on real modules: the pages that exist
// for the switches, the block diagram's rectangles at three widths, the "On"
// boxes and blocks, the loss-control boxes with their limits and steps, and
// the two read-only seat maps.

#include "gui/speechenh/icc/splittereq/splitter_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/splittereq/losscontrol.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "splittereq_fixture.h"
#include "test_support_gui.h"

namespace gui_speechenh_icc_splittereq_splitter_tab_test {

namespace
{
// Drives the splitter's tab against a real module: the fixture builds the module from INI text,
// the tab or page is set on its psSplitter, and clicks and box values are then read back both from
// the widgets and from the module's fields. With an empty text there is no configuration, so the
// expected titles and values are the module's defaults. The widgets are locals of the test body,
// so they are gone before the fixture frees the modules they point into. Tab titles and grid cells
// are compared as strings, which makes a mismatch readable.
typedef tTovixAlgCoreSpeechenhIccSplitterEq tSe;
typedef TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter tTab;
typedef TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview tOverview;

// Joins the titles in tab order, so a single comparison covers the number of pages, their order
// and their names. A widget without tabs gives an empty text.
std::string tabTitles(const QTabWidget* p)
{
    std::string s;
    for (int i = 0; i < p->count(); ++i)
        s += (i ? "|" : "") + p->tabText(i).toStdString();
    return s;
}

QString cell(const QGridLayout* pGrid, int r, int c)
{
    QLayoutItem* pItem = pGrid->itemAtPosition(r, c);
    const QLabel* pLabel = pItem != nullptr ? qobject_cast<const QLabel*>(pItem->widget()) : nullptr;
    return pLabel != nullptr ? pLabel->text() : QStringLiteral("<none>");
}

// Talkers 2 and 1, listeners 2 and 1 (the second row's seat without
// loudspeakers), three loudspeakers.
tSplittereqSizes twoRows()
{
    tSplittereqSizes s = splittereqSmallSizes();
    s.talkers = {2, 1};
    s.listeners = {2, 1};
    // The seat map test puts a slot on loudspeaker 2, which exists only from three loudspeakers
    // on.
    s.iLsp = 3;
    return s;
}

class SplitterTab : public ::testing::Test
{
protected:
    // A failed init is recorded here with EXPECT, because the ASSERT macros can only be used in
    // functions that return nothing. The null pointer still goes back to the caller.
    tSe* make(const tSplittereqSizes& s, const std::string& text)
    {
        tSe* ps = m_modules.make(s, text);
        EXPECT_NE(ps, nullptr);
        return ps;
    }
    SplittereqModules m_modules;
};

TEST_F(SplitterTab, PagesFollowTheSwitchesAndTheBlocksOpenThem)
{
    {
        tSe* ps = make(splittereqSmallSizes(), std::string());
        tTab tab(ps->psSplitter, nullptr, nullptr);
        EXPECT_EQ(tabTitles(tab.tabs()), "Main|Loss control|Signal distribution 1|Signal distribution 2");
        const struct
        {
            int iBlock;
            QWidget* pPage;
        } kBlocks[] = {{tOverview::BlockLossControl, tab.lossControlPage()},
                       {tOverview::BlockSignalDist1, tab.signalDist1Page()},
                       {tOverview::BlockSignalDist2, tab.signalDist2Page()}};
        for (const auto& b : kBlocks)
        {
            // Back to the main page before each click, so the page that should open is not already
            // the current one.
            tab.tabs()->setCurrentIndex(0);
            ASSERT_TRUE(tab.overview()->block(b.iBlock)->isEnabled());
            QTest::mouseClick(tab.overview()->block(b.iBlock), Qt::LeftButton);
            EXPECT_EQ(tab.tabs()->currentWidget(), b.pPage) << b.iBlock;
            EXPECT_TRUE(tab.overview()->onBox(b.iBlock)->isChecked());
        }
    }
    {
        // No loss control, distribution I switched off in the file.
        tSe* ps = make(splittereqSmallSizes(), splittereqConfigText({{"EnabledLossControl", "false"},
                                                                     {"ActiveMapTalkerToListener", "false"}}));
        tTab tab(ps->psSplitter, nullptr, nullptr);
        // The two kinds of switch act differently. Without "Enabled" the stage has no page and its
        // block and box are greyed; with only "Active" off the page is missing too, but block and
        // box stay usable. The remaining distribution page keeps its number 2.
        EXPECT_EQ(tabTitles(tab.tabs()), "Main|Signal distribution 2");
        EXPECT_EQ(tab.lossControlPage(), nullptr);
        EXPECT_EQ(tab.signalDist1Page(), nullptr);
        tOverview* o = tab.overview();
        EXPECT_FALSE(o->block(tOverview::BlockLossControl)->isEnabled());
        EXPECT_FALSE(o->onBox(tOverview::BlockLossControl)->isEnabled());
        EXPECT_FALSE(o->onBox(tOverview::BlockLossControl)->isChecked());
        // The map is enabled: its block is, but there is no page to open.
        QPushButton* pBlock = o->block(tOverview::BlockSignalDist1);
        EXPECT_TRUE(pBlock->isEnabled());
        QTest::mouseClick(pBlock, Qt::LeftButton);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        QCheckBox* pBox = o->onBox(tOverview::BlockSignalDist1);
        EXPECT_FALSE(pBox->isChecked());
        pBox->click();
        EXPECT_EQ(ps->psSplitter->bActiveMapTalkerToListener, 1);
        // The click reached the module's flag at once, but no page is added for it: the tab still
        // has the two pages it had after construction.
        EXPECT_EQ(tab.tabs()->count(), 2);
        o->onBox(tOverview::BlockSignalDist2)->click();
        EXPECT_EQ(ps->psSplitter->bActiveMapListenerSpeaker, 0);
    }
    {
        tSe* ps = make(splittereqSmallSizes(), std::string());
        tTab tab(ps->psSplitter, nullptr, nullptr);
        tab.overview()->onBox(tOverview::BlockLossControl)->click();
        EXPECT_EQ(ps->psSplitter->psLosscontrol->bActive, 0);
        tab.overview()->onBox(tOverview::BlockLossControl)->click();
        EXPECT_EQ(ps->psSplitter->psLosscontrol->bActive, 1);
    }
}

TEST_F(SplitterTab, TheBlockDiagramRectanglesFollowTheLayoutRules)
{
    // The rectangles below are worked out from these three sizes. If one of them changes, the test
    // stops here instead of reporting wrong positions for each block.
    ASSERT_EQ(TovixGuiMetrics::overviewBlockWidth(), 90);
    ASSERT_EQ(TovixGuiMetrics::overviewBlockWidthNarrow(), 80);
    ASSERT_EQ(TovixGuiMetrics::overviewBlockHeight(), 38);
    tSe* ps = make(splittereqSmallSizes(), std::string());
    tOverview page(ps->psSplitter, nullptr, nullptr);
    // Qt holds back the resize event of a hidden widget until it is shown, so the page has to be
    // visible for each resize below to lay out the diagram at once.
    page.show();
    // Worked by hand: m = 14 % of W (whole px), f = (W - 3b - 2m - 45) / 2,
    // blocks at m, m + b + f, m + 2b + 2f, one block height + 30 px down.
    const struct
    {
        // 1199 and 1200 lie on either side of the change from narrow to wide blocks and texts. The
        // gap f is cut to whole pixels: at 1200 it is 549 / 2 = 274, which gives x1 = 168 + 90 +
        // 274 = 532 and x2 = 168 + 180 + 548 = 896.
        int W;
        int b;
        int x0, x1, x2;
        bool bWide;
    } kWidths[] = {
        {1199, 80, 167, 537, 907, false},  // m 167, f (1199 - 240 - 334 - 45) / 2 = 290
        {1200, 90, 168, 532, 896, true},   // m 168, f (1200 - 270 - 336 - 45) / 2 = 274
        {1600, 90, 224, 732, 1240, true},  // m 224, f (1600 - 270 - 448 - 45) / 2 = 418
    };
    for (const auto& w : kWidths)
    {
        SCOPED_TRACE(w.W);
        page.resize(w.W, 300);
        // A minimum size would hold the page wider than asked, and the expected positions apply
        // only to the exact width.
        ASSERT_EQ(page.width(), w.W);
        const int x[3] = {w.x0, w.x1, w.x2};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(page.block(i)->geometry(), QRect(x[i], 68, w.b, 38)) << i;
            EXPECT_TRUE(placedInDiagram(page.onBox(i), QRect(x[i] + w.b + 5, 68, 45, 18))) << i;
            EXPECT_EQ(page.onBox(i)->text(), w.bWide ? QStringLiteral("On") : QString()) << i;
        }
        EXPECT_EQ(page.block(0)->text(), w.bWide ? QStringLiteral("Loss\ncontrol") : QStringLiteral("Loss\ncont."));
        EXPECT_EQ(page.block(1)->text(),
                  w.bWide ? QStringLiteral("Signal\ndistribution") : QStringLiteral("Signal\ndist."));
        EXPECT_EQ(page.labels()[10]->text(), w.bWide ? QStringLiteral("Loudspeaker") : QStringLiteral("Lsp."));
        // Input labels at x = 20; the voice-activity line through y = 15 and
        // the gains line through y = 2 x 38 + 45 = 121.
        EXPECT_EQ(page.labels()[0]->x(), 20);
        EXPECT_EQ(page.labels()[4]->x(), 20);
        // (A connector draws along the middle of its rectangle.)
        const QRect top = page.connectors()[0]->geometry(), bottom = page.connectors()[4]->geometry();
        EXPECT_EQ(top.y() + top.height() / 2, 15);
        EXPECT_EQ(bottom.y() + bottom.height() / 2, 121);
        EXPECT_EQ(page.wideTexts(), w.bWide);
        page.grab().save(reviewPicture(QStringLiteral("splitter_overview_%1.png").arg(w.W)));
    }
}

TEST_F(SplitterTab, LossControlBoxesKeepMinimumAndMaximumInOrderAndSetTheSteps)
{
    tSe* ps = make(splittereqSmallSizes(), splittereqConfigText({{"LossControlMaxAtt", "20"}}));
    tTab tab(ps->psSplitter, nullptr, nullptr);
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* lc = ps->psSplitter->psLosscontrol;
    auto* page = tab.lossControlPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->spinBoxAttMin()->value(), 6.0);
    EXPECT_EQ(page->spinBoxAttMax()->value(), 20.0);
    EXPECT_EQ(page->spinBoxAttChange()->value(), 250.0);

    // 30 lies above the maximum of 20, so the module keeps 20 and the box is set back to it. The
    // next step is the mirror case: a maximum of 10 below the minimum of 20 also ends at 20.
    page->spinBoxAttMin()->setValue(30.0);
    EXPECT_EQ(lc->fLossControlMinAtt, 20.0f);
    EXPECT_EQ(page->spinBoxAttMin()->value(), 20.0);
    page->spinBoxAttMax()->setValue(10.0);
    EXPECT_EQ(lc->fLossControlMaxAtt, 20.0f);
    EXPECT_EQ(page->spinBoxAttMax()->value(), 20.0);
    // The minimum has to go down first. With it still at 20, a maximum of 10 would be held at 20
    // again.
    page->spinBoxAttMin()->setValue(5.0);
    page->spinBoxAttMax()->setValue(10.0);
    EXPECT_EQ(lc->fLossControlMinAtt, 5.0f);
    EXPECT_EQ(lc->fLossControlMaxAtt, 10.0f);

    // R 64 at 16 kHz: 125 ms gives 64 x 1000 / (125 x 16000) = 0.032 per frame.
    page->spinBoxAttChange()->setValue(125.0);
    EXPECT_EQ(lc->fLossControlChangeTime, 125.0f);
    // Floats near 0.032 lie about 3.7e-9 apart, so the tolerance allows two such steps of
    // rounding.
    EXPECT_NEAR(lc->fAttStepInc, 0.032f, 1e-8f);
    EXPECT_EQ(lc->fAttStepDec, -lc->fAttStepInc);
    // 0 ms, which the box allows: an instant change, never a NaN.
    page->spinBoxAttChange()->setValue(0.0);
    EXPECT_FALSE(std::isnan(lc->fAttStepInc));
    // Any positive step passes, infinity included; the exact size for an instant change is not
    // fixed here.
    EXPECT_GT(lc->fAttStepInc, 0.0f);
}

TEST_F(SplitterTab, TheDistributionPagesListTheSeatMaps)
{
    // Keys left out keep their defaults: talker (0, 0) gets listener (1, 0) from a row alone and
    // listener (0, 1) from a position alone, and talker (0, 1) keeps listener (0, 0). Seat (0, 0)
    // uses the first two loudspeaker slots, so the default of seat (0, 1) is already loudspeaker
    // 2.
    tSe* ps = make(twoRows(), splittereqConfigText({{"TalkerRow0Pos0NumListeners", "2"},
                                                    {"TalkerRow0Pos0Listener0Row", "1"},
                                                    {"TalkerRow0Pos0Listener1Pos", "1"},
                                                    {"TalkerRow1Pos0Listener0Pos", "1"},
                                                    {"ListenerRow0Pos0NumLoudspeakers", "2"},
                                                    {"ListenerRow0Pos0Loudspeaker1", "2"},
                                                    {"ListenerRow1Pos0NumLoudspeakers", "0"}}));
    tTab tab(ps->psSplitter, nullptr, nullptr);
    ASSERT_NE(tab.signalDist1Page(), nullptr);
    ASSERT_NE(tab.signalDist2Page(), nullptr);
    const struct
    {
        // Grid row 0 holds the seat titles and column 0 the row names. Seat n has its captions in
        // column 2 + 2n and its values in column 3 + 2n, so the values of "Talker 1" stand in
        // column 5. The three blanks after a value belong to the label's text and are compared
        // too.
        const QGridLayout* pGrid;
        int r, c;
        const char* pcText;
    } kCells[] = {
        // Talkers: row 0's lists are two long, so row 1 starts at grid row 3.
        {tab.signalDist1Page()->innerGrid(), 0, 2, "Talker 0"},
        {tab.signalDist1Page()->innerGrid(), 0, 4, "Talker 1"},
        {tab.signalDist1Page()->innerGrid(), 1, 0, "Row 0"},
        {tab.signalDist1Page()->innerGrid(), 1, 2, "Listener 0:"},
        {tab.signalDist1Page()->innerGrid(), 1, 3, "(Row 1, Pos 0)   "},
        {tab.signalDist1Page()->innerGrid(), 2, 2, "Listener 1:"},
        {tab.signalDist1Page()->innerGrid(), 2, 3, "(Row 0, Pos 1)   "},
        {tab.signalDist1Page()->innerGrid(), 1, 5, "(Row 0, Pos 0)   "},
        {tab.signalDist1Page()->innerGrid(), 2, 5, "<none>"},
        {tab.signalDist1Page()->innerGrid(), 3, 0, "Row 1"},
        {tab.signalDist1Page()->innerGrid(), 3, 3, "(Row 0, Pos 1)   "},
        // Listeners: slots cyclic over all slots (0, 1 / 2 / none), the file's
        // second slot of seat (0, 0) on loudspeaker 2.
        {tab.signalDist2Page()->innerGrid(), 0, 2, "Listener 0"},
        {tab.signalDist2Page()->innerGrid(), 0, 4, "Listener 1"},
        {tab.signalDist2Page()->innerGrid(), 1, 2, "Loudspeaker 0:"},
        {tab.signalDist2Page()->innerGrid(), 1, 3, "ICC loudspeaker0   "},
        {tab.signalDist2Page()->innerGrid(), 2, 3, "ICC loudspeaker2   "},
        {tab.signalDist2Page()->innerGrid(), 1, 5, "ICC loudspeaker2   "},
        {tab.signalDist2Page()->innerGrid(), 3, 0, "Row 1"},
        {tab.signalDist2Page()->innerGrid(), 3, 2, "<none>"},
    };
    for (const auto& k : kCells)
        EXPECT_EQ(cell(k.pGrid, k.r, k.c).toStdString(), k.pcText) << k.r << "," << k.c;
}
}  // namespace

}  // namespace gui_speechenh_icc_splittereq_splitter_tab_test
