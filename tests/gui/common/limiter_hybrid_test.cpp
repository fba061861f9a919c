// The hybrid limiter's page: thresholds shown in dB, typed thresholds store
// the linear factor the processing reads and the value in dB.

#include "gui/common/limiter_hybrid.h"

#include <QDoubleSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "core/common/limiter_hybrid.h"
#include "core/runtime/memman.h"

TEST(LimiterHybridGui, TypedThresholdsStoreLinearFactorsAndDecibels)
{
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreCommonLimiterHybrid* ps = TovixAlgCoreCommonLimiterHybridInit(psRoot, 64, 2, 48000.0f);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonHardLimiter tab(ps, nullptr, nullptr);
        tab.show();
        // The defaults 4 and 0.1 dB, two decimals; building wrote nothing.
        EXPECT_EQ(tab.softThresholdBox()->text(), QStringLiteral("4.00"));
        EXPECT_EQ(tab.hardThresholdBox()->text(), QStringLiteral("0.10"));
        EXPECT_DOUBLE_EQ(tab.softThresholdBox()->maximum(), 30.0);
        EXPECT_DOUBLE_EQ(tab.hardThresholdBox()->singleStep(), 0.5);
        EXPECT_FLOAT_EQ(ps->fSoftThreshold, 4.0f);

        struct Case
        {
            QDoubleSpinBox* pBox;
            const char* typed;
            const float* pfDb;
            const float* pfLin;
            float fDb;
            double dLin;
        };
        // A threshold counts decibels below full scale, so the factor is 10^(-dB / 20): 6 dB gives
        // 10^-0.3 = 0.5011872 and 30 dB gives 10^-1.5 = 0.0316228. The rows point into the page
        // and the module, so the checks read the values as they stand after typing.
        const Case cases[] = {
            {tab.softThresholdBox(), "6", &ps->fSoftThreshold, &ps->fSoftThresholdLin, 6.0f, 0.5011872},
            {tab.softThresholdBox(), "0", &ps->fSoftThreshold, &ps->fSoftThresholdLin, 0.0f, 1.0},
            {tab.hardThresholdBox(), "1.5", &ps->fHardThreshold, &ps->fHardThresholdLin, 1.5f, 0.8413951},
            {tab.hardThresholdBox(), "30", &ps->fHardThreshold, &ps->fHardThresholdLin, 30.0f, 0.0316228},
        };
        for (const Case& c : cases)
        {
            // Selecting the text first makes the keys replace it instead of adding to it. No Enter
            // or change of focus follows, so the value must be stored while it is typed; "1.5"
            // passes through "1" and the last key decides.
            c.pBox->selectAll();
            QTest::keyClicks(c.pBox, c.typed);
            EXPECT_FLOAT_EQ(*c.pfDb, c.fDb) << c.typed;
            EXPECT_NEAR(*c.pfLin, c.dLin, 1e-7) << c.typed;
        }
        // The second row left this factor behind, as the later rows type only into the other box.
        EXPECT_EQ(ps->fSoftThresholdLin, 1.0f);  // 0 dB is exactly 1
    }
    TovixAlgCoreCommonLimiterHybridFree(ps);
    // The module was created under psRoot, so it has to be freed before the root is closed.
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}
