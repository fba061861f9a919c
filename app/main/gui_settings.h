#ifndef TOVIX_APP_MAIN_GUI_SETTINGS_H
#define TOVIX_APP_MAIN_GUI_SETTINGS_H

// Settings of the front end.
//
// TovixGuiSettings is the parameter object of gui.ini (window layout, splash
// and fade-in, which visualisation pages exist, global gain, additional
// plotters, start page); the GUI controller owns the one instance and the INI
// tab writes gui.ini from generateIniText().
//
// The layout metrics (tovixGuiLayout) live below the widgets
// (app/layout/gui_layout_settings.h); this object reads their keys from
// gui.ini and then from the user's main settings file, which overrides them,
// and writes them back into gui.ini.  GUI thread only.

#include "app/layout/gui_layout_settings.h"
#include "ini/config_ini.h"

#include <QString>
#include <QStringList>

struct tTovixAlgCoreConfig;
struct tTovixAlgCoreParamTable;

class TovixGuiSettings : public TovixAlgstructConfigIni, public TovixGuiMetrics
{
public:
    // Sets the defaults, registers gui.ini, reads gui.ini from the
    // configuration folder and then the layout keys of the user's main
    // settings file.  A missing file is no error.
    TovixGuiSettings();
    virtual ~TovixGuiSettings();
    TovixGuiSettings(const TovixGuiSettings&) = delete;
    TovixGuiSettings& operator=(const TovixGuiSettings&) = delete;

    // The gui.ini text (CR LF line ends).
    QString generateIniText() const override;
    // The keys of gui.ini this object reads (the layout metrics have their
    // own: TovixGuiLayoutSettings::paramTable()).
    static const tTovixAlgCoreParamTable* paramTable();

    // Position (0..6) of the start page among pageNames(); 0 when none.
    int startupTabIndex() const;
    static const QStringList& pageNames();

    bool isPlotterEnabled() const { return bPlotterEnabled; }
    bool isInfoTabEnabled() const { return bInfoTabEnabled; }
    bool isIniTabEnabled() const { return bIniTabEnabled; }
    bool isNewsTabEnabled() const { return bNewsTabEnabled; }
    bool isConsoleTabEnabled() const { return bConsoleTabEnabled; }
    bool isAboutTabEnabled() const { return bAboutTabEnabled; }

    // The pixel metrics of the block-diagram overview pages
    // (overviewBlockHeight and the others) come from TovixGuiMetrics.

    // The user's main settings file, whose layout keys override gui.ini:
    // <application data folder>/ToVIX/config/main.ini.
    static QString userMainSettingsFile();

    int iLayout = 0; // 0 PC main window, 1 touch window, 2 no window; others act as 0
    int iNumOfAdditionalPlotters = 0;
    bool bFadeInEnabled = false;
    int iFadeInDuration = 3000; // ms
    bool bSplashScreenEnabled = true;
    bool bSplashScreenStartupActive = true;
    bool bSplashScreenShutdownActive = true;
    bool bSplashScreenShutdownHaltOnErrors = true;
    bool bHideMainWindow = false;
    int iGlobalGainMax = 60;  // dB
    int iGlobalGainMin = -60; // dB
    bool bGlobalGainEnabled = false;
    bool bPlotterEnabled = true;
    bool bInfoTabEnabled = true;
    bool bIniTabEnabled = true;
    bool bHtmlResultTabEnabled = true;
    bool bAboutTabEnabled = true;
    bool bNewsTabEnabled = true;
    bool bConsoleTabEnabled = false;
    QString qActiveVisuTabAtStartup = QStringLiteral("news"); // lower case
    double dAutoscaleFactor = 1.0; // set by the GUI controller's autoscale; not a gui.ini key

private:
    void readIni(const tTovixAlgCoreConfig* psList);
};

#endif
