// Combined-cancellation overview page: the block diagram over the combined
// canceller's switches, with its own signal names.

#include "gui/speechenh/icc/feedbackest/combcanc_overview.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/speechenh/icc/feedbackest/combcanc.h"

namespace gui_speechenh_icc_feedbackest_combcanc_overview_test {

namespace
{

using Page = TabAlgoStructureTovixSpeechEnhIccCombCancOverview;

}  // namespace

// Control disabled (no "Stepsize control" page then): its block and box are
// disabled; the other blocks emit the combined page's signals and the boxes
// write the combined canceller's flags.
TEST(CombCancOverview, FlagsAndSignalsOfTheCombinedCanceller)
{
    tTovixAlgCoreSpeechenhIccCombCanc cc{};
    cc.bEnabledConvolution = cc.bEnabledAdaptation = cc.bEnabledProjectionFilter = 1;
    cc.bEnabledStepsizeControl = 0;
    cc.bActiveConvolution = 1;
    cc.bActiveStepsizeControl = 1;
    Page page(&cc, nullptr, nullptr);
    page.resize(1000, 320);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.block(Page::BlockConvolution)->geometry(), QRect(288, 106, 80, 38));
    EXPECT_FALSE(page.block(Page::BlockControl)->isEnabled());
    EXPECT_FALSE(page.onBox(Page::BlockControl)->isEnabled());
    EXPECT_FALSE(page.onBox(Page::BlockControl)->isChecked());
    EXPECT_TRUE(page.onBox(Page::BlockConvolution)->isChecked());
    EXPECT_FALSE(page.onBox(Page::BlockAdaptation)->isChecked());
    EXPECT_EQ(cc.bActiveStepsizeControl, 1);  // building wrote nothing

    QSignalSpy conv(&page, &Page::switchToTabCombCancConvolution);
    QSignalSpy adap(&page, &Page::switchToTabCombCancAdaptation);
    QSignalSpy ctrl(&page, &Page::switchToTabCombCancControl);
    for (int b = 0; b < Page::NumBlocks; ++b)
        QTest::mouseClick(page.block(Page::Block(b)), Qt::LeftButton);
    EXPECT_EQ(conv.count(), 1);
    EXPECT_EQ(adap.count(), 1);
    EXPECT_EQ(ctrl.count(), 0);

    const struct
    {
        Page::Block block;
        T_BOOL* flag;
    } boxes[] = {{Page::BlockConvolution, &cc.bActiveConvolution},
                 {Page::BlockAdaptation, &cc.bActiveAdaptation},
                 {Page::BlockProjectionFilter, &cc.bActiveProjectionFilter}};
    for (const auto& b : boxes)
    {
        const T_BOOL before = *b.flag;
        page.onBox(b.block)->click();
        EXPECT_NE(*b.flag != 0, before != 0);
        EXPECT_EQ(*b.flag != 0, page.onBox(b.block)->isChecked());
    }
    page.onBox(Page::BlockControl)->click();
    EXPECT_EQ(cc.bActiveStepsizeControl, 1);
}

}  // namespace gui_speechenh_icc_feedbackest_combcanc_overview_test
