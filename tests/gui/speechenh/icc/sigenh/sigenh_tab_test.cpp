// The signal-enhancement tab over real tops: which parts get a page, the
// diagram's blocks and switches, the switch of all seats and the row names
// of the talker signal selection.

#include "gui/speechenh/icc/sigenh/sigenh_tab.h"

#include <QGroupBox>
#include <QTest>

#include <string>

#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/vad.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/icc/sigenh/combpf_tab.h"
#include "overview_layout_checks.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_sigenh_tab_test {

namespace
{
using Tab = TabAlgoStructureTovixSpeechEnhIccSigEnh;

// Keeps the tab order, so comparing with an expected list also checks the position of each page.
QStringList titles(const TovixTabWidget* w)
{
    QStringList list;
    for (int i = 0; i < w->count(); ++i)
        list << w->tabText(i);
    return list;
}

class SigenhTabTest : public SigenhGuiTest
{
};

// A configuration text with the page titles expected for it, in tab order, and whether the
// combiner's block, check box and page should be available.
struct PagesCase
{
    const char* ini;
    QStringList pages;
    bool combinerBlock;
};

TEST_F(SigenhTabTest, PagesFollowTheEnabledParts)
{
    // The empty text makes makeTop pass no list at all, so the first case shows the pages for the
    // defaults.
    const PagesCase cases[] = {
        {"", {"Main", "Noise estimation", "Combiner and postfilter", "Talker signal selection",
              "Voice activity detection"}, true},
        // Advanced localisation: a page, but no block.
        {"EnabledSigenhLocAdv = true\n",
         {"Main", "Noise estimation", "Advanced localization", "Combiner and postfilter", "Talker signal selection",
          "Voice activity detection"}, true},
        {"EnabledSigenhCombPost = false\nEnabledSigenhNoiseest = false\n",
         {"Main", "Talker signal selection", "Voice activity detection"}, false},
    };
    for (const PagesCase& c : cases)
    {
        SCOPED_TRACE(c.ini);
        tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop(c.ini);
        ASSERT_NE(ps, nullptr);
        // Declared after the top and local to the loop body, so it is destroyed before the next
        // case and well before TearDown frees the top it works on.
        Tab tab(nullptr, ps, nullptr, nullptr);
        EXPECT_EQ(titles(tab.tabWidget()), c.pages);
        EXPECT_EQ(tab.tabWidget()->currentWidget(), tab.overviewPage());
        const TabAlgoStructureCommonOverviewGui* o = tab.overviewPage();
        // The counts are the same in all three cases: a disabled part keeps its button and check
        // box, merely greyed out, and advanced localisation adds none.
        EXPECT_EQ(o->pushButtons().size(), 4u);
        EXPECT_EQ(o->checkBoxes().size(), 4u);
        EXPECT_EQ(o->labels().size(), 9u);
        EXPECT_EQ(tab.block(Tab::kCombpf)->isEnabled(), c.combinerBlock);
        EXPECT_EQ(tab.blockCheckBox(Tab::kCombpf)->isEnabled(), c.combinerBlock);
        EXPECT_EQ(tab.combpfTab() != nullptr, c.combinerBlock);
        EXPECT_EQ(tab.block(Tab::kNoiseest)->isEnabled(), tab.noiseestTab() != nullptr);
        EXPECT_EQ(tab.blockCheckBox(Tab::kNoiseest)->isEnabled(), tab.noiseestTab() != nullptr);
        // Every enabled block opens its page.
        for (int b = 0; b < Tab::kNumSections; ++b)
            if (tab.block(b)->isEnabled())
            {
                QTest::mouseClick(tab.block(b), Qt::LeftButton);
                EXPECT_EQ(tab.tabWidget()->currentWidget(), tab.block(b)->pTargetPage) << b;
                // Needed next to the comparison above, which would also hold if both pointers were
                // null.
                EXPECT_NE(tab.block(b)->pTargetPage, nullptr);
            }
    }
}

// The block diagram at the two tab widths the window is used at: every
// text whole, nothing drawn over anything else, no line through a block it
// does not join.
TEST_F(SigenhTabTest, TheDiagramIsDrawnWholeAtBothWidths)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("");
    ASSERT_NE(ps, nullptr);
    Tab tab(nullptr, ps, nullptr, nullptr);
    for (int iWidth : {1100, 1400, 1600})
    {
        SCOPED_TRACE(iWidth);
        // Returns one text per fault, so an empty list is a pass and the joined texts become the
        // failure message.
        const QStringList faults = overviewFaultsAt(&tab, iWidth, 800);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        // The result of the save is ignored on purpose of the check above: the picture is an extra
        // and does not decide the test.
        tab.grab().save(reviewPicture(QStringLiteral("sigenh_main_%1.png").arg(iWidth)));
    }
}

// Uses five seats in rows of 2, 0 and 3, so the switch has to step over an empty row and still
// reach the last one.
TEST_F(SigenhTabTest, TheCombinerSwitchSetsEverySeat)
{
    SigenhLayout l;
    l.seats = {2, 0, 3};
    l.mics = 16;
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("", l);
    ASSERT_NE(ps, nullptr);
    Tab tab(nullptr, ps, nullptr, nullptr);
    QCheckBox* box = tab.blockCheckBox(Tab::kCombpf);
    ASSERT_TRUE(box->isEnabled());
    // Reads the flags from the top on each call, so it sees both the clicks and the direct writes
    // below. It would return true for a top without seats, which the layout rules out.
    auto all = [ps](int v) {
        for (int r = 0; r < ps->iNumRows; ++r)
            for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
                if (ps->pppsCombpf[r][p]->bActive != v)
                    return false;
        return true;
    };
    ASSERT_TRUE(all(1));
    box->click();
    EXPECT_TRUE(all(0));
    // One seat switched on elsewhere; ticking switches every seat on.
    ps->pppsCombpf[2][1]->bActive = 1;
    // The direct write did not touch the box, which is still unticked, so this click ticks it and
    // the one seat already on stays on.
    box->click();
    EXPECT_TRUE(all(1));
    ps->pppsCombpf[0][0]->bActive = 0;
    // Calls the handler directly because the box is already ticked and a click would untick it.
    // Passing true must set all seats, including the one just cleared.
    tab.checkBoxCombpfClicked(true);
    EXPECT_TRUE(all(1));
}

// With seats {0, 2} there is no seat (0,0), so the box and the combiner page have to start from
// row 1.
TEST_F(SigenhTabTest, TheCombinerSwitchShowsTheFirstSeatWhenRowZeroIsEmpty)
{
    SigenhLayout l;
    l.seats = {0, 2};
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("", l);
    ASSERT_NE(ps, nullptr);
    Tab tab(nullptr, ps, nullptr, nullptr);
    TovixGuiCommonOverviewCheckBox* box = tab.blockCheckBox(Tab::kCombpf);
    ASSERT_TRUE(box->isEnabled());
    // The seats come up active by default, so the box must be ticked from the start, although row
    // 0 offers no flag to read.
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_EQ(ps->pppsCombpf[1][0]->bActive, 0);
    EXPECT_EQ(ps->pppsCombpf[1][1]->bActive, 0);
    ASSERT_NE(tab.combpfTab(), nullptr);
    // The index counts real rows, empty ones included, so the first row with seats is 1 here and
    // not 0.
    EXPECT_EQ(tab.combpfTab()->getCurrentRowIndex(), 1);
}

TEST_F(SigenhTabTest, TalkerSelectionNamesTheGroupsByRow)
{
    SigenhLayout l;
    l.seats = {2, 0, 3};
    l.mics = 16;
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("", l);
    ASSERT_NE(ps, nullptr);
    Tab tab(nullptr, ps, nullptr, nullptr);
    // qobject_cast gives null for a page of another type, which the next line turns into a clear
    // failure.
    auto* sel = qobject_cast<TabAlgoStructureTovixCommonSigsel*>(tab.talkerSigSelTab());
    ASSERT_NE(sel, nullptr);
    // The row without seats has no output, and so no group; the others keep
    // their real row numbers.
    ASSERT_EQ(sel->groups().size(), 2);
    EXPECT_EQ(sel->groups()[0]->groupBox()->title(), "Talker signals Row 0");
    // List position and row number differ once a row is skipped: the second group belongs to row
    // 2.
    EXPECT_EQ(sel->groups()[1]->groupBox()->title(), "Talker signals Row 2");
}

TEST_F(SigenhTabTest, TheVadSwitchWritesItsFlag)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("");
    ASSERT_NE(ps, nullptr);
    Tab tab(nullptr, ps, nullptr, nullptr);
    ASSERT_NE(ps->psVad, nullptr);
    // Fixes the starting state, so that the two clicks are known to cover both directions, 1 to 0
    // and back to 1.
    ASSERT_EQ(ps->psVad->bActive, 1);
    tab.blockCheckBox(Tab::kVad)->click();
    EXPECT_EQ(ps->psVad->bActive, 0);
    tab.blockCheckBox(Tab::kVad)->click();
    EXPECT_EQ(ps->psVad->bActive, 1);
}

} // namespace

}  // namespace gui_speechenh_icc_sigenh_sigenh_tab_test
