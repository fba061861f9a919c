#ifndef TOVIX_EXO_MEDICAL_EXO_ME_LOCALIZATION_H
#define TOVIX_EXO_MEDICAL_EXO_ME_LOCALIZATION_H
// The localisation window: the 3-D scene of the magnetic localisation
// module (fixed sensors or coils, the moving targets), a list of the targets
// with their current position and orientation, camera presets, an image
// export and the global start and stop buttons.  It refreshes the targets at
// the configured rate with one timer at a time: started at construction
// while the module is active and at every processing start, killed at every
// stop.  Without the module the window stays empty.  GUI thread only; the
// estimates are read without locks.

#include <QList>
#include <QString>
#include <QWidget>

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QTimerEvent;
class TovixLocPlot3DWidget;
struct TovixExoLocalizationSettings;
struct tTovixAlgCore;
struct tTovixAlgCoreMedsigproLoc;

namespace QtDataVisualization
{
class Q3DSurface;
}

class TovixExoMeLocalization : public QWidget
{
    Q_OBJECT
public:
    TovixExoMeLocalization(tTovixAlgCore* psCore, TovixExoLocalizationSettings* psSettings,
                           QWidget* pParent = nullptr);
    ~TovixExoMeLocalization() override;

    void onProcessingStarted();
    void onProcessingStopped();
    // The scene follows the latest estimates; the labels of the checked
    // targets are rebuilt.
    void updateTargetLabels();
    bool refreshing() const { return miTimer != 0; }

    TovixExoLocalizationSettings* mpsSettings;
    float mfIntervalMs;
    int miTimer = 0;
    tTovixAlgCore* mpsCore;
    tTovixAlgCoreMedsigproLoc* mpsLoc;
    QPushButton* mpStart = nullptr;
    QPushButton* mpStop = nullptr;
    QPushButton* mpSaveImage = nullptr;
    QRadioButton* mpViewSpace = nullptr;
    QRadioButton* mpViewXY = nullptr;
    QRadioButton* mpViewXZ = nullptr;
    QRadioButton* mpViewYZ = nullptr;
    QList<QCheckBox*> mTargetBoxes;
    QList<QLabel*> mPositionLabels;
    QList<QLabel*> mOrientationLabels;
    QtDataVisualization::Q3DSurface* mpGraph = nullptr;
    QWidget* mpContainer = nullptr;
    TovixLocPlot3DWidget* mpScene = nullptr;

signals:
    void toggleFullscreen();

public slots:
    void checkboxTargetStateChanged(int iIdx);
    void startTovixProcessing();
    void stopTovixProcessing();
    void resetTovixProcessing();

protected:
    void timerEvent(QTimerEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    void startRefresh();
    void stopRefresh();
    void setTargetTexts(int i);
};

// The window's page in the extra-window settings: no settings yet.
class TabTovixExoMeLocalization : public TovixWidget
{
    Q_OBJECT
public:
    TabTovixExoMeLocalization(TovixExoLocalizationSettings* psSettings, TovixWidget* pParentTovixWidget,
                              QWidget* pParent = nullptr);

    TovixExoLocalizationSettings* mpsSettings;

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged() { emit paramsChanged(); }
};

#endif
