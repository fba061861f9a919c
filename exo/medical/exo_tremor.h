#ifndef TOVIX_EXO_MEDICAL_EXO_TREMOR_H
#define TOVIX_EXO_MEDICAL_EXO_TREMOR_H
// The tremor task window: a patient view that leads the patient through the
// posture sequence of the tremor analysis (posture pictures, prompts, the
// recording countdown and progress, two correction videos), a medical view
// with twelve named live plotters, and Start, Pause, Stop and Exit.
//
// The window reads the sequence fields of the tremor module (relaxed
// atomic loads) and moves the sequence only through the module's
// frame-boundary requests: pause and stop are served at the top of the next
// processed frame, so a frame still running after them never undoes them;
// start and stop of processing are posted to the GUI controller.
//
// One refresh timer at a time: started at construction (module active) and
// at every start of processing, killed at every stop.  The refresh rate of
// the settings block must be positive (30 Hz is used otherwise).  GUI
// thread only; the window finds its module through the core record once, at
// construction.
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"

class QLabel;
class QMediaPlayer;
class QMediaPlaylist;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QTimerEvent;
class QVideoWidget;
class TovixPlotterGui;
struct tTovixAlgCore;
struct tTovixAlgCoreNeuroTremorAnalysis;

// The window's block of the extra-window settings.
struct TovixExoTremorSettings
{
    QWidget* mpWindow = nullptr;  // the open window, or null
    int miRefreshRate = 30;       // refreshes per second; <= 0 refused
};

// The tremor module behind the medical family and its neurology, or null
// where a switch is off.
tTovixAlgCoreNeuroTremorAnalysis* exoTremorFindModule(const tTovixAlgCore* psCore);
// The switch that keeps the tremor analysis from the window, as the user
// sets it ("medsigpro_neuro.ini: bNeuroTremorAnalysisEnabled = true");
// empty when it runs.
QString exoTremorGap(const tTovixAlgCore* psCore);

class TovixExoTremor : public QWidget
{
    Q_OBJECT
public:
    // The twelve live plotters' files, time-domain ones first (rows
    // accelerometer, EMG flexor, EMG extensor; left before right).
    static const QStringList& plotterFileNames();

    TovixExoTremor(tTovixAlgCore* psCore, TovixExoTremorSettings* psSettings, QWidget* pParent = nullptr);
    ~TovixExoTremor() override;

    void onProcessingStarted();
    void onProcessingStopped();
    // Writes every live plotter's settings into its file in the
    // configuration folder (false when one could not be written).
    bool savePlotterFiles() const;

    // For the window's users and tests.
    tTovixAlgCoreNeuroTremorAnalysis* module() const { return mpTremor; }
    int refreshIntervalMs() const { return int(mfRefreshIntervalMs); }
    int refreshTimerId() const { return miTimerId; }
    // The resource of the picture shown last ("" before the first).
    const QString& pictureResource() const { return mqPicture; }
    QLabel* pictureLabel() const { return mpPicture; }
    QLabel* promptLabel() const { return mpPrompt; }
    QLabel* statusLabel() const { return mpStatus; }
    QProgressBar* progressBar() const { return mpProgress; }
    QVideoWidget* videoWidget(int i) const { return mapVideo[i]; }
    QMediaPlayer* player(int i) const { return mapPlayer[i]; }
    QMediaPlaylist* playlist(int i) const { return mapPlaylist[i]; }
    QPushButton* startButton() const { return mpStart; }
    QPushButton* pauseButton() const { return mpPause; }
    QPushButton* stopButton() const { return mpStop; }
    QPushButton* exitButton() const { return mpExit; }
    TovixPlotterGui* plotter(int i) const { return mapPlotters[i]; }

signals:
    void toggleFullscreen();
    void updatePlotsTime();

public slots:
    void startTovixProcessing();
    void stopTovixProcessing();
    void resetTovixProcessing();
    void shutdownTovix();
    void pauseProcessing();

protected:
    void timerEvent(QTimerEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    void buildControls();
    void buildPatientView(QWidget* pPage);
    void buildMedicalView(QWidget* pPage);
    void startRefreshTimer();
    void showPicture(const QString& resource);
    void setPrompt(const QString& text);
    void clearStatus();
    void showCorrectionVideo(int i);
    void hideVideos();
    void setButtons(bool bStart, bool bPause, bool bStop);

    tTovixAlgCore* mpCore;
    TovixExoTremorSettings* mpSettings;
    tTovixAlgCoreNeuroTremorAnalysis* mpTremor = nullptr;
    float mfRefreshIntervalMs = 0.0f;
    int miTimerId = 0;
    bool mbPatientView = true;
    bool mbMedicalView = true;
    QString mqPicture;
    QPushButton* mpStart = nullptr;
    QPushButton* mpPause = nullptr;
    QPushButton* mpStop = nullptr;
    QPushButton* mpExit = nullptr;
    TovixTabWidget* mpTabs = nullptr;
    QLabel* mpPicture = nullptr;
    QLabel* mpPrompt = nullptr;
    QLabel* mpStatus = nullptr;
    QProgressBar* mpProgress = nullptr;
    QMediaPlayer* mapPlayer[2] = {};
    QMediaPlaylist* mapPlaylist[2] = {};
    QVideoWidget* mapVideo[2] = {};
    TovixPlotterGui* mapPlotters[12] = {};
    QLabel* mapErrorLabels[6] = {};
};

// The window's page in the extra-window settings: no settings, placeholder
// labels only.
class TabTovixExoTremor : public TovixWidget
{
    Q_OBJECT
public:
    TabTovixExoTremor(TovixExoTremorSettings* psSettings, TovixWidget* pParentTovixWidget,
                      QWidget* pParent = nullptr);

    TovixExoTremorSettings* mpSettings;

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged() { emit paramsChanged(); }
};

#endif
