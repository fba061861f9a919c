#ifndef TOVIX_PLOTTER_PLOTTER_SETTINGS_H
#define TOVIX_PLOTTER_PLOTTER_SETTINGS_H

// Settings of one plotter window: its processing rate, line style, current
// scenario and settings mutex; the one object through which the window's
// views and panels reach the current scenario; and the window's plotter file
// ("plotter_" + n + ".ini", or a name an extra window gives).
//
// Threads: GUI thread.  The window holds the settings mutex while it
// switches scenarios or rebuilds buffers; views try-lock it before drawing.
// The capture takes neither this mutex nor any other lock but the plot
// mutex: it reaches the settings only through the window list
// (registerPlotterWindow) and reads the current scenario, which changes
// under the plot mutex.

#include <QColor>
#include <QMutex>
#include <QString>

#include "ini/config_ini.h"

class QWidget;
class TovixPlotterScenario;
struct TovixPlotCircularRecord;

class TovixPlotterSettings final : public TovixAlgstructConfigIni
{
public:
    // Empty name: the numbered plotter file, registered with the INI
    // registry; otherwise the given file, not registered.
    explicit TovixPlotterSettings(const QString& fileName = QString());
    ~TovixPlotterSettings();
    TovixPlotterSettings(const TovixPlotterSettings&) = delete;
    TovixPlotterSettings& operator=(const TovixPlotterSettings&) = delete;

    void setup(QWidget* window, int frameshift, float sampleRate);
    // Reads the plotter file into the tree of the current scenario (call
    // after the window's tree copy and its first current scenario exist).
    // false when the file does not exist or does not load.
    bool loadIniFile(const QString& fileName = QString());
    QString generateIniText() const override;
    // The file this object reads by default.
    QString getFileName() const;

    void lock() { m_mutex.lock(); }
    bool tryLock() { return m_mutex.tryLock(); }
    void unlock() { m_mutex.unlock(); }
    bool isPlottingEnabled() const { return m_plottingEnabled != 0; }
    void setPlottingEnabled(int enabled) { m_plottingEnabled = enabled; }

    // Releases the previous current scenario, stores the new one and,
    // unless null, prepares it.  false when preparation failed.
    bool setCurrentScenario(TovixPlotterScenario* scenario);
    TovixPlotterScenario* getCurrentScenario() const { return m_current; }
    // Only the pointer (for the file's current scenario name; the window
    // prepares it later).  The capture reads it under the plot mutex.
    void selectCurrentScenario(TovixPlotterScenario* scenario);

    int getPlotterNumber() const { return m_number; }
    QWidget* getWindow() const { return m_window; }
    int getLineWidth() const { return m_lineWidth; }
    void setLineWidth(int width) { m_lineWidth = width < 1 ? 1 : width; }
    float getGainAutoscale() const { return m_gainAutoscale; }
    void setGainAutoscale(float gain) { m_gainAutoscale = gain; }

    // Changes from the control panels and views (nothing without a current
    // scenario).
    void setChannelSignal(int c, int s);
    void setChannelDimSelectionByKind(int c, int axisKind, int e);
    void setChannelActive(int c, bool active);
    void setChannelLabel(int c, const QString& label);
    void setChannelColor(int c, const QColor& color);
    void setChannelFrozen(int c, bool frozen);
    void setChannelLineFactor(int c, float factor);
    void setYAxisLinMax(float value);
    void setYAxisLinMin(float value);
    void setYAxisLogMax(float value);
    void setYAxisLogMin(float value);
    void addChannel();
    void removeChannel(int index);
    // Hand over to the window: every running view re-reads its axes, its
    // per-channel visibility or its labels (nothing without a window).
    void updateAxes();
    void updateVisibility();
    void updateLabels();

    // Reading, for the views; the values without a current scenario are
    // those of an empty window.
    int getFrameshift() const { return m_frameshift; }
    float getSampleRate() const { return m_sampleRate; }
    int getPlotSetting() const;
    bool hasPlotKind(int kind) const;
    int getNumChannels() const;
    int getNumSignals() const;
    QString getSignalDescription(int i) const;
    int getBufferLength(int kind) const;
    void getColorDimensions(int* rows, int* columns) const;
    float getXLength(int kind) const;
    float getXStart(int kind) const;
    QString getXLabel(int kind) const;
    float getXLengthTime() const;
    float getFrequencyLength() const;
    double getSelectedFrequency() const;
    float getYAxisLinMax() const;
    float getYAxisLinMin() const;
    float getYAxisLogMax() const;
    float getYAxisLogMin() const;
    bool hasLinearCurves(int kind) const;
    bool hasDbCurves(int kind) const;
    QString getYLabel() const;
    QString getZLabel() const;
    int getColorMap() const;
    double* getChannelBuffer(int kind, int c) const;
    double* getChannelMatrix(int c) const;
    // Circular buffer of track records (getBufferLength(4) of them; null
    // without one).  The capture writes it under the plot mutex.
    TovixPlotCircularRecord* getChannelRecords(int c) const;
    int getChannelSignalId(int c) const;
    bool isChannelActive(int c) const;
    bool isChannelFrozen(int c) const;
    QString getChannelLabel(int c) const;
    int getChannelDisplayMode(int c) const;
    int getChannelDomain(int c) const;
    int getChannelNumDims(int c) const;
    QColor getChannelColor(int c) const;
    double getChannelGainDb(int c) const;
    double getChannelOffset(int c) const;
    float getChannelLineFactor(int c) const;
    int getChannelDimSize(int c, int d) const;
    int getChannelAxisKind(int c, int d) const;
    int* getChannelDimSelection(int c, int d) const;

    // x-axis type of a plot kind: 0 time, 1 frequency, 2 subband over time,
    // 3 angle.
    static int plotKindToXType(int kind);

private:
    QMutex m_mutex;
    int m_plottingEnabled = 0;
    int m_frameshift = 0;
    float m_sampleRate = 0.0f;
    int m_lineWidth = 1;
    float m_gainAutoscale = 1.1f;
    int m_number = 0;
    TovixPlotterScenario* m_current = nullptr;
    QWidget* m_window = nullptr;
    QString m_fileName;  // own file name of an extra window, else empty
};

// Global list of plotter windows the capture walks (by their settings).
// A window registers after its tree copy is complete and unregisters
// before it destroys it; once unregisterPlotterWindow returns, the capture
// never reaches the settings again.  GUI thread; the list is built off the
// capture and swapped under the plot mutex.
void registerPlotterWindow(TovixPlotterSettings* settings);
void unregisterPlotterWindow(TovixPlotterSettings* settings);
int getNumPlotterWindows();

// Called once per processed frame by the processing thread: captures the
// current scenario of every registered window.  Only try-locks the plot
// mutex; a busy mutex drops this frame's plot data.  Allocates nothing.
void capturePlotData();

#endif
