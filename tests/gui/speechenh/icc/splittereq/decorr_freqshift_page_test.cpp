// Extended frequency-shift page over a real module: the mode table, the
// characteristic slots against the closed-form curves (numpy), the boxes
// each shape shows, the chained band limits, amplitudes in Hz against
// modulation indices, the plot rows, and the next frame's use of an edited
// curve.

#include "gui/speechenh/icc/splittereq/decorr_freqshift_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QtTest/QTest>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "decorr_gui_fixture.h"
#include "plotter/static_plot_vector.h"

namespace gui_speechenh_icc_splittereq_decorr_freqshift_page_test {

namespace
{
using Page = TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift;
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift tFs;

void choose(QComboBox* p, int i)
{
    p->setCurrentIndex(i);
    emit p->activated(i);
}

// Desired and applied curve of one shape over K subbands in double
// precision: "shape M a midHz Q K N fs" per curve in the arguments, "D S
// halfway" per subband out (halfway: D / Q lies within 1e-4 of a rounding boundary,
// where single precision may round the other way).
const char* const kCurveScript = R"PY(
import sys, math
import numpy as np
args = sys.argv[1:]
for n in range(0, len(args), 8):
    shape, M, a, mid, Q, K, N, fs = args[n:n + 8]
    shape, K, N = int(shape), int(K), int(N)
    M, a, mid, Q, fs = map(float, (M, a, mid, Q, fs))
    m = math.ceil(np.float32(N) * np.float32(mid) / np.float32(fs))
    k = np.arange(K, dtype=np.float64)
    if shape == 0:
        D = np.full(K, M); S = D.copy()
    else:
        D = k * M / K if shape == 1 else M / (1.0 + np.exp(-(k - m) * a))
        x = D / Q
        S = Q * np.trunc(np.where(x > 0, x + 0.5, x - 0.5))
    half = np.abs(np.abs(D / Q) - np.floor(np.abs(D / Q)) - 0.5) < 1e-4
    for d, s, h in zip(D, S, half):
        print(repr(float(d)), repr(float(s)), int(h))
)PY";

struct Curve
{
    std::vector<double> D, S;
    std::vector<int> half;
};
}  // namespace

class DecorrFreqShiftPage : public DecorrGuiTest
{
protected:
    tFs* fs() const { return ps->psFreqshift; }
    std::vector<Curve> reference(const std::string& input)
    {
        const std::string script = QDir::tempPath().toStdString() + "/decorr_freqshift_curves.py";
        const std::string out = runPythonScript(kCurveScript, script, input);
        std::istringstream s(out);
        std::vector<Curve> curves;
        for (size_t n = 0; n < m_iCurves; ++n)
        {
            Curve c;
            for (int k = 0; k < kK; ++k)
            {
                double d = 0, v = 0;
                int h = 0;
                s >> d >> v >> h;
                c.D.push_back(d);
                c.S.push_back(v);
                c.half.push_back(h);
            }
            curves.push_back(c);
        }
        return curves;
    }
    size_t m_iCurves = 0;
    // Applied and desired values against the reference: relative 1e-6 (a
    // few single-precision steps of exp and the division), the applied
    // value exact to that tolerance except at a rounding boundary.
    static void expectCurve(const float* pfD, const float* pfS, const Curve& c, const char* pcWhat)
    {
        for (int k = 0; k < kK; ++k)
        {
            ASSERT_NEAR(pfD[k], c.D[size_t(k)], 1e-6 * std::max(1.0, std::abs(c.D[size_t(k)]))) << pcWhat << " " << k;
            if (c.half[size_t(k)] == 0)
            {
                ASSERT_NEAR(pfS[k], c.S[size_t(k)], 1e-6 * std::max(1.0, std::abs(c.S[size_t(k)])))
                    << pcWhat << " " << k;
            }
        }
    }
};

// Each slot's curve equals the closed form for the loudspeaker's new
// parameters, and the rotation steps follow the applied curve.
TEST_F(DecorrFreqShiftPage, SlotsRecomputeTheCharacteristics)
{
    ASSERT_NE(make(allBranches(true)), nullptr);
    Page page(fs(), nullptr, nullptr);
    WidgetFreqShiftControl* shift = page.shiftRows()[1];
    WidgetFreqSelPhasemodControl* sel = page.freqSelRows()[1];
    std::string input;
    std::vector<std::string> what;
    std::vector<std::vector<float>> copies;
    // The loudspeaker's parameters for the reference, and copies of its
    // curves (later slots rewrite the rows).
    auto take = [&](bool bShift, const char* pcWhat) {
        tFs* p = fs();
        std::ostringstream line;
        line.precision(9);
        line << " " << (bShift ? p->peShiftCharType[1] : p->peFreqSelPMCharType[1]) << " "
             << (bShift ? p->pfShiftMax[1] : p->pfFreqSelPMMax[1]) << " "
             << (bShift ? p->pfShiftSlope[1] : p->pfFreqSelPMSlope[1]) << " "
             << (bShift ? p->pfShiftMid[1] : p->pfFreqSelPMMid[1]) << " "
             << (bShift ? p->pfShiftQuant[1] : p->pfFreqSelPMQuant[1]) << " " << kK << " " << kFft << " " << kFs;
        input += line.str();
        ++m_iCurves;
        what.push_back(pcWhat);
        const float* pfD = bShift ? p->ppfShiftFactorDesCharacteristics[1] : p->ppfFreqSelPMDesCharacteristics[1];
        const float* pfS = bShift ? p->ppfShiftFactorCharacteristics[1] : p->ppfFreqSelPMCharacteristics[1];
        copies.emplace_back(pfD, pfD + kK);
        copies.emplace_back(pfS, pfS + kK);
        // Rotation steps of the applied shift curve, within 1e-6.
        if (bShift)
            for (int k = 0; k < kK; ++k)
            {
                const double w = 2.0 * M_PI * pfS[k] * kR / kFs;
                ASSERT_NEAR(p->ppcShiftFactorUpdate[1][k].re, std::cos(w), 1e-6) << pcWhat << " " << k;
                ASSERT_NEAR(p->ppcShiftFactorUpdate[1][k].im, std::sin(w), 1e-6) << pcWhat << " " << k;
            }
    };
    shift->box(1)->setValue(0.5);  // slope
    take(true, "shift slope");
    shift->box(2)->setValue(3000.0);  // inflection point
    take(true, "shift inflection");
    shift->box(3)->setValue(7.5);  // quantisation
    take(true, "shift quantisation");
    shift->box(0)->setValue(120.0);
    take(true, "shift maximum");
    choose(shift->shapeBox(), 1);
    take(true, "shift linear");
    choose(shift->shapeBox(), 0);
    take(true, "shift constant");
    choose(sel->shapeBox(), 0);
    take(false, "selective linear");
    sel->box(3)->setValue(1.3);
    sel->box(0)->setValue(25.0);
    take(false, "selective linear 25");
    choose(sel->shapeBox(), 1);
    sel->box(1)->setValue(0.08);
    sel->box(2)->setValue(2000.0);
    sel->box(3)->setValue(2.2);
    take(false, "selective S-shape");
    const std::vector<Curve> ref = reference(input);
    ASSERT_EQ(ref.size(), what.size());
    for (size_t n = 0; n < ref.size(); ++n)
        expectCurve(copies[2 * n].data(), copies[2 * n + 1].data(), ref[n], what[n].c_str());
    // The linear selective curve with maximum 25 Hz and step 1.3 Hz: top
    // value 24.7 Hz, 19 steps.
    ASSERT_EQ(what[7], "selective linear 25");
    EXPECT_NEAR(copies[2 * 7 + 1][kK - 1], 24.7, 1e-5);
    // Loudspeaker 0 untouched.
    EXPECT_EQ(fs()->peShiftCharType[0], 2);
    EXPECT_FLOAT_EQ(fs()->pfShiftMax[0], 50.0f);
}

// 12.7 Hz as shift maximum stores 12; "Constant" shows the maximum only and
// flattens both plotted curves of the loudspeaker; the next frame moves the
// spectrum by the new constant shift.
TEST_F(DecorrFreqShiftPage, ShapeBoxesAndTheNextFrame)
{
    ASSERT_NE(make(allBranches(true)), nullptr);
    Page page(fs(), nullptr, nullptr);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    WidgetFreqShiftControl* row = page.shiftRows()[0];
    for (int b = 0; b < 4; ++b)
        EXPECT_TRUE(row->box(b)->isVisible()) << b;
    row->box(0)->setValue(12.7);
    EXPECT_EQ(fs()->pfShiftMax[0], 12.0f);
    choose(row->shapeBox(), 0);
    EXPECT_TRUE(row->box(0)->isVisible());
    for (int b = 1; b < 4; ++b)
        EXPECT_FALSE(row->box(b)->isVisible()) << b;
    EXPECT_DOUBLE_EQ(row->box(0)->value(), 12.0);
    // Curves 0 and 1: speaker 0 desired and applied, both flat at 12 Hz.
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE(page.plot()->curveIsVisible(c));
        for (int k = 0; k < kK; k += 16)
            EXPECT_FLOAT_EQ(page.plot()->getYDataOfCurve(c, k), 12.0f) << c << " " << k;
    }
    choose(row->shapeBox(), 1);
    EXPECT_TRUE(row->box(3)->isVisible());
    EXPECT_FALSE(row->box(1)->isVisible());
    // A constant 500 Hz shift is 8 whole subbands at 256 points and 16 kHz:
    // the unit-magnitude input comes out 8 subbands higher, magnitude kept.
    choose(row->shapeBox(), 0);
    row->box(0)->setValue(500.0);
    for (int k = 0; k < kK; ++k)
        m_in->data[0][k] = tTovixAlgCoreComplex{std::cos(0.1f * k), std::sin(0.1f * k)};
    frame();
    for (int k = 0; k + 8 < kK; ++k)
    {
        const tTovixAlgCoreComplex c = ps->ppcDecorrFreqshiftOut[0][k + 8];
        ASSERT_NEAR(std::hypot(c.re, c.im), 1.0, 1e-4) << k;
    }
    page.grab().save(reviewPicture(QStringLiteral("decorr_freqshift_mode0.png")));
}

// The mode table: groups, plot and y label per mode.
TEST_F(DecorrFreqShiftPage, ModesShowTheirGroupsAndPlot)
{
    ASSERT_NE(make(allBranches(true)), nullptr);
    Page page(fs(), nullptr, nullptr);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const struct
    {
        bool groups[3], plot;
        const char* yLabel;
    } modes[3] = {{{true, false, false}, true, "Frequency shift in Hz"},
                  {{false, true, false}, false, "Frequency shift in Hz"},
                  {{false, false, true}, true, "Modulation index in Hz"}};
    for (int m : {1, 2, 0, 2, 1})
    {
        choose(page.modeBox(), m);
        EXPECT_EQ(fs()->ePfcType, m);
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(page.group(g)->isVisible(), modes[m].groups[g]) << m << " " << g;
        EXPECT_EQ(page.plot()->isVisible(), modes[m].plot) << m;
        EXPECT_EQ(page.group(Page::GroupPlotControl)->isVisible(), modes[m].plot) << m;
        if (m != 1)
        {
            EXPECT_EQ(page.plot()->axisTitle(QwtPlot::yLeft).text(), QString::fromUtf8(modes[m].yLabel)) << m;
        }
        for (int c = 0; c < Page::kNumCurves; ++c)
            EXPECT_EQ(page.plot()->curveIsVisible(c), modes[m].plot) << m << " " << c;
    }
    // Mode 2 plots the frequency-selective curves.
    choose(page.modeBox(), 2);
    EXPECT_FLOAT_EQ(page.plot()->getYDataOfCurve(1, kK - 1), fs()->ppfFreqSelPMCharacteristics[0][kK - 1]);
    page.grab().save(reviewPicture(QStringLiteral("decorr_freqshift_mode2.png")));
}

// Phase-modulation bands: limits chained, amplitude in Hz against the index
// (PMFreq 2 Hz from the file), centre with its phase step.
TEST_F(DecorrFreqShiftPage, BandsStoreTheirDerivedValues)
{
    Keys keys = allBranches(true);
    keys.push_back({"PMFreq", "2"});
    keys.push_back({"PMShiftAmpLsp1PMSbb1", "4"});
    ASSERT_NE(make(keys), nullptr);
    Page page(fs(), nullptr, nullptr);
    const auto& rows = page.pmRows();
    ASSERT_EQ(rows.size(), 2 * 3);
    WidgetPhasemodControl* band = rows[1 * 3 + 1];
    EXPECT_DOUBLE_EQ(band->box(1)->value(), 4.0);
    band->box(1)->setValue(5.0);
    EXPECT_FLOAT_EQ(fs()->ppfPMShiftAmp[1][1], 2.5f);
    EXPECT_FLOAT_EQ(fs()->ppfPMShiftAmpHz[1][1], 5.0f);
    band->box(0)->setValue(-20.5);
    EXPECT_FLOAT_EQ(fs()->ppfPMShiftCenter[1][1], -20.5f);
    EXPECT_NEAR(fs()->ppfPMFactorUpdate[1][1], -20.5 * 2.0 * M_PI * kR / kFs, 1e-6);
    // Band 0 of loudspeaker 0 up to 800 Hz: band 1's minimum becomes 801 Hz.
    EXPECT_DOUBLE_EQ(rows[1]->box(2)->minimum(), 501.0);
    EXPECT_DOUBLE_EQ(rows[0]->box(2)->maximum(), 1999.0);
    EXPECT_DOUBLE_EQ(rows[2]->box(2)->maximum(), 8000.0);
    rows[0]->box(2)->setValue(800.0);
    EXPECT_FLOAT_EQ(fs()->ppfPMShiftFreqLimit[0][0], 800.0f);
    EXPECT_EQ(fs()->ppiPMShiftFreqLimitSbb[0][0], 13);  // ceil(256 x 800 / 16000)
    EXPECT_DOUBLE_EQ(rows[1]->box(2)->minimum(), 801.0);
    rows[1]->box(2)->setValue(1500.0);
    EXPECT_DOUBLE_EQ(rows[0]->box(2)->maximum(), 1499.0);
    EXPECT_DOUBLE_EQ(rows[2]->box(2)->minimum(), 1501.0);
    EXPECT_DOUBLE_EQ(rows[4]->box(2)->minimum(), 501.0);  // loudspeaker 1 untouched
}

// Plot rows: four ticked curves starting at speaker 0 desired, applied,
// desired, applied with two loudspeakers; a choice redraws its curve and
// unticking hides it.
TEST_F(DecorrFreqShiftPage, PlotRowsChooseTheirCurves)
{
    ASSERT_NE(make(allBranches(true)), nullptr);
    Page page(fs(), nullptr, nullptr);
    const auto& rows = page.plotRows();
    ASSERT_EQ(rows.size(), 4);
    const char* const labels[4] = {"Desired characteristics loudspeaker 0", "Shift characteristics loudspeaker 0",
                                   "Desired characteristics loudspeaker 0", "Shift characteristics loudspeaker 0"};
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_TRUE(rows[c]->curveBox()->isChecked());
        EXPECT_EQ(rows[c]->choiceBox()->count(), 4);
        EXPECT_EQ(page.plot()->getDataLabel(c), QString::fromUtf8(labels[c])) << c;
        EXPECT_TRUE(page.plot()->curveIsVisible(c));
    }
    choose(rows[2]->choiceBox(), 3);
    EXPECT_EQ(page.plot()->getDataLabel(2), QStringLiteral("Shift characteristics loudspeaker 1"));
    EXPECT_FLOAT_EQ(page.plot()->getYDataOfCurve(2, 100), fs()->ppfShiftFactorCharacteristics[1][100]);
    rows[2]->curveBox()->click();
    EXPECT_FALSE(page.plot()->curveIsVisible(2));
}

}  // namespace gui_speechenh_icc_splittereq_decorr_freqshift_page_test
