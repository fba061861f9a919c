#ifndef TOVIX_CONNECTIONS_COMMON_SCENARIO_RING_PLOT_H
#define TOVIX_CONNECTIONS_COMMON_SCENARIO_RING_PLOT_H

// A plot scenario as the plot of the sample rings of its owner (an I/O
// device or a connection module; connections/common/ring_plot.h):
//
//   TovixScenarioRingPlot plot(m_pBufferScenario);
//   TovixConnectionsCommonRingbuffer::init(psRing, ..., plot.get(), ...);
//
// get() is null without a scenario, so the ring then registers nothing.

#include "connections/common/ring_plot.h"

class QString;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixScenarioRingPlot final : public TovixRingPlot
{
public:
    explicit TovixScenarioRingPlot(TovixPlotterScenario* pScenario) : m_pScenario(pScenario) {}
    // A scenario for the fill levels of an owner's rings (0 to 100 percent)
    // in pCategory, joining the plot tree that owns it; null for a null
    // category.
    static TovixPlotterScenario* makeScenario(const QString& name, TovixPlotterCategory* pCategory);
    TovixRingPlot* get() { return m_pScenario != nullptr ? this : nullptr; }
    void addStatistic(tTovixAlgCoreMemManagement* psMem, void* pvSignal) override;
    void finish() override;

private:
    TovixPlotterScenario* m_pScenario;
};

#endif
