#ifndef TOVIX_PLOTTER_PLOT_CHANNEL_H
#define TOVIX_PLOTTER_PLOT_CHANNEL_H

// One plot channel: a curve (or a row set of a colour plot) of a scenario.
//
// A channel points at one of its scenario's signals, selects one element of
// every dimension but the plotted one and owns the plot buffers that the
// per-frame capture fills with display values (doubles, linear or dB, after
// gain and offset) and the views draw.
//
// Threads: the capture routines run on the processing thread while the
// caller holds the plot mutex (plot_mutex.h).  Every setter that changes
// what the capture reads (signal, selection, gain, offset, freeze) takes the
// plot mutex itself, and a new selection array is built before the lock and
// the old one freed after it, so the capture never reads freed memory nor a
// half-written selection.  allocateBuffers/freeBuffers are called only while
// the scenario is not shown (the capture does not touch its channels then).
// Views read the buffers without a lock and may draw a curve that mixes two
// frames.

#include <QColor>
#include <QString>

#include "plotter/plot_signal.h"

class TovixPlotterSettings;
struct tTovixAlgCoreConfig;

// One track record of a circular (track scene) signal, copied unchanged.
struct TovixPlotCircularRecord
{
    unsigned char bytes[32];
};

// Buffer lengths of a prepared scenario (0: no buffer of that kind).
struct TovixPlotBufferLengths
{
    int time = 0;
    int frequency = 0;
    int subband = 0;
    int angular = 0;
    int circular = 0;
    int colorRows = 0;
    int colorColumns = 0;
};

// Raw value to display value, the conversion every capture routine uses:
// dB modes give 20 g log10(x + 1e-15) + o (power scale 10 g ...) for linear
// and power data and g x + o for data already in dB; linear modes give
// g x + o, g sqrt(x) + o (power) or g 10^(x/20) + o (dB data).  Logarithms
// and square roots in single precision, the rest in double.
enum TovixPlotConversion
{
    TOVIX_PLOT_CONVERT_NONE = 0,   // unknown mode or scale: nothing written
    TOVIX_PLOT_CONVERT_LINEAR,     // g x + o
    TOVIX_PLOT_CONVERT_SQRT,       // g sqrt(x) + o
    TOVIX_PLOT_CONVERT_SQRT_EPS,   // g sqrt(x + 1e-15) + o (time plot of power data)
    TOVIX_PLOT_CONVERT_FROM_DB,    // g 10^(0.05 x) + o
    TOVIX_PLOT_CONVERT_DB20,       // 20 g log10(x + 1e-15) + o
    TOVIX_PLOT_CONVERT_DB10        // 10 g log10(x + 1e-15) + o
};
TovixPlotConversion tovixPlotConversion(int displayMode, int scale, bool timePlot);
// Converts count elements of data type dataType, starting at source and
// stepping by sourceStep elements, into destination.  Short and unsigned
// data, and conversion NONE, leave the destination untouched; false then.
bool tovixPlotConvert(const void* source, int dataType, int count, int sourceStep, TovixPlotConversion conversion,
                      double gain, double offset, double* destination);

class TovixPlotterChannel
{
public:
    // hue in [0, 1) gives the channel's colour ramp position.
    TovixPlotterChannel(TovixPlotterSettings* settings, float hue);
    ~TovixPlotterChannel();
    TovixPlotterChannel(const TovixPlotterChannel&) = delete;
    TovixPlotterChannel& operator=(const TovixPlotterChannel&) = delete;

    // Signal and selection (take the plot mutex).
    void setSignal(int signalIndex, TovixPlotterScenarioSignal* signal);
    void setDimSelection(int dimension, int element);
    void setDimSelectionByKind(int axisKind, int element);
    void setGainDb(double gainDb);
    void setOffset(double offset);
    void setFrozen(bool frozen);
    void setActive(bool active);
    // Display only (not read by the capture).
    void setLineFactor(float factor) { m_lineFactor = factor; }
    void setColor(const QColor& color) { m_color = color; }
    // Empty, or equal to the signal's description: back to the description.
    void setLabel(const QString& label);

    int getSignalIndex() const { return m_signalIndex; }
    const TovixPlotterScenarioSignal* getSignal() const { return m_signal; }
    TovixPlotterSettings* getSettings() const { return m_settings; }
    void setSettings(TovixPlotterSettings* settings) { m_settings = settings; }
    bool isActive() const { return m_active; }
    bool isFrozen() const { return m_frozen; }
    double getGainDb() const { return m_gainDb; }
    double getGainFactor() const { return m_gainFactor; }
    double getOffset() const { return m_offset; }
    float getLineFactor() const { return m_lineFactor; }
    const QColor& getColor() const { return m_color; }
    bool hasOwnLabel() const { return m_label != nullptr; }
    // "" without a signal, else the own label or the signal's description.
    QString getLabel() const;
    // The same as UTF-8 characters (at most 255 bytes), valid until the next call.
    const char* getLabelText();

    int getDisplayMode() const;  // of the signal, 0 without one
    int getDomain() const;       // of the signal, 0 without one
    int getNumDims() const;      // 0 without a signal
    int getDimSize(int d) const; // 0 out of range
    int getAxisKind(int d) const;  // 15 out of range
    // Selection entry of dimension d (null out of range).  Change it only
    // through setDimSelection, which keeps it below the dimension's size.
    int* getDimSelection(int d);

    // Buffer by TovixPlotBuffer code (time, frequency, subband, angular);
    // null for other codes or without buffer.  The circular buffer holds
    // records, the matrix rows x columns doubles row by row.
    double* getBuffer(int kind);
    TovixPlotCircularRecord* getCircularBuffer() { return m_circular; }
    double* getMatrix() { return m_matrix; }
    int getMatrixRows() const { return m_matrixRows; }
    int getMatrixColumns() const { return m_matrixColumns; }
    int getRingRow() const { return m_ringRow; }
    // Rows the matrix capture has passed since the buffers were made (a view
    // tells new rows from a full turn of the ring by it).  Plot mutex.
    long long getRowsCaptured() const { return m_rowsCaptured; }
    const TovixPlotBufferLengths& getBufferLengths() const { return m_lengths; }

    // Replaces every buffer by zero-filled ones of these lengths (GUI
    // thread, scenario not shown).  false when an allocation fails (the
    // channel then has no buffers).
    bool allocateBuffers(const TovixPlotBufferLengths& lengths);
    void freeBuffers();

    // Capture routines: processing thread, plot mutex held by the caller, no
    // allocation.  Parameters as prepared by the scenario.
    void captureTime(int samplesPerFrame, int points, int frameCounter, long long windowSamples);
    void captureSpectrum(int bins);
    void captureAngular(int points);
    void captureCircular(int points);
    void captureSubbandHistory(int historyIndex, float frequency, float frequencyLength);
    void captureMatrixRow(int row, int ringLength);

    // Plotter file block (plotter_file.cpp).  prefix: the node's full name
    // with a trailing blank when writing, without blanks when reading.
    QString iniText(const QString& prefix, int channel) const;
    void readIni(const tTovixAlgCoreConfig* list, const QString& prefix, int channel);

private:
    // Address of the data the capture reads for a plot of axis kind axisKind
    // and the number of elements readable from it along the last
    // dimension; null without data.
    const unsigned char* dataPointer(int axisKind, int* readable) const;
    bool convertInto(const void* source, int count, int step, bool timePlot, double* destination) const;
    // Converts up to wanted elements along axis kind axisKind into
    // destination (capacity elements), unless frozen or without a buffer.
    void captureConverted(int axisKind, int wanted, int capacity, double* destination);

    int m_signalIndex = -1;
    TovixPlotterSettings* m_settings;
    TovixPlotterScenarioSignal* m_signal = nullptr;
    bool m_active = false;
    int m_numSelDims = 0;
    int* m_selection = nullptr;
    double m_gainFactor = 1.0;
    double m_gainDb = 0.0;
    double m_offset = 0.0;
    TovixPlotBufferLengths m_lengths;
    double* m_time = nullptr;
    double* m_subband = nullptr;
    double* m_frequency = nullptr;
    double* m_angular = nullptr;
    TovixPlotCircularRecord* m_circular = nullptr;
    double* m_matrix = nullptr;
    int m_matrixRows = 0;
    int m_matrixColumns = 0;
    int m_ringRow = 0;
    long long m_rowsCaptured = 0;
    QString* m_label = nullptr;
    char m_labelText[256];
    QColor m_color;
    float m_lineFactor = 1.0f;
    bool m_frozen = false;
};

#endif
