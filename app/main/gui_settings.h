#ifndef TOVIX_APP_MAIN_GUI_SETTINGS_H
#define TOVIX_APP_MAIN_GUI_SETTINGS_H

// Settings of the front end.
//
// TovixGuiSettings is the parameter object of gui.ini (window layout, splash
// and fade-in, which visualisation pages exist, global gain, additional
// plotters, start page); the GUI controller owns the one instance and the INI
// tab writes gui.ini from generateIniText().
//
// TovixGuiLayoutSettings is one process-wide record (tovixGuiLayout) of layout
// metrics that every widget reads directly: contents margins, spacing, insets,
// scale factors, zoom of information pages, tab animation, the style-sheet
// file.  Its keys are read from gui.ini and then from the user's main settings
// file, which overrides them.  GUI thread only.

#include "app/ini/config_ini.h"

#include <QString>
#include <QStringList>

struct tTovixAlgCoreConfig;
class QAbstractButton;
class QLabel;
class QWidget;

class TovixGuiLayoutSettings
{
public:
    // Sets every metric to its default (also the values of the static
    // initialisation).
    void setDefaults();
    // Clears the valid flag (the GUI controller is gone).
    void invalidate() { m_bValid = false; }
    // Reads the layout keys of a loaded INI list (null: nothing changes).
    void readIni(const tTovixAlgCoreConfig* psList);

    bool isValid() const { return m_bValid; }
    bool deferPageBuilding() const { return m_bDeferPageBuilding; }
    int contentMarginLeft() const { return m_iContentMarginLeft; }
    int contentMarginTop() const { return m_iContentMarginTop; }
    int contentMarginRight() const { return m_iContentMarginRight; }
    int contentMarginBottom() const { return m_iContentMarginBottom; }
    int layoutSpacing() const { return m_iLayoutSpacing; }
    int heightInset() const { return m_iHeightInset; }
    int widthInset() const { return m_iWidthInset; }
    bool showDisabledAudioSources() const { return m_bShowDisabledAudioSources; }
    const QString& layoutFileName() const { return m_qLayoutFileName; }
    bool isAutoscaleEnabled() const { return m_bEnableAutoscale; }
    float autoscaleAdjust() const { return m_fGuiAutoscaleAdjust; }
    float scaleFactorX() const { return m_fGuiScaleFactorX; }
    float scaleFactorY() const { return m_fGuiScaleFactorY; }
    float zoomFactorInfoTab() const { return m_fZoomFactorInfoTab; }
    bool isAnimationEnabled() const { return m_bEnableAnimation; }
    int animationDuration() const { return m_iAnimationDuration; }

    // Used by the autoscale of the GUI controller.
    void setScaleFactorX(float f) { m_fGuiScaleFactorX = f; }
    void setScaleFactorY(float f) { m_fGuiScaleFactorY = f; }
    void setZoomFactorInfoTab(float f) { m_fZoomFactorInfoTab = f; }
    // Used by tests and by callers that switch the tab animation at run time.
    void setAnimation(bool bEnabled, int iDurationMs)
    {
        m_bEnableAnimation = bEnabled;
        m_iAnimationDuration = iDurationMs;
    }

private:
    bool m_bValid = true;
    bool m_bDeferPageBuilding = false;
    int m_iContentMarginLeft = 3;   // px
    int m_iContentMarginTop = 3;    // px
    int m_iContentMarginRight = 3;  // px
    int m_iContentMarginBottom = 3; // px
    int m_iLayoutSpacing = 3;       // px
    int m_iHeightInset = 8;         // px, subtracted from a window's height for its central tab widget
    int m_iWidthInset = 10;         // px, likewise from its width
    bool m_bShowDisabledAudioSources = true;
    QString m_qLayoutFileName;      // style sheet of the main window
    bool m_bEnableAutoscale = false;
    float m_fGuiAutoscaleAdjust = 1.0f;
    float m_fGuiScaleFactorX = 1.0f;
    float m_fGuiScaleFactorY = 1.0f;
    float m_fZoomFactorInfoTab = 1.0f;
    bool m_bEnableAnimation = false;
    int m_iAnimationDuration = 300; // ms
};

extern TovixGuiLayoutSettings tovixGuiLayout;

class TovixGuiSettings : public TovixAlgstructConfigIni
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

    // Position (0..6) of the start page among pageNames(); 0 when none.
    int startupTabIndex() const;
    static const QStringList& pageNames();

    bool isPlotterEnabled() const { return bPlotterEnabled; }
    bool isInfoTabEnabled() const { return bInfoTabEnabled; }
    bool isIniTabEnabled() const { return bIniTabEnabled; }
    bool isNewsTabEnabled() const { return bNewsTabEnabled; }
    bool isConsoleTabEnabled() const { return bConsoleTabEnabled; }
    bool isAboutTabEnabled() const { return bAboutTabEnabled; }

    // Pixel metrics of the block-diagram overview pages.
    static int overviewBlockHeight();
    static int overviewBlockWidth();
    static int overviewBlockWidthNarrow();
    static int overviewCheckBoxHeight() { return 18; }
    static int overviewMaxRowGap() { return 15; }
    static int overviewNarrowWidthThreshold() { return 1200; }
    static int heightInset();
    static int widthInset();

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

// Wide and narrow texts of overview widgets, looked up per widget.  No
// registry exists unless a page installs one; without it the setters below
// leave every text unchanged.
struct TovixTextVariantRegistry;
extern TovixTextVariantRegistry* textVariantRegistry;

// Text of the widget from the narrow table when bNarrow is set, else from the
// wide one; a null text when there is no registry or no entry.
QString textVariant(const TovixTextVariantRegistry* psRegistry, const QWidget* pWidget, bool bNarrow);
void setButtonTextVariant(QAbstractButton* pButton, bool bNarrow);
void setButtonTextVariant2(QAbstractButton* pButton, bool bNarrow);
void setLabelTextVariant(QLabel* pLabel, bool bNarrow);

#endif
