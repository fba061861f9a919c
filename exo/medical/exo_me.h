#ifndef TOVIX_EXO_MEDICAL_EXO_ME_H
#define TOVIX_EXO_MEDICAL_EXO_ME_H
// The ME sensor window: the logo and the global controls (start and stop of
// processing, reset of the averaging) beside the multi-sensor analysis.  It
// reads the averaging module of the cardiology chain; without it the window
// stays empty.  GUI thread only.

#include <QString>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class QLabel;
class QMouseEvent;
class QPushButton;
class TovixExoMeMsa;
struct tTovixAlgCore;
struct tTovixAlgCoreCardioAveraging;
struct tTovixAlgCoreMemManagement;

// The averaging module behind the medical family, cardiology, its signal
// processing and feature extraction, or null where a switch is off.
tTovixAlgCoreCardioAveraging* exoMeFindAveraging(const tTovixAlgCore* psCore);

// The first switch of the cardiology chain, from the medical family down to
// its feature extraction, that keeps a medical window without data, as the
// user sets it: the file and the line, for example
// "medsigpro_cardio.ini: CardSigPro bFeatureextractionEnabled = true".
// Empty when the feature extraction runs.
QString exoCardioChainGap(const tTovixAlgCore* psCore);
// "medsigpro_cardio.ini: <key of the module of psMem> <pcSwitch> = true".
QString exoCardioSwitchLine(const tTovixAlgCoreMemManagement* psMem, const char* pcSwitch);
// The same for the ME window: the chain's gap, or the averaging's switch.
QString exoMeChainGap(const tTovixAlgCore* psCore);

// What a user window without data says instead of a blank page: a
// word-wrapped notice in the middle of the window, "No data to show." with
// what the window shows, what feeds it and the switch that is off (qGap).
// Returns the label (its object name is "ExoMissingData").
QLabel* exoShowMissingData(QWidget* pWindow, const QString& qWhat, const QString& qGap);

class TovixExoMe : public QWidget, public TovixAlgstructConfigIni
{
    Q_OBJECT
public:
    // ppWindowSlot (the host's slot for the window's exo.ini text, may be
    // null) receives the window once it is built and is cleared again by
    // the destructor.
    TovixExoMe(tTovixAlgCore* psCore, TovixAlgstructConfigIni** ppWindowSlot, QWidget* pParent = nullptr);
    ~TovixExoMe() override;

    // The window's section of exo.ini; empty for an empty window.
    QString generateIniText() const override;

    void onProcessingStarted();
    void onProcessingStopped();

    TovixAlgstructConfigIni** mppWindowSlot;
    tTovixAlgCoreCardioAveraging* mpCore;
    TovixExoMeMsa* mpMsa = nullptr;
    TovixTabWidget* mpTabs = nullptr;
    QPushButton* mpStart = nullptr;
    QPushButton* mpStop = nullptr;
    QPushButton* mpReset = nullptr;

signals:
    void toggleFullscreen();

public slots:
    void startTovixProcessing();
    void stopTovixProcessing();
    // The same request as "Reset"; nothing in an empty window.
    void resetTovixProcessing();

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
};

// The global controls of a medical window follow the processing state:
// Start is enabled while processing stands, Stop while it runs (nothing for
// an empty window, whose buttons are null).
void exoShowProcessingState(QPushButton* pStart, QPushButton* pStop, bool bRunning);

// The page of a window without settings yet: a group with placeholder
// labels at the top left.
void exoPlaceholderPreferences(QWidget* pTab, const QString& qTitle);

// The ME window's page in the extra-window settings: it has no settings
// yet, only a placeholder group.
class TabTovixExoMe : public TovixWidget
{
    Q_OBJECT
public:
    // pvSettings is kept for the settings to come.
    TabTovixExoMe(void* pvSettings, TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);

    void* mpvSettings;

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged() { emit paramsChanged(); }
};

#endif
