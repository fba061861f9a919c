#include "gui/common/histogram.h"

#include <QCheckBox>
#include <QComboBox>
#include <string>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_histogram.h>

#include "core/common/histogram.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "estimators_gui_fixture.h"
#include "test_support.h"

namespace gui_common_histogram_test {

namespace
{

class HistogramGui : public EstimatorsGui
{
};

// The tracking record of a block of the context by name, or null.
const tTovixAlgCoreMemAlloc* findBlock(const tTovixAlgCoreMemManagement* psMem, const char* pcName)
{
    for (const tTovixAlgCoreMemAlloc* p = psMem->psAllocList; p != nullptr; p = p->psNext)
        if (p->pcName != nullptr && std::string(p->pcName) == pcName)
            return p;
    return nullptr;
}

}  // namespace

// The INI text: four blanks, the module key, the switch and an empty line;
// read back by init under the module key.
TEST_F(HistogramGui, IniTextRoundTripsThroughInit)
{
    for (bool bActive : {false, true})
    {
        tTovixAlgCoreCommonHistogram* psWriter = TovixAlgCoreCommonHistogramInit(
            psRoot, nullptr, nullptr, "RrHist", "RR durations", 64, 1000.0f, 1, "RR in s", 8, 2000, 100, 2.0f, 0.25f,
            0.0125f);
        ASSERT_NE(psWriter, nullptr);
        psWriter->bActive = bActive ? 1 : 0;
        const QString text = TovixAlgstructCommonHistogram(psWriter).generateIniText();
        EXPECT_EQ(text, QStringLiteral("    RrHist bActive = ") + (bActive ? QStringLiteral("true") : QStringLiteral("false")) +
                            QStringLiteral("\r\n\r\n"));
        tTovixAlgCoreConfig* psConfig = load(text);
        ASSERT_NE(psConfig, nullptr);
        tTovixAlgCoreCommonHistogram* psReader = TovixAlgCoreCommonHistogramInit(
            psRoot, nullptr, psConfig, "RrHist", "", 64, 1000.0f, 1, "RR in s", 8, 2000, 100, 2.0f, 0.25f, 0.0125f);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(psReader->bActive, psWriter->bActive);
        EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psReader), 0);
        EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psWriter), 0);
    }
}

// Offscreen tab: one check box per window ("Last 250 values" ... "Last 2000
// values"); each bar covers the interval its bin counts, so the bar holding
// a value's count contains the value; the density integrates to 1; an
// unchecked window leaves the plot at the next redraw.
TEST_F(HistogramGui, TabDrawsBinsOverTheirIntervals)
{
    tTovixAlgCoreCommonHistogram* ps = TovixAlgCoreCommonHistogramInit(
        psRoot, nullptr, nullptr, "RrHist", "", 64, 1000.0f, 1, "RR in s", 8, 2000, 100, 2.0f, 0.25f, 0.0125f);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonHistogram tab(ps, nullptr, nullptr);
        ASSERT_EQ(tab.windowBoxes().size(), 8);
        EXPECT_EQ(tab.windowBoxes()[0]->text(), QStringLiteral("Last 250 values"));
        EXPECT_EQ(tab.windowBoxes()[7]->text(), QStringLiteral("Last 2000 values"));
        EXPECT_EQ(tab.modeBox()->itemText(1), QStringLiteral("Density"));

        const float values[] = {0.8f, 0.8f, 1.01f, 0.1f, 1.3f};
        const unsigned char flag = 1;
        for (float v : values)
            TovixAlgCoreCommonHistogramProcess(ps, &v, &flag);
        tab.handleUpdateRequest(QString());
        const QwtPlotHistogram* pHist = tab.histograms()[0];
        for (float v : values)
        {
            const int m = TovixAlgCoreCommonHistogramBinOf(ps, v);
            ASSERT_GE(m, 0);
            const QwtIntervalSample s = pHist->sample(static_cast<size_t>(m));
            if (m == 0)  // everything below the range, drawn as the bin before it
                EXPECT_DOUBLE_EQ(s.interval.maxValue(), double(ps->fBinMin));
            else
                EXPECT_TRUE(s.interval.contains(v)) << v << " in [" << s.interval.minValue() << ", "
                                                << s.interval.maxValue() << ")";
            EXPECT_GE(s.value, 1.0);
        }
        tab.modeBox()->setCurrentIndex(1);
        tab.windowBoxes()[3]->setChecked(false);
        tab.updateHistogram();
        double dIntegral = 0.0;
        for (size_t m = 0; m < pHist->dataSize(); m++)
            dIntegral += pHist->sample(m).value * pHist->sample(m).interval.width();
        EXPECT_NEAR(dIntegral, 1.0, 1e-9);
        EXPECT_EQ(tab.histograms()[3]->plot(), nullptr);
        EXPECT_EQ(tab.histograms()[2]->plot(), tab.plot());
        EXPECT_EQ(tab.plot()->axisTitle(QwtPlot::yLeft).text(), QStringLiteral("Density"));
    }
    EXPECT_EQ(TovixAlgCoreCommonHistogramFree(ps), 0);
}

// The tab's curve points are a block of the module's memory context, listed
// under "ppdHistXYCoordinate" as 2 x Nb doubles; the curve shows the Gaussian
// of window 0 at the points the core evaluates it; the tab's destruction
// returns the block, and the module then frees without a leak.
TEST_F(HistogramGui, CurvePointsLiveInTheModulesMemoryContext)
{
    tTovixAlgCoreCommonHistogram* ps = TovixAlgCoreCommonHistogramInit(
        psRoot, nullptr, nullptr, "BpmHist", "", 64, 1000.0f, 1, "Beats per minute", 2, 40, 10, 120.0f, 40.0f, 2.0f);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumBins, 40);
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int iBytesBefore = psMem->iOwnBytes;
    EXPECT_EQ(findBlock(psMem, "ppdHistXYCoordinate"), nullptr);
    {
        TabAlgoStructureTovixCommonHistogram tab(ps, nullptr, nullptr);
        const tTovixAlgCoreMemAlloc* psBlock = findBlock(psMem, "ppdHistXYCoordinate");
        ASSERT_NE(psBlock, nullptr);
        EXPECT_EQ(psBlock->iNumDims, 2);
        EXPECT_EQ(psBlock->piDims[0], 2);
        EXPECT_EQ(psBlock->piDims[1], 40);
        EXPECT_EQ(psBlock->iElementSize, int(sizeof(double)));
        EXPECT_GE(psMem->iOwnBytes - iBytesBefore, int(2 * 40 * sizeof(double)));

        const unsigned char flag = 1;
        for (int i = 0; i < 30; ++i)
        {
            const float v = 60.0f + float(i % 7) * 3.0f;
            TovixAlgCoreCommonHistogramProcess(ps, &v, &flag);
        }
        tab.handleUpdateRequest(QString());
        const QwtPlotCurve* pCurve = tab.curves()[0];
        ASSERT_EQ(pCurve->dataSize(), size_t(40));
        for (size_t m = 0; m < 40; ++m)
        {
            EXPECT_DOUBLE_EQ(pCurve->sample(m).x(), 40.0 + 2.0 * double(m));
            EXPECT_DOUBLE_EQ(pCurve->sample(m).y(), double(ps->ppfGaussianFunction[0][0][m]));
        }
    }
    EXPECT_EQ(findBlock(psMem, "ppdHistXYCoordinate"), nullptr);
    EXPECT_EQ(psMem->iOwnBytes, iBytesBefore);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreCommonHistogramFree(ps), 0);
    EXPECT_FALSE(capture.contains("leak")) << capture.dump();
}

}  // namespace gui_common_histogram_test
