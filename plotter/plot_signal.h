#ifndef TOVIX_PLOTTER_PLOT_SIGNAL_H
#define TOVIX_PLOTTER_PLOT_SIGNAL_H

// One signal of a plot scenario.
//
// A signal record points at the registry entry of a module's buffer (the
// entry and the buffer belong to the module's memory context and live as
// long as the program's processing set-up) and says how the buffer is shown.
// Records are owned by their scenario and never move once appended, so a
// channel may keep a pointer to one.

#include "core/runtime/sal.h"

// Plot kinds: the bits of a scenario's PlotSetting, one view per bit.
enum TovixPlotKind
{
    TOVIX_PLOT_KIND_TIME = 1,
    TOVIX_PLOT_KIND_SPECTRUM = 2,
    TOVIX_PLOT_KIND_SUBBANDS = 4,
    TOVIX_PLOT_KIND_ANGULAR = 8,
    TOVIX_PLOT_KIND_CIRCULAR = 16,
    TOVIX_PLOT_KIND_COLOR = 32,
    TOVIX_PLOT_KIND_SPECTROGRAM = 64
};

// Buffer selectors of a channel (getBuffer, getBufferLength).
enum TovixPlotBuffer
{
    TOVIX_PLOT_BUFFER_TIME = 0,
    TOVIX_PLOT_BUFFER_FREQUENCY = 1,
    TOVIX_PLOT_BUFFER_SUBBAND = 2,
    TOVIX_PLOT_BUFFER_ANGULAR = 3,
    TOVIX_PLOT_BUFFER_CIRCULAR = 4,
    TOVIX_PLOT_BUFFER_COLOR_COLUMNS = 5
};

// Display modes: 0, 1 and 4 linear (4 on a logarithmic axis), 2 and 3 in dB;
// any other value shows nothing.
bool tovixPlotIsLinearMode(int displayMode);
bool tovixPlotIsDbMode(int displayMode);

struct TovixPlotterScenarioSignal
{
    tTovixAlgCoreSalEntry* entry;  // not owned
    int displayMode;

    // Read-through to the entry.
    void* getData() const { return entry ? entry->pvData : nullptr; }
    const char* getDescription() const { return entry && entry->pcDescription ? entry->pcDescription : ""; }
    int getNumDims() const { return entry ? entry->iNumDims : 0; }
    // Size and axis kind of dimension i; TOVIX_SAL_AXIS_NONE (15) for both
    // outside 0..dimensions-1.
    int getDimSize(int i) const
    {
        if (entry == nullptr || entry->piDims == nullptr || i < 0 || i >= entry->iNumDims)
            return TOVIX_SAL_AXIS_NONE;
        return entry->piDims[i];
    }
    int getAxisKind(int i) const
    {
        if (entry == nullptr || entry->piAxes == nullptr || i < 0 || i >= entry->iNumDims)
            return TOVIX_SAL_AXIS_NONE;
        return entry->piAxes[i];
    }
    float getSampleRate() const { return entry ? entry->fSampleRate : 0.0f; }
    int getFrameshift() const { return entry ? entry->iFrameShift : 0; }
    int getDataType() const { return entry ? entry->iDataType : 0; }
    int getScale() const { return entry ? entry->iScale : 0; }
    int getDomain() const { return entry ? entry->iDomain : 0; }
    int getElementSize() const { return entry ? entry->iElementSize : 0; }
};

#endif
