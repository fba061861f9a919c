// The sample-rate converter tabs: the rows of the parameter group, one
// coefficient group per section, edits written into the converter's tables,
// and the response plot at the rate of the converter's cascade, checked
// against scipy's sosfreqz and group_delay (feedback terms added, so the
// stored a1 and a2 enter the denominator negated).

#include "gui/common/sampleratecon.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/common/sampleratecon.h"
#include "core/common/sampleratecon_v2.h"
#include "core/runtime/memman.h"
#include "plotter/plot_biquad_src.h"
#include "test_support.h"

namespace gui_common_sampleratecon_test {

namespace
{

// Each test gets its own memory manager root and scratch directory. Converters are created under
// psRoot, so a test frees its converter before TearDown closes the root, and destroys the tab
// before the converter because the tab was built on the converter's pointer.
class SampleRateConversionTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0); }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    // Holds the coefficient file, the frequency file and the script of expectResponse. The names
    // are fixed, so each call overwrites the files of the call before; the directory is deleted
    // with the fixture.
    QTemporaryDir dir;
};

// The tab is shown because a child widget reports isVisible() only once its parents are shown, and
// the key clicks need a live widget. The caller owns the tab but ps stays with the test.
template <typename Tab, typename T>
std::unique_ptr<Tab> makeTab(T* ps)
{
    auto tab = std::make_unique<Tab>(ps, nullptr, nullptr);
    tab->resize(1200, 800);
    tab->show();
    return tab;
}

// The 8 x 2 texts of the "Parameters" grid.
std::vector<std::string> parameterTexts(const TabSampleRateConversionBase& tab)
{
    // Cell (r, c) lands at index 2 * r + c, so the internal frame shift in row 5, column 1 is
    // texts[11]. A cell that is empty or holds no label gives "?", which makes the comparison fail
    // instead of dereferencing null.
    std::vector<std::string> texts;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 2; ++c)
        {
            QLayoutItem* pItem = tab.parameterGrid()->itemAtPosition(r, c);
            auto* pLabel = pItem != nullptr ? qobject_cast<QLabel*>(pItem->widget()) : nullptr;
            texts.push_back(pLabel != nullptr ? pLabel->text().toStdString() : "?");
        }
    return texts;
}

// Builds the expected texts in the index order of parameterTexts. Index 11 is the internal shift
// and index 15 the section count; the arbitrary-ratio test overwrites both by these positions.
std::vector<std::string> rows(const std::string& row0, const std::string& ext, const std::string& extShift,
                              const std::string& in, const std::string& inShift, const std::string& sections)
{
    return {row0, " ",
            "External sample rate: ", ext,
            "External frame shift: ", extShift,
            " ", " ",
            "Internal sample rate: ", in,
            "Internal frame shift: ", inShift,
            " ", " ",
            "Number of biquad filters: ", sections};
}

// b0 b1 b2 a1 a2 of every section.
std::vector<double> tables(T_FLOAT** ppfNum, T_FLOAT** ppfDen, int iSections)
{
    // Coefficient j of section k is at 5 * k + j. The result is a copy, so a list taken before an
    // edit still holds the old values afterwards, and widening to double is exact, which allows
    // comparison with EXPECT_EQ.
    std::vector<double> c;
    for (int k = 0; k < iSections; ++k)
        c.insert(c.end(), {ppfNum[k][0], ppfNum[k][1], ppfNum[k][2], ppfDen[k][0], ppfDen[k][1]});
    return c;
}

void writeDoubles(const std::string& path, const std::vector<double>& values)
{
    // Raw 8-byte doubles without a header, as np.fromfile reads them. The stream is flushed and
    // closed on return, so the file is complete before the script starts.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 8));
}

// Copies the samples out of the curve, so values taken before a redraw can be compared with those
// after it.
std::vector<double> curveValues(const QwtPlotCurve* pCurve, bool bX)
{
    std::vector<double> v;
    for (size_t i = 0; i < pCurve->data()->size(); ++i)
        v.push_back(bX ? pCurve->data()->sample(i).x() : pCurve->data()->sample(i).y());
    return v;
}

// Level in dB at the frequencies, then the group delay in ms at the
// midpoints between neighbouring frequencies.
const char* const kScript = R"(
import sys
import numpy as np
from scipy import signal
fs = float(sys.argv[3])
c = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 5)
f = np.fromfile(sys.argv[2], dtype=np.float64)
sos = np.column_stack([c[:, 0], c[:, 1], c[:, 2], np.ones(len(c)), -c[:, 3], -c[:, 4]])
_, h = signal.sosfreqz(sos, worN=f, fs=fs)
for v in np.abs(h):
    print(repr(float(20 * np.log10(v + 1e-300))))
mid = 0.5 * (f[1:] + f[:-1])
delay = np.zeros(len(mid))
for s in sos:
    _, d = signal.group_delay((s[:3], s[3:]), w=mid, fs=fs)
    delay += d
for v in delay / fs * 1000.0:
    print(repr(float(v)))
)";

// The plot shows the cascade of the given tables at fs: level within
// 0.01 dB (above -120 dB: each section's magnitude is floored at 1e-10),
// group delay (a forward difference of the phase) within 1 % of the delay
// at the midpoint of its two points where both lie above -60 dB.
void expectResponse(const PlotBiQuadSrc* pPlot, const std::vector<double>& coefficients, double fs,
                    const QTemporaryDir& dir)
{
    // The frequencies come from the plot itself, so the reference is computed at exactly the
    // plotted points and no interpolation error enters the comparison.
    const std::vector<double> f = curveValues(pPlot->magnitudeCurve(), true);
    const std::vector<double> level = curveValues(pPlot->magnitudeCurve(), false);
    const std::vector<double> gd = curveValues(pPlot->groupDelayCurve(), false);
    // A failed ASSERT leaves only this helper; the calling test goes on and still frees its tab
    // and converter.
    ASSERT_EQ(f.size(), size_t(PlotBiQuadSrc::kNumPoints));
    // The last point must be at half the rate, for example 24000 Hz at 48 kHz, which catches a
    // plot drawn for the wrong rate.
    EXPECT_NEAR(f.back(), 0.5 * fs, 1e-9 * fs);
    const std::string pc = dir.filePath("c.bin").toStdString(), pf = dir.filePath("f.bin").toStdString();
    writeDoubles(pc, coefficients);
    writeDoubles(pf, f);
    std::istringstream in(runPythonScript(kScript, dir.filePath("src.py").toStdString(),
                                          pc + " " + pf + " " + std::to_string(fs)));
    std::vector<double> reference;
    double d;
    // Reading stops at the first token that is no number, such as "nan" or a Python error text.
    // The list is then too short and the size check below fails.
    while (in >> d)
        reference.push_back(d);
    const size_t m = f.size();
    // The script prints m levels followed by m - 1 delays, one for each gap between neighbouring
    // frequencies.
    ASSERT_EQ(reference.size(), 2 * m - 1);
    int iDelays = 0;
    for (size_t i = 0; i < m; ++i)
    {
        if (reference[i] > -120.0)
        {
            EXPECT_NEAR(level[i], reference[i], 0.01) << "at " << f[i] << " Hz";
        }
        // Point 0 has no left neighbour to take a phase difference from. Near a zero of the
        // response the phase jumps, so both ends of the gap need enough level.
        if (i > 0 && reference[i] > -60.0 && reference[i - 1] > -60.0)
        {
            // Skips the m levels: for i = 1 this is reference[m], the delay midway between f[0]
            // and f[1].
            const double dMid = reference[m + i - 1];
            // The added 1e-6 ms keeps the tolerance above zero where the delay itself is close to
            // zero.
            EXPECT_NEAR(gd[i], dMid, 0.01 * std::fabs(dMid) + 1e-6) << "at " << f[i] << " Hz";
            ++iDelays;
        }
    }
    // Without this a cascade whose points were all skipped for low level would pass with no delay
    // compared.
    EXPECT_GT(iDelays, 20);
}

}  // namespace

TEST_F(SampleRateConversionTab, IntegerRateTabShowsRatesShiftsAndSections)
{
    struct Case
    {
        const char* name;
        int iShiftHigh, iShiftLow;
        float fHigh, fLow;
        std::vector<std::string> texts;
    };
    // Frame shifts and rates are given separately: 192 to 64 matches 48 kHz to 16 kHz, while the
    // second case keeps the rates and doubles only the low-rate shift. The tab has to show the
    // shifts as passed, not derive them from the rates.
    const Case cases[] = {
        {"rate 3", 192, 64, 48000.0f, 16000.0f, rows(" ", "48000 Hz", "192", "16000 Hz", "64", "3")},
        // Submodule subsampling by 2: each call handles half of the inner
        // module's 128-sample frame.
        {"rate 3, subsampling 2", 192, 128, 48000.0f, 16000.0f, rows(" ", "48000 Hz", "192", "16000 Hz", "128", "3")},
        {"rate 2", 64, 32, 32000.0f, 16000.0f, rows(" ", "32000 Hz", "64", "16000 Hz", "32", "3")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonSampleratecon* ps = TovixAlgCoreCommonSamplerateconInit(
            psRoot, nullptr, c.iShiftHigh, c.iShiftLow, c.fHigh, c.fLow, 1, 1, 3);
        ASSERT_NE(ps, nullptr);
        // Taken before the tab exists, so the later comparison shows whether building the tab
        // changed a coefficient.
        const std::vector<double> before = tables(ps->ppfFilterNumerator, ps->ppfFilterDenominator, ps->iNumBiquads);
        auto tab = makeTab<TabAlgoStructureTovixSampleRateConversion>(ps);
        EXPECT_EQ(parameterTexts(*tab), c.texts);
        EXPECT_EQ(tab->minimumWidth(), 200);
        EXPECT_EQ(tab->plotSampleRate(), c.fHigh);
        ASSERT_EQ(tab->coefficientGroups().size(), ps->iNumBiquads);
        for (int k = 0; k < ps->iNumBiquads; ++k)
        {
            WidgetSrcBiQuadFilterBase* pGroup = tab->coefficientGroups()[k];
            EXPECT_EQ(pGroup->title(), QStringLiteral("Bi-quad filter %1").arg(k));
            EXPECT_TRUE(pGroup->isVisible());
            // The texts carry ten decimals, so a table value can be rounded in the display
            // although the table itself keeps full float precision.
            for (int j = 0; j < 5; ++j)
                EXPECT_EQ(pGroup->coefficientEdit(j)->text(), QString::number(before[5 * k + j], 'f', 10));
        }
        // Building writes nothing.
        EXPECT_EQ(tables(ps->ppfFilterNumerator, ps->ppfFilterDenominator, ps->iNumBiquads), before);
#ifdef TOVIX_REVIEW_DIR
    // Only a build that defines the macro saves a picture of the tab. The directory is created
    // first because save() does not create it.
    QDir().mkpath(TOVIX_REVIEW_DIR);
    EXPECT_TRUE(tab->grab().save(QString(TOVIX_REVIEW_DIR) + "/sample_rate_conversion_tab.png"));
#endif
        expectResponse(tab->responsePlot(), before, c.fHigh, dir);
        tab.reset();
        EXPECT_EQ(TovixAlgCoreCommonSamplerateconFree(ps), 0);
    }
}

// The plot must use the rate at which the biquads run, which need not be the input or the output
// rate. For 47 kHz to 16 kHz the fractional stage first gives 48 kHz, the cascade filters there,
// and the integer stage then divides by 3.
TEST_F(SampleRateConversionTab, ArbitraryRatioTabPlotsAtTheRateOfItsCascade)
{
    struct Case
    {
        const char* name;
        float fIn, fOut;
        int iShift;
        float fCascade;
        std::vector<std::string> texts;  // the rows without the section count
    };
    // External means input and internal means output here, so going up shows the lower rate first.
    // Where the ratio is whole, the output shift follows from it: 192 * 16000 / 48000 = 64. A "*"
    // stands for a shift to be read from the module.
    const Case cases[] = {
        {"integer down", 48000.0f, 16000.0f, 192, 48000.0f, rows(" ", "48000 Hz", "192", "16000 Hz", "64", "")},
        {"integer up", 16000.0f, 48000.0f, 64, 48000.0f, rows(" ", "16000 Hz", "64", "48000 Hz", "192", "")},
        {"rates shown truncated", 44100.6f, 88201.2f, 64, 88201.2f,
         rows(" ", "44100 Hz", "64", "88201 Hz", "128", "")},
        // A fractional stage before the integer one (47 kHz to 48 kHz).
        {"down with fractional stage", 47000.0f, 16000.0f, 192, 48000.0f,
         rows("Using arbitrary sample rate conversion.", "47000 Hz", "192", "16000 Hz", "*", "")},
        // The integer stage expands 16 kHz to 48 kHz; a fractional stage follows.
        {"up with fractional stage", 16000.0f, 47000.0f, 64, 48000.0f,
         rows("Using arbitrary sample rate conversion.", "16000 Hz", "64", "47000 Hz", "*", "")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonSamplerateconV2* ps =
            TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, c.fIn, c.fOut, c.iShift, 1, 0, 0);
        ASSERT_NE(ps, nullptr);
        const std::vector<double> before = tables(ps->ppfFilterNumerator, ps->ppfFilterDenominator, ps->iNumBiquads);
        auto tab = makeTab<TabAlgoStructureTovixSampleRateConversion2>(ps);
        std::vector<std::string> expected = c.texts;
        // With a fractional stage the shift need not come out whole: 192 samples at 47 kHz last as
        // long as about 65.4 samples at 16 kHz. The module's own number is therefore what the tab
        // has to show.
        if (expected[11] == "*")
            expected[11] = std::to_string(ps->iFrameshiftInternal);
        expected[15] = std::to_string(ps->iNumBiquads);
        EXPECT_EQ(parameterTexts(*tab), expected);
        EXPECT_FLOAT_EQ(tab->plotSampleRate(), c.fCascade);
        // The axis ends exactly at half the cascade rate, not at a rounded tick value beyond it.
        EXPECT_EQ(tab->responsePlot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 0.5 * c.fCascade);
        ASSERT_EQ(tab->coefficientGroups().size(), ps->iNumBiquads);
        EXPECT_EQ(tables(ps->ppfFilterNumerator, ps->ppfFilterDenominator, ps->iNumBiquads), before);
        expectResponse(tab->responsePlot(), before, c.fCascade, dir);
        tab.reset();
        EXPECT_EQ(TovixAlgCoreCommonSamplerateconV2Free(ps), 0);
    }
}

// Several texts of one section are changed but only one edit is finished with Return, and all five
// texts must then be stored. A text that gives no finite number is stored as 0.
TEST_F(SampleRateConversionTab, AFinishedEditRewritesTheWholeSectionAndRedraws)
{
    struct Case
    {
        const char* name;
        int iEdit;                         // the line edit whose edit is finished
        std::vector<const char*> texts;    // b0 b1 b2 a1 a2
        // An entry of -1 means that the text is left alone and the old table value is expected; it
        // goes with a nullptr in texts.
        std::vector<float> stored;
    };
    // "abc", "inf", "nan" and the empty text all end as 0, while " 0.125 " shows that surrounding
    // blanks are accepted.
    const Case cases[] = {
        {"a1 that is no number", 3, {"0.5", nullptr, nullptr, "abc", nullptr}, {0.5f, -1, -1, 0.0f, -1}},
        {"values not finite", 0, {"inf", "-0.25", "nan", " 0.125 ", "1e-3"}, {0.0f, -0.25f, 0.0f, 0.125f, 1e-3f}},
        {"empty texts", 4, {"", "", "", "", "0.3"}, {0.0f, 0.0f, 0.0f, 0.0f, 0.3f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonSampleratecon* ps =
            TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 192, 64, 48000.0f, 16000.0f, 1, 1, 3);
        ASSERT_NE(ps, nullptr);
        auto tab = makeTab<TabAlgoStructureTovixSampleRateConversion>(ps);
        // The middle section is edited, so a write that strays to either neighbour is noticed.
        const int k = 1;
        WidgetSrcBiQuadFilterBase* pGroup = tab->coefficientGroups()[k];
        const std::vector<double> levelBefore = curveValues(tab->responsePlot()->magnitudeCurve(), false);
        const std::vector<double> other0 = tables(ps->ppfFilterNumerator, ps->ppfFilterDenominator, 3);
        std::vector<float> expected = c.stored;
        for (int j = 0; j < 5; ++j)
        {
            // setText() alone does not finish an edit, so the module must still hold the old
            // tables after this loop.
            if (c.texts[j] != nullptr)
                pGroup->coefficientEdit(j)->setText(QString::fromLatin1(c.texts[j]));
            // The untouched text is parsed again along with the others. Its ten decimals give back
            // the same float for magnitudes from about 0.001 upward, so exact equality can be
            // expected.
            if (expected[j] == -1)
                expected[j] = static_cast<float>(other0[5 * k + j]);  // unchanged text, same value
        }
        // Nothing is written before the edit is finished.
        EXPECT_EQ(tables(ps->ppfFilterNumerator, ps->ppfFilterDenominator, 3), other0);
        QTest::keyClick(pGroup->coefficientEdit(c.iEdit), Qt::Key_Return);
        const std::vector<float> stored = {ps->ppfFilterNumerator[k][0], ps->ppfFilterNumerator[k][1],
                                           ps->ppfFilterNumerator[k][2], ps->ppfFilterDenominator[k][0],
                                           ps->ppfFilterDenominator[k][1]};
        EXPECT_EQ(stored, expected);
        // The other sections keep their values; the texts stay as typed.
        const std::vector<double> now = tables(ps->ppfFilterNumerator, ps->ppfFilterDenominator, 3);
        // Three sections of five values: j / 5 is the section, so 5 to 9 are the edited ones and
        // are skipped.
        for (int j = 0; j < 15; ++j)
        {
            if (j / 5 != k)
            {
                EXPECT_EQ(now[j], other0[j]) << j;
            }
        }
        for (int j = 0; j < 5; ++j)
        {
            if (c.texts[j] != nullptr)
            {
                EXPECT_EQ(pGroup->coefficientEdit(j)->text(), QString::fromLatin1(c.texts[j]));
            }
        }
        // The plot shows the edited cascade at once.
        EXPECT_NE(curveValues(tab->responsePlot()->magnitudeCurve(), false), levelBefore);
        // The "empty texts" case sets b0, b1 and b2 to zero. Such a cascade has no output, and
        // expectResponse would find no delays to count.
        if (c.iEdit == 3)
            expectResponse(tab->responsePlot(), now, 48000.0, dir);
        tab.reset();
        TovixAlgCoreCommonSamplerateconFree(ps);
    }
}

// Edits while a processing thread converts frames: the converter takes each
// finished section over whole at a frame boundary, the output stays finite,
// and once the edits stop the cascade runs with exactly the tables shown.
TEST_F(SampleRateConversionTab, EditsWhileProcessingRunsArriveWholeAtFrameBoundaries)
{
    tTovixAlgCoreCommonSampleratecon* ps =
        TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 192, 64, 48000.0f, 16000.0f, 2, 2, 3);
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab<TabAlgoStructureTovixSampleRateConversion>(ps);
    std::atomic<bool> bStop{false}, bFinite{true};
    std::atomic<int> iFrames{0};
    // The lambda uses locals by reference, so the thread is joined before they, the tab or the
    // converter go away. Until the join only EXPECT is used: an ASSERT would return early and
    // destroy a joinable std::thread, which ends the program.
    std::thread processing([&] {
        std::vector<float> in(192), low(64), high(192);
        // Both channels share one buffer per direction, so the two channel pointers lead to the
        // same samples.
        float* ppfIn[2] = {in.data(), in.data()};
        float* ppfLow[2] = {low.data(), low.data()};
        float* ppfHigh[2] = {high.data(), high.data()};
        unsigned u = 1;
        while (!bStop.load())
        {
            for (float& f : in)
            {
                u = u * 1664525u + 1013904223u;
                // The upper 24 bits fit a float exactly. Dividing by 2^24 gives [0, 1) and the
                // offset [-0.5, 0.5); a shifted value of 8388608 becomes 0.
                f = static_cast<float>(u >> 8) / 16777216.0f - 0.5f;
            }
            TovixAlgCoreCommonSamplerateconProcessDown(ps, ppfIn, ppfLow);
            TovixAlgCoreCommonSamplerateconProcessUp(ps, ppfLow, ppfHigh);
            for (int i = 0; i < 64; ++i)
                if (!std::isfinite(low[i]))
                    bFinite = false;
            // Counted after both directions are done, so the count stands for completed frames.
            iFrames.fetch_add(1);
        }
    });
    // Alternate between two stable sections on every section.
    for (int iEdit = 0; iEdit < 40; ++iEdit)
    {
        WidgetSrcBiQuadFilterBase* pGroup = tab->coefficientGroups()[iEdit % 3];
        // The coefficient set changes after each round of three: edits 0 to 2 write the 0.9 /
        // -0.81 set, edits 3 to 5 the 0.5 / -0.25 set. Each visit to a section therefore changes
        // it. With feedback added, the pole radii are 0.9 and 0.5.
        const bool bOdd = (iEdit / 3) % 2 != 0;
        const char* const pcTexts[5] = {bOdd ? "0.2" : "0.3", "0.4", bOdd ? "0.2" : "0.3", bOdd ? "0.5" : "0.9",
                                        bOdd ? "-0.25" : "-0.81"};
        for (int j = 0; j < 5; ++j)
            pGroup->coefficientEdit(j)->setText(QString::fromLatin1(pcTexts[j]));
        // The finishing field rotates by 5 and the section by 3, so 15 edits cover each pairing
        // once.
        QTest::keyClick(pGroup->coefficientEdit(iEdit % 5), Qt::Key_Return);
    }
    // The frame running at this moment may have begun before the last edit. It accounts for the
    // first new count, so the second belongs to a frame that began after all edits.
    const int iSeen = iFrames.load();
    EXPECT_TRUE(QTest::qWaitFor([&] { return iFrames.load() >= iSeen + 2; }, 20000));
    bStop = true;
    processing.join();
    EXPECT_TRUE(bFinite.load());
    // Read after the join, when no thread can exchange the set any more. This is the set the
    // processing used, compared with the tables that the tab writes.
    const tTovixAlgCoreCommonSrcCoefficients* psInUse = TovixAlgCoreFrameSwapCurrent(&ps->sCoefficientSwap);
    ASSERT_NE(psInUse, nullptr);
    ASSERT_EQ(psInUse->iNumBiquads, ps->iNumBiquads);
    for (int k = 0; k < ps->iNumBiquads; ++k)
    {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(psInUse->ppfNumerator[k][j], ps->ppfFilterNumerator[k][j]) << k << " " << j;
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(psInUse->ppfDenominator[k][j], ps->ppfFilterDenominator[k][j]) << k << " " << j;
    }
    tab.reset();
    EXPECT_EQ(TovixAlgCoreCommonSamplerateconFree(ps), 0);
}

}  // namespace gui_common_sampleratecon_test
