// Analysis tab, offscreen, after a loopback measurement of three pairs:
// the combo boxes list the pairs measured (numbered within their kind from
// 0) even when the selection changed since; each view shows the module's
// results: the response itself, its DFT magnitude in dB against a
// double-precision DFT, the smoothed powers in dB, and the error matrix.

#include "measrec_fixture.h"

#include <QDoubleSpinBox>
#include <QRadioButton>
#include <qwt_plot_spectrogram.h>
#include <qwt_raster_data.h>

#include <cmath>
#include <complex>

#include "core/measrec/measrec_impres.h"
#include "gui/measrec/measrec_meas_impres.h"
#include "gui/measrec/measrec_meas_impres_ana.h"
#include "gui/measrec/measrec_meas_tab.h"
#include "measrec_impres_loop.h"
#include "plotter/static_plot_matrix.h"
#include "plotter/static_plot_vector.h"

namespace gui_measrec_measrec_meas_impres_ana_test {

namespace
{
using namespace measrec_test;

class ImpresAnalysis : public MeasrecTabs
{
protected:
    void measure()
    {
        std::snprintf(meas, sizeof meas, "%smeas/", folder.c_str());
        QDir().mkpath(QString::fromUtf8(meas));
        globals->g.pcMeasurementsPath = meas;
        makeTop("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\nMeasureImpulseResponseStdLsp0ToAuxMic1 = true\r\n"
                "MeasureImpulseResponseAuxLsp2ToAuxMic1 = true\r\nMeasurementImpulseComplexityEnabled = false\r\n");
        tabs.reset(new TabAlgoStructureTovixMeasrec(core.get(), nullptr));
        page = tabs->measurementsPage();
        ASSERT_NE(page, nullptr);
        tab = page->impresPage();
        ana = page->analysisPage();
        ASSERT_NE(ana, nullptr);
        m = tab->module();
        EXPECT_FALSE(ana->hasResults());
        EXPECT_FALSE(ana->controlGroup()->isEnabled());
        ImpresLoop loop(core->psMeasrec, 1, 1, 2, 1);
        tabs->startProcessing();
        tab->startMeasurement();
        loop.frame();
        for (int n = 0; TovixAlgCoreFlagLoad(&m->bRunning) && n < 3000; ++n)
            loop.frame();
        ASSERT_EQ(m->bRunning, 0);
        tabs->handleUpdateRequest("Meas.Impres");
        ASSERT_TRUE(ana->hasResults());
    }
    char meas[300];
    TabAlgoStructureTovixMeasrecMeas* page = nullptr;
    TabAlgoStructureTovixMeasrecMeasImpres* tab = nullptr;
    TabAlgoStructureTovixMeasrecMeasImpresAna* ana = nullptr;
    tTovixAlgCoreMeasrecMeasImpres* m = nullptr;
};

QStringList items(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// The combos keep to the measured pairs after the grid changed; the real
// indexes map back over all loudspeakers and microphones.
TEST_F(ImpresAnalysis, CombosListTheMeasuredPairs)
{
    measure();
    tab->selectAll(true);  // a later selection does not enter the combos
    ana->updateAfterNewMeasurement();
    IRSelection* r = ana->selection(1);
    EXPECT_EQ(items(r->speakerBox()), QStringList({"Loudspeaker 0", "Aux Loudspeaker 0"}));
    EXPECT_EQ(items(r->micBox()), QStringList({"Microphone 0", "Aux Microphone 0"}));
    EXPECT_EQ(r->getRealIdxSpeaker(), 0);
    r->micBox()->setCurrentIndex(1);
    EXPECT_EQ(r->getRealIdxMic(), 1);
    r->speakerBox()->setCurrentIndex(1);
    r->updateComboBoxMic();
    EXPECT_EQ(items(r->micBox()), QStringList({"Aux Microphone 0"}));
    EXPECT_EQ(r->getRealIdxSpeaker(), 2);
    EXPECT_EQ(r->getRealIdxMic(), 1);
    // Pairs not measured stay at a ratio of 1 (0 dB in the matrix).
    EXPECT_EQ(m->ppfFinalError[1][0], 1.0f);
    EXPECT_LE(10.0 * std::log10(m->ppfFinalError[2][1]), m->fMeasurementError + 0.5);
}

// Row 0 is on (loudspeaker 0 to microphone 0) with an offset, row 1 on the
// auxiliary loudspeaker: the impulse-response view shows the response from
// index N-1 plus the offset; the frequency view 20 log10 of the DFT
// magnitude at k fs / (2L) over L = iIrLength - N + 1 samples, checked
// against a double-precision DFT to 0.05 dB where the magnitude is within
// 40 dB of its peak (the plot's phase is accumulated in float: about 5e-4
// rad at the last sample); the error view the stored powers as
// 10 log10(P + 1e-15) with both curves; the matrix view hides the curves.
TEST_F(ImpresAnalysis, ViewsShowTheResults)
{
    measure();
    IRSelection* r0 = ana->selection(0);
    IRSelection* r1 = ana->selection(1);
    r0->offsetBox()->setValue(0.25);
    r1->onBox()->setChecked(true);
    r1->speakerBox()->setCurrentIndex(1);
    r1->updateComboBoxMic();
    TovixStaticPlotVector* plot = ana->curvePlot();
    const int N = m->iFftLength;
    const int L = m->iIrLength - N;
    const float* ir = m->ppfImpulseResponse[0];
    EXPECT_NEAR(ir[N - 1], ImpresLoop::gain(0, 0), 0.02f);

    ana->modeButton(0)->click();
    EXPECT_EQ(ana->getPlotMode(), 0);
    EXPECT_FALSE(plot->isHidden());
    EXPECT_TRUE(ana->matrixPlot()->isHidden());
    EXPECT_TRUE(plot->curveIsVisible(0));
    EXPECT_FALSE(plot->curveIsVisible(1));
    EXPECT_TRUE(plot->curveIsVisible(2));
    EXPECT_FALSE(plot->curveIsVisible(4));
    EXPECT_EQ(plot->getDataLabel(0), "Loudspeaker 0 to microphone 0");
    EXPECT_EQ(plot->getDataLabel(2), "Aux loudspeaker 0 to aux microphone 0");
    for (int n = 0; n < L; n += 97)
        ASSERT_NEAR(plot->getYDataOfCurve(0, n), ir[N - 1 + n] + 0.25f, 1e-6f) << n;

    ana->modeButton(1)->click();
    const int B = L + 1;
    double dPeak = 0.0;
    std::vector<double> ref(static_cast<size_t>(B));
    for (int k = 0; k < B; ++k)
    {
        std::complex<double> s = 0.0;
        for (int n = 0; n < B; ++n)
            s += double(ir[N - 1 + n]) * std::polar(1.0, -M_PI * k * n / B);
        ref[size_t(k)] = std::abs(s);
        dPeak = std::max(dPeak, ref[size_t(k)]);
    }
    int iChecked = 0;
    for (int k = 0; k < B; k += 13)
        if (ref[size_t(k)] > dPeak * 0.01)
        {
            ASSERT_NEAR(plot->getYDataOfCurve(0, k), 20.0 * std::log10(ref[size_t(k)]) + 0.25, 0.05) << k;
            ++iChecked;
        }
    EXPECT_GT(iChecked, B / 13 / 2);

    ana->modeButton(2)->click();
    EXPECT_TRUE(plot->curveIsVisible(0));
    EXPECT_TRUE(plot->curveIsVisible(1));
    EXPECT_EQ(plot->getDataLabel(0), "Loudspeaker 0 to microphone 0: Microphone power ");
    EXPECT_EQ(plot->getDataLabel(1), "Loudspeaker 0 to microphone 0: Error power");
    for (int n = 0; n < m->iMaxFrames; n += 7)
    {
        ASSERT_NEAR(plot->getYDataOfCurve(0, n), 10.0 * std::log10(m->ppfPowerIn[0][n] + 1e-15) + 0.25, 1e-3) << n;
        ASSERT_NEAR(plot->getYDataOfCurve(1, n), 10.0 * std::log10(m->ppfPowerError[0][n] + 1e-15) + 0.25, 1e-3)
            << n;
    }
    // Frames after a pair's end stay 0 and do not pull the range down.
    EXPECT_EQ(m->ppfPowerIn[0][m->iMaxFrames - 1], 0.0f);
    EXPECT_GT(ana->pMin(), -150.0f);
    EXPECT_GE(ana->pMin(), ana->pMax() - 60.0f);

    r1->onBox()->setChecked(false);
    EXPECT_FALSE(plot->curveIsVisible(2));
    EXPECT_FALSE(plot->curveIsVisible(3));

    ana->modeButton(3)->click();
    EXPECT_TRUE(plot->isHidden());
    EXPECT_FALSE(ana->matrixPlot()->isHidden());
    EXPECT_EQ(ana->matrixPlot()->getZMin(), m->fMeasurementError);
    // Cell (loudspeaker 2, microphone 1) in dB (10 log10), from the tab's
    // copy: a new start, which resets the module's matrix, leaves it.
    const QwtRasterData* d = ana->matrixPlot()->spectrogram()->data();
    const double dReached = 10.0 * std::log10(double(m->ppfFinalError[2][1]));
    EXPECT_NEAR(d->value(1.0, 2.0), dReached, 1e-3);
    EXPECT_NEAR(d->value(0.0, 1.0), 0.0, 1e-6);  // not measured
    ASSERT_EQ(TovixAlgCoreMeasrecMeasImpresStart(m), 0);
    TovixAlgCoreMeasrecMeasImpresCloseLog(m);
    EXPECT_EQ(m->ppfFinalError[2][1], 1.0f);
    EXPECT_NEAR(d->value(1.0, 2.0), dReached, 1e-3);
}

}  // namespace

}  // namespace gui_measrec_measrec_meas_impres_ana_test
