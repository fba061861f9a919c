#ifndef TOVIX_PLOTTER_PLOTTER_CATEGORY_H
#define TOVIX_PLOTTER_PLOTTER_CATEGORY_H

// Plot category tree and scenarios.
//
// Every module's parameter object offers its registered buffers for live
// plotting by building plot categories (folders) and scenarios (signals
// meant to be shown together) in one global template tree.  All nodes of a
// tree form one singly linked chain through `next`, starting at its root;
// the tree shape lives in the parent pointers (a child always follows its
// parent in the chain).  A node owns the rest of its chain.
//
// Every plotter window works on its own copy of the template tree
// (cloneCategoryTree), bound to the window's settings.  A scenario of a copy
// is prepared for showing (plot_capture.cpp) and then captured once per
// processed frame.
//
// Threads: templates are built on the start-up job, copies and all later
// changes on the GUI thread.  Construction of nodes and every change of
// what the capture reads take the plot mutex (plot_mutex.h); the capture
// only try-locks it.

#include <QColor>
#include <QString>
#include <vector>

#include "ini/config_ini.h"
#include "plotter/plot_channel.h"
#include "plotter/plot_mutex.h"
#include "plotter/plot_signal.h"

class QTreeWidgetItem;
class TovixPlotterSettings;
struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreConfig;

class TovixPlotterCategory : public TovixAlgstructConfigIni
{
public:
    // insert: link into the global template chain (modules pass true, root
    // null); otherwise into the chain of root (a window's copy), or a
    // free-standing head without root.
    TovixPlotterCategory(const QString& name, TovixPlotterCategory* parent, bool insert,
                         TovixPlotterCategory* root);
    virtual ~TovixPlotterCategory();

    TovixPlotterCategory(const TovixPlotterCategory&) = delete;
    TovixPlotterCategory& operator=(const TovixPlotterCategory&) = delete;

    // The node's block of a plotter file, and reading it back.
    QString generateIniText() const override;
    virtual void readIni(const tTovixAlgCoreConfig* list);

    const QString& getName() const { return m_name; }
    // Names from the top-level ancestor down to this node, joined by ".".
    QString getFullName() const;
    TovixPlotterCategory* getParent() const { return m_parent; }
    TovixPlotterCategory* getNext() const { return m_next; }
    TovixPlotterCategory* getRoot() const { return m_root; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    bool isScenario() const { return m_isScenario != 0; }

    // The control tree's item of a window copy (owned by the tree widget).
    QTreeWidgetItem* getTreeItem() const { return m_treeItem; }
    QTreeWidgetItem* createTreeItem();

protected:
    // Key prefix of the node in plotter files: the full name, blanks removed.
    QString iniKeyPrefix() const;

    unsigned char m_isScenario = 0;

private:
    void link(TovixPlotterCategory* parent, bool insert, TovixPlotterCategory* root);

    bool m_active = true;
    QString m_name;
    QTreeWidgetItem* m_treeItem = nullptr;
    TovixPlotterCategory* m_root = nullptr;
    TovixPlotterCategory* m_parent = nullptr;
    TovixPlotterCategory* m_next = nullptr;
};

// Head of the global template chain (null until the first node is inserted).
TovixPlotterCategory* getPlotterCategoryRoot();

// A private copy of the tree that starts at head (the template head), for
// one plotter window: names, signals, plot kinds, labels, y limits and time
// and frequency spans; fresh channels and Active flags.  Null for null.
TovixPlotterCategory* cloneCategoryTree(const TovixPlotterCategory* head);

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
