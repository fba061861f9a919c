#ifndef TOVIX_EXO_EXO_GUI_H
#define TOVIX_EXO_EXO_GUI_H
// The "User window control" tab of the main window: choose a window kind,
// ask for fullscreen, show or hide the extra window; one preferences tab per
// enabled kind whose display is built in; the settings records those tabs
// edit and the open display reads; the exo.ini reader (at construction) and
// writer.  Passes processing start and stop, settings changes and GUI update
// requests on to the open window.  GUI thread only.

#include <QDateTime>
#include <QPointer>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "exo/exo_displays.h"
#include "exo/exo_settings.h"
#include "exo/exo_sonar_settings.h"
#include "exo/medical/exo_tremor.h"
#include "ini/config_ini.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;
class TovixExo;
class TovixExoScreenProvider;
class TovixTabWidget;
struct TovixFamilyTabContext;
struct tTovixAlgCore;
struct tTovixAlgCoreConfig;

class TovixExoGui : public TovixWidget, public TovixAlgstructConfigIni
{
    Q_OBJECT
public:
    TovixExoGui(tTovixAlgCore* psCore, TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);
    ~TovixExoGui() override;

    QString generateIniText() const override;
    QString generateIniTextAt(const QDateTime& when) const;

    // The kind's settings record (null for kinds 0, 1 and 13, and numbers
    // outside the table).
    void* exoSettings(int iKind);
    QString layoutFileName() const { return m_main.pcLayoutFileName; }
    // The kind can be chosen: switched on in exo.ini and its display built in
    // (kinds 0 and 1 have none and need none).
    bool isKindOffered(int iKind) const;

    // Where the host finds the screens (tests); null: the system's.
    void setScreenProvider(const TovixExoScreenProvider* pScreens) { m_pScreens = pScreens; }

    const TovixExoMainSettings& mainSettings() const { return m_main; }
    TovixExoLevelMeterSettings& levelMeterSettings() { return m_levelMeter; }
    TovixExoIccSettings& iccSettings() { return m_icc; }
    TovixExo* host() const;
    TovixTabWidget* tabWidget() const { return m_pTabs; }
    QButtonGroup* moduleGroup() const { return m_pModules; }
    QPushButton* showButton() const { return m_pShow; }
    QCheckBox* fullscreenBox() const { return m_pFullscreen; }
    QWidget* preferencesTab(int iKind) const;

public slots:
    void launchExo();
    void slotExoModuleChanged();
    void slotToggleFullScreen();
    void slotFullScreenToggled(bool bFullScreen);
    void slotDeleteExo();
    void updateParams();
    void onProcessingStarted();
    void onProcessingStopped();
    void launchDefaultExo();
    void hideExo();
    bool isExoLaunched() const { return m_bLaunched; }
    QObjectList childObjects() const;
    void handleUpdateRequest(const QString& path);

signals:
    void paramsChanged();
    // Just before a user window is made: a window reads what the family
    // tabs registered (the sonar operator the sonar tab), so the main window
    // builds the tabs it has not built yet.
    void aboutToLaunchWindow();

private:
    void readIni(const tTovixAlgCoreConfig* psList);
    void buildMainPage();
    void addPreferencesTabs();
    void endHost();

    tTovixAlgCore* m_psCore;
    TovixTabWidget* m_pTabs = nullptr;
    QButtonGroup* m_pModules = nullptr;
    QPushButton* m_pShow = nullptr;
    QCheckBox* m_pFullscreen = nullptr;
    QPointer<TovixExo> m_pHost;
    const TovixExoScreenProvider* m_pScreens = nullptr;
    bool m_bLaunched = false;
    int m_iLaunchedKind = -1;
    QWidget* m_apPreferences[TOVIX_EXO_NUM_KINDS] = {};

    TovixExoMainSettings m_main;
    TovixExoVideoSettings m_video;
    TovixExoWebpageSettings m_webpage;
    TovixExoLevelMeterSettings m_levelMeter;
    TovixExoIccSettings m_icc;
    TovixExoSonarSettings m_sonar;
    TovixExoSonarSimulatorSettings m_sonarSimulator;
    TovixExoParkinsonValue m_parkinson;
    TovixExoParkinsonValue m_gps;
    TovixExoNpuzzleSettings m_npuzzle;
    TovixExoLocalizationSettings m_localization;
    // Where the ME and cardio displays enter themselves while they exist
    // (their settings record is this slot); the ME display's text is part of
    // exo.ini.
    TovixAlgstructConfigIni* m_pMeSlot = nullptr;
    TovixAlgstructConfigIni* m_pCardioSlot = nullptr;
    TovixExoTremorSettings m_tremor;
};

// The tab for the main window's tab factory.
QWidget* makeExoTab(const TovixFamilyTabContext& sContext);

#endif
