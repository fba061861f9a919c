// FIR equaliser tab offscreen: its switch bound to the equaliser, the
// convolution pages only when the equaliser convolves, a response loaded on
// the "Load" page reaching the "Plots" page, and the shown magnitude of a
// loaded and of a designed filter against numpy's DFT.

#include "gui/common/equalizer_fir.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/conv_diag.h"
#include "core/common/equalizer_fir.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/wavfile.h"
#include "gui/common/conv_diag.h"
#include "gui/common/equalizer_fir_design.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"

namespace gui_common_equalizer_fir_test {

namespace
{

// Gives each test a temporary folder as configuration path and a root memory manager, psRoot. An
// equaliser built by make() belongs to the test, which has to free it before it ends, because
// TearDown() checks the root for objects still open.
class EqualizerFirTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // The capture has to be in place before the root is closed, since it is that call's
        // messages that are searched. The configuration path is restored only afterwards, so it
        // still applies while the root closes.
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
        m_config.reset();
    }
    // Writes the keys to eq.ini, loads them and builds a two-channel equaliser from them. The
    // configuration is freed before returning, so the result must not depend on it afterwards. A
    // failed load is passed on as null, and the caller checks the returned pointer.
    tTovixAlgCoreCommonEqualizerFir* make(const std::string& keys)
    {
        const std::string file = path("eq.ini");
        writeFileBytes(file, keys);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(file.c_str());
        tTovixAlgCoreCommonEqualizerFir* ps = TovixAlgCoreCommonEqualizerFirInit(
            psRoot, nullptr, psConfig, "EqOut", "Output Equalizer", "", 64, 16000.0f, 2);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    std::string path(const char* pcName) const { return m_dir.filePath(pcName).toStdString(); }
    std::string folder() const { return m_dir.path().toStdString(); }

    tTovixAlgCoreMemManagement* psRoot = nullptr;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

std::unique_ptr<TabAlgstructCommonEqualizerFir> makeTab(tTovixAlgCoreCommonEqualizerFir* ps)
{
    auto tab = std::make_unique<TabAlgstructCommonEqualizerFir>(ps, nullptr, nullptr,
                                                                "qrc:/res/gui_pc_common_equalizer_fir.html");
    tab->resize(1200, 700);
    tab->show();
    return tab;
}

// Prints 20 log10 |X_k| of X = rfft(h, 2N)[:N] for the float samples given
// in a file (one per line): the N bins from 0 to fs/2 the plots page shows.
const char* const kSpectrumScript = R"PY(
import sys
import numpy as np
h = np.loadtxt(sys.argv[1], ndmin=1)
N = int(sys.argv[2])
X = np.fft.rfft(h, 2 * N)[:N]
print(' '.join(repr(float(v)) for v in 20 * np.log10(np.abs(X) + 1e-15)))
)PY";

// Returns the script's dB values for h, zero-padded to 2N samples. With N bins kept, bin k lies at
// k * fs / (2N) and the bin at fs/2 itself is dropped. The 1e-15 in the script turns an empty bin
// into -300 dB instead of minus infinity.
std::vector<double> spectrumDb(const std::vector<float>& h, int N, const std::string& folder)
{
    std::ostringstream text;
    // Nine significant digits bring a float back unchanged from text, so numpy sees the same
    // samples as the plot.
    text.precision(9);
    for (float v : h)
        text << v << "\n";
    writeFileBytes(folder + "/h.txt", text.str());
    std::istringstream out(
        runPythonScript(kSpectrumScript, folder + "/spectrum.py", folder + "/h.txt " + std::to_string(N)));
    std::vector<double> values;
    double d;
    // Reading stops at the first word that is not a number. A script that fails therefore yields
    // too few values, which the callers' size checks catch.
    while (out >> d)
        values.push_back(d);
    return values;
}

}  // namespace

TEST_F(EqualizerFirTab, WithConvolutionShowsPlotsAndLoadPagesAndBindsTheSwitch)
{
    tTovixAlgCoreCommonEqualizerFir* ps = make("EqOutMaxFilterLength = 128\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psConv, nullptr);
    {
        // The tab works on ps, so this block ends its life before the equaliser is freed below.
        auto tab = makeTab(ps);
        EXPECT_EQ(tab->activeBox()->text(), "Equalizer active");
        EXPECT_TRUE(tab->activeBox()->isChecked());
        ASSERT_EQ(tab->subTabs()->count(), 3);
        EXPECT_EQ(tab->subTabs()->tabText(0), "Plots");
        EXPECT_EQ(tab->subTabs()->tabText(1), "Load");
        EXPECT_EQ(tab->subTabs()->tabText(2), "Filter design");
        EXPECT_EQ(tab->subTabs()->widget(2), static_cast<QWidget*>(tab->designPage()));
        ASSERT_NE(tab->plotsPage(), nullptr);
        ASSERT_NE(tab->loadPage(), nullptr);
        // Two clicks go from 1 to 0 and back to 1, which leaves the equaliser active for the rest
        // of the test.
        tab->activeBox()->click();
        EXPECT_EQ(ps->bActive, 0);
        tab->activeBox()->click();
        EXPECT_EQ(ps->bActive, 1);

        // A decaying response loaded on channel 1 of the "Load" page shows on
        // the "Plots" page at once.
        std::vector<float> h(48);
        // The first samples are 1 and 0.8 * cos(0.4), about 0.737; the last is below 3e-5, so the
        // response has practically decayed within its 48 samples.
        for (size_t n = 0; n < h.size(); ++n)
            h[n] = static_cast<float>(std::pow(0.8, double(n)) * std::cos(0.4 * double(n)));
        const std::string file = path("decay.fir");
        ASSERT_EQ(TovixAlgCoreFloatFileWrite(file.c_str(), h.data(), static_cast<int>(h.size())), 0);
        // Hands the file straight to the row of channel 1, with no file dialog to answer
        // offscreen.
        tab->loadPage()->rows()[1]->getNewFile(QString::fromStdString(file));
        TovixStaticPlotVector* pPlot = tab->plotsPage()->plot();
        const int N = pPlot->getDataSize();
        ASSERT_GE(N, static_cast<int>(h.size()));
        // Exact equality is meant: the floats go through the file and into the plot without any
        // arithmetic. At this stage the curves still hold samples, not dB.
        for (int k = 0; k < static_cast<int>(h.size()); ++k)
            ASSERT_EQ(pPlot->getYDataOfCurve(1, k), h[size_t(k)]) << k;

        // Its magnitude against numpy, and a filter designed from a response
        // and applied to channel 0 against numpy's DFT of the designed taps.
        const float fImpulse[4] = {1.0f, 0.5f, 0.25f, 0.125f};
        const std::string ir = path("room.fir");
        ASSERT_EQ(TovixAlgCoreFloatFileWrite(ir.c_str(), fImpulse, 4), 0);
        // The order matters: the design works on the response loaded here, and the apply step uses
        // the designed taps. Applying to channel 0 leaves the response loaded on channel 1 in
        // place for the comparison below.
        ASSERT_EQ(TovixAlgCoreCommonEqualizerFirLoadIrToInvert(ps, ir.c_str()), 0);
        ASSERT_EQ(TovixAlgCoreCommonEqualizerFirDesign(ps, 31), 0);
        ASSERT_GT(ps->iFilterLength, 0);
        ASSERT_EQ(TovixAlgCoreCommonEqualizerFirApply(ps, 0), 0);
        const std::vector<float> designed(ps->pfLpc, ps->pfLpc + ps->iFilterLength);
        // The filter was applied through the core functions, not through the tab, so the page is
        // refreshed by hand. After the click the same curves return magnitudes in dB.
        tab->plotsPage()->updatePlots();
        tab->plotsPage()->transferFunctionButton()->click();
        const std::vector<double> loaded = spectrumDb(h, N, folder());
        const std::vector<double> filter = spectrumDb(designed, N, folder());
        ASSERT_EQ(loaded.size(), size_t(N));
        ASSERT_EQ(filter.size(), size_t(N));
        for (int k = 0; k < N; ++k)
        {
            ASSERT_NEAR(pPlot->getYDataOfCurve(1, k), loaded[size_t(k)], 0.01) << "bin " << k;
            // Far below 0 dB a tiny absolute float error becomes a large error in dB, so deep
            // notches of the designed filter are left out. Channel 1 needs no such limit: its
            // spectrum runs from about 4 dB at bin 0 to about -5 dB near fs/2.
            if (filter[size_t(k)] > -60.0)
            {
                ASSERT_NEAR(pPlot->getYDataOfCurve(0, k), filter[size_t(k)], 0.01) << "bin " << k;
            }
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

TEST_F(EqualizerFirTab, WithoutConvolutionNoConvolutionPages)
{
    // Starts switched off as well, so that the single click below has to switch the equaliser on,
    // showing that the switch works without a convolution.
    tTovixAlgCoreCommonEqualizerFir* ps = make("EqOutConvEnabled = false\r\nEqOutActive = false\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psConv, nullptr);
    {
        auto tab = makeTab(ps);
        EXPECT_FALSE(tab->activeBox()->isChecked());
        EXPECT_EQ(tab->plotsPage(), nullptr);
        EXPECT_EQ(tab->loadPage(), nullptr);
        // The design page does not depend on the convolution and moves up from index 2 to index 0.
        ASSERT_EQ(tab->subTabs()->count(), 1);
        EXPECT_EQ(tab->subTabs()->tabText(0), "Filter design");
        tab->activeBox()->click();
        EXPECT_EQ(ps->bActive, 1);
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

}  // namespace gui_common_equalizer_fir_test
