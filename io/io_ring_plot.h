#ifndef TOVIX_IO_IO_RING_PLOT_H
#define TOVIX_IO_IO_RING_PLOT_H

// A device's plot scenario as the plot of its sample rings
// (connections/common/ring_plot.h):
//
//   IORingPlot plot(m_pBufferScenario);
//   TovixConnectionsCommonRingbuffer::init(psRing, ..., plot.get(), ...);
//
// get() is null without a scenario, so the ring then registers nothing.

#include "connections/common/ring_plot.h"

class TovixPlotterScenario;

class IORingPlot final : public TovixRingPlot
{
public:
    explicit IORingPlot(TovixPlotterScenario* pScenario) : m_pScenario(pScenario) {}
    TovixRingPlot* get() { return m_pScenario != nullptr ? this : nullptr; }
    void addStatistic(tTovixAlgCoreMemManagement* psMem, void* pvSignal) override;
    void finish() override;

private:
    TovixPlotterScenario* m_pScenario;
};

#endif
