// Frequency shift tab offscreen: the derived whole-bin shifts, bin edges and
// phase steps of edited bands against their closed forms (512-point FFT at
// 16 kHz), the neighbouring limit boxes, the curves (at most four, any
// channel), and edits while a processing thread shifts (ThreadSanitizer).

#include "gui/common/freqshift.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/freqshiftbasic.h"
#include "estimators_gui_fixture.h"
#include "plotter/static_plot_vector.h"

namespace gui_common_freqshift_test {

namespace
{

const int kN = 512;
const int kK = kN / 2 + 1;
const float kFs = 16000.0f;
const int kR = 64;

class FrequencyShiftTab : public EstimatorsGui
{
protected:
    tTovixAlgCoreCommonFreqshiftbasic* make(int iChannels, const QString& text)
    {
        tTovixAlgCoreConfig* psConfig = load(text);
        tTovixAlgCoreCommonFreqshiftbasic* ps = TovixAlgCoreCommonFreqshiftbasicInit(
            psConfig, "", psRoot, psRootProfiler, iChannels, kN, kK, kFs, kR);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Snapshot of every derived word of the module.
std::vector<double> words(const tTovixAlgCoreCommonFreqshiftbasic* ps)
{
    std::vector<double> v;
    for (int c = 0; c < ps->iNumChannels; ++c)
        for (int s = 0; s < ps->iNumPMShiftSubbands; ++s)
        {
            v.push_back(ps->ppfPMShiftCenter[c][s]);
            v.push_back(ps->ppfPMShiftFreqLimit[c][s]);
            v.push_back(ps->ppiPMShiftFreqLimitSbb[c][s + 1]);
            v.push_back(ps->ppiIntegerShift[c][s]);
            v.push_back(ps->ppccModTermUpdate[c][s].re);
            v.push_back(ps->ppccModTermUpdate[c][s].im);
        }
    return v;
}

}  // namespace

TEST_F(FrequencyShiftTab, EditsDeriveShiftsEdgesAndPhaseSteps)
{
    tTovixAlgCoreCommonFreqshiftbasic* ps = make(2, QStringLiteral(
        "FreqShiftNumPMShiftSubbands = 3\r\nFreqShiftPMShiftCenterChan1PMSbb2 = 12.5\r\n"));
    ASSERT_NE(ps, nullptr);
    const std::vector<double> before = words(ps);
    {
        TabAlgoStructureTovixCommonFrequencyshift tab(ps, nullptr, nullptr);
        EXPECT_EQ(words(ps), before);  // building writes nothing
        ASSERT_EQ(tab.phaseControlCount(), 6);
        EXPECT_DOUBLE_EQ(tab.phaseControl(5)->shiftBox()->value(), 12.5);
        EXPECT_EQ(tab.bypassCheck()->isChecked(), false);
        tab.bypassCheck()->click();
        EXPECT_EQ(ps->bBypass, 1);

        // Shifts: whole bins = shift x N / fs rounded half away from zero;
        // the phase step turns by 2 pi shift R / fs per frame.  The slot
        // takes any value (the box shows two decimals: -15.625 would show
        // as -15.63).
        struct Shift
        {
            double hz;
            int bins;
        };
        const Shift shifts[] = {{2.5, 0}, {-15.625, -1}, {15.625, 1}, {0.0, 0}, {-46.875, -2}, {1000.0, 32}};
        WidgetPhasemodControlBasic2* pControl = tab.phaseControl(4);  // channel 1, band 1
        for (const Shift& c : shifts)
        {
            SCOPED_TRACE(c.hz);
            pControl->readSpinBoxPMCenter(c.hz);
            EXPECT_EQ(ps->ppiIntegerShift[1][1], c.bins);
            EXPECT_FLOAT_EQ(ps->ppfPMShiftCenter[1][1], static_cast<float>(c.hz));
            const double dPhase = 2.0 * M_PI * c.hz * kR / kFs;
            EXPECT_NEAR(ps->ppccModTermUpdate[1][1].re, std::cos(dPhase), 1e-7);
            EXPECT_NEAR(ps->ppccModTermUpdate[1][1].im, std::sin(dPhase), 1e-7);
            EXPECT_EQ(ps->ppcModTerm[1][1].re, ps->ppccModTermUpdate[1][1].re);
            EXPECT_EQ(ps->ppcModTerm[1][1].im, ps->ppccModTermUpdate[1][1].im);
        }
        pControl->shiftBox()->setValue(2.5);
        EXPECT_EQ(ps->ppiIntegerShift[1][1], 0);
        EXPECT_FLOAT_EQ(ps->ppfPMShiftCenter[1][1], 2.5f);
        pControl->shiftBox()->setValue(0.0);
        EXPECT_EQ(ps->ppccModTermUpdate[1][1].re, 1.0f);
        EXPECT_EQ(ps->ppccModTermUpdate[1][1].im, 0.0f);

        // Limits: the edge is the first bin at or above (N + 2) x limit / fs;
        // half the sample rate maps to the bin count.
        WidgetPhasemodControlBasic2* pLast = tab.phaseControl(2);  // channel 0, band 2
        pLast->limitBox()->setValue(kFs / 2);
        EXPECT_EQ(ps->ppiPMShiftFreqLimitSbb[0][3], kK);
        WidgetPhasemodControlBasic2* pMiddle = tab.phaseControl(1);  // channel 0, band 1
        struct Limit
        {
            double hz;
            int edge;
        };
        const Limit limits[] = {{3000.0, 97}, {3112.5, 100}, {3100.0, 100}};
        for (const Limit& c : limits)
        {
            SCOPED_TRACE(c.hz);
            pMiddle->limitBox()->setValue(c.hz);
            EXPECT_DOUBLE_EQ(pMiddle->limitBox()->value(), c.hz);
            EXPECT_EQ(ps->ppiPMShiftFreqLimitSbb[0][2],
                      static_cast<int>(std::ceil((kN + 2) * c.hz / kFs)));
            EXPECT_EQ(ps->ppiPMShiftFreqLimitSbb[0][2], c.edge);
            // The neighbours' boxes follow; band 0 still starts at 0.
            EXPECT_DOUBLE_EQ(tab.phaseControl(0)->limitBox()->maximum(), c.hz);
            EXPECT_DOUBLE_EQ(tab.phaseControl(2)->limitBox()->minimum(), c.hz);
            EXPECT_DOUBLE_EQ(tab.phaseControl(0)->limitBox()->minimum(), 0.0);
        }
        // Every band's box is bounded by its neighbours from the start, also
        // the one before the last (whose upper bound is the last band's limit).
        EXPECT_DOUBLE_EQ(tab.phaseControl(4)->limitBox()->maximum(), ps->ppfPMShiftFreqLimit[1][2]);
        EXPECT_DOUBLE_EQ(tab.phaseControl(5)->limitBox()->maximum(), ps->fMaxFreq);
        EXPECT_NEAR(tab.phaseControl(5)->limitBox()->singleStep(), kFs / kN, 1e-6);
    }
    EXPECT_EQ(TovixAlgCoreCommonFreqshiftbasicFree(ps), 0);
}

// Six channels plot four curves showing channels 0 to 3; a curve follows its
// channel choice and its check box, and shows each band's shift over its bins.
TEST_F(FrequencyShiftTab, CurvesShowTheShiftOverFrequency)
{
    tTovixAlgCoreCommonFreqshiftbasic* ps = make(6, QStringLiteral(
        "FreqShiftNumPMShiftSubbands = 2\r\nFreqShiftPMShiftCenterChan5PMSbb0 = -7.5\r\n"
        "FreqShiftPMShiftCenterChan5PMSbb1 = 20\r\nFreqShiftPMShiftFreqLimitChan5PMSbb0 = 1000\r\n"
        "FreqShiftPMShiftFreqLimitChan5PMSbb1 = 6000\r\n"));
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonFrequencyshift tab(ps, nullptr, nullptr);
        ASSERT_EQ(tab.numCurves(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(tab.plotControl(i)->channelBox()->currentIndex(), i);
            EXPECT_EQ(tab.plotControl(i)->channelBox()->count(), 6);
            EXPECT_TRUE(tab.plot()->curveIsVisible(i));
        }
        WidgetPlotControlBasic2* pRow = tab.plotControl(2);
        pRow->channelBox()->setCurrentIndex(5);
        emit pRow->channelBox()->activated(5);
        const int iEdge1 = ps->ppiPMShiftFreqLimitSbb[5][1], iEdge2 = ps->ppiPMShiftFreqLimitSbb[5][2];
        EXPECT_EQ(iEdge1, static_cast<int>(std::ceil((kN + 2) * 1000.0 / kFs)));
        for (int k = 0; k < kK; ++k)
        {
            const float fExpected = k < iEdge1 ? -7.5f : (k < iEdge2 ? 20.0f : 0.0f);
            ASSERT_EQ(tab.plot()->getYDataOfCurve(2, k), fExpected) << k;
        }
        pRow->curveCheck()->click();
        EXPECT_FALSE(tab.plot()->curveIsVisible(2));
        EXPECT_TRUE(tab.plot()->curveIsVisible(1));
        pRow->curveCheck()->click();
        EXPECT_TRUE(tab.plot()->curveIsVisible(2));
    }
    EXPECT_EQ(TovixAlgCoreCommonFreqshiftbasicFree(ps), 0);
}

// Edits from the tab while a processing thread shifts frame by frame (run
// under ThreadSanitizer): every output stays finite.
TEST_F(FrequencyShiftTab, EditsWhileAThreadShifts)
{
    tTovixAlgCoreCommonFreqshiftbasic* ps = make(1, QStringLiteral("FreqShiftNumPMShiftSubbands = 3\r\n"));
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonFrequencyshift tab(ps, nullptr, nullptr);
        std::atomic<bool> bStop{false}, bFinite{true};
        std::atomic<int> iFrames{0};
        std::thread worker([&] {
            std::vector<tTovixAlgCoreComplex> in(kK, tTovixAlgCoreComplex{0.5f, -0.25f}), out(kK);
            tTovixAlgCoreComplex* pcIn = in.data();
            tTovixAlgCoreComplex* pcOut = out.data();
            while (!bStop.load())
            {
                TovixAlgCoreCommonFreqshiftbasicProcess(ps, &pcIn, &pcOut);
                for (const tTovixAlgCoreComplex& c : out)
                    if (!std::isfinite(c.re) || !std::isfinite(c.im))
                        bFinite = false;
                iFrames.fetch_add(1);
            }
        });
        for (int k = 0; k < 12; ++k)
        {
            const int iTarget = iFrames.load() + 2;
            tab.phaseControl(k % 3)->shiftBox()->setValue(-300.0 + 55.5 * k);
            tab.phaseControl(1)->limitBox()->setValue(1000.0 + 250.0 * k);
            EXPECT_TRUE(QTest::qWaitFor([&] { return iFrames.load() >= iTarget; }, 5000));
        }
        bStop = true;
        worker.join();
        EXPECT_TRUE(bFinite.load());
    }
    EXPECT_EQ(TovixAlgCoreCommonFreqshiftbasicFree(ps), 0);
}

}  // namespace gui_common_freqshift_test
