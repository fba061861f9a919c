#ifndef TOVIX_PLOTTER_PLOTTER_SCENARIO_H
#define TOVIX_PLOTTER_PLOTTER_SCENARIO_H

// Plot scenario: a leaf of the plot category tree (plotter_category.h) that
// holds signals meant to be shown together, the plot kind and axis settings,
// and the channels that draw them.  Templates are built by the modules'
// parameter objects; a window's copy of a scenario is prepared for showing
// and captured once per processed frame (plot_capture.cpp) and is read from
// and written to plotter files (plotter_file.cpp).
//
// Threads: as for the category tree; every change of what the capture reads
// takes the plot mutex, the capture only try-locks it.

#include <QColor>
#include <QString>
#include <vector>

#include "plotter/plot_channel.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"

class TovixPlotterSettings;
struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreConfig;

class TovixPlotterScenario : public TovixPlotterCategory
{
public:
    enum
    {
        DefaultNumChannels = 3,
        MaxChannels = 64,       // most channels a scenario takes from a file
        MaxTimePoints = 8192    // longer time windows are decimated to this
    };

    TovixPlotterScenario(const QString& name, TovixPlotterCategory* parent, bool insert, TovixPlotterCategory* root);
    // A variant of source: its XLengthTime, plot kind (and whether it is
    // still derived), y limits and signals; defaults for everything else.
    TovixPlotterScenario(const TovixPlotterScenario& source, const QString& name, TovixPlotterCategory* parent,
                         bool insert, TovixPlotterCategory* root);
    ~TovixPlotterScenario() override;

    // ------------------------------------------------------ registration
    // Appends the entry registered in psMem with exactly this data pointer;
    // its index, or -1 with a level-3 message when there is none.
    int addSignal(tTovixAlgCoreMemManagement* psMem, void* pvData);
    // The same for the entry of that name.
    int addSignalByName(tTovixAlgCoreMemManagement* psMem, const char* pcName);

    // ------------------------------------------------- template settings
    // Calls with a channel, signal or dimension out of range do nothing.
    void setPlotSetting(int kind);          // ignored while shown
    void setSignalDisplayMode(int s, int mode);
    void setXLength(float seconds);          // ignored while shown
    void applyXLength(float seconds);        // also while shown
    void setXLengthFrequency(float hertz);
    void setFrequencyRange(float minimum, float maximum);
    void setAngleRange(float minimum, float maximum);  // ignored while shown
    void setSelectedFrequency(double hertz);
    void setYAxisLinMin(float value) { m_yAxisLinMin = value; }
    void setYAxisLinMax(float value) { m_yAxisLinMax = value; }
    void setYAxisLogMin(float value) { m_yAxisLogMin = value; }
    void setYAxisLogMax(float value) { m_yAxisLogMax = value; }
    void setXLabel(const QString& label);
    void setYLabel(const QString& label);
    void setZLabel(const QString& label);
    void setColorMap(int map) { m_colorMap = map; }

    void setChannelSignal(int c, int s);
    void setChannelActive(int c, bool active);
    void setChannelDimSelection(int c, int d, int e);
    void setChannelDimSelectionByKind(int c, int axisKind, int e);
    void setChannelGainDb(int c, double gainDb);
    void setChannelOffset(int c, double offset);
    void setChannelLabel(int c, const QString& label);
    void setChannelColor(int c, const QColor& color);
    void setChannelFrozen(int c, bool frozen);
    void setChannelLineFactor(int c, float factor);
    // Spreads signals over the channels; -1 marks an empty slot.
    void distributeSignals(int n, int s0, int s1 = -1, int s2 = -1, int s3 = -1, int s4 = -1, int s5 = -1);
    void distributeSignalList(int count, const int* s);

    // ----------------------------------------------------------- channels
    void setSettings(TovixPlotterSettings* settings);
    TovixPlotterSettings* getSettings() const { return m_settings; }
    // Replaces the channels by NumChannels fresh ones.
    void createChannels();
    void addChannel();
    void removeChannel(int index);
    TovixPlotterChannel* getChannel(int c);
    const TovixPlotterChannel* getChannel(int c) const;

    // ------------------------------------------------------------ getters
    int getNumChannels() const { return m_numChannels; }
    int getNumSignals() const { return static_cast<int>(m_signals.size()); }
    const TovixPlotterScenarioSignal* getSignal(int s) const;
    QString getSignalDescription(int s) const;
    int getPlotSetting() const { return m_plotSetting; }
    bool isPlotSettingDerived() const { return m_derivePlotSetting; }
    float getXLengthTime() const { return m_xLengthTime; }
    float getXLengthSubTime() const { return m_xLengthSubTime; }
    float getXLengthFrequency() const { return m_xLengthFrequency; }
    float getFrequencyStart() const { return m_frequencyStart; }
    float getXLengthAngular() const { return m_xLengthAngular; }
    float getAngleStart() const { return m_angleStart; }
    double getSelectedFrequency() const { return m_selectedFreq; }
    float getYAxisLinMin() const { return m_yAxisLinMin; }
    float getYAxisLinMax() const { return m_yAxisLinMax; }
    float getYAxisLogMin() const { return m_yAxisLogMin; }
    float getYAxisLogMax() const { return m_yAxisLogMax; }
    // Labels: empty when none is set.
    QString getOwnXLabel() const { return m_xLabel ? *m_xLabel : QString(); }
    QString getYLabel() const { return m_yLabel ? *m_yLabel : QString(); }
    QString getZLabel() const { return m_zLabel ? *m_zLabel : QString(); }
    bool hasXLabel() const { return m_xLabel != nullptr; }
    bool hasYLabel() const { return m_yLabel != nullptr; }
    int getColorMap() const { return m_colorMap; }

    // ------------------------------------------- preparation and capture
    // (plot_capture.cpp)
    // Works out kinds, spans and buffer lengths from the signals and the
    // window's rate, gives every channel its buffers and makes the
    // scenario the settings' current one, shown.  false when a buffer could
    // not be allocated (the scenario then stays not shown).
    bool preparePlot();
    // Not shown any more; the channels' buffers are freed.
    void releasePlot();
    // Frame counter back to 0 (the next capture starts the time window).
    void restartPlot();
    bool isShown() const { return m_shown; }
    // The per-frame capture; try-locks the plot mutex and skips the frame
    // when it is busy.
    void capture();
    // Captures the current scenario of this scenario's settings.
    void captureCurrent();
    // The capture's work; the caller holds the plot mutex.
    void captureLocked();

    int getBufferLength(int kind) const;
    float getXLength(int kind) const;
    float getXStart(int kind) const;
    QString getXLabel(int kind) const;
    bool hasLinearCurves(int kind) const;
    bool hasDbCurves(int kind) const;
    void getColorDimensions(int* rows, int* columns) const;
    int getLargestFrameshift() const { return m_largestFrameshift; }
    float getLargestSampleRate() const { return m_largestSampleRate; }
    float getFrameRatio() const { return m_frameRatio; }
    int getFrameCounter() const { return m_frameCounter; }
    int getSubbandRow() const { return m_subbandRow; }

    // ----------------------------------------------------- plotter files
    // (plotter_file.cpp)
    QString generateIniText() const override;
    void readIni(const tTovixAlgCoreConfig* list) override;

    static QString plotSettingText(int kind);
    // 0 and the kind for a text of the table, else -1.
    static int parsePlotSetting(const QString& text, int* kind);
    static QString defaultXLabel(int kind);

private:
    int appendSignal(tTovixAlgCoreSalEntry* entry, int displayMode, bool assignChannel);
    int reportMissingSignal(tTovixAlgCoreMemManagement* psMem, const char* pcName);
    std::vector<TovixPlotterChannel*> makeChannels(int count) const;
    void replaceChannels(std::vector<TovixPlotterChannel*>& fresh);
    TovixPlotBufferLengths bufferLengths() const;
    static void replaceLabel(QString*& label, const QString& text);
    friend TovixPlotterCategory* cloneCategoryTree(const TovixPlotterCategory* head);

    bool m_shown = false;
    int m_plotSetting = TOVIX_PLOT_KIND_SPECTRUM | TOVIX_PLOT_KIND_SUBBANDS;
    bool m_derivePlotSetting = true;
    TovixPlotterSettings* m_settings = nullptr;
    std::vector<TovixPlotterScenarioSignal*> m_signals;  // owned
    std::vector<TovixPlotterChannel*> m_channels;        // owned
    float m_xLengthTime = 5.0f;        // seconds
    float m_xLengthSubTime = 5.0f;     // seconds
    float m_xLengthFrequency = -1.0f;  // Hz; negative: half the sample rate
    float m_frequencyStart = 0.0f;     // Hz
    float m_xLengthAngular = 360.0f;   // degrees
    float m_angleStart = -180.0f;      // degrees
    // Prepared buffer lengths and capture positions.
    int m_timePoints = 0;
    int m_subbandLength = 0;
    int m_frequencyBins = 0;
    int m_angularPoints = 0;
    int m_circularPoints = 0;
    int m_colorRows = 0;
    int m_colorColumns = 0;
    int m_frameCounter = 0;
    int m_subbandRow = 0;
    int m_largestFrameshift = 1;
    float m_largestSampleRate = 0.0f;
    float m_frameRatio = 1.0f;
    int m_windowFrameshift = 0;       // of the window, taken at preparation
    float m_windowSampleRate = 0.0f;
    int m_numChannels = DefaultNumChannels;
    float m_yAxisLinMin = -0.2f;
    float m_yAxisLinMax = 0.2f;
    float m_yAxisLogMin = -60.0f;
    float m_yAxisLogMax = 20.0f;
    // Curve scales present: [0] time, [1] frequency or subband, [2] angular.
    bool m_linearCurves[3] = {false, false, false};
    bool m_dbCurves[3] = {false, false, false};
    double m_selectedFreq = 1000.0;    // Hz
    QString* m_xLabel = nullptr;
    bool m_xLabelSet = false;
    QString* m_yLabel = nullptr;
    bool m_yLabelSet = false;
    QString* m_zLabel = nullptr;
    bool m_zLabelSet = false;
    int m_colorMap = 0;
};

#endif
