// The matrix convolution tab: one load row per pair, plot rows preset to
// the first pairs, the engine buttons and eActiveConvType, a response
// loaded through the chooser drawn as stored and as numpy's |DFT| in dB,
// and loads while a thread convolves.

#include "gui/common/conv_matrix.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "app/widgets/file_chooser.h"
#include "core/common/conv_matrix.h"
#include "core/common/conv_params.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/wavfile.h"
#include "ini/ini_text.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_common_conv_matrix_test {

namespace
{

// One ".fir" file written with Python's struct module, and 20 log10 |X_k|
// of X = rfft(h, 2N)[:N].
const char* const kFirScript = R"PY(
import struct, sys
import numpy as np
path, N = sys.argv[1], int(sys.argv[2])
h = (np.sin(0.7 * np.arange(48)) * np.exp(-np.arange(48) / 12.0)).astype(np.float32)
with open(path, 'wb') as f:
    f.write(struct.pack('<i', len(h)))
    f.write(struct.pack('<%df' % len(h), *h))
X = np.fft.rfft(h.astype(np.float64), 2 * N)[:N]
print(len(h), ' '.join(repr(float(v)) for v in h), '|', ' '.join(repr(float(v)) for v in np.abs(X)))
)PY";

// Gives a test a memory root and a temporary systems folder with two one-coefficient responses,
// and points the global systems path at it. A module built with make() belongs to the test and
// must be freed before TearDown, which checks the root's deinit for modules left open.
class ConvMatrixTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        const QString systems = dir.filePath("systems") + "/";
        QDir().mkpath(systems);
        const float one = 1.0f, zero = 0.0f;
        ASSERT_EQ(TovixAlgCoreFloatFileWrite((systems + "dirac.fir").toUtf8().constData(), &one, 1), 0);
        ASSERT_EQ(TovixAlgCoreFloatFileWrite((systems + "zeros.fir").toUtf8().constData(), &zero, 1), 0);
        // The buffer starts zeroed and at most 255 bytes are copied, so the text is terminated. It
        // is a member because the global is only a pointer to it.
        std::strncpy(pcSystems, systems.toUtf8().constData(), sizeof(pcSystems) - 1);
        pcPreviousSystems = TovixAlgCoreGetGlobals()->pcSystemsPath;
        TovixAlgCoreGetGlobals()->pcSystemsPath = pcSystems;
    }
    void TearDown() override
    {
        // The tests install lambdas that capture their locals by reference. Those locals are gone
        // by now, so the chooser is taken out before anything could call it.
        setTovixChooser(nullptr);
        TovixAlgCoreGetGlobals()->pcSystemsPath = pcPreviousSystems;
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
    }

    tTovixAlgCoreCommonConvMatrix* make(int NI, int NO, const QString& qConfig = QString())
    {
        tTovixAlgCoreConfig* psConfig = nullptr;
        // With an empty text the module is built without a configuration. Otherwise the text goes
        // through a file numbered by iFile, so repeated calls get conv0.ini, conv1.ini and so on.
        if (!qConfig.isEmpty())
        {
            const QString file = dir.filePath(QString("conv%1.ini").arg(iFile++));
            EXPECT_TRUE(writeIniFile(file, qConfig));
            psConfig = TovixAlgCoreConfigLoad(file.toUtf8().constData());
        }
        tTovixAlgCoreCommonConvMatrix* ps =
            TovixAlgCoreCommonConvMatrixInit(psRoot, nullptr, psConfig, "", "", "", 64, 16000.0f, NI, NO);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    QTemporaryDir dir;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    char pcSystems[256] = {};
    char* pcPreviousSystems = nullptr;
    int iFile = 0;
};

}  // namespace

TEST_F(ConvMatrixTab, RowsFollowThePairsAndTheChooserLoadsAPair)
{
    const int N = 1000;
    const QString path = dir.filePath("pair.fir");
    // The script writes the response file and prints the count, the coefficients, a bar and N
    // magnitudes. The reads below have to follow that order.
    std::istringstream in(runPythonScript(kFirScript, dir.filePath("make_fir.py").toStdString(),
                                          path.toStdString() + " " + std::to_string(N)));
    int L = 0;
    in >> L;
    ASSERT_EQ(L, 48);
    // The script prints each float32 widened to double with repr, and reading that decimal into a
    // float gives back the same value. This allows the exact comparison with the plotted curve.
    std::vector<float> h(static_cast<size_t>(L));
    for (float& v : h)
        in >> v;
    // Consumes the bar between the two lists; left in the stream, it would make the first read of
    // a magnitude fail.
    std::string bar;
    in >> bar;
    std::vector<double> magnitude(static_cast<size_t>(N));
    for (double& v : magnitude)
        in >> v;

    tTovixAlgCoreCommonConvMatrix* ps = make(2, 3);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgstructCommonConvOlsMatrix tab(ps, nullptr, nullptr);
        TabAlgstructCommonConvOlsMatrixLoad* pLoad = tab.loadPage();
        ASSERT_EQ(pLoad->rows().size(), 6);
        TabAlgstructCommonConvOlsMatrixPlots* pPlots = tab.plotsPage();
        ASSERT_EQ(pPlots->rows().size(), 4);
        // Pairs are counted with the output running fastest, so row r presets input r / 3 and
        // output r % 3: row 3 gives 3 / 3 = 1 and 3 % 3 = 0.
        const int presets[4][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}};
        for (int r = 0; r < 4; ++r)
        {
            EXPECT_EQ(pPlots->rows()[r]->inputBox()->currentIndex(), presets[r][0]);
            EXPECT_EQ(pPlots->rows()[r]->outputBox()->currentIndex(), presets[r][1]);
        }
        EXPECT_EQ(pPlots->rows()[0]->outputBox()->itemText(2), QString("Microphone 2"));
        EXPECT_EQ(pPlots->rows()[0]->inputBox()->itemText(1), QString("Input 1"));

        // Load pair (1, 2) through the chooser (load row 1 x 3 + 2 = 5).
        setTovixChooser([&](const TovixChoiceRequest&) { return path; });
        QTest::mouseClick(pLoad->rows()[5]->browseButton(), Qt::LeftButton);
        EXPECT_EQ(pLoad->rows()[5]->fileBox()->styleSheet(), QString(kConvFileLoadedStyle));
        ASSERT_EQ(TovixAlgCoreCommonConvMatrixGetImpulseResponseLength(ps, 1, 2), L);
        // Keystrokes alone load nothing: the other pairs keep their names.
        QTest::keyClicks(pLoad->rows()[4]->fileBox()->lineEdit(), "x");
        EXPECT_EQ(pLoad->rows()[4]->fileBox()->styleSheet(), QString(kConvFileLoadedStyle));

        // Row 3 shows pair (1, 2).
        auto* pRow = pPlots->rows()[3];
        pRow->outputBox()->setCurrentIndex(2);
        pRow->updatePlot();
        TovixStaticPlotVector* pPlot = pPlots->plot();
        for (int k = 0; k < N; ++k)
            ASSERT_EQ(pPlot->getYDataOfCurve(3, k), k < L ? h[size_t(k)] : 0.0f) << k;
        EXPECT_EQ(pPlot->getDataLabel(3), QString("Input 1 to microphone 2"));
        pPlots->transferFunctionButton()->click();
        EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::xBottom), QString("Frequency"));
        EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::yLeft), QString("Transfer function"));
        double dSum = 0.0;
        for (float v : h)
            dSum += std::fabs(v);
        // Single-precision angles: see the per-channel tab's test.
        for (int k = 0; k < N; ++k)
        {
            // The curve is in dB and is turned back into a linear magnitude, for example -20 dB
            // into 0.1. In dB a tiny absolute error near a spectral zero would become a large
            // difference.
            const double dShown = std::pow(10.0, pPlot->getYDataOfCurve(3, k) / 20.0);
            // 1e-15 added to the power equals a floor of -150 dB. It lifts a zero bin to about
            // 3e-8, far below the allowed error.
            const double dRef = std::sqrt(magnitude[size_t(k)] * magnitude[size_t(k)] + 1e-15);
            ASSERT_NEAR(dShown, dRef, 1e-4 * dSum + 1e-5 * dRef) << "bin " << k;
        }
        tab.resize(1100, 500);
        tab.grab().save(reviewPicture(QStringLiteral("conv_matrix_transfer.png")));

        tab.disableLoadWidgets();
        EXPECT_FALSE(pLoad->rows()[0]->fileBox()->isEnabled());
        tab.enableLoadWidgets();
        EXPECT_TRUE(pLoad->rows()[0]->browseButton()->isEnabled());
    }
    // The tab was built on ps, so the inner block ends its life before the module is freed.
    TovixAlgCoreCommonConvMatrixFree(ps);
}

// A name committed in a load row: green only after a load that succeeded,
// red after any failure (missing file, a file that is no response), the
// pair keeping its previous response; names of 256 bytes or more are
// ignored (no load, no colour change), 255 bytes still load.
TEST_F(ConvMatrixTab, LoadRowsColourEachAttemptAndIgnoreNamesOf256Bytes)
{
    // An existing file whose absolute path has exactly n bytes.
    auto fileOfLength = [this](int n, int taps) {
        // The limit under test counts bytes, so lengths are taken from the UTF-8 form. Each round
        // adds a folder of 101 bytes, slash included, until at most 120 remain, which keeps each
        // single name short enough for usual file systems.
        QString base = dir.path() + "/";
        QString sub = base;
        while (n - sub.toUtf8().size() > 120)
        {
            sub += QString(100, QLatin1Char('d')) + "/";
            QDir().mkpath(sub);
        }
        // The rest is filled with f, leaving 4 bytes for the extension. With a base of 20 bytes
        // and n = 255, two folders give 20 + 202 = 222, rest is 255 - 222 - 4 = 29, and 222 + 29 +
        // 4 = 255.
        const int rest = n - sub.toUtf8().size() - 4;
        const QString name = sub + QString(rest, QLatin1Char('f')) + ".fir";
        EXPECT_EQ(name.toUtf8().size(), n);
        // The number of taps tells the files apart: a stored length of 5, 7 or 9 shows which one
        // was loaded.
        std::vector<float> h(static_cast<size_t>(taps), 0.5f);
        EXPECT_EQ(TovixAlgCoreFloatFileWrite(name.toUtf8().constData(), h.data(), taps), 0);
        return name;
    };
    const QString dirac = QString::fromUtf8(pcSystems) + "dirac.fir";
    // A response file starts with a 32-bit count, as the script above packs it. Here those bytes
    // are letters, and as a count they would ask for far more than the 21 bytes present.
    const QString garbage = dir.filePath("garbage.fir");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a response at all");
    }
    struct Step
    {
        QString name;
        bool green;
        int length;  // stored length of pair (0, 0) after the step
    };
    // The steps build on each other, since a failed or ignored name keeps the last good length: 5
    // survives both the garbage file and the 256-byte name. One ignored name is tried while the
    // row is red and one while it is green, so a colour change either way would show.
    const Step steps[] = {
        {dirac, true, 1},
        {dir.filePath("missing.fir"), false, 1},
        {fileOfLength(255, 5), true, 5},
        {garbage, false, 5},
        {fileOfLength(256, 7), false, 5},  // ignored: stays red, nothing loaded
        {dirac, true, 1},
        {fileOfLength(300, 9), true, 1},   // ignored: stays green
    };
    // The second pair is never touched and serves as a control: a commit in row 0 must not change
    // its colour or its response.
    tTovixAlgCoreCommonConvMatrix* ps = make(1, 2);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgstructCommonConvOlsMatrix tab(ps, nullptr, nullptr);
        QComboBox* box = tab.loadPage()->rows()[0]->fileBox();
        QComboBox* other = tab.loadPage()->rows()[1]->fileBox();
        const QString otherStyle = other->styleSheet();
        const int otherLength = TovixAlgCoreCommonConvMatrixGetImpulseResponseLength(ps, 0, 1);
        MessageCapture messages;
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.name.toStdString());
            box->lineEdit()->setText(step.name);
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            EXPECT_EQ(box->styleSheet(), QString(step.green ? kConvFileLoadedStyle : kConvFileNotLoadedStyle));
            EXPECT_EQ(TovixAlgCoreCommonConvMatrixGetImpulseResponseLength(ps, 0, 0), step.length);
            EXPECT_EQ(other->styleSheet(), otherStyle);
            EXPECT_EQ(TovixAlgCoreCommonConvMatrixGetImpulseResponseLength(ps, 0, 1), otherLength);
        }
    }
    TovixAlgCoreCommonConvMatrixFree(ps);
}

TEST_F(ConvMatrixTab, EngineButtonsFollowTheEnabledEngines)
{
    struct Case
    {
        const char* name;
        const char* pcConfig;
        // Both arrays are indexed by button number, which is also the value a click writes to
        // eActiveConvType.
        bool enabled[4];
        bool checked[4];
    };
    // Button 0 is enabled without any switch of its own. In the last case the configuration starts
    // engine 3 but forbids choosing, so the checked button is a disabled one.
    const Case cases[] = {
        {"only OLS CPU", "ConvActive = 1\r\n", {true, false, false, false}, {true, false, false, false}},
        {"every engine", "ConvConvNonUniformEnabled = 1\r\nConvConvOlaEnabled = 1\r\nConvConvFirEnabled = 1\r\n",
         {true, true, true, true}, {true, false, false, false}},
        {"not selectable, FIR running",
         "ConvConvFirEnabled = 1\r\nConvDeviceSelectable = 0\r\nConveActiveConvType = 3\r\n",
         {false, false, false, false}, {false, false, false, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonConvMatrix* ps = make(1, 1, c.pcConfig);
        ASSERT_NE(ps, nullptr);
        {
            TabAlgstructCommonConvOlsMatrix tab(ps, nullptr, nullptr);
            EXPECT_EQ(tab.loadPage()->rows().size(), 1);
            EXPECT_EQ(tab.plotsPage()->rows().size(), 1);
            for (int n = 0; n < 4; ++n)
            {
                EXPECT_EQ(tab.plotsPage()->engineButton(n)->isEnabled(), c.enabled[n]) << n;
                EXPECT_EQ(tab.plotsPage()->engineButton(n)->isChecked(), c.checked[n]) << n;
            }
            if (c.enabled[2])
            {
                tab.plotsPage()->engineButton(2)->click();
                EXPECT_EQ(ps->eActiveConvType, 2);
                tab.plotsPage()->engineButton(3)->click();
                EXPECT_EQ(ps->eActiveConvType, 3);
                tab.plotsPage()->engineButton(0)->click();
                EXPECT_EQ(ps->eActiveConvType, 0);
            }
        }
        TovixAlgCoreCommonConvMatrixFree(ps);
    }
}

// Pairs loaded and engines switched from the tab while a thread runs the
// selector (run under ThreadSanitizer).
TEST_F(ConvMatrixTab, LoadsWhileAThreadConvolves)
{
    const QString a = dir.filePath("a.fir"), b = dir.filePath("b.fir");
    const std::vector<float> ha = {0.5f, 0.25f, -0.125f}, hb = {1.0f, 0.0f, 0.0f, -0.5f};
    ASSERT_EQ(TovixAlgCoreFloatFileWrite(a.toUtf8().constData(), ha.data(), 3), 0);
    ASSERT_EQ(TovixAlgCoreFloatFileWrite(b.toUtf8().constData(), hb.data(), 4), 0);
    tTovixAlgCoreCommonConvMatrix* ps =
        make(2, 2, "ConvConvOlaEnabled = 1\r\nConvConvFirEnabled = 1\r\n");
    ASSERT_NE(ps, nullptr);
    {
        TabAlgstructCommonConvOlsMatrix tab(ps, nullptr, nullptr);
        std::atomic<bool> bStop{false};
        std::atomic<int> iFrames{0};
        std::thread worker([&] {
            std::vector<float> in0(64, 0.25f), in1(64, -0.5f), out0(64), out1(64);
            while (!bStop.load())
            {
                std::fill(in0.begin(), in0.end(), 0.25f);  // the engines may scale inputs in place
                std::fill(in1.begin(), in1.end(), -0.5f);
                float* ppfIn[2] = {in0.data(), in1.data()};
                float* ppfOut[2] = {out0.data(), out1.data()};
                TovixAlgCoreCommonConvMatrixProcess(ps, ppfIn, ppfOut);
                iFrames.fetch_add(1);
            }
        });
        for (int k = 0; k < 12; ++k)
        {
            // Two more frames are awaited because the next count may come from a frame that began
            // before this step; the one after it started later than this reading.
            const int iTarget = iFrames.load() + 2;
            QComboBox* pBox = tab.loadPage()->rows()[k % 4]->fileBox();
            pBox->lineEdit()->clear();
            QTest::keyClicks(pBox->lineEdit(), k % 2 ? a : b);
            QTest::keyClick(pBox->lineEdit(), Qt::Key_Return);
            // The engine changes together with the file: k = 0, 1, 2 click buttons 0, 2, 3, and
            // then the cycle repeats. Button 1 is not used.
            tab.plotsPage()->engineButton(k % 3 == 0 ? 0 : (k % 3 == 1 ? 2 : 3))->click();
            // Waiting this way keeps the event loop running. It is EXPECT and not ASSERT, since an
            // early return would destroy a joinable std::thread and end the program.
            EXPECT_TRUE(QTest::qWaitFor([&] { return iFrames.load() >= iTarget; }, 5000));
        }
        // The worker uses ps, bStop and iFrames by reference, so it has to end before the block
        // closes and before the module is freed.
        bStop = true;
        worker.join();
    }
    EXPECT_EQ(TovixAlgCoreCommonConvMatrixGetImpulseResponseLength(ps, 1, 1), 3);  // k = 11: row 3, file a
    TovixAlgCoreCommonConvMatrixFree(ps);
}

}  // namespace gui_common_conv_matrix_test
