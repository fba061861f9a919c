/*
 * Registers ring statistics as signals of one plot scenario and sets that scenario up as a 0 to
 * 100 subband plot. addStatistic() and finish() use m_pScenario unchecked, so callers have to go
 * through get(), which is null without one.
 */
#include "connections/common/scenario_ring_plot.h"

#include "plotter/plot_signal.h"
#include "plotter/plotter_scenario.h"

namespace
{
const int kDisplayLinear = 0;  // display mode of a scenario signal shown linear
}

void TovixScenarioRingPlot::addStatistic(tTovixAlgCoreMemManagement* psMem, void* pvSignal)
{
    const int iIndex = m_pScenario->addSignal(psMem, pvSignal);
    // A negative index is taken as no signal added, so no display mode is set.
    if (iIndex >= 0)
        m_pScenario->setSignalDisplayMode(iIndex, kDisplayLinear);
}

TovixPlotterScenario* TovixScenarioRingPlot::makeScenario(const QString& name, TovixPlotterCategory* pCategory)
{
    if (pCategory == nullptr)
        return nullptr;
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(name, pCategory, true, nullptr);
    pScenario->setYAxisLinMin(0.0f);
    pScenario->setYAxisLinMax(100.0f);
    return pScenario;
}

void TovixScenarioRingPlot::finish()
{
    m_pScenario->setPlotSetting(TOVIX_PLOT_KIND_SUBBANDS);
    m_pScenario->setYAxisLinMin(0.0f);
    m_pScenario->setYAxisLinMax(100.0f);
}
