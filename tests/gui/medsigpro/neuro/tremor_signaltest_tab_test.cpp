// Power-test and combiner pages of the tremor signal test, offscreen: the
// threshold box stores what it shows in fPowerThreshold within 0 ... 1, the
// combiner box stores its index in iCombinationType, and both pages lay out
// without clipping or overlap.
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/neuro/tremor_analysis_signaltest.h"
#include "gui/medsigpro/neuro/tremor_analysis_signaltest_tab.h"
#include "gui/medsigpro/overview_test_helpers.h"
#include "layout_checks.h"
#include "test_support_gui.h"

// Typed values land in the threshold as the box shows them (two decimals),
// clamped to 0 ... 1; the box starts at the module's 0.9.
TEST(TremorSignaltestPages, PowerThresholdStoresWhatTheBoxShows)
{
    tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest s{};
    s.fPowerThreshold = 0.9f;
    s.iFrameshift = 32;
    s.fSampleRate = 44100.0f / 32.0f;
    TabAlgoStructureTovixTremorAnalysisSignaltestPowertest page(&s, nullptr, nullptr);
    TovixGuiSpinBox* pBox = page.thresholdBox();
    ASSERT_NE(pBox, nullptr);
    EXPECT_DOUBLE_EQ(pBox->value(), 0.9);
    EXPECT_EQ(pBox->decimals(), 2);
    EXPECT_NEAR(pBox->singleStep(), 0.05, 1e-7);  // given as a float
    const struct
    {
        double dTyped;
        float fStored;
    } cases[] = {{0.95, 0.95f}, {0.0, 0.0f}, {1.5, 1.0f}, {-0.2, 0.0f}, {0.333, 0.33f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dTyped);
        pBox->setValue(c.dTyped);
        EXPECT_EQ(s.fPowerThreshold, c.fStored);
    }
}

// One type, "And"; choosing it stores index 0 whatever the int held.
TEST(TremorSignaltestPages, CombinerBoxStoresTheCombinationType)
{
    tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner s{};
    TabAlgoStructureTovixTremorAnalysisSignaltestCombiner page(&s, nullptr, nullptr);
    TabAlgoStructureTovixCombinerComboBox* pBox = page.typeBox();
    ASSERT_NE(pBox, nullptr);
    ASSERT_EQ(pBox->count(), 1);
    EXPECT_EQ(pBox->itemText(0), QStringLiteral("And"));
    EXPECT_EQ(pBox->currentIndex(), 0);
    EXPECT_LE(pBox->maximumWidth(), 100);
    s.iCombinationType = 3;
    pBox->handleType(0);
    EXPECT_EQ(s.iCombinationType, 0);
    pBox->setCurrentIndex(-1);
    EXPECT_EQ(s.iCombinationType, 0) << "no choice stores nothing";
    s.iCombinationType = 2;
    pBox->setCurrentIndex(0);
    EXPECT_EQ(s.iCombinationType, 0);
}

TEST(TremorSignaltestPages, PagesLayOutAtNarrowAndWideSizes)
{
    OverviewFontScope font;
    tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest power{};
    power.fPowerThreshold = 0.9f;
    tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner combiner{};
    std::unique_ptr<QWidget> pages[] = {
        std::make_unique<TabAlgoStructureTovixTremorAnalysisSignaltestPowertest>(&power, nullptr, nullptr),
        std::make_unique<TabAlgoStructureTovixTremorAnalysisSignaltestCombiner>(&combiner, nullptr, nullptr)};
    const char* names[] = {"power", "combiner"};
    for (int i = 0; i < 2; ++i)
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(std::string(names[i]) + " " + std::to_string(iWidth));
            const QStringList faults = layoutFaultsAt(pages[i].get(), iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file = reviewPicture(QStringLiteral("neuro_tremor_%1_%2.png").arg(names[i]).arg(iWidth));
            if (!file.isEmpty())
                pages[i]->grab().save(file);
        }
}
