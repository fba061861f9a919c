// Combined-cancellation page over a real combined canceller: which pages the
// enable switches give, and the overview's blocks switching to them.

#include "gui/speechenh/icc/feedbackest/combcanc_tab.h"

#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "feedbcanc_gui_fixture.h"
#include "gui/speechenh/icc/feedbackest/combcanc_overview.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_control.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_filters.h"

namespace gui_speechenh_icc_feedbackest_combcanc_tab_test {

namespace
{

using CombCancTab = FeedbcancGuiTest;
using Frame = TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc;
using Overview = TabAlgoStructureTovixSpeechEnhIccCombCancOverview;

}  // namespace

// Each case builds a fresh canceller and page from its own switch text, so no tab or flag carries
// over from one case to the next.
TEST_F(CombCancTab, PagesFollowTheEnableSwitches)
{
    const struct
    {
        const char* text;
        // Tab titles in tab order, joined by single spaces, so one comparison checks both which
        // pages exist and their order.
        const char* titles;
    } cases[] = {
        {"", "Main Convolution Adaptation Stepsize control"},
        {"EnabledFCStepsizeControl = false\n", "Main Convolution Adaptation"},
        {"EnabledFCConvolution = false\nEnabledFCAdaptation = false\n", "Main Stepsize control"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        make(c.text);  // writes the file the combined canceller reads
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        ASSERT_NE(psConfig, nullptr);
        tTovixAlgCoreSpeechenhIccCombCanc* cc = TovixAlgCoreSpeechenhIccCombCancInit(
            psConfig, psRoot, psProfiler, nullptr, 64, 33, 16000.0f, 64, 2, 3, 3);
        // Freed ahead of the null check because a failing ASSERT returns from the test at once and
        // would leak the configuration.
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(cc, nullptr);
        {
            // The inner scope destroys the page before the canceller it was built on is freed
            // below.
            Frame frame(cc, nullptr, nullptr);
            frame.resize(1000, 400);
            frame.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
            QStringList titles;
            for (int i = 0; i < frame.tabs()->count(); ++i)
                titles << frame.tabs()->tabText(i);
            EXPECT_EQ(titles.join(QLatin1Char(' ')), QString::fromLatin1(c.titles));
            // The accessor gives null exactly when the switch is off: in the second case both
            // sides are true, in the other two both are false.
            EXPECT_EQ(frame.control() == nullptr, cc->bEnabledStepsizeControl == 0);
            const struct
            {
                Overview::Block block;
                // Null where the page was not created; in the third case that holds for
                // convolution and adaptation, leaving control as the one block that switches.
                QWidget* page;
            } blocks[] = {{Overview::BlockConvolution, static_cast<QWidget*>(frame.convolution())},
                          {Overview::BlockAdaptation, static_cast<QWidget*>(frame.adaptation())},
                          {Overview::BlockControl, static_cast<QWidget*>(frame.control())}};
            for (const auto& b : blocks)
            {
                // The previous block may have left its own page current. Without going back to the
                // first tab, the index check for a disabled block could fail, or a page could seem
                // reached without its click.
                frame.tabs()->setCurrentIndex(0);
                QTest::mouseClick(frame.overview()->block(b.block), Qt::LeftButton);
                if (b.page != nullptr)
                    EXPECT_EQ(frame.tabs()->currentWidget(), b.page);
                else
                {
                    EXPECT_FALSE(frame.overview()->block(b.block)->isEnabled());
                    EXPECT_EQ(frame.tabs()->currentIndex(), 0);
                }
            }
        }
        TovixAlgCoreSpeechenhIccCombCancFree(cc);
        TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        // Clears the fixture's pointer so that it does not keep pointing at the freed canceller.
        ps = nullptr;
    }
}

}  // namespace gui_speechenh_icc_feedbackest_combcanc_tab_test
