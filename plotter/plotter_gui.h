#ifndef TOVIX_PLOTTER_PLOTTER_GUI_H
#define TOVIX_PLOTTER_PLOTTER_GUI_H

// The live plotter window: its own copy of the plot category tree, one
// current scenario shown through a row of plot views (one per plot-kind
// bit), and the control side (scenario tree and channel panels).
//
// Views, by position: 0 time, 1 subbands over time, 2 spectrum, 3 angular
// (curve views), 4 circular (track scene), 5 colour matrix, 6 spectrogram
// (colour views).
//
// Threads: GUI thread.  Switching, restarting, a new time span and
// destruction hold the settings mutex with plotting disabled, so the views'
// refresh ticks skip; the capture reaches the window only through the
// settings' registration (plotter_settings.h), from the end of construction
// to the start of destruction.

#include <QList>
#include <QPointer>
#include <QWidget>

class TovixPlotterCategory;
class TovixPlotterGuiControl;
class TovixPlotterGuiPlotGeneric;
class TovixPlotterScenario;
class TovixPlotterSettings;

class TovixPlotterGui : public QWidget
{
    Q_OBJECT
public:
    enum
    {
        NumViews = 7
    };

    // A numbered window ("plotter_" + n + ".ini", registered for the INI
    // tab) at the given rate; the control side is placed beside the views
    // when showControlPanel is set, else left to the creator (control()).
    TovixPlotterGui(int frameshift, float sampleRate, bool showControlPanel, QWidget* parent = nullptr);
    // A window of an extra display with its own plotter file (not
    // registered), at the rate of the first window; without one, at the
    // rates of its signals (with a warning).
    explicit TovixPlotterGui(const QString& fileName);
    ~TovixPlotterGui() override;

    void switchScenario(TovixPlotterScenario* scenario);
    void restartPlot();
    void applyXLength(float seconds);
    QString settingsIniText() const;

    TovixPlotterSettings* settings() const { return m_settings; }
    TovixPlotterGuiControl* control() const;
    TovixPlotterCategory* tree() const { return m_tree; }
    // View at a position of the table above.
    TovixPlotterGuiPlotGeneric* view(int position) const;

public slots:
    // Every running view re-reads channel activity, axes or labels.
    void updateVisibility();
    void updateAxes();
    void updateLabels();

private:
    void build(int frameshift, float sampleRate, bool showControlPanel);

    TovixPlotterSettings* m_settings = nullptr;
    QPointer<TovixPlotterGuiControl> m_control;
    QList<TovixPlotterGuiPlotGeneric*> m_views;
    TovixPlotterCategory* m_tree = nullptr;
};

// Plotter windows in order of creation (GUI thread).
const QList<TovixPlotterGui*>& getPlotterGuiList();

#endif
