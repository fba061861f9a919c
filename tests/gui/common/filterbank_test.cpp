// The filterbank tabs: their parameter rows and texts, the controls that
// write the synthesis side's demonstration fields, and the three plots, whose
// responses are checked against numpy's FFT of the window and scipy's
// sosfreqz of the emphasis cascade.

#include "gui/common/filterbank.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_plot_curve.h>
#include <qwt_scale_engine.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/biquad.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "ini/ini_text.h"
#include "plotter/static_plot_vector.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_common_filterbank_test {

namespace
{

// Every structure a test builds lives in the root context made here. The tests destroy a tab
// before they free the structure it shows, and free the structure before TearDown closes the
// context.
class FilterbankTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0); }

    // A configuration from INI text (null for empty text).
    tTovixAlgCoreConfig* config(const QString& text)
    {
        if (text.isEmpty())
            return nullptr;
        // The counter gives each configuration its own file, so a test that builds several
        // structures never reads back the text of an earlier one.
        const QString path = dir.filePath(QStringLiteral("fb%1.ini").arg(iFile++));
        EXPECT_TRUE(writeIniFile(path, text));
        return TovixAlgCoreConfigLoad(path.toUtf8().constData());
    }
    // The keys in the analysis texts carry the prefix "Test" that is passed here, as in
    // TestFbDecEnabled. The configuration is only needed during Init and is freed right after it,
    // also when Init returned null; the callers check the result.
    tTovixAlgCoreCommonFilterbankAnalysis* analysis(int N, int R, float fs, bool bLowDelay = false,
                                                    const QString& text = QString(), int iBiquads = 2)
    {
        tTovixAlgCoreConfig* psConfig = config(text);
        auto* ps = TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, nullptr, psConfig, "Test", "", "", bLowDelay, N,
                                                            R, fs, 1, iBiquads);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // Unlike the analysis side, the window length L is separate from the FFT order N, so that a
    // window shorter than the FFT can be tested (384 samples for N = 512). The keys in the
    // synthesis texts have no prefix.
    tTovixAlgCoreCommonFilterbankSynthesis* synthesis(int N, int L, int R, float fs, const QString& text = QString())
    {
        tTovixAlgCoreConfig* psConfig = config(text);
        auto* ps = TovixAlgCoreCommonFilterbankSynthesisInit(psRoot, nullptr, psConfig, "Test", "", "", false, N, L,
                                                             R, fs, 1, 2);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    QTemporaryDir dir;
    int iFile = 0;
};

// A template because the tab is built from either an analysis or a synthesis structure. The tab is
// shown at once: Qt reports a child widget as not visible while its window has never been shown,
// and the tests ask for visibility.
template <typename T>
std::unique_ptr<TabAlgoStructureTovixCommonFilterbank> makeTab(T* ps, float fs)
{
    auto tab = std::make_unique<TabAlgoStructureTovixCommonFilterbank>(ps, fs, nullptr, nullptr);
    tab->resize(1200, 700);
    tab->show();
    return tab;
}

// Texts of the "Parameters" rows 1 ... n, column 0.
std::vector<std::string> parameterTexts(const TabAlgoStructureTovixCommonFilterbank& tab)
{
    // Labels give their plain text and buttons their text in brackets, so an expected list also
    // fixes the kind of widget in each row. An empty cell or another widget gives "?", which makes
    // the comparison fail with a readable list instead of dereferencing null.
    std::vector<std::string> texts;
    for (int r = 1; r <= tab.parameterRows(); ++r)
    {
        QLayoutItem* pItem = tab.parameterGrid()->itemAtPosition(r, 0);
        QWidget* pWidget = pItem != nullptr ? pItem->widget() : nullptr;
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
            texts.push_back(pLabel->text().toStdString());
        else if (auto* pBox = qobject_cast<QAbstractButton*>(pWidget))
            texts.push_back("[" + pBox->text().toStdString() + "]");
        else
            texts.push_back("?");
    }
    return texts;
}

// Returns copies of the samples of curve 0, so the points of one plot can still be used after a
// button has drawn another.
std::vector<QPointF> curvePoints(const TovixStaticPlotVector* pPlot)
{
    std::vector<QPointF> points;
    const QwtSeriesData<QPointF>* pData = pPlot->curve(0)->data();
    for (size_t i = 0; i < pData->size(); ++i)
        points.push_back(pData->sample(i));
    return points;
}

// The class of the axis's scale engine tells the scaling; the cast gives null for a linear engine.
bool logarithmicX(const TovixStaticPlotVector* pPlot)
{
    return dynamic_cast<const QwtLogScaleEngine*>(pPlot->axisScaleEngine(QwtPlot::xBottom)) != nullptr;
}

// Raw 8-byte doubles without a header, the form np.fromfile reads with dtype float64. The scripts
// get the number of values from the file size alone.
void writeDoubles(const std::string& path, const std::vector<double>& values)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 8));
}

// Reading stops at the first word that is not a number, so an error message in the output gives
// too few values. The callers therefore compare the size before they use an element.
std::vector<double> parseDoubles(const std::string& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    double d;
    while (in >> d)
        values.push_back(d);
    return values;
}

// |X(i)|^2 of the window at the angles pi i j / L (i < L), as numpy's FFT of
// the window padded to 2L samples.
const char* const kWindowScript = R"(
import sys
import numpy as np
w = np.fromfile(sys.argv[1], dtype=np.float64)
L = len(w)
X = np.fft.fft(w, 2 * L)[:L]
for v in np.abs(X) ** 2:
    print(repr(float(v)))
)";

// Magnitude of the cascade (sections subtract their feedback terms) at the
// given frequencies in Hz.
const char* const kCascadeScript = R"(
import sys
import numpy as np
from scipy import signal
fs = float(sys.argv[3])
c = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 5)
f = np.fromfile(sys.argv[2], dtype=np.float64)
sos = np.column_stack([c[:, 0], c[:, 1], c[:, 2], np.ones(len(c)), c[:, 3], c[:, 4]])
_, h = signal.sosfreqz(sos, worN=f, fs=fs)
for v in np.abs(h):
    print(repr(float(v)))
)";

}  // namespace

// The list of rows grows with the features that are switched on: 5 rows without decimation, 8 for
// an analysis with it, 10 for a synthesis with it (two noise variances more), and 11 when the
// demonstration mode adds its box.
TEST_F(FilterbankTab, ParameterRowsFollowDecimationAndDemoMode)
{
    struct Case
    {
        const char* name;
        bool bAnalysis;
        QString text;
        std::vector<std::string> rows;
    };
    // The numbers follow from N = 512, R = 128 and 16 kHz: 512 / 2 + 1 = 257 subbands, and a delay
    // of 384 / 16000 s = 24 ms. A row ending in "*" stands for a count that is filled in from the
    // structure below.
    const Case cases[] = {
        {"analysis",
         true,
         QString(),
         {"Framshift: 128 samples", "FFT-order: 512", "Number of subbands: 257", "Biquad filters in pre-emphasis: 2",
          "[Pre-emphasis active]"}},
        {"analysis with decimation",
         true,
         "TestFbDecEnabled = true\r\nTestMainCutoffFreq = 6000\r\nTestNumNeighboringBins = 1\r\n",
         {"Framshift: 128 samples", "FFT-order: 512", "Number of subbands: 257", "Biquad filters in pre-emphasis: 2",
          "[Pre-emphasis active]", "Decimated subbands: *", "Main cutoff frequency: 6000 Hz", "Neighboring bins: 1"}},
        {"synthesis",
         false,
         QString(),
         {"Framshift: 128 samples", "Synthesis filter length: 384 samples", "Delay: 24 ms",
          "Biquad filters in de-emphasis: 2", "[De-emphasis active]"}},
        {"synthesis with decimation",
         false,
         "FbDecEnabled = true\r\nMainCutoffFreq = 4000\r\n",
         {"Framshift: 128 samples", "Synthesis filter length: 384 samples", "Delay: 24 ms",
          "Biquad filters in de-emphasis: 2", "[De-emphasis active]", "Decimated subbands: *",
          "Main cutoff frequency: 4000 Hz", "Neighboring bins: 0", "Variance of real part of noise: ",
          "Variance of imag part of noise: "}},
        {"synthesis with decimation and demonstration",
         false,
         "FbDecEnabled = true\r\nDemoMode = true\r\n",
         {"Framshift: 128 samples", "Synthesis filter length: 384 samples", "Delay: 24 ms",
          "Biquad filters in de-emphasis: 2", "[De-emphasis active]", "Decimated subbands: *",
          "Main cutoff frequency: 4000 Hz", "Neighboring bins: 0", "Variance of real part of noise: ",
          "Variance of imag part of noise: ", "[Decimation]"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonFilterbankAnalysis* psAna = nullptr;
        tTovixAlgCoreCommonFilterbankSynthesis* psSyn = nullptr;
        std::unique_ptr<TabAlgoStructureTovixCommonFilterbank> tab;
        // Taken from the structure under test, so the row is compared with the count the
        // filterbank really uses and not with a constant that would have to follow every change of
        // the decimation rule.
        int iDecSubbands = 0;
        if (c.bAnalysis)
        {
            psAna = analysis(512, 128, 16000.0f, false, c.text);
            ASSERT_NE(psAna, nullptr);
            iDecSubbands = psAna->iNumDecSubbands;
            tab = makeTab(psAna, 16000.0f);
        }
        else
        {
            psSyn = synthesis(512, 384, 128, 16000.0f, c.text);
            ASSERT_NE(psSyn, nullptr);
            iDecSubbands = psSyn->iNumDecSubbands;
            tab = makeTab(psSyn, 16000.0f);
        }
        std::vector<std::string> expected = c.rows;
        // The loop changes a copy of the rows, as the cases are const. A count of zero would mean
        // that the decimation was not set up at all, so it ends the test before the texts are
        // compared.
        for (std::string& row : expected)
            if (row == "Decimated subbands: *")
            {
                ASSERT_GT(iDecSubbands, 0);
                row = "Decimated subbands: " + std::to_string(iDecSubbands);
            }
        EXPECT_EQ(parameterTexts(*tab), expected);
        // The length of the list identifies the case: the noise boxes exist from 10 rows on, which
        // only a synthesis with decimation reaches, and the decimation box only with all 11. The 8
        // rows of the analysis must give null for both.
        EXPECT_EQ(tab->noiseGainReBox() != nullptr, expected.size() >= 10);
        EXPECT_EQ(tab->decimationBox() != nullptr, expected.size() == 11);
        // The tab works on the structure through a pointer, so it goes first.
        tab.reset();
        if (psAna != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psAna), 0);
        }
        if (psSyn != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonFilterbankSynthesisFree(psSyn), 0);
        }
    }
}

// Both tabs, with every parameter row, at the two tab widths the window is
// used at: the radio buttons, labels and boxes show their whole texts and
// lie apart.
TEST_F(FilterbankTab, EveryTextIsWholeAtBothWidths)
{
    // Decimation on the analysis side and decimation with demonstration mode on the synthesis side
    // give the longest lists of rows, 8 and 11, and so the tightest layouts.
    tTovixAlgCoreCommonFilterbankAnalysis* psAna =
        analysis(512, 128, 16000.0f, false, "TestFbDecEnabled = true\r\nTestMainCutoffFreq = 6000\r\n");
    tTovixAlgCoreCommonFilterbankSynthesis* psSyn =
        synthesis(512, 384, 128, 16000.0f, "FbDecEnabled = true\r\nDemoMode = true\r\n");
    ASSERT_NE(psAna, nullptr);
    ASSERT_NE(psSyn, nullptr);
    {
        // The array sits in an inner block so that both tabs are destroyed before the two
        // structures are freed below.
        std::unique_ptr<TabAlgoStructureTovixCommonFilterbank> tabs[] = {makeTab(psAna, 16000.0f),
                                                                         makeTab(psSyn, 16000.0f)};
        for (int t = 0; t < 2; ++t)
            for (int iWidth : {1100, 1600})
            {
                // An empty list means that no fault was found; otherwise its entries become the
                // failure message, after the tab index (0 analysis, 1 synthesis) and the width.
                const QStringList faults = layoutFaultsAt(tabs[t].get(), iWidth, 700);
                EXPECT_TRUE(faults.isEmpty()) << t << " " << iWidth << "\n" << faults.join("\n").toStdString();
                tabs[t]->grab().save(reviewPicture(QStringLiteral("filterbank_%1_%2.png").arg(t).arg(iWidth)));
            }
    }
    EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psAna), 0);
    EXPECT_EQ(TovixAlgCoreCommonFilterbankSynthesisFree(psSyn), 0);
}

// The delay is L / fs in milliseconds, cut after one decimal, and a whole number is shown without
// a decimal. It depends on L, not N: the third case has 384 / 48000 s = 8 ms, where N = 512 would
// give 10.6 ms. Only the last case tells cutting from rounding, since 4.353 would be rounded up to
// 4.4 only if it were rounded upwards, and the list pins 4.3.
TEST_F(FilterbankTab, SynthesisDelayIsTheWindowLengthTruncatedToOneDecimal)
{
    struct Case
    {
        int N, L, R;
        float fs;
        const char* delay;
    };
    const Case cases[] = {
        {1024, 1024, 256, 44100.0f, "Delay: 23.2 ms"},  // 23.219...
        {512, 512, 128, 16000.0f, "Delay: 32 ms"},
        {512, 384, 128, 48000.0f, "Delay: 8 ms"},
        {256, 192, 64, 44100.0f, "Delay: 4.3 ms"},       // 4.353...: truncated, not rounded
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delay);
        tTovixAlgCoreCommonFilterbankSynthesis* ps = synthesis(c.N, c.L, c.R, c.fs);
        ASSERT_NE(ps, nullptr);
        auto tab = makeTab(ps, c.fs);
        // Row index 2 is the delay, after the frame shift and the filter length.
        EXPECT_EQ(parameterTexts(*tab)[2], c.delay);
        tab.reset();
        TovixAlgCoreCommonFilterbankSynthesisFree(ps);
    }
}

// Building the tab must leave the structure as it was even where a control cannot show the stored
// value. After that, each control may write its own field and no other.
TEST_F(FilterbankTab, BuildingWritesNothingAndTheControlsWriteTheirFields)
{
    tTovixAlgCoreCommonFilterbankSynthesis* ps = synthesis(512, 512, 128, 16000.0f,
                                                           "FbDecEnabled = true\r\nDemoMode = true\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_TRUE(ps->bFbDecEnabled && ps->bDemoMode);
    // Beyond the spin boxes' range: shown as 99.99, kept until edited.
    ps->fNoiseGainRe = 150.0f;
    ps->fNoiseGainIm = 0.3f;
    const T_BOOL bEmphasis = ps->psDeEmphasis->bActive;
    // A byte-for-byte copy catches a write to any field, including ones this test does not know.
    // It does not reach through the pointers in the structure, so the active flag of the
    // de-emphasis is compared separately.
    std::vector<unsigned char> before(sizeof(*ps));
    std::memcpy(before.data(), ps, sizeof(*ps));
    auto tab = makeTab(ps, 16000.0f);
    EXPECT_EQ(std::memcmp(before.data(), ps, sizeof(*ps)), 0);
    EXPECT_EQ(ps->psDeEmphasis->bActive, bEmphasis);
    EXPECT_EQ(tab->noiseGainReBox()->value(), 99.99);
    EXPECT_EQ(tab->noiseGainReBox()->singleStep(), 0.1);
    // The field holds 0.3 in single precision, which is slightly more than 0.3. The exact
    // comparison works because the spin box rounds its value to the decimals it shows.
    EXPECT_EQ(tab->noiseGainImBox()->value(), 0.3);
    // The box shows its maximum of 99.99, but the clamped value has not been written back.
    EXPECT_EQ(ps->fNoiseGainRe, 150.0f);
    EXPECT_TRUE(tab->decimationBox()->isChecked());

#ifdef TOVIX_REVIEW_DIR
    QDir().mkpath(TOVIX_REVIEW_DIR);
    EXPECT_TRUE(tab->grab().save(QString(TOVIX_REVIEW_DIR) + "/filterbank_synthesis_tab.png"));
#endif
    // One click switches the demonstration mode and the decimation together, and the next click
    // brings both back. The box must therefore stay usable while bDemoMode is 0, although a tab
    // built in that state would not have it.
    tab->decimationBox()->click();
    EXPECT_EQ(ps->bDemoMode, 0);
    EXPECT_EQ(ps->bFbDecEnabled, 0);
    EXPECT_TRUE(tab->noiseGainReBox()->isVisible());  // the rows stay
    tab->decimationBox()->click();
    EXPECT_EQ(ps->bDemoMode, 1);
    EXPECT_EQ(ps->bFbDecEnabled, 1);

    // One step is 0.1, so 0.3 becomes 0.4. The other field must keep its 150: editing one noise
    // box does not write the value the other one shows.
    tab->noiseGainImBox()->stepUp();
    EXPECT_FLOAT_EQ(ps->fNoiseGainIm, 0.4f);
    EXPECT_EQ(ps->fNoiseGainRe, 150.0f);
    // The step starts from the shown 99.99 and not from the stored 150, so the field jumps to
    // 99.99 - 0.1 = 99.89. This first edit is what replaces the value out of range.
    tab->noiseGainReBox()->stepDown();
    EXPECT_FLOAT_EQ(ps->fNoiseGainRe, 99.89f);

    // Two clicks are compared with the flag read at the start, so the test holds whether the
    // de-emphasis begins switched on or off.
    tab->emphasisBox()->click();
    EXPECT_EQ(ps->psDeEmphasis->bActive, bEmphasis ? 0 : 1);
    tab->emphasisBox()->click();
    EXPECT_EQ(ps->psDeEmphasis->bActive, bEmphasis);
    tab.reset();
    TovixAlgCoreCommonFilterbankSynthesisFree(ps);
}

// Point i shows coefficient 511 - i: the plot starts with the last stored coefficient and ends
// with the first.
TEST_F(FilterbankTab, TheWindowIsShownReversedOnALinearAxis)
{
    // For a symmetric window the reversed order could not be told from the stored one.
    tTovixAlgCoreCommonFilterbankAnalysis* ps = analysis(512, 64, 16000.0f, true);
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab(ps, 16000.0f);
    ASSERT_TRUE(tab->windowButton()->isChecked());
    // Run twice, before and after the change of scaling. An ASSERT inside the lambda leaves only
    // the lambda, not the test, and needs it to return void.
    auto check = [&]() {
        const std::vector<QPointF> points = curvePoints(tab->plot());
        ASSERT_EQ(points.size(), 512u);
        for (int i = 0; i < 512; ++i)
        {
            EXPECT_EQ(points[i].x(), static_cast<double>(i)) << i;
            // Exact comparison is right here, because widening a float to double loses nothing.
            EXPECT_EQ(points[i].y(), static_cast<double>(ps->pfWindow[511 - i])) << i;
        }
        EXPECT_FALSE(logarithmicX(tab->plot()));
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0);
        // The axis ends at the window length, one past the last sample index 511.
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 512.0);
        EXPECT_EQ(tab->plot()->axisTitle(QwtPlot::yLeft).text(), "Prototype filter");
        EXPECT_EQ(tab->plot()->axisTitle(QwtPlot::xBottom).text(), "Sample index");
    };
    check();
    // The scaling applies to the frequency plots only.
    tab->scalingBox()->setCurrentIndex(1);
    check();
    tab.reset();
    TovixAlgCoreCommonFilterbankAnalysisFree(ps);
}

// Each plotted point is compared with a double-precision FFT of the same window. The allowed
// difference is worked out per bin from the single-precision angles, because a fixed tolerance
// would be too tight near the zeros of the response or too loose in the main lobe.
TEST_F(FilterbankTab, WindowResponseMatchesTheFftOfTheWindow)
{
    struct Case
    {
        const char* name;
        bool bAnalysis, bLowDelay;
        int N, L, R;
        float fs;
    };
    // The analysis helper takes no window length, so L must equal N in those rows. In the last
    // case L = 384 sets the number of points and their spacing, not N = 512.
    const Case cases[] = {
        {"analysis Hann", true, false, 512, 512, 128, 16000.0f},
        {"analysis square-root Hann", true, false, 256, 256, 128, 48000.0f},
        {"analysis low delay", true, true, 512, 512, 64, 16000.0f},
        {"synthesis shortened window", false, false, 512, 384, 128, 44100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonFilterbankAnalysis* psAna = nullptr;
        tTovixAlgCoreCommonFilterbankSynthesis* psSyn = nullptr;
        std::unique_ptr<TabAlgoStructureTovixCommonFilterbank> tab;
        const T_FLOAT* pfWindow;
        if (c.bAnalysis)
        {
            psAna = analysis(c.N, c.R, c.fs, c.bLowDelay);
            ASSERT_NE(psAna, nullptr);
            pfWindow = psAna->pfWindow;
            tab = makeTab(psAna, c.fs);
        }
        else
        {
            psSyn = synthesis(c.N, c.L, c.R, c.fs);
            ASSERT_NE(psSyn, nullptr);
            pfWindow = psSyn->pfWindow;
            tab = makeTab(psSyn, c.fs);
        }
        const int L = c.L;
        tab->windowResponseButton()->click();
        EXPECT_EQ(tab->plot()->axisTitle(QwtPlot::yLeft).text(), "Prototype filter in dB");
        EXPECT_EQ(tab->plot()->axisTitle(QwtPlot::xBottom).text(), "Frequency in Hz");
        EXPECT_FALSE(logarithmicX(tab->plot()));

        // Widening to double is exact, so numpy transforms the very coefficients the plot used.
        std::vector<double> window(pfWindow, pfWindow + L);
        const std::string in = dir.filePath("window.bin").toStdString();
        writeDoubles(in, window);
        const std::vector<double> power =
            parseDoubles(runPythonScript(kWindowScript, dir.filePath("window.py").toStdString(), in));
        ASSERT_EQ(power.size(), static_cast<size_t>(L));
        const std::vector<QPointF> points = curvePoints(tab->plot());
        ASSERT_EQ(points.size(), static_cast<size_t>(L));
        // Both sums feed the error bound: the plain sum for the rounding of the terms, and the one
        // weighted by j for the angles, whose error grows with the sample index.
        double dSumAbs = 0.0, dSumAbsJ = 0.0;
        for (int j = 0; j < L; ++j)
        {
            dSumAbs += std::fabs(window[j]);
            dSumAbsJ += std::fabs(window[j]) * j;
        }
        // Counts the bins compared on both sides. Without it the test could pass with every bin
        // merely held under an upper limit.
        int iChecked = 0;
        for (int i = 0; i < L; ++i)
        {
            // The L points cover 0 to just below fs / 2. With L = 384 and 44100 Hz, point 192 lies
            // at 11025 Hz.
            EXPECT_NEAR(points[i].x(), 0.5 * c.fs * i / L, 1e-3 * c.fs / L) << i;
            // The plot forms each angle pi i j / L in single precision: an
            // error of at most |angle| 2^-24 per term, so the transform is
            // off by at most e = 2^-24 pi i / L sum |w_j| j (plus rounding
            // of the terms, 2^-24 sum |w_j|).  Shown as 20 log10 |X|^2.
            const double e = std::ldexp(M_PI * i / L * dSumAbsJ + dSumAbs, -24);
            // The script prints power, while the bound e applies to the magnitude, hence the root.
            const double x = std::sqrt(power[i]);
            // The logarithm of the power is multiplied by 20, not 10, so the scale is 40 dB per
            // decade of magnitude. The small term keeps a power of zero finite, at -300 dB.
            const double dRef = 20.0 * std::log10(power[i] + 1e-15);
            // While e is below half the magnitude, the relative error is limited and both sides
            // can be checked. With e / x = 0.1 the tolerance is 0.01 - 40 log10(0.9), about 1.84
            // dB; at the limit of 0.5 it reaches about 12 dB. In weaker bins the terms may cancel
            // to almost nothing, so only the largest possible value, x + e, is a usable limit.
            if (e < 0.5 * x)
            {
                const double tol = 0.01 + 40.0 * -std::log10(1.0 - e / x);
                EXPECT_NEAR(points[i].y(), dRef, tol) << "bin " << i;
                ++iChecked;
            }
            else
                EXPECT_LE(points[i].y(), 40.0 * std::log10(x + e) + 0.01) << "bin " << i;
        }
        // The main lobe and the first side lobes at least are compared.
        EXPECT_GT(iChecked, 8);
        tab.reset();
        if (psAna != nullptr)
            TovixAlgCoreCommonFilterbankAnalysisFree(psAna);
        if (psSyn != nullptr)
            TovixAlgCoreCommonFilterbankSynthesisFree(psSyn);
    }
}

// Sets known sections, draws the emphasis response and compares it with scipy, for both sides of
// the filterbank and both axis scalings.
TEST_F(FilterbankTab, EmphasisResponseMatchesTheCascadeOnEitherAxis)
{
    struct Case
    {
        const char* name;
        bool bAnalysis;
        int iScaling;
        std::vector<std::vector<float>> sections;  // b0 b1 b2 a1 a2, feedback subtracted
    };
    // The sign of a1 matters: {1, 0, 0, -0.95, 0} has the gain 1 / (1 - 0.95) = 20 at 0 Hz and
    // undoes {1, -0.95, 0, 0, 0}, whose gain there is 0.05. A section {1, 0, 0, 0, 0} passes the
    // signal unchanged and fills the second place of the cascade.
    const Case cases[] = {
        {"pre-emphasis, linear", true, 0, {{1.0f, -0.95f, 0.0f, 0.0f, 0.0f}, {0.8f, 0.1f, 0.05f, -0.5f, 0.2f}}},
        {"pre-emphasis, logarithmic", true, 1, {{1.0f, -0.95f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}},
        {"de-emphasis, linear", false, 0, {{1.0f, 0.0f, 0.0f, -0.95f, 0.0f}, {0.3f, 0.6f, 0.3f, -0.4f, 0.1f}}},
        {"de-emphasis, logarithmic", false, 1, {{0.25f, 0.5f, 0.25f, 1.1f, 0.4f}, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}},
    };
    const float fs = 16000.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonFilterbankAnalysis* psAna = nullptr;
        tTovixAlgCoreCommonFilterbankSynthesis* psSyn = nullptr;
        std::unique_ptr<TabAlgoStructureTovixCommonFilterbank> tab;
        tTovixAlgCoreCommonBiquad* psEmphasis;
        if (c.bAnalysis)
        {
            psAna = analysis(512, 128, fs);
            ASSERT_NE(psAna, nullptr);
            psEmphasis = psAna->psPreEmphasis;
            tab = makeTab(psAna, fs);
        }
        else
        {
            psSyn = synthesis(512, 512, 128, fs);
            ASSERT_NE(psSyn, nullptr);
            psEmphasis = psSyn->psDeEmphasis;
            tab = makeTab(psSyn, fs);
        }
        // Every case sets exactly two sections. Any further section would keep the coefficients
        // from Init and act in the plot, but be missing from the reference.
        ASSERT_EQ(psEmphasis->iNumBiquads, 2);
        std::vector<double> coefficients;
        for (size_t k = 0; k < c.sections.size(); ++k)
        {
            const std::vector<float>& s = c.sections[k];
            // The coefficients change after the tab was built, so the click below must compute the
            // response from the current ones and not from values kept since construction.
            ASSERT_EQ(TovixAlgCoreCommonBiquadSetCoefficients(psEmphasis, static_cast<int>(k), s[0], s[1], s[2], s[3],
                                                              s[4]),
                      0);
            coefficients.insert(coefficients.end(), s.begin(), s.end());
        }
        // Chosen before the response is requested, so the plot must be drawn with a scaling that
        // was already set.
        tab->scalingBox()->setCurrentIndex(c.iScaling);
        tab->emphasisResponseButton()->click();
        EXPECT_EQ(tab->plot()->axisTitle(QwtPlot::yLeft).text(),
                  c.bAnalysis ? "Pre-emphasis filter in dB" : "De-emphasis filter in dB");
        EXPECT_EQ(logarithmicX(tab->plot()), c.iScaling == 1);
        // A logarithmic axis cannot begin at 0, so it starts at 100 Hz. Both axes end at fs / 2 =
        // 8000 Hz.
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), c.iScaling == 1 ? 100.0 : 0.0);
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 8000.0);

        const std::vector<QPointF> points = curvePoints(tab->plot());
        ASSERT_EQ(points.size(), 512u);
        std::vector<double> frequencies;
        for (size_t i = 0; i < points.size(); ++i)
        {
            // A linear grid whatever the scaling.
            EXPECT_NEAR(points[i].x(), 8000.0 * i / 512, 1e-3) << i;
            // The reference is evaluated at the plotted positions themselves, so a small rounding
            // of x does not count as an error of the response.
            frequencies.push_back(points[i].x());
        }
        const std::string pc = dir.filePath("sections.bin").toStdString();
        const std::string pf = dir.filePath("frequencies.bin").toStdString();
        writeDoubles(pc, coefficients);
        writeDoubles(pf, frequencies);
        // The script takes the coefficients, the frequencies and the sampling rate in this order;
        // the rate in the text must agree with fs above.
        const std::vector<double> magnitude = parseDoubles(
            runPythonScript(kCascadeScript, dir.filePath("cascade.py").toStdString(), pc + " " + pf + " 16000"));
        ASSERT_EQ(magnitude.size(), points.size());
        // Double-precision evaluation of the same float coefficients, shown
        // through a float: far below 0.01 dB.
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i].y(), 20.0 * std::log10(magnitude[i] + 1e-15), 0.01) << "point " << i;

        // The window response does not include the emphasis.
        tab->windowResponseButton()->click();
        // At 0 Hz the transform is the plain sum of the 512 window coefficients, shown as 40 log10
        // of its absolute value. None of the cascades above has a gain of 1 there, so an emphasis
        // mixed into the window response would move this point; a gain of 0.05 lowers a magnitude
        // by a factor of 20.
        const std::vector<QPointF> window = curvePoints(tab->plot());
        EXPECT_NEAR(window[0].y(), 40.0 * std::log10(std::fabs([&] {
                                              double d = 0.0;
                                              const T_FLOAT* pf = c.bAnalysis ? psAna->pfWindow : psSyn->pfWindow;
                                              for (int j = 0; j < 512; ++j)
                                                  d += pf[j];
                                              return d;
                                          }())),
                    0.01);
        tab.reset();
        if (psAna != nullptr)
            TovixAlgCoreCommonFilterbankAnalysisFree(psAna);
        if (psSyn != nullptr)
            TovixAlgCoreCommonFilterbankSynthesisFree(psSyn);
    }
}

}  // namespace gui_common_filterbank_test
