// Measurements page of the family tab, offscreen: its sub-tabs follow the
// measurement switches and processing start and stop reach them.

#include "measrec_fixture.h"

#include "core/measrec/measrec_complexity.h"
#include "gui/measrec/measrec_meas_complexity.h"
#include "gui/measrec/measrec_meas_tab.h"

namespace gui_measrec_measrec_meas_tab_test {

namespace
{
using namespace measrec_test;

// The family tab: "Recording", then "Measurements" with the impulse-response
// tab, its analysis tab and the complexity sub-tab; processing start and
// stop reach the complexity tab through it.
TEST_F(MeasrecTabs, MeasurementsPageHoldsTheComplexityTab)
{
    makeTop("Measurement ImpulseComplexity Enabled = true\r\n");
    tabs.reset(new TabAlgoStructureTovixMeasrec(core.get(), nullptr));
    ASSERT_EQ(tabs->tabWidget()->count(), 2);
    EXPECT_EQ(tabs->tabWidget()->tabText(0), "Recording");
    EXPECT_EQ(tabs->tabWidget()->tabText(1), "Measurements");
    TabAlgoStructureTovixMeasrecMeas* m = tabs->measurementsPage();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->complexityPage(), nullptr);
    ASSERT_EQ(m->tabWidget()->count(), 3);
    EXPECT_EQ(m->tabWidget()->tabText(0), "Impulse responses");
    EXPECT_EQ(m->tabWidget()->tabText(1), "Impulse response analysis");
    EXPECT_EQ(m->tabWidget()->tabText(2), "Computational complexity");
    tabs->switchToMeasurementsTab();
    EXPECT_EQ(tabs->tabWidget()->currentWidget(), m);
    tabs->startProcessing();
    EXPECT_TRUE(m->complexityPage()->startButton()->isEnabled());
    tabs->handleUpdateRequest("Meas");  // nothing to refresh
    tabs->stopProcessing();
    EXPECT_FALSE(m->complexityPage()->startButton()->isEnabled());
    EXPECT_EQ(core->psMeasrec->psMeas->psComplexity->bStopRequest, 1);

    tabs.reset();
    ASSERT_EQ(TovixAlgCoreMeasrecFree(core->psMeasrec), 0);
    core->psMeasrec = nullptr;
    makeTop("Measurement ImpulseComplexity Enabled = false\r\nMeasurement ImpulseResponse Enabled = false\r\n");
    tabs.reset(new TabAlgoStructureTovixMeasrec(core.get(), nullptr));
    ASSERT_NE(tabs->measurementsPage(), nullptr);
    EXPECT_EQ(tabs->measurementsPage()->complexityPage(), nullptr);
    EXPECT_EQ(tabs->measurementsPage()->tabWidget()->count(), 0);
}

}  // namespace

}  // namespace gui_measrec_measrec_meas_tab_test
