#ifndef TOVIX_TESTS_CONNECTIONS_RECORDING_RING_PLOT_H
#define TOVIX_TESTS_CONNECTIONS_RECORDING_RING_PLOT_H

// A ring plot that keeps what a ring hands over, in order (the I/O layer's
// plot scenario is tested with the devices).
#include "connections/common/ring_plot.h"

#include <vector>

struct RecordingRingPlot : TovixRingPlot
{
    void addStatistic(tTovixAlgCoreMemManagement* psMem, void* pvSignal) override
    {
        contexts.push_back(psMem);
        handed.push_back(pvSignal);
    }
    void finish() override { ++iFinished; }
    std::vector<tTovixAlgCoreMemManagement*> contexts;
    std::vector<void*> handed;
    int iFinished = 0;
};

#endif
