// The per-channel convolution tab: responses loaded through the injected
// file chooser and by committing a typed name, only regular files opened,
// the curves of the plot rows against the stored samples and numpy's |DFT|
// in dB, the engine buttons, and loads while a thread convolves.

#include "gui/common/conv_diag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_plot_marker.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/file_chooser.h"
#include "core/common/conv_diag.h"
#include "core/common/conv_nonuniform.h"
#include "core/common/conv_ols.h"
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

namespace gui_common_conv_diag_test {

namespace
{

// Writes two ".fir" files with Python's struct module (independent of the
// C++ reader) and prints, per file, the samples and 20 log10 |X_k| of
// X = rfft(h, 2N)[:N] (the N bins from 0 to fs/2 the plot shows).
const char* const kFirScript = R"PY(
import struct, sys
import numpy as np
folder, N = sys.argv[1], int(sys.argv[2])
rng = np.random.default_rng(7)
files = {
    'decay.fir': (np.exp(-np.arange(64) / 9.0) * np.cos(0.3 * np.arange(64))).astype(np.float32),
    'noise.fir': (rng.standard_normal(100) * np.exp(-np.arange(100) / 30.0)).astype(np.float32),
}
for name, h in files.items():
    with open(folder + '/' + name, 'wb') as f:
        f.write(struct.pack('<i', len(h)))
        f.write(struct.pack('<%df' % len(h), *h))
    X = np.fft.rfft(h.astype(np.float64), 2 * N)[:N]
    print(name, len(h), ' '.join(repr(float(v)) for v in h), '|', ' '.join(repr(float(v)) for v in np.abs(X)))
)PY";

// Holds what one output line of the script carries. The magnitudes are linear, so a test comparing
// them with a plot in dB has to convert the plotted value back first.
struct FirFile
{
    std::string path;
    std::vector<float> samples;
    std::vector<double> magnitude;  // |X_k|, N bins
};

// Gives each test its own temporary folder and memory manager, and points the global systems path
// at a folder holding a one-sample response, dirac.fir. A test builds a module with make(), wraps
// a tab around it and frees the module itself; TearDown checks that nothing was left registered.
class ConvDiagTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        // The trailing slash belongs to the value: file names are appended to this string
        // directly, as done below for dirac.fir.
        const QString systems = dir.filePath("systems") + "/";
        QDir().mkpath(systems);
        const float one = 1.0f;
        ASSERT_EQ(TovixAlgCoreFloatFileWrite((systems + "dirac.fir").toUtf8().constData(), &one, 1), 0);
        // The global keeps a pointer to this buffer, so the buffer is a member that outlives the
        // test body. It starts zeroed and the copy stops one byte short, so the text is terminated
        // even when the path fills it.
        std::strncpy(pcSystems, systems.toUtf8().constData(), sizeof(pcSystems) - 1);
        pcPreviousSystems = TovixAlgCoreGetGlobals()->pcSystemsPath;
        TovixAlgCoreGetGlobals()->pcSystemsPath = pcSystems;
    }
    void TearDown() override
    {
        // The chooser a test installs captures locals of the test body by reference. They are gone
        // by now, so it is removed before anything else happens.
        setTovixChooser(nullptr);
        TovixAlgCoreGetGlobals()->pcSystemsPath = pcPreviousSystems;
        // The capture has to exist before the memory manager is closed, because the message about
        // a module that was not freed would come during that call. A test that forgets to free its
        // module fails here.
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
    }

    // Runs the script and parses one line per file: name, count n, n samples, a bar, N magnitudes.
    // The order is that of the script's table, so files[0] is decay.fir with 64 samples and
    // files[1] is noise.fir with 100. The files stay in the test's folder for loading.
    std::vector<FirFile> makeFiles(int N)
    {
        const QString folder = dir.filePath("ir");
        QDir().mkpath(folder);
        const std::string out = runPythonScript(kFirScript, dir.filePath("make_fir.py").toStdString(),
                                                folder.toStdString() + " " + std::to_string(N));
        std::vector<FirFile> files;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line))
        {
            std::istringstream in(line);
            FirFile f;
            std::string name, bar;
            int n = 0;
            in >> name >> n;
            f.path = folder.toStdString() + "/" + name;
            f.samples.resize(static_cast<size_t>(n));
            // The script prints each 32-bit sample with enough digits to read back the identical
            // float. The exact comparisons with the plotted samples rely on this.
            for (float& v : f.samples)
                in >> v;
            in >> bar;
            f.magnitude.resize(static_cast<size_t>(N));
            for (double& v : f.magnitude)
                in >> v;
            files.push_back(f);
        }
        // An ASSERT cannot be used in a function that returns a value, so callers check the size
        // again before they index the result. The script's output is added to the failure message.
        EXPECT_EQ(files.size(), 2u) << out;
        return files;
    }

    // Builds a module with 64-sample frames at 44100 Hz; buffers passed to its processing must
    // have that length. Without configuration text the module gets a null configuration. The
    // configuration is freed right after the module is built, and the caller has to free the
    // module before TearDown.
    tTovixAlgCoreCommonConvDiag* make(int iChannels, const QString& qConfig = QString())
    {
        tTovixAlgCoreConfig* psConfig = nullptr;
        if (!qConfig.isEmpty())
        {
            // The counter gives each call its own file, conv0.ini, conv1.ini and so on, since a
            // test may build several modules.
            const QString file = dir.filePath(QString("conv%1.ini").arg(iFile++));
            EXPECT_TRUE(writeIniFile(file, qConfig));
            psConfig = TovixAlgCoreConfigLoad(file.toUtf8().constData());
        }
        tTovixAlgCoreCommonConvDiag* ps =
            TovixAlgCoreCommonConvDiagInit(psRoot, nullptr, psConfig, "", "", "", 64, 44100.0f, iChannels);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    // Renders the widget at a fixed size without showing it on a screen and stores the picture for
    // viewing by eye; nothing is compared with it.
    void save(QWidget* pWidget, const char* pcName)
    {
        pWidget->resize(1100, 500);
        pWidget->grab().save(reviewPicture(QString::fromLatin1(pcName)));
    }

    QTemporaryDir dir;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    char pcSystems[256] = {};
    char* pcPreviousSystems = nullptr;
    int iFile = 0;
};

// Commits a typed name as the user does: keystrokes, then Enter.
void typeAndCommit(QComboBox* pBox, const QString& qText)
{
    // Typed keys are added to what the box already holds, so the previous name has to go first.
    pBox->lineEdit()->clear();
    QTest::keyClicks(pBox->lineEdit(), qText);
    QTest::keyClick(pBox->lineEdit(), Qt::Key_Return);
}

}  // namespace

// Loads one file per channel through the browse buttons, then checks the same curves in three
// steps: as impulse responses, as magnitudes in dB, and as impulse responses again. The way back
// shows that nothing of the dB view stays in the curves.
TEST_F(ConvDiagTab, TwoFilesFromTheChooserShowAsImpulseAndMagnitudeCurves)
{
    const int N = 1000;  // the store's maximum length: the plot's data size
    const std::vector<FirFile> files = makeFiles(N);
    ASSERT_EQ(files.size(), 2u);
    tTovixAlgCoreCommonConvDiag* ps = make(2);
    ASSERT_NE(ps, nullptr);
    {
        // The tab works on the module through this pointer, so the inner scope destroys the tab
        // before the module is freed. The other tests keep the same order.
        TabAlgstructCommonConvOlsDiag tab(ps, nullptr, nullptr);
        std::vector<QString> answers = {QString::fromStdString(files[0].path), QString::fromStdString(files[1].path)};
        int iAsked = 0;
        // The first two requests get the two paths in order. A third gets an empty string, which
        // is how a cancelled dialog answers; the click after the loop uses it.
        setTovixChooser([&](const TovixChoiceRequest& r) {
            EXPECT_EQ(r.title, QString("Open impulse response file"));
            EXPECT_EQ(r.filter, QString("Impulse response files (*.fir)"));
            return iAsked < 2 ? answers[static_cast<size_t>(iAsked++)] : QString();
        });
        TabAlgstructCommonConvOlsDiagLoad* pLoad = tab.loadPage();
        for (int ch = 0; ch < 2; ++ch)
        {
            QTest::mouseClick(pLoad->rows()[ch]->browseButton(), Qt::LeftButton);
            EXPECT_EQ(pLoad->rows()[ch]->fileBox()->currentText(), answers[static_cast<size_t>(ch)]);
            EXPECT_EQ(pLoad->rows()[ch]->fileBox()->styleSheet(), QString(kConvFileLoadedStyle));
            EXPECT_STREQ(TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(ps, ch), files[ch].path.c_str());
        }
        // Cancelling the chooser changes nothing.
        QTest::mouseClick(pLoad->rows()[0]->browseButton(), Qt::LeftButton);
        EXPECT_EQ(pLoad->rows()[0]->fileBox()->currentText(), answers[0]);

        TabAlgstructCommonConvOlsDiagPlots* pPlots = tab.plotsPage();
        TovixStaticPlotVector* pPlot = pPlots->plot();
        ASSERT_EQ(pPlot->getDataSize(), N);
        // Duration of the whole plot: 1000 samples at 44100 Hz are about 22.68 ms. The step T / N
        // checked below is therefore one sample period, about 0.0227 ms.
        const float T = 1000.0f / 44100.0f * 1000.0f;  // ms
        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE(ch);
            const std::vector<float>& h = files[ch].samples;
            for (int k = 0; k < N; ++k)
            {
                // Past its end a response is plotted as zeros: decay.fir has 64 samples, so points
                // 64 to 999 must be 0. The comparison is exact because this view shows the stored
                // samples without any calculation.
                const float expected = k < int(h.size()) ? h[size_t(k)] : 0.0f;
                ASSERT_EQ(pPlot->getYDataOfCurve(ch, k), expected) << k;
            }
            EXPECT_NEAR(pPlot->getXDataOfCurve(ch, 1) - pPlot->getXDataOfCurve(ch, 0), T / N, T * 1e-6);
            EXPECT_EQ(pPlot->getDataLabel(ch), QString("Input %1 to microphone %1").arg(ch));
        }
        EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::xBottom), QString("Time [ms]"));
        save(&tab, "conv_diag_impulse.png");

        // The offset is set in the impulse view so that the switch has something to reset. If it
        // survived, the curve of channel 1 would be shifted by 0.5 dB in the comparison below.
        pPlots->rows()[1]->offsetBox()->setValue(0.5);
        pPlots->transferFunctionButton()->click();
        EXPECT_EQ(pPlots->rows()[1]->offsetBox()->value(), 0.0);
        EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::xBottom), QString("Frequency [Hz]"));
        EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::yLeft), QString("Magnitude frequency response [dB]"));
        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE(ch);
            // Angles in single precision shift each term's phase by at most
            // 6e-8 x pi x L (L <= 100): the magnitude error stays below
            // 1e-4 x sum |h|; the dB value is a float (relative 1e-6).
            double dSum = 0.0;
            for (float v : files[ch].samples)
                dSum += std::fabs(v);
            for (int k = 0; k < N; ++k)
            {
                // The plotted dB value is turned back into a linear magnitude, because near a zero
                // of the spectrum a tiny linear error becomes a large one in dB.
                const double dShown = std::pow(10.0, pPlot->getYDataOfCurve(ch, k) / 20.0);
                // The 1e-15 added to the power is the floor of the plot: a bin of magnitude 0
                // becomes 10 log10(1e-15) = -150 dB instead of minus infinity.
                const double dRef = std::sqrt(files[ch].magnitude[size_t(k)] * files[ch].magnitude[size_t(k)] + 1e-15);
                ASSERT_NEAR(dShown, dRef, 1e-4 * dSum + 1e-5 * dRef) << "bin " << k;
                // The N bins divide 0 to 22050 Hz evenly and leave out the upper end: bin 10 lies
                // at 220.5 Hz and bin 999 at 22027.95 Hz.
                ASSERT_NEAR(pPlot->getXDataOfCurve(ch, k), 22050.0 * k / N, 0.02) << "bin " << k;
            }
        }
        // An offset moves the curve by that many dB.
        const float before = pPlot->getYDataOfCurve(0, 10);
        pPlots->rows()[0]->offsetBox()->setValue(1.0);
        EXPECT_NEAR(pPlot->getYDataOfCurve(0, 10), before + 1.0f, 1e-4f);
        save(&tab, "conv_diag_transfer.png");

        pPlots->impulseResponseButton()->click();
        EXPECT_NEAR(pPlot->getXDataOfCurve(0, 1), T / N, T * 1e-6);
        // Row 0 still had an offset of 1 dB when the view changed. The exact match with the first
        // sample, which is exp(0) x cos(0) = 1 for decay.fir, shows that the offset is not carried
        // over.
        EXPECT_EQ(pPlot->getYDataOfCurve(0, 0), files[0].samples[0]);
    }
    TovixAlgCoreCommonConvDiagFree(ps);
}

// Follows one row through accepted, refused and ignored names. After each step both sides are
// checked, the colour of the box and the name the module reports, since a refused name must change
// the first but not the second.
TEST_F(ConvDiagTab, ATypedNameLoadsWhenCommittedAndOnlyARegularFile)
{
    const std::vector<FirFile> files = makeFiles(16);
    ASSERT_EQ(files.size(), 2u);
    tTovixAlgCoreCommonConvDiag* ps = make(1);
    ASSERT_NE(ps, nullptr);
    const std::string fifo = dir.filePath("pipe.fir").toStdString();
    // Opening a FIFO for reading blocks until a writer appears, and none does here. A tab that
    // tried to open it would hang the test, so the file type has to be checked before opening.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        TabAlgstructCommonConvOlsDiag tab(ps, nullptr, nullptr);
        TabAlgstructCommonConvOlsDiagLoadChannel* pRow = tab.loadPage()->rows()[0];
        QComboBox* pBox = pRow->fileBox();
        EXPECT_EQ(pBox->styleSheet(), QString(kConvFileLoadedStyle));  // the default dirac
        // Kept as a copy, so the comparison after typing does not depend on storage owned by the
        // module.
        const std::string dirac = TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(ps, 0);

        // Keystrokes alone load nothing.
        pBox->lineEdit()->clear();
        QTest::keyClicks(pBox->lineEdit(), QString::fromStdString(files[0].path));
        EXPECT_STREQ(TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(ps, 0), dirac.c_str());
        QTest::keyClick(pBox->lineEdit(), Qt::Key_Return);
        EXPECT_STREQ(TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(ps, 0), files[0].path.c_str());
        EXPECT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponseLength(ps, 0), int(files[0].samples.size()));
        EXPECT_EQ(pBox->styleSheet(), QString(kConvFileLoadedStyle));

        // Names that must not be opened or cannot be loaded: red, and the
        // channel keeps its response and its name.
        const struct
        {
            const char* name;
            QString path;
        } refused[] = {
            {"a FIFO", QString::fromStdString(fifo)},
            {"a folder", dir.path()},
            {"a missing file", dir.filePath("missing.fir")},
            {"an empty file", [&] {
                 // The lambda runs while the table is being built, so the file exists before the
                 // loop starts. With zero bytes it lacks even the sample count that a .fir file
                 // begins with.
                 const QString p = dir.filePath("empty.fir");
                 writeFileBytes(p.toStdString(), "");
                 return p;
             }()},
        };
        for (const auto& r : refused)
        {
            SCOPED_TRACE(r.name);
            typeAndCommit(pBox, r.path);
            EXPECT_EQ(pBox->styleSheet(), QString(kConvFileNotLoadedStyle));
            EXPECT_STREQ(TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(ps, 0), files[0].path.c_str());
            EXPECT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponseLength(ps, 0), int(files[0].samples.size()));
        }
        // 256 bytes or more: ignored, the colour stays.
        typeAndCommit(pBox, "/" + QString(300, 'x'));
        EXPECT_EQ(pBox->styleSheet(), QString(kConvFileNotLoadedStyle));
        typeAndCommit(pBox, QString::fromStdString(files[1].path));
        EXPECT_EQ(pBox->styleSheet(), QString(kConvFileLoadedStyle));
        // The overlong name, 301 characters with the slash, is entered once while the box is red
        // and once while it is green. Together the two show that the colour is left alone and not
        // set to a fixed state.
        typeAndCommit(pBox, "/" + QString(300, 'x'));
        EXPECT_EQ(pBox->styleSheet(), QString(kConvFileLoadedStyle));
        EXPECT_STREQ(TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(ps, 0), files[1].path.c_str());

        // The owner changed the name: the row takes it and loads it.
        ASSERT_EQ(TovixAlgCoreCommonConvDiagLoadImpulseResponse(ps, 0, files[0].path.c_str()), 0);
        // The load above went straight to the module and not through the row. This call is what
        // tells the row to take over the name the module now holds.
        tab.loadPage()->fileNamesChanged();
        EXPECT_EQ(pBox->currentText(), QString::fromStdString(files[0].path));

        tab.disableLoadWidgets();
        EXPECT_FALSE(pBox->isEnabled());
        EXPECT_FALSE(pRow->browseButton()->isEnabled());
        tab.enableLoadWidgets();
        EXPECT_TRUE(pBox->isEnabled());
    }
    TovixAlgCoreCommonConvDiagFree(ps);
}

TEST_F(ConvDiagTab, RowsEngineButtonsAndChannelsWithoutResponse)
{
    // One configuration with the state the two engine buttons must start in. Enabled and checked
    // are separate: with selection switched off, overlap-save is still shown as the engine in use
    // but cannot be clicked.
    struct Case
    {
        const char* name;
        const char* pcConfig;
        bool bOlsEnabled, bOlsChecked, bNonuniformEnabled, bNonuniformChecked;
    };
    const Case cases[] = {
        {"overlap-save only", "ImpRes5 = missing.fir\r\n", true, true, false, false},
        {"both engines", "ImpRes5 = missing.fir\r\nConvConvNonUniformEnabled = true\r\n", true, true, true, false},
        {"not selectable", "ImpRes5 = missing.fir\r\nConvConvNonUniformEnabled = true\r\nConvDeviceSelectable = 0\r\n",
         false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QString config = c.pcConfig;
        // Turns the key into ConvImpRes5, so channel 5 is given a file that does not exist. The
        // module must still be built, with that channel lacking a response.
        config.replace("ImpRes5", "ConvImpRes5");
        // Six channels are more than the four plot rows. Row r starts on channel r, so channels 4
        // and 5 can be plotted only by choosing them in a row's box.
        tTovixAlgCoreCommonConvDiag* ps = make(6, config);
        ASSERT_NE(ps, nullptr);
        {
            TabAlgstructCommonConvOlsDiag tab(ps, nullptr, nullptr);
            EXPECT_EQ(tab.loadPage()->rows().size(), 6);
            TabAlgstructCommonConvOlsDiagPlots* pPlots = tab.plotsPage();
            ASSERT_EQ(pPlots->rows().size(), 4);
            for (int r = 0; r < 4; ++r)
            {
                EXPECT_EQ(pPlots->rows()[r]->choiceBox()->count(), 6);
                EXPECT_EQ(pPlots->rows()[r]->choiceBox()->currentIndex(), r);
            }
            EXPECT_EQ(pPlots->rows()[2]->choiceBox()->itemText(2), QString("Input 2 to microphone 2"));
            EXPECT_EQ(pPlots->overlapSaveButton()->isEnabled(), c.bOlsEnabled);
            EXPECT_EQ(pPlots->overlapSaveButton()->isChecked(), c.bOlsChecked);
            EXPECT_EQ(pPlots->nonuniformButton()->isEnabled(), c.bNonuniformEnabled);
            EXPECT_EQ(pPlots->nonuniformButton()->isChecked(), c.bNonuniformChecked);
            EXPECT_FALSE(pPlots->timeDomainButton()->isEnabled());
            EXPECT_FALSE(pPlots->timeDomainButton()->isChecked());

            // Channel 5 has no response: red box, a flat line at zero in
            // time mode (offset not added), the floor plus offset in dB.
            EXPECT_EQ(tab.loadPage()->rows()[5]->fileBox()->styleSheet(), QString(kConvFileNotLoadedStyle));
            auto* pRow = pPlots->rows()[3];
            pRow->choiceBox()->setCurrentIndex(5);
            pRow->offsetBox()->setValue(0.5);
            // Curves are numbered by plot row, not by channel: row 3 now shows channel 5, but its
            // data is still curve 3. The points are the first, an early one and the last of the
            // 1000.
            for (int k : {0, 10, 999})
                EXPECT_EQ(pPlots->plot()->getYDataOfCurve(3, k), 0.0f);
            pPlots->transferFunctionButton()->click();
            // Set again because changing the view resets the offsets. With no response the level
            // is the -150 dB floor, so the curve must lie at -148 dB.
            pRow->offsetBox()->setValue(2.0);
            EXPECT_NEAR(pPlots->plot()->getYDataOfCurve(3, 100), -150.0f + 2.0f, 1e-3f);

            // Switching a row off hides its curve and resets its offset.
            pRow->onBox()->click();
            EXPECT_FALSE(pPlots->plot()->curveIsVisible(3));
            EXPECT_EQ(pRow->offsetBox()->value(), 0.0);
            pRow->onBox()->click();
            EXPECT_TRUE(pPlots->plot()->curveIsVisible(3));

            // The engines are switched just where the second button can be clicked. After each
            // click exactly one of the two engines may be active.
            if (c.bNonuniformEnabled)
            {
                pPlots->nonuniformButton()->click();
                EXPECT_EQ(ps->psConvOls->bActive, 0);
                EXPECT_EQ(ps->psConvNonuniform->bActive, 1);
                pPlots->overlapSaveButton()->click();
                EXPECT_EQ(ps->psConvOls->bActive, 1);
                EXPECT_EQ(ps->psConvNonuniform->bActive, 0);
            }
        }
        TovixAlgCoreCommonConvDiagFree(ps);
    }
}

// Labels of four rows stack from the top: row 0 at 80 % of the y range, row
// 3 at 20 %.
TEST_F(ConvDiagTab, RowLabelsStackFromTheTop)
{
    tTovixAlgCoreCommonConvDiag* ps = make(4);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgstructCommonConvOlsDiag tab(ps, nullptr, nullptr);
        TovixStaticPlotVector* pPlot = tab.plotsPage()->plot();
        // Places the labels before the axis range is read, so the positions and the expected
        // values refer to the same range.
        tab.plotsPage()->updateDataLabels();
        const double ymin = pPlot->getYmin(), ymax = pPlot->getYmax();
        ASSERT_GT(ymax, ymin);
        for (int r = 0; r < 4; ++r)
        {
            // Dividing by five, one more than the number of rows, keeps the labels off both edges.
            // For a range of -1 to 1, row 1 would lie at 1 - 2 x 2 / 5 = 0.2.
            const double expected = ymax - (ymax - ymin) * (r + 1) / 5.0;
            EXPECT_NEAR(pPlot->dataLabelMarker(r)->yValue(), expected, 1e-4 * (ymax - ymin)) << r;
            EXPECT_NEAR(pPlot->dataLabelMarker(r)->xValue(), pPlot->getXmax(), 1e-4);
        }
    }
    TovixAlgCoreCommonConvDiagFree(ps);
}

// Responses loaded and engines switched from the tab while a thread runs
// the selector frame by frame (run under ThreadSanitizer); afterwards a
// unit impulse through the selector gives the last loaded response.
TEST_F(ConvDiagTab, LoadsWhileAThreadConvolves)
{
    const std::vector<FirFile> files = makeFiles(16);
    ASSERT_EQ(files.size(), 2u);
    // The second engine has to be enabled here, or the clicks on its button in the loop would do
    // nothing.
    tTovixAlgCoreCommonConvDiag* ps = make(2, "ConvConvNonUniformEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    {
        TabAlgstructCommonConvOlsDiag tab(ps, nullptr, nullptr);
        std::atomic<bool> bStop{false};
        std::atomic<int> iFrames{0};
        std::thread worker([&] {
            // The worker owns its buffers, so the module and the two atomics are what it shares
            // with the test thread. Its output is not checked; its job is to keep frames running
            // during the edits.
            std::vector<float> in0(64, 0.25f), in1(64, -0.5f), out0(64), out1(64);
            float* ppfIn[2] = {in0.data(), in1.data()};
            float* ppfOut[2] = {out0.data(), out1.data()};
            while (!bStop.load())
            {
                TovixAlgCoreCommonConvDiagProcess(ps, ppfIn, ppfOut);
                iFrames.fetch_add(1);
            }
        });
        TabAlgstructCommonConvOlsDiagPlots* pPlots = tab.plotsPage();
        // Even k load files[1] into channel 0, odd k load files[0] into channel 1. The second
        // engine is chosen at k = 0, 3, 6 and 9 and overlap-save otherwise, so loads meet both
        // engines.
        for (int k = 0; k < 12; ++k)
        {
            // One frame may already be running when the count is read. Waiting for two more
            // therefore guarantees at least one complete frame before the next edit, and the limit
            // of 5 seconds turns a stalled worker into a failure instead of a hang.
            const int iTarget = iFrames.load() + 2;
            typeAndCommit(tab.loadPage()->rows()[k % 2]->fileBox(), QString::fromStdString(files[k % 2 ? 0 : 1].path));
            (k % 3 == 0 ? pPlots->nonuniformButton() : pPlots->overlapSaveButton())->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return iFrames.load() >= iTarget; }, 5000));
        }
        // Leaves overlap-save selected, so the impulse check below runs through that engine.
        pPlots->overlapSaveButton()->click();
        bStop = true;
        // The worker must have ended before the test thread calls the processing itself, and a
        // std::thread destroyed without a join would end the program.
        worker.join();
    }
    // Channel 0 last got files[0]... k = 10: channel 0, file 1; k = 11:
    // channel 1, file 0.
    const std::vector<float>& h = files[1].samples;
    std::vector<float> in0(64, 0.0f), in1(64, 0.0f), out0(64), out1(64);
    float* ppfIn[2] = {in0.data(), in1.data()};
    float* ppfOut[2] = {out0.data(), out1.data()};
    // The worker has fed channel 0 a constant 0.25. The output equals the response only if none of
    // that input is left in the filters, so the reset comes before the impulse.
    TovixAlgCoreCommonConvDiagReset(ps);
    std::vector<float> y;
    // Four frames give 256 output samples, enough for the 100 of noise.fir. Samples 64 to 99 come
    // out in the second frame, so the carry-over between frames is checked as well.
    for (int f = 0; f < 4; ++f)
    {
        std::fill(in0.begin(), in0.end(), 0.0f);
        if (f == 0)
            in0[0] = 1.0f;
        TovixAlgCoreCommonConvDiagProcess(ps, ppfIn, ppfOut);
        y.insert(y.end(), out0.begin(), out0.end());
    }
    // Output k is compared with sample k directly, so the selector may not add any delay: the
    // response has to begin in the frame that contains the impulse.
    for (size_t k = 0; k < h.size(); ++k)
        EXPECT_NEAR(y[k], h[k], 1e-5f) << k;
    TovixAlgCoreCommonConvDiagFree(ps);
}

}  // namespace gui_common_conv_diag_test
