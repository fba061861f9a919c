// The sample-rate converters' response plot against the converters' own
// tables, evaluated by scipy with their added-denominator convention.

#include "plotter/plot_biquad_src.h"

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/common/sampleratecon.h"
#include "core/common/sampleratecon_v2.h"
#include "core/runtime/memman.h"
#include "static_plot_fixture.h"

namespace
{

// The cascade the plot shows, at its grid points and at the midpoints
// between them, for the reference script (added denominators).
SectionCascade referenceCascade(const PlotBiQuadSrc& plot, T_FLOAT** ppfNum, T_FLOAT** ppfDen, int iSections,
                                double fs)
{
    // The result holds m grid points followed by m more entries. Entry m repeats point 0 only as
    // padding, so that entry m + i is the midpoint between points i - 1 and i. With m = 4, entry 6
    // lies halfway between points 1 and 2. expectMatches relies on this layout when it reads
    // delaySamples[m + i].
    std::vector<double> grids = curveX(plot.magnitudeCurve());
    const size_t m = grids.size();
    grids.push_back(grids[0]);
    for (size_t i = 1; i < m; ++i)
        grids.push_back(0.5 * (grids[i] + grids[i - 1]));
    return sectionCascade(ppfNum, ppfDen, iSections, fs, -1.0, grids);
}

// Level within 0.01 dB (above -120 dB), and the group delay, a forward
// difference of the phase drawn at the upper of its two points, within 2 %
// of the delay at their midpoint where the level is above -60 dB.
void expectMatches(const PlotBiQuadSrc& plot, const SectionResponse& reference, double fs)
{
    // The curves are read back from the plot, so the check covers what is drawn and not an
    // intermediate result.
    const std::vector<double> f = curveX(plot.magnitudeCurve());
    const std::vector<double> level = curveY(plot.magnitudeCurve());
    const std::vector<double> gd = curveY(plot.groupDelayCurve());
    // Both sizes are asserted before any indexing. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(f.size(), size_t(PlotBiQuadSrc::kNumPoints));
    ASSERT_EQ(reference.level.size(), 2 * f.size());
    EXPECT_EQ(f.front(), 0.0);
    EXPECT_NEAR(f.back(), 0.5 * fs, 1e-9 * fs);
    const size_t m = f.size();
    int iCompared = 0;
    for (size_t i = 0; i < m; ++i)
    {
        // Deep in the stopband the level depends on nearly cancelling terms, so points at or below
        // -120 dB are not compared.
        if (reference.level[i] > -120.0)
        {
            EXPECT_NEAR(level[i], reference.level[i], 0.01) << "at " << f[i] << " Hz";
        }
        // The delay at i is built from points i - 1 and i, so both must lie above -60 dB, and
        // point 0 has no predecessor to compare.
        if (i > 0 && reference.level[i] > -60.0 && reference.level[i - 1] > -60.0)
        {
            // Samples become milliseconds: 48 samples at 48000 Hz are 1 ms.
            const double dMidMs = reference.delaySamples[m + i] / fs * 1000.0;
            // The absolute 1e-6 keeps the tolerance above zero where the delay itself is close to
            // zero.
            EXPECT_NEAR(gd[i], dMidMs, 0.02 * std::fabs(dMidMs) + 1e-6) << "at " << f[i] << " Hz";
            ++iCompared;
        }
    }
    // Without a minimum count the delay check would pass silently if the level condition skipped
    // every point.
    EXPECT_GT(iCompared, 20);  // the rate-344 passband spans 26 points
}

}  // namespace

TEST(PlotBiQuadSrc, IdentitySectionsAreFlatAndWithoutDelay)
{
    // Each section has numerator 1, 0, 0 and zero feedback, so its output equals its input: 0 dB
    // at every frequency and no delay.
    float pfB[2][3] = {{1, 0, 0}, {1, 0, 0}};
    float pfA[2][2] = {{0, 0}, {0, 0}};
    T_FLOAT* ppfB[2] = {pfB[0], pfB[1]};
    T_FLOAT* ppfA[2] = {pfA[0], pfA[1]};
    PlotBiQuadSrc plot(16000.0f, ppfB, ppfA, 2);
    for (double d : curveY(plot.magnitudeCurve()))
        EXPECT_NEAR(d, 0.0, 1e-6);
    for (double d : curveY(plot.groupDelayCurve()))
        EXPECT_EQ(d, 0.0);
    // The frequency axis ends at half the sample rate, 16000 / 2 = 8000 Hz.
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 8000.0);
    EXPECT_TRUE(plot.axisEnabled(QwtPlot::yRight));
    EXPECT_EQ(plot.axisTitle(QwtPlot::yRight).text(), "Group delay in ms");
    EXPECT_EQ(plot.groupDelayCurve()->yAxis(), int(QwtPlot::yRight));
    // No sections: the same.
    PlotBiQuadSrc empty(16000.0f, nullptr, nullptr, 0);
    // An empty cascade must give exactly 0 dB, while the identity sections above are allowed a
    // rounding error of 1e-6.
    for (double d : curveY(empty.magnitudeCurve()))
        EXPECT_EQ(d, 0.0);
}

// The test first builds a plot and a reference cascade for each table, then evaluates all
// references in a single call, and compares only after that. Results are matched to plots by
// index, so the three lists must stay in the same order.
TEST(PlotBiQuadSrc, EveryStoredTableMatchesItsResponse)
{
    const int piRates[] = {2, 3, 4, 5, 32, 344, 15, 21, 22, 23, 43};
    const float fs = 48000.0f;
    // The row lists point into these coefficient vectors. When an outer vector grows it moves the
    // inner ones, which keep their heap storage, so pointers taken in earlier rounds stay valid.
    // Resizing an inner vector after its rows are taken would break them.
    std::vector<std::vector<float>> numerators, denominators;
    std::vector<std::vector<T_FLOAT*>> numeratorRows, denominatorRows;
    std::vector<std::unique_ptr<PlotBiQuadSrc>> plots;
    std::vector<SectionCascade> references;
    for (int iRate : piRates)
    {
        SCOPED_TRACE(iRate);
        // The section count is needed first, because the fill call writes into arrays provided by
        // the caller.
        const int iSections = TovixAlgCoreCommonSamplerateconTableSections(iRate);
        ASSERT_GT(iSections, 0);
        numerators.emplace_back(static_cast<size_t>(3 * iSections));
        denominators.emplace_back(static_cast<size_t>(2 * iSections));
        numeratorRows.emplace_back();
        denominatorRows.emplace_back();
        for (int k = 0; k < iSections; ++k)
        {
            // Coefficients lie flat, three per numerator and two per denominator. Section 2
            // therefore starts at numerator element 6 and denominator element 4.
            numeratorRows.back().push_back(&numerators.back()[static_cast<size_t>(3 * k)]);
            denominatorRows.back().push_back(&denominators.back()[static_cast<size_t>(2 * k)]);
        }
        T_FLOAT** ppfB = numeratorRows.back().data();
        T_FLOAT** ppfA = denominatorRows.back().data();
        ASSERT_EQ(TovixAlgCoreCommonSamplerateconFillTable(iRate, ppfB, ppfA), 0);
        plots.push_back(std::make_unique<PlotBiQuadSrc>(fs, ppfB, ppfA, iSections));
        references.push_back(referenceCascade(*plots.back(), ppfB, ppfA, iSections, fs));
    }
    // All cascades are handed over together, and the size check below guards the indexing by k.
    const std::vector<SectionResponse> responses = referenceSections(references);
    ASSERT_EQ(responses.size(), plots.size());
    for (size_t k = 0; k < plots.size(); ++k)
    {
        SCOPED_TRACE(piRates[k]);
        expectMatches(*plots[k], responses[k], fs);
    }
}

TEST(PlotBiQuadSrc, RateTwoConverterShowsItsStopbandAndPassbandPeak)
{
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    tTovixAlgCoreCommonSampleratecon* ps =
        TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 128, 64, 32000.0f, 16000.0f, 1, 1, 0);
    ASSERT_NE(ps, nullptr);
    // The filter runs at the higher of the two rates, so that rate sets the frequency axis.
    const float fs = ps->fSampleRateHigh;
    PlotBiQuadSrc plot(fs, ps->ppfFilterNumerator, ps->ppfFilterDenominator, ps->iNumBiquads);
    const std::vector<SectionResponse> responses = referenceSections(
        {referenceCascade(plot, ps->ppfFilterNumerator, ps->ppfFilterDenominator, ps->iNumBiquads, fs)});
    ASSERT_EQ(responses.size(), 1u);
    expectMatches(plot, responses[0], fs);

    const std::vector<double> f = curveX(plot.magnitudeCurve());
    const std::vector<double> level = curveY(plot.magnitudeCurve());
    // The grid starts at 0, so f[1] is its step, and rounding dHz / f[1] gives the nearest point.
    // This holds only for an evenly spaced grid.
    auto levelAt = [&](double dHz) { return level[static_cast<size_t>(std::lround(dHz / f[1]))]; };
    EXPECT_NEAR(levelAt(0.0), -0.5, 0.1);
    // A quarter of the high rate is half of the low one: 8000 Hz for 32000 to 16000 Hz. The next
    // check lies 10 % above it, at 8800 Hz.
    EXPECT_NEAR(levelAt(0.25 * fs), -25.2, 0.2);
    EXPECT_NEAR(levelAt(1.1 * 0.25 * fs), -55.2, 0.2);
    // The maximum marker sits at the first highest point of the passband ripple.
    size_t iMax = 0;
    // The strict comparison keeps the first of several equal maxima, which is the one the marker
    // must show.
    for (size_t i = 1; i < level.size(); ++i)
        if (level[i] > level[iMax])
            iMax = i;
    EXPECT_EQ(plot.maximumMarker()->xValue(), f[iMax]);
    EXPECT_EQ(plot.maximumMarker()->yValue(), level[iMax]);
    // The level at 0 Hz is about -0.5 dB, so the peak has to lie further up in the ripple.
    EXPECT_GT(f[iMax], 0.0);
    EXPECT_EQ(plot.maximumMarker()->label().text(), "Magnitude response (downsampling)");
    EXPECT_EQ(plot.groupDelayMarker()->label().text(), "Group delay (downsampling)");
    EXPECT_EQ(plot.groupDelayMarker()->xValue(), 11.0);

    // Below -90 dB the delay repeats the last valid value.
    const std::vector<double> gd = curveY(plot.groupDelayCurve());
    // One point at or below -90 dB is enough to make the phase difference unusable, hence the test
    // on both ends of the step. Equality is exact because the value is carried over, not computed
    // again.
    for (size_t i = 1; i < level.size(); ++i)
        if (level[i] <= -90.0 || level[i - 1] <= -90.0)
        {
            EXPECT_EQ(gd[i], gd[i - 1]) << "at " << f[i] << " Hz";
        }

    // An empty name means that no picture is wanted; the plot is still shown and redrawn, so the
    // drawing code runs either way.
    const QString qFile = reviewPicture("static_plot_src_rate2.png");
    plot.resize(640, 360);
    plot.show();
    plot.replot();
    if (!qFile.isEmpty())
    {
        EXPECT_TRUE(plot.grab().save(qFile)) << qFile.toStdString();
    }
    // The converter is released before the memory management it was allocated from is closed.
    TovixAlgCoreCommonSamplerateconFree(ps);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

TEST(PlotBiQuadSrc, ConverterWithFractionalStageShowsItsIntegerStage)
{
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // 48 to 16 kHz (integer, elliptic table) and 47 to 16 kHz (integer stage
    // and fractional stage).
    const float pfRates[] = {48000.0f, 47000.0f};
    std::vector<tTovixAlgCoreCommonSamplerateconV2*> converters;
    std::vector<std::unique_ptr<PlotBiQuadSrc>> plots;
    std::vector<SectionCascade> references;
    // The response is plotted over the input rate of each converter, so the axis ends at 24000 Hz
    // for the first and 23500 Hz for the second.
    for (float fIn : pfRates)
    {
        SCOPED_TRACE(fIn);
        tTovixAlgCoreCommonSamplerateconV2* ps =
            TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, fIn, 16000.0f, 96, 1, 0, 0);
        ASSERT_NE(ps, nullptr);
        // A converter without biquads would give an empty cascade, and the comparison would then
        // say nothing about the integer stage.
        ASSERT_GT(ps->iNumBiquads, 0);
        converters.push_back(ps);
        plots.push_back(
            std::make_unique<PlotBiQuadSrc>(fIn, ps->ppfFilterNumerator, ps->ppfFilterDenominator, ps->iNumBiquads));
        references.push_back(
            referenceCascade(*plots.back(), ps->ppfFilterNumerator, ps->ppfFilterDenominator, ps->iNumBiquads, fIn));
    }
    const std::vector<SectionResponse> responses = referenceSections(references);
    ASSERT_EQ(responses.size(), plots.size());
    for (size_t k = 0; k < plots.size(); ++k)
    {
        SCOPED_TRACE(pfRates[k]);
        expectMatches(*plots[k], responses[k], pfRates[k]);
    }
    // The plots were built from coefficient arrays that belong to the converters, so they are
    // destroyed first, then the converters, and the memory management last.
    plots.clear();
    for (tTovixAlgCoreCommonSamplerateconV2* ps : converters)
        TovixAlgCoreCommonSamplerateconV2Free(ps);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}
