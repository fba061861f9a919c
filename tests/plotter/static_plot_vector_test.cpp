// The static curve plot: its grids and show slots, its responses against
// float64 scipy/numpy references (biquad cascades against sosfreqz and
// group_delay, the equaliser against its closed forms and against the
// module's own impulse response, the direct DFT against rfft), and the
// binary data export read back by an independent reader.

#include "plotter/static_plot_vector.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>

#include "core/common/biquad.h"
#include "core/common/equalizer_peak.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "static_plot_fixture.h"
#include "test_support.h"

namespace
{

const double kPi = 3.14159265358979323846;

// Widening float to double is exact, so the reference works on the very samples that the plot was
// given.
std::vector<double> toDoubles(const std::vector<float>& v)
{
    return std::vector<double>(v.begin(), v.end());
}

// Reference level (dB) and group delay (samples) of the cascade's editing
// tables at the frequencies f.
void referenceOf(const tTovixAlgCoreCommonBiquad* ps, const std::vector<double>& f, std::vector<double>* pLevel,
                 std::vector<double>* pGroupDelay)
{
    // The level and the delay come from the coefficient tables of the module, not from a second
    // design, so only the evaluation is compared. It is a void function because ASSERT_EQ returns
    // without a value.
    const std::vector<SectionResponse> r = referenceSections(
        {sectionCascade(ps->ppfBiquadNumerator, ps->ppfBiquadDenominator, ps->iNumBiquads, ps->fSampleRate, 1.0, f)});
    ASSERT_EQ(r.size(), 1u);
    *pLevel = r[0].level;
    *pGroupDelay = r[0].delaySamples;
}

// Each test gets its own memory root and must free its cascades before it ends, since TearDown()
// deinitialises that root and expects 0 in return.
class BiquadResponse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override { EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0); }

    // Fixes the arguments that do not matter here. Lowpass and highpass designs use only fLow and
    // pass 0 for fHigh; the bandpass uses both.
    tTovixAlgCoreCommonBiquad* cascade(float fs, int iSections, int iType, float fLow, float fHigh)
    {
        return TovixAlgCoreCommonBiquadInit(psRoot, nullptr, nullptr, "Plot", 64, fs, 1, iSections, iType, fLow,
                                            fHigh);
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
};

}  // namespace

// ------------------------------------------------------------------ grids

TEST(StaticPlotVector, XGridsAreLinearOrLogarithmicAndPushRemainingPointsAway)
{
    struct Case
    {
        const char* name;
        int iSize;
        float fMin, fMax;
        int iMode, iLength;
        std::vector<double> expected;
        double dTolerance;
    };
    // The step is the range divided by the number of points, so the end itself is not reached: 100
    // / 4 = 25 and the last point is 75. Logarithmic grids multiply instead: 100^(1/3) = 4.6416
    // leads from 10 to 46.416 and 215.443. Points beyond the length get 1.2 times the last one,
    // 258.532, which is 0 where the last one is 0. A length of 0 means the full size.
    const Case cases[] = {
        {"linear, last point one step below the end", 4, 0, 100, 0, 0, {0, 25, 50, 75}, 0},
        {"logarithmic over three points", 5, 10, 1000, 1, 3, {10, 46.4159, 215.443, 258.532, 258.532}, 1e-3},
        {"linear over two points", 4, -1, 1, 0, 2, {-1, 0, 0, 0}, 0},
        {"logarithmic from 0 starts at 1e-15", 3, 0, 1000, 1, 0, {1e-15, 1e-15 * std::pow(1e18, 1.0 / 3), 1e-15 * std::pow(1e18, 2.0 / 3)}, 1e-5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TovixStaticPlotVector plot(nullptr, 0, 1, c.iSize, 1, 0, false, false);
        plot.setXDataVector(c.fMin, c.fMax, c.iMode, c.iLength);
        // The tolerance is relative to the expected value, so an expected 0 has to be met exactly.
        for (int i = 0; i < c.iSize; ++i)
            EXPECT_NEAR(plot.getXData(i), c.expected[i], c.dTolerance * std::fabs(c.expected[i])) << i;
    }
    // Another mode leaves the grid alone.
    TovixStaticPlotVector plot(nullptr, 0, 100, 4, 1, 0, false, false);
    plot.setXDataVector(5, 6, 7, 0);
    // The constructor's grid from 0 to 100 is still there, with its step of 100 / 4.
    EXPECT_EQ(plot.getXData(1), 25.0f);
}

TEST(StaticPlotVector, AutoScalingFollowsTheFlagAtEveryNewGrid)
{
    for (bool bAuto : {false, true})
    {
        TovixStaticPlotVector plot(nullptr, 0, 100, 8, 1, 0, true, bAuto);
        // The left axis is deliberately set against the flag, so the check passes only if
        // setXDataVector() applies the flag again.
        plot.setAxisAutoScale(QwtPlot::yLeft, !bAuto);
        plot.setXDataVector(0, 10, 0, 0);
        for (int iAxis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft), int(QwtPlot::yRight)})
            EXPECT_EQ(plot.axisAutoScale(iAxis), bAuto) << iAxis;
    }
}

// ------------------------------------------------------------------ show slots

TEST(StaticPlotVector, ShowSlotsScaleOffsetConvertAndZeroTheRest)
{
    float pfY[5] = {1.0f, -2.0f, 0.5f, 4.0f, 0.0f};
    float pfX[5] = {10, 20, 30, 40, 50};
    // The range 0 to 5 over five points gives the x values 0 to 4, which make up the curve
    // whenever no x data is passed.
    TovixStaticPlotVector plot(nullptr, 0, 5, 5, 2, 0, false, true);
    const QwtPlotCurve* pCurve = plot.curve(0);

    // The gain is applied before the offset, over the first 3 values: 1 * 2 + 1 = 3, -2 * 2 + 1 =
    // -3 and 0.5 * 2 + 1 = 2. The rest of the curve is set to 0 and does not keep older samples.
    plot.showDataLinear(0, pfY, nullptr, 1.0f, 2.0f, 3);
    EXPECT_EQ(curveY(pCurve), (std::vector<double>{3, -3, 2, 0, 0}));
    EXPECT_EQ(curveX(pCurve), (std::vector<double>{0, 1, 2, 3, 4}));

    // Without further arguments the offset is 0, the gain 1 and the whole vector is shown.
    plot.showDataLinear(0, pfY, pfX);
    EXPECT_EQ(curveY(pCurve), (std::vector<double>{1, -2, 0.5, 4, 0}));
    EXPECT_EQ(curveX(pCurve), (std::vector<double>{10, 20, 30, 40, 50}));

    plot.showDataLinear(0);  // flat at 0
    EXPECT_EQ(curveY(pCurve), (std::vector<double>(5, 0.0)));

    // Only the y values are turned round: the last sample, 0, comes first and the first, 1, comes
    // last.
    plot.showDataLinearReversed(0, pfY, nullptr, 0.0f, 1.0f);
    EXPECT_EQ(curveY(pCurve), (std::vector<double>{0, 4, 0.5, -2, 1}));
    // A shorter length reverses the first L values only.
    plot.showDataLinearReversed(0, pfY, nullptr, 0.0f, 1.0f, 3);
    EXPECT_EQ(curveY(pCurve), (std::vector<double>{0.5, -2, 1, 0, 0}));

    float pfLinear[5] = {1.0f, 10.0f, 0.0f, 0.01f, 2.0f};
    // The logarithm comes first, then the gain and the offset: 10 is 20 dB, times 0.5 plus 3 gives
    // 13. A zero is raised to 1e-15, so it ends at -147 and not at minus infinity. The fifth value
    // lies beyond the length and becomes 0 without the offset.
    plot.showDataDB(0, pfLinear, nullptr, 3.0f, 0.5f, 4);
    const std::vector<double> y = curveY(pCurve);
    EXPECT_NEAR(y[0], 3.0, 1e-5);
    EXPECT_NEAR(y[1], 13.0, 1e-5);
    EXPECT_NEAR(y[2], -300.0 * 0.5 + 3.0, 1e-3);  // 20 log10(1e-15)
    EXPECT_NEAR(y[3], -20.0 + 3.0, 1e-5);
    EXPECT_EQ(y[4], 0.0);

    // Without y data the y vector's own values are converted in place.
    plot.setYDataSample(100.0f, 0);
    plot.setYDataSample(0.1f, 1);
    plot.setYDataSample(7.0f, 5);  // outside: ignored
    // Because the conversion happens in place, a second call of this kind would take the logarithm
    // of values already in dB.
    plot.showDataDB(1, nullptr, nullptr, 0.0f, 1.0f, 2);
    EXPECT_NEAR(plot.getYDataOfCurve(1, 0), 40.0, 1e-5);
    EXPECT_NEAR(plot.getYDataOfCurve(1, 1), -20.0, 1e-5);
    // Past the length of 2 the curve is zero, as in the calls with their own data.
    EXPECT_EQ(plot.getYDataOfCurve(1, 2), 0.0f);
    EXPECT_EQ(plot.getXDataOfCurve(1, 3), 40.0f);  // the x vector of the last call with x data
    EXPECT_EQ(plot.getYDataOfCurve(1, 99), 0.0f);  // beyond the samples
}

TEST(StaticPlotVector, BarsAreThreePointsPerValueShiftedPerCurve)
{
    TovixStaticPlotVector plot(nullptr, 0, 1, 6, 2, 0, false, true);
    float pfValues[2] = {4.0f, 2.0f};
    // The length counts points, not values, so the two values need 6.
    plot.showDataBar(1, pfValues, nullptr, 0.0f, 1.0f, 6);
    const double d = 0.140625;
    // Value v gives points at v - 0.5, v - 0.1875 and v + 0.1875, all moved by the shift d of
    // curve 1. These are all binary fractions, so exact comparison works.
    EXPECT_EQ(curveX(plot.curve(1)), (std::vector<double>{-0.5 + d, -0.1875 + d, 0.1875 + d, 0.5 + d, 0.8125 + d,
                                                         1.1875 + d}));
    // The first two points of each group stay at 0 and the third carries the value.
    EXPECT_EQ(curveY(plot.curve(1)), (std::vector<double>{0, 0, 4, 0, 0, 2}));
    EXPECT_EQ(plot.curve(1)->style(), QwtPlotCurve::Steps);
    EXPECT_EQ(plot.curve(1)->brush().style(), Qt::SolidPattern);
    EXPECT_EQ(plot.curve(1)->brush().color(), plot.curve(1)->pen().color());
    // The axis leaves half a unit around the values 0 and 1, so bars at the edges are not cut off.
    EXPECT_DOUBLE_EQ(plot.axisScaleDiv(QwtPlot::xBottom).lowerBound(), -0.5);
    EXPECT_DOUBLE_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.5);
    // Gain, offset and dB apply to every point.
    float pfPower[2] = {100.0f, 10.0f};
    plot.showDataBar(0, pfPower, nullptr, 1.0f, 2.0f, 6, true);
    // 100 is 40 dB, times 2 plus 1 gives 81, and 10 gives 41. The base points also take the
    // offset, but a 0 there is not run through the logarithm, so the bars stand on 1.
    EXPECT_EQ(curveY(plot.curve(0)), (std::vector<double>{1, 1, 81, 1, 1, 41}));
}

TEST(StaticPlotVector, CurvesLabelsAndMarkersTakeTheirStyles)
{
    // The numbers after the range are the size of 16, three curves and two point markers for each
    // curve. The flags then enable the right axis and leave automatic scaling off.
    TovixStaticPlotVector plot(nullptr, 0, 10, 16, 3, 2, true, false);
    EXPECT_EQ(plot.getDataSize(), 16);
    EXPECT_EQ(plot.getNumberOfCurves(), 3);
    // There are seven colours; index 7 starts again at the first, and a negative index also gives
    // the first.
    const QColor expectedColors[] = {Qt::darkBlue, Qt::darkCyan,  Qt::darkMagenta, Qt::green,
                                     Qt::red,      Qt::darkGray,  Qt::magenta,     Qt::darkBlue};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(plot.getDefaultColor(i), expectedColors[i]) << i;
    EXPECT_EQ(plot.getDefaultColor(-1), QColor(Qt::darkBlue));
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(plot.curve(c)->title().text(), QString("curve%1").arg(c));
        EXPECT_EQ(plot.curve(c)->pen().color(), plot.getDefaultColor(c));
        EXPECT_TRUE(plot.curve(c)->testRenderHint(QwtPlotItem::RenderAntialiased));
        // The point markers exist from the start but stay hidden until SetDataMarker() gives them
        // a position.
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_FALSE(plot.pointMarker(c, k)->isVisible());
            EXPECT_EQ(plot.pointMarker(c, k)->symbol()->style(), QwtSymbol::DTriangle);
        }
    }
    EXPECT_TRUE(plot.axisEnabled(QwtPlot::yRight));
    EXPECT_TRUE(plot.autoReplot());

    // Pen style 1 gives dashes of 10 on and 10 off, fill style 2 the diagonal pattern, and the
    // last number is the baseline that the fill reaches down to.
    plot.setDataColor(1, Qt::red, 1, 2, -5.0f);
    EXPECT_EQ(plot.curve(1)->pen().color(), QColor(Qt::red));
    EXPECT_EQ(plot.curve(1)->pen().dashPattern(), (QVector<qreal>{10, 10}));
    EXPECT_EQ(plot.curve(1)->brush().style(), Qt::BDiagPattern);
    EXPECT_EQ(plot.curve(1)->baseline(), -5.0);
    // Fill style 7 is not among the known ones and means no fill.
    plot.setDataColor(1, Qt::red, 0, 7);
    EXPECT_EQ(plot.curve(1)->brush().style(), Qt::NoBrush);
    // The width is changed on the existing pen, so the colour set before must survive.
    plot.setLinieWidth(1, 3);
    EXPECT_EQ(plot.curve(1)->pen().width(), 3);
    EXPECT_EQ(plot.curve(1)->pen().color(), QColor(Qt::red));
    plot.setDataMarker(1, QwtSymbol::Ellipse, 4, 6);
    EXPECT_EQ(plot.curve(1)->symbol()->style(), QwtSymbol::Ellipse);
    EXPECT_EQ(plot.curve(1)->symbol()->size(), QSize(4, 6));

    // Unlike setDataMarker() above, which styles the symbols of the whole curve, this places one
    // marker. The y value comes first: 3 and 4 end up at the point (4, 3).
    plot.SetDataMarker(2, 1, 3.0f, 4.0f);
    EXPECT_TRUE(plot.pointMarker(2, 1)->isVisible());
    EXPECT_EQ(plot.pointMarker(2, 1)->value(), QPointF(4.0, 3.0));

    plot.setDataLabel(1, "Group delay");
    EXPECT_EQ(plot.getDataLabel(1), "Group delay");
    // The label takes the colour that its curve has at this moment, the red set above and not the
    // default of curve 1.
    EXPECT_EQ(plot.dataLabelMarker(1)->label().color(), QColor(Qt::red));
    EXPECT_EQ(plot.dataLabelMarker(1)->label().font().weight(), 75);
    // Hiding a curve also hides its label, so no name is left without a line.
    plot.setDataVisible(1, false);
    EXPECT_FALSE(plot.curveIsVisible(1));
    EXPECT_FALSE(plot.dataLabelMarker(1)->isVisible());

    // Here x comes before y, the other way round from SetDataMarker().
    plot.setAdditionalDataLabel(0, "peak", Qt::green, 2.0f, 3.0f);
    EXPECT_EQ(plot.additionalLabelMarker(0)->label().text(), "peak");
    EXPECT_EQ(plot.additionalLabelMarker(0)->symbol()->style(), QwtSymbol::Diamond);
    EXPECT_EQ(plot.additionalLabelMarker(0)->value(), QPointF(2.0, 3.0));
    plot.setAdditionalDataVisible(0, false);
    EXPECT_FALSE(plot.additionalLabelMarker(0)->isVisible());

    // Stacked labels in the upper right corner.
    plot.setXLimits(0, 10);
    plot.setYLimits(-90, 0);
    // A negative index places the labels of all curves at once; the call below moves only curve 2,
    // to a given point.
    plot.setDataLabelPosition(-1);
    for (int c = 0; c < 3; ++c)
    {
        // 9.5 is 95 % of the x range. In y the labels stand at -3, -33 and -63, a third of the
        // range of 90 apart, one for each of the three curves.
        EXPECT_DOUBLE_EQ(plot.dataLabelMarker(c)->xValue(), 9.5);
        EXPECT_NEAR(plot.dataLabelMarker(c)->yValue(), -(c + 0.1) * 30.0, 1e-9);
    }
    plot.setDataLabelPosition(2, 1.0f, 2.0f);
    EXPECT_EQ(plot.dataLabelMarker(2)->value(), QPointF(1.0, 2.0));
    plot.setYAxis(2, QwtPlot::yRight);
    EXPECT_EQ(plot.curve(2)->yAxis(), int(QwtPlot::yRight));
}

// ------------------------------------------------------------------ biquad responses

TEST_F(BiquadResponse, MatchesSosfreqzAndGroupDelayOnTheTabsLogarithmicGrid)
{
    // A null edit keeps the designed coefficients; otherwise the function overwrites them before
    // the plot and the reference read the tables.
    struct Case
    {
        const char* name;
        float fs;
        int iSections, iType;
        float fLow, fHigh;
        std::function<void(tTovixAlgCoreCommonBiquad*)> edit;
        // Delays that change slowly enough to be compared at the plotted
        // frequency itself (see below).
        bool bSmoothDelay;
    };
    const Case cases[] = {
        {"lowpass 1 kHz, order 4", 48000, 2, TOVIX_BIQUAD_LOWPASS, 1000, 0, nullptr, true},
        {"highpass 100 Hz, order 6", 48000, 3, TOVIX_BIQUAD_HIGHPASS, 100, 0, nullptr, true},
        {"bandpass 300 to 3400 Hz", 16000, 4, TOVIX_BIQUAD_BANDPASS, 300, 3400, nullptr, true},
        {"pre-emphasis at 22050 Hz", 22050, 1, TOVIX_BIQUAD_PREEMPHASIS, 1000, 0, nullptr, false},
        {"de-emphasis at 44100 Hz", 44100, 1, TOVIX_BIQUAD_DEEMPHASIS_44K, 1000, 0, nullptr, false},
        {"resonator and shelf set by hand", 48000, 2, TOVIX_BIQUAD_CUSTOM, 1000, 0,
         [](tTovixAlgCoreCommonBiquad* ps) {
             // A resonance 150 Hz wide, which the grid (10 Hz steps there)
             // resolves, and a first-order shelf.
             const double r = 0.98, w = 2 * kPi * 2000 / 48000;
             // The order is b0, b1, b2, a1, a2, with the leading 1 of the denominator left out.
             // The poles lie at radius 0.98 and 2000 Hz, and the zeros at 0 Hz and at half the
             // sample rate.
             TovixAlgCoreCommonBiquadSetCoefficients(ps, 0, 0.02f, 0.0f, -0.02f, float(-2 * r * std::cos(w)),
                                                     float(r * r));
             // With b2 and a2 at 0 this is a first-order section: 0.5 / 0.7 or about -2.9 dB at 0
             // Hz, rising to 1.5 / 1.3 or about 1.2 dB at half the sample rate.
             TovixAlgCoreCommonBiquadSetCoefficients(ps, 1, 1.0f, -0.5f, 0.0f, -0.3f, 0.0f);
         },
         false},
    };
    // As the biquad tab shows it: 2048 points from 1 Hz, level and group
    // delay.  The references of all cases, at the grid points and at the
    // midpoints between them, come from one run of the script.
    struct Shown
    {
        std::vector<double> f, level, gd;
    };
    // Both vectors grow in the order of the cases, so index k means the same case in the second
    // loop.
    std::vector<Shown> shown;
    std::vector<SectionCascade> references;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonBiquad* ps = cascade(c.fs, c.iSections, c.iType, c.fLow, c.fHigh);
        ASSERT_NE(ps, nullptr);
        if (c.edit)
            c.edit(ps);
        TovixStaticPlotVector plot(nullptr, 1.0f, 0.5f * c.fs, 2048, 2, 1, false, true);
        plot.computeBiquadFreqResponse(ps, 1, 0, 0, 0);
        // The curves are copied, because the plot is destroyed at the end of each pass while the
        // comparison waits for the single script run.
        shown.push_back(Shown{curveX(plot.curve(0)), curveY(plot.curve(0)), curveY(plot.curve(1))});
        const std::vector<double>& f = shown.back().f;
        ASSERT_EQ(f.size(), 2048u);
        EXPECT_NEAR(f[0], 1.0, 1e-6);
        EXPECT_EQ(plot.curve(0)->yAxis(), int(QwtPlot::yLeft));
        EXPECT_EQ(plot.curve(1)->yAxis(), int(QwtPlot::yRight));
        std::vector<double> grids = f;
        // The first point has no predecessor, so its own frequency fills the gap. The midpoint
        // between i - 1 and i then stands at index m + i, behind the m grid points.
        grids.push_back(f[0]);
        for (size_t i = 1; i < f.size(); ++i)
            grids.push_back(0.5 * (f[i - 1] + f[i]));
        // Has to happen before the cascade is freed below, since it reads the coefficient tables.
        references.push_back(
            sectionCascade(ps->ppfBiquadNumerator, ps->ppfBiquadDenominator, ps->iNumBiquads, c.fs, 1.0, grids));
        TovixAlgCoreCommonBiquadFree(ps);
    }
    const std::vector<SectionResponse> responses = referenceSections(references);
    ASSERT_EQ(responses.size(), shown.size());
    for (size_t k = 0; k < shown.size(); ++k)
    {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const std::vector<double>& f = shown[k].f;
        const std::vector<double>& level = shown[k].level;
        const std::vector<double>& gd = shown[k].gd;
        const std::vector<double>& refLevel = responses[k].level;
        const std::vector<double>& refDelay = responses[k].delaySamples;
        const size_t m = f.size();
        // Counts the delays really compared, so a case in which nearly all points were skipped
        // cannot pass unnoticed.
        int iCompared = 0;
        for (size_t i = 0; i < m; ++i)
        {
            // Float coefficients in both; the plot's logarithm of a float
            // magnitude adds at most 1e-6 dB.  Below -120 dB the 1e-20
            // regularisation of each section shows.
            if (refLevel[i] > -120.0)
            {
                EXPECT_NEAR(level[i], refLevel[i], 0.01) << "at " << f[i] << " Hz";
            }
            // A backward difference needs a predecessor, and both ends must be above -60 dB, since
            // either phase enters the value.
            if (i == 0 || refLevel[i] <= -60.0 || refLevel[i - 1] <= -60.0)
                continue;
            // The plot differentiates the summed phase backwards: the value
            // drawn at f(i) is the delay between f(i-1) and f(i), within 2 %
            // of the delay at their midpoint.
            const double dMidMs = refDelay[m + i] / c.fs * 1000.0;
            // The reference is in samples and the plot in milliseconds: 48 samples at 48 kHz are 1
            // ms. The added 1e-6 keeps the limit above zero where the delay itself crosses zero.
            EXPECT_NEAR(gd[i], dMidMs, 0.02 * std::fabs(dMidMs) + 1e-6) << "at " << f[i] << " Hz";
            ++iCompared;
            // At f(i) itself, half a grid step (0.25 % in frequency) away,
            // the Butterworth designs stay within 2 % too; a delay that
            // crosses zero (emphasis) or peaks sharply (r = 0.98) does not.
            if (c.bSmoothDelay)
            {
                const double dRefMs = refDelay[i] / c.fs * 1000.0;
                EXPECT_NEAR(gd[i], dRefMs, 0.02 * std::fabs(dRefMs) + 1e-6) << "at " << f[i] << " Hz";
            }
        }
        EXPECT_GT(iCompared, 100);
    }
}

TEST_F(BiquadResponse, LinearGridShowsTheLinearMagnitudeAndThePhase)
{
    tTovixAlgCoreCommonBiquad* ps = cascade(16000, 4, TOVIX_BIQUAD_BANDPASS, 300, 3400);
    ASSERT_NE(ps, nullptr);
    TovixStaticPlotVector plot(nullptr, 0.0f, 8000.0f, 1024, 3, 0, true, true);
    // Curves 1 and 2: linear magnitude and phase.
    plot.computeBiquadFreqResponse(ps, 0, 1, 0, 1);
    const std::vector<double> f = curveX(plot.curve(1));
    const std::vector<double> magnitude = curveY(plot.curve(1));
    const std::vector<double> phase = curveY(plot.curve(2));
    ASSERT_EQ(f.size(), 1024u);
    // The last point lies one step of 7.8125 Hz below 8000 Hz, as the linear grid divides the
    // range by the number of points.
    EXPECT_DOUBLE_EQ(f[1] - f[0], 8000.0 / 1024);
    std::vector<double> refLevel, refDelay;
    referenceOf(ps, f, &refLevel, &refDelay);
    // Phase: the sum of the sections' principal angles, from the float
    // coefficients in double precision; compared modulo a full turn.
    std::vector<double> input{double(ps->iNumBiquads)};
    for (int k = 0; k < ps->iNumBiquads; ++k)
        for (double d : {ps->ppfBiquadNumerator[k][0], ps->ppfBiquadNumerator[k][1], ps->ppfBiquadNumerator[k][2],
                         ps->ppfBiquadDenominator[k][0], ps->ppfBiquadDenominator[k][1]})
            input.push_back(d);
    // Starts at 1 because the first point is 0 Hz, where the bandpass lets nothing through and
    // neither a level in dB nor an angle has a meaning.
    for (size_t i = 1; i < f.size(); ++i)
    {
        if (refLevel[i] > -120.0)
        {
            // The curve holds plain magnitudes, so they are turned into dB here, for the same 0.01
            // dB limit as in the logarithmic test.
            EXPECT_NEAR(20.0 * std::log10(magnitude[i]), refLevel[i], 0.01) << "at " << f[i] << " Hz";
        }
        std::complex<double> h(1.0, 0.0);
        // A delay of one sample at this frequency. Each section multiplies the response by (b0 +
        // b1 z1 + b2 z1^2) / (1 + a1 z1 + a2 z1^2), with a1 stored at index 0.
        const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f[i] / 16000);
        for (int k = 0; k < ps->iNumBiquads; ++k)
        {
            const T_FLOAT* b = ps->ppfBiquadNumerator[k];
            const T_FLOAT* a = ps->ppfBiquadDenominator[k];
            h *= (double(b[0]) + double(b[1]) * z1 + double(b[2]) * z1 * z1) /
                 (1.0 + double(a[0]) * z1 + double(a[1]) * z1 * z1);
        }
        if (refLevel[i] > -120.0)
        {
            // The plot sums the angles of the sections and may leave the range of std::arg(),
            // which lies between -pi and pi. The remainder removes whole turns, so only a real
            // difference in angle is left.
            EXPECT_NEAR(std::remainder(phase[i] - std::arg(h), 2 * kPi), 0.0, 1e-6) << "at " << f[i] << " Hz";
        }
    }
    EXPECT_EQ(plot.curve(2)->yAxis(), int(QwtPlot::yRight));
    TovixAlgCoreCommonBiquadFree(ps);
}

TEST_F(BiquadResponse, LinearGridGroupDelayIsTheDelayHalfAStepLower)
{
    // A coarse grid: 11.7 Hz steps against a 100 Hz highpass of order 6.
    // The backward difference estimates the delay between two points, so
    // the reference is taken there.
    tTovixAlgCoreCommonBiquad* ps = cascade(48000, 3, TOVIX_BIQUAD_HIGHPASS, 100, 0);
    ASSERT_NE(ps, nullptr);
    TovixStaticPlotVector plot(nullptr, 1.0f, 24000.0f, 2048, 2, 0, true, true);
    plot.computeBiquadFreqResponse(ps, 0, 0, 0, 0);
    const std::vector<double> f = curveX(plot.curve(1));
    const std::vector<double> gd = curveY(plot.curve(1));
    // The first entry only keeps the indices in step; the loop below begins at 1. The points at 1
    // and about 12.7 Hz, for example, give a midpoint near 6.9 Hz.
    std::vector<double> midpoints{f[0]};
    for (size_t i = 1; i < f.size(); ++i)
        midpoints.push_back(0.5 * (f[i] + f[i - 1]));
    std::vector<double> refLevel, refDelay;
    referenceOf(ps, midpoints, &refLevel, &refDelay);
    for (size_t i = 1; i < f.size(); ++i)
        if (refLevel[i] > -60.0)
        {
            const double dRefMs = refDelay[i] / 48000.0 * 1000.0;
            // Compared only above -60 dB, with 2 % for the difference quotient and a small fixed
            // part for delays near zero.
            EXPECT_NEAR(gd[i], dRefMs, 0.02 * std::fabs(dRefMs) + 1e-6) << "at " << f[i] << " Hz";
        }
    TovixAlgCoreCommonBiquadFree(ps);
}

TEST_F(BiquadResponse, IdentityAndEmptyCascadesAreFlat)
{
    // A cascade without sections and one with three sections that were never given coefficients
    // must both pass the signal unchanged.
    for (int iSections : {0, 3})
    {
        SCOPED_TRACE(iSections);
        tTovixAlgCoreCommonBiquad* ps = cascade(48000, iSections, TOVIX_BIQUAD_CUSTOM, 1000, 0);
        ASSERT_NE(ps, nullptr);
        TovixStaticPlotVector plot(nullptr, 1.0f, 24000.0f, 256, 2, 0, false, true);
        plot.computeBiquadFreqResponse(ps, 1, 0, 0, 0);
        for (double d : curveY(plot.curve(0)))
            EXPECT_NEAR(d, 0.0, 1e-6);
        // The phase is zero at every point, so its difference is too and no tolerance is needed.
        for (double d : curveY(plot.curve(1)))
            EXPECT_EQ(d, 0.0);
        // The same plot is used again, this time for the linear magnitude, so the values in dB
        // must be fully replaced: 0 dB becomes 1.
        plot.computeBiquadFreqResponse(ps, 0, 0, 1, 0);
        for (double d : curveY(plot.curve(0)))
            EXPECT_NEAR(d, 1.0, 1e-9);
        TovixAlgCoreCommonBiquadFree(ps);
    }
}

TEST_F(BiquadResponse, GroupDelayHoldsItsLastPhaseDifferenceBelowMinus90Decibels)
{
    // Order-8 lowpass at 100 Hz: from a few kHz on the level lies below -90
    // dB.  The phase difference is held; on the logarithmic grid the delay
    // then falls with the growing step.
    tTovixAlgCoreCommonBiquad* ps = cascade(48000, 4, TOVIX_BIQUAD_LOWPASS, 100, 0);
    ASSERT_NE(ps, nullptr);
    TovixStaticPlotVector plot(nullptr, 1.0f, 24000.0f, 512, 2, 0, false, true);
    plot.computeBiquadFreqResponse(ps, 1, 0, 0, 0);
    const std::vector<double> level = curveY(plot.curve(0));
    const std::vector<double> gd = curveY(plot.curve(1));
    int iFirstQuiet = -1;
    // Finds the first point at or below -90 dB, from which the phase difference should no longer
    // change.
    for (size_t i = 1; i < level.size(); ++i)
        if (level[i] <= -90.0)
        {
            iFirstQuiet = static_cast<int>(i);
            break;
        }
    // Without a quiet point the loop below would have nothing valid to start from.
    ASSERT_GT(iFirstQuiet, 0);
    const std::vector<double> f = curveX(plot.curve(1));
    // The delay is the phase difference divided by the frequency step, up to a constant factor.
    // Multiplying by the step gives the difference back, and the factor drops out because the
    // values are compared only with each other.
    auto difference = [&](size_t i) { return gd[i] * (f[i] - f[i - 1]); };
    const size_t q = static_cast<size_t>(iFirstQuiet);
    for (size_t i = q; i < gd.size(); ++i)
        EXPECT_NEAR(difference(i), difference(q), 1e-6 * std::fabs(difference(q))) << i;  // float delays
    // If all delays were 0, the loop above would pass as well, so the held value has to be
    // positive.
    EXPECT_GT(gd[q], 0.0);
    TovixAlgCoreCommonBiquadFree(ps);
}

// ------------------------------------------------------------------ equaliser

TEST(StaticPlotVectorEqualizer, MatchesTheClosedFormsAndTheModulesOwnResponse)
{
    // This test does not use the fixture, so it creates its own memory root and releases it at the
    // end, after the equaliser.
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    const float fs = 48000.0f;
    tTovixAlgCoreCommonEqualizerPeak* ps = TovixAlgCoreCommonEqualizerPeakInit(psRoot, nullptr, "Eq", "Channel", 64,
                                                                               2, fs);
    ASSERT_NE(ps, nullptr);
    // Channel 1: low shelf +6 dB at 100 Hz, three peaks (one switched off),
    // high shelf -6 dB at 8 kHz.
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, 1, 3), 0);
    // The number of filters is set first, as the calls below address filters 0 to 2. Everything
    // goes to channel 1, so a mix-up with channel 0 would show.
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, 1, 6.0f, 100.0f), 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 1, 0, 12.0f, 1000.0f, 100.0f), 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 1, 1, -12.0f, 3000.0f, 300.0f), 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 1, 2, 9.0f, 12000.0f, 2000.0f), 0);
    // Switched off after it was set: its gain of 9 dB at 12 kHz must appear neither in the plot
    // nor in the output of the module.
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(ps, 1, 2, 0), 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps, 1, -6.0f, 8000.0f), 0);

    TovixStaticPlotVector plot(nullptr, 10.0f, 24000.0f, 1024, 2, 0, true, true);
    plot.computePeakfilterFreqResponse(ps, 1);
    const std::vector<double> f = curveX(plot.curve(0));
    const std::vector<double> level = curveY(plot.curve(0));
    const std::vector<double> phase = curveY(plot.curve(1));
    ASSERT_EQ(f.size(), 1024u);
    EXPECT_NEAR(f.front(), 10.0, 1e-6);
    // This grid includes its upper end, unlike the one of setXDataVector(), which stops one step
    // before it.
    EXPECT_NEAR(f.back(), 24000.0, 24000.0 * 1e-6);
    EXPECT_NE(dynamic_cast<QwtLogScaleEngine*>(plot.axisScaleEngine(QwtPlot::xBottom)), nullptr);
    EXPECT_EQ(plot.curve(1)->yAxis(), int(QwtPlot::yRight));

    // Closed forms of the active stages, from the float coefficients.
    std::vector<double> input{4};
    // Each stage is written as four numbers: its kind, gain, alpha and beta. Kind 0 is the low
    // shelf, 1 a peak and 2 the high shelf; shelves have no beta and pass 0.
    input.insert(input.end(), {0, ps->pfLowShelvGain[1], ps->pfLowShelvAlpha[1], 0});
    // Stops before filter 2, which is switched off, so the total is the 4 stages announced at the
    // head of the input.
    for (int k = 0; k < 2; ++k)
        input.insert(input.end(), {1, ps->ppfPeakFiltGain[1][k], ps->ppfPeakFiltAlpha[1][k], ps->ppfPeakFiltBeta[1][k]});
    input.insert(input.end(), {2, ps->pfHighShelvGain[1], ps->pfHighShelvAlpha[1], 0});
    input.insert(input.end(), f.begin(), f.end());
    const std::vector<double> ref = runStaticPlotReference("equalizer", input, {fs});
    // The levels of all frequencies come first and the phases follow, hence the offset of f.size()
    // below.
    ASSERT_EQ(ref.size(), 2 * f.size());
    for (size_t i = 0; i < f.size(); ++i)
    {
        EXPECT_NEAR(level[i], ref[i], 0.01) << "at " << f[i] << " Hz";
        // The phase is in degrees here, so whole turns of 360 are removed before comparing.
        EXPECT_NEAR(std::remainder(phase[i] - ref[f.size() + i], 360.0), 0.0, 1e-3) << "at " << f[i] << " Hz";
    }
    // Where the stages put their gains.
    auto levelAt = [&](double dHz) {
        size_t k = 0;
        // Walks up while the next point is closer to the wanted frequency; this works because the
        // grid rises throughout.
        while (k + 1 < f.size() && std::fabs(f[k + 1] - dHz) < std::fabs(f[k] - dHz))
            ++k;
        return level[k];
    };
    // Far below its 100 Hz corner the low shelf reaches its full 6 dB, and at 1 kHz the first peak
    // has its 12 dB. The tolerance leaves room for what the other stages add there.
    EXPECT_NEAR(levelAt(10.0), 6.0, 0.1);
    EXPECT_NEAR(levelAt(1000.0), 12.0, 0.1);

    // The module itself: its impulse response, transformed at the plot's
    // frequencies, gives the same level (float processing: within 0.01 dB).
    const int iLength = 16384, iFrame = 64;
    std::vector<double> impulse(static_cast<size_t>(iLength), 0.0);
    // Both channels receive the impulse and are processed in place, but only channel 1 is read
    // back.
    T_FLOAT pfRows[2][iFrame];
    T_FLOAT* ppfFrame[2] = {pfRows[0], pfRows[1]};
    // The blocks have to follow each other in order, as the filters carry their state from one to
    // the next. The impulse is the very first sample and all later blocks are silent.
    for (int n0 = 0; n0 < iLength; n0 += iFrame)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < iFrame; ++n)
                pfRows[c][n] = (n0 + n == 0) ? 1.0f : 0.0f;
        TovixAlgCoreCommonEqualizerPeakProcess(ps, ppfFrame);
        for (int n = 0; n < iFrame; ++n)
            impulse[static_cast<size_t>(n0 + n)] = pfRows[1][n];
    }
    // Every 16th frequency, 64 in all, since each of them needs a sum over all 16384 samples.
    for (size_t i = 0; i < f.size(); i += 16)
    {
        std::complex<double> h(0.0, 0.0);
        const double w = 2 * kPi * f[i] / fs;
        // The transform written out: the sum of h(n) exp(-j w n) over the recorded response, which
        // covers about 0.34 s.
        for (int n = 0; n < iLength; ++n)
            h += impulse[static_cast<size_t>(n)] * std::polar(1.0, -w * n);
        EXPECT_NEAR(level[i], 20.0 * std::log10(std::abs(h)), 0.01) << "at " << f[i] << " Hz";
    }
    TovixAlgCoreCommonEqualizerPeakFree(ps);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

// ------------------------------------------------------------------ DFT

TEST(StaticPlotVector, DirectDftMatchesRfftWithinOneTenThousandth)
{
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 generator(7);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    const int iBins = 512;
    // One block as long as the number of bins and one shorter, so the grid of frequencies must not
    // depend on the length of the signal.
    for (int iSamples : {512, 300})
    {
        SCOPED_TRACE(iSamples);
        std::vector<float> x(static_cast<size_t>(iSamples));
        for (int n = 0; n < iSamples; ++n)
            x[static_cast<size_t>(n)] = static_cast<float>(std::sin(2 * kPi * 1000.0 * n / 16000.0)) + noise(generator);
        const std::vector<double> ref = runStaticPlotReference("dft", toDoubles(x), {double(iBins)});
        ASSERT_EQ(ref.size(), size_t(iBins));
        double dMax = 0.0;
        for (double d : ref)
            dMax = std::max(dMax, d);
        for (bool bSquare : {false, true})
        {
            TovixStaticPlotVector plot(nullptr, 0, 8000, iBins, 1, 0, false, true);
            plot.computeAbsDFT(x.data(), 16000.0f, bSquare, -1, iSamples);
            for (int i = 0; i < iBins; ++i)
            {
                // Angles rounded to single precision err by up to 2^-24 of
                // j i pi / N, at most 1e-4 rad here, and sine and cosine by an
                // ulp: far below 1e-4 of the largest bin, twice that squared.
                const double dRef = bSquare ? ref[i] * ref[i] : ref[i];
                const double dScale = bSquare ? dMax * dMax : dMax;
                EXPECT_NEAR(plot.getYData(i), dRef, 1e-4 * dScale) << i;
                // The bins are 16000 / 1024 = 15.625 Hz apart, so the sine at 1000 Hz falls
                // exactly on bin 64.
                EXPECT_NEAR(plot.getXData(i), i * 16000.0 / (2 * iBins), 1e-9) << i;
            }
        }
    }
    // Ones: M squared in bin 0, nothing shown by itself.
    std::vector<float> ones(64, 1.0f);
    TovixStaticPlotVector plot(nullptr, 0, 8000, 64, 1, 0, false, true);
    plot.computeAbsDFT(ones.data(), 16000.0f);
    // 64 ones add up to 64 in bin 0, and the default is the squared magnitude: 4096, which a float
    // holds exactly.
    EXPECT_EQ(plot.getYData(0), 4096.0f);
    // computeAbsDFT() only fills the vectors of the plot here; the curve has no samples until
    // showCurve() passes them on.
    EXPECT_EQ(plot.curve(0)->dataSize(), 0u);
    plot.showCurve(0);
    EXPECT_EQ(plot.curve(0)->dataSize(), 64u);
    EXPECT_EQ(plot.getYDataOfCurve(0, 0), 4096.0f);
}

// ------------------------------------------------------------------ export

TEST(StaticPlotVector, DataExportWritesEveryCurveForAnIndependentReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TovixStaticPlotVector plot(nullptr, 0, 100, 100, 2, 0, true, true);
    std::vector<float> a(100), b(100);
    for (int i = 0; i < 100; ++i)
    {
        // Multiples of 0.5 and whole numbers down to -9801 are exact in single precision, so the
        // file can be compared without a tolerance.
        a[static_cast<size_t>(i)] = 0.5f * i;
        b[static_cast<size_t>(i)] = -1.0f * i * i;
    }
    plot.showDataLinear(0, a.data());
    plot.showDataLinear(1, b.data());
    plot.setXLabel("Frequency in Hz");
    plot.setYLabel("Magnitude in dB", 0);
    plot.setYLabel("Group delay in ms", 1);
    plot.setDataLabel(0, "Magnitude response");
    plot.setDataLabel(1, "Group delay");

    const QString qFile = dir.filePath("curves.tvb");
    ScopedSaveDialog dialog(qFile, "tvb file (*.tvb)");
    // Goes through the button of the popup, so the path from the click to the export is covered
    // too.
    plot.propertiesPopup()->saveDataButton()->click();
    EXPECT_EQ(dialog.calls(), 1);
    EXPECT_EQ(dialog.caption(), "Save Image");
    EXPECT_EQ(dialog.filterList(), "tvb file (*.tvb);;");

    std::string text;
    const std::vector<double> file = runStaticPlotReferenceOnFile("tvb", qFile.toStdString(), &text);
    // Four leading numbers, then two curves with two rows of 100 samples each.
    ASSERT_EQ(file.size(), 4u + 2 * 2 * 100) << "the reader refused the file";
    // The number of dimensions comes first, then their sizes: curves, rows for each curve, and
    // samples.
    EXPECT_EQ(file[0], 3);
    EXPECT_EQ(file[1], 2);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[3], 100);
    // The samples are stored with 4 bytes each; taking them away leaves just the parts around
    // them, so stray or missing bytes would show.
    EXPECT_EQ(readFileBytes(qFile.toStdString()).size() - (file.size() - 4) * 4,
              16u + 12u + (text.size() + 1u) + 4u);  // head, sizes, info text with its zero, "data"
    for (int i = 0; i < 100; ++i)
    {
        // Row 0 the y values, row 1 the x values.
        EXPECT_EQ(file[4 + static_cast<size_t>(i)], a[static_cast<size_t>(i)]);
        EXPECT_EQ(file[4 + 100 + static_cast<size_t>(i)], i);
        // Curve c begins at 4 + 200 c and its x row 100 later, so the second curve's y values
        // start at 204. The x values equal the index, as the grid from 0 to 100 has a step of 1.
        EXPECT_EQ(file[4 + 200 + static_cast<size_t>(i)], b[static_cast<size_t>(i)]);
        EXPECT_EQ(file[4 + 300 + static_cast<size_t>(i)], i);
    }
    // After the three axis titles there is one legend entry for each curve, in the order of the
    // curves.
    EXPECT_EQ(text, "x_label: Frequency in Hz;\r\n yleft_label: Magnitude in dB;\r\n yright_label: Group delay in "
                    "ms;\r\n legend entry: Magnitude response;\r\n legend entry: Group delay;\r\n");
}

TEST(StaticPlotVector, DataExportOfShortCurvesPadsWithZerosAndReportsFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TovixStaticPlotVector plot(nullptr, 0, 10, 10, 1, 0, false, true);
    double pdX[3] = {1, 2, 3}, pdY[3] = {4, 5, 6};
    // Three samples on a plot with a size of 10, passed with y before x.
    plot.showCurve(0, pdY, pdX, 3);
    const QString qFile = dir.filePath("short.tvb");
    {
        ScopedSaveDialog dialog(qFile, "tvb file (*.tvb)");
        plot.propertiesPopup()->saveDataButton()->click();
    }
    std::string text;
    const std::vector<double> file = runStaticPlotReferenceOnFile("tvb", qFile.toStdString(), &text);
    // The file keeps the size of the plot: one curve with two rows of 10, not of 3.
    ASSERT_EQ(file.size(), 4u + 20u);
    // Both rows are filled up with zeros behind the third sample, the x values as well, so the
    // padding reads as points at (0, 0).
    EXPECT_EQ(std::vector<double>(file.begin() + 4, file.end()),
              (std::vector<double>{4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
    // The right axis is off: its title is empty in the info text.
    EXPECT_NE(text.find("yright_label: ;"), std::string::npos) << text;

    {
        ScopedSaveDialog dialog("/nonexistent-folder/x.tvb", "tvb file (*.tvb)");
        MessageCapture capture;
        plot.propertiesPopup()->saveDataButton()->click();
        // The failure is reported once as a warning, and the dialog has already closed by then.
        EXPECT_EQ(capture.count("Save data to file failed, file cannot be opened.", TOVIX_MESSAGE_WARNING), 1)
            << capture.dump();
    }
    {
        ScopedSaveDialog dialog("", "tvb file (*.tvb)");
        MessageCapture capture;
        plot.propertiesPopup()->saveDataButton()->click();
        // A cancelled dialog ends the export quietly, unlike the folder above that cannot be
        // opened.
        EXPECT_EQ(capture.entries().size(), 0u);
    }
}
