// Tab of the neurology module on modules made by the real init: pages in
// the fixed order after "Main" for the switches on at construction, blocks
// enabled with their switch, the selections' and analyses' "On" boxes write
// their bActive, the converters' boxes (bytes the processing ignores) and
// those of absent children are disabled; the page lays out at two widths.
#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

#include "app/widgets/info_tab.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "core/medsigpro/neuro/nerve_analysis_ini.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/medsigpro/neuro/neuro_ini.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/neuro/neuro_tab.h"
#include "gui/medsigpro/overview_test_helpers.h"
#include "layout_checks.h"
#include "test_support_gui.h"

namespace
{

typedef tTovixAlgCoreNeuro tNeuroTab;

class NeuroTabTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tNeuroTab* ps : m_trees)
            EXPECT_EQ(TovixAlgCoreNeuroFree(ps), 0);
        m_trees.clear();
        CoreRootTest::TearDown();
    }
    tNeuroTab* make(const std::string& text)
    {
        writeConfigFile(kTovixNeuroIniFile, "iNumENGIn = 2\r\niNumMNGIn = 1\r\niNumEMGIn = 1\r\niNumAccIn = 1\r\n" + text);
        writeConfigFile(kTovixTremorAnalysisIniFile, "bSignaltestEnabled = true\r\nbPowertestEnabled = true\r\n");
        writeConfigFile(kTovixNerveAnalysisIniFile, "bNeuroPrepro = true\r\n");
        tNeuroTab* ps = TovixAlgCoreNeuroInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 8, 2, 2);
        if (ps != nullptr)
            m_trees.push_back(ps);
        return ps;
    }
    std::vector<tNeuroTab*> m_trees;
};

const char kNeuroTabAllOn[] =
    "bNeuroNerveAnalysis = true\r\nbNeuroTremorAnalysisEnabled = true\r\n"
    "bSignalselAuxMicToNerveAnalysisEnabled = true\r\nbSignalselEnhMedToNerveAnalysisEnabled = true\r\n"
    "bSignalselNerveAnalysisToAuxLspEnabled = true\r\nbSignalselNerveAnalysisToMedOutEnabled = true\r\n"
    "bSamplerateconAuxMicToNerveAnalysisEnabled = true\r\nbSamplerateconMedToNerveAnalysisEnabled = true\r\n"
    "bSamplerateconMedToTremorAnalysisEnabled = true\r\nbSamplerateconNeuroMedOutEnabled = true\r\n"
    "bSamplerateconNeuroAuxLspEnabled = true\r\niDownSampleFactorMedTremor = 32\r\n";

}  // namespace

// The pages for every switch on, none, and a mix.
TEST_F(NeuroTabTest, PagesFollowTheSwitchesInTheirOrder)
{
    const struct
    {
        const char* pcIni;
        QStringList titles;
    } cases[] = {
        {kNeuroTabAllOn,
         {"Main", "Input Med signal selection", "Input Mic signal selection", "Signal Selection LspOut",
          "Signal Selection MedOut", "SRC for Tremor Med in", "SRC for Med in", "SRC for Mic in", "SRC for Lsp out",
          "SRC for Med out", "Nerve analysis", "Tremor analysis"}},
        {"", {"Main"}},
        {"bNeuroTremorAnalysisEnabled = true\r\nbSignalselNerveAnalysisToMedOutEnabled = true\r\n"
         "bSamplerateconMedToTremorAnalysisEnabled = true\r\niDownSampleFactorMedTremor = 32\r\n",
         {"Main", "Signal Selection MedOut", "SRC for Tremor Med in", "Tremor analysis"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        tNeuroTab* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixNeuro tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), c.titles);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        if (c.titles.size() == 1)
        {
            for (TovixGuiCommonOverviewPushButton* b : tab.overview()->pushButtons())
                EXPECT_FALSE(b->isEnabled()) << b->qWideText.toStdString();
        }
    }
}

// Each block of the diagram with everything on and with everything off:
// enabled with its switch; its box bound (toggling the byte 1 -> 0 -> 1)
// for the selections and analyses that exist, disabled otherwise and for
// every converter.
TEST_F(NeuroTabTest, BoxesWriteTheBytesTheProcessingReads)
{
    for (bool bAll : {true, false})
    {
        SCOPED_TRACE(bAll);
        tNeuroTab* ps = make(bAll ? kNeuroTabAllOn : "");
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixNeuro tab(ps, nullptr, nullptr);
        const TabAlgoStructureCommonOverviewGui* o = tab.overview();
        struct Block
        {
            const char* pcText;
            int n;
            T_BOOL* pb;  // null: a converter
        } blocks[] = {
            {"Signal\nselection", 0, ps->psSigselMicIn ? &ps->psSigselMicIn->bActive : nullptr},
            {"Signal\nselection", 1, ps->psSigselEnhMedIn ? &ps->psSigselEnhMedIn->bActive : nullptr},
            {"Signal\nselection", 2, ps->psSigselLspOut ? &ps->psSigselLspOut->bActive : nullptr},
            {"Signal\nselection", 3, ps->psSigselMedOut ? &ps->psSigselMedOut->bActive : nullptr},
            {"Nerve\nanalysis", 0, ps->psNerveAnalysis ? &ps->psNerveAnalysis->bActive : nullptr},
            {"Tremor\nanalysis", 0, ps->psTremorAnalysis ? &ps->psTremorAnalysis->bActive : nullptr},
            {"Sample rate\nconversion", 0, nullptr},
            {"Sample rate\nconversion", 1, nullptr},
            {"Sample rate\nconversion", 2, nullptr},
            {"Sample rate\nconversion", 3, nullptr},
            {"Sample rate\nconversion", 4, nullptr},
        };
        for (const Block& b : blocks)
        {
            SCOPED_TRACE(std::string(b.pcText) + " " + std::to_string(b.n));
            TovixGuiCommonOverviewPushButton* pBlock = overviewBlock(o, QString::fromUtf8(b.pcText), b.n);
            ASSERT_NE(pBlock, nullptr);
            EXPECT_EQ(pBlock->isEnabled(), bAll);
            TovixGuiCommonOverviewCheckBox* pBox = overviewBoxRightOf(o, pBlock);
            ASSERT_NE(pBox, nullptr);
            EXPECT_EQ(pBox->isEnabled(), b.pb != nullptr);
            if (b.pb == nullptr)
                continue;
            ASSERT_EQ(*b.pb, 1);
            pBox->click();
            EXPECT_EQ(*b.pb, 0);
            pBox->click();
            EXPECT_EQ(*b.pb, 1);
        }
    }
}

// Every page of the tab, everything on, at two widths (narrow and wide
// texts), with review pictures of "Main".
TEST_F(NeuroTabTest, PagesLayOutAtNarrowAndWideSizes)
{
    OverviewFontScope font;
    tNeuroTab* ps = make(kNeuroTabAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixNeuro tab(ps, nullptr, nullptr);
    for (int iWidth : {1100, 1600})
    {
        for (int p = tab.tabs()->count() - 1; p >= 0; --p)
        {
            tab.tabs()->setCurrentIndex(p);
            SCOPED_TRACE(tab.tabs()->tabText(p).toStdString() + " " + std::to_string(iWidth));
            const QStringList faults = layoutFaultsAt(&tab, iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        }
        const QString file = reviewPicture(QStringLiteral("neuro_main_%1.png").arg(iWidth));
        if (!file.isEmpty())
            tab.grab().save(file);
    }
}

// In the main window's look (bold texts, a larger font) the diagram fits the
// room the main window gives it three tab levels deep (about 1,300 px at
// 1600 x 1000) without scrolling: no "On" box lies on a neighbouring block.
TEST_F(NeuroTabTest, DiagramFitsWithoutScrollingInTheMainWindowLook)
{
    tNeuroTab* ps = make(kNeuroTabAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixNeuro tab(ps, nullptr, nullptr);
    tab.setStyleSheet(QStringLiteral(
        "QPushButton { font-weight: bold; } QLabel { font-weight: bold; } QCheckBox { font-weight: bold; }"));
    QFont font = tab.font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    tab.setFont(font);
    for (int iWidth : {1200, 1300, 1400, 1600})
    {
        SCOPED_TRACE(iWidth);
        layoutFaultsAt(&tab, iWidth, 800);
        EXPECT_FALSE(tab.overview()->isScrolling());
    }
}

// Every information page the neurology tree names (nerve and tremor pages,
// the common selection, conversion and filter pages) exists.
TEST_F(NeuroTabTest, EveryNamedInfoPageExists)
{
    tNeuroTab* ps = make(kNeuroTabAllOn);
    ASSERT_NE(ps, nullptr);
    const bool bPagesWere = TovixWidget::infoTabsEnabled();
    TovixWidget::setInfoTabsEnabled(true);
    {
        TabAlgoStructureTovixNeuro tab(ps, nullptr, nullptr);
        int iNamed = 0;
        QStringList urls;
        for (const TovixWidget* w : tab.findChildren<TovixWidget*>())
            if (const InfoTab* pInfo = w->infoTab())
            {
                ++iNamed;
                EXPECT_TRUE(pInfo->isAvailable()) << pInfo->url().toStdString();
                if (!urls.contains(pInfo->url()))
                    urls << pInfo->url();
            }
        EXPECT_GE(iNamed, 15);
        EXPECT_TRUE(urls.contains(QStringLiteral("qrc:/res/gui_pc_tremor_analysis_overview.html")));
        RecordProperty("pages", urls.join(QLatin1Char(' ')).toStdString());
    }
    TovixWidget::setInfoTabsEnabled(bPagesWere);
}
