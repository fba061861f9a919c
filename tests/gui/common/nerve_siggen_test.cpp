#include "gui/common/nerve_siggen.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/info_tab.h"
#include "core/common/nerve_siggen.h"
#include "estimators_gui_fixture.h"
#include "plotter/static_plot_vector.h"

namespace gui_common_nerve_siggen_test {

namespace
{

class NerveSiggenGui : public EstimatorsGui
{
protected:
    tTovixAlgCoreCommonNerveSiggen* make(const tTovixAlgCoreConfig* psConfig)
    {
        return TovixAlgCoreCommonNerveSiggenInit(psRoot, nullptr, psConfig, "Nervesiggen", "", 64, 48000.0f, 1);
    }
};

}  // namespace

// The plot shows the response times the amplitude over 0 ... 40 ms (1920
// samples at 48 kHz); a new amplitude is in the module at once and redraws
// the curve.  The two INI lines come back through init.
TEST_F(NerveSiggenGui, TabScalesTheResponseAndTheLinesRoundTrip)
{
    tTovixAlgCoreCommonNerveSiggen* psWriter = make(nullptr);
    ASSERT_NE(psWriter, nullptr);
    {
        TabAlgoStructureTovixCommonNerveSiggen tab(psWriter, nullptr, nullptr);
        // The tab names its information page, and the page is compiled in.
        ASSERT_NE(tab.infoTab(), nullptr);
        EXPECT_EQ(tab.infoTab()->url(), QStringLiteral("qrc:/res/gui_pc_common_nerve_signal_generator.html"));
        EXPECT_TRUE(tab.infoTab()->isAvailable());
        TovixStaticPlotVector* pPlot = tab.plot();
        EXPECT_EQ(pPlot->getDataSize(), TOVIX_NERVE_RESPONSE_LENGTH);
        EXPECT_FLOAT_EQ(pPlot->getYDataOfCurve(0, 140), 1.0f);
        EXPECT_NEAR(pPlot->getXDataOfCurve(0, 1919), 1919.0f / 48.0f, 1e-3f);  // sample n at n / fs
        EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::xBottom), QStringLiteral("Time in ms"));
        tab.amplitudeBox()->setValue(2.5);
        EXPECT_EQ(psWriter->fAmplitude, 2.5f);
        EXPECT_FLOAT_EQ(pPlot->getYDataOfCurve(0, 140), 2.5f);
        EXPECT_FLOAT_EQ(pPlot->getYDataOfCurve(0, 260), 2.5f * psWriter->pfResponse[260]);
    }
    psWriter->bActive = 0;
    const QString text = TovixAlgstructCommonNerveSiggen(psWriter).generateIniText();
    EXPECT_EQ(text, QStringLiteral("    Nervesiggen bActive             = false\r\n"
                                   "    Nervesiggen fAmplitude          = 2.5\r\n\r\n"));
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonNerveSiggen* psReader = make(psConfig);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(psReader->bActive, 0);
    EXPECT_EQ(psReader->fAmplitude, 2.5f);
    EXPECT_EQ(TovixAlgCoreCommonNerveSiggenFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonNerveSiggenFree(psWriter), 0);
}

}  // namespace gui_common_nerve_siggen_test
