// Dialog system: dialog.ini round trip through the module's init, and the
// family tab's block diagram.

#include "gui/dialog/dialog_tab.h"

#include <QDateTime>

#include "app/widgets/overview_page.h"
#include "core/dialog/dialog.h"
#include "../common/utility_gui_fixture.h"

namespace gui_dialog_dialog_tab_test {

namespace
{

// These tests drive the dialog module and its GUI objects offscreen, on the shared utility fixture
// that supplies the module roots and the configuration files. One test sends the activation flag
// from a running module through the generated text into dialog.ini and on into a second module's
// init. The other builds the family tab on a module and inspects its block diagram. GUI objects
// live in an inner scope, so they are gone before the module they point to is freed.
class DialogTabTest : public UtilityGuiTest
{
};

}  // namespace

TEST_F(DialogTabTest, DialogIniReadsBackAndHasItsLiteralLines)
{
    // Both values are needed: an init that ignored the file would give the same state twice and
    // fail one of the two passes.
    for (T_BOOL bActive : {T_BOOL(0), T_BOOL(1)})
    {
        tTovixAlgCoreDialog* psA = TovixAlgCoreDialogInit(psRoot, psRootProfiler, 64, 44100.0f, 1, 1);
        ASSERT_NE(psA, nullptr);
        // Set after init, because in the second pass init may already have read the first pass's
        // dialog.ini.
        psA->bActive = bActive;
        QString t;
        {
            TovixAlgstructDialog writer(psA);
            t = writer.generateIniText(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
        }
        EXPECT_TRUE(t.contains(QStringLiteral("% ToVIX configuration file --- Settings of the dialog system module\r\n")));
        EXPECT_TRUE(t.contains(QStringLiteral("% Module activation\r\n")));
        // The line breaks on both sides pin the whole line, including the padding before the
        // equals sign.
        EXPECT_TRUE(t.contains(QStringLiteral("\r\nActive                                = ") +
                               QString::fromLatin1(bActive ? "true" : "false") + QStringLiteral("\r\n")));
        writeConfig("dialog.ini", t);
        tTovixAlgCoreDialog* psB = TovixAlgCoreDialogInit(psRoot, psRootProfiler, 64, 44100.0f, 1, 1);
        ASSERT_NE(psB, nullptr);
        EXPECT_EQ(psB->bActive, bActive);
        EXPECT_EQ(TovixAlgCoreDialogFree(psA), 0);
        EXPECT_EQ(TovixAlgCoreDialogFree(psB), 0);
    }
}

// Three disabled blocks without targets, their "On" boxes disabled, and the
// overview as the current "Main" page.
TEST_F(DialogTabTest, OverviewShowsTheThreeBlocks)
{
    tTovixAlgCoreDialog* ps = TovixAlgCoreDialogInit(psRoot, psRootProfiler, 64, 44100.0f, 1, 1);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixDialog tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.tabs()->count(), 1);
        EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
        ASSERT_EQ(tab.overview()->pushButtons().size(), 3u);
        EXPECT_EQ(tab.overview()->pushButtons()[1]->qWideText, QStringLiteral("Dialog\nmanager"));
        for (auto* p : tab.overview()->pushButtons())
        {
            EXPECT_FALSE(p->isEnabled());
            EXPECT_EQ(p->pTargetPage, nullptr);
        }
        for (auto* p : tab.overview()->checkBoxes())
            EXPECT_FALSE(p->isEnabled());
        // No expectation follows; the call only has to run through on a tab that has no page
        // besides the overview.
        tab.handleUpdateRequest(QStringLiteral("Dialog"));
    }
    EXPECT_EQ(TovixAlgCoreDialogFree(ps), 0);
}

}  // namespace gui_dialog_dialog_tab_test
