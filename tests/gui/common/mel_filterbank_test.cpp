// The mel filterbank tab: its two numbers, the bands alternating between the
// even and the odd curve with exactly the weights the filterbank uses, and
// the scalings of both axes.

#include "gui/common/mel_filterbank.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>

#include <qwt_plot_curve.h>
#include <qwt_scale_engine.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/common/mel_filterbank.h"
#include "core/runtime/memman.h"
#include "plotter/static_plot_vector.h"

namespace gui_common_mel_filterbank_test {

namespace
{

// A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use psRoot without
// checking it again.
class MelFilterbankTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override { EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0); }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
};

// Returns a snapshot of the curve's samples. A change of scaling gives the curve new values, so
// the points have to be fetched again after each one.
std::vector<QPointF> points(const TovixStaticPlotVector* pPlot, int iCurve)
{
    std::vector<QPointF> p;
    const QwtSeriesData<QPointF>* pData = pPlot->curve(iCurve)->data();
    for (size_t i = 0; i < pData->size(); ++i)
        p.push_back(pData->sample(i));
    return p;
}

// Qwt hands out the axis engine as a base class pointer; the cast gives null for any engine that
// is not logarithmic, such as the linear one.
bool logarithmic(const TovixStaticPlotVector* pPlot, int iAxis)
{
    return dynamic_cast<const QwtLogScaleEngine*>(pPlot->axisScaleEngine(iAxis)) != nullptr;
}

}  // namespace

TEST_F(MelFilterbankTab, BandsAlternateBetweenTheCurvesWithTheWeightsInUse)
{
    struct Case
    {
        int iBins, iBands;
        float fMax, fs;
    };
    // The second case ends its bands at 20000 Hz, below half its sampling rate (24000 Hz); the
    // other two end exactly there. Three bands put bands 0 and 2 on the even curve and band 1
    // alone on the odd one.
    const Case cases[] = {{257, 24, 8000.0f, 16000.0f}, {513, 40, 20000.0f, 48000.0f}, {129, 3, 4000.0f, 8000.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iBands);
        tTovixAlgCoreCommonMelFilterbank* ps = TovixAlgCoreCommonMelFilterbankInit(psRoot, c.iBins, c.iBands, c.fMax);
        ASSERT_NE(ps, nullptr);
        auto tab = std::make_unique<TabAlgoStructureTovixCommonMelFB>(ps, c.fs, nullptr, nullptr);
        tab->resize(1000, 600);
        tab->show();
        EXPECT_EQ(tab->bandsLabel()->text(), QStringLiteral("Number of Mel bands: %1").arg(c.iBands));
        EXPECT_EQ(tab->binsLabel()->text(), QStringLiteral("Number of sub bands: %1").arg(c.iBins));
        EXPECT_EQ(tab->plot()->getDataLabel(0), "Even melbands");
        EXPECT_EQ(tab->plot()->getDataLabel(1), "Odd melbands");
        EXPECT_EQ(tab->plot()->axisTitle(QwtPlot::xBottom).text(), "Frequency in Hz");

        // What the filterbank computes with, band by band: its first
        // length - 1 weights from its first bin on.
        const int K = c.iBins;
        // Index 0 collects the even bands, index 1 the odd ones. Bins that no band of that parity
        // touches stay 0, and the curve has to show them as 0 too.
        std::vector<double> expected[2] = {std::vector<double>(K, 0.0), std::vector<double>(K, 0.0)};
        for (int i = 0; i < c.iBands; ++i)
        {
            std::vector<T_FLOAT> unit(K, 0.0f), bands(c.iBands, 0.0f);
            for (int k = 0; k < K; ++k)
            {
                // Bin k's contribution to band i is the weight the process uses.
                unit.assign(K, 0.0f);
                unit[k] = 1.0f;
                TovixAlgCoreCommonMelFilterbankProcess(ps, unit.data(), bands.data());
                // Zero results must not be stored: band 2 gives 0 at the bins of band 0, and
                // writing that would wipe the weights already collected there.
                if (bands[i] != 0.0f)
                {
                    // Bands of one parity never share a bin.
                    EXPECT_EQ(expected[i % 2][k], 0.0) << "band " << i << " bin " << k;
                    // Widening float to double is exact, which allows the strict comparison with
                    // the curve's y values below.
                    expected[i % 2][k] = bands[i];
                }
            }
        }
        for (int iCurve = 0; iCurve < 2; ++iCurve)
        {
            const std::vector<QPointF> p = points(tab->plot(), iCurve);
            ASSERT_EQ(p.size(), static_cast<size_t>(K));
            for (int k = 0; k < K; ++k)
            {
                // The last point stays one step below half the sampling rate: with 257 bins at
                // 16000 Hz, bin 256 lies at 8000 * 256 / 257 = 7968.87 Hz.
                EXPECT_NEAR(p[k].x(), 0.5 * c.fs * k / K, 1e-3) << k;
                EXPECT_EQ(p[k].y(), expected[iCurve][k]) << "curve " << iCurve << " bin " << k;
            }
        }
        // Band 0 is drawn even, band 1 odd (where they exist).
        EXPECT_GT(points(tab->plot(), 0)[ps->piMelBandEdges[0] + 1].y(), 0.0);
        if (c.iBands > 1)
        {
            // First bin plus half the length lands inside band 1, away from its edges where the
            // weights are small.
            const int iPeak1 = ps->piMelBandEdges[1] + ps->piMelBandLengths[1] / 2;
            EXPECT_GT(points(tab->plot(), 1)[iPeak1].y(), 0.0);
        }

        // Opened: logarithmic frequencies from 100 Hz, linear self-scaling
        // amplitudes.
        EXPECT_EQ(tab->frequencyScalingBox()->currentText(), "Logarithmic");
        EXPECT_EQ(tab->amplitudeScalingBox()->currentText(), "Linear");
        EXPECT_TRUE(logarithmic(tab->plot(), QwtPlot::xBottom));
        // A logarithmic axis cannot start at 0, so bin 0 at 0 Hz falls outside the visible range
        // although the curve still contains it.
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 100.0);
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 0.5 * c.fs);
        EXPECT_TRUE(tab->plot()->axisAutoScale(QwtPlot::yLeft));
        EXPECT_EQ(tab->plot()->axisTitle(QwtPlot::yLeft).text(), "Amplitude");

#ifdef TOVIX_REVIEW_DIR
    // Saving a picture does not create folders, so the directory has to exist first. The grab
    // comes before any scaling is changed and shows the tab as opened.
    QDir().mkpath(TOVIX_REVIEW_DIR);
    EXPECT_TRUE(tab->grab().save(QString(TOVIX_REVIEW_DIR) + "/mel_filterbank_tab.png"));
#endif
        // dB: the zeros between the bands of a curve lie far below -40 dB.
        tab->amplitudeScalingBox()->setCurrentIndex(1);
        EXPECT_EQ(tab->plot()->axisTitle(QwtPlot::yLeft).text(), "Amplitude in dB");
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::yLeft).lowerBound(), -40.0);
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::yLeft).upperBound(), 5.0);
        for (int iCurve = 0; iCurve < 2; ++iCurve)
        {
            const std::vector<QPointF> p = points(tab->plot(), iCurve);
            // The added 1e-15 keeps the logarithm finite: a weight of 0 becomes -300 dB, a weight
            // of 1 stays at 0 dB.
            for (int k = 0; k < K; ++k)
                EXPECT_NEAR(p[k].y(), 20.0 * std::log10(expected[iCurve][k] + 1e-15), 1e-3)
                    << "curve " << iCurve << " bin " << k;
        }

        // Only the frequency axis changes here; being linear, it can start at 0 Hz.
        tab->frequencyScalingBox()->setCurrentIndex(0);
        EXPECT_FALSE(logarithmic(tab->plot(), QwtPlot::xBottom));
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0);
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 0.5 * c.fs);
        // The tab was built on ps and would otherwise live until the end of the loop body, past
        // the release of the filterbank.
        tab.reset();
        EXPECT_EQ(TovixAlgCoreCommonMelFilterbankFree(ps), 0);
    }
}

}  // namespace gui_common_mel_filterbank_test
