// Impulse-response tab, offscreen: its spin boxes show the module's values
// and write the fields the next start takes over, the selection grid keeps
// headers, "All", the selection and the title consistent, and its buttons
// follow the measurement that the module runs (frames of the measurements
// module in a loopback; the jobs run at once, there is no pool).

#include "measrec_fixture.h"

#include <QDoubleSpinBox>
#include <QScrollArea>

#include <cmath>
#include <vector>

#include "core/measrec/measrec_impres.h"
#include "core/measrec/measrec_meas.h"
#include "gui/measrec/measrec_meas_impres.h"
#include "gui/measrec/measrec_meas_impres_ana.h"
#include "gui/measrec/measrec_meas_tab.h"
#include "measrec_impres_loop.h"

namespace gui_measrec_measrec_meas_impres_test {

namespace
{
using namespace measrec_test;

// At 44.1 kHz and R = 64 without keys: 50 ms, -30 dB, 800 ms (551 frames),
// -30 dB and 0.7; the duration's lower limit is the minimum pair length
// (275 frames = 399 ms); the analysis plot needs 2000 ms + N = 88456 points.
// Building the tab writes nothing.
TEST_F(MeasrecTabs, ImpresSpinBoxesShowTheModulesValues)
{
    makeTop(nullptr, 44100.0f);
    tTovixAlgCoreMeasrecMeasImpres* m = core->psMeasrec->psMeas->psImpres;
    ASSERT_NE(m, nullptr);
    TabAlgoStructureTovixMeasrecMeasImpres tab(core.get(), nullptr);
    EXPECT_EQ(tab.lengthBox()->value(), 50.0);
    EXPECT_EQ(tab.errorBox()->value(), -30.0);
    EXPECT_EQ(tab.durationBox()->value(), 800.0);
    EXPECT_EQ(m->iMaxFrames, 551);
    EXPECT_EQ(tab.noiseGainBox()->value(), -30.0);
    EXPECT_NEAR(tab.stepSizeBox()->value(), 0.7, 1e-6);
    EXPECT_EQ(tab.durationBox()->minimum(), 399.0);
    EXPECT_EQ(tab.getMaxPlotLength(), 88456);
    EXPECT_EQ(m->iIrLengthNext, 2456);
    EXPECT_EQ(m->iMaxFramesNext, 551);
    EXPECT_FALSE(tab.startButton()->isEnabled());
    EXPECT_FALSE(tab.stopButton()->isEnabled());
}

// Each spin box writes its value and the derived field (16 kHz, R = 64,
// N = 256): the length as trunc(ms * fs / 1000) + N and the duration as
// trunc(ms / R * fs / 1000) frames, taken over by the next start only;
// threshold and amplitude at once (10^(-dB/10); 10^(dB/20) / 0.5771).
TEST_F(MeasrecTabs, ImpresSpinBoxesWriteTheirFields)
{
    makeTop();
    tTovixAlgCoreMeasrecMeasImpres* m = core->psMeasrec->psMeas->psImpres;
    ASSERT_NE(m, nullptr);
    TabAlgoStructureTovixMeasrecMeasImpres tab(core.get(), nullptr);
    const int iIrLength = m->iIrLength;
    tab.lengthBox()->setValue(100);
    EXPECT_EQ(m->iImpulseResponseDuration, 100);
    EXPECT_EQ(m->iIrLengthNext, 100 * 16 + 256);
    EXPECT_EQ(m->iIrLength, iIrLength);
    tab.errorBox()->setValue(-20);
    EXPECT_EQ(m->fMeasurementError, -20.0f);
    EXPECT_NEAR(m->fErrorThreshold, 100.0f, 1e-4f);
    tab.durationBox()->setValue(1000);
    EXPECT_EQ(m->fMaxMeasurementDuration, 1000.0f);
    EXPECT_EQ(m->iMaxFramesNext, 250);
    tab.noiseGainBox()->setValue(-20);
    EXPECT_EQ(m->fNoiseGeneratorGain, -20.0f);
    EXPECT_NEAR(m->fNoiseAmplitude, 0.1f / 0.5771f, 1e-6f);
    tab.stepSizeBox()->setValue(0.5);
    EXPECT_NEAR(m->fStepSize, 0.5f, 1e-6f);

    // The next start takes the lengths over.
    ASSERT_EQ(TovixAlgCoreMeasrecMeasImpresStart(m), 0);
    EXPECT_EQ(m->iIrLength, 1856);
    EXPECT_EQ(m->iMaxFrames, 250);
    EXPECT_EQ(m->iNumPartitions, 29);
    TovixAlgCoreMeasrecMeasImpresCloseLog(m);
}

// Headers are numbered within their kind from 1; clicking a header selects
// or clears its row or column (an unchecked or partial one selects); "All",
// the headers, the module's selection and the title follow every click.
TEST_F(MeasrecTabs, ImpresSelectionGridKeepsHeadersAndTitleInStep)
{
    makeTop();
    tTovixAlgCoreMeasrecMeasImpres* m = core->psMeasrec->psMeas->psImpres;
    ASSERT_NE(m, nullptr);
    TabAlgoStructureTovixMeasrecMeasImpres tab(core.get(), nullptr);
    EXPECT_EQ(tab.box(0, 0), nullptr);
    const char* const lsp[] = {"Std Lsp 1", "Std Lsp 2", "Aux Lsp 1"};
    const char* const mic[] = {"Std Mic 1", "Aux Mic 1"};
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(tab.box(i, 0)->text(), lsp[i - 1]);
    for (int j = 1; j <= 2; ++j)
        EXPECT_EQ(tab.box(0, j)->text(), mic[j - 1]);
    EXPECT_EQ(tab.selectionGroup()->title(), "Impulse response selection");
    EXPECT_EQ(tab.allBox()->checkState(), Qt::Unchecked);

    auto selected = [&]() {
        std::vector<int> v;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                v.push_back(m->ppbMeasureActive[i][j]);
        return v;
    };
    const struct
    {
        const char* what;
        int i, j;  // box clicked
        std::vector<int> selection;
        Qt::CheckState all, lsp1, mic1;
        const char* title;
    } steps[] = {
        {"aux loudspeaker header", 3, 0, {0, 0, 0, 0, 1, 1}, Qt::PartiallyChecked, Qt::Unchecked,
         Qt::PartiallyChecked, "Impulse response selection (2 selected, approx. measurement duration 1.60 s)"},
        {"one pair", 1, 1, {1, 0, 0, 0, 1, 1}, Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::PartiallyChecked,
         "Impulse response selection (3 selected, approx. measurement duration 2.40 s)"},
        {"partial microphone header", 0, 1, {1, 0, 1, 0, 1, 1}, Qt::PartiallyChecked, Qt::PartiallyChecked,
         Qt::Checked, "Impulse response selection (4 selected, approx. measurement duration 3.20 s)"},
        {"checked microphone header", 0, 1, {0, 0, 0, 0, 0, 1}, Qt::PartiallyChecked, Qt::Unchecked, Qt::Unchecked,
         "Impulse response selection (1 selected, approx. measurement duration 0.80 s)"},
        {"the last pair", 3, 2, {0, 0, 0, 0, 0, 0}, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked,
         "Impulse response selection"},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        tab.box(s.i, s.j)->click();
        EXPECT_EQ(selected(), s.selection);
        EXPECT_EQ(tab.allBox()->checkState(), s.all);
        EXPECT_EQ(tab.box(1, 0)->checkState(), s.lsp1);
        EXPECT_EQ(tab.box(0, 1)->checkState(), s.mic1);
        EXPECT_EQ(tab.selectionGroup()->title(), s.title);
    }
    tab.selectAll(true);
    EXPECT_EQ(selected(), std::vector<int>(6, 1));
    EXPECT_EQ(tab.allBox()->checkState(), Qt::Checked);
    EXPECT_EQ(tab.box(2, 0)->checkState(), Qt::Checked);
    tab.box(2, 2)->click();
    EXPECT_EQ(tab.box(2, 0)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(tab.box(0, 2)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(tab.allBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(m->ppbMeasureActive[1][1], 0);
    EXPECT_EQ(tab.selectionGroup()->title(),
              "Impulse response selection (5 selected, approx. measurement duration 4.00 s)");
}

// Start and Stop through the family tab: the request is served by the next
// frame; a refresh while the measurement runs changes nothing; the
// measurement ends by itself, and the refresh it posts restores the stopped
// look and hands the results to the analysis tab.  A Stop clicked during a
// run restores the buttons at once, the analysis tab waits for the refresh.
TEST_F(MeasrecTabs, ImpresButtonsFollowTheMeasurement)
{
    char meas[300];
    std::snprintf(meas, sizeof meas, "%smeas/", folder.c_str());
    QDir().mkpath(QString::fromUtf8(meas));
    globals->g.pcMeasurementsPath = meas;
    makeTop("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\nMeasureImpulseResponseAuxLsp2ToAuxMic1 = true\r\n"
            "MeasurementImpulseComplexityEnabled = false\r\n");
    tabs.reset(new TabAlgoStructureTovixMeasrec(core.get(), nullptr));
    TabAlgoStructureTovixMeasrecMeas* page = tabs->measurementsPage();
    ASSERT_NE(page, nullptr);
    TabAlgoStructureTovixMeasrecMeasImpres* tab = page->impresPage();
    TabAlgoStructureTovixMeasrecMeasImpresAna* ana = page->analysisPage();
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(ana, nullptr);
    tTovixAlgCoreMeasrecMeasImpres* m = tab->module();
    ImpresLoop loop(core->psMeasrec, 1, 1, 2, 1);

    EXPECT_FALSE(tab->startButton()->isEnabled());
    tabs->startProcessing();
    EXPECT_TRUE(tab->startButton()->isEnabled());
    EXPECT_FALSE(tab->stopButton()->isEnabled());
    QTest::mouseClick(tab->startButton(), Qt::LeftButton);
    EXPECT_EQ(m->bStartRequest, 1);
    EXPECT_FALSE(tab->startButton()->isEnabled());
    EXPECT_FALSE(tab->scrollArea()->isEnabled());
    EXPECT_TRUE(tab->stopButton()->isEnabled());
    EXPECT_FALSE(ana->isEnabled());
    loop.frame();
    EXPECT_EQ(m->bRunning, 1);
    tabs->handleUpdateRequest("Meas.Impres");
    EXPECT_TRUE(tab->stopButton()->isEnabled());
    EXPECT_FALSE(ana->isEnabled());
    EXPECT_TRUE(ana->noDataLabel()->isVisibleTo(ana));
    int n = 0;
    while (TovixAlgCoreFlagLoad(&m->bRunning) && n < 2000)
    {
        loop.frame();
        ++n;
    }
    EXPECT_LT(n, 2000);
    tabs->handleUpdateRequest("Meas.Impres");
    EXPECT_TRUE(tab->startButton()->isEnabled());
    EXPECT_FALSE(tab->stopButton()->isEnabled());
    EXPECT_TRUE(tab->scrollArea()->isEnabled());
    EXPECT_TRUE(ana->isEnabled());
    EXPECT_TRUE(ana->hasResults());
    EXPECT_FALSE(ana->noDataLabel()->isVisibleTo(ana));
    EXPECT_TRUE(ana->controlGroup()->isEnabled());

    // Stop during a run.
    QTest::mouseClick(tab->startButton(), Qt::LeftButton);
    loop.frame();
    loop.frame();
    ASSERT_EQ(m->bRunning, 1);
    QTest::mouseClick(tab->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(tab->startButton()->isEnabled());
    EXPECT_FALSE(tab->stopButton()->isEnabled());
    EXPECT_FALSE(ana->isEnabled());
    loop.frame();
    EXPECT_EQ(m->bRunning, 0);
    tabs->handleUpdateRequest("Meas.Impres");
    EXPECT_TRUE(ana->isEnabled());

    // Stopping processing asks a running measurement to stop.
    QTest::mouseClick(tab->startButton(), Qt::LeftButton);
    loop.frame();
    ASSERT_EQ(m->bRunning, 1);
    tabs->stopProcessing();
    EXPECT_EQ(m->bStopRequest, 1);
    EXPECT_FALSE(tab->startButton()->isEnabled());
    EXPECT_FALSE(tab->stopButton()->isEnabled());
}

// The automatic start: the key sets the box; processing that starts with
// it set requests the measurement at once, and the next frame starts it.
// Switched off in the tab, starting processing only enables "Start".
TEST_F(MeasrecTabs, ImpresStartsWithProcessingWhenAutomatic)
{
    char meas[300];
    std::snprintf(meas, sizeof meas, "%smeas/", folder.c_str());
    QDir().mkpath(QString::fromUtf8(meas));
    globals->g.pcMeasurementsPath = meas;
    makeTop("ImpulseResponseMeasurementStartAutomatically = true\r\nMeasureImpulseResponseStdLsp0ToStdMic0 = true\r\n");
    tTovixAlgCoreMeasrecMeasImpres* m = core->psMeasrec->psMeas->psImpres;
    ASSERT_NE(m, nullptr);
    TabAlgoStructureTovixMeasrecMeasImpres tab(core.get(), nullptr);
    EXPECT_TRUE(tab.automaticBox()->isChecked());
    tab.startProcessing();
    EXPECT_EQ(m->bStartRequest, 1);
    EXPECT_FALSE(tab.startButton()->isEnabled());
    EXPECT_TRUE(tab.stopButton()->isEnabled());
    ImpresLoop loop(core->psMeasrec, 1, 1, 2, 1);
    loop.frame();
    EXPECT_EQ(m->bRunning, 1);
    tab.stopProcessing();
    loop.frame();
    EXPECT_EQ(m->bRunning, 0);

    tab.automaticBox()->click();
    EXPECT_EQ(m->bStartAutomatically, 0);
    tab.handleUpdateRequest(QString());
    tab.startProcessing();
    EXPECT_EQ(m->bStartRequest, 0);
    EXPECT_TRUE(tab.startButton()->isEnabled());
    EXPECT_FALSE(tab.stopButton()->isEnabled());
}

}  // namespace

}  // namespace gui_measrec_measrec_meas_impres_test
