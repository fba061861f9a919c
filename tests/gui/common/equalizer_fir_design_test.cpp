// FIR equaliser design page offscreen: loading committed names only (and
// only regular files), the green and red fields, the design against numpy's
// real DFT of the taps, the tolerance band in both views, the remembered
// plot ranges, "Save and apply..." through the file chooser, and "Apply"
// while a processing thread filters (run under ThreadSanitizer).

#include "gui/common/equalizer_fir_design.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/file_chooser.h"
#include "core/common/conv_diag.h"
#include "core/common/equalizer_fir.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/wavfile.h"
#include "gui/common/conv_diag.h"
#include "gui/common/equalizer_fir.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"

namespace gui_common_equalizer_fir_design_test {

namespace
{

// With the 512-point transform the bins lie 16000 / 512 = 31.25 Hz apart.
const float kFs = 16000.0f;
const int kF = 512;  // design transform length
// Bins of a real transform from 0 to fs/2 inclusive: 257 here, the last one at 8000 Hz.
const int kB = kF / 2 + 1;
// Compared as whole strings with the field's style sheet, so a change of spelling or spacing in
// the page breaks the tests even if the colour stays the same.
const char* const kGreen = "background-color: #AADDAA;";
const char* const kRed = "background-color: #DDAAAA;";

// Gives a test its own temporary folder, which serves as configuration path and systems path at
// once, and its own root memory manager. Modules made by make() hang below psRoot and have to be
// freed by the test before TearDown.
class EqualizerFirDesignPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        // The global holds a plain char pointer, so the path is copied into a member that lives as
        // long as the fixture. The buffer takes 255 characters; a longer path would be cut off.
        std::snprintf(m_systems, sizeof m_systems, "%s", m_folder.c_str());
        m_config.reset(new ScopedConfigPath(m_folder));
        // The previous pointer is kept because the globals are shared by the whole process and
        // other tests read them too.
        m_pcPreviousSystems = TovixAlgCoreGetGlobals()->pcSystemsPath;
        TovixAlgCoreGetGlobals()->pcSystemsPath = m_systems;
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // The tests install lambdas that capture their locals by reference. Those locals are gone
        // by now, so the chooser is replaced before anything could call it.
        setTovixChooser(TovixChooser());
        // Deinitialising the root reports children that are still alive, so a test that forgot to
        // free its module fails here.
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
        // Has to happen before the fixture is destroyed, or the global would point into the freed
        // m_systems buffer.
        TovixAlgCoreGetGlobals()->pcSystemsPath = m_pcPreviousSystems;
        m_config.reset();
    }
    // Builds a two-channel equaliser with frames of 64 samples from a small ini file. Extra keys
    // are appended as text and need their own line ends. The caller owns the result and frees it
    // before TearDown; a failed init shows up as null, which the tests assert against.
    tTovixAlgCoreCommonEqualizerFir* make(const std::string& keys = std::string())
    {
        const std::string file = path("eq.ini");
        // The keys start with "EqOut" because that is the prefix handed to the init call below;
        // the two have to agree or the settings would not be found.
        writeFileBytes(file, "EqOutFftOrder = " + std::to_string(kF) + "\r\nEqOutMaxFilterLength = 64\r\n" + keys);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(file.c_str());
        tTovixAlgCoreCommonEqualizerFir* ps = TovixAlgCoreCommonEqualizerFirInit(
            psRoot, nullptr, psConfig, "EqOut", "Output Equalizer", "", 64, kFs, 2);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    std::string path(const char* pcName) const { return m_folder + pcName; }
    // A measured response with a clear colouring: a decaying resonance.
    std::string writeRoom()
    {
        // The first value is 1 + 0.6 = 1.6 and the second 0.6 * 0.85 * cos(0.7), about 0.39. The
        // load test recognises this response by the 1.6.
        std::vector<float> h(40);
        for (size_t n = 0; n < h.size(); ++n)
            h[n] = static_cast<float>((n == 0 ? 1.0 : 0.0) + 0.6 * std::pow(0.85, double(n)) * std::cos(0.7 * double(n)));
        const std::string file = path("room.fir");
        // EXPECT instead of ASSERT, since ASSERT needs a function returning void and this one
        // returns the name.
        EXPECT_EQ(TovixAlgCoreFloatFileWrite(file.c_str(), h.data(), static_cast<int>(h.size())), 0);
        return file;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    std::string m_folder;

private:
    QTemporaryDir m_dir;
    char m_systems[256];
    char* m_pcPreviousSystems = nullptr;
    std::unique_ptr<ScopedConfigPath> m_config;
};

// Types a name into an editable box and commits it with Return.
void commit(QComboBox* pBox, const std::string& name)
{
    // Setting the text replaces a previous entry completely, so several names can be committed in
    // a row without clearing the field first.
    pBox->lineEdit()->setText(QString::fromStdString(name));
    QTest::keyClick(pBox->lineEdit(), Qt::Key_Return);
}

// 20 log10 |rfft(h, F)| of the taps in a text file.
const char* const kRfftScript = R"PY(
import sys
import numpy as np
h = np.loadtxt(sys.argv[1], ndmin=1)
F = int(sys.argv[2])
print(' '.join(repr(float(v)) for v in 20 * np.log10(np.abs(np.fft.rfft(h, F)) + 1e-15)))
)PY";

// Gives an independent reference for the page's curve: the taps go to a text file, Python
// transforms them, and the printed dB values are read back. A complete run yields kB values;
// taps.txt and rfft.py stay in the given folder and are overwritten by the next call.
std::vector<double> rfftDb(const float* pfTaps, int iCount, const std::string& folder)
{
    std::ostringstream text;
    // Nine significant digits are enough to restore a float exactly from decimal text, so the
    // reference is computed from the same taps.
    text.precision(9);
    for (int i = 0; i < iCount; ++i)
        text << pfTaps[i] << "\n";
    writeFileBytes(folder + "taps.txt", text.str());
    std::istringstream out(
        runPythonScript(kRfftScript, folder + "rfft.py", folder + "taps.txt " + std::to_string(kF)));
    std::vector<double> values;
    double d;
    // Stops at the end of the output or at the first word that is no number, so a failed script
    // gives too few values; the caller's size check catches that.
    while (out >> d)
        values.push_back(d);
    return values;
}

// A file that cannot be opened gives an empty vector, which then fails the caller's size
// comparison.
std::vector<char> fileBytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The "Filter" curve of every method is |DFT| of the designed taps at the
// bins k fs / F (0 .. fs/2): numpy's rfft of the taps within 0.01 dB (the
// page evaluates in double precision; floats of the taps are exact inputs).
TEST_F(EqualizerFirDesignPage, FilterCurveIsTheRealDftOfTheTaps)
{
    tTovixAlgCoreCommonEqualizerFir* ps = make();
    ASSERT_NE(ps, nullptr);
    const std::string room = writeRoom();
    {
        // The page keeps working on ps, so it is confined to the block and destroyed before the
        // equaliser is freed. The other tests follow the same pattern.
        TabAlgstructCommonEqualizerFirDesign page(ps, nullptr);
        commit(page.irBox(), room);
        ASSERT_EQ(page.irBox()->styleSheet(), kGreen);
        ASSERT_TRUE(page.designButton()->isEnabled());
        // Curve 2 is checked while this view is selected; further down it has to be visible and
        // curve 3 hidden.
        page.filterViewButton()->setChecked(true);
        EXPECT_TRUE(page.filterView());
        struct Case
        {
            int method;
            double length;
        };
        // Pairs of method and requested length; the lengths stay below the limit of 64 taps that
        // make() configures.
        const Case cases[] = {{0, 31}, {1, 24}, {2, 33}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.method);
            page.methodButton(c.method)->setChecked(true);
            // The choice of method reaches the module as soon as the button is checked, before any
            // design is run.
            EXPECT_EQ(ps->iDesignMethod, c.method);
            page.lengthBox()->setValue(c.length);
            page.designButton()->click();
            ASSERT_GT(ps->iFilterLength, 0);
            EXPECT_TRUE(page.applyButton()->isEnabled());
            // Uses the length the design reports and not the requested one, so the comparison
            // holds even if a method settles on another length.
            const std::vector<double> expected = rfftDb(ps->pfLpc, ps->iFilterLength, m_folder);
            // An assertion, because the loop below indexes the vector up to bin 256.
            ASSERT_EQ(expected.size(), size_t(kB));
            TovixStaticPlotVector* pPlot = page.plot();
            EXPECT_TRUE(pPlot->curveIsVisible(2));
            EXPECT_FALSE(pPlot->curveIsVisible(3));
            for (int k = 0; k < kB; ++k)
            {
                // Bin 256 gives 256 * 16000 / 512 = 8000 Hz. ASSERT ends the test at the first
                // wrong bin instead of printing up to 257 failures for one wrong curve.
                ASSERT_NEAR(pPlot->getXDataOfCurve(2, k), k * kFs / kF, 1e-3) << k;
                ASSERT_NEAR(pPlot->getYDataOfCurve(2, k), expected[size_t(k)], 0.01) << "bin " << k;
            }
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

// Only committed names of regular files are opened: typing alone loads
// nothing, a FIFO is refused without blocking, a bad file turns the field
// red and keeps the previous response, a good one turns it green and enables
// "Design" for good.
TEST_F(EqualizerFirDesignPage, LoadsCommittedRegularFilesOnly)
{
    tTovixAlgCoreCommonEqualizerFir* ps = make();
    ASSERT_NE(ps, nullptr);
    const std::string room = writeRoom();
    const std::string fifo = path("pipe.fir");
    // Opening a FIFO for reading normally waits for a writer. None exists here, so a page that
    // opened the name before checking its type would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string negative = path("negative.fir");
    // The leading count reads as -16 when taken as a signed 32-bit number.
    writeFileBytes(negative, littleEndian32(0xFFFFFFF0u) + std::string(16, '\0'));
    const std::string truncated = path("truncated.fir");
    // The count promises 1000 floats, 4000 bytes, but only 16 bytes follow.
    writeFileBytes(truncated, littleEndian32(1000u) + std::string(16, '\0'));
    const std::string target = path("target.ini");
    writeFileBytes(target, "Freq0 = 0\r\nMin0 = -3\r\nMax0 = 3\r\nFreq1 = 4000\r\nMin1 = -6\r\nMax1 = 6\r\n");
    // This name is never written, so it stands for a file that does not exist.
    const std::string badTarget = path("missing.ini");
    {
        TabAlgstructCommonEqualizerFirDesign page(ps, nullptr);
        EXPECT_FALSE(page.designButton()->isEnabled());
        EXPECT_FALSE(page.applyButton()->isEnabled());
        EXPECT_FALSE(page.saveApplyButton()->isEnabled());

        // Sends the keys one by one but no Return, so the name is complete in the field and still
        // not committed.
        QTest::keyClicks(page.irBox()->lineEdit(), QString::fromStdString(room));
        EXPECT_EQ(ps->bImpulseResponseLoaded, 0);
        EXPECT_TRUE(page.irBox()->styleSheet().isEmpty());

        struct Case
        {
            std::string name;
            const char* style;
            bool designEnabled;
        };
        // The order carries the test. The first three names fail while nothing is loaded, so
        // "Design" stays disabled; after the room response the same negative file still turns the
        // field red, but "Design" stays enabled. The last entry is a directory.
        const Case cases[] = {
            {fifo, kRed, false},     {negative, kRed, false}, {truncated, kRed, false},
            {room, kGreen, true},    {negative, kRed, true},  {m_folder, kRed, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            commit(page.irBox(), c.name);
            EXPECT_EQ(page.irBox()->styleSheet(), c.style);
            EXPECT_EQ(page.designButton()->isEnabled(), c.designEnabled);
        }
        // The failed loads left the good response.
        EXPECT_EQ(ps->bImpulseResponseLoaded, 1);
        // 1.6 is the first value of the room response, so the two failed loads after it have not
        // overwritten the buffer.
        EXPECT_FLOAT_EQ(ps->pfIrToInvert[0], 1.6f);

        commit(page.targetBox(), badTarget);
        EXPECT_EQ(page.targetBox()->styleSheet(), kRed);
        commit(page.targetBox(), target);
        EXPECT_EQ(page.targetBox()->styleSheet(), kGreen);
        // Max0 = 3 is in dB and is stored as a magnitude here: 10^(3/20) is about 1.41. With the
        // power option switched on, the tolerance test reads the arrays with 10 log10 instead.
        EXPECT_NEAR(ps->pfTargetMax[0], std::pow(10.0, 3.0 / 20.0), 1e-5);
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

// Browse asks the chooser with the page's titles, folders and filters; a
// chosen name joins the list once and is loaded, a cancel changes nothing.
TEST_F(EqualizerFirDesignPage, BrowseAsksTheChooserAndLoadsTheAnswer)
{
    tTovixAlgCoreCommonEqualizerFir* ps = make();
    ASSERT_NE(ps, nullptr);
    const std::string room = writeRoom();
    const std::string target = path("target.ini");
    writeFileBytes(target, "Freq0 = 0\r\nMin0 = -3\r\nMax0 = 3\r\n");
    std::vector<TovixChoiceRequest> requests;
    QString answer;
    // Both captures are references, so the requests pile up in the local vector and a new value of
    // answer applies to the next click without installing the chooser again.
    setTovixChooser([&](const TovixChoiceRequest& r) {
        requests.push_back(r);
        return answer;
    });
    {
        TabAlgstructCommonEqualizerFirDesign page(ps, nullptr);
        // Counted relative to the start, so names already in the list do not matter.
        const int iBefore = page.irBox()->count();
        page.irBrowseButton()->click();  // cancelled
        EXPECT_EQ(page.irBox()->count(), iBefore);
        EXPECT_TRUE(page.irBox()->styleSheet().isEmpty());
        answer = QString::fromStdString(room);
        page.irBrowseButton()->click();
        // The second click returns the same name again; the count may still grow by only one.
        page.irBrowseButton()->click();
        EXPECT_EQ(page.irBox()->count(), iBefore + 1);
        EXPECT_EQ(page.irBox()->currentText(), answer);
        EXPECT_EQ(page.irBox()->styleSheet(), kGreen);
        answer = QString::fromStdString(target);
        page.targetBrowseButton()->click();
        EXPECT_EQ(page.targetBox()->styleSheet(), kGreen);
        // One cancelled request, two for the room and one for the target, so index 1 is the first
        // answered room request and index 3 the target request. The number is asserted before the
        // vector is indexed.
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(requests[1].kind, TovixChoiceKind::OpenFile);
        EXPECT_EQ(requests[1].title, "Open impulse response to invert");
        EXPECT_EQ(requests[1].start, QString::fromStdString(m_folder));
        EXPECT_EQ(requests[1].filter, "Finite impulse responses (*.fir)");
        EXPECT_EQ(requests[3].title, "Open target spectrum configuration");
        EXPECT_EQ(requests[3].start, QString::fromStdString(m_folder));
        EXPECT_EQ(requests[3].filter, "Configuration files (*.ini)");
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

// "Save and apply..." for channel 1 proposes systems folder + key +
// "_channel_1.fir", writes count and floats, loads the file into channel 1
// of the convolution (whose load page then shows the name) and reports both
// changes; a name with a line break is refused.
TEST_F(EqualizerFirDesignPage, SaveAndApplyWritesTheFileAndLoadsIt)
{
    tTovixAlgCoreCommonEqualizerFir* ps = make();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psConv, nullptr);
    const std::string room = writeRoom();
    std::vector<TovixChoiceRequest> requests;
    QString answer;
    setTovixChooser([&](const TovixChoiceRequest& r) {
        requests.push_back(r);
        return answer;
    });
    {
        // The complete tab is needed here because it holds both the design page and the load page,
        // and the test checks that a save on one shows up on the other.
        TabAlgstructCommonEqualizerFir tab(ps, nullptr, nullptr, "qrc:/res/gui_pc_common_equalizer_fir.html");
        TabAlgstructCommonEqualizerFirDesign& page = *tab.designPage();
        // The spies are attached before the first action, so the counts below start from zero and
        // include everything the page emits.
        QSignalSpy responses(&page, &TabAlgstructCommonEqualizerFirDesign::impulseResponsesChanged);
        QSignalSpy names(&page, &TabAlgstructCommonEqualizerFirDesign::fileNamesChanged);
        commit(page.irBox(), room);
        page.lengthBox()->setValue(21);
        page.designButton()->click();
        ASSERT_GT(ps->iFilterLength, 0);
        // The index is the channel number; 1 is the second of the two channels from make().
        page.channelBox()->setCurrentIndex(1);
        EXPECT_EQ(page.currentChannel(), 1);

        page.saveApplyButton()->click();  // cancelled
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, TovixChoiceKind::SaveFile);
        EXPECT_EQ(requests[0].title, "Save designed filter");
        EXPECT_EQ(requests[0].filter, "Finite impulse response (*.fir)");
        // The proposal combines the systems folder, the key "EqOut" given at init and the selected
        // channel.
        EXPECT_EQ(requests[0].start, QString::fromStdString(m_folder + "EqOut_channel_1.fir"));
        EXPECT_EQ(responses.count(), 0);

        // The line break sits inside the name. The page has to refuse it with exactly one warning,
        // create no file and emit no signal.
        answer = QString::fromStdString(path("bad\nname.fir"));
        {
            MessageCapture capture;
            page.saveApplyButton()->click();
            EXPECT_EQ(capture.count("file name must be one line", TOVIX_MESSAGE_WARNING), 1);
        }
        EXPECT_FALSE(QFileInfo(answer).exists());
        EXPECT_EQ(responses.count(), 0);

        const std::string saved = path("designed.fir");
        answer = QString::fromStdString(saved);
        page.saveApplyButton()->click();
        EXPECT_EQ(responses.count(), 1);
        EXPECT_EQ(names.count(), 1);
        const std::vector<char> bytes = fileBytes(saved);
        // A four-byte count followed by four bytes per tap; 21 taps would give 4 + 84 = 88 bytes.
        ASSERT_EQ(bytes.size(), 4u + 4u * size_t(ps->iFilterLength));
        int32_t iCount = 0;
        std::memcpy(&iCount, bytes.data(), 4);
        EXPECT_EQ(iCount, ps->iFilterLength);
        // Compares bytes and not values, so the file has to hold the designed floats unchanged.
        EXPECT_EQ(std::memcmp(bytes.data() + 4, ps->pfLpc, 4u * size_t(ps->iFilterLength)), 0);
        // From here on the checks look at the convolution: name, length and taps of channel 1 have
        // to match what was just saved.
        EXPECT_STREQ(TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(ps->psConv, 1), saved.c_str());
        ASSERT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponseLength(ps->psConv, 1), ps->iFilterLength);
        const T_FLOAT* pfStored = TovixAlgCoreCommonConvDiagGetImpulseResponse(ps->psConv, 1);
        for (int i = 0; i < ps->iFilterLength; ++i)
            EXPECT_EQ(pfStored[i], ps->pfLpc[i]) << i;
        // The test does not refresh the load page itself; the new name has to arrive there through
        // the tab.
        EXPECT_EQ(tab.loadPage()->rows()[1]->fileBox()->currentText(), QString::fromStdString(saved));

        // "Apply" hands the taps to channel 0 and reports it.
        page.channelBox()->setCurrentIndex(0);
        // No chooser answer is involved this time: the taps go straight from the design to the
        // convolution, and the response counter rises from 1 to 2.
        page.applyButton()->click();
        EXPECT_EQ(responses.count(), 2);
        ASSERT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponseLength(ps->psConv, 0), ps->iFilterLength);
        EXPECT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponse(ps->psConv, 0)[0], ps->pfLpc[0]);
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

// Without convolution "Apply" hands nothing over but still reports, and
// "Save and apply..." writes the file and reports both.
TEST_F(EqualizerFirDesignPage, WithoutConvolutionApplyOnlyReports)
{
    tTovixAlgCoreCommonEqualizerFir* ps = make("EqOutConvEnabled = false\r\n");
    ASSERT_NE(ps, nullptr);
    // Confirms the precondition: with a convolution present the rest of the test would check the
    // ordinary path.
    ASSERT_EQ(ps->psConv, nullptr);
    const std::string room = writeRoom();
    const std::string saved = path("designed.fir");
    // Answers with the same name whatever is asked; the contents of the request are covered by the
    // other tests.
    setTovixChooser([&](const TovixChoiceRequest&) { return QString::fromStdString(saved); });
    {
        TabAlgstructCommonEqualizerFirDesign page(ps, nullptr);
        QSignalSpy responses(&page, &TabAlgstructCommonEqualizerFirDesign::impulseResponsesChanged);
        QSignalSpy names(&page, &TabAlgstructCommonEqualizerFirDesign::fileNamesChanged);
        commit(page.irBox(), room);
        page.designButton()->click();
        page.applyButton()->click();
        // Applying reports a response change although there is nowhere to put the taps. Saving
        // then adds a second response change and the only file name change.
        EXPECT_EQ(responses.count(), 1);
        page.saveApplyButton()->click();
        EXPECT_EQ(responses.count(), 2);
        EXPECT_EQ(names.count(), 1);
        EXPECT_EQ(fileBytes(saved).size(), 4u + 4u * size_t(ps->iFilterLength));
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

// Unlinked with upper 10 dB and lower 2 dB the measured view shows the band
// 2 dB below and 10 dB above the target, the filter view 10 dB below and
// 2 dB above its band; linking again makes lower = upper.
TEST_F(EqualizerFirDesignPage, ToleranceBandInBothViews)
{
    // With power equalisation the target arrays hold powers, which is why the expected curves
    // below use 10 log10 and not 20 log10.
    tTovixAlgCoreCommonEqualizerFir* ps = make("EqOutEqualizePower = true\r\nEqOutUseTargetSpectrum = true\r\n");
    ASSERT_NE(ps, nullptr);
    const std::string room = writeRoom();
    const std::string target = path("target.ini");
    writeFileBytes(target, "Freq0 = 0\r\nMin0 = -3\r\nMax0 = 4\r\nFreq1 = 6000\r\nMin1 = -9\r\nMax1 = 1\r\n");
    {
        TabAlgstructCommonEqualizerFirDesign page(ps, nullptr);
        commit(page.irBox(), room);
        commit(page.targetBox(), target);
        page.designButton()->click();
        // The limits start out linked, so the lower box is disabled until the link is released by
        // the click below.
        EXPECT_FALSE(page.lowerLimitBox()->isEnabled());
        page.linkCheck()->click();
        EXPECT_TRUE(page.lowerLimitBox()->isEnabled());
        page.upperLimitBox()->setValue(10.0);
        page.lowerLimitBox()->setValue(2.0);
        EXPECT_FLOAT_EQ(page.upperLimit(), 10.0f);
        EXPECT_FLOAT_EQ(page.lowerLimit(), 2.0f);
        TovixStaticPlotVector* pPlot = page.plot();
        struct View
        {
            bool filter;
            const float* min;
            const float* max;
            double below;
            double above;
        };
        // The distances swap sides between the views, so a page that used the same offsets in both
        // would fail in one of them. In the measured view a target maximum of 4 dB puts curve 1 at
        // 14 dB, and a minimum of -3 dB puts curve 0 at -5 dB.
        const View views[] = {
            {false, ps->pfTargetMin, ps->pfTargetMax, 2.0, 10.0},
            {true, ps->pfFilterTargetMin, ps->pfFilterTargetMax, 10.0, 2.0},
        };
        for (const View& v : views)
        {
            SCOPED_TRACE(v.filter);
            (v.filter ? page.filterViewButton() : page.measuredViewButton())->setChecked(true);
            // A step of 17 samples 16 bins from 0 to 255, enough to cover the sloping parts of the
            // target.
            for (int k = 0; k < kB; k += 17)
            {
                EXPECT_NEAR(pPlot->getYDataOfCurve(0, k), 10.0 * std::log10(v.min[k] + 1e-15) - v.below, 1e-3) << k;
                EXPECT_NEAR(pPlot->getYDataOfCurve(1, k), 10.0 * std::log10(v.max[k] + 1e-15) + v.above, 1e-3) << k;
            }
        }
        // Linking copies the upper value to the lower one: the 2 dB are replaced by 10 dB, and the
        // box shows this although it is disabled again.
        page.linkCheck()->click();
        EXPECT_FLOAT_EQ(page.lowerLimit(), 10.0f);
        EXPECT_FALSE(page.lowerLimitBox()->isEnabled());
        EXPECT_DOUBLE_EQ(page.lowerLimitBox()->value(), 10.0);
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

// Each view keeps its own y range and each axis mode its own x range; the
// logarithmic axis starts at 50 Hz.
TEST_F(EqualizerFirDesignPage, RemembersRangesPerViewAndAxis)
{
    tTovixAlgCoreCommonEqualizerFir* ps = make();
    ASSERT_NE(ps, nullptr);
    {
        // The views and the axis modes are switched alternately below, so a page that stored x and
        // y ranges together under one key would restore a wrong pair.
        TabAlgstructCommonEqualizerFirDesign page(ps, nullptr);
        TovixStaticPlotVector* pPlot = page.plot();
        EXPECT_FLOAT_EQ(pPlot->getYmin(), -50.0f);
        EXPECT_FLOAT_EQ(pPlot->getYmax(), 50.0f);
        EXPECT_FLOAT_EQ(pPlot->getXmin(), 0.0f);
        EXPECT_FLOAT_EQ(pPlot->getXmax(), kFs / 2);
        // The limits are set on the plot itself, past the page, so the page has to pick them up
        // from the plot when the view or axis changes.
        pPlot->setYLimits(-20.0f, 5.0f);  // the user zooms the measured view
        pPlot->setXLimits(100.0f, 2000.0f);
        page.filterViewButton()->setChecked(true);
        // The filter view has not been touched yet and shows its default range, not the one just
        // zoomed in the measured view.
        EXPECT_FLOAT_EQ(pPlot->getYmin(), -50.0f);
        EXPECT_FLOAT_EQ(pPlot->getYmax(), 50.0f);
        page.logarithmicButton()->setChecked(true);
        EXPECT_FALSE(page.linearAxis());
        // Zero has no place on a logarithmic axis, so this mode needs a lower end of its own; the
        // zoomed 100 to 2000 Hz belong to the linear mode and must not appear.
        EXPECT_FLOAT_EQ(pPlot->getXmin(), 50.0f);
        EXPECT_FLOAT_EQ(pPlot->getXmax(), kFs / 2);
        page.measuredViewButton()->setChecked(true);
        // The zoomed y range returns although the axis mode has changed in the meantime.
        EXPECT_FLOAT_EQ(pPlot->getYmin(), -20.0f);
        EXPECT_FLOAT_EQ(pPlot->getYmax(), 5.0f);
        page.linearButton()->setChecked(true);
        // Back on the linear axis the earlier x zoom returns, untouched by the time spent in
        // logarithmic mode.
        EXPECT_FLOAT_EQ(pPlot->getXmin(), 100.0f);
        EXPECT_FLOAT_EQ(pPlot->getXmax(), 2000.0f);
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

// "Apply" from the page while a processing thread runs the equaliser frame
// by frame (run under ThreadSanitizer): every hand-over is taken at a frame
// boundary, and afterwards an impulse through channel 0 gives the last
// applied taps.
TEST_F(EqualizerFirDesignPage, ApplySwapsTheResponseIntoARunningConvolution)
{
    tTovixAlgCoreCommonEqualizerFir* ps = make();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psConv, nullptr);
    const std::string room = writeRoom();
    {
        TabAlgstructCommonEqualizerFirDesign page(ps, nullptr);
        commit(page.irBox(), room);
        // The two atomics are the test's own link between the threads: one ends the worker, the
        // other shows its progress.
        std::atomic<bool> bStop{false};
        std::atomic<int> iFrames{0};
        std::thread worker([&] {
            // Buffers owned by the worker, with a different constant per channel; the main thread
            // never touches them.
            std::vector<float> in0(64, 0.25f), in1(64, -0.5f), out0(64), out1(64);
            float* ppfIn[2] = {in0.data(), in1.data()};
            float* ppfOut[2] = {out0.data(), out1.data()};
            while (!bStop.load())
            {
                TovixAlgCoreCommonEqualizerFirProcess(ps, ppfIn, ppfOut);
                iFrames.fetch_add(1);
            }
        });
        for (int k = 0; k < 8; ++k)
        {
            // Read before the edits. The wait below passes once the worker has finished two more
            // frames since this point, so a worker that is blocked or stalled fails after five
            // seconds.
            const int iTarget = iFrames.load() + 2;
            page.methodButton(k % 3)->setChecked(true);
            // The lengths run from 9 to 37 while the methods cycle through 0, 1 and 2, so a round
            // hands over a response of a different length than the one in use.
            page.lengthBox()->setValue(9 + 4 * k);
            page.designButton()->click();
            page.applyButton()->click();
            // EXPECT on purpose: an ASSERT would return while the thread is still joinable, and
            // destroying a joinable std::thread terminates the program.
            EXPECT_TRUE(QTest::qWaitFor([&] { return iFrames.load() >= iTarget; }, 5000));
        }
        bStop = true;
        // Joined before the page is destroyed and before the main thread calls Process on ps
        // itself.
        worker.join();
    }
    // Copies the taps of the last round, k = 7, which are also the ones applied last.
    const std::vector<float> h(ps->pfLpc, ps->pfLpc + ps->iFilterLength);
    std::vector<float> in0(64, 0.0f), in1(64, 0.0f), out0(64), out1(64);
    float* ppfIn[2] = {in0.data(), in1.data()};
    float* ppfOut[2] = {out0.data(), out1.data()};
    // The worker's constant signals are still in the filter's memory; without the reset their tail
    // would be added to the impulse response.
    TovixAlgCoreCommonEqualizerFirReset(ps);
    std::vector<float> y;
    // Two frames give 128 output samples, more than the 37 taps requested in the last round. The
    // impulse is the first sample of the first frame, so output sample k should equal tap k
    // without extra delay.
    for (int f = 0; f < 2; ++f)
    {
        std::fill(in0.begin(), in0.end(), 0.0f);
        if (f == 0)
            in0[0] = 1.0f;
        TovixAlgCoreCommonEqualizerFirProcess(ps, ppfIn, ppfOut);
        y.insert(y.end(), out0.begin(), out0.end());
    }
    // One tap per output sample: float rounding of the transform convolution.
    for (size_t k = 0; k < h.size(); ++k)
        EXPECT_NEAR(y[k], h[k], 1e-5f) << k;
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

}  // namespace gui_common_equalizer_fir_design_test
