#ifndef TOVIX_CONNECTIONS_COMMON_RING_PLOT_H
#define TOVIX_CONNECTIONS_COMMON_RING_PLOT_H

// Where a ring shows its fill statistics: the owner's plot.  A ring given one
// at init registers its statistics with the signal abstraction layer, hands
// each over with addStatistic and ends with finish(); without one it
// registers nothing.  The owner (an I/O device, a connection module) adapts
// its plot scenario to this (scenario_ring_plot.h); the rings draw nothing.
struct tTovixAlgCoreMemManagement;

class TovixRingPlot
{
public:
    virtual ~TovixRingPlot() = default;
    // One statistic, a registered signal of the ring's context, shown linear.
    virtual void addStatistic(tTovixAlgCoreMemManagement* psMem, void* pvSignal) = 0;
    // After the last statistic: a subband plot from 0 to 100 percent.
    virtual void finish() = 0;
};

#endif
