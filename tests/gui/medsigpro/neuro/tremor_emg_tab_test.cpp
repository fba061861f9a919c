// Tab of the tremor chain's EMG pre-processing, built offscreen on modules
// made by the real init: the pages follow the stage switches at
// construction, each "On" box below its block writes its switch (or is
// disabled when the stage was off), the rectification block switches no
// page, and the page lays out without clipping or overlap.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <qwt_plot_curve.h>

#include "app/widgets/overview_page.h"
#include "core/medsigpro/neuro/tremor_analysis_emgpreprocessing.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core_root_fixture.h"
#include "gui/common/biquad.h"
#include "gui/medsigpro/neuro/tremor_analysis_emgpreprocessing_tab.h"
#include "gui/medsigpro/overview_test_helpers.h"
#include "layout_checks.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing tEmgTab;

// The "On" box below the block, or null.
TovixGuiCommonOverviewCheckBox* emgBoxBelow(const TabAlgoStructureCommonOverviewGui* o,
                                            const TovixGuiCommonOverviewPushButton* b)
{
    for (TovixGuiCommonOverviewCheckBox* c : o->checkBoxes())
        if (c->x == b->x1 && c->y == b->y1 + 1)
            return c;
    return nullptr;
}

class TremorEmgTabTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        if (m_ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(m_ps), 0);
        }
        m_ps = nullptr;
        CoreRootTest::TearDown();
    }
    tEmgTab* make(bool bRect, bool bHp, bool bLp)
    {
        const auto b = [](bool v) { return std::string(v ? "true" : "false"); };
        writeConfigFile(kTovixTremorAnalysisIniFile, "bRectificationEnabled = " + b(bRect) +
                                                         "\r\nbHighpassBiquadsEnabled = " + b(bHp) +
                                                         "\r\nbLowpassBiquadsEnabled = " + b(bLp) + "\r\n");
        m_ps = TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingInit(psRoot, psRootProfiler, 32, 44100.0f / 32.0f, 2);
        return m_ps;
    }
    tEmgTab* m_ps = nullptr;
};

}  // namespace

// Each combination of stages on at construction: the pages, the blocks'
// enabled state, and the boxes, which toggle their switch when bound and
// are disabled otherwise.  The rectification block switches no page.
TEST_F(TremorEmgTabTest, PagesAndBoxesFollowTheStagesAtConstruction)
{
    struct Case
    {
        bool bRect, bHp, bLp;
        QStringList titles;
    } cases[] = {
        {true, true, true, {"Main", "Highpass filter", "Lowpass filter"}},
        {true, true, false, {"Main", "Highpass filter"}},
        {false, false, true, {"Main", "Lowpass filter"}},
        {false, false, false, {"Main"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.bRect ? "R" : "r") + (c.bHp ? "H" : "h") + (c.bLp ? "L" : "l"));
        tEmgTab* ps = make(c.bRect, c.bHp, c.bLp);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixTremorAnalysisEmgpreprocessing tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), c.titles);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        EXPECT_EQ(tab.highpassPage() != nullptr, c.bHp);
        EXPECT_EQ(tab.lowpassPage() != nullptr, c.bLp);
        TabAlgoStructureCommonOverviewGui* o = tab.overview();
        struct Stage
        {
            const char* pcBlock;
            T_BOOL* pbFlag;
            bool bOn;
        } stages[] = {
            {"Highpass\nfilter", &ps->bHighpassBiquadsEnabled, c.bHp},
            {"Rectification", &ps->bRectificationEnabled, c.bRect},
            {"Lowpass\nfilter", &ps->bLowpassBiquadsEnabled, c.bLp},
        };
        for (const Stage& s : stages)
        {
            SCOPED_TRACE(s.pcBlock);
            TovixGuiCommonOverviewPushButton* pBlock = overviewBlock(o, QString::fromUtf8(s.pcBlock));
            ASSERT_NE(pBlock, nullptr);
            EXPECT_EQ(pBlock->isEnabled(), s.bOn);
            TovixGuiCommonOverviewCheckBox* pBox = emgBoxBelow(o, pBlock);
            ASSERT_NE(pBox, nullptr);
            EXPECT_EQ(pBox->isEnabled(), s.bOn);
            if (!s.bOn)
            {
                pBox->click();
                EXPECT_EQ(*s.pbFlag, 0) << "a disabled box writes nothing";
                continue;
            }
            EXPECT_TRUE(pBox->isChecked());
            pBox->click();
            EXPECT_EQ(*s.pbFlag, 0);
            EXPECT_FALSE(pBox->isChecked());
            pBox->click();
            EXPECT_EQ(*s.pbFlag, 1);
        }
        TovixGuiCommonOverviewPushButton* pRect = overviewBlock(o, QStringLiteral("Rectification"));
        pRect->click();
        EXPECT_EQ(tab.tabs()->currentIndex(), 0) << "the rectification has no page";
        if (c.bHp)
        {
            overviewBlock(o, QStringLiteral("Highpass\nfilter"))->click();
            EXPECT_EQ(tab.tabs()->currentWidget(), tab.highpassPage());
        }
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(ps), 0);
        m_ps = nullptr;
    }
}

// The information pages the tab and its response pages name are compiled in.
TEST(TremorEmgTabPages, InfoPagesExist)
{
    for (const char* pcPage : {"gui_pc_tremor_analysis_overview.html", "gui_pc_common_biquad.html"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/") + QString::fromLatin1(pcPage))) << pcPage;
}

// The tab with every stage at a narrow and a wide size: nothing clipped or
// overlapping; the review pictures go to build/review.
TEST_F(TremorEmgTabTest, LaysOutAtNarrowAndWideSizes)
{
    OverviewFontScope font;
    tEmgTab* ps = make(true, true, true);
    ASSERT_NE(ps, nullptr);
    std::unique_ptr<TabAlgoStructureTovixTremorAnalysisEmgpreprocessing> pTab(
        new TabAlgoStructureTovixTremorAnalysisEmgpreprocessing(ps, nullptr, nullptr));
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = layoutFaultsAt(pTab.get(), iWidth, 800);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("neuro_tremor_emg_%1.png").arg(iWidth));
        if (!file.isEmpty())
            pTab->grab().save(file);
    }
}

// The response pages of both cascades show the magnitude of the 4th-order
// Butterworth designs (high-pass 50 Hz, low-pass 30 Hz at the tremor rate)
// that scipy computes at the plotted frequencies, within 0.01 dB down to
// -60 dB (float coefficients; the plot holds doubles).
TEST_F(TremorEmgTabTest, ResponsePagesShowTheButterworthDesigns)
{
    tEmgTab* ps = make(true, true, true);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixTremorAnalysisEmgpreprocessing tab(ps, nullptr, nullptr);
    const char kScript[] = R"(
import sys, numpy as np, scipy.signal as s
fs, fc, kind = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
f = np.array([float(v) for v in sys.argv[4:]])
_, h = s.sosfreqz(s.butter(4, fc, kind, fs=fs, output='sos'), worN=f, fs=fs)
print(*(20 * np.log10(np.maximum(np.abs(h), 1e-300))))
)";
    struct Page
    {
        TabAlgoStructureTovixCommonBiquadPlot* pPage;
        const char* pcKind;
        float fCutoff;
    } pages[] = {{tab.highpassPage(), "highpass", 50.0f}, {tab.lowpassPage(), "lowpass", 30.0f}};
    for (const Page& p : pages)
    {
        SCOPED_TRACE(p.pcKind);
        ASSERT_NE(p.pPage, nullptr);
        const QwtPlotCurve* pCurve = p.pPage->responsePlot()->curve(0);
        ASSERT_GT(pCurve->dataSize(), 100u);
        std::string args = std::to_string(double(44100.0f / 32.0f)) + " " + std::to_string(double(p.fCutoff)) +
                           " " + p.pcKind;
        std::vector<size_t> picked;
        for (size_t i = 1; i < pCurve->dataSize(); i += pCurve->dataSize() / 40)
        {
            picked.push_back(i);
            char ac[64];
            std::snprintf(ac, sizeof(ac), " %.17g", pCurve->sample(int(i)).x());
            args += ac;
        }
        const std::string out = runPythonScript(kScript, m_folder + "emg_response.py", args);
        std::istringstream in(out);
        int iCompared = 0;
        for (size_t i : picked)
        {
            double dModel = 0.0;
            ASSERT_TRUE(in >> dModel) << out;
            if (dModel < -60.0)
                continue;
            EXPECT_NEAR(pCurve->sample(int(i)).y(), dModel, 0.01) << pCurve->sample(int(i)).x() << " Hz";
            ++iCompared;
        }
        EXPECT_GT(iCompared, 10);
    }
}
