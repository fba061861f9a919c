#ifndef TOVIX_EXO_MEDICAL_EXO_NPUZZLE_H
#define TOVIX_EXO_MEDICAL_EXO_NPUZZLE_H
// The n-puzzle game window (extra-window kind 12): the board, the voice move
// controller, the menu, the volume meter, the statistics and the reference
// recorder of the speech therapy's puzzle game, wired together.  It finds
// the n-puzzle module through the switch chain of the running core (medical
// family, logopedics, Parkinson, speech therapy, n-puzzle); without it or
// its vowel recognition it shows a message page and builds neither the
// controller nor the recorder.  The host's start and stop hooks reset the
// move count and tell the recorder when processing has really stopped.
// The "Webpage" page loads the address of the settings only (empty by
// default: no view, nothing fetched), plug-ins off, every request through
// the web page window's request rule.  GUI thread only.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QMouseEvent;
class QResizeEvent;
class QScrollArea;
class QTabWidget;
class TovixExoNpuzzleAudiorecorder;
class TovixExoNpuzzleBoard;
class TovixExoNpuzzleBoardcontrol;
class TovixExoNpuzzleMenu;
class TovixExoNpuzzleRecorderDevice;
class TovixExoNpuzzleStatistics;
class TovixExoNpuzzleVolume;
struct TovixExoNpuzzleSettings;
struct tTovixAlgCore;
struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle;
struct tTovixAlgCoreLogoParkNpuzzleVowelrecognition;

// The n-puzzle module behind every switch of the chain, or null.
tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* exoNpuzzleFindModule(const tTovixAlgCore* psCore);

class TovixExoNpuzzle : public QWidget
{
    Q_OBJECT
public:
    // What tests replace: the frame counter of the move controller and the
    // recording device (null: the core's counter, the platform recorder).
    struct Options
    {
        std::function<int()> frameCounter;
        std::function<std::unique_ptr<TovixExoNpuzzleRecorderDevice>()> recorderDevice;
    };
    TovixExoNpuzzle(tTovixAlgCore* psCore, TovixExoNpuzzleSettings* psSettings, QWidget* pParent = nullptr,
                    const Options& options = Options());
    ~TovixExoNpuzzle() override;

    // The host's hooks.
    void onProcessingStarted();
    void onProcessingStopped();
    void applySettings() { updateParameters(); }

    // Shows the congratulation text; a modal box unless replaced.
    std::function<void(const QString&)> showMessage;

    tTovixAlgCore* mpsCore;
    TovixExoNpuzzleSettings* mpSettings;
    float* mpfPreference;
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* mpsNpuzzle = nullptr;
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* mpsVowelRecognition = nullptr;
    T_BOOL mbModulePresent = 0;
    const int miSpacing = 15;
    QScrollArea* mpScrollArea = nullptr;
    QGridLayout* mpGrid = nullptr;
    QGroupBox* mpLogo = nullptr;
    TovixExoNpuzzleMenu* mpMenu = nullptr;
    TovixExoNpuzzleBoard* mpBoard = nullptr;
    QTabWidget* mpTabs = nullptr;
    TovixExoNpuzzleBoardcontrol* mpControl = nullptr;
    TovixExoNpuzzleVolume* mpVolume = nullptr;
    TovixExoNpuzzleStatistics* mpStatistics = nullptr;
    TovixExoNpuzzleAudiorecorder* mpRecorder = nullptr;
    QWidget* mpWebView = nullptr;  // null while no address is set
    QLabel* mpMessagePage = nullptr;

signals:
    void toggleFullscreen();

public slots:
    void startProcessing();
    void stopProcessing() {}
    void updateParameters();
    void shutdownTovix();
    void showMessageBox(T_INT iNumberOfMoves);

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QWidget* buildWebPage();
};

// The window's page in the extra-window settings ("Parkinson game").
class TabTovixExoNpuzzle : public TovixWidget
{
    Q_OBJECT
public:
    TabTovixExoNpuzzle(float* pfPreference, TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);

    float* mpfPreference;

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged() { emit paramsChanged(); }
};

#endif
