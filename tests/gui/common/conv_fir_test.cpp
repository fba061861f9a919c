// The FIR module's tab: channel and taps controls, the impulse and
// magnitude views against the coefficients (double-precision DFT), file
// loads on commit through the chooser, and taps changes while a thread
// filters.

#include "gui/common/conv_fir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "app/widgets/file_chooser.h"
#include "core/common/fir_convolution.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/wavfile.h"
#include "gui/common/conv_plot_row.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_common_conv_fir_test {

namespace
{

class ConvFirTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psFir = TovixAlgCoreCommonFirConvolutionInit(psRoot, nullptr, nullptr, "Strip", 32, 48000.0f, 2, 100);
        ASSERT_NE(psFir, nullptr);
    }
    void TearDown() override
    {
        setTovixChooser(nullptr);
        EXPECT_EQ(TovixAlgCoreCommonFirConvolutionFree(psFir), 0);
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
    }
    QString writeFir(const char* pcName, const std::vector<float>& h)
    {
        const QString path = dir.filePath(pcName);
        EXPECT_EQ(TovixAlgCoreFloatFileWrite(path.toUtf8().constData(), h.data(), int(h.size())), 0);
        return path;
    }

    QTemporaryDir dir;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreCommonFirConvolution* psFir = nullptr;
};

std::vector<float> decaying(int n)
{
    std::vector<float> h(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        h[size_t(i)] = float(std::exp(-i / 6.0) * std::cos(0.9 * i));
    return h;
}

}  // namespace

TEST_F(ConvFirTab, ControlsViewsAndLoads)
{
    const std::vector<float> h = decaying(20);
    const QString file = writeFir("h20.fir", h);
    TabAlgoStructureTovixCommonConvFir tab(psFir, nullptr, nullptr, "qrc:/res/gui_pc_common_conv_fir.html");
    EXPECT_EQ(tab.channelBox()->count(), 2);
    EXPECT_EQ(tab.channelBox()->itemText(1), QString("Channel no. 1"));
    EXPECT_EQ(tab.tapsBox()->minimum(), 0);
    EXPECT_EQ(tab.tapsBox()->maximum(), 100);
    EXPECT_EQ(tab.tapsBox()->value(), 100);
    TovixStaticPlotVector* pPlot = tab.plot();
    EXPECT_EQ(pPlot->getDataSize(), 256);
    EXPECT_EQ(tab.fileBox()->styleSheet(), QString(kConvFileLoadedStyle));  // the initial impulse
    EXPECT_EQ(pPlot->getYDataOfCurve(0, 0), 1.0f);
    EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::yLeft), QString("Amplitdue"));

    // Load into channel 1 through the chooser.
    tab.channelBox()->setCurrentIndex(1);
    EXPECT_EQ(tab.currentChannel(), 1);
    EXPECT_EQ(tab.fileBox()->currentText(), QString("dirac"));
    setTovixChooser([&](const TovixChoiceRequest&) { return file; });
    QTest::mouseClick(tab.browseButton(), Qt::LeftButton);
    EXPECT_EQ(tab.fileBox()->styleSheet(), QString(kConvFileLoadedStyle));
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionGetNumTapsRead(psFir, 1), 20);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(pPlot->getYDataOfCurve(0, k), k < 20 ? h[size_t(k)] : 0.0f) << k;

    // Switching the channel shows its name, loads nothing, keeps the colour.
    tab.channelBox()->setCurrentIndex(0);
    EXPECT_EQ(tab.fileBox()->currentText(), QString("dirac"));
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionGetNumTapsRead(psFir, 0), 1);
    tab.channelBox()->setCurrentIndex(1);

    // Fewer taps: the filter uses 50; the frequency view has 50 bins of
    // the first 50 coefficients.  Angles are single precision (terms' phase
    // error <= 6e-8 x pi x 50): magnitude within 1e-4 x sum |h|.
    tab.tapsBox()->setValue(50);
    EXPECT_EQ(psFir->iFilterOrder, 50);
    tab.viewBox()->setCurrentIndex(1);
    double dSum = 0.0;
    for (float v : h)
        dSum += std::fabs(v);
    const int K = 50;
    for (int k = 0; k < K; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < 20; ++j)
        {
            re += h[size_t(j)] * std::cos(M_PI * j * k / K);
            im -= h[size_t(j)] * std::sin(M_PI * j * k / K);
        }
        const double ref = std::sqrt(re * re + im * im + 1e-15);
        ASSERT_NEAR(std::pow(10.0, pPlot->getYDataOfCurve(0, k) / 20.0), ref, 1e-4 * dSum) << k;
        ASSERT_NEAR(pPlot->getXDataOfCurve(0, k), 24000.0 * k / K, 0.01) << k;
    }
    EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::xBottom), QString("Frequency in Hz"));
    tab.resize(900, 450);
    tab.grab().save(reviewPicture(QStringLiteral("conv_fir_frequency.png")));

    // A missing file: red, the plot stays; typing alone loads nothing.
    const float fShown = pPlot->getYDataOfCurve(0, 3);
    tab.fileBox()->lineEdit()->clear();
    QTest::keyClicks(tab.fileBox()->lineEdit(), dir.filePath("missing.fir"));
    EXPECT_EQ(tab.fileBox()->styleSheet(), QString(kConvFileLoadedStyle));
    QTest::keyClick(tab.fileBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(tab.fileBox()->styleSheet(), QString(kConvFileNotLoadedStyle));
    EXPECT_EQ(pPlot->getYDataOfCurve(0, 3), fShown);
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionGetNumTapsRead(psFir, 1), 20);
    // Taps 0 in the box: the filter keeps one tap.
    tab.tapsBox()->setValue(0);
    EXPECT_EQ(psFir->iFilterOrder, 1);
}

// Taps and files changed from the tab while a thread filters (run under
// ThreadSanitizer and AddressSanitizer: a longer order than the published
// taps would read past them).
TEST_F(ConvFirTab, TapsAndFilesChangeWhileAThreadFilters)
{
    const QString a = writeFir("a.fir", decaying(30)), b = writeFir("b.fir", decaying(90));
    TabAlgoStructureTovixCommonConvFir tab(psFir, nullptr, nullptr, QString());
    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::thread worker([&] {
        std::vector<float> x0(32, 0.1f), x1(32, -0.2f);
        float* ppf[2] = {x0.data(), x1.data()};
        while (!bStop.load())
        {
            TovixAlgCoreCommonFirConvolutionProcess(psFir, ppf, ppf);
            iFrames.fetch_add(1);
        }
    });
    for (int k = 0; k < 20; ++k)
    {
        const int iTarget = iFrames.load() + 2;
        tab.tapsBox()->setValue((k * 37) % 101);
        tab.channelBox()->setCurrentIndex(k % 2);
        tab.fileBox()->lineEdit()->setText(k % 3 ? a : b);
        QTest::keyClick(tab.fileBox()->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return iFrames.load() >= iTarget; }, 5000));
    }
    bStop = true;
    worker.join();
}

}  // namespace gui_common_conv_fir_test
