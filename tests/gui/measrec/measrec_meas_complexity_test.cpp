// Complexity tab, offscreen: its buttons set the request bytes that the
// measurements module serves, and its controls write the module's fields;
// a frame of the module then runs with them.

#include "measrec_fixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>

#include "core/common/fir_convolution.h"
#include "core/measrec/measrec_complexity.h"
#include "gui/measrec/measrec_meas_complexity.h"

namespace gui_measrec_measrec_meas_complexity_test {

namespace
{
using namespace measrec_test;

// Stopped processing: both buttons off.  Start and Stop clicked while
// processing runs: the requests, served by a frame of the module, move the
// measurement; stopping processing asks it to stop.
TEST_F(MeasrecTabs, ComplexityButtonsSetTheRequestsTheModuleServes)
{
    makeTop();
    tTovixAlgCoreMeasrecMeasComplexity* c = core->psMeasrec->psMeas->psComplexity;
    ASSERT_NE(c, nullptr);
    TabAlgoStructureTovixMeasrecMeasComplexity tab(c, nullptr);
    EXPECT_FALSE(tab.startButton()->isEnabled());
    EXPECT_FALSE(tab.stopButton()->isEnabled());
    tab.startProcessing();
    EXPECT_TRUE(tab.startButton()->isEnabled());
    EXPECT_EQ(c->bStartRequest, 0);
    QTest::mouseClick(tab.startButton(), Qt::LeftButton);
    EXPECT_EQ(c->bStartRequest, 1);
    EXPECT_FALSE(tab.startButton()->isEnabled());
    EXPECT_TRUE(tab.stopButton()->isEnabled());
    TovixAlgCoreMeasrecProcess(core->psMeasrec);
    EXPECT_EQ(c->bRunning, 1);
    EXPECT_EQ(c->psProfilerFFT->iCallCount, 1);
    QTest::mouseClick(tab.stopButton(), Qt::LeftButton);
    EXPECT_EQ(c->bStopRequest, 1);
    EXPECT_TRUE(tab.startButton()->isEnabled());
    EXPECT_FALSE(tab.stopButton()->isEnabled());
    TovixAlgCoreMeasrecProcess(core->psMeasrec);
    EXPECT_EQ(c->bRunning, 0);
    EXPECT_EQ(c->psProfilerFFT->iCallCount, 1);

    // Automatic start: processing starts the measurement at once.
    tab.automaticBox()->click();
    EXPECT_EQ(c->bStartAutomatically, 1);
    tab.stopProcessing();
    EXPECT_FALSE(tab.startButton()->isEnabled());
    tab.startProcessing();
    EXPECT_EQ(c->bStartRequest, 1);
    EXPECT_TRUE(tab.stopButton()->isEnabled());
    tab.stopProcessing();
    EXPECT_EQ(c->bStartRequest, 0);
    EXPECT_EQ(c->bStopRequest, 1);
    EXPECT_FALSE(tab.startButton()->isEnabled());
    EXPECT_FALSE(tab.stopButton()->isEnabled());
}

// Each control writes its field; cycle counts cannot exceed the maximum,
// the order not the allocated taps, and the order changes the filter's used
// length but not the value the INI writer keeps.
TEST_F(MeasrecTabs, ComplexityControlsWriteTheirFields)
{
    makeTop();
    tTovixAlgCoreMeasrecMeasComplexity* c = core->psMeasrec->psMeas->psComplexity;
    ASSERT_NE(c, nullptr);
    TabAlgoStructureTovixMeasrecMeasComplexity tab(c, nullptr);
    const struct
    {
        int row;
        const T_INT* field;
    } rows[] = {{0, &c->iNumCyclesDIV}, {1, &c->iNumCyclesFFT}, {2, &c->iNumCyclesFIR}, {3, &c->iNumCyclesISQRT}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(int(tab.cyclesBox(r.row)->value()), *r.field);
        tab.cyclesBox(r.row)->setValue(7);
        EXPECT_EQ(*r.field, 7);
        tab.cyclesBox(r.row)->setValue(c->iNumCyclesMax + 50);
        EXPECT_EQ(*r.field, c->iNumCyclesMax);
    }
    tab.modeFFTBox()->setCurrentIndex(0);
    EXPECT_EQ(c->iModeFFT, 0);
    tab.modeISQRTBox()->setCurrentIndex(2);
    EXPECT_EQ(c->iModeISQRT, 2);
    const QList<QCheckBox*> boxes = tab.findChildren<QCheckBox*>();
    const struct
    {
        const char* text;
        const T_BOOL* field;
    } checks[] = {{"Division", &c->bActiveDIV},
                  {"Fast Fourier transform", &c->bActiveFFT},
                  {"FIR filter", &c->bActiveFIR},
                  {"Inverse square root", &c->bActiveISQRT}};
    for (const auto& k : checks)
    {
        SCOPED_TRACE(k.text);
        QCheckBox* b = nullptr;
        for (QCheckBox* x : boxes)
            if (x->text() == QLatin1String(k.text))
                b = x;
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isChecked());
        b->click();
        EXPECT_EQ(*k.field, 0);
    }
    EXPECT_EQ(tab.orderBox()->maximum(), c->iNumTapsFIRMax);
    tab.orderBox()->setValue(12);
    EXPECT_EQ(c->psFir->iFilterOrder, 12);
    tab.orderBox()->setValue(100);
    EXPECT_EQ(c->psFir->iFilterOrder, c->iNumTapsFIRMax);
    EXPECT_EQ(c->iNumTapsFIR, 31);
}

}  // namespace

}  // namespace gui_measrec_measrec_meas_complexity_test
