// Tabs of the tremor analysis and its signal test, built offscreen on trees
// made by the real init: pages follow the switches at construction, blocks
// are enabled with their sub-module, each "On" box writes its byte (or is
// disabled when the sub-module does not exist), the stage tabs hold an
// empty page set, and the pages lay out without clipping or overlap.
#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/medsigpro/neuro/tremor_analysis.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/neuro/tremor_analysis_signaltest_tab.h"
#include "gui/medsigpro/neuro/tremor_analysis_stages.h"
#include "gui/medsigpro/neuro/tremor_analysis_tab.h"
#include "gui/medsigpro/overview_test_helpers.h"
#include "layout_checks.h"
#include "test_support_gui.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysis tTremorTab;

// The "On" box at (x, y) of the diagram, or null.
TovixGuiCommonOverviewCheckBox* tremorBoxAt(const TabAlgoStructureCommonOverviewGui* o, double x, double y)
{
    for (TovixGuiCommonOverviewCheckBox* c : o->checkBoxes())
        if (c->x == x && c->y == y)
            return c;
    return nullptr;
}

// Clicks a bound box twice: the byte goes 1 -> 0 -> 1; a disabled box
// writes nothing.
void tremorToggle(TovixGuiCommonOverviewCheckBox* pBox, T_BOOL* pb, bool bBound)
{
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->isEnabled(), bBound);
    if (!bBound)
        return;
    ASSERT_EQ(*pb, 1);
    pBox->click();
    EXPECT_EQ(*pb, 0);
    pBox->click();
    EXPECT_EQ(*pb, 1);
}

class TremorTabTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tTremorTab* ps : m_trees)
            EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(ps), 0);
        m_trees.clear();
        CoreRootTest::TearDown();
    }
    // Sub-modules emg, acc, sig, feat, class; tests zero, ks, power, comb.
    tTremorTab* make(const std::string& bits)
    {
        const char* keys[] = {"bEmgpreprocessingEnabled", "bAccpreprocessingEnabled", "bSignaltestEnabled",
                              "bFeatureextractionEnabled", "bClassificationEnabled", "bZerotestEnabled",
                              "bKStestEnabled", "bPowertestEnabled", "bCombinerEnabled"};
        std::string text = "bRectificationEnabled = true\r\nbHighpassBiquadsEnabled = true\r\n";
        for (size_t i = 0; i < bits.size(); ++i)
            text += std::string(keys[i]) + (bits[i] == '1' ? " = true\r\n" : " = false\r\n");
        writeConfigFile(kTovixTremorAnalysisIniFile, text);
        tTremorTab* ps = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, 32, 1000.0f, 2, 2);
        if (ps != nullptr)
            m_trees.push_back(ps);
        return ps;
    }
    std::vector<tTremorTab*> m_trees;
};

}  // namespace

// Each set of sub-modules: the pages in the fixed order after "Main", the
// blocks enabled with their sub-module, the boxes below them bound to the
// sub-modules' bActive or disabled.
TEST_F(TremorTabTest, PagesBlocksAndBoxesFollowTheSubModules)
{
    const struct
    {
        const char* pcBits;
        QStringList titles;
    } cases[] = {
        {"111111111",
         {"Main", "EMG preprocessing", "Accelerometer preprocessing", "Signal test", "Feature extraction",
          "Classification"}},
        {"001010110", {"Main", "Signal test", "Classification"}},
        {"110000000", {"Main", "EMG preprocessing", "Accelerometer preprocessing"}},
        {"000000000", {"Main"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcBits);
        tTremorTab* ps = make(c.pcBits);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixTremorAnalysis tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), c.titles);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        const TabAlgoStructureCommonOverviewGui* o = tab.overview();
        struct Stage
        {
            const char* pcBlock;
            T_BOOL* pb;
            double x, yBox;
        } stages[] = {
            {"Accelerom.\nprepro.", ps->psAccpreprocessing ? &ps->psAccpreprocessing->bActive : nullptr, 0, 1},
            {"EMG\nprepro.", ps->psEmgpreprocessing ? &ps->psEmgpreprocessing->bActive : nullptr, 0, 5},
            {"Signal\ntest", ps->psSignaltest ? &ps->psSignaltest->bActive : nullptr, 2, 5},
            {"Feature\nextraction", ps->psFeatureextraction ? &ps->psFeatureextraction->bActive : nullptr, 4, 5},
            {"Classification", ps->psClassification ? &ps->psClassification->bActive : nullptr, 6, 5},
        };
        for (const Stage& s : stages)
        {
            SCOPED_TRACE(s.pcBlock);
            TovixGuiCommonOverviewPushButton* pBlock = overviewBlock(o, QString::fromUtf8(s.pcBlock));
            ASSERT_NE(pBlock, nullptr);
            EXPECT_EQ(pBlock->isEnabled(), s.pb != nullptr);
            tremorToggle(tremorBoxAt(o, s.x, s.yBox), s.pb, s.pb != nullptr);
        }
    }
}

// The signal test's pages and diagram: a page per test, blocks enabled with
// their test, boxes bound to the enable flags (disabled when off); the
// combiner's page stores the combination type.
TEST_F(TremorTabTest, SignalTestPagesAndBoxesFollowTheTests)
{
    const struct
    {
        const char* pcBits;
        QStringList titles;
    } cases[] = {
        {"001001111", {"Main", "Zero test", "KS test", "Power test", "Combiner"}},
        {"001000110", {"Main", "KS test", "Power test"}},
        {"001000000", {"Main"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcBits);
        tTremorTab* ps = make(c.pcBits);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreNeuroTremorAnalysisSignaltest* psSig = ps->psSignaltest;
        ASSERT_NE(psSig, nullptr);
        TabAlgoStructureTovixTremorAnalysisSignaltest tab(psSig, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), c.titles);
        const TabAlgoStructureCommonOverviewGui* o = tab.overview();
        struct Test
        {
            const char* pcBlock;
            T_BOOL* pb;
            double x, yBox;
        } tests[] = {
            {"Zero\ntest", &psSig->bZerotestEnabled, 0, 1},
            {"Kolmogorow-\nSmirnow\ntest", &psSig->bKStestEnabled, 0, 5},
            {"Power\ntest", &psSig->bPowertestEnabled, 0, 9},
            {"Combiner", &psSig->bCombinerEnabled, 2, 5},
        };
        for (const Test& t : tests)
        {
            SCOPED_TRACE(t.pcBlock);
            const bool bOn = *t.pb != 0;
            TovixGuiCommonOverviewPushButton* pBlock = overviewBlock(o, QString::fromUtf8(t.pcBlock));
            ASSERT_NE(pBlock, nullptr);
            EXPECT_EQ(pBlock->isEnabled(), bOn);
            tremorToggle(tremorBoxAt(o, t.x, t.yBox), t.pb, bOn);
        }
        EXPECT_EQ(tab.combinerPage() != nullptr, psSig->bCombinerEnabled != 0);
        if (tab.combinerPage() != nullptr)
        {
            psSig->psCombiner->iCombinationType = 5;
            tab.combinerPage()->typeBox()->handleType(0);
            EXPECT_EQ(psSig->psCombiner->iCombinationType, 0);
        }
    }
}

// A stage tab: no pages, its hidden diagram holds the accelerometer input
// and one connector.
TEST_F(TremorTabTest, StageTabsHoldAnEmptyPageSet)
{
    tTremorTab* ps = make("111111111");
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixTremorAnalysisFeatureextraction feature(ps->psFeatureextraction, nullptr, nullptr);
    TabAlgoStructureTovixTremorAnalysisSignaltestKstest ks(ps->psSignaltest->psKstest, nullptr, nullptr);
    for (TovixTremorStageTab* pTab : std::vector<TovixTremorStageTab*>{&feature, &ks})
    {
        EXPECT_EQ(pTab->tabs()->count(), 0);
        ASSERT_NE(pTab->overview(), nullptr);
        EXPECT_TRUE(pTab->overview()->isHidden());
        EXPECT_EQ(pTab->overview()->pushButtons().size(), 0);
        EXPECT_EQ(pTab->overview()->connectors().size(), 1);
        EXPECT_EQ(pTab->overview()->narrowWidthThreshold(), 1325);
    }
}

// Every page of the whole tree at two widths, with review pictures.
TEST_F(TremorTabTest, PagesLayOutAtNarrowAndWideSizes)
{
    OverviewFontScope font;
    tTremorTab* ps = make("111111111");
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixTremorAnalysis tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixTremorAnalysisSignaltest* pSig = tab.signaltestPage();
    ASSERT_NE(pSig, nullptr);
    for (int iWidth : {1100, 1600})
    {
        for (int p = 0; p < tab.tabs()->count(); ++p)
        {
            tab.tabs()->setCurrentIndex(p);
            SCOPED_TRACE(tab.tabs()->tabText(p).toStdString() + " " + std::to_string(iWidth));
            const QStringList faults = layoutFaultsAt(&tab, iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        }
        tab.tabs()->setCurrentIndex(0);
        layoutFaultsAt(&tab, iWidth, 800);
        QString file = reviewPicture(QStringLiteral("neuro_tremor_main_%1.png").arg(iWidth));
        if (!file.isEmpty())
            tab.grab().save(file);
        tab.tabs()->setCurrentWidget(pSig);
        pSig->tabs()->setCurrentIndex(0);
        const QStringList faults = layoutFaultsAt(&tab, iWidth, 800);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        file = reviewPicture(QStringLiteral("neuro_tremor_signaltest_%1.png").arg(iWidth));
        if (!file.isEmpty())
            tab.grab().save(file);
    }
}
